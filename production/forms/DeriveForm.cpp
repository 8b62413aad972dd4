/*
 * Collects the settings for an export or a merge and runs the job in a worker thread. SetMode and
 * SetKind adapt the texts and switches; a target folder that is accepted unlocks the start button;
 * btnStartClick copies the settings into a TDeriveJob and hands it to the base dialog's StartJob.
 * While the job runs, its hooks write into the progress box, and JobFinished reports the outcome
 * and closes the dialog with a result that tells a full run from an incomplete one.
 */
#include "production/forms/DeriveForm.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/forms/FormSkin.h"
#include "dataaccess/forms/TargetFolder.h"
#include "foundation/MsgDlg.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "production/HelpTopics.h"
#include "production/forms/GroupPropertiesForm.h"
#include "production/forms/MessageList.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using platform::FormText;
using platform::Gbk;
using platform::ToQString;

namespace {

// These reach the caller of RunDeriveDialog as its return value, so they must agree with the
// values its declaration promises.
constexpr int kResultDone = 1, kResultIncomplete = 3;

}  // namespace

TfrmDerive::TfrmDerive(QWidget* owner) : TJobDialog(owner) {
  setObjectName("frmDerive");
  // btnStartClick passes Properties on whether or not the user ever opened the properties dialog,
  // so they need usable values from the start.
  InitGroupProperties(Properties);

  gbParameters = NewGroupBox(this, "gbParameters", "参数设置");
  lblOutPath = NewLabel(gbParameters, "lblOutPath", "&T数据存放路径：");
  edtOutPath = NewEdit(gbParameters, "edtOutPath");
  lblOutPath->setBuddy(edtOutPath);
  gbExportParam = NewGroupBox(gbParameters, "gbExportParam", "导出参数");
  ckSystemFiles = NewCheckBox(gbExportParam, "ckSystemFiles", "&F复制系统文件", "将系统文件复制到目标路径，使之成为一个完整的系统");
  // Has no caption yet: SetKind writes it, as the text names the kind.
  ckAllArticles = NewCheckBox(gbExportParam, "ckAllArticles", nullptr);
  ckAllArticles->setChecked(true);
  ckRelatedArticles = NewCheckBox(gbExportParam, "ckRelatedArticles", "&R导出关联类别", "导出关联类别的文章信息");
  ckRelatedArticles->setChecked(true);
  // Ticked and locked: the box tells the user that related kinds go along, and btnStartClick reads
  // it as set.
  ckRelatedArticles->setEnabled(false);

  gbProgress = NewGroupBox(this, "gbProgress", nullptr);
  gbProgress->setEnabled(false);
  pbProgress = NewProgressBar(gbProgress, "pbProgress", "正在处理的数据的处理进度");
  edtDataPath = NewReadout(gbProgress, "edtDataPath", "正在处理的原始数据路径");
  edtSeconds = NewReadout(gbProgress, "edtSeconds", "到目前为止处理所耗费的时间", FormText("00时00分00秒"));
  edtDataType = NewReadout(gbProgress, "edtDataType", "正在处理的数据类别");

  btnProperties = NewButton(this, "btnProperties", "&P属性", "新数据组的创建属性");
  btnStart = NewButton(this, "btnStart", "&B开始");
  // Stays locked until edtOutPathChange finds an accepted folder.
  btnStart->setEnabled(false);
  btnStart->setDefault(true);
  btnBreak = NewButton(this, "btnBreak", "&K终止");
  btnBreak->setEnabled(false);
  btnHelp = NewButton(this, "btnHelp", "&H帮助");
  btnHelp->setEnabled(HelpUsable());
  btnCancel = NewButton(this, "btnCancel", "&X放弃");
  btnMessages = NewButton(this, "btnMessages", "&I信息", "非致命性错误信息列表");
  btnMessages->setEnabled(false);
  // The list is matched by position, so its order must follow the members of the base dialog's
  // structure. btnProperties is not among them and is handled in RunningChanged.
  SetJobControls({gbParameters, gbProgress, edtSeconds, btnStart, btnBreak, btnCancel, btnHelp, btnMessages});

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
  LayOutJobBoxes(gbParameters, gbProgress, {btnProperties, btnStart, btnBreak, btnHelp, btnCancel, btnMessages});
  edtOutPath->setMinimumWidth(420);

  connect(edtOutPath, &QLineEdit::textChanged, this, [this] { edtOutPathChange(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnProperties, &QPushButton::clicked, this, [this] { btnPropertiesClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnMessages, &QPushButton::clicked, this, [this] { btnMessagesClick(); });
  // A double click on the label or on the field opens the folder dialog, see eventFilter.
  lblOutPath->installEventFilter(this);
  edtOutPath->installEventFilter(this);

  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
  ScaleConstraints(this);
  // Defaults that give the form complete texts; RunDeriveDialog sets its own mode and kind before
  // showing it.
  SetMode(dmExport);
  SetKind(asArticle);
}

// Merge takes whole groups: the export's switches go, and the window is as much shorter.
void TfrmDerive::SetMode(int mode) {
  Mode = mode;
  // Hiding the box does not clear its switches: btnStartClick reads them in a merge as well.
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
  // The kind is used as an index without a range test, so it must be one that has an entry in the
  // table.
  const std::string& name = ItemKindTable[kind].Name;
  ckAllArticles->setText(ToQString(Gbk("&A导出全部") + name));
  ckAllArticles->setToolTip(ToQString(Gbk("导出当前目录下的全部") + name + Gbk("信息")));
}

// Runs on each change of the text, typed or set by ChooseFolder. An empty path locks the button
// without calling TargetFolderAccepted.
void TfrmDerive::edtOutPathChange() {
  const std::string path = platform::FromQString(edtOutPath->text());
  btnStart->setEnabled(!path.empty() && TargetFolderAccepted(path, DeriveModeName(Mode)));
}

bool TfrmDerive::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == lblOutPath || watched == edtOutPath) && event->type() == QEvent::MouseButtonDblClick) {
    ChooseFolder();
    // Consumes the double click, so the field does not also select a word.
    return true;
  }
  return TJobDialog::eventFilter(watched, event);
}

