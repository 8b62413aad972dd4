/*
 * Runs the modal dialog that turns data into formatted text files. ShowFormatTextExport sets the
 * form's content kind and row filler and then executes it. Start checks the template, collects the
 * work list, copies the field values into the worker's Job and passes the worker to StartJob. The
 * worker reports back through callbacks that update the progress box. The chosen split ties the
 * parts together: it decides which limit field is enabled, which shipped template is proposed and
 * which SplitMode the job gets.
 */
#include "webout/forms/FormatTextForm.h"

#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"
#include "render/OutputFiles.h"
#include "webout/FormatTextTemplates.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

using platform::FormText;

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

// The dialog tests a hook before calling it, so one that is not set leaves its button without
// effect.
TFormatTextFormHooks FormatTextFormHooks;

namespace {

// Positions of the line and size items in the rgFileBreak list built in the constructor.
// Reordering that list means changing these too.
constexpr int kLinesChoice = 4, kSizeChoice = 5;

// The number of a limit field: its digits after any blanks.
int64_t FieldNumber(const QLineEdit* edit) {
  return static_cast<int64_t>(RadixToCardinal(FromQString(edit->text()), 0, ' ', 10));
}

// A row of exclusive choices in a group box; each button is named name + its index and has that
// index in group.
QGroupBox* NewChoices(QWidget* parent, const char* name, const char* caption, const char* hint,
                      std::initializer_list<const char*> items, QButtonGroup*& group) {
  // The box comes back through the return value and the button group through the reference
  // argument. The group is a child of the box, so Qt deletes both together.
  QGroupBox* box = NewGroupBox(parent, name, caption, hint);
  group = new QButtonGroup(box);
  auto* layout = new QHBoxLayout(box);
  int index = 0;
  for (const char* item : items) {
    auto* radio = new QRadioButton(FormText(item), box);
    // The name takes the index before addButton increments it, so the fifth item of rgFileBreak is
    // named rgFileBreak4 and has id 4.
    radio->setObjectName(QString(name) + QString::number(index));
    group->addButton(radio, index++);
    layout->addWidget(radio);
  }
  return box;
}

}  // namespace

