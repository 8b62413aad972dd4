// torva_export_shot PROGRAM_FOLDER TARGET_FOLDER SHOT.png: starts as the program does from
// PROGRAM_FOLDER, lists the first date node of the article tree that has articles, ticks its first
// row and runs 导出 from the reading window's menu into TARGET_FOLDER with the whole node and the
// program's files. While the export runs, the screen is saved as SHOT with the progress window in
// front. Message boxes are answered with their default button and printed. Exit status 0 when the
// dialog reports a complete export. Run it on a display, or under xvfb-run.
#include "app/UnitMain.h"
#include "app/ItemList.h"
#include "tools/ProgramShots.h"

#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/forms/DeriveForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

// The first node with articles listed, its first row ticked and exported with the program's files.
int ExportNode(const QString& target, const QString& shot) {
  std::string lastBox;
  AnswerMessagesWithDefault([&lastBox](const std::string& text) { lastBox = text; });

  TfrmMain window;
  OpenReadingWindow(window);
  if (!ListFirstNode(window, window.tvRiQiArticle, asArticle)) {
    std::fprintf(stderr, "no node with articles\n");
    return 1;
  }
  window.List->ToggleRowCheck(0);
  Settle(20);

  int result = 0;
  bool started = false, taken = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* form = qobject_cast<TfrmDerive*>(QApplication::activeModalWidget());
    if (!form) return;
    if (!started) {
      started = true;
      form->edtOutPath->setText(target);
      form->ckSystemFiles->setChecked(true);
      form->btnStart->click();
      return;
    }
    if (!taken && form->Tag && form->pbProgress->value() > form->pbProgress->maximum() / 3 &&
        form->pbProgress->maximum() > 1) {
      taken = true;
      SaveScreen(shot);
    }
  });
  driver.start(10);
  QTimer::singleShot(0, &window, [&] {
    window.miExport->trigger();
    result = window.miExport->isEnabled() ? 1 : -1;
  });
  while (result == 0) Settle(1);
  driver.stop();
  const bool complete = lastBox.rfind(platform::Gbk("指定数据已经被全部正确地"), 0) == 0;
  if (!taken) std::fprintf(stderr, "the progress window was not caught running\n");
  window.hide();
  EndAsProgram();
  return complete && taken ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER TARGET_FOLDER SHOT.png",
                      [argv] { return ExportNode(FolderArgument(argv[2]), QString::fromLocal8Bit(argv[3])); });
}
