#pragma once
// The small borderless picture window behind which the catalogue is built (dataaccess/InitData.h):
// it starts the build's worker when it shows and closes when the worker ends.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "dataaccess/InitData.h"

class QLabel;
class QTimer;

// Where the window of a build goes on a screen: hint 0 puts its left edge at the screen's right
// edge (out of sight); 1 to 9 number a 3 x 3 grid row by row (top, centre, bottom; left, centre,
// right); any other hint keeps the current position.
QPoint InitDataFormPosition(int hint, const QRect& screen, const QSize& form, const QPoint& current);

// The window shown while a build runs. Its worker is started when the window shows; when it ends
// the window closes. It cannot be closed before.
class TfrmInitData : public QDialog {
  Q_OBJECT

 public:
  TfrmInitData(QWidget* owner, int hintPosition);

  QLabel* imgInitSysData;
  QTimer* tmCloseWindow;
  // The running worker; none once it has ended.
  TTORVAThread* Tag = nullptr;

  // The worker's completion hook (on the user-interface thread).
  void ThreadTerminated(TTORVAThread* sender);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void tmCloseWindowTimer();

  int hintPosition_;
};

// Builds the catalogue on a worker behind TfrmInitData, placed by hintPosition, and returns the
// window's modal result.
int RunInitData(const TInitDataOptions& options, int hintPosition);
// The same with the start-up's options and StartupHintPosition.
int RunInitData();
