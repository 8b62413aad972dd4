// torva_music_shots PROGRAM_FOLDER SHOTS_FOLDER: starts as the program does from PROGRAM_FOLDER (its
// TORVA.INI names the data groups and a playlist) and shows the reading window over the whole
// screen; then, as a user would: opens the 音乐 button's menu and chooses 随机播放
// ("music-button-menu.png"), presses Ctrl+Alt+1 for the second tune, opens 功能 > 音乐 > 单一乐曲
// ("music-menu.png"), presses the 音乐 button (music off), and through the 参数 button turns the
// item counts of the index trees off ("music-settings-after.png"). Exit code 1 when a step did not
// happen. Run it on a display, or under xvfb-run.
#include "app/UnitMain.h"
#include "app/MusicMenus.h"
#include "app/SettingsForm.h"
#include "tools/ProgramShots.h"

#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "platform/GbkText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdio>

namespace {

void ClickItem(QMenu* menu, QAction* item) {
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

void HoverItem(QMenu* menu, QAction* item) { QTest::mouseMove(menu, menu->actionGeometry(item).center()); }

int ChooseMusic(const QString& shots) {
  if (MusicList.size() < 2) return Fail("the program folder names fewer than two tunes");
  SystemParam.MusicMode = 0;
  SystemParam.ShowItemCount = 1;

  TfrmMain window;
  int nextTune = 0;
  window.OnNextBackMusic = [&] { ++nextTune; };
  OpenReadingWindow(window);
  Settle(20);

  // The button's menu: 随机播放.
  QTimer::singleShot(400, [&] {
    auto* menu = window.pmBackMusic;
    Settle(4);
    SaveScreen(shots + "music-button-menu.png");
    ClickItem(menu, window.Music->pmiRandomMusic);
  });
  window.btnBackMusic->showMenu();
  Settle(10);
  if (SystemParam.MusicMode != 3 || !window.miRandomMusic->isChecked()) return Fail("随机播放 was not chosen");

  // The second tune by its key.
  window.activateWindow();
  Settle(4);
  QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
  Settle(4);
  if (SystemParam.MusicMode != 1 || SystemParam.SingleMusic != 1) return Fail("Ctrl+Alt+1 did not choose the second tune");

  // 功能 > 音乐 > 单一乐曲, open.
  QTest::mouseClick(window.mbMenuBar, Qt::LeftButton, {}, window.mbMenuBar->actionGeometry(window.miFunction->menuAction()).center());
  Settle(8);
  HoverItem(window.miFunction, window.miBackMusic->menuAction());
  Settle(16);
  HoverItem(window.miBackMusic, window.miSingleMusic->menuAction());
  Settle(16);
  SaveScreen(shots + "music-menu.png");
  const bool tuneChecked = window.miSingleMusic->actions().size() > 1 && window.miSingleMusic->actions()[1]->isChecked();
  for (QMenu* menu : {window.miSingleMusic, window.miBackMusic, window.miFunction}) menu->close();
  Settle(4);
  if (!tuneChecked) return Fail("the second tune is not checked in 单一乐曲");

  // The button's face: music off.
  QTest::mouseClick(window.btnBackMusic, Qt::LeftButton, {}, QPoint(8, window.btnBackMusic->height() / 2));
  Settle(4);
  if (SystemParam.MusicMode != 0 || !window.miNoMusic->isChecked()) return Fail("the 音乐 button did not turn the music off");

  // 参数: the item counts off.
  bool unticked = false;
  QTimer::singleShot(500, [&] {
    auto* form = qobject_cast<TfrmSystemParams*>(QApplication::activeModalWidget());
    if (!form) return;
    form->pcParameters->setCurrentWidget(form->tsListParams);
    Settle(4);
    QTest::mouseClick(form->ckArticleCount, Qt::LeftButton, {}, QPoint(6, form->ckArticleCount->height() / 2));
    unticked = !form->ckArticleCount->isChecked();
    QTest::mouseClick(form->btnOKay, Qt::LeftButton);
  });
  QTest::mouseClick(window.btnParameters, Qt::LeftButton, {}, QPoint(8, window.btnParameters->height() / 2));
  Settle(30);
  SaveScreen(shots + "music-settings-after.png");
  const QString measure = platform::ToQString(ItemKindTable[asArticle].Measure + ")");
  const QTreeWidgetItem* top = window.tvRiQiArticle->topLevelItem(0);
  const bool counted = top && top->text(0).endsWith(measure);
  window.hide();
  EndAsProgram();
  if (!unticked || SystemParam.ShowItemCount != 0) return Fail("the settings dialog did not turn the item counts off");
  if (counted) return Fail("the date tree still shows item counts");
  std::printf("PASS: 随机播放 from the button's menu, the second tune by Ctrl+Alt+1 and checked in 单一乐曲, the button "
              "turned the music off (%d tune requests); the date tree lost its item counts through 参数\n",
              nextTune);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER SHOTS_FOLDER", [argv] { return ChooseMusic(ShotsFolder(argv[2])); });
}