TfrmFormatText::TfrmFormatText(QWidget* owner) : TJobDialog(owner) {
  setObjectName("frmFormatText");
  setWindowTitle(FormText("将数据转换为格式文本"));
  setToolTip(FormText("将数据转换为格式文本"));

  gbParams = NewGroupBox(this, "gbParams", "参数设置", "文件的创建参数");
  lblTextPath = NewLabel(this, "lblTextPath", "&T文本文件路径：");
  edtTextPath = NewEdit(this, "edtTextPath", "文本文件的存放路径");
  lblPicturePath = NewLabel(this, "lblPicturePath", "&P插图文件路径：");
  edtPicturePath = NewEdit(this, "edtPicturePath", "插图文件的存放路径");
  lblLayoutPath = NewLabel(this, "lblLayoutPath", "&J版式文件路径：");
  edtLayoutPath = NewEdit(this, "edtLayoutPath", "版式的PDF和图片文件的存放路径");
  lblTemplateFile = NewLabel(this, "lblTemplateFile", "&Z输出模板文件：");
  edtTemplateFile = NewEdit(this, "edtTemplateFile", "确定输出文件格式的模板文件的存放路径及其文件名称");
  // The position of an item is its meaning: btnOKayClick casts the checked index straight to
  // TExportSource, so the order here has to match that enumeration.
  rgDataStyle = NewChoices(this, "rgDataStyle", "转换内容", "要转换为文本标注文本的数据内容",
                           {"&D选择数据组", "&W目录全部", "&S目录选择"}, dataStyles_);
  rgFileBreak = NewChoices(this, "rgFileBreak", "文件分拆", "文本文件的拆分方式",
                           {"&N月份", "&V日期", "&F版页", "&O文章", "&C行数", "&E大小"}, fileBreaks_);
  lblMaxLines = NewLabel(this, "lblMaxLines", "&L最大文本行数：");
  edtMaxLines = NewEdit(this, "edtMaxLines", "每个文本文件包含的最大文本行数");
  // The mask accepts up to seven digits followed by a fixed unit text, which is why the number is
  // read through FieldNumber and not by converting the whole text.
  edtMaxLines->setInputMask(QString("0000000 ") + FormText("文本行") + "; ");
  lblMaxBytes = NewLabel(this, "lblMaxBytes", "&A最大文本字数：");
  edtMaxBytes = NewEdit(this, "edtMaxBytes", "每个文本文件包含的最大文本字节数");
  edtMaxBytes->setInputMask(QString("0000000 ") + FormText("兆字节") + "; ");
  ckIgnoreFilePath = NewCheckBox(this, "ckIgnoreFilePath", "&Y忽略关联文件路径", "输出文件中的关联文件不带路径名称");
  ckIgnoreFilePath->setChecked(true);

  gbProgress = NewGroupBox(this, "gbProgress", "转换进度", "数据的转换进度");
  gbProgress->setEnabled(false);
  lblSeconds = NewLabel(this, "lblSeconds", "&M总计耗费时间：");
  edtSeconds = NewReadout(this, "edtSeconds", "到目前为止转换所耗费的时间", FormText("00时00分00秒"));
  lblFileCount = NewLabel(this, "lblFileCount", "&U创建文件数量：");
  edtFileCount = NewReadout(this, "edtFileCount", "新创建的文件数量", "0");
  lblProgress = NewLabel(this, "lblProgress", "&Q数据转换进度：");
  pbProgress = NewProgressBar(this, "pbProgress", "当前数据的转换进度");
  lblDataPath = NewLabel(this, "lblDataPath", "&R原始数据路径：");
  edtDataPath = NewReadout(this, "edtDataPath", "正在处理的原始数据路径");
  // Double clicks on a path field or its label choose the path; a click on a label focuses its field.
  for (QLabel* item : findChildren<QLabel*>()) item->installEventFilter(this);
  // findChildren sees only widgets that already exist, so a label or edit created below this point
  // would get no filter.
  for (QLineEdit* item : findChildren<QLineEdit*>()) item->installEventFilter(this);

  btnOKay = NewButton(this, "btnOKay", "&B开始", "开始还原数据");
  btnOKay->setDefault(true);
  btnBreak = NewButton(this, "btnBreak", "&K终止", "终止正在进行的还原工作");
  btnBreak->setEnabled(false);
  btnClose = NewButton(this, "btnClose", "&X放弃", "退出本功能模块");
  btnDataGroups = NewButton(this, "btnDataGroups", "&G数据", "选择要还原的数据组");
  btnDataGroups->setEnabled(false);
  btnHelp = NewButton(this, "btnHelp", "&H帮助", "关于数据还原文本的 帮助信息");
  btnMessages = NewButton(this, "btnMessages", "&I信息", "非致命性错误信息列表");
  btnMessages->setEnabled(false);
  // btnDataGroups is left out of this list; RunningChanged switches it instead.
  SetJobControls({gbParams, gbProgress, edtSeconds, btnOKay, btnBreak, btnClose, btnHelp, btnMessages});

  const std::pair<QLabel*, QWidget*> buddies[] = {
      {lblTextPath, edtTextPath}, {lblPicturePath, edtPicturePath}, {lblLayoutPath, edtLayoutPath},
      {lblTemplateFile, edtTemplateFile}, {lblMaxLines, edtMaxLines}, {lblMaxBytes, edtMaxBytes},
      {lblSeconds, edtSeconds}, {lblFileCount, edtFileCount}, {lblProgress, pbProgress}, {lblDataPath, edtDataPath}};
  for (const auto& [caption, target] : buddies) caption->setBuddy(target);
  auto* params = new QGridLayout(gbParams);
  // Four path rows take 0 to 3, the two choice boxes 4 and 5, both limits share row 6, and the
  // check box ends in row 7.
  int row = 0;
  for (auto [caption, target] : {std::pair<QLabel*, QLineEdit*>{lblTextPath, edtTextPath},
                                 {lblPicturePath, edtPicturePath}, {lblLayoutPath, edtLayoutPath},
                                 {lblTemplateFile, edtTemplateFile}}) {
    params->addWidget(caption, row, 0);
    params->addWidget(target, row++, 1, 1, 3);
  }
  params->addWidget(rgDataStyle, row++, 0, 1, 4);
  params->addWidget(rgFileBreak, row++, 0, 1, 4);
  params->addWidget(lblMaxLines, row, 0);
  params->addWidget(edtMaxLines, row, 1);
  params->addWidget(lblMaxBytes, row, 2);
  params->addWidget(edtMaxBytes, row++, 3);
  params->addWidget(ckIgnoreFilePath, row, 0, 1, 4);
  auto* progress = new QGridLayout(gbProgress);
  progress->addWidget(lblSeconds, 0, 0);
  progress->addWidget(edtSeconds, 0, 1);
  progress->addWidget(lblFileCount, 0, 2);
  progress->addWidget(edtFileCount, 0, 3);
  progress->addWidget(lblProgress, 1, 0);
  progress->addWidget(pbProgress, 1, 1, 1, 3);
  progress->addWidget(lblDataPath, 2, 0);
  progress->addWidget(edtDataPath, 2, 1, 1, 3);
  LayOutJobBoxes(gbParams, gbProgress, {btnOKay, btnBreak, btnClose, btnDataGroups, btnHelp, btnMessages});
  edtTextPath->setMinimumWidth(480);

  connect(btnOKay, &QPushButton::clicked, this, [this] { btnOKayClick(); });
  connect(btnMessages, &QPushButton::clicked, this, [this] { btnMessagesClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(THelpTopic::FormattedText); });
  connect(btnDataGroups, &QPushButton::clicked, this, [this] {
    if (FormatTextFormHooks.ChooseGroups) FormatTextFormHooks.ChooseGroups(DataGroups);
  });
  connect(dataStyles_, &QButtonGroup::idClicked, this, [this] { FollowDataStyle(); });
  connect(fileBreaks_, &QButtonGroup::idClicked, this, [this] { FollowFileBreak(); });

  DataGroups = GroupIdsInUse();
  // These two calls also run the Follow methods, which bring the dependent controls into line with
  // the initial choices.
  SetDataStyle(1);
  SetFileBreak(2);
  // Padded to the seven digit places of the mask: six blanks and one digit here, three blanks and
  // four digits for the line limit.
  edtMaxBytes->setText(FormText("      2 兆字节"));
  edtMaxLines->setText(FormText("   1024 文本行"));
  btnHelp->setEnabled(HelpUsable());
  // The output goes under the user's documents, where it outlives the program's work folder, and
  // the shipped templates beside it, where the user finds them to change them.
  const std::string output = DefaultOutputFolder() + Gbk("格式文本/");
  ShippedTemplateFolder = output + Gbk("模板/");
  // SetFileBreak ran before ShippedTemplateFolder had its value, so the template for the initial
  // split is filled in here.
  edtTemplateFile->setText(ToQString(ShippedTemplateFolder + ShippedTemplateName(static_cast<uint8_t>(FileBreak()))));
  edtTextPath->setText(ToQString(output + Gbk("文本")));
  edtLayoutPath->setText(ToQString(output + Gbk("版式")));
  edtPicturePath->setText(ToQString(output + Gbk("图片")));
  // These passes come last, when the widgets exist and their texts and default paths are in place.
  ScaleConstraints(this);
  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
}

