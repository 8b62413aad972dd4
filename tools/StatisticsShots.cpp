// torva_statistics_shots PROGRAM_FOLDER SHOTS_FOLDER QUERY: starts as the program does from
// PROGRAM_FOLDER and shows the reading window over the whole screen; types QUERY into the search
// panel's full-text row and runs it; opens the statistics of the result with the window's 统计
// command; there switches to days, to match counts and to lines, changes the first keyword's
// colour in the keyword dialog through the colour chooser, saves the result as a web page and as a
// picture through the save dialog, and shows the table. A screenshot of each step goes to
// SHOTS_FOLDER (statistics-*.png), the saved files too (statistics.htm, statistics-saved.bmp). Run it
// on a display, or under xvfb-run. Exit code 1 when a step did not happen.
#include "app/SearchPanel.h"
#include "app/UnitMain.h"
#include "tools/ProgramShots.h"

#include "platform/GbkText.h"
#include "render/forms/ChooseColor.h"
#include "search/forms/StatWords.h"
#include "search/forms/Statistics.h"
#include "search/forms/StatisticsChart.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

QString shots;
std::vector<std::string> failures;

void NoteFailure(const char* step) {
  Fail(step);
  failures.emplace_back(step);
}

// Runs step on the modal dialog of type T once it is up (polling), before the call that opens it.
template <typename T>
void WhenUp(std::function<void(T*)> step, int tries = 200) {
  QTimer::singleShot(100, [step, tries] {
    if (auto* form = qobject_cast<T*>(QApplication::activeModalWidget()); form && form->isVisible()) {
      step(form);
    } else if (tries > 0) {
      WhenUp<T>(step, tries - 1);
    } else {
      NoteFailure("a dialog did not come up");
    }
  });
}

void SaveThrough(TfrmStatistics* form, const QString& file) {
  WhenUp<QFileDialog>([file](QFileDialog* dialog) {
    const QFileInfo target(file);
    const QRegularExpression pattern("\\*\\." + target.suffix() + "[ )]");
    for (const QString& filter : dialog->nameFilters())
      if (filter.contains(pattern)) {
        dialog->selectNameFilter(filter);
        break;
      }
    dialog->setDirectory(target.absolutePath());
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(target.fileName());
    Settle(10);
    SaveScreen(shots + "statistics-save-dialog.png");
    static_cast<QDialog*>(dialog)->accept();
    Settle(10);
    if (dialog->isVisible()) {
      NoteFailure("the save dialog did not take the name");
      static_cast<QDialog*>(dialog)->reject();
    }
  });
  form->btnSave->click();
  Settle(10);
  if (!QFileInfo::exists(file)) NoteFailure("a saved file is missing");
}

// The keyword dialog: the first keyword's colour cell, the colour chooser set to a green, OK twice.
void ChangeFirstColour(TfrmStatistics* form) {
  WhenUp<TfrmStatWords>([](TfrmStatWords* words) {
    Settle(10);
    WhenUp<TfrmColorParam>([](TfrmColorParam* chooser) {
      chooser->seRedValue->setValue(0x20);
      chooser->seGreenValue->setValue(0xA0);
      chooser->seBlueValue->setValue(0x40);
      Settle(10);
      SaveScreen(shots + "statistics-colour-chooser.png");
      chooser->btnOK->click();
    });
    words->sgSeriesColorsSelectCell(0, 3);
    Settle(10);
    SaveScreen(shots + "statistics-keywords.png");
    words->btnOKay->click();
  });
  form->btnKeyWords->click();
}

void Drive(TfrmStatistics* form) {
  Settle(40);
  SaveScreen(shots + "statistics-bars.png");
  form->miSegments[ssDay]->trigger();
  form->miUnits[suMatches]->trigger();
  form->miSeriesTypes[1]->trigger();
  Settle(20);
  if (form->chChart->SeriesCount() < 1) NoteFailure("no line drawn");
  SaveScreen(shots + "statistics-lines-days.png");

  ChangeFirstColour(form);
  Settle(20);
  SaveScreen(shots + "statistics-colour.png");

  SaveThrough(form, shots + "statistics.htm");
  SaveThrough(form, shots + "statistics-saved.bmp");

  form->miSeriesTypes[0]->trigger();
  Settle(100);  // the browser paints late
  SaveScreen(shots + "statistics-table.png");
  form->miSeriesTypes[6]->trigger();
  Settle(20);
  SaveScreen(shots + "statistics-pies.png");
  form->miSeriesTypes[2]->trigger();
  form->btnExit->click();
}

int SearchAndCount(const QString& query) {
  TfrmMain window;
  OpenReadingWindow(window);

  if (!FillFullTextRow(window, query)) return Fail("no full-text row in the panel");
  window.Search->btnStartSearch->click();
  Settle(40);
  if (window.Search->tvSearch->topLevelItemCount() == 0) return Fail("no result listed");
  SaveScreen(shots + "statistics-search-result.png");

  bool opened = false;
  WhenUp<TfrmStatistics>([&opened](TfrmStatistics* form) {
    opened = true;
    Drive(form);
  });
  window.miStatistics->trigger();
  if (!opened) NoteFailure("the statistics window did not open");

  window.hide();
  EndAsProgram();
  if (!failures.empty()) return 1;
  std::printf("PASS: search run, statistics opened from its result, segmentation, unit and series type switched, "
              "a keyword's colour changed, saved as a web page and a picture\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER SHOTS_FOLDER QUERY", [argv] {
    shots = ShotsFolder(argv[2]);
    return SearchAndCount(QString::fromLocal8Bit(argv[3]));
  });
}
