#pragma once
// A "movie" of the edition (the front page's, the about box's, a floating advert's): an HTML page
// carried as a resource of type BIN and shown from its bytes. Its commands are links
// "fscommand:COMMAND?ARGS", which never load: each is handed to the owner once the navigation
// callback has returned (a command may run a modal window, which must not start inside it). The
// scheme reaches the page only when it was registered before the application object was made.

#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <string>

using TMovieCommand = std::function<void(const QString& command, const QString& args)>;

// A page whose command links go to onCommand, with the percent-decoded command word and arguments.
class TCommandPage : public QWebEnginePage {
  Q_OBJECT

 public:
  TCommandPage(TMovieCommand onCommand, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  TMovieCommand onCommand_;
};

class TMovieView : public QWebEngineView {
  Q_OBJECT

 public:
  // Shows resource name of type BIN; onCommand receives each command.
  TMovieView(const std::string& resourceName, TMovieCommand onCommand, QWidget* parent);
};
