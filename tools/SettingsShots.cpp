// torva_settings_shots PROGRAM_FOLDER SHOTS_FOLDER: starts as the program does from PROGRAM_FOLDER
// (its TORVA.INI names the data groups), shows the reading window over the whole screen with the
// first article open ("settings-before.png"), then, as a user would: presses the toolbar's 参数
// button, which opens the settings dialog; on page 列表 chooses the index-tree list, on page 其它
// traditional script, and on page 正文 a larger body paragraph through the font chooser
// ("settings-dialog.png", the dialog alone, and its page 概要, "settings-dialog-summary.png"); presses 确定 and saves the window again
// ("settings-after.png"). Exit code 1 when a step did not happen or the window does not show the
// change. Run it on a display, or under xvfb-run.
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ReaderPages.h"
#include "app/SettingsForm.h"
#include "tools/ProgramShots.h"

#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "render/forms/ChooseFont.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>

namespace {

void ClickOption(const TOptionGroup& group, int index) {
  QTest::mouseClick(group.Buttons->button(index), Qt::LeftButton, {}, QPoint(6, group.Buttons->button(index)->height() / 2));
}

// In the running font chooser: the size of `points`, then OK.
void ChooseFontSize(int points) {
  auto* chooser = qobject_cast<TfrmFontParams*>(QApplication::activeModalWidget());
  if (!chooser) return;
  for (size_t row = 0; row < chooser->Sizes.size(); ++row) {
    if (chooser->Sizes[row].Value != points) continue;
    chooser->lbFontSize->setCurrentRow(static_cast<int>(row));
    chooser->ChooseSize(static_cast<int>(row));
    break;
  }
  Settle(4);
  QTest::mouseClick(chooser->btnOK, Qt::LeftButton);
}

int ChangeSettings(const QString& shots) {
  TfrmMain window;
  OpenReadingWindow(window);
  const int32_t group = InstalledGroups.Items.empty() ? 0 : InstalledGroups.Items.front().Header.GroupId;
  window.Reader->OpenKindItem(asArticle, group, 0, 0);
  Settle(20);
  SaveScreen(shots + "settings-before.png");
  if (SystemParam.ListStyle == 2 || SystemParam.ChineseScript != 0) return Fail("the run did not start in list style and simplified script");
  const int paragraphSize = SystemParam.ParagraphFonts[1].Size;

  bool edited = false;
  QTimer::singleShot(500, [&] {
    auto* form = qobject_cast<TfrmSystemParams*>(QApplication::activeModalWidget());
    if (!form) return;
    form->pcParameters->setCurrentWidget(form->tsListParams);
    ClickOption(form->rgListStyle, 2);
    form->pcParameters->setCurrentWidget(form->tsOtherParams);
    ClickOption(form->rgFontState, 1);
    form->pcParameters->setCurrentWidget(form->tsContent);
    Settle(4);
    QTimer::singleShot(300, [] { ChooseFontSize(18); });
    QTest::mouseClick(form->edtDuanLuoFont, Qt::LeftButton);
    Settle(10);
    SaveWindow(*form, shots + "settings-dialog.png");
    form->pcParameters->setCurrentWidget(form->tsGaiYao);
    Settle(10);
    SaveWindow(*form, shots + "settings-dialog-summary.png");
    edited = form->edtDuanLuoFont->Record.Size == 18;
    QTest::mouseClick(form->btnOKay, Qt::LeftButton);
  });
  QTest::mouseClick(window.btnParameters, Qt::LeftButton);
  Settle(40);
  SaveScreen(shots + "settings-after.png");
  if (!edited) return Fail("the dialog did not take the larger paragraph font");

  bool leaves = false;
  if (QTreeWidgetItem* node = window.Index->CurrentTreeNode)
    for (int child = 0; child < node->childCount(); ++child) leaves |= window.Index->TreeNodeType(node->child(child)) == 4;
  const bool traditional = SystemParam.ChineseScript == 1 && window.miFanTiFont->isChecked();
  const bool font = SystemParam.ParagraphFonts[1].Size == 18 && paragraphSize != 18;
  window.hide();
  EndAsProgram();
  if (!traditional) return Fail("the window is not in traditional script");
  if (SystemParam.ListStyle != 2 || !leaves) return Fail("the index tree does not list the node's articles");
  if (!font) return Fail("the body paragraph font was not stored");
  std::printf("PASS: settings dialog opened from 参数; the index tree lists the articles, the window is in traditional "
              "script and the body paragraphs are set in 18 points\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER SHOTS_FOLDER", [argv] { return ChangeSettings(ShotsFolder(argv[2])); });
}
