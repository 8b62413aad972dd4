#include "production/forms/DeriveForm.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/MsgDlg.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "production/HelpTopics.h"
#include "production/forms/GroupPropertiesForm.h"
#include "production/forms/MessageList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using platform::FormText;
using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int kResultDone = 1, kResultClosed = 2, kResultIncomplete = 3;

}  // namespace

TfrmDerive::TfrmDerive(QWidget* owner) : QDialog(owner) {
  setObjectName("frmDerive");
  InitGroupProperties(Properties);

  gbParameters = Named(new QGroupBox(FormText("参数设置"), this), "gbParameters");
  lblOutPath = Named(new QLabel(FormText("&T数据存放路径："), gbParameters), "lblOutPath");
  edtOutPath = Named(new QLineEdit(gbParameters), "edtOutPath");
  lblOutPath->setBuddy(edtOutPath);
  gbExportParam = Named(new QGroupBox(FormText("导出参数"), gbParameters), "gbExportParam");
  ckSystemFiles = Named(new QCheckBox(FormText("&F复制系统文件"), gbExportParam), "ckSystemFiles");
  ckSystemFiles->setToolTip(FormText("将系统文件复制到目标路径，使之成为一个完整的系统"));
  ckAllArticles = Named(new QCheckBox(gbExportParam), "ckAllArticles");
  ckAllArticles->setChecked(true);
  ckRelatedArticles = Named(new QCheckBox(FormText("&R导出关联类别"), gbExportParam), "ckRelatedArticles");
  ckRelatedArticles->setToolTip(FormText("导出关联类别的文章信息"));
  ckRelatedArticles->setChecked(true);
  ckRelatedArticles->setEnabled(false);

  gbProgress = Named(new QGroupBox(this), "gbProgress");
  gbProgress->setEnabled(false);
  pbProgress = Named(new QProgressBar(gbProgress), "pbProgress");
  pbProgress->setToolTip(FormText("正在处理的数据的处理进度"));
  pbProgress->setValue(0);
  edtDataPath = Named(new QLineEdit(gbProgress), "edtDataPath");
  edtDataPath->setToolTip(FormText("正在处理的原始数据路径"));
  edtSeconds = Named(new QLineEdit(FormText("00时00分00秒"), gbProgress), "edtSeconds");
  edtSeconds->setToolTip(FormText("到目前为止处理所耗费的时间"));
  edtDataType = Named(new QLineEdit(gbProgress), "edtDataType");
  edtDataType->setToolTip(FormText("正在处理的数据类别"));
  for (QLineEdit* edit : {edtDataPath, edtSeconds, edtDataType}) edit->setReadOnly(true);

  btnProperties = Named(new QPushButton(FormText("&P属性"), this), "btnProperties");
  btnProperties->setToolTip(FormText("新数据组的创建属性"));
  btnStart = Named(new QPushButton(FormText("&B开始"), this), "btnStart");
  btnStart->setEnabled(false);
  btnStart->setDefault(true);
  btnBreak = Named(new QPushButton(FormText("&K终止"), this), "btnBreak");
  btnBreak->setEnabled(false);
  btnHelp = Named(new QPushButton(FormText("&H帮助"), this), "btnHelp");
  btnHelp->setEnabled(HelpUsable());
  btnCancel = Named(new QPushButton(FormText("&X放弃"), this), "btnCancel");
  btnMessages = Named(new QPushButton(FormText("&I信息"), this), "btnMessages");
  btnMessages->setToolTip(FormText("非致命性错误信息列表"));
  btnMessages->setEnabled(false);
  tmTimer = Named(new QTimer(this), "tmTimer");
  tmTimer->setInterval(1000);

  auto* exportLayout = new QVBoxLayout(gbExportParam);
  for (QCheckBox* box : {ckSystemFiles, ckAllArticles, ckRelatedArticles}) exportLayout->addWidget(box);
  auto* parameters = new QGridLayout(gbParameters);
  parameters->addWidget(lblOutPath, 0, 0);
  parameters->addWidget(edtOutPath, 0, 1);
  parameters->addWidget(gbExportParam, 1, 0, 1, 2);
  auto* progress = new QFormLayout(gbProgress);
  progress->addRow(FormText("&G处理进度："), pbProgress);
  progress->addRow(FormText("&D数据路径："), edtDataPath);
  progress->addRow(FormText("&M耗费时间："), edtSeconds);
  progress->addRow(FormText("&Y数据类别："), edtDataType);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {btnProperties, btnStart, btnBreak, btnHelp, btnCancel, btnMessages})
    buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(gbParameters);
  layout->addWidget(gbProgress);
  layout->addLayout(buttons);
  edtOutPath->setMinimumWidth(420);

  connect(edtOutPath, &QLineEdit::textChanged, this, [this] { edtOutPathChange(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnBreak, &QPushButton::clicked, this, [this] { btnBreakClick(); });
  connect(btnProperties, &QPushButton::clicked, this, [this] { btnPropertiesClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnMessages, &QPushButton::clicked, this, [this] { btnMessagesClick(); });
  connect(tmTimer, &QTimer::timeout, this, [this] { tmTimerTimer(); });
  lblOutPath->installEventFilter(this);
  edtOutPath->installEventFilter(this);

  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
  ScaleConstraints(this);
  SetMode(dmExport);
  SetKind(asArticle);
}

// Merge takes whole groups: the export's switches go, and the window is as much shorter.
void TfrmDerive::SetMode(int mode) {
  Mode = mode;
  gbExportParam->setVisible(mode != dmMerge);
  const std::string name = DeriveModeName(mode);
  setWindowTitle(ToQString(name + Gbk("系统数据")));
  setToolTip(ToQString(name + Gbk("系统数据")));
  gbProgress->setTitle(ToQString(name + Gbk("进度")));
  for (QWidget* widget : std::initializer_list<QWidget*>{lblOutPath, edtOutPath})
    widget->setToolTip(ToQString(name + Gbk("数据的存放路径")));
  btnStart->setToolTip(ToQString(Gbk("开始") + name + Gbk("系统数据")));
  btnBreak->setToolTip(ToQString(Gbk("终止") + name + Gbk("系统数据")));
  btnHelp->setToolTip(ToQString(Gbk("关于") + name + Gbk("系统数据的帮助信息")));
  btnCancel->setToolTip(ToQString(Gbk("退出") + name + Gbk("功能块")));
}

void TfrmDerive::SetKind(TArticleState kind) {
  Kind = kind;
  const std::string& name = ItemKindTable[kind].Name;
  ckAllArticles->setText(ToQString(Gbk("&A导出全部") + name));
  ckAllArticles->setToolTip(ToQString(Gbk("导出当前目录下的全部") + name + Gbk("信息")));
}

void TfrmDerive::edtOutPathChange() {
  const std::string path = platform::FromQString(edtOutPath->text());
  if (path.empty()) {
    btnStart->setEnabled(false);
    return;
  }
  TDataFileHeader header;
  uint16_t mask = 0;
  const int check = CheckDataGroupFolder(AddPathDelimiter(path), header, mask, -1);
  bool usable = true;
  if (check == gckUsable || check == gckInstalled) {
    usable = ShowMessageBox(Gbk("路径“") + path + Gbk("”下已经有本系统可以使用的数据。单击“确定”用") +
                                DeriveModeName(Mode) + Gbk("数据覆盖该数据，单击“放弃”重新选择路径。"),
                            mtWarning, mbOK | mbCancel) == mrOk;
  } else if (check == gckInUse) {
    ShowMessageBox(Gbk("路径“") + path + Gbk("”下已经有本系统正在使用的数据，所以新的数据不能存放到该目录中。"),
                   mtError, mbCancel);
    usable = false;
  }
  btnStart->setEnabled(usable);
}

bool TfrmDerive::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == lblOutPath || watched == edtOutPath) && event->type() == QEvent::MouseButtonDblClick) {
    ChooseFolder();
    return true;
  }
  if (watched == lblOutPath && event->type() == QEvent::MouseButtonPress) edtOutPath->setFocus();
  return QDialog::eventFilter(watched, event);
}

