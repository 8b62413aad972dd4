/*
 * Gives the screenshot tools a common frame: a command line check, the application object, the
 * program's own start and end, and helpers to drive and photograph its windows. RunAsProgram wraps
 * RunTool, which creates the application before StartAsProgram needs it. The tool's function then
 * runs with the settings loaded and calls EndAsProgram itself when it is done. Settle gives the
 * event loop time between steps, and SaveWindow goes through SaveScreen to an external program.
 */
#include "tools/ProgramShots.h"

#include "app/GroupDamage.h"
#include "app/ItemList.h"
#include "app/SearchPanel.h"
#include "app/Splash.h"
#include "app/UnitMain.h"

#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/InitDataForm.h"
#include "foundation/MsgDlg.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/MessageDialog.h"
#include "platform/GbkText.h"
#include "platform/forms/WidgetWindowActions.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <cstdio>

namespace {

// The arguments named before the first bracketed one must be given; after it, any more may follow.
bool ArgumentsFit(int given, const char* usage) {
  const QStringList names = QString::fromUtf8(usage).split(' ', Qt::SkipEmptyParts);
  // "A B" requires exactly two arguments; "A [B]" requires one and accepts any number above that.
  int required = 0;
  while (required < names.size() && !names[required].startsWith('[')) ++required;
  return required < names.size() ? given >= required : given == required;
}

}  // namespace

// The arguments are counted before QApplication takes out the options meant for Qt, so those count
// too. argc is a reference because QApplication keeps one. The application ends with this
// function, so the tool must have destroyed its widgets by then.
int RunTool(int& argc, char** argv, const char* usage, const std::function<int()>& tool) {
  if (!ArgumentsFit(argc - 1, usage)) {
    std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
    return 2;
  }
  RegisterFrontPageScheme();  // before the application object, or the movies' commands never arrive
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the browser engine needs it
  QApplication app(argc, argv);
  return tool();
}

int RunAsProgram(int& argc, char** argv, const char* usage, const std::function<int()>& tool) {
  // Reads argv[1], so `usage` must begin with a required argument. When the start fails, the tool
  // does not run.
  return RunTool(argc, argv, usage, [&] { return StartAsProgram(argv[1]) ? tool() : 1; });
}

bool StartAsProgram(const char* programFolder) {
  // Otherwise closing the last visible window between two steps would ask the application to quit.
  QApplication::setQuitOnLastWindowClosed(false);
  platform::InstallWidgetWindowActions();
  InstallMessageDialog();
  InstallGroupDamageReport();
  InitializeSettings();
  TStartupOptions options;
  // ShotsFolder serves here for the absolute path with its trailing "/".
  options.ProgramDir = platform::FromQString(ShotsFolder(programFolder));
  if (!ConfigureProgram(options) || SecondInstance) return false;
  LoadConfiguration(ParamFileName);
  RunInitData();
  return true;
}

void EndAsProgram() {
  // The reverse of the start, where the settings were initialized first.
  FinalizeStartupConfig();
  FinalizeSettings();
}

void ShowOnWholeScreen(QWidget& window) {
  // Without a primary screen the window keeps its own geometry.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
  window.show();
}

void OpenReadingWindow(TfrmMain& window) {
  window.Tag = -1;
  ShowOnWholeScreen(window);
  Settle(20);
}

bool FillFullTextRow(TfrmMain& window, const QString& text) {
  // The page is turned first and stays turned even when the box is not found.
  window.pcTreeList->setCurrentWidget(window.Search->tsSearch);
  auto* fullText = window.findChild<QComboBox*>("cbZhengWen");
  if (!fullText) return false;
  fullText->setCurrentText(text);
  return true;
}

// Goes down from the first top-level node through first children, selecting each, until the list
// shows rows of the kind or a node has no children; siblings are not tried.
bool ListFirstNode(TfrmMain& window, QTreeWidget* tree, TArticleState kind) {
  const auto listed = [&] { return window.List->ListRows.Kind == kind && window.List->ListRows.Count > 0; };
  QTreeWidgetItem* node = tree->topLevelItem(0);
  tree->setCurrentItem(node);
  while (node && !listed() && node->childCount() > 0) {
    node->setExpanded(true);
    node = node->child(0);
    tree->setCurrentItem(node);
  }
  Settle(20);
  return listed();
}

QString FolderArgument(const char* argument) { return QDir(QString::fromLocal8Bit(argument)).absolutePath(); }

QString ShotsFolder(const char* argument) { return FolderArgument(argument) + "/"; }

int Fail(const char* step) {
  std::fprintf(stderr, "FAIL: %s\n", step);
  return 1;
}

void AnswerMessagesWithDefault(const std::function<void(const std::string& text)>& seen) {
  // The responder outlives this call, so it holds its own copy of `seen`. Text that cannot be
  // converted is printed as "?".
  SetMessageResponder([seen](TMessageBoxRecord& box) {
    if (seen) seen(box.Text);
    std::printf("%s\n", platform::GbkToUtf8(box.Text).value_or("?").c_str());
    return MessageButtonResult(DefaultMessageButton(box.Buttons));
  });
}

// Runs a loop of its own, so it also works inside a timer callback while a dialog is modal; 20
// rounds last 500 ms.
void Settle(int rounds) {
  QEventLoop loop;
  QTimer::singleShot(rounds * 25, &loop, &QEventLoop::quit);
  loop.exec();
}

void SaveScreen(const QString& file, const QStringList& options) {
  // Waits for import to finish. A program that cannot be started also gives a non-zero result; the
  // failure is only printed, and the caller goes on.
  if (QProcess::execute("import", QStringList{"-window", "root"} + options + QStringList{file}) != 0)
    std::fprintf(stderr, "no screenshot (ImageMagick's import on an X display)\n");
}

void SaveWindow(const QWidget& window, const QString& file) {
  const QRect area = window.frameGeometry();
  // A window of 400 by 300 at (50, 20) gives "400x300+50+20".
  SaveScreen(file, {"-crop", QString("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y())});
}
