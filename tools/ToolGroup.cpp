/*
 * Checks the folder first, so a rejected one leaves the installed groups untouched, then builds
 * the catalogue and selects the group by its header's id.
 */
#include "tools/ToolGroup.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "platform/GbkText.h"

#include <cstdio>

bool OpenToolGroup(const std::string& folder, const std::string& scratch) {
  TDataGroupInfo group;
  const int check = CheckDataGroupFolder(folder, group.Header, group.FileMask, -1);
  if (check != gckUsable) {
    std::fprintf(stderr, "%s\n", platform::ToQString(DataGroupCheckMessage(folder, check)).toStdString().c_str());
    return false;
  }
  // The check receives only Header and FileMask; these fields must be set before the list copies
  // group.
  group.Folder = folder;
  group.Available = 1;
  group.Name = "render-item";
  InstalledGroups.Items = {group};
  BuildCatalogue(TInitDataOptions{scratch + "TORVA.DAT", 3, 9});
  return SetCurrentGroup(group.Header.GroupId);
}
