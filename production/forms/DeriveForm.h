#pragma once
// The dialog of export and merge (production/ExportGroup.h): the target folder, the export's
// three switches and the new group's properties; while the worker runs it shows the step, the
// source folder, the progress and the time taken, lets the user stop it (after asking) and cannot
// be closed.

#include "dataaccess/forms/FormWidgets.h"
#include "foundation/forms/JobDialog.h"
#include "production/ExportGroup.h"

class QCheckBox;

// Shows the dialog modally in the mode (dmExport, dmMerge) for the kind; collector fills the
// work list and is called on the user-interface thread. 1 after a complete run, 3 after a failed
// or stopped one, 2 when closed without a run.
int RunDeriveDialog(int mode, TArticleState kind, TDeriveCollector collector);

class TfrmDerive : public TJobDialog {
  Q_OBJECT

 public:
  explicit TfrmDerive(QWidget* owner);

  void SetMode(int mode);
  void SetKind(TArticleState kind);
  TDeriveCollector Collector;
  TGroupProperties Properties;
  TTextStrList MessageList;

  QGroupBox* gbParameters;
  QLabel* lblOutPath;
  QLineEdit* edtOutPath;
  QGroupBox* gbExportParam;
  QCheckBox* ckSystemFiles;
  QCheckBox* ckAllArticles;
  QCheckBox* ckRelatedArticles;
  QGroupBox* gbProgress;
  QProgressBar* pbProgress;
  QLineEdit* edtDataPath;
  QLineEdit* edtSeconds;
  QLineEdit* edtDataType;
  QPushButton* btnProperties;
  QPushButton* btnStart;
  QPushButton* btnBreak;
  QPushButton* btnHelp;
  QPushButton* btnCancel;
  QPushButton* btnMessages;

  void edtOutPathChange();
  void btnStartClick();
  void btnPropertiesClick();
  void btnHelpClick();
  void btnMessagesClick();

 protected:
  std::string BreakQuestion() const override;
  std::string BusyCloseText() const override;
  void RunningChanged(bool running) override;
  void JobFinished(TTORVAThread* sender) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ChooseFolder();

  int Mode = dmExport;
  TArticleState Kind = asArticle;
};
