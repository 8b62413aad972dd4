#pragma once
// The publishing dialog: the template folder, the target folder, the site's base address and the
// data groups; it runs the publishing worker, shows the elapsed time, the number of files, the
// progress and the file being written, lets the user stop the worker and reports how it ended. It
// cannot be closed while the worker runs.

#include "dataaccess/forms/FormWidgets.h"
#include "foundation/forms/JobDialog.h"
#include "foundation/CountedLists.h"
#include "webout/WebSiteThread.h"

#include <functional>

// What the dialog takes from the windows above this library, installed by the main window.
struct TWebSiteFormHooks {
  // Lets the user choose data groups among those in use; false when cancelled. None: the
  // data-group button stays off.
  std::function<bool(QWidget* owner, TIntegerList& groups)> ChooseGroups;
  // Whether the help window can open now, and opening it on a topic (GBK). None: no help.
  std::function<bool()> HelpUsable;
  std::function<void(const std::string& topic)> ShowHelp;
};
extern TWebSiteFormHooks WebSiteFormHooks;

class TfrmWebSite : public TJobDialog {
  Q_OBJECT

 public:
  explicit TfrmWebSite(QWidget* owner);
  ~TfrmWebSite() override;

  QGroupBox* gbParams;
  QLabel* lblSamplePath;
  QLineEdit* edtSamplePath;
  QLabel* lblTargetPath;
  QLineEdit* edtTargetPath;
  QLabel* lblBaseAddr;
  QLineEdit* edtBaseAddr;
  QGroupBox* gbProgress;
  QLabel* lblSeconds;
  QLineEdit* edtSeconds;
  QLabel* lblFileCount;
  QLineEdit* edtFileCount;
  QLabel* lblProgress;
  QProgressBar* pbProgress;
  QLabel* lblProcessing;
  QLineEdit* edtProcessing;
  QPushButton* btnStart;
  QPushButton* btnBreak;
  QPushButton* btnCancel;
  QPushButton* btnDataGroups;
  QPushButton* btnHelp;
  QPushButton* btnMessages;

  TIntegerList DataGroups;  // chosen groups; at first the groups in use
  TTextStrList Messages;    // what the worker reported
  int FileCount = 0;

  void btnStartClick();
  void btnMessagesClick();
  void WorkerProgress(TWebSiteThread* sender, int32_t max, int32_t position);
  void WorkerCurrentFile(TWebSiteThread* sender, const std::string& name);
  // The text of the box at the end of a run.
  std::string FinishedText(uint8_t status, const std::string& workerAddress) const;

 protected:
  std::string BreakQuestion() const override;
  std::string BusyCloseText() const override;
  void RunningChanged(bool running) override;
  void JobFinished(TTORVAThread* sender) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateStart();
  void ChooseFolder(QLineEdit* edit);
};

// Opens the dialog modally and returns its result.
int ShowWebSitePublisher();
