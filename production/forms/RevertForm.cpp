/*
 * Collects output paths and a choice of items, turns them into a revert job and runs it on a
 * worker thread through TJobDialog. A double click on a path field leads through eventFilter and
 * ChoosePath to FolderChosen, which also moves the fields not yet chosen. btnStartClick builds the
 * work list first, then fills the job and hands it over with MessageList. The job's hooks write to
 * this form's widgets, so the form has to outlive the run. Tag, kept by the base class, serves as
 * the running worker and decides what may be opened or enabled.
 */
#include "production/forms/RevertForm.h"

#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/FileFormats.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "production/HelpTopics.h"
#include "production/forms/MessageList.h"

#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

constexpr uint8_t kIniCode = 20, kGlyphIndexCode = 21, kItemIndexCode = 22;

// The hint serves as tool tip and as title of the choosing dialog; labelName and editName become
// the object names of the two widgets.
struct TPathFieldInfo {
  const char* label;
  const char* hint;
  const char* defaultName;
  const char* labelName;
  const char* editName;
};

// Rows must stay in the order of TPathField, because the constructor and ChoosePath index this
// table by field number.
const TPathFieldInfo kPathFields[TfrmRevert2Text::PathFieldCount] = {
    {"&T文本文件路径：", "文本文件路径", "文本", "lblTextPath", "edtTextPath"},
    {"&P插图文件路径：", "插图文件路径", "插图", "lblPicturePath", "edtPicturePath"},
    {"&A表格文件路径：", "表格文件路径", "表格", "lblTablePath", "edtTablePath"},
    {"&F版图文件路径：", "版图文件路径", "版图", "lblFormatPath", "edtFormatPath"},
    {"&L列表文件路径：", "列表文件路径", "列表", "lblListPath", "edtListPath"},
    {"&N标注配置文件：", "标注配置文件", "TORVA.INI", "lblIniFile", "edtIniFile"},
    {"&R自造字符索引：", "自造字符索引", "RIVIRA.QVF", "lblIndexFile", "edtIndexFile"},
};

// Relies on the order of TPathField: the folder fields come before pfTagIni and the file fields
// from it on. A new folder field must be placed before pfTagIni.
bool IsFolderField(int field) { return field < TfrmRevert2Text::pfTagIni; }

// The last part of a path, a trailing separator not counted.
std::string LastPart(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  std::string folder, name;
  SplitGbkPath(path, folder, name);
  return name;
}

// The folder above a path, with its trailing separator.
std::string ParentFolder(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  std::string folder, name;
  SplitGbkPath(path, folder, name);
  return folder;
}

}  // namespace

