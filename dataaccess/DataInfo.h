#pragma once
// The installed data groups and the current reader. Every routine that shows, prints, searches or
// exports an item first makes the item's group current with SetCurrentGroup and then reads through
// CurrentDataServer.
//
// The current reader is per thread: a worker that switches groups never disturbs the reader that
// the user-interface thread paints with (modal loops repaint the windows behind a job's dialog).

#include "dataaccess/DataServer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One installed data group.
struct TDataGroupInfo {
  TDataFileHeader Header;  // of the group's LIST.CNT; its GroupId is the group's identity
  uint8_t InUse = 1;
  uint8_t Available = 0;   // the folder passed the folder check when the list was read
  uint16_t FileMask = 0;   // bit i: data file number i present; bit 15: LIST.CNT accepted
  std::string Name;
  std::string Folder;      // GBK, with a trailing separator
  std::string FirstDate;
  std::string LastDate;
  std::array<int32_t, ItemKindCount> ItemCounts{};
};

struct TDataGroupList {
  TIntegerList ActiveIds;
  std::vector<TDataGroupInfo> Items;  // in TORVA.INI order
  uint8_t ListGroupNames = 1;
  uint8_t CheckDateOverlap = 0;
  uint8_t DescendingYears = 0;

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
};

// Filled at start-up and replaced only by the data-group manager, while no worker runs.
extern TDataGroupList InstalledGroups;

// The reader class for a header's format generation; nullptr for a generation that has no reader.
TDataServerClass ReaderClassOf(const TDataFileHeader& header);

// Index of the first installed group with that id; -1 when none.
int FindGroupById(int32_t groupId);

// Makes the installed group with that id current on the calling thread. False when no installed
// group has that id or its format has no reader; the current reader then stays as it was. A group
// whose folder cannot be read still becomes current; its reads then fail.
bool SetCurrentGroup(int32_t groupId);

// The calling thread's current reader; nullptr before its first switch.
TDataServer* CurrentDataServer();