void TfrmDerive::ChooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(this, edtOutPath->toolTip(), edtOutPath->text());
  if (!folder.isEmpty()) edtOutPath->setText(folder);
}

void TfrmDerive::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && btnHelp->isEnabled()) {
    btnHelp->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmDerive::SetRunning(bool running) {
  gbParameters->setEnabled(!running);
  gbProgress->setEnabled(running);
  btnStart->setEnabled(!running);
  btnCancel->setEnabled(!running);
  btnProperties->setEnabled(!running);
  btnBreak->setEnabled(running);
  if (running)
    tmTimer->start();
  else
    tmTimer->stop();
}

void TfrmDerive::btnStartClick() {
  Seconds = 0;
  MessageList.clear();
  SetRunning(true);
  auto job = std::make_unique<TDeriveJob>();
  job->Mode = Mode;
  job->Kind = Mode == dmMerge ? asArticle : Kind;
  job->OutputFolder = AddPathDelimiter(platform::FromQString(edtOutPath->text()));
  job->Properties = Properties;
  job->CopySystemFiles = ckSystemFiles->isChecked();
  job->AllItems = ckAllArticles->isChecked();
  job->RelatedKinds = ckRelatedArticles->isChecked();
  // The collector reads the main window's list: it runs on this thread.
  if (Collector)
    job->Collector = [collector = Collector](int selection, TItemIndexList& list) {
      TTORVAThread::Synchronize([&] { collector(selection, list); });
    };
  job->Hooks.Step = [this](const std::string& text) { edtDataType->setText(ToQString(text)); };
  job->Hooks.Path = [this](const std::string& text) { edtDataPath->setText(ToQString(text)); };
  job->Hooks.Progress = [this](int total, int done) {
    pbProgress->setMaximum(std::max(total, 1));
    pbProgress->setValue(std::min(done, std::max(total, 1)));
  };
  // The worker deletes itself once its completion hook has run.
  auto* thread = new TDeriveThread(std::move(job));
  thread->Messages = &MessageList;
  thread->OnMessage = [this](TTORVAThread*, TTextStrList&) { btnMessages->setEnabled(true); };
  thread->OnTerminate = [this](TTORVAThread* sender) { DeriveDone(sender); };
  Tag = thread;
  thread->start();
}

void TfrmDerive::tmTimerTimer() {
  ++Seconds;
  edtSeconds->setText(ToQString(ElapsedTimeText(Seconds)));
}

void TfrmDerive::btnBreakClick() {
  if (!Tag) return;
  if (ShowMessageBox(Gbk("您确信要终止正在进行的") + DeriveModeName(Mode) + Gbk("工作吗？"), mtConfirmation,
                     mbYes | mbNo) != mrYes)
    return;
  if (!Tag) return;  // it may have ended while the question was up
  btnBreak->setEnabled(false);
  Tag->Cancel();
}

void TfrmDerive::btnPropertiesClick() { EditGroupProperties(Properties); }

void TfrmDerive::btnHelpClick() { ShowHelpTopic(DeriveModeName(Mode) + Gbk("数据")); }

void TfrmDerive::btnMessagesClick() {
  // The running worker's list, followed live; once it has ended, the form's own.
  if (Tag)
    ShowErrorMessages(Tag, nullptr);
  else
    ShowErrorMessages(nullptr, &MessageList);
}

void TfrmDerive::DeriveDone(TTORVAThread* sender) {
  Tag = nullptr;
  SetRunning(false);
  const std::string path = platform::FromQString(edtOutPath->text());
  const std::string mode = DeriveModeName(Mode);
  if (sender->Status != TTORVAThread::tsNormal) {
    ShowMessageBox(Gbk("在") + mode + Gbk("数据时") + ThreadStatusTexts[sender->Status] + Gbk("，“") + path +
                       Gbk("”下的数据可能不完整。"),
                   mtError, mbOK);
    done(kResultIncomplete);
  } else {
    ShowMessageBox(Gbk("指定数据已经被全部正确地") + mode + Gbk("到“") + path + Gbk("”目录下。"), mtInformation,
                   mbOK);
    done(kResultDone);
  }
}

bool TfrmDerive::RefuseClose() {
  if (!Tag) return false;
  ShowMessageBox(Gbk("您必须等待") + DeriveModeName(Mode) + Gbk("任务终止或完成后才能关闭本窗口。"), mtError, mbOK);
  return true;
}

void TfrmDerive::closeEvent(QCloseEvent* event) {
  if (RefuseClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmDerive::reject() {
  if (!RefuseClose()) done(kResultClosed);
}

int RunDeriveDialog(int mode, TArticleState kind, TDeriveCollector collector) {
  TfrmDerive form(nullptr);
  form.Collector = std::move(collector);
  form.SetKind(kind);
  form.SetMode(mode);
  return form.exec();
}
