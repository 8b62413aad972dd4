/*
 * Adds a data group to the installed ones: used where it lies, copied to another folder, or
 * converted from an earlier edition's data. A changed source path runs CheckSource, which sets
 * SourceHeader and PrevData and fills the date, contents and name fields. A GroupId of -1 in
 * SourceHeader is the shared mark for "no usable source" and keeps the start button off. Starting
 * either registers the source folder at once or hands a job to a worker thread, whose end arrives
 * in JobFinished. Both ways meet in Register, which checks the folder once more before appending
 * to InstalledGroups.
 */
#include "production/forms/AppendData.h"

#include "dataaccess/DataServer.h"
#include "dataaccess/forms/FormSkin.h"
#include "dataaccess/forms/TargetFolder.h"
#include "foundation/Compress.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "foundation/WinShell.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "production/HelpTopics.h"
#include "production/forms/GroupPropertiesForm.h"
#include "production/forms/MessageList.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cstdint>

using platform::FormText;

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

// Results passed to done() and so returned by AppendDataGroup: 1 only after the group has joined
// InstalledGroups, 2 when the worker did not end normally or the final check failed.
constexpr int kResultAdded = 1, kResultLeft = 2;
// Bits of the contents mask. The table dictionary bit is set only together with the article one,
// and only when the table content bit is there: 0x0080 with dictionaries wanted becomes 0x0184,
// while 0x0000 becomes 0x0004.
constexpr uint16_t kArticleDictionaryBit = 0x0004, kTableContentBit = 0x0080, kTableDictionaryBit = 0x0100;

std::string Trimmed(const std::string& text) { return std::string(TrimBlanksAndTabs(text)); }

// The last part of a folder path, a trailing separator ignored.
QString LastFolderName(const std::string& folder) {
  // "D:\data\news\" loses its last separator and gives "news". The loop stops at one character, so
  // a lone "/" survives it and yields an empty name; "D:\" yields "D:".
  std::string path = folder;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const size_t separator = path.find_last_of("/\\");
  return ToQString(separator == std::string::npos ? path : path.substr(separator + 1));
}

}  // namespace

// Header and Folder must be filled in beforehand, since the header selects the reader class and
// the folder is what it opens. Without a reader class for the header both dates stay as they were.
// The reader lives only for this call.
void ReadGroupDates(TDataGroupInfo& group) {
  const TDataServerClass readerClass = ReaderClassOf(group.Header);
  if (!readerClass) return;
  std::unique_ptr<TDataServer> reader = readerClass();
  reader->Open(group.Folder);
  group.LastDate = reader->GetLastDate();
  group.FirstDate = reader->GetFirstDate();
}

