#pragma once
// Adding a data group to InstalledGroups: a valid group registered where it lies or copied into a
// target folder, or the data of an older edition converted into a new group there. Copying and
// converting run on a worker (production/CopyData.h) while the dialog shows the progress and the
// time taken; the dialog cannot be closed then, and a stop installs nothing. Nothing is saved
// here: the data manager's caller saves the list.

#include "dataaccess/DataInfo.h"
#include "dataaccess/forms/FormWidgets.h"
#include "foundation/forms/JobDialog.h"
#include "production/CopyData.h"

#include <string>

class QCheckBox;

// The first and last date texts of the group in its folder, read with a reader of its format.
void ReadGroupDates(TDataGroupInfo& group);

// Runs the dialog: 1 when a group was added as the last entry of InstalledGroups, 2 when the
// dialog was left or the job failed or was stopped.
int AppendDataGroup();

class TfrmAppendData : public TJobDialog {
  Q_OBJECT

 public:
  explicit TfrmAppendData(QWidget* owner = nullptr);

  QGroupBox* gbParameters;
  QLabel* lblSourcePath;
  QLineEdit* edtSourcePath;
  QLabel* lblTargetPath;
  QLineEdit* edtTargetPath;
  QCheckBox* ckCopyToTarget;
  QCheckBox* ckUseNow;
  QLineEdit* edtName;
  QGroupBox* gbDataInfo;
  QLineEdit* edtStartDate;
  QLineEdit* edtEndDate;
  QLineEdit* edtContents;
  QGroupBox* gbProgress;
  QProgressBar* pbProgress;
  QLineEdit* edtCurrentFile;
  QLineEdit* edtSeconds;
  QPushButton* btnProperties;
  QPushButton* btnStart;
  QPushButton* btnBreak;
  QPushButton* btnHelp;
  QPushButton* btnCancel;
  QPushButton* btnMessages;

  // What the source holds: an accepted older edition (Year not 0), its file mask either way.
  TPrevDataResult PrevData;
  // The source group's header; group id -1 when the source is neither a group nor an accepted
  // older edition.
  TDataFileHeader SourceHeader;
  TGroupProperties Properties;
  TTextStrList MessageList;

  // The source field left with another text, or a folder chosen for it.
  void CheckSource();
  void edtSourcePathExit();
  void edtNameExit();
  void edtTargetPathChange();
  void ckCopyToTargetClick();
  void btnPropertiesClick();
  void btnStartClick();
  void btnMessagesClick();

 protected:
  std::string BreakQuestion() const override;
  std::string BusyCloseText() const override;
  void RunningChanged(bool running) override;
  void JobFinished(TTORVAThread* sender) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string JobWord() const;
  std::string SourceFolder() const;
  std::string TargetFolder() const;
  bool Converting() const { return PrevData.Year != 0; }
  void ChooseFolder(QLineEdit* field);
  void ShowContents();
  void ClearDataInfo();
  void UpdateStart();
  void StartWorker(bool copyFirst);
  // Appends the new group and closes with 1.
  void Register(const std::string& folder);

  QString sourceOnEntry_, nameOnEntry_;
  bool nameEdited_ = false;
  // The target's check answered with Cancel, or it holds a group in use.
  bool targetRefused_ = false;
};
