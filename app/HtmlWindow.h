#pragma once
// The HTML window: a maximised browser showing a local page of the edition's web folders, with
// the title the command or button gives. A link to the page named by the edition's close word
// ("CLOSE" unless the edition names another) closes the window instead of loading.

#include <QDialog>
#include <QWebEnginePage>

#include <string>

class QWebEngineView;

// The parts of a command argument "title,address" (or "title，address"): the caption, and the
// page's path: ProgramDir + baseFolder + address. Without a separator the caption is empty and the
// whole argument is the address. GBK.
struct THtmlTarget {
  std::string Caption;
  std::string Address;
};
THtmlTarget SplitHtmlArgument(const std::string& baseFolder, const std::string& argument);

// Whether a navigation to url is the edition's close command: the name after the address's last
// "\", "/" or ":", upper-cased, equals the first close word.
bool IsCloseNavigation(const QUrl& url);

// Shows the page modally; returns the modal result.
int ShowHtmlWindow(const std::string& baseFolder, const std::string& argument);

// The browser's page: it refuses and reports the close navigation.
class THtmlWindowPage : public QWebEnginePage {
  Q_OBJECT

 public:
  using QWebEnginePage::QWebEnginePage;

 signals:
  void CloseRequested();

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

class TfrmHTMLWindow : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmHTMLWindow(const THtmlTarget& target);
  QWebEngineView* webBrowser;

 protected:
  void showEvent(QShowEvent* event) override;
};
