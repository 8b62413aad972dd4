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

// Why nothing more can be written into folder (GBK), said once for a whole job: a disk without
// space left is named by where it is mounted; otherwise the folder cannot be written. Asked at
// the failure, before the job's scratch files are removed and give the space back.
std::string WriteFailureReason(const std::string& folder);
