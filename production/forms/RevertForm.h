#pragma once
// The dialog of the tagged source-text writer (production/RevertText.h): where the text, picture,
// table, page-image and tree files, the tag configuration and the self-made character index go,
// and which items are written (the chosen data groups, or the main window's list, all of it or its
// ticked rows). While the worker runs it shows the time taken, the files written and the
// progress, lets the user stop the worker (after asking) and cannot be closed. It reports nothing
// at the end; the messages button shows what went wrong.

#include "dataaccess/DataInfo.h"
#include "production/RevertText.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QGroupBox;
class QRadioButton;
class QTimer;

// Lets the user choose among the data groups in use; false when cancelled.
using TGroupChooser = std::function<bool(TIntegerList& groupIds)>;

// The folder in which the default output folders and files lie: a folder of the user's documents,
// so that the output outlives the program's private work folder.
std::string RevertOutputFolder();

// Shows the dialog modally for the kind; fill gives the main window's list rows. Always 2.
int RunRevertDialog(TArticleState kind, TExportRowsFiller fill, TGroupChooser chooseGroups);

class TfrmRevert2Text : public QDialog {
  Q_OBJECT

 public:
  // The path fields in their order on the form.
  enum TPathField { pfText, pfPicture, pfTable, pfFormat, pfList, pfTagIni, pfGlyphIndex, PathFieldCount };

  // defaultFolder (GBK) holds the defaults of the path fields.
  TfrmRevert2Text(QWidget* owner, const std::string& defaultFolder);
  ~TfrmRevert2Text() override;

  TArticleState Kind = asArticle;
  TExportRowsFiller Fill;
  TGroupChooser ChooseGroups;
  TIntegerList DataGroups;  // the chosen groups; at first those in use
  TItemIndexList WorkList;
  TTextStrList MessageList;
  TRevertThread* Tag = nullptr;  // the running worker
  int Seconds = 0;
  int FileCount = 0;

  QGroupBox* gbParams;
  std::array<QLabel*, PathFieldCount> PathLabels{};
  std::array<QLineEdit*, PathFieldCount> PathEdits{};  // edtTextPath .. edtIndexFile
  std::array<bool, PathFieldCount> PathChosen{};
  QGroupBox* rgContent;
  QRadioButton* rbDataGroups;
  QRadioButton* rbAllRows;
  QRadioButton* rbCheckedRows;
  QGroupBox* gbProgress;
  QLineEdit* edtSeconds;
  QLineEdit* edtFileCount;
  QProgressBar* pbProgress;
  QPushButton* btnStart;
  QPushButton* btnBreak;
  QPushButton* btnDataGroups;
  QPushButton* btnHelp;
  QPushButton* btnCancel;
  QPushButton* btnMessages;
  QTimer* tmTimer;

  // A folder chosen for field f: it takes the folder, and every field still at its default moves
  // beside it (the chosen folder's parent followed by the last part of the field's own text).
  void FolderChosen(int field, const std::string& folder);
  void btnStartClick();
  void btnBreakClick();
  void btnMessagesClick();
  void btnDataGroupsClick();
  void tmTimerTimer();
  void JobFinished(TTORVAThread* sender);
  // 选择数据组 with more than one data group in use.
  void UpdateDataGroupsButton();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void ChoosePath(int field);
  void SetRunning(bool running);
  bool RefuseClose();
  std::string PathText(int field) const;
  static int GroupsInUse();
};
