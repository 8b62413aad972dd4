// torva_search_shots PROGRAM_FOLDER SHOTS_FOLDER WORD: starts as the program does from PROGRAM_FOLDER
// (its TORVA.INI names the data groups) and shows the reading window over the whole screen; types
// WORD into the search panel's full-text row and presses 检索, so that the real engine searches
// behind its progress window; saves the screen with the result listed ("search-result.png"), opens
// the result's first article with its hits marked ("search-article.png"), then lists 10,000 rows
// (the archive's articles over and over) and sorts them by their title behind the progress dialog,
// saving the screen while the dialog is up ("sort-progress.png"). Run it on a display, or under
// xvfb-run. Exit code 1 when a step did not happen. The typed search is saved too
// ("search-typed.png").
#include "app/Processing.h"
#include "app/UnitMain.h"
#include "app/ListPage.h"
#include "app/ItemList.h"
#include "app/SearchPanel.h"
#include "tools/ProgramShots.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

int SearchAndSort(const QString& shots, const QString& word) {
  TfrmMain window;
  OpenReadingWindow(window);

  // A search typed into the panel and run by the engine.
  if (!FillFullTextRow(window, word)) return Fail("no full-text row in the panel");
  Settle(10);
  SaveScreen(shots + "search-typed.png");
  window.Search->btnStartSearch->click();
  Settle(40);
  if (window.Search->tvSearch->topLevelItemCount() == 0 || window.List->ListRows.Count == 0) return Fail("no result listed");
  SaveScreen(shots + "search-result.png");

  window.ListPage->OpenListRow(0);
  Settle(40);
  SaveScreen(shots + "search-article.png");

  // 10,000 rows of the archive's articles, sorted by their title behind the progress dialog. Each
  // row read waits a little, so that the dialog stays up long enough to be seen.
  window.pcViewer->setCurrentWidget(window.tsListView);
  window.tvRiQiArticle->setCurrentItem(window.tvRiQiArticle->topLevelItem(0));
  Settle(20);
  const std::vector<TRowInformation> sample = window.List->ListRows.Rows;
  if (sample.empty()) return Fail("no rows to repeat");
  window.List->ListRows.Rows.clear();
  for (int i = 0; i < 10000; ++i) {
    TRowInformation row = sample[i % sample.size()];
    row.Values.clear();
    row.Loaded = row.Shown = false;
    row.Number = i + 1;
    window.List->ListRows.Rows.push_back(row);
  }
  window.List->ListRows.Count = 10000;
  window.List->OnRowLoad = [](int) { QThread::usleep(150); };
  bool shown = false;
  ProcessingStartedHook = [&](TfrmProcessing& form) {
    QTimer::singleShot(1500, &form, [&] {
      SaveScreen(shots + "sort-progress.png");
      shown = true;
    });
  };
  const int title = window.List->ColumnOfItem(gyBiaoTi);
  if (title < 0) return Fail("no title column");
  window.List->SortColumn = title;
  window.List->SortAscending = 0;
  window.List->sgListViewHeaderDblClick(title);
  ProcessingStartedHook = nullptr;
  window.List->OnRowLoad = nullptr;
  if (!shown) return Fail("the sort ended before its dialog was seen");

  window.hide();
  EndAsProgram();
  std::printf("PASS: search typed and run, result listed, article opened, 10,000 rows sorted\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER SHOTS_FOLDER WORD",
                      [argv] { return SearchAndSort(ShotsFolder(argv[2]), QString::fromLocal8Bit(argv[3])); });
}