TfrmFormatText::~TfrmFormatText() = default;

// QButtonGroup gives -1 when nothing is checked, so callers that need a valid index guard against
// it.
int TfrmFormatText::DataStyle() const { return dataStyles_->checkedId(); }
int TfrmFormatText::FileBreak() const { return fileBreaks_->checkedId(); }

void TfrmFormatText::SetDataStyle(int index) {
  // An index without a button leaves the choice as it was. setChecked does not emit idClicked, so
  // the Follow method has to be called explicitly.
  if (QAbstractButton* item = dataStyles_->button(index)) item->setChecked(true);
  FollowDataStyle();
}

void TfrmFormatText::SetFileBreak(int index) {
  if (QAbstractButton* item = fileBreaks_->button(index)) item->setChecked(true);
  FollowFileBreak();
}

void TfrmFormatText::FollowDataStyle() {
  // Choosing groups makes sense only for the first data style, with more than one group to choose
  // from and a hook that can show them.
  btnDataGroups->setEnabled(DataStyle() == 0 && GroupIdsInUse().size() > 1 && FormatTextFormHooks.ChooseGroups);
}

void TfrmFormatText::FollowFileBreak() {
  // Index 4 enables just the line limit, index 5 just the size limit, and the other splits disable
  // both.
  const int split = FileBreak();
  for (QWidget* item : std::initializer_list<QWidget*>{lblMaxLines, edtMaxLines}) item->setEnabled(split == kLinesChoice);
  for (QWidget* item : std::initializer_list<QWidget*>{lblMaxBytes, edtMaxBytes}) item->setEnabled(split == kSizeChoice);
  // A shipped template follows the split (page images or articles) until the user names another.
  if (split >= 0 && IsShippedTemplate(ShippedTemplateFolder, FromQString(edtTemplateFile->text())))
    edtTemplateFile->setText(ToQString(ShippedTemplateFolder + ShippedTemplateName(static_cast<uint8_t>(split))));
}

