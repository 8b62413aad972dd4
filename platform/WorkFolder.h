#pragma once
// The program's private work folder: extracted resources, page files, table pages and highlight
// files live there while the program runs. It is a folder of its own, made fresh for each run with
// mode 0700 so that no other user can read or plant files in it, and only it is emptied and
// removed at exit.

#include <string>

namespace platform {

// Creates a new private folder ("torva-XXXXXX") under the user's runtime folder, or the temporary
// folder when there is none. Returns its path ending in "/", or an empty text on failure.
std::string CreatePrivateWorkFolder();

// Deletes the files directly inside `folder` and the folder itself, when `folder` is a folder that
// CreatePrivateWorkFolder made (its name says so); anything else is left alone. Subfolders keep
// the folder in place.
void RemovePrivateWorkFolder(const std::string& folder);

}  // namespace platform
