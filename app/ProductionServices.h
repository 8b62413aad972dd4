#pragma once
// The dialogs of data-group production that the front page and the reading window open: the
// data-group manager, the export into a new data group and the writer of tagged source text. Each
// is a slot that the production windows fill; tests put stand-ins into the slots.

#include "dataaccess/DataInfo.h"
#include "foundation/StructureTables.h"

#include <functional>

struct TProductionServices {
  // The data-group manager, modal. 1: the installed list or its options changed (the caller then
  // saves the list and rebuilds the catalogue); 5: closed with OK without a change; 2: cancelled,
  // the list as it was.
  std::function<int()> ShowDataManager;
  // The export into a new data group (mode 0: from the reading window), modal; fill gives the
  // items of the list. 1 after a complete run, 3 after a failed or stopped one, 2 closed.
  std::function<int(int mode, TArticleState kind, const TExportRowsFiller& fill)> RunDeriveData;
  // The writer of tagged source text, modal; always 2.
  std::function<int(TArticleState kind, const TExportRowsFiller& fill)> RunRevertToText;
};

// The program's slots, filled with the stand-ins described above.
TProductionServices& ProductionServices();

int ShowDataManager();
int RunDeriveData(int mode, TArticleState kind, const TExportRowsFiller& fill);
int RunRevertToText(TArticleState kind, const TExportRowsFiller& fill);