void TfrmDerive::ChooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(this, edtOutPath->toolTip(), edtOutPath->text());
  // A cancelled dialog returns an empty string, and the path typed before is kept.
  if (!folder.isEmpty()) edtOutPath->setText(folder);
}

// Edits made during a run would not reach the job, which holds its own copy of the properties.
void TfrmDerive::RunningChanged(bool running) { btnProperties->setEnabled(!running); }

void TfrmDerive::btnStartClick() {
  // The job takes over the values of the controls now, so the worker has no need to read widgets
  // while it runs.
  auto job = std::make_unique<TDeriveJob>();
  job->Mode = Mode;
  // A merge always goes out as asArticle, whatever SetKind was given; only the texts of the form
  // follow that kind.
  job->Kind = Mode == dmMerge ? asArticle : Kind;
  job->OutputFolder = AddPathDelimiter(platform::FromQString(edtOutPath->text()));
  job->Properties = Properties;
  job->CopySystemFiles = ckSystemFiles->isChecked();
  job->AllItems = ckAllArticles->isChecked();
  job->RelatedKinds = ckRelatedArticles->isChecked();
  // The collector reads the main window's list: the worker calls it here, as it is made.
  job->Collector = Collector;
  // The hooks write to widgets through this, so they must be called on the user-interface thread
  // and the form must outlive the worker.
  job->Hooks.Step = [this](const std::string& text) { edtDataType->setText(ToQString(text)); };
  job->Hooks.Path = [this](const std::string& text) { edtDataPath->setText(ToQString(text)); };
  job->Hooks.Progress = [this](int total, int done) {
    // A maximum of 0 would turn the bar into a busy indicator, and Qt ignores a value beyond the
    // maximum. Total 0 with done 0 therefore shows 0 of 1, and total 10 with done 12 shows 10 of
    // 10.
    pbProgress->setMaximum(std::max(total, 1));
    pbProgress->setValue(std::min(done, std::max(total, 1)));
  };
  // The worker deletes itself once its completion hook has run.
  StartJob(new TDeriveThread(std::move(job)), MessageList);
}

std::string TfrmDerive::BreakQuestion() const {
  return Gbk("您确信要终止正在进行的") + DeriveModeName(Mode) + Gbk("工作吗？");
}

std::string TfrmDerive::BusyCloseText() const {
  return Gbk("您必须等待") + DeriveModeName(Mode) + Gbk("任务终止或完成后才能关闭本窗口。");
}

void TfrmDerive::btnPropertiesClick() { EditGroupProperties(Properties); }

// The mode picks the help topic: merging has its own, everything else opens the one for export.
void TfrmDerive::btnHelpClick() { ShowHelpTopic(Mode == dmMerge ? THelpTopic::MergeData : THelpTopic::ExportData); }

// The running worker's list, followed live; once it has ended, the form's own.
void TfrmDerive::btnMessagesClick() { ShowErrorMessages(Tag, &MessageList); }

// Any status other than tsNormal, a stop by the user included, counts as incomplete. The path is
// read from the field again, so it has to stay as it was when the job started.
void TfrmDerive::JobFinished(TTORVAThread* sender) {
  const std::string path = platform::FromQString(edtOutPath->text());
  const std::string mode = DeriveModeName(Mode);
  if (sender->Status != TTORVAThread::tsNormal) {
    // The status indexes the table of phrases directly, so a new thread status needs its text
    // there.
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

// Blocks until the dialog closes. The form lives on the stack, which holds because it cannot be
// closed while the worker still uses it. The collector has to be set before exec, since
// btnStartClick copies it into the job.
int RunDeriveDialog(int mode, TArticleState kind, TDeriveCollector collector) {
  TfrmDerive form(nullptr);
  form.Collector = std::move(collector);
  form.SetKind(kind);
  form.SetMode(mode);
  return form.exec();
}
