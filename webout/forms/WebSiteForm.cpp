/*
 * Collects the settings of a publishing run, hands them to a TWebSiteThread and shows what it
 * reports. btnStartClick fills in a new worker and passes it to StartJob of the base class; the
 * worker's callbacks then update the progress bar, the file count and the current file.
 * RunningChanged and JobFinished are the base class's hooks for the state and the end of a run.
 * The function objects in WebSiteFormHooks may be empty, so they are tested before use, and they
 * should be installed before the dialog is built, because the constructor sets the buttons by
 * them.
 */
#include "webout/forms/WebSiteForm.h"

#include "dataaccess/DataInfo.h"
#include "render/HelpTopics.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using platform::FormText;

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

TWebSiteFormHooks WebSiteFormHooks;

namespace {

// Serves as the first text of the address field and as the fallback when no IPv4 address is found.
const char* const kInitialAddress = "http://127.0.0.1/torva2005";

// The site's address on this machine: its first IPv4 address, when its name resolves.
QString ProposedAddress() {
  // fromName waits for the lookup to end, so the constructor that calls this waits too. A failed
  // lookup gives an empty address list, and the loop is skipped.
  const QHostInfo host = QHostInfo::fromName(QHostInfo::localHostName());
  for (const QHostAddress& address : host.addresses()) {
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    if (ok)
      return QString("http://%1.%2.%3.%4/torva2005").arg(ip >> 24).arg(ip >> 16 & 255).arg(ip >> 8 & 255).arg(ip & 255);
  }
  return kInitialAddress;
}

}  // namespace

