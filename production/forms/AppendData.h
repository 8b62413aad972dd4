#pragma once
// Adding a data group to InstalledGroups. The user chooses a folder that holds a complete group
// of this edition; it is registered where it lies, in use, named after its folder.

#include <string>

struct TDataGroupInfo;

// The first and last date texts of the group in its folder, read with a reader of its format.
void ReadGroupDates(TDataGroupInfo& group);
// "路径“folder”下的数据文件" + the check result's text + "。" (GBK).
std::string GroupFolderFault(const std::string& folder, int status);

// 1 when a group was added as the last entry of InstalledGroups, 2 when none was.
int AppendDataGroup();
