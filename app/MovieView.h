#pragma once
// A "movie" of the edition (the about box's, a floating advert's): an HTML page carried as a
// resource of type BIN and shown from its bytes. Its commands are links "fscommand:COMMAND?ARGS",
// which never load: each is handed to the owner once the navigation callback has returned.

#include <QWebEngineView>

#include <functional>
#include <string>

class TMovieView : public QWebEngineView {
  Q_OBJECT

 public:
  // Shows resource name of type BIN; onCommand receives each command word and its arguments.
  TMovieView(const std::string& resourceName, std::function<void(const QString& command, const QString& args)> onCommand,
             QWidget* parent);
};
