/*
 * Lets the user pick topics and records items under them in the global CustomTopics. The menu
 * commands gather the items, from the reader's current view or the checked list rows, and give
 * them to FileItems, which runs the picker and passes the chosen indexes to FileUnderTopics.
 * Topics and Usage are parallel lists: the picker's hook extends Usage for an accepted name, so
 * AdoptAppendedTopics has to run after the picker and bring Topics level before anything is filed.
 */
#include "app/CustomTopics.h"

#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/SearchPanel.h"
#include "app/SearchServices.h"
#include "app/UnitMain.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTrees.h"
#include "platform/GbkText.h"

#include <QAction>
#include <QPointer>
#include <QTabWidget>

#include <algorithm>
#include <memory>

void AddCustomTopicHook(const TTextStrList& list, const std::string& name, TTextStrList& newValues) {
  newValues.clear();
  // The picker adds no name twice; neither does the usage list.
  if (name.empty() || std::find(list.begin(), list.end(), name) != list.end()) return;
  newValues.push_back(name);
  TUsageRecord usage;
  TouchUsage(usage);
  CustomTopics.Usage.push_back(usage);
}

void AdoptAppendedTopics(const TTextStrList& names) {
  // Relies on the names still beginning with the existing topics in their order: with 3 topics and
  // 5 names, names 3 and 4 become topics.
  for (size_t index = static_cast<size_t>(CustomTopics.Count()); index < names.size(); ++index)
    CustomTopics.Topics.push_back(TItemIndexString{names[index], nullptr});
  // Usage and topics stay parallel whatever the picker did.
  CustomTopics.Usage.resize(CustomTopics.Topics.size());
}

void FileUnderTopics(const TIntegerList& topics, TArticleState kind, const std::vector<TTopicItem>& items) {
  if (kind >= ItemKindCount) return;
  for (int32_t topic : topics) {
    if (topic < 0 || topic >= CustomTopics.Count()) continue;
    const auto at = static_cast<size_t>(topic);
    if (at < CustomTopics.Usage.size()) TouchUsage(CustomTopics.Usage[at]);
    std::unique_ptr<TItemIndexList>& set = CustomTopics.Topics[at].Items;
    if (!set) {
      set = std::make_unique<TItemIndexList>();
      set->Tag = CustomTopics.Count();
    }
    for (const TTopicItem& item : items) {
      if (item.ItemNo < 0) continue;
      // Groups are looked up in GroupIds, which runs parallel to Items; an entry's own GroupId
      // holds the set's Tag instead, so it cannot serve for the search.
      auto group = std::find(set->GroupIds.begin(), set->GroupIds.end(), item.GroupId);
      size_t entry = static_cast<size_t>(group - set->GroupIds.begin());
      if (group == set->GroupIds.end()) {
        if (!AddItemIndex(*set, item.GroupId, nullptr)) continue;
        entry = set->Items.size() - 1;
        set->Items[entry].GroupId = set->Tag;
      }
      int32_t position = 0;
      // The total grows only when the number was not there yet: filing item 7 twice adds 1.
      if (InsertSortedUnique(set->Items[entry].Kinds[kind], item.ItemNo, position)) ++set->Totals[kind];
    }
  }
}

namespace {

// The topic picker; the chosen topics, or none when the user chose nothing new.
TIntegerList ChooseTopics() {
  TTextStrList names;
  for (const TItemIndexString& topic : CustomTopics.Topics) names.push_back(topic.Text);
  TSelectListParam param;
  param.Caption = platform::Gbk("自定义专题或分类");
  param.AllowAppend = 1;
  param.OnAppend = AddCustomTopicHook;
  TIntegerList chosen;
  const int result = SearchServices().SelectListItems(names, param, chosen, nullptr, nullptr);
  // Runs before the result is checked because the hook has already extended Usage; names the list
  // gained stay as topics even when the choice is then dropped.
  AdoptAppendedTopics(names);
  if (result != 1) chosen.clear();
  return chosen;
}

void FileItems(TfrmMain& window, TArticleState kind, const std::vector<TTopicItem>& items) {
  const TIntegerList topics = ChooseTopics();
  if (topics.empty()) return;
  FileUnderTopics(topics, kind, items);
  // A search panel open on this kind is rebuilt, since both the topics and their contents may have
  // changed.
  if (window.Search->PanelKind() == kind) window.Search->BuildConditionPanel(kind);
}

}  // namespace

void miContentCustomClick(TfrmMain& window) {
  const TArticleState kind = window.Index->CurrentKind();
  const TKindView* view = window.KindView(kind);
  if (!view) return;
  FileItems(window, kind, {TTopicItem{view->GroupId, view->ItemNo}});
}

void miListCustomClick(TfrmMain& window) {
  const TRowInfoList& rows = window.List->ListRows;
  std::vector<TTopicItem> items;
  for (int row = 0; row < rows.Count; ++row)
    if (rows.Rows[row].Checked) items.push_back(TTopicItem{rows.Rows[row].GroupId, rows.Rows[row].ItemNo});
  FileItems(window, rows.Kind, items);
}

void miMainCustomClick(TfrmMain& window) {
  if (window.pcViewer->currentWidget() == window.tsListView) miListCustomClick(window);
  else miContentCustomClick(window);
}

void InstallCustomTopicCommands(TfrmMain& window) {
  QPointer<TfrmMain> guard(&window);
  QObject::connect(window.miMainCustom, &QAction::triggered, &window, [guard] {
    if (guard) miMainCustomClick(*guard);
  });
  // Found by object name, so the list's menu item must exist before this call; without it only the
  // main menu's command is connected.
  if (QAction* listItem = window.findChild<QAction*>("pmiListCustom"))
    QObject::connect(listItem, &QAction::triggered, &window, [guard] {
      if (guard) miListCustomClick(*guard);
    });
}