TfrmRevert2Text::TfrmRevert2Text(QWidget* owner, const std::string& defaultFolder) : TJobDialog(owner) {
  setObjectName("frmRevert2Text");
  setWindowTitle(FormText("将数据还原到标注文本"));

  gbParams = NewGroupBox(this, "gbParams", "参数设置");
  auto* params = new QGridLayout(gbParams);
  // The delimiter is added once here, so that each default name can simply be appended.
  const std::string base = AddPathDelimiter(defaultFolder);
  for (int f = 0; f < PathFieldCount; ++f) {
    const TPathFieldInfo& info = kPathFields[f];
    PathLabels[f] = NewLabel(gbParams, info.labelName, info.label);
    PathLabels[f]->setToolTip(FormText(info.hint));
    PathEdits[f] = NewEdit(gbParams, info.editName, info.hint, ToQString(base + Gbk(info.defaultName)));
    // The letter marked with & in the label now moves the focus to the edit.
    PathLabels[f]->setBuddy(PathEdits[f]);
    PathEdits[f]->setMinimumWidth(380);
    // Label and edit both report to eventFilter, so a double click on either one opens the
    // chooser.
    PathLabels[f]->installEventFilter(this);
    PathEdits[f]->installEventFilter(this);
    params->addWidget(PathLabels[f], f, 0);
    params->addWidget(PathEdits[f], f, 1);
  }
  rgContent = NewGroupBox(gbParams, "rgContent", "转换内容");
  rbDataGroups = NewRadioButton(rgContent, "rbDataGroups", "&D选择数据组");
  rbAllRows = NewRadioButton(rgContent, "rbAllRows", "&W目录全部");
  rbCheckedRows = NewRadioButton(rgContent, "rbCheckedRows", "&S目录选择");
  // Checked before the toggled signals are connected. The handler uses btnDataGroups, which is
  // created only further down, so connecting first would run it too early.
  rbDataGroups->setChecked(true);
  auto* content = new QHBoxLayout(rgContent);
  for (QRadioButton* button : {rbDataGroups, rbAllRows, rbCheckedRows}) {
    content->addWidget(button);
    // One switch toggles two buttons and so runs this twice; it only recomputes a state, so the
    // repeat does no harm.
    connect(button, &QRadioButton::toggled, this, [this] { UpdateDataGroupsButton(); });
  }
  params->addWidget(rgContent, PathFieldCount, 0, 1, 2);

  gbProgress = NewGroupBox(this, "gbProgress", "还原进度");
  gbProgress->setEnabled(false);
  edtSeconds = NewReadout(gbProgress, "edtSeconds", "到目前为止处理所耗费的时间", FormText("00时00分00秒"));
  edtFileCount = NewReadout(gbProgress, "edtFileCount", "已经创建的文件数目", "0");
  pbProgress = NewProgressBar(gbProgress, "pbProgress");
  auto* progress = new QFormLayout(gbProgress);
  progress->addRow(FormText("耗费时间："), edtSeconds);
  progress->addRow(FormText("文件数目："), edtFileCount);
  progress->addRow(FormText("处理进度："), pbProgress);

  btnStart = NewButton(this, "btnStart", "&B开始");
  btnStart->setDefault(true);
  btnBreak = NewButton(this, "btnBreak", "&K终止");
  btnBreak->setEnabled(false);
  btnDataGroups = NewButton(this, "btnDataGroups", "&G数据", "选择要转换的数据组");
  btnHelp = NewButton(this, "btnHelp", "&H帮助");
  btnHelp->setEnabled(HelpUsable());
  btnCancel = NewButton(this, "btnCancel", "&X放弃");
  btnMessages = NewButton(this, "btnMessages", "&I信息", "非致命性错误信息列表");
  btnMessages->setEnabled(false);
  // Hands the shared controls to the base class. btnBreak and btnCancel get no connection in this
  // class, and the file count and progress bar are left out because the job's hooks update them
  // here.
  SetJobControls({gbParams, gbProgress, edtSeconds, btnStart, btnBreak, btnCancel, btnHelp, btnMessages});

  // Buttons in a QDialog are auto-default unless told otherwise, so Enter would press whichever
  // had the focus. Only the start button keeps this.
  for (QPushButton* button : {btnStart, btnBreak, btnDataGroups, btnHelp, btnCancel, btnMessages})
    button->setAutoDefault(button == btnStart);
  LayOutJobBoxes(gbParams, gbProgress, {btnStart, btnBreak, btnDataGroups, btnHelp, btnCancel, btnMessages});

  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnDataGroups, &QPushButton::clicked, this, [this] { btnDataGroupsClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(THelpTopic::RevertText); });
  connect(btnMessages, &QPushButton::clicked, this, [this] { btnMessagesClick(); });

  // The first selection holds the groups in use, so a start without opening the chooser covers
  // them.
  for (const TDataGroupInfo& group : InstalledGroups.Items)
    if (group.InUse) DataGroups.push_back(group.Header.GroupId);
  // ChooseGroups is still empty here, so the button starts disabled; RunRevertDialog repeats the
  // call once the chooser is set.
  UpdateDataGroupsButton();

  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
  ScaleConstraints(this);
}

TfrmRevert2Text::~TfrmRevert2Text() = default;

int TfrmRevert2Text::GroupsInUse() { return static_cast<int>(GroupIdsInUse().size()); }

void TfrmRevert2Text::UpdateDataGroupsButton() {
  // Four conditions must hold: no job running, whole groups as the source, more than one group to
  // choose from, and a chooser to call. Code that changes one of them has to call this method
  // again.
  btnDataGroups->setEnabled(!Tag && rbDataGroups->isChecked() && GroupsInUse() > 1 && ChooseGroups != nullptr);
}

std::string TfrmRevert2Text::PathText(int field) const { return platform::FromQString(PathEdits[field]->text()); }

// Returning true keeps the double click from the edit, which would otherwise select a word. With
// the parameter box disabled the event passes through and no path can be chosen.
bool TfrmRevert2Text::eventFilter(QObject* watched, QEvent* event) {
  for (int f = 0; f < PathFieldCount; ++f) {
    if (watched != PathLabels[f] && watched != PathEdits[f]) continue;
    if (event->type() == QEvent::MouseButtonDblClick && gbParams->isEnabled()) {
      ChoosePath(f);
      return true;
    }
  }
  return TJobDialog::eventFilter(watched, event);
}

void TfrmRevert2Text::ChoosePath(int field) {
  const std::string hint = Gbk(kPathFields[field].hint);
  if (IsFolderField(field)) {
    const QString folder = QFileDialog::getExistingDirectory(this, ToQString(hint + Gbk("：")), PathEdits[field]->text());
    // A cancelled dialog returns an empty string and leaves the fields as they were.
    if (!folder.isEmpty()) FolderChosen(field, platform::FromQString(folder));
    return;
  }
  // The configuration field accepts one file format, the index field either of two.
  const uint32_t codes = field == pfTagIni ? FormatBit(kIniCode) : FormatBit(kGlyphIndexCode) | FormatBit(kItemIndexCode);
  std::string fileName = PathText(field);
  if (SelectOpenFile(hint, codes, fileName) && !fileName.empty()) PathEdits[field]->setText(ToQString(fileName));
}

