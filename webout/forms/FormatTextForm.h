#pragma once
// The dialog of the formatted-text export (webout/FormatText.h): the output folders, the template
// file, which items and how the text files are split. It builds the work list, runs the worker,
// shows the elapsed time, the files created, the progress of the current data group and its
// folder, lets the user stop the worker and shows its messages. The end of a run is not announced;
// the dialog cannot be closed while the worker runs.

#include "dataaccess/DataInfo.h"
#include "dataaccess/forms/FormWidgets.h"
#include "foundation/forms/JobDialog.h"
#include "foundation/CountedLists.h"
#include "webout/FormatText.h"

#include <functional>

class QButtonGroup;

// What the dialog takes from the windows above this library, installed by the main window.
struct TFormatTextFormHooks {
  // Lets the user choose data groups among those in use; false when cancelled. None: the
  // data-group button stays off.
  std::function<bool(TIntegerList& groups)> ChooseGroups;
  // The message list of a running worker, or of the dialog's list when worker is none.
  std::function<void(TTORVAThread* worker, const TTextStrList* messages)> ShowMessages;
};
extern TFormatTextFormHooks FormatTextFormHooks;

class TfrmFormatText : public TJobDialog {
  Q_OBJECT

 public:
  explicit TfrmFormatText(QWidget* owner);
  ~TfrmFormatText() override;

  QGroupBox* gbParams;
  QLabel* lblTextPath;
  QLineEdit* edtTextPath;
  QLabel* lblPicturePath;
  QLineEdit* edtPicturePath;
  QLabel* lblLayoutPath;
  QLineEdit* edtLayoutPath;
  QLabel* lblTemplateFile;
  QLineEdit* edtTemplateFile;
  QGroupBox* rgDataStyle;
  QGroupBox* rgFileBreak;
  QLabel* lblMaxLines;
  QLineEdit* edtMaxLines;
  QLabel* lblMaxBytes;
  QLineEdit* edtMaxBytes;
  QCheckBox* ckIgnoreFilePath;
  QGroupBox* gbProgress;
  QLabel* lblSeconds;
  QLineEdit* edtSeconds;
  QLabel* lblFileCount;
  QLineEdit* edtFileCount;
  QLabel* lblProgress;
  QProgressBar* pbProgress;
  QLabel* lblDataPath;
  QLineEdit* edtDataPath;
  QPushButton* btnOKay;
  QPushButton* btnBreak;
  QPushButton* btnClose;
  QPushButton* btnDataGroups;
  QPushButton* btnHelp;
  QPushButton* btnMessages;

  TArticleState ContentKind = asArticle;
  std::string ShippedTemplateFolder;  // where the shipped templates go when a run needs them (GBK)
  TExportRowsFiller CollectItems;
  QWidget* MainForm = nullptr;
  TIntegerList DataGroups;  // chosen groups; at first the groups in use
  TItemIndexList WorkList;  // the items of the last run; its worker writes from a copy
  TTextStrList Messages;    // what the worker reported
  int FileCount = 0;

  int DataStyle() const;
  void SetDataStyle(int index);
  int FileBreak() const;
  void SetFileBreak(int index);
  // The limits as the worker takes them: lines, and bytes from the field's 兆字节.
  int32_t MaxLines() const;
  int32_t MaxBytes() const;

  // Starts a run when its template is there (a shipped one is written first); otherwise says why
  // not in a message box.
  void btnOKayClick();
  void btnMessagesClick();
  void WorkerProgress(TthdFormatText* sender, int32_t max, int32_t position);
  void WorkerFileCreated(TthdFormatText* sender);
  void WorkerGroupStart(TthdFormatText* sender, const std::string& path);

 protected:
  std::string BreakQuestion() const override;
  std::string BusyCloseText() const override;
  void RunningChanged(bool running) override;
  // The end of a run is not announced.
  void JobFinished(TTORVAThread*) override {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The template file is there, a shipped one written when it was missing; otherwise a message box
  // names the file.
  bool TemplateReady();
  void ChooseFolder(QLineEdit* edit);
  void ChooseTemplate();
  void FollowDataStyle();
  void FollowFileBreak();

  QButtonGroup* dataStyles_;
  QButtonGroup* fileBreaks_;
};

// Opens the dialog modally for the main window's kind and item-listing callback; its modal result
// (2 when closed).
int ShowFormatTextExport(TArticleState kind, const TExportRowsFiller& collectItems, QWidget* mainForm);
