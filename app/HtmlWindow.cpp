/*
 * Turns a command argument into a caption and a local page path and shows the page in a modal web
 * view that fills the screen. ShowHtmlWindow splits the argument, builds the window from the parts
 * and runs it. Navigations pass through THtmlWindowPage, which refuses the one that stands for
 * closing and signals it; the window answers by ending its modal run with result 1.
 */
#include "app/HtmlWindow.h"

#include <algorithm>

#include "app/RunModal.h"
#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"

#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

THtmlTarget SplitHtmlArgument(const std::string& baseFolder, const std::string& argument) {
  size_t separator = argument.find(',');
  size_t width = 1;
  if (separator == std::string::npos) {
    const int at = PosGBK(platform::Gbk("，"), argument);
    // PosGBK counts from 1, so a match at 5 becomes offset 4. The full-width comma takes two bytes
    // in GBK, hence the width of 2.
    separator = at > 0 ? static_cast<size_t>(at - 1) : std::string::npos;
    width = 2;
  }
  if (separator == std::string::npos) return {{}, ProgramDir + baseFolder + argument};
  return {argument.substr(0, separator), ProgramDir + baseFolder + argument.substr(separator + width)};
}

bool IsCloseNavigation(const QUrl& url) {
  if (HtmlSubcommands.empty()) return false;
  const QString address = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
  // A separator that is absent gives -1, so an address without any of the three is compared whole.
  const qsizetype cut = std::max({address.lastIndexOf('\\'), address.lastIndexOf('/'), address.lastIndexOf(':')});
  const QString name = address.mid(cut + 1).toUpper();
  return name == platform::ToQString(HtmlSubcommands.front()).toUpper();
}

bool THtmlWindowPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (!IsCloseNavigation(url)) return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
  // The signal ends the dialog, so it is sent only after the browser has returned from this call.
  QTimer::singleShot(0, this, &THtmlWindowPage::CloseRequested);
  return false;
}

TfrmHTMLWindow::TfrmHTMLWindow(const THtmlTarget& target) {
  setObjectName("frmHTMLWindow");
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowTitle(target.Caption.empty() ? QString() : ShownInScript(target.Caption));
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  webBrowser = new QWebEngineView(this);
  webBrowser->setObjectName("webBrowser");
  auto* page = new THtmlWindowPage(webBrowser);
  webBrowser->setPage(page);
  connect(page, &THtmlWindowPage::CloseRequested, this, [this] { SetModalResult(this, 1); });
  fill->addWidget(webBrowser);
  ApplySkin(this);
  webBrowser->load(QUrl::fromLocalFile(QString::fromStdString(platform::GbkPathToLocal(target.Address))));
}

void TfrmHTMLWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The whole screen also where no window manager maximises it.
  if (const QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
  raise();
  activateWindow();
}

int ShowHtmlWindow(const std::string& baseFolder, const std::string& argument) {
  TfrmHTMLWindow form(SplitHtmlArgument(baseFolder, argument));
  return runModal(&form);
}
