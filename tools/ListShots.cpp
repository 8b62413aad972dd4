// torva_list_shots PROGRAM_FOLDER SHOTS_FOLDER: starts as the program does from PROGRAM_FOLDER (its
// TORVA.INI names the data groups) and shows the reading window over the whole screen, with the
// user's input given as mouse clicks and key presses:
//   list-date-node.png          the first day's list: its rows and whole dates;
//   list-ticked-rows.png        every tick taken off (the list's menu, 取消), then three rows ticked
//                               by clicks on their tick cells; they are saved as a web page through
//                               另存 (SHOTS_FOLDER/ticked.html);
//   search-date-picker.png      the search page's end-date picker with the first day moved right;
//   search-date-calendar.png    the calendar opened by a double click on the start day, on its third
//                               day;
//   search-date-result.png      the search over that range, its result listed.
// Exit code 3 when the saved page does not hold exactly the three ticked articles, 4 when a date
// did not reach its fields, 5 when the search found nothing.
#include "app/ItemList.h"
#include "app/SearchPanel.h"
#include "app/UnitMain.h"
#include "tools/ProgramShots.h"

#include "platform/GbkText.h"
#include "search/forms/SelectDate.h"
#include "search/forms/SelectTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

using platform::ToQString;

// Runs `handle` on the modal dialog of type T as soon as it is open.
template <typename T>
void WhenModalOpens(std::function<void(T&)> handle) {
  QTimer::singleShot(50, [handle] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      handle(*dialog);
      return;
    }
    WhenModalOpens<T>(handle);
  });
}

// A click on a control, through the window it lies in as the window system gives it.
void ClickAt(QWidget* control, bool twice = false) {
  QWidget* window = control->window();
  const QPoint at = control->mapTo(window, control->rect().center());
  if (twice)
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  else
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

std::string DateLine(TfrmMain& window, const char* line) {
  std::string text;
  for (const char* part : {"Year", "Month", "Day"})
    if (auto* combo = window.findChild<QComboBox*>(QString("cbRiQi") + line + part))
      text += platform::FromQString(combo->currentText());
  return text;
}

// Three rows ticked by clicks, saved as a web page; true when the page holds their titles and no
// other row's.
bool TickAndSave(TfrmMain& window, const QString& shots) {
  TItemList& list = *window.List;
  window.findChild<QAction*>("pmiClearRows")->trigger();
  QTableView& grid = *list.sgListView;
  const int ticked[] = {1, 3, 6};
  for (int row : ticked) {
    const QModelIndex cell = list.ListModel->index(row, 0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(cell).center());
  }
  Settle(10);
  SaveScreen(shots + "list-ticked-rows.png");
  const QString page = shots + "ticked.html";
  QFile::remove(page);
  WhenModalOpens<QFileDialog>([page](QFileDialog& dialog) {
    for (const QString& filter : dialog.nameFilters())
      if (filter.contains("htm", Qt::CaseInsensitive)) dialog.selectNameFilter(filter);
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!name) return dialog.reject();
    name->setText(page);  // typed whole: the folder completer stays closed
    QTest::keyClick(name, Qt::Key_Return);
  });
  window.pmiBatchCopy->trigger();
  Settle(40);
  QFile saved(page);
  if (!saved.open(QIODevice::ReadOnly)) return false;
  const QString html = ToQString(std::string(saved.readAll().toStdString()));
  int found = 0;
  int others = 0;
  for (int row = 0; row < list.ListRows.Count; ++row) {
    const QString title = ToQString(list.RowFieldText(13, row));
    if (title.isEmpty() || !html.contains(title)) continue;
    if (std::find(std::begin(ticked), std::end(ticked), row) != std::end(ticked))
      ++found;
    else
      ++others;
  }
  std::fprintf(stderr, "saved page: %d of the 3 ticked articles, %d others\n", found, others);
  return found == 3 && others == 0;
}

// The end date from the tree picker, the start date from the calendar; true when both reached
// their fields.
bool PickDates(TfrmMain& window, const QString& shots) {
  window.pcTreeList->setCurrentWidget(window.Search->tsSearch);
  Settle(10);
  const std::string first = DateLine(window, "Start");
  WhenModalOpens<TfrmSelectTree>([shots](TfrmSelectTree& picker) {
    QTreeWidget* tree = picker.tvUnSelected;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    while (tree->currentItem() && tree->currentItem()->childCount() > 0) {
      QTreeWidgetItem* child = tree->currentItem()->child(0);
      tree->scrollToItem(child);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(child).center());
    }
    QTest::mouseClick(picker.btnMoveRight, Qt::LeftButton);
    Settle(10);
    SaveScreen(shots + "search-date-picker.png");
    QTest::mouseClick(picker.btnOKay, Qt::LeftButton);
  });
  ClickAt(window.findChild<QPushButton*>("btnRiQiLast"));
  Settle(10);
  const bool pickedEnd = DateLine(window, "Last") == first;

  auto* day = window.findChild<QComboBox*>("cbRiQiStartDay");
  if (!day || day->count() < 3) return false;
  const QString wanted = day->itemText(2);
  const int number = wanted.left(2).toInt();
  WhenModalOpens<TfrmSelectDate>([shots, number](TfrmSelectDate& calendar) {
    QTableWidget* map = calendar.sgDateMap;
    for (int row = 0; row < map->rowCount(); ++row)
      for (int column = 0; column < map->columnCount(); ++column)
        if (calendar.DayAt(row, column) == number)
          QTest::mouseClick(map->viewport(), Qt::LeftButton, Qt::NoModifier,
                            map->visualItemRect(map->item(row, column)).center());
    Settle(10);
    SaveScreen(shots + "search-date-calendar.png");
    QTest::mouseClick(calendar.btnOKay, Qt::LeftButton);
  });
  ClickAt(day, true);
  Settle(10);
  const bool pickedStart = day->currentText() == wanted;
  std::fprintf(stderr, "end date %s, start date %s\n", pickedEnd ? "picked" : "NOT picked",
               pickedStart ? "picked" : "NOT picked");
  return pickedEnd && pickedStart;
}

int TickPickAndSearch(const QString& shots) {
  TfrmMain window;
  OpenReadingWindow(window);
  SaveScreen(shots + "list-date-node.png");
  int exitCode = 0;
  if (!TickAndSave(window, shots)) exitCode = 3;
  if (exitCode == 0 && !PickDates(window, shots)) exitCode = 4;
  if (exitCode == 0) {
    ClickAt(window.Search->btnStartSearch);
    Settle(80);
    SaveScreen(shots + "search-date-result.png");
    if (window.List->ListRows.Count == 0) exitCode = 5;
  }
  window.hide();
  EndAsProgram();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER SHOTS_FOLDER", [argv] { return TickPickAndSearch(ShotsFolder(argv[2])); });
}