TfrmWebSite::TfrmWebSite(QWidget* owner) : TJobDialog(owner) {
  setObjectName("frmWebSite");
  setWindowTitle(FormText("将系统数据发布到网站"));
  setToolTip(FormText("将系统数据发布到网站"));

  gbParams = NewGroupBox(this, "gbParams", "参数设置");
  lblSamplePath = NewLabel(this, "lblSamplePath", "&L网页模板路径：");
  edtSamplePath = NewEdit(this, "edtSamplePath", "网页模板所在的路径");
  lblTargetPath = NewLabel(this, "lblTargetPath", "&P网页存放路径：");
  edtTargetPath = NewEdit(this, "edtTargetPath", "生成的网页的存放路径");
  lblBaseAddr = NewLabel(this, "lblBaseAddr", "&W网站基本地址：");
  edtBaseAddr = NewEdit(this, "edtBaseAddr", "发布该数据的网站的地址", kInitialAddress);
  gbProgress = NewGroupBox(this, "gbProgress", "发布进度");
  gbProgress->setEnabled(false);
  lblSeconds = NewLabel(this, "lblSeconds", "&M总计耗费时间：");
  edtSeconds = NewReadout(this, "edtSeconds", "到目前为止处理所耗费的时间", FormText("00时00分00秒"));
  lblFileCount = NewLabel(this, "lblFileCount", "&U创建文件数量：");
  edtFileCount = NewReadout(this, "edtFileCount", "总计创建文件的数量", "0");
  lblProgress = NewLabel(this, "lblProgress", "&R总计处理进度：");
  pbProgress = NewProgressBar(this, "pbProgress", "正在处理的数据的处理进度");
  lblProcessing = NewLabel(this, "lblProcessing", "&F正在处理文件：");
  edtProcessing = NewReadout(this, "edtProcessing", "正在处理的网页文件");
  // Double clicks on a folder field or its label choose the folder; a click on a label focuses its field.
  for (QLabel* item : findChildren<QLabel*>()) item->installEventFilter(this);
  // findChildren sees just the widgets that exist by now, so a label or field created further down
  // would get no filter.
  for (QLineEdit* item : findChildren<QLineEdit*>()) item->installEventFilter(this);
  btnStart = NewButton(this, "btnStart", "&B开始", "开始发布选择的数据");
  btnStart->setDefault(true);
  btnStart->setEnabled(false);
  btnBreak = NewButton(this, "btnBreak", "&K终止", "终止发布数据");
  btnBreak->setEnabled(false);
  btnCancel = NewButton(this, "btnCancel", "&X放弃", "退出数据发布模块");
  btnDataGroups = NewButton(this, "btnDataGroups", "&G数据", "选择要发布的数据组");
  btnHelp = NewButton(this, "btnHelp", "&H帮助", "关于系统数据发布的帮助信息");
  btnMessages = NewButton(this, "btnMessages", "&I信息", "非致命性错误信息列表");
  btnMessages->setEnabled(false);
  // btnDataGroups is not handed over with the other controls; RunningChanged switches it here.
  SetJobControls({gbParams, gbProgress, edtSeconds, btnStart, btnBreak, btnCancel, btnHelp, btnMessages});

  lblSamplePath->setBuddy(edtSamplePath);
  lblTargetPath->setBuddy(edtTargetPath);
  lblBaseAddr->setBuddy(edtBaseAddr);
  lblSeconds->setBuddy(edtSeconds);
  lblFileCount->setBuddy(edtFileCount);
  lblProgress->setBuddy(pbProgress);
  lblProcessing->setBuddy(edtProcessing);
  auto* params = new QGridLayout(gbParams);
  params->addWidget(lblSamplePath, 0, 0);
  params->addWidget(edtSamplePath, 0, 1);
  params->addWidget(lblTargetPath, 1, 0);
  params->addWidget(edtTargetPath, 1, 1);
  params->addWidget(lblBaseAddr, 2, 0);
  params->addWidget(edtBaseAddr, 2, 1);
  auto* progress = new QGridLayout(gbProgress);
  progress->addWidget(lblSeconds, 0, 0);
  progress->addWidget(edtSeconds, 0, 1);
  progress->addWidget(lblFileCount, 0, 2);
  progress->addWidget(edtFileCount, 0, 3);
  progress->addWidget(lblProgress, 1, 0);
  // The first row holds two pairs of label and field, four columns in all, so the bar and the file
  // name below span columns 1 to 3.
  progress->addWidget(pbProgress, 1, 1, 1, 3);
  progress->addWidget(lblProcessing, 2, 0);
  progress->addWidget(edtProcessing, 2, 1, 1, 3);
  LayOutJobBoxes(gbParams, gbProgress, {btnStart, btnBreak, btnCancel, btnDataGroups, btnHelp, btnMessages});
  edtSamplePath->setMinimumWidth(420);

  connect(edtTargetPath, &QLineEdit::textChanged, this, [this] { UpdateStart(); });
  connect(edtBaseAddr, &QLineEdit::textChanged, this, [this] { UpdateStart(); });
  connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
  connect(btnMessages, &QPushButton::clicked, this, [this] { btnMessagesClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [] {
    if (WebSiteFormHooks.ShowHelp) WebSiteFormHooks.ShowHelp(HelpTopicKey(THelpTopic::PublishSite));
  });
  connect(btnDataGroups, &QPushButton::clicked, this, [this] {
    if (WebSiteFormHooks.ChooseGroups) WebSiteFormHooks.ChooseGroups(this, DataGroups);
  });

  edtBaseAddr->setText(ProposedAddress());
  ScaleConstraints(this);
  // The order of the tests matters: calling an empty std::function throws, so HelpUsable is called
  // last, after both hooks are known to be set.
  btnHelp->setEnabled(WebSiteFormHooks.HelpUsable && WebSiteFormHooks.ShowHelp && WebSiteFormHooks.HelpUsable());
  DataGroups = GroupIdsInUse();
  // With a single group in use there is nothing to choose.
  btnDataGroups->setEnabled(DataGroups.size() > 1 && WebSiteFormHooks.ChooseGroups);
  // Setting the proposed address above can emit textChanged, and UpdateStart would then switch the
  // button on. This line must stay after it so that the dialog opens with Start off until the user
  // edits a field.
  btnStart->setEnabled(false);
  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
}

TfrmWebSite::~TfrmWebSite() = default;

void TfrmWebSite::UpdateStart() {
  // sender() is the field whose textChanged signal is being handled. It is null when this is
  // called directly, and the button then keeps its state.
  const auto* changed = qobject_cast<QLineEdit*>(sender());
  if (changed) btnStart->setEnabled(!changed->text().isEmpty());
}

// Everything the worker needs is set before StartJob. The callbacks capture this, so the dialog
// must outlive the worker, and they write to widgets, which Qt allows only in the GUI thread.
void TfrmWebSite::btnStartClick() {
  FileCount = 0;
  edtFileCount->setText("0");
  auto* thread = new TWebSiteThread;
  thread->DataGroups = DataGroups;
  thread->OnProgress = [this](TWebSiteThread* sender, int32_t max, int32_t position) { WorkerProgress(sender, max, position); };
  thread->SetBaseAddress(FromQString(edtBaseAddr->text()));
  thread->OnCurrentFile = [this](TWebSiteThread* sender, const std::string& name) { WorkerCurrentFile(sender, name); };
  thread->SetTemplatePath(FromQString(edtSamplePath->text()));
  thread->SetTargetPath(FromQString(edtTargetPath->text()));
  StartJob(thread, Messages);
}

void TfrmWebSite::WorkerProgress(TWebSiteThread*, int32_t max, int32_t position) {
  // The maximum goes first because QProgressBar ignores a value outside its range: going from a
  // maximum of 100 to 500 with position 200, the other order would drop the 200. A maximum of 0
  // makes Qt show a busy indicator.
  pbProgress->setMaximum(max);
  pbProgress->setValue(position);
}

void TfrmWebSite::WorkerCurrentFile(TWebSiteThread*, const std::string& name) {
  // Counts calls, not distinct names, so a name reported twice adds two. btnStartClick sets the
  // count back to 0 for each run.
  edtFileCount->setText(QString::number(++FileCount));
  edtProcessing->setText(ToQString(name));
}

std::string TfrmWebSite::BreakQuestion() const { return Gbk("您确信要终止正在进行的数据发布工作吗？"); }

std::string TfrmWebSite::BusyCloseText() const { return Gbk("您必须等待数据发布任务完成或终止后才能关闭本窗口。"); }

std::string TfrmWebSite::FinishedText(uint8_t status, const std::string& workerAddress) const {
  const std::string target = FromQString(edtTargetPath->text());
  if (status == TTORVAThread::tsNormal)
    return Gbk("数据发布顺利完成，请将路径“") + target + Gbk("”发布到网络地址“") + FromQString(edtBaseAddr->text()) +
           Gbk("”，并通过地址“") + workerAddress + Gbk("Default.htm”访问这些数据。");
  // A status above 2 is shown with the text of entry 2, which keeps the index inside the first
  // three entries.
  return Gbk("数据发布时") + ThreadStatusTexts[std::min<size_t>(status, 2)] + Gbk("，路径“") + target +
         Gbk("”下的数据不完整，可能无法正常使用。");
}

void TfrmWebSite::RunningChanged(bool running) {
  // The groups in use are counted afresh when a run ends, so the button follows a change made
  // since the dialog opened.
  btnDataGroups->setEnabled(!running && GroupIdsInUse().size() > 1 && WebSiteFormHooks.ChooseGroups);
}

void TfrmWebSite::JobFinished(TTORVAThread* sender) {
  // The cast is unchecked; it holds because btnStartClick starts no other kind of worker.
  const auto* worker = static_cast<TWebSiteThread*>(sender);
  ShowMessageBox(FinishedText(worker->Status, worker->BaseAddress()), mtInformation, mbOK);
}

void TfrmWebSite::btnMessagesClick() {
  std::string text;
  // The line break goes before a message once there is text, so "a" and "b" give two lines with no
  // break at the end. Empty messages at the start leave no blank line.
  for (const std::string& line : Messages) text += (text.empty() ? "" : "\n") + line;
  ShowMessageBox(text, mtWarning, mbOK);
}

void TfrmWebSite::ChooseFolder(QLineEdit* edit) {
  // The field's tooltip serves as the caption and its text as the starting folder. Cancelling
  // returns an empty string, and the field keeps its text.
  const QString folder = QFileDialog::getExistingDirectory(this, edit->toolTip(), edit->text());
  if (!folder.isEmpty()) edit->setText(folder);
}

bool TfrmWebSite::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == lblSamplePath || watched == edtSamplePath) ChooseFolder(edtSamplePath);
    if (watched == lblTargetPath || watched == edtTargetPath) ChooseFolder(edtTargetPath);
  }
  // The event is passed on after a folder was chosen too, so the base class sees each event that
  // arrives here.
  return TJobDialog::eventFilter(watched, event);
}

int ShowWebSitePublisher() {
  TfrmWebSite form(QApplication::activeWindow());
  return form.exec() == QDialog::Accepted ? 1 : 2;
}
