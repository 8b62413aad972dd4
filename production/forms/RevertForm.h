#pragma once
// The dialog of the tagged source-text writer (production/RevertText.h): where the text, picture,
// table, page-image and tree files, the tag configuration and the self-made character index go,
// and which items are written (the chosen data groups, or the main window's list, all of it or its
// ticked rows). While the worker runs it shows the time taken, the files written and the
// progress, lets the user stop the worker (after asking) and cannot be closed. It reports nothing
// at the end; the messages button shows what went wrong.

#include "dataaccess/DataInfo.h"
#include "dataaccess/forms/FormWidgets.h"
#include "foundation/forms/JobDialog.h"
#include "production/RevertText.h"

#include <array>
#include <functional>

class QRadioButton;

// Lets the user choose among the data groups in use; false when cancelled.
using TGroupChooser = std::function<bool(TIntegerList& groupIds)>;

// Shows the dialog modally for the kind; fill gives the main window's list rows. Always 2.
int RunRevertDialog(TArticleState kind, TExportRowsFiller fill, TGroupChooser chooseGroups);

class TfrmRevert2Text : public TJobDialog {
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

  // A folder chosen for field f: it takes the folder, and every field still at its default moves
  // beside it (the chosen folder's parent followed by the last part of the field's own text).
  void FolderChosen(int field, const std::string& folder);
  void btnStartClick();
  void btnMessagesClick();
  void btnDataGroupsClick();
  // 选择数据组 with more than one data group in use.
  void UpdateDataGroupsButton();

 protected:
  std::string BreakQuestion() const override;
  std::string BusyCloseText() const override;
  void RunningChanged(bool running) override;
  // The run ends without a word either way: the file count and the messages tell what happened.
  void JobFinished(TTORVAThread*) override {}
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ChoosePath(int field);
  std::string PathText(int field) const;
  static int GroupsInUse();
};
