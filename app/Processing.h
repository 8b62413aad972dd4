#pragma once
// The progress dialog of the list's batch jobs and the entry routines that run each job behind it.
// The dialog starts its worker when it shows, follows its progress, asks before cancelling, and
// refuses to close while the worker runs; it ends when the worker has ended, with 1 when the job
// ended normally and 2 otherwise.

#include "app/BatchJobs.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TfrmProcessing : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmProcessing(QWidget* owner = nullptr);

  QLabel* lblNote;
  QProgressBar* pbProgress;
  QPushButton* btnCancel;
  QTimer* tmCloseForm;
  // The running worker; none once it has ended.
  TProcessThread* Tag = nullptr;
  // Runs after the dialog has shown and started the worker (tests act on the running job here).
  std::function<void(TfrmProcessing& form)> OnStarted;

  // Takes the worker (created, configured, not started), shows the dialog modally until the worker
  // has ended and returns the modal result.
  int Run(TProcessThread* worker);

  void ShowProgress(TProcessThread* sender, int32_t total, int32_t done);
  void ThreadDone(TTORVAThread* sender);
  void btnCancelClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void tmCloseFormTimer();
  bool RefuseClose();
  std::string caption_;
};

// A dialog made for the next job; tests use it to act on the dialog while the job runs.
extern std::function<void(TfrmProcessing& form)> ProcessingStartedHook;

// The entry routines: each returns the dialog's modal result.
int RunSortJob(int column, uint8_t sortItem, uint8_t ascending, TSortThread::TLoadRowEvent loadRow,
               TRowInfoList& rows);
int RunPrintJob(const std::string& title, TIndexTreeNode* node, TRowInfoList& rows);
int RunCopyJob(const std::string& fileName, int fileType, TIndexTreeNode* node, TRowInfoList& rows);
// total := the character count of the kind's items (0 unless the job ended normally), count := the
// items counted.
int RunSizeJob(TArticleState kind, const TItemIndexList* items, int32_t& total, int32_t& count);
