#include "dataaccess/InitData.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/CatalogueCache.h"
#include "dataaccess/CatalogueMerge.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <utility>

namespace {

bool IsIndexedRow(int row) { return row >= 1 && row <= IndexedItemCount; }

void EmptyCatalogue() {
  TBitSet40 keep;
  keep.Include(gyCustom);
  ClearCatalogueFields(keep);
  for (TCustomFontList& fonts : CatalogueGlyphs) fonts.clear();
}

// Whether mark is one of the marks joined by separator (compared character by character, so that a
// separator is never found across two characters).
bool HasMark(const std::string& joined, const std::string& mark, const std::string& separator) {
  for (int at = 1;;) {
    const int next = PosGBK(separator, joined, at);
    const int end = next > 0 ? next : static_cast<int>(joined.size()) + 1;
    if (joined.compare(static_cast<size_t>(at - 1), static_cast<size_t>(end - at), mark) == 0)
      return true;
    if (next == 0) return false;
    at = next + static_cast<int>(separator.size());
  }
}

// The group's mark of each letter joins the catalogue's: "mark、mark" when groups differ. A mark the
// letter already has is not repeated, so that groups of one publication keep a mark that the date
// keys and the date tree can still compare whole.
void JoinPrefixMarks(const TDataServer& reader) {
  static const std::string separator = platform::Gbk("、");
  for (int i = 0; i < PrefixLetterCount; ++i) {
    const std::string mark = reader.GetPrefixMark(static_cast<char>('A' + i));
    std::string& joined = CataloguePrefixMarks[i];
    if (mark.empty()) continue;
    if (joined.empty())
      joined = mark;
    else if (!HasMark(joined, mark, separator))
      joined += separator + mark;
  }
}

void MergeGroup(TCatalogueMerger& merger, TDataServer& reader, const TDataGroupInfo& group) {
  for (int row = 1; row <= IndexedItemCount; ++row) {
    if (row == gyCustom) continue;  // the user's own topics: no build touches their list
    switch (SummaryItemTable[row].ItemType) {
      case sitTree:
      case sitCodedTree:
      case sitDate:
        merger.MergeIndexTree(row, reader, group.Name);
        break;
      case sitNumber:
      case sitValueList:
        merger.MergeValueList(row, reader);
        break;
      default:
        break;
    }
  }
  merger.MergeGlyphs(reader, group.Header.GroupId);
}

// A value-list row that a tree view shows gets a one-level tree of its values.
void BuildViewTree(int row) {
  if (!IsIndexedRow(row) || CatalogueTreeOf(row)) return;
  const TSummaryItemType type = SummaryItemTable[row].ItemType;
  if (type == sitNumber || type == sitValueList) BuildValueTree(row);
}

void DefaultListItems() {
  for (int k = 0; k < ItemKindCount; ++k) {
    const auto kind = static_cast<TArticleState>(k);
    TGaiYaoItemList& rows = SystemParam.ListItems[k];
    if (rows.empty()) {
      for (int row = 1; row <= IndexedItemCount; ++row)
        if (FieldAvailable(kind, row, nullptr)) rows.push_back(static_cast<uint8_t>(row));
    }
    if (DefaultSystemParam.ListItems[k].empty()) DefaultSystemParam.ListItems[k] = rows;
  }
}

}  // namespace

TInitDataOptions StartupInitDataOptions() {
  return {ProgramDir + "TORVA.DAT", DateTreeItem, ColumnTreeItem};
}

void BuildCatalogue(const TInitDataOptions& options) {
  ReadingHistory.Clear();
  CataloguePrefixMarks.fill(std::string());
  EnsureSearchResultTree();
  InstalledGroups.ActiveIds.clear();
  EditionFeatures.Exclude(MonthLevelFeature);
  EditionFeatures.Exclude(DayLevelFeature);
  EmptyCatalogue();

  // A cache that fails part of the way leaves part of a catalogue, which must not be merged with
  // the groups a second time.
  const bool cached = LoadCatalogueCache(options.CacheFileName, options.ColumnTreeItem);
  if (!cached) EmptyCatalogue();

  TCatalogueMerger merger(InstalledGroups.ListGroupNames != 0,
                          InstalledGroups.CheckDateOverlap != 0);
  TDataTagList tags;
  for (TDataGroupInfo& group : InstalledGroups.Items) {
    if (!group.Available || !SetCurrentGroup(group.Header.GroupId)) continue;
    TDataServer& reader = *CurrentDataServer();
    // A reader that could not read the group's list file has no header of its own to copy.
    if (reader.GetGroupHeader().GroupId != -1) group.Header.GroupId = reader.GetGroupHeader().GroupId;
    group.LastDate = reader.GetLastDate();
    group.FirstDate = reader.GetFirstDate();
    if (!group.InUse) continue;

    JoinPrefixMarks(reader);
    InstalledGroups.ActiveIds.push_back(group.Header.GroupId);
    if (!reader.MonthFormat.empty()) EditionFeatures.Include(MonthLevelFeature);
    if (!reader.DayFormat.empty()) EditionFeatures.Include(DayLevelFeature);
    for (int k = 0; k < ItemKindCount; ++k)
      group.ItemCounts[k] = reader.GetRecordCount(static_cast<TArticleState>(k));
    if (cached) continue;

    tags.push_back({group.Name, group.Header.GroupId});
    MergeGroup(merger, reader, group);
  }

  if (options.DateTreeItem != gyRiQi) BuildViewTree(options.DateTreeItem);
  BuildViewTree(options.ColumnTreeItem);
  DefaultListItems();

  if (!cached) {
    if (InstalledGroups.DescendingYears) OrderDateTreeDescending(InstalledGroups.ListGroupNames != 0);
    if (tags.size() > 1) SaveCatalogueCache(options.CacheFileName, tags, options.ColumnTreeItem);
  }
}

// ---- The worker ---------------------------------------------------------------------------------

TInitDataThread::TInitDataThread(TInitDataOptions options) : Options(std::move(options)) {}

void TInitDataThread::Execute() { BuildCatalogue(Options); }
