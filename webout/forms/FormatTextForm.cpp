#include "webout/forms/FormatTextForm.h"

#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

using platform::FormText;

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

TFormatTextFormHooks FormatTextFormHooks;

namespace {

constexpr int kLinesChoice = 4, kSizeChoice = 5;

// The number of a limit field: its digits after any blanks.
int64_t FieldNumber(const QLineEdit* edit) {
  return static_cast<int64_t>(RadixToCardinal(FromQString(edit->text()), 0, ' ', 10));
}

}  // namespace

TfrmFormatText::TfrmFormatText(QWidget* owner) : QDialog(owner) {
  setObjectName("frmFormatText");
  setWindowTitle(FormText("将数据转换为格式文本"));
  setToolTip(FormText("将数据转换为格式文本"));
  auto label = [this](const char* name, const char* caption) {
    auto* item = new QLabel(FormText(caption), this);
    item->setObjectName(name);
    item->installEventFilter(this);
    return item;
  };
  auto edit = [this](const char* name, const char* hint, const QString& text, bool readOnly) {
    auto* item = new QLineEdit(text, this);
    item->setObjectName(name);
    item->setToolTip(FormText(hint));
    item->setReadOnly(readOnly);
    item->installEventFilter(this);
    return item;
  };
  auto button = [this](const char* name, const char* caption, const char* hint) {
    auto* item = new QPushButton(FormText(caption), this);
    item->setObjectName(name);
    item->setToolTip(FormText(hint));
    item->setAutoDefault(false);
    return item;
  };
  auto choices = [this](const char* name, const char* caption, const char* hint,
                        std::initializer_list<const char*> items, QButtonGroup*& group) {
    auto* box = new QGroupBox(FormText(caption), this);
    box->setObjectName(name);
    box->setToolTip(FormText(hint));
    group = new QButtonGroup(box);
    auto* layout = new QHBoxLayout(box);
    int index = 0;
    for (const char* item : items) {
      auto* radio = new QRadioButton(FormText(item), box);
      radio->setObjectName(QString(name) + QString::number(index));
      group->addButton(radio, index++);
      layout->addWidget(radio);
    }
    return box;
  };

  gbParams = new QGroupBox(FormText("参数设置"), this);
  gbParams->setObjectName("gbParams");
  gbParams->setToolTip(FormText("文件的创建参数"));
  lblTextPath = label("lblTextPath", "&T文本文件路径：");
  edtTextPath = edit("edtTextPath", "文本文件的存放路径", {}, false);
  lblPicturePath = label("lblPicturePath", "&P插图文件路径：");
  edtPicturePath = edit("edtPicturePath", "插图文件的存放路径", {}, false);
  lblLayoutPath = label("lblLayoutPath", "&J版式文件路径：");
  edtLayoutPath = edit("edtLayoutPath", "版式的PDF和图片文件的存放路径", {}, false);
  lblTemplateFile = label("lblTemplateFile", "&Z输出模板文件：");
  edtTemplateFile = edit("edtTemplateFile", "确定输出文件格式的模板文件的存放路径及其文件名称", {}, false);
  rgDataStyle = choices("rgDataStyle", "转换内容", "要转换为文本标注文本的数据内容",
                        {"&D选择数据组", "&W目录全部", "&S目录选择"}, dataStyles_);
  rgFileBreak = choices("rgFileBreak", "文件分拆", "文本文件的拆分方式",
                        {"&N月份", "&V日期", "&F版页", "&O文章", "&C行数", "&E大小"}, fileBreaks_);
  lblMaxLines = label("lblMaxLines", "&L最大文本行数：");
  edtMaxLines = edit("edtMaxLines", "每个文本文件包含的最大文本行数", {}, false);
  edtMaxLines->setInputMask(QString("0000000 ") + FormText("文本行") + "; ");
  lblMaxBytes = label("lblMaxBytes", "&A最大文本字数：");
  edtMaxBytes = edit("edtMaxBytes", "每个文本文件包含的最大文本字节数", {}, false);
  edtMaxBytes->setInputMask(QString("0000000 ") + FormText("兆字节") + "; ");
  ckIgnoreFilePath = new QCheckBox(FormText("&Y忽略关联文件路径"), this);
  ckIgnoreFilePath->setObjectName("ckIgnoreFilePath");
  ckIgnoreFilePath->setToolTip(FormText("输出文件中的关联文件不带路径名称"));
  ckIgnoreFilePath->setChecked(true);

  gbProgress = new QGroupBox(FormText("转换进度"), this);
  gbProgress->setObjectName("gbProgress");
  gbProgress->setToolTip(FormText("数据的转换进度"));
  gbProgress->setEnabled(false);
  lblSeconds = label("lblSeconds", "&M总计耗费时间：");
  edtSeconds = edit("edtSeconds", "到目前为止转换所耗费的时间", FormText("00时00分00秒"), true);
  lblFileCount = label("lblFileCount", "&U创建文件数量：");
  edtFileCount = edit("edtFileCount", "新创建的文件数量", "0", true);
  lblProgress = label("lblProgress", "&Q数据转换进度：");
  pbProgress = new QProgressBar(this);
  pbProgress->setObjectName("pbProgress");
  pbProgress->setToolTip(FormText("当前数据的转换进度"));
  pbProgress->setValue(0);
  lblDataPath = label("lblDataPath", "&R原始数据路径：");
  edtDataPath = edit("edtDataPath", "正在处理的原始数据路径", {}, true);

  btnOKay = button("btnOKay", "&B开始", "开始还原数据");
  btnOKay->setDefault(true);
  btnBreak = button("btnBreak", "&K终止", "终止正在进行的还原工作");
  btnBreak->setEnabled(false);
  btnClose = button("btnClose", "&X放弃", "退出本功能模块");
  btnDataGroups = button("btnDataGroups", "&G数据", "选择要还原的数据组");
  btnDataGroups->setEnabled(false);
  btnHelp = button("btnHelp", "&H帮助", "关于数据还原文本的 帮助信息");
  btnMessages = button("btnMessages", "&I信息", "非致命性错误信息列表");
  btnMessages->setEnabled(false);
  tmTimer = new QTimer(this);
  tmTimer->setObjectName("tmTimer");
  tmTimer->setInterval(1000);

  const std::pair<QLabel*, QWidget*> buddies[] = {
      {lblTextPath, edtTextPath}, {lblPicturePath, edtPicturePath}, {lblLayoutPath, edtLayoutPath},
      {lblTemplateFile, edtTemplateFile}, {lblMaxLines, edtMaxLines}, {lblMaxBytes, edtMaxBytes},
      {lblSeconds, edtSeconds}, {lblFileCount, edtFileCount}, {lblProgress, pbProgress}, {lblDataPath, edtDataPath}};
  for (const auto& [caption, target] : buddies) caption->setBuddy(target);
  auto* params = new QGridLayout(gbParams);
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
  auto* buttons = new QVBoxLayout;
  for (QPushButton* item : {btnOKay, btnBreak, btnClose, btnDataGroups, btnHelp, btnMessages}) buttons->addWidget(item);
  buttons->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(gbParams);
  left->addWidget(gbProgress);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);
  setMinimumWidth(640);

  connect(btnOKay, &QPushButton::clicked, this, [this] { btnOKayClick(); });
  connect(btnBreak, &QPushButton::clicked, this, [this] { btnBreakClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnMessages, &QPushButton::clicked, this, [this] { btnMessagesClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(Gbk("格式文本")); });
  connect(btnDataGroups, &QPushButton::clicked, this, [this] {
    if (FormatTextFormHooks.ChooseGroups) FormatTextFormHooks.ChooseGroups(DataGroups);
  });
  connect(dataStyles_, &QButtonGroup::idClicked, this, [this] { FollowDataStyle(); });
  connect(fileBreaks_, &QButtonGroup::idClicked, this, [this] { FollowFileBreak(); });
  connect(tmTimer, &QTimer::timeout, this, [this] {
    ++Seconds;
    ShowSeconds();
  });

  DataGroups = GroupIdsInUse();
  SetDataStyle(1);
  SetFileBreak(2);
  edtMaxBytes->setText(FormText("      2 兆字节"));
  edtMaxLines->setText(FormText("   1024 文本行"));
  btnHelp->setEnabled(HelpUsable());
  edtTemplateFile->setText(ToQString(ProgramDir + "Layout.xml"));
  edtTextPath->setText(ToQString(SystemParam.WorkDir + Gbk("文本")));
  edtLayoutPath->setText(ToQString(SystemParam.WorkDir + Gbk("版式")));
  edtPicturePath->setText(ToQString(SystemParam.WorkDir + Gbk("图片")));
  ScaleConstraints(this);
  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
}

