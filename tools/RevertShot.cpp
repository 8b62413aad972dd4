// torva_revert_shot PROGRAM_FOLDER TARGET_FOLDER SHOTS_FOLDER: starts as the program does from
// PROGRAM_FOLDER, as an edition with the 还原 command (the sample edition leaves it off), and runs
// 还原 from the reading window's menu: the text folder is chosen as
// TARGET_FOLDER/文本 (the other outputs follow it) and every item of the data groups in use is
// written. The screen is saved while the worker runs (revert-progress.png), when it has ended
// (revert-done.png) and with its message list open (revert-messages.png). Message boxes are
// answered with their default button and printed. Exit status 0 when the run wrote its tag
// configuration. Run it on a display, or under xvfb-run.
#include "app/UnitMain.h"
#include "tools/ProgramShots.h"

#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/forms/MessageList.h"
#include "production/forms/RevertForm.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

// 还原 run on the groups in use into target, its dialog driven and saved at each stage.
int RevertGroups(const QString& target, const QString& shots) {
  AnswerMessagesWithDefault();

  EditionFeatures.Include(efRevert);
  TfrmMain window;
  OpenReadingWindow(window);

  enum { Waiting, Running, Ended, Listed, Closing } stage = Waiting;
  bool progressTaken = false, done = false;
  int pause = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* list = qobject_cast<TfrmErrorMessages*>(modal)) {
      if (++pause < 40) return;
      SaveScreen(shots + "revert-messages.png");
      list->reject();
      stage = Closing;
      pause = 0;
      return;
    }
    auto* form = qobject_cast<TfrmRevert2Text*>(modal);
    if (!form) return;
    switch (stage) {
      case Waiting:
        form->FolderChosen(TfrmRevert2Text::pfText, platform::FromQString(target + "/" + QString::fromUtf8("文本")));
        form->btnStart->click();
        stage = Running;
        break;
      case Running:
        if (!progressTaken && form->Tag && form->pbProgress->maximum() > 1 &&
            form->pbProgress->value() > form->pbProgress->maximum() / 3) {
          progressTaken = true;
          SaveScreen(shots + "revert-progress.png");
        }
        if (!form->Tag) stage = Ended;
        break;
      case Ended:
        if (++pause < 20) return;
        SaveScreen(shots + "revert-done.png");
        pause = 0;
        stage = Listed;
        if (form->btnMessages->isEnabled()) {
          QTimer::singleShot(0, form->btnMessages, &QPushButton::click);
        } else {
          stage = Closing;
        }
        break;
      case Listed:
        break;
      case Closing:
        form->btnCancel->click();
        done = true;
        break;
    }
  });
  driver.start(25);
  QTimer::singleShot(0, &window, [&] { window.miRevert->trigger(); });
  while (!done) Settle(1);
  driver.stop();
  Settle(4);
  window.hide();
  EndAsProgram();
  const bool written = QFileInfo::exists(target + "/TORVA.INI");
  if (!progressTaken) std::fprintf(stderr, "the dialog was not caught running\n");
  if (!written) std::fprintf(stderr, "no tag configuration was written\n");
  return progressTaken && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER TARGET_FOLDER SHOTS_FOLDER",
                      [argv] { return RevertGroups(FolderArgument(argv[2]), ShotsFolder(argv[3])); });
}
