#pragma once
// One guard for the program's globals that tests change: it saves them when it is made and puts
// them back when it goes, however the test ends. A fixture holds one as a member; a test without
// a fixture makes one before it changes anything:
//
//   TGlobalsGuard globals;
//   SystemParam.TextScale = 1.5f;  // back to what it was when the test ends
//
// TDataGlobalsGuard (DataGlobalsGuard.h) keeps the data-access layer's globals as well.

#include "foundation/Chinese.h"
#include "foundation/Compress.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace globals_guard {

// A tuple of copies of what `refs` refers to.
template <typename... T>
std::tuple<T...> Copy(const std::tuple<T&...>& refs) {
  return refs;
}

// The rows of one of the writable tables, which the edition resource changes.
template <typename Table>
auto RowsOf(const Table& table) {
  std::array<std::remove_cvref_t<decltype(table[0])>, Table::size()> rows;
  std::copy(table.begin(), table.end(), rows.begin());
  return rows;
}

inline auto Settings() {
  return std::tie(SystemParam, DefaultSystemParam, EditionFeatures, ProgramFileHeader, ProductTitle,
                  CurrentScript, WordPairs, DpiScale, RelatedWords, Bookmarks, ReadingHistory,
                  ArticleNotes, ChartProperties, SeriesProperties, ItemWords);
}

}  // namespace globals_guard

class TGlobalsGuard {
 public:
  TGlobalsGuard() = default;
  ~TGlobalsGuard() {
    globals_guard::Settings() = settings_;
    std::copy(itemKinds_.begin(), itemKinds_.end(), ItemKindTable.begin());
    std::copy(summaryItems_.begin(), summaryItems_.end(), SummaryItemTable.begin());
  }
  TGlobalsGuard(const TGlobalsGuard&) = delete;
  TGlobalsGuard& operator=(const TGlobalsGuard&) = delete;

 private:
  decltype(globals_guard::Copy(globals_guard::Settings())) settings_ = globals_guard::Settings();
  decltype(globals_guard::RowsOf(ItemKindTable)) itemKinds_ = globals_guard::RowsOf(ItemKindTable);
  decltype(globals_guard::RowsOf(SummaryItemTable)) summaryItems_ =
      globals_guard::RowsOf(SummaryItemTable);
};