TfrmFormatText::~TfrmFormatText() = default;

int TfrmFormatText::DataStyle() const { return dataStyles_->checkedId(); }
int TfrmFormatText::FileBreak() const { return fileBreaks_->checkedId(); }

void TfrmFormatText::SetDataStyle(int index) {
  if (QAbstractButton* item = dataStyles_->button(index)) item->setChecked(true);
  FollowDataStyle();
}

void TfrmFormatText::SetFileBreak(int index) {
  if (QAbstractButton* item = fileBreaks_->button(index)) item->setChecked(true);
  FollowFileBreak();
}

void TfrmFormatText::FollowDataStyle() {
  btnDataGroups->setEnabled(DataStyle() == 0 && GroupIdsInUse().size() > 1 && FormatTextFormHooks.ChooseGroups);
}

void TfrmFormatText::FollowFileBreak() {
  const int split = FileBreak();
  for (QWidget* item : std::initializer_list<QWidget*>{lblMaxLines, edtMaxLines}) item->setEnabled(split == kLinesChoice);
  for (QWidget* item : std::initializer_list<QWidget*>{lblMaxBytes, edtMaxBytes}) item->setEnabled(split == kSizeChoice);
}

int32_t TfrmFormatText::MaxLines() const {
  return static_cast<int32_t>(std::min<int64_t>(FieldNumber(edtMaxLines), std::numeric_limits<int32_t>::max()));
}

