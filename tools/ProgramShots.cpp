#include "tools/ProgramShots.h"

#include "app/GroupDamage.h"
#include "app/UnitMain.h"

#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/InitDataForm.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/MessageDialog.h"
#include "platform/GbkText.h"
#include "platform/forms/WidgetWindowActions.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QTimer>

#include <cstdio>

bool StartAsProgram(const char* programFolder) {
  QApplication::setQuitOnLastWindowClosed(false);
  platform::InstallWidgetWindowActions();
  InstallMessageDialog();
  InstallGroupDamageReport();
  InitializeSettings();
  TStartupOptions options;
  options.ProgramDir = platform::FromQString(QDir(QString::fromLocal8Bit(programFolder)).absolutePath() + "/");
  if (!ConfigureProgram(options) || SecondInstance) return false;
  LoadConfiguration(ParamFileName);
  RunInitData();
  return true;
}

void EndAsProgram() {
  FinalizeStartupConfig();
  FinalizeSettings();
}

void ShowOnWholeScreen(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
  window.show();
}

void OpenReadingWindow(TfrmMain& window) {
  window.Tag = -1;
  ShowOnWholeScreen(window);
  Settle(20);
}

QString ShotsFolder(const char* argument) { return QDir(QString::fromLocal8Bit(argument)).absolutePath() + "/"; }

void Settle(int rounds) {
  QEventLoop loop;
  QTimer::singleShot(rounds * 25, &loop, &QEventLoop::quit);
  loop.exec();
}

void SaveScreen(const QString& file, const QStringList& options) {
  if (QProcess::execute("import", QStringList{"-window", "root"} + options + QStringList{file}) != 0)
    std::fprintf(stderr, "no screenshot (ImageMagick's import on an X display)\n");
}
