#include "dataaccess/DataInfo.h"

#include "dataaccess/Data2005.h"

#include <memory>

TDataGroupList InstalledGroups;

namespace {

thread_local std::unique_ptr<TDataServer> currentReader;

}  // namespace

TDataServerClass ReaderClassOf(const TDataFileHeader& header) {
  if (header.FormatYear == 2005) return &TData2005::Create;
  return nullptr;
}

int FindGroupById(int32_t groupId) {
  for (size_t i = 0; i < InstalledGroups.Items.size(); ++i)
    if (InstalledGroups.Items[i].Header.GroupId == groupId) return static_cast<int>(i);
  return -1;
}

bool SetCurrentGroup(int32_t groupId) {
  const int found = FindGroupById(groupId);
  if (found < 0) return false;
  const TDataGroupInfo& group = InstalledGroups.Items[found];
  if (currentReader && currentReader->GetGroupHeader().GroupId == groupId) return true;
  const TDataServerClass readerClass = ReaderClassOf(group.Header);
  if (!readerClass) return false;
  if (currentReader && currentReader->Class() != readerClass) currentReader.reset();
  if (!currentReader) currentReader = readerClass();
  currentReader->Open(group.Folder);
  currentReader->FileMask = group.FileMask;
  return true;
}

TDataServer* CurrentDataServer() { return currentReader.get(); }