int32_t TfrmFormatText::MaxBytes() const {
  // Seven digits of 兆字节 go far beyond 32 bits: a larger limit means no limit the run can reach.
  return static_cast<int32_t>(std::min<int64_t>(FieldNumber(edtMaxBytes) * 1048576, std::numeric_limits<int32_t>::max()));
}

void TfrmFormatText::ShowSeconds() {
  edtSeconds->setText(ToQString(ConvertText(ElapsedTimeText(Seconds), csSimplified)));
}

void TfrmFormatText::btnOKayClick() {
  Seconds = 0;
  FileCount = 0;
  ShowSeconds();
  edtFileCount->setText("0");
  Messages.clear();
  tmTimer->start();
  for (QWidget* item : std::initializer_list<QWidget*>{gbParams, btnOKay, btnClose, btnDataGroups}) item->setEnabled(false);
  gbProgress->setEnabled(true);
  btnBreak->setEnabled(true);

  CollectExportItems(static_cast<TExportSource>(std::max(DataStyle(), 0)), ContentKind, DataGroups, CollectItems, WorkList);

  auto* thread = new TthdFormatText;
  Tag = thread;
  thread->Messages = &Messages;
  thread->Job.WorkList = &WorkList;
  thread->OnProgress = [this](TthdFormatText* sender, int32_t max, int32_t position) { WorkerProgress(sender, max, position); };
  thread->OnTerminate = [this](TTORVAThread* sender) { WorkerFinished(sender); };
  thread->OnMessage = [this](TTORVAThread*, TTextStrList&) { btnMessages->setEnabled(true); };
  thread->Job.SetTextPath(FromQString(edtTextPath->text()));
  thread->OnFileCreated = [this](TthdFormatText* sender) { WorkerFileCreated(sender); };
  thread->OnGroupStart = [this](TthdFormatText* sender, const std::string& path) { WorkerGroupStart(sender, path); };
  thread->Job.SetPicturePath(FromQString(edtPicturePath->text()));
  thread->Job.SetLayoutPath(FromQString(edtLayoutPath->text()));
  thread->Job.SetTemplateFile(FromQString(edtTemplateFile->text()));
  thread->Job.IgnoreFilePath = ckIgnoreFilePath->isChecked();
  thread->Job.MaxLines = MaxLines();
  thread->Job.MaxBytes = MaxBytes();
  thread->Job.SplitMode = static_cast<uint8_t>(std::max(FileBreak(), 0));
  thread->start();
}