int32_t TfrmFormatText::MaxLines() const {
  // Seven digits reach at most 9999999, which fits in int32_t; the cap would matter only if the
  // mask allowed more digits.
  return static_cast<int32_t>(std::min<int64_t>(FieldNumber(edtMaxLines), std::numeric_limits<int32_t>::max()));
}

int32_t TfrmFormatText::MaxBytes() const {
  // Seven digits of 兆字节 go far beyond 32 bits: a larger limit means no limit the run can reach.
  return static_cast<int32_t>(std::min<int64_t>(FieldNumber(edtMaxBytes) * 1048576, std::numeric_limits<int32_t>::max()));
}

bool TfrmFormatText::TemplateReady() {
  const std::string fileName = FromQString(edtTemplateFile->text());
  std::string failed;
  // Shipped templates are written to disk before the existence test below, so a first run finds
  // them. A template the user named skips this step and has only to exist.
  if (IsShippedTemplate(ShippedTemplateFolder, fileName) && !InstallShippedTemplates(ShippedTemplateFolder, failed)) {
    ShowMessageBox(Gbk("模板文件") + failed + Gbk("不能写入，请确定提供的文件路径的正确性。"), mtError, mbOK);
    return false;
  }
  if (OutputFileExists(fileName)) return true;
  ShowMessageBox(Gbk("模板文件") + fileName + Gbk("不存在，请确定提供的文件路径和文件名称的正确性。"), mtError, mbOK);
  edtTemplateFile->setFocus();
  return false;
}

void TfrmFormatText::btnOKayClick() {
  // Without its template a run would only write empty files.
  if (!TemplateReady()) return;
  FileCount = 0;
  edtFileCount->setText("0");
  // The work list is collected anew on each start, from the data style and groups chosen at that
  // moment. With no style checked, -1 is raised to 0, the first source.
  CollectExportItems(static_cast<TExportSource>(std::max(DataStyle(), 0)), ContentKind, DataGroups, CollectItems, WorkList);

  // The fields are copied into Job before the start, so the run does not depend on later edits.
  // The callbacks capture this form and write to its widgets, so the form has to outlive them and
  // they have to arrive in the GUI thread. After StartJob this method no longer touches the
  // pointer.
  auto* thread = new TthdFormatText;
  thread->Job.WorkList = WorkList;
  thread->OnProgress = [this](TthdFormatText* sender, int32_t max, int32_t position) { WorkerProgress(sender, max, position); };
  thread->Job.SetTextPath(FromQString(edtTextPath->text()));
  thread->OnFileCreated = [this](TthdFormatText* sender) { WorkerFileCreated(sender); };
  thread->OnGroupStart = [this](TthdFormatText* sender, const std::string& path) { WorkerGroupStart(sender, path); };
  thread->Job.SetPicturePath(FromQString(edtPicturePath->text()));
  thread->Job.SetLayoutPath(FromQString(edtLayoutPath->text()));
  thread->Job.SetTemplateFile(FromQString(edtTemplateFile->text()));
  thread->Job.IgnoreFilePath = ckIgnoreFilePath->isChecked();
  // Both limits are passed whatever the split, even from a disabled field; SplitMode tells the job
  // which split was chosen.
  thread->Job.MaxLines = MaxLines();
  thread->Job.MaxBytes = MaxBytes();
  thread->Job.SplitMode = static_cast<uint8_t>(std::max(FileBreak(), 0));
  StartJob(thread, Messages);
}

