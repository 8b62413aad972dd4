#pragma once
// Moving a finished data group into the folder where it is to stay.

#include <filesystem>
#include <string>

// Moves every file of the folder `from` (a local path) into outputFolder (GBK): first the group
// that lies there goes (its LIST.CNT before anything else, so that no moment shows an old list
// beside new data), then every new file, LIST.CNT last, since a folder without LIST.CNT is no
// group. Sub-folders of `from` stay where they are. False when a file cannot be moved.
bool MoveGroupFiles(const std::filesystem::path& from, const std::string& outputFolder);

// Tells the installed groups in outputFolder that a group was written there
// (NoteGroupFolderWritten), on the interface thread, which owns the installed list: a worker waits
// for it there.
void NoteGroupWritten(const std::string& outputFolder);
