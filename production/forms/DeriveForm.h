#pragma once
// The dialog of export and merge (production/ExportGroup.h): the target folder, the export's
// three switches and the new group's properties; while the worker runs it shows the step, the
// source folder, the progress and the time taken, lets the user stop it (after asking) and cannot
// be closed.

#include "production/ExportGroup.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// Shows the dialog modally in the mode (dmExport, dmMerge) for the kind; collector fills the
// work list and is called on the user-interface thread. 1 after a complete run, 3 after a failed
// or stopped one, 2 when closed without a run.
int RunDeriveDialog(int mode, TArticleState kind, TDeriveCollector collector);

class TfrmDerive : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmDerive(QWidget* owner);

  void SetMode(int mode);
  void SetKind(TArticleState kind);
  TDeriveCollector Collector;
  TGroupProperties Properties;
  TTextStrList MessageList;
  // The running worker; none while idle.
  TDeriveThread* Tag = nullptr;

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
  QTimer* tmTimer;

  void edtOutPathChange();
  void btnStartClick();
  void btnBreakClick();
  void btnPropertiesClick();
  void btnHelpClick();
  void btnMessagesClick();
  void tmTimerTimer();
  // The worker's completion hook.
  void DeriveDone(TTORVAThread* sender);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  bool RefuseClose();
  void ChooseFolder();
  void SetRunning(bool running);

  int Mode = dmExport;
  TArticleState Kind = asArticle;
  int Seconds = 0;
};