void TfrmFormatText::WorkerProgress(TthdFormatText*, int32_t max, int32_t position) {
  // The maximum goes first because QProgressBar ignores a value outside its range: moving from a
  // maximum of 100 to position 300 of 500 would otherwise lose the 300.
  pbProgress->setMaximum(max);
  pbProgress->setValue(position);
}

// The form keeps the count itself, and btnOKayClick resets it, so the first file of a run shows 1.
void TfrmFormatText::WorkerFileCreated(TthdFormatText*) { edtFileCount->setText(QString::number(++FileCount)); }

void TfrmFormatText::WorkerGroupStart(TthdFormatText*, const std::string& path) {
  pbProgress->setValue(0);
  edtDataPath->setText(ToQString(path));
}

std::string TfrmFormatText::BreakQuestion() const { return Gbk("您确定要终止正在进行的转换工作吗？"); }

std::string TfrmFormatText::BusyCloseText() const {
  return Gbk("转换工作正在进行，请等待其完成或者先终止再关闭本窗口。");
}

void TfrmFormatText::RunningChanged(bool running) {
  if (running) {
    btnDataGroups->setEnabled(false);
    return;
  }
  gbProgress->setEnabled(true);  // the figures of the last run stay readable
  // Brings the limit fields back in line with the split once the run has ended.
  FollowFileBreak();
  btnDataGroups->setEnabled(GroupIdsInUse().size() > 1 && FormatTextFormHooks.ChooseGroups);
}

void TfrmFormatText::btnMessagesClick() {
  // Messages is the same object that btnOKayClick gives to StartJob, so the list shown belongs to
  // the latest run.
  if (FormatTextFormHooks.ShowMessages) FormatTextFormHooks.ShowMessages(Tag, &Messages);
}

void TfrmFormatText::ChooseFolder(QLineEdit* edit) {
  const QString folder = QFileDialog::getExistingDirectory(this, edit->toolTip() + FormText("："), edit->text());
  // Cancelling the dialog returns an empty string, and the field then keeps its path.
  if (!folder.isEmpty()) edit->setText(folder);
}

void TfrmFormatText::ChooseTemplate() {
  std::string fileName = FromQString(edtTemplateFile->text());
  // Bits 8 and 11 give 256 + 2048 = 2304, the set of file kinds SelectOpenFile is asked to offer.
  constexpr uint32_t kXmlAndText = 1u << 8 | 1u << 11;
  // fileName goes in as the current template and comes back as the choice; the field changes only
  // on success with a name that is not empty.
  if (SelectOpenFile(FromQString(edtTemplateFile->toolTip()), kXmlAndText, fileName) && !fileName.empty())
    edtTemplateFile->setText(ToQString(fileName));
}

bool TfrmFormatText::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (auto [caption, target] : {std::pair<QObject*, QLineEdit*>{lblTextPath, edtTextPath},
                                   {lblPicturePath, edtPicturePath}, {lblLayoutPath, edtLayoutPath}})
      if (watched == caption || watched == target) ChooseFolder(target);
    // The template is handled apart from the three paths above because it names a file, not a
    // folder.
    if (watched == lblTemplateFile || watched == edtTemplateFile) ChooseTemplate();
  }
  // The double click is passed on even after a chooser was shown, so the handling in TJobDialog
  // still applies.
  return TJobDialog::eventFilter(watched, event);
}

int ShowFormatTextExport(TArticleState kind, const TExportRowsFiller& collectItems, QWidget* mainForm) {
  TfrmFormatText form(QApplication::activeWindow());
  // btnOKayClick reads the kind and the filler, so they have to be set before exec, which returns
  // only when the dialog closes.
  form.ContentKind = kind;
  form.CollectItems = collectItems;
  form.MainForm = mainForm;
  const int result = form.exec();
  // QDialog::Rejected is 0 and is reported to the caller as 2; other results pass unchanged, so
  // Accepted stays 1.
  return result == QDialog::Rejected ? 2 : result;
}
