#pragma once
// Custom topics of the personal library: the user files the item being read, or the ticked rows
// of the list, under topics of their own choosing in the topic picker, where a typed name makes a
// new topic. The filing itself touches no widget; the tests drive it directly.

#include "foundation/CountedLists.h"
#include "foundation/StructureRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class TfrmMain;

// An item of a kind in a data group.
struct TTopicItem {
  int32_t GroupId = 0;
  int32_t ItemNo = -1;
};

// The picker's add-entry hook: the typed name becomes a value of the picker's list, and its usage
// record, cleared and touched, is appended to the topics' usage list.
void AddCustomTopicHook(const TTextStrList& list, const std::string& name, TTextStrList& newValues);

// Names the picker's list gained beyond the topics become topics without items.
void AdoptAppendedTopics(const TTextStrList& names);

// Files the items of the kind under each chosen topic (indexes into the topics), each item once per
// topic: the topic's use is counted, its item set made when it has none, the item's group entry
// appended when missing, and the kind's total grows by each item that was new.
void FileUnderTopics(const TIntegerList& topics, TArticleState kind, const std::vector<TTopicItem>& items);

// The commands: the item read (reader pages), the ticked rows (list page), and the 文件 menu's item,
// which is one or the other by the page shown. Each asks for the topics in the picker first.
void miContentCustomClick(TfrmMain& window);
void miListCustomClick(TfrmMain& window);
void miMainCustomClick(TfrmMain& window);

// Connects the menu items of the commands.
void InstallCustomTopicCommands(TfrmMain& window);
