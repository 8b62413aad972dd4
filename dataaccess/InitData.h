#pragma once
// Building the catalogue (Catalogue.h) from every installed group in use: at start-up, after the
// data-group manager changed the list, and when other groups are switched on. The build runs on a
// worker behind a small borderless picture window; a catalogue of two or more groups is kept in the
// cache file (CatalogueCache.h) and read from it while the same groups are in use. The window is
// TfrmInitData (dataaccess/forms/InitDataForm.h).

#include "foundation/SummaryItems.h"
#include "foundation/TorvaThread.h"

#include <string>

// What a build needs of the start-up configuration.
struct TInitDataOptions {
  std::string CacheFileName;  // "TORVA.DAT" in the program folder
  int DateTreeItem = gyRiQi;  // the summary-item row of the main window's date tree
  int ColumnTreeItem = 0;     // the row of its column tree; none outside 1..37
};

// The options as the start-up configured the program (StartupConfig.h).
TInitDataOptions StartupInitDataOptions();

// Empties the catalogue (the user's own topics aside), the reading history and the catalogue's
// glyphs and prefix marks, then fills them again: from the cache when it fits the groups in use,
// else by merging every installed group that is available, can be made current and is in use, in
// list order; a cache that fails part of the way is dropped and the groups merged instead. Every
// available group gets its first and last date; every group in use its record counts, its prefix
// marks joined into the catalogue's, its id in InstalledGroups.ActiveIds and its month and day
// levels in EditionFeatures. Then the value-list rows of the date and column trees become trees,
// empty list-row settings get every available row, and a merged catalogue is ordered (descending
// years) and, for two or more groups, written to the cache. Switches the calling thread's current
// group.
void BuildCatalogue(const TInitDataOptions& options);

// The worker of a build.
class TInitDataThread : public TTORVAThread {
  Q_OBJECT

 public:
  explicit TInitDataThread(TInitDataOptions options);
  const TInitDataOptions Options;

 protected:
  void Execute() override;
};