void TfrmFormatText::WorkerProgress(TthdFormatText*, int32_t max, int32_t position) {
  pbProgress->setMaximum(max);
  pbProgress->setValue(position);
}

void TfrmFormatText::WorkerFileCreated(TthdFormatText*) { edtFileCount->setText(QString::number(++FileCount)); }

void TfrmFormatText::WorkerGroupStart(TthdFormatText*, const std::string& path) {
  pbProgress->setValue(0);
  edtDataPath->setText(ToQString(path));
}

void TfrmFormatText::btnBreakClick() {
  if (!Tag) return;
  if (ShowMessageBox(Gbk("您确定要终止正在进行的转换工作吗？"), mtConfirmation, mbYes | mbNo) != mrYes) return;
  if (!Tag) return;  // it may have ended while the question was up
  btnBreak->setEnabled(false);
  Tag->Cancel();
}

void TfrmFormatText::WorkerFinished(TTORVAThread*) {
  Tag = nullptr;
  btnOKay->setEnabled(true);
  btnClose->setEnabled(true);
  btnBreak->setEnabled(false);
  tmTimer->stop();
  gbParams->setEnabled(true);
  FollowFileBreak();
  btnDataGroups->setEnabled(GroupIdsInUse().size() > 1 && FormatTextFormHooks.ChooseGroups);
}

void TfrmFormatText::btnMessagesClick() {
  if (FormatTextFormHooks.ShowMessages) FormatTextFormHooks.ShowMessages(Tag, &Messages);
}

bool TfrmFormatText::RefuseClose() {
  if (!Tag) return false;
  ShowMessageBox(Gbk("转换工作正在进行，请等待其完成或者先终止再关闭本窗口。"), mtError, mbOK);
  return true;
}

void TfrmFormatText::closeEvent(QCloseEvent* event) {
  if (RefuseClose())
    event->ignore();
  else
    QDialog::closeEvent(event);
}

void TfrmFormatText::reject() {
  if (!RefuseClose()) done(2);
}

void TfrmFormatText::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && btnHelp->isEnabled()) {
    btnHelp->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmFormatText::ChooseFolder(QLineEdit* edit) {
  const QString folder = QFileDialog::getExistingDirectory(this, edit->toolTip() + FormText("："), edit->text());
  if (!folder.isEmpty()) edit->setText(folder);
}

void TfrmFormatText::ChooseTemplate() {
  std::string fileName = FromQString(edtTemplateFile->text());
  constexpr uint32_t kXmlAndText = 1u << 8 | 1u << 11;
  if (SelectOpenFile(FromQString(edtTemplateFile->toolTip()), kXmlAndText, fileName) && !fileName.empty())
    edtTemplateFile->setText(ToQString(fileName));
}

bool TfrmFormatText::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (auto [caption, target] : {std::pair<QObject*, QLineEdit*>{lblTextPath, edtTextPath},
                                   {lblPicturePath, edtPicturePath}, {lblLayoutPath, edtLayoutPath}})
      if (watched == caption || watched == target) ChooseFolder(target);
    if (watched == lblTemplateFile || watched == edtTemplateFile) ChooseTemplate();
  } else if (event->type() == QEvent::MouseButtonPress) {
    if (auto* clicked = qobject_cast<QLabel*>(watched); clicked && clicked->buddy()) clicked->buddy()->setFocus();
  }
  return QDialog::eventFilter(watched, event);
}

int ShowFormatTextExport(TArticleState kind, const TExportRowsFiller& collectItems, QWidget* mainForm) {
  TfrmFormatText form(QApplication::activeWindow());
  form.ContentKind = kind;
  form.CollectItems = collectItems;
  form.MainForm = mainForm;
  const int result = form.exec();
  return result == QDialog::Rejected ? 2 : result;
}
