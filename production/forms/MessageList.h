#pragma once
// The list of a job's non-fatal messages ("错误信息列表"): numbered rows, saved as a text file on
// request. Given a running worker, the window follows it: messages the worker adds while the
// window is open appear at once, and the job's own message and completion handlers still run.

#include "foundation/CountedLists.h"
#include "foundation/TorvaThread.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QTableWidget;
class QWidget;

class TfrmErrorMessages : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmErrorMessages(QWidget* owner = nullptr);
  ~TfrmErrorMessages() override;

  QGroupBox* gbMessages;
  QTableWidget* sgMessages;
  QWidget* pnlButtons;
  QPushButton* btnHelp;
  QPushButton* btnSave;
  QPushButton* btnClose;

  // Shows the worker's messages and follows it while it runs (its handlers are taken over and
  // given back when the window goes before the worker).
  void Watch(TTORVAThread* worker);
  // Shows a finished list; the list must outlive the window.
  void ShowList(const TTextStrList* messages);

  void AppendMessages(TTORVAThread* sender, TTextStrList& messages);
  void ThreadTerminated(TTORVAThread* sender);
  // Writes the list to fileName (GBK), one message per line; false when it cannot be written.
  bool SaveMessages(const std::string& fileName) const;
  void btnSaveClick();
  void btnHelpClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillRows(int from);

  TTORVAThread* watched_ = nullptr;
  const TTextStrList* messages_ = nullptr;
  TTORVAThread::TMessageEvent savedOnMessage_;
  TTORVAThread::TNotifyEvent savedOnTerminate_;
};

// Shows the messages of a worker (followed live while it runs) or of a finished list (worker
// none); returns the modal result, 2 when closed.
int ShowErrorMessages(TTORVAThread* worker, const TTextStrList* messages);