// If the defaults lie in C:\Out and D:\Book\Text is chosen for the text field, the configuration
// file moves to D:\Book\TORVA.INI. A later choice of E:\Pic for the pictures leaves the text
// folder alone but moves the configuration file again, to E:\TORVA.INI.
void TfrmRevert2Text::FolderChosen(int field, const std::string& folder) {
  PathEdits[field]->setText(ToQString(folder));
  // Marked before the loop, which then skips this field and keeps the folder exactly as chosen.
  PathChosen[field] = true;
  const std::string parent = ParentFolder(folder);
  for (int f = 0; f < PathFieldCount; ++f)
    if (!PathChosen[f]) PathEdits[f]->setText(ToQString(parent + LastPart(PathText(f))));
}

void TfrmRevert2Text::mouseDoubleClickEvent(QMouseEvent* event) {
  // While a worker is set, a double click on the dialog's free area opens its message list, which
  // follows the run.
  if (Tag) ShowErrorMessages(Tag, nullptr);
  TJobDialog::mouseDoubleClickEvent(event);
}

void TfrmRevert2Text::RunningChanged(bool) { UpdateDataGroupsButton(); }

void TfrmRevert2Text::btnStartClick() {
  FileCount = 0;
  edtFileCount->setText("0");
  pbProgress->setValue(0);
  btnMessages->setEnabled(false);
  // The radio buttons exclude each other, so when neither of the first two is checked, the ticked
  // rows are meant.
  const TExportSource source = rbDataGroups->isChecked() ? esWholeGroups
                               : rbAllRows->isChecked()  ? esAllRows
                                                         : esCheckedRows;
  // Reading the main window's list and making groups current happen here, on this thread.
  CollectExportItems(source, Kind, DataGroups, Fill, WorkList);

  // The paths are read from the edits here, before StartJob, so the worker has no need to touch
  // the widgets.
  auto job = std::make_unique<TRevertJob>();
  job->WorkList = WorkList;
  job->TagIniPath = PathText(pfTagIni);
  job->GlyphIndexPath = PathText(pfGlyphIndex);
  job->SetListPath(PathText(pfList));
  job->SetKindPath(RevertTextFolder, PathText(pfText));
  job->SetKindPath(RevertPictureFolder, PathText(pfPicture));
  job->SetKindPath(RevertTableFolder, PathText(pfTable));
  job->SetKindPath(RevertPageFolder, PathText(pfFormat));
  job->WorkFolder = SystemParam.WorkDir;
  job->Hooks.Progress = [this](int32_t maximum, int32_t position) {
    // A range of 0 to 0 would turn a Qt progress bar into a busy indicator, so the maximum is at
    // least 1. QProgressBar ignores values outside its range, hence the clamp: position 250 of 200
    // shows as 200.
    pbProgress->setMaximum(std::max(maximum, 1));
    pbProgress->setValue(std::clamp(position, 0, std::max(maximum, 1)));
  };
  job->Hooks.FileCreated = [this] { edtFileCount->setText(QString::number(++FileCount)); };
  // The worker deletes itself once its completion hook has run.
  StartJob(new TRevertThread(std::move(job)), MessageList);
}

std::string TfrmRevert2Text::BreakQuestion() const { return Gbk("您确定要终止正在进行的转换工作吗？"); }

std::string TfrmRevert2Text::BusyCloseText() const {
  return Gbk("转换工作正在进行，请等待其完成或者先终止再关闭本窗口。");
}

// The chooser works directly on DataGroups, which the next start reads.
void TfrmRevert2Text::btnDataGroupsClick() {
  if (ChooseGroups) ChooseGroups(DataGroups);
}

// With a worker set the window follows it; otherwise it shows the list left by the last run.
void TfrmRevert2Text::btnMessagesClick() { ShowErrorMessages(Tag, &MessageList); }

// The public fields are filled after construction and before exec. The button state must be
// recomputed between these steps because it depends on ChooseGroups. The result of exec is
// dropped, so callers get the same code however the dialog ends.
int RunRevertDialog(TArticleState kind, TExportRowsFiller fill, TGroupChooser chooseGroups) {
  TfrmRevert2Text form(nullptr, DefaultOutputFolder());
  form.Kind = kind;
  form.Fill = std::move(fill);
  form.ChooseGroups = std::move(chooseGroups);
  form.UpdateDataGroupsButton();
  form.exec();
  return TJobDialog::kResultClosed;
}
