#pragma once
// The about box: a borderless window, centred on the screen, showing the picture or the movie the
// program carries as resource "ABOUT" at the size the edition gives (AboutPlacement). A click on
// the picture, any command of the movie and Esc close it.

#include <QDialog>

#include <memory>

class QImage;

// Shows the box modally; nothing when the program carries no "ABOUT".
void ShowAboutBox();

class TfrmAbout : public QDialog {
  Q_OBJECT

 public:
  // With a picture it shows that, else the movie "ABOUT".
  explicit TfrmAbout(std::shared_ptr<QImage> picture);
  QWidget* Control;  // the picture or the movie

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
