// torva_search_form_shots PROGRAM_FOLDER SHOTS_FOLDER TITLE FIRST_DAY LAST_DAY PHRASE RELATED: starts
// as the program does from PROGRAM_FOLDER (its TORVA.INI names the data groups, its TORVA.CFG is
// the run's own settings), adds the related-word group PHRASE -> RELATED to those settings, and
// shows the reading window over the whole screen. Then, as a user would: presses the toolbar's
// search button, which opens the search form; takes a look at the advanced form with TITLE and
// PHRASE appended as two rows and abandons it ("search-advanced.png"); types TITLE into the title
// row, narrows the date row to FIRST_DAY .. LAST_DAY of the first month, types PHRASE into the
// full-text row and ticks the related words ("search-form.png"); presses 检索, so that the engine
// searches behind its progress window; saves the screen with the result listed
// ("search-form-result.png") and opens the result's first article with its hits marked
// ("search-form-article.png"). Words are UTF-8. Run it on a display, or under xvfb-run. Exit code 1
// when a step did not happen.
#include "app/UnitMain.h"
#include "app/ListPage.h"
#include "app/ItemList.h"
#include "app/SearchPanel.h"
#include "tools/ProgramShots.h"

#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "search/forms/AdvSearch.h"
#include "search/forms/SearchForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>

namespace {

QString Arg(const char* utf8) { return QString::fromUtf8(utf8); }

// Types text into an editable combo character by character, as the keyboard (or its input method)
// would.
void TypeInto(QComboBox* combo, const QString& text) {
  QLineEdit* edit = combo->lineEdit();
  edit->setFocus();
  for (const QChar character : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
    QApplication::sendEvent(edit, &release);
  }
}

// Picks the entry "%2d日" of a day combo by clicking it open and choosing the row.
bool ChooseDay(QComboBox* combo, int day) {
  const int index = combo->findText(QString::asprintf("%02d", day) + platform::ToQString(platform::Gbk("日")));
  if (index < 0) return false;
  combo->setFocus();
  combo->setCurrentIndex(index);
  return true;
}

// The search form filled and run as the command line asks.
int SearchThroughForm(char** argv) {
  const QString shots = ShotsFolder(argv[2]);
  const QString title = Arg(argv[3]);
  const int firstDay = std::atoi(argv[4]);
  const int lastDay = std::atoi(argv[5]);
  const QString phrase = Arg(argv[6]);
  const QString related = Arg(argv[7]);

  // The related-word group of this run's settings.
  RelatedWords.push_back(TRelatedWord{platform::FromQString(phrase), {platform::FromQString(related)}, {}});
  SystemParam.UseRelatedWords = 0;

  TfrmMain window;
  OpenReadingWindow(window);

  bool filled = false;
  bool advancedSeen = false;
  QTimer::singleShot(500, [&] {
    auto* form = qobject_cast<TfrmSearch*>(QApplication::activeModalWidget());
    if (!form) return;
    auto* titleRow = form->findChild<QComboBox*>("cbBiaoTi");
    auto* fullText = form->findChild<QComboBox*>("cbZhengWen");
    auto* startDay = form->findChild<QComboBox*>("cbRiQiStartDay");
    auto* lastDayCombo = form->findChild<QComboBox*>("cbRiQiLastDay");
    auto* lastMonth = form->findChild<QComboBox*>("cbRiQiLastMonth");
    if (!titleRow || !fullText || !startDay || !lastDayCombo || !lastMonth) {
      form->done(2);
      return;
    }
    // A look at the advanced form with two rows appended, then abandoned.
    QTimer::singleShot(300, [&] {
      auto* advanced = qobject_cast<TfrmAdvSearch*>(QApplication::activeModalWidget());
      if (!advanced) return;
      for (const auto& [item, text] : {std::pair{gyBiaoTi, title}, std::pair{gyZhengWen, phrase}}) {
        advanced->cbGaiYaoItem->setCurrentIndex(advanced->cbGaiYaoItem->findData(item));
        TypeInto(advanced->cbCondition, text);
        QTest::mouseClick(advanced->btnAppend, Qt::LeftButton);
      }
      Settle(10);
      SaveScreen(shots + "search-advanced.png");
      advancedSeen = advanced->ConditionCount == 2;
      QTest::mouseClick(advanced->btnExit, Qt::LeftButton);
    });
    QTest::mouseClick(form->btnAdvanced, Qt::LeftButton);
    TypeInto(titleRow, title);
    if (!ChooseDay(startDay, firstDay) || !ChooseDay(lastDayCombo, lastDay)) {
      form->done(2);
      return;
    }
    lastMonth->setCurrentIndex(0);
    TypeInto(fullText, phrase);
    QTest::mouseClick(form->ckUseRelated, Qt::LeftButton, {}, QPoint(6, form->ckUseRelated->height() / 2));
    Settle(10);
    SaveScreen(shots + "search-form.png");
    filled = true;
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
  });
  QTest::mouseClick(window.btnSearch, Qt::LeftButton);
  Settle(40);
  if (!filled) return Fail("the search form did not open with its rows");
  if (!advancedSeen) return Fail("the advanced form did not take two rows");
  if (window.Search->tvSearch->topLevelItemCount() == 0 || window.List->ListRows.Count == 0) return Fail("no result listed");
  SaveScreen(shots + "search-form-result.png");

  window.ListPage->OpenListRow(0);
  Settle(40);
  SaveScreen(shots + "search-form-article.png");

  const int listed = window.List->ListRows.Count;
  window.hide();
  EndAsProgram();
  std::printf("PASS: search form opened from the main window, filled, run; %d articles listed, the first opened\n",
              listed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER SHOTS_FOLDER TITLE FIRST_DAY LAST_DAY PHRASE RELATED",
                      [argv] { return SearchThroughForm(argv); });
}
