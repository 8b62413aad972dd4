// torva_help_shots OUT_FOLDER: the font chooser opened as the program opens it, waiting for F1
// from the keyboard (the run under Xvfb presses it on the display). The help window must come up on
// the chooser's topic; it is then browsed to the next topic, back and forward again, and the screen
// is saved as OUT_FOLDER/help-window.png. Prints each topic shown; exit code 0 when the topics were
// the expected ones.
#include "app/Helper.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"
#include "render/forms/ChooseFont.h"
#include "tools/ProgramShots.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string TopicShown(TfrmTORVAHelp& help) {
  return platform::ToQString(help.Help().TopicKey(help.CurrentTopic)).toStdString();
}

// The chooser shown until the help window its F1 opens has been browsed and closed.
int BrowseHelp(const QString& out) {
  InitializeSettings();
  ProductTitle = platform::Gbk("北京岱栎泓卷阅藏系统");
  InstallHelpWindow();
  HelpDataPresent = true;
  std::vector<std::string> shown;
  // Browses the help window once it runs: next topic, back, forward.
  std::function<void()> browse = [&] {
    auto* help = qobject_cast<TfrmTORVAHelp*>(QApplication::activeModalWidget());
    if (!help || help->CurrentTopic < 0) {
      QTimer::singleShot(100, browse);
      return;
    }
    std::printf("help shown\n");
    std::fflush(stdout);
    Settle(20);
    shown.push_back(TopicShown(*help));
    help->btnNextTopic->click();
    shown.push_back(TopicShown(*help));
    help->btnBackward->click();
    shown.push_back(TopicShown(*help));
    help->btnForward->click();
    shown.push_back(TopicShown(*help));
    help->btnBackward->click();
    Settle(40);
    SaveScreen(out + "help-window.png");
    help->btnClose->click();
  };
  TfrmFontParams chooser(nullptr);
  QObject::connect(&chooser, &QDialog::finished, qApp, &QApplication::quit);
  // Without a window manager the keys go to the window under the pointer, which starts at the
  // screen's centre.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    chooser.move(screen->geometry().center() - QPoint(chooser.width() / 2, chooser.height() / 2));
  chooser.show();
  chooser.activateWindow();
  chooser.edtFontSize->setFocus();
  std::printf("ready\n");
  std::fflush(stdout);
  QTimer::singleShot(100, browse);
  QTimer::singleShot(60000, &chooser, [&chooser] { chooser.done(2); });
  // The chooser closes once the help window has been browsed and closed.
  std::function<void()> closeAfter = [&] {
    if (shown.size() == 4 && !HelpWindowOpen) {
      chooser.done(2);
      return;
    }
    QTimer::singleShot(100, closeAfter);
  };
  QTimer::singleShot(100, closeAfter);
  QApplication::exec();
  for (const std::string& topic : shown) std::printf("topic %s\n", topic.c_str());
  const std::vector<std::string> expected = {"字体设置", "颜色设置", "字体设置", "颜色设置"};
  return shown == expected ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool(argc, argv, "OUT_FOLDER", [argv] { return BrowseHelp(ShotsFolder(argv[1])); });
}