TfrmAppendData::TfrmAppendData(QWidget* owner) : TJobDialog(owner) {
  setObjectName("frmAppendData");
  setWindowTitle(FormText("添加系统数据"));
  InitGroupProperties(Properties);
  // Must be set before the ckCopyToTargetClick call below, which reaches UpdateStart and reads it.
  SourceHeader.GroupId = -1;

  gbParameters = NewGroupBox(this, "gbParameters", "参数设置");
  lblSourcePath = NewLabel(gbParameters, "lblSourcePath", "&S来源数据路径：");
  edtSourcePath = NewEdit(gbParameters, "edtSourcePath", "需要添加到本系统的数据所在的路径");
  lblTargetPath = NewLabel(gbParameters, "lblTargetPath", "&T目标数据路径：");
  edtTargetPath = NewEdit(gbParameters, "edtTargetPath", "数据复制或者升级后的存放路径");
  ckCopyToTarget = NewCheckBox(gbParameters, "ckCopyToTarget", "&V复制到目标路径");
  ckUseNow = NewCheckBox(gbParameters, "ckUseNow", "&U立即使用该数据组");
  ckUseNow->setChecked(true);
  auto* lblName = new QLabel(FormText("&N数据组名称："), gbParameters);
  edtName = NewEdit(gbParameters, "edtName");
  lblName->setBuddy(edtName);
  lblSourcePath->setBuddy(edtSourcePath);
  lblTargetPath->setBuddy(edtTargetPath);

  gbDataInfo = NewGroupBox(gbParameters, "gbDataInfo", "数据信息");
  gbDataInfo->setEnabled(false);
  edtStartDate = NewEdit(gbDataInfo, "edtStartDate");
  edtEndDate = NewEdit(gbDataInfo, "edtEndDate");
  edtContents = NewReadout(gbDataInfo, "edtContents");

  gbProgress = NewGroupBox(this, "gbProgress", "安装进度");
  gbProgress->setEnabled(false);
  pbProgress = NewProgressBar(gbProgress, "pbProgress");
  edtCurrentFile = NewReadout(gbProgress, "edtCurrentFile");
  edtSeconds = NewReadout(gbProgress, "edtSeconds", nullptr, FormText("00时00分00秒"));

  btnProperties = NewButton(this, "btnProperties", "&P属性", "新数据组的创建属性");
  btnProperties->setEnabled(false);
  btnStart = NewButton(this, "btnStart", "&B开始");
  btnStart->setEnabled(false);
  btnStart->setDefault(true);
  btnBreak = NewButton(this, "btnBreak", "&K终止");
  btnBreak->setEnabled(false);
  btnHelp = NewButton(this, "btnHelp", "&H帮助");
  btnHelp->setEnabled(HelpUsable());
  btnCancel = NewButton(this, "btnCancel", "&X放弃");
  btnMessages = NewButton(this, "btnMessages", "&I信息", "非致命性错误信息列表");
  btnMessages->setEnabled(false);
  SetJobControls({gbParameters, gbProgress, edtSeconds, btnStart, btnBreak, btnCancel, btnHelp, btnMessages});

  auto* info = new QFormLayout(gbDataInfo);
  info->addRow(FormText("&D起始日期："), edtStartDate);
  info->addRow(FormText("&E终止日期："), edtEndDate);
  info->addRow(FormText("&C数据内容："), edtContents);
  auto* parameters = new QGridLayout(gbParameters);
  parameters->addWidget(lblSourcePath, 0, 0);
  parameters->addWidget(edtSourcePath, 0, 1);
  parameters->addWidget(ckCopyToTarget, 1, 1);
  parameters->addWidget(lblTargetPath, 2, 0);
  parameters->addWidget(edtTargetPath, 2, 1);
  parameters->addWidget(lblName, 3, 0);
  parameters->addWidget(edtName, 3, 1);
  parameters->addWidget(ckUseNow, 4, 1);
  parameters->addWidget(gbDataInfo, 5, 0, 1, 2);
  auto* progress = new QFormLayout(gbProgress);
  progress->addRow(FormText("&G处理进度："), pbProgress);
  progress->addRow(FormText("&F当前文件："), edtCurrentFile);
  progress->addRow(FormText("&M耗费时间："), edtSeconds);
  LayOutJobBoxes(gbParameters, gbProgress, {btnProperties, btnStart, btnBreak, btnHelp, btnCancel, btnMessages});
  edtSourcePath->setMinimumWidth(420);

  // textChanged also fires when ChooseFolder sets the text, so a picked folder is judged like a
  // typed one. The check box uses clicked, which setChecked does not fire; code that ticks it has
  // to call the handler itself.
  connect(edtTargetPath, &QLineEdit::textChanged, this, [this] { edtTargetPathChange(); });
  connect(ckCopyToTarget, &QCheckBox::clicked, this, [this] { ckCopyToTargetClick(); });
  connect(btnProperties, &QPushButton::clicked, this, [this] { btnPropertiesClick(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(THelpTopic::AppendData); });
  connect(btnMessages, &QPushButton::clicked, this, [this] { btnMessagesClick(); });
  // The labels are watched so that a double-click on them opens the folder chooser as well;
  // edtName is watched only for its focus changes.
  for (QObject* watched : std::initializer_list<QObject*>{lblSourcePath, edtSourcePath, lblTargetPath,
                                                          edtTargetPath, edtName})
    watched->installEventFilter(this);

  ckCopyToTargetClick();
  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
  ScaleConstraints(this);
}

std::string TfrmAppendData::JobWord() const { return Gbk(Converting() ? "升级" : "复制"); }
// Both folders are read from the fields at each call, not remembered, so they follow whatever the
// fields hold at that moment.
std::string TfrmAppendData::SourceFolder() const { return AddPathDelimiter(FromQString(edtSourcePath->text())); }
std::string TfrmAppendData::TargetFolder() const { return AddPathDelimiter(FromQString(edtTargetPath->text())); }

void TfrmAppendData::ClearDataInfo() {
  edtStartDate->clear();
  edtEndDate->clear();
  edtContents->clear();
}

void TfrmAppendData::ShowContents() {
  edtContents->setText(ToQString(DescribeDataFiles(PrevData.Contents)));
  edtContents->setCursorPosition(0);  // a long list shows from its start
}

// A target counts only when copying is chosen. The verdict on it is taken from targetRefused_, so
// ticking the box or checking another source does not judge the target path again.
void TfrmAppendData::UpdateStart() {
  const bool targetReady = !edtTargetPath->text().isEmpty() && !targetRefused_;
  btnStart->setEnabled(SourceHeader.GroupId != -1 && (!ckCopyToTarget->isChecked() || targetReady));
}

// Tries the folder as a current data group first and as an earlier edition second. Clearing
// PrevData and the property button up front keeps a conversion found for the previous path from
// leaking into this one.
void TfrmAppendData::CheckSource() {
  PrevData = TPrevDataResult{};
  btnProperties->setEnabled(false);
  ckCopyToTarget->setEnabled(true);
  const std::string source = SourceFolder();
  // The contents mask goes into PrevData even for a current group, so that ShowContents has a
  // single place to read from.
  const int status = CheckDataGroupFolder(source, SourceHeader, PrevData.Contents, -1);
  if (status == gckUsable) {
    gbDataInfo->setEnabled(true);
    TDataGroupInfo group;
    group.Header = SourceHeader;
    group.Folder = source;
    ReadGroupDates(group);
    edtEndDate->setText(ToQString(group.LastDate));
    edtStartDate->setText(ToQString(group.FirstDate));
    ShowContents();
    // The folder's name is only a suggestion: once the user has changed the name, nameEdited_
    // keeps later source checks from overwriting it.
    if (!nameEdited_) edtName->setText(LastFolderName(source));
    UpdateStart();
    return;
  }
  ClearDataInfo();
  btnStart->setEnabled(false);
  // Disabling the button alone would not last, as a later edit of the target path computes its
  // state anew; the -1 keeps it off. It also stays when the user declines the conversion below.
  SourceHeader.GroupId = -1;
  DetectPrevEdition(source, PrevData);
  // Year 0 means no earlier edition was recognised. The message then explains the status of the
  // first check, and PrevData.Edition is not used as an index.
  if (PrevData.Year == 0) {
    gbDataInfo->setEnabled(false);
    ShowMessageBox(DataGroupCheckMessage(FromQString(edtSourcePath->text()), status), mtError, mbOK);
    return;
  }
  const TPrevDataInfo& edition = KnownEditions()[PrevData.Edition];
  const std::string question =
      Gbk("路径“") + FromQString(edtSourcePath->text()) + Gbk("”下存放的可能是《") + edition.Name + Gbk("》") +
      PrevEditionDateText(PrevData, 2) +
      Gbk("的数据，如果您能够确定并且需要使用，请选择“确定”，否则请选择“放弃”。如果您选择“确定”，请设置“目标数据路径”，"
          "系统将自动升级该数据，并保存到该路径下。");
  if (ShowMessageBox(question, mtWarning, mbOK | mbCancel) != mrOk) {
    PrevData = TPrevDataResult{};
    return;
  }
  gbDataInfo->setEnabled(true);
  ckCopyToTarget->setChecked(true);
  ckCopyToTarget->setEnabled(false);  // a conversion always writes a new group elsewhere
  // setChecked above does not fire clicked, so the handler is called by hand to open the target
  // fields for input.
  ckCopyToTargetClick();
  btnProperties->setEnabled(true);
  if (!nameEdited_) edtName->setText(ToQString(edition.Name));
  // The program's own header stands in for the source's, which failed its check. In this form it
  // serves to pick the reader class and, with an id other than -1, to let the start button come
  // on; Register fills a separate header from the finished folder.
  SourceHeader = ProgramFileHeader;
  SourceHeader.GroupId = PackedNow();
  // The contents shown are those expected after conversion, so the dictionary bits follow the
  // current properties; btnPropertiesClick applies the same rule when they change.
  if (Properties.MakeDictionary) {
    PrevData.Contents |= kArticleDictionaryBit;
    if (PrevData.Contents & kTableContentBit) PrevData.Contents |= kTableDictionaryBit;
  }
  edtEndDate->setText(ToQString(PrevEditionDateText(PrevData, 1)));
  edtStartDate->setText(ToQString(PrevEditionDateText(PrevData, 0)));
  ShowContents();
  UpdateStart();
}

void TfrmAppendData::edtSourcePathExit() {
  // Only a changed path is checked, since a check reads the folder and may ask questions. The new
  // text is stored first, so focus changes caused by those message boxes find no difference and
  // start no second check.
  if (edtSourcePath->text() != sourceOnEntry_) {
    sourceOnEntry_ = edtSourcePath->text();
    CheckSource();
  }
}

void TfrmAppendData::edtNameExit() {
  // Blanks and tabs at the ends do not count as an edit. The flag is only ever set here, so one
  // real change protects the name for as long as the form is open.
  if (Trimmed(FromQString(edtName->text())) != Trimmed(FromQString(nameOnEntry_))) nameEdited_ = true;
}

void TfrmAppendData::edtTargetPathChange() {
  // An empty path is not a refused one: the flag is cleared and only the button goes off. The
  // verdict on any other text is kept for UpdateStart.
  targetRefused_ = false;
  if (edtTargetPath->text().isEmpty()) {
    btnStart->setEnabled(false);
    return;
  }
  targetRefused_ = !TargetFolderAccepted(FromQString(edtTargetPath->text()), Gbk("新的"));
  btnStart->setEnabled(!targetRefused_ && SourceHeader.GroupId != -1);
}

void TfrmAppendData::ckCopyToTargetClick() {
  const bool copy = ckCopyToTarget->isChecked();
  lblTargetPath->setEnabled(copy);
  edtTargetPath->setEnabled(copy);
  UpdateStart();
}

void TfrmAppendData::btnPropertiesClick() {
  if (EditGroupProperties(Properties) != mrOk) return;
  if (Properties.MakeDictionary) {
    PrevData.Contents |= kArticleDictionaryBit;
    if (PrevData.Contents & kTableContentBit) PrevData.Contents |= kTableDictionaryBit;
  } else {
    // Both dictionary bits go together, so 0x0184 falls back to 0x0080 and the table content bit
    // is untouched.
    PrevData.Contents &= uint16_t(~(kArticleDictionaryBit | kTableDictionaryBit));
  }
  ShowContents();
}

// The slow-drive question is asked only for conversions. OK copies the data to a temporary place
// first, Ignore converts straight from the source, and Cancel returns to the form with nothing
// started.
void TfrmAppendData::btnStartClick() {
  bool copyFirst = false;
  if (Converting()) {
    const std::string drive = SlowDriveWord(SourceFolder());
    if (!drive.empty()) {
      const int answer = ShowMessageBox(
          Gbk("您所指定的来源数据位于") + drive +
              Gbk("驱动器中，它的读取速度一般都比较慢。为了提高数据升级的效率，建议您单击“确定”先将数据文件复制到本地硬盘"
                  "然后再进行升级。单击“忽略”将直接在原路径下进行升级，单击“放弃”将放弃安装指定的数据。"),
          mtConfirmation, mbOK | mbCancel | mbIgnore);
      if (answer == mrCancel) return;
      copyFirst = answer == mrOk;
    }
  }
  // Without a copy there is nothing for a worker to do, so the source folder itself becomes the
  // installed group's folder.
  if (!ckCopyToTarget->isChecked()) {
    Register(SourceFolder());
    return;
  }
  StartWorker(copyFirst);
}

void TfrmAppendData::RunningChanged(bool running) { btnProperties->setEnabled(!running && Converting()); }

void TfrmAppendData::StartWorker(bool copyFirst) {
  TCopyDataJob job;
  job.SourceFolder = SourceFolder();
  job.TargetFolder = TargetFolder();
  job.PrevData = PrevData;
  job.Properties = Properties;
  job.ReaderClass = ReaderClassOf(SourceHeader);
  job.CopyToTemp = copyFirst;
  // The hooks touch widgets, which Qt allows only on the interface thread, so the worker has to
  // call them there. They also capture the form, which must outlive the job.
  job.Hooks.Progress = [this](int64_t maximum, int64_t position) {
    // The bar counts in kilobytes when a copy is larger than its range.
    const int shift = maximum > INT32_MAX ? 10 : 0;
    // With 3,000,000,000 bytes the shift is 10: the maximum becomes 2,929,687 and position
    // 1,500,000,000 shows as 1,464,843. The maximum is at least 1 because a Qt bar with range 0 to
    // 0 shows a busy animation, and the value is capped because Qt ignores one outside the range.
    pbProgress->setMaximum(int(std::max<int64_t>(maximum >> shift, 1)));
    pbProgress->setValue(int(std::min<int64_t>(position >> shift, pbProgress->maximum())));
  };
  job.Hooks.CurrentFile = [this](const std::string& name) { edtCurrentFile->setText(ToQString(name)); };
  // The worker deletes itself once its completion hook has run.
  StartJob(new TCopyDataThread(std::move(job)), MessageList);
}

// Any end other than tsNormal, a stop by the user included, closes the form without installing
// anything.
void TfrmAppendData::JobFinished(TTORVAThread* sender) {
  if (sender->Status != TTORVAThread::tsNormal) {
    ShowMessageBox(Gbk("复制文件时") + ThreadStatusTexts[sender->Status] + Gbk("，数据没有被安装到本系统。"), mtError,
                   mbOK);
    done(kResultLeft);
    return;
  }
  // The target field is read again here, so it must still hold the path the job was started with.
  Register(TargetFolder());
}

// A folder whose group does not pass its check now (a copy that arrived damaged, a conversion that
// wrote nothing) is reported and not installed.
void TfrmAppendData::Register(const std::string& folder) {
  TDataGroupInfo group;
  group.Available = 1;
  group.InUse = ckUseNow->isChecked();
  // Dates and name come from the form's fields, where CheckSource put them or the user changed
  // them.
  group.LastDate = FromQString(edtEndDate->text());
  group.FirstDate = FromQString(edtStartDate->text());
  group.Name = Trimmed(FromQString(edtName->text()));
  group.Folder = folder;
  // Fills Header and FileMask from the folder itself, so after a conversion they describe what was
  // really written and not what PrevData foretold.
  const int status = CheckDataGroupFolder(folder, group.Header, group.FileMask, -1);
  if (status != gckUsable) {
    ShowMessageBox(DataGroupCheckMessage(folder, status), mtError, mbOK);
    done(kResultLeft);
    return;
  }
  InstalledGroups.Items.push_back(group);
  done(kResultAdded);
}

std::string TfrmAppendData::BreakQuestion() const { return Gbk("您确信要终止") + JobWord() + Gbk("数据吗？"); }

std::string TfrmAppendData::BusyCloseText() const {
  const std::string word = JobWord();
  return Gbk("系统正在") + word + Gbk("数据文件，请先终止") + word + Gbk("或者等待") + word + Gbk("完成后再关闭本窗口。");
}

// The running worker's list, followed live; once it has ended, the form's own.
void TfrmAppendData::btnMessagesClick() { ShowErrorMessages(Tag, &MessageList); }

// Double-clicks on the path fields and their labels are consumed, so the edit does not also select
// a word. Focus events are only observed and passed on, because the edits need them for their own
// caret and selection.
bool TfrmAppendData::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type == QEvent::MouseButtonDblClick) {
    if (watched == lblSourcePath || watched == edtSourcePath) {
      ChooseFolder(edtSourcePath);
      return true;
    }
    if (watched == lblTargetPath || watched == edtTargetPath) {
      ChooseFolder(edtTargetPath);
      return true;
    }
  }
  if (type == QEvent::FocusIn) {
    if (watched == edtSourcePath) sourceOnEntry_ = edtSourcePath->text();
    if (watched == edtName) nameOnEntry_ = edtName->text();
  }
  // Focus is also lost when the window is deactivated, so these handlers compare with the text
  // noted at FocusIn before they act.
  if (type == QEvent::FocusOut) {
    if (watched == edtSourcePath) edtSourcePathExit();
    if (watched == edtName) edtNameExit();
  }
  return TJobDialog::eventFilter(watched, event);
}

void TfrmAppendData::ChooseFolder(QLineEdit* field) {
  // The label of a disabled field leads here too, so the field's own state decides.
  if (!field->isEnabled()) return;
  const QString folder = QFileDialog::getExistingDirectory(this, field->toolTip(), field->text());
  if (folder.isEmpty()) return;
  field->setText(QDir::toNativeSeparators(folder));
  // The target field is judged through its textChanged signal, but the source has no such
  // connection and must be checked here. Noting the text first keeps the later loss of focus from
  // checking the same path twice.
  if (field == edtSourcePath) {
    sourceOnEntry_ = field->text();
    CheckSource();
  }
}

// Each call builds a new form, so paths, properties and the name flag start afresh.
int AppendDataGroup() {
  TfrmAppendData form;
  return form.exec();
}
