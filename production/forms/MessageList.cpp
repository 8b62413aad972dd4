/*
 * Shows a numbered table of messages it does not own, taken from either a finished list or the
 * list of a running worker. Watch or ShowList must set that list before the window appears,
 * because showEvent does the first fill from it. For a worker, Watch takes the completion handler
 * at once and showEvent takes the message handler, and both replaced handlers are kept and called
 * after the window's own work. If the worker ends first, ThreadTerminated drops the pointer to it,
 * so the destructor has nothing to give back.
 */
#include "production/forms/MessageList.h"

#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/MsgDlg.h"
#include "foundation/forms/FormSetup.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "production/HelpTopics.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

constexpr uint32_t kTextFiles = (1u << 11) | (1u << 12);

}  // namespace

TfrmErrorMessages::TfrmErrorMessages(QWidget* owner) : QDialog(owner) {
  setObjectName("frmErrorMessages");
  setWindowTitle(FormText("错误信息列表"));
  setMinimumSize(534, 375);
  gbMessages = new QGroupBox(FormText("错误信息列表"), this);
  gbMessages->setObjectName("gbMessages");
  // Row 0 is an ordinary row used as the heading, because both Qt headers are hidden below.
  // Message n therefore stands in table row n.
  sgMessages = new QTableWidget(1, 2, gbMessages);
  sgMessages->setObjectName("sgMessages");
  sgMessages->horizontalHeader()->setVisible(false);
  sgMessages->verticalHeader()->setVisible(false);
  sgMessages->verticalHeader()->setDefaultSectionSize(18);
  sgMessages->setColumnWidth(0, 45);
  sgMessages->setColumnWidth(1, 413);
  sgMessages->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgMessages->setSelectionMode(QAbstractItemView::SingleSelection);
  sgMessages->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgMessages->setItem(0, 0, new QTableWidgetItem(FormText(" 序号")));
  sgMessages->setItem(0, 1, new QTableWidgetItem(FormText(" 信息内容")));
  // Enabled but not selectable, so a click on the heading cannot select it like a message.
  for (int column = 0; column < 2; ++column) sgMessages->item(0, column)->setFlags(Qt::ItemIsEnabled);

  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName("pnlButtons");
  btnHelp = new QPushButton(FormText("&H帮助"), pnlButtons);
  btnHelp->setObjectName("btnHelp");
  btnHelp->setToolTip(FormText("关于导出数据的帮助信息"));
  btnSave = new QPushButton(FormText("&S保存"), pnlButtons);
  btnSave->setObjectName("btnSave");
  btnSave->setToolTip(FormText("将错误信息保存到文本文件"));
  btnClose = new QPushButton(FormText("&X关闭"), pnlButtons);
  btnClose->setObjectName("btnClose");
  btnClose->setToolTip(FormText("关闭本窗口"));
  auto* row = new QHBoxLayout(pnlButtons);
  row->setContentsMargins(0, 0, 0, 0);
  for (QPushButton* button : {btnHelp, btnSave, btnClose}) row->addWidget(button);
  // resizeEvent centres this panel by its width, so the panel must have its final size before
  // then.
  pnlButtons->adjustSize();

  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { done(2); });

  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
  btnHelp->setEnabled(HelpUsable());
  ScaleConstraints(this);
  // The dialog has no layout of its own: resizeEvent places the boxes. The start size is the
  // minimum as ScaleConstraints leaves it.
  resize(minimumSize());
}

TfrmErrorMessages::~TfrmErrorMessages() {
  // The worker outlives the window: its own handlers come back.
  if (watched_) {
    watched_->OnMessage = std::move(savedOnMessage_);
    watched_->OnTerminate = std::move(savedOnTerminate_);
  }
}

// With no worker both pointers become null and the window shows an empty list.
void TfrmErrorMessages::Watch(TTORVAThread* worker) {
  watched_ = worker;
  messages_ = worker ? worker->Messages : nullptr;
  if (!worker) return;
  savedOnTerminate_ = std::move(worker->OnTerminate);
  worker->OnTerminate = [this](TTORVAThread* sender) { ThreadTerminated(sender); };
}

void TfrmErrorMessages::ShowList(const TTextStrList* messages) { messages_ = messages; }

// Rewrites rows from the given one to the end; row r shows message r - 1. With 3 messages shown
// there are 4 rows, so a call with 4 after two more arrive sets 6 rows and fills only rows 4 and
// 5. The lower bound of 1 protects the heading.
void TfrmErrorMessages::FillRows(int from) {
  const int count = messages_ ? static_cast<int>(messages_->size()) : 0;
  sgMessages->setRowCount(count + 1);
  for (int r = std::max(from, 1); r <= count; ++r) {
    sgMessages->setItem(r, 0, new QTableWidgetItem(" " + QString::number(r)));
    sgMessages->setItem(r, 1, new QTableWidgetItem(" " + ToQString((*messages_)[r - 1])));
  }
  sgMessages->selectRow(count);
}

void TfrmErrorMessages::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FillRows(1);
  if (watched_ && !savedOnMessage_) {
    savedOnMessage_ = std::move(watched_->OnMessage);
    watched_->OnMessage = [this](TTORVAThread* sender, TTextStrList& messages) { AppendMessages(sender, messages); };
  }
}

void TfrmErrorMessages::AppendMessages(TTORVAThread* sender, TTextStrList& messages) {
  // The row count before the refill is the index of the first row still missing, so rows already
  // shown are not rebuilt.
  FillRows(sgMessages->rowCount());
  if (savedOnMessage_) savedOnMessage_(sender, messages);
}

void TfrmErrorMessages::ThreadTerminated(TTORVAThread* sender) {
  // The worker deletes itself after this hook: nothing of it is touched from here on.
  watched_ = nullptr;
  // Moved to a local so that the job's own handler runs last, when the window no longer refers to
  // the worker.
  TTORVAThread::TNotifyEvent finished = std::move(savedOnTerminate_);
  savedOnMessage_ = nullptr;
  if (finished) finished(sender);
}

// At 534 by 375 the group box becomes 515 by 329 and the table 499 by 305, which leaves 440 for
// the text column.
void TfrmErrorMessages::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int width = this->width();
  const int height = this->height();
  pnlButtons->move((width - pnlButtons->width()) / 2, height - 32);
  gbMessages->setGeometry(8, 8, width - 19, height - 46);
  sgMessages->setGeometry(8, 16, gbMessages->width() - 16, gbMessages->height() - 24);
  sgMessages->setColumnWidth(1, std::max(sgMessages->width() - 59, 40));
}

void TfrmErrorMessages::keyPressEvent(QKeyEvent* event) {
  // Plain F1 is consumed even when help is disabled; with a modifier it goes on to QDialog.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    if (btnHelp->isEnabled()) btnHelp->click();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // QDialog's own Escape handling would end with 0, while the callers expect 2.
    done(2);
    return;
  }
  QDialog::keyPressEvent(event);
}

// The last message also gets a line end, and an empty or absent list gives an empty file.
bool TfrmErrorMessages::SaveMessages(const std::string& fileName) const {
  std::string text;
  if (messages_)
    for (const std::string& message : *messages_) text += message + "\r\n";
  return platform::SaveFileAtomically(QString::fromStdString(platform::GbkPathToLocal(fileName)),
                                      QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

void TfrmErrorMessages::btnSaveClick() {
  std::string fileName = "Messages.txt";
  // Cancelling, or leaving the name empty, ends without a message.
  if (!SelectSaveFile(Gbk("将错误信息保存到文件"), kTextFiles, fileName) || fileName.empty()) return;
  if (!SaveMessages(fileName)) ShowMessageBox(Gbk("不能写入文件") + fileName + Gbk("！"), mtError, mbOK);
}

void TfrmErrorMessages::btnHelpClick() { ShowHelpTopic(THelpTopic::MessageList); }

// A worker takes precedence: the messages argument is then ignored.
int ShowErrorMessages(TTORVAThread* worker, const TTextStrList* messages) {
  TfrmErrorMessages form;
  if (worker)
    form.Watch(worker);
  else
    form.ShowList(messages);
  const int result = form.exec();
  // Closing by the title bar gives Rejected, which is 0, so it is mapped to the code of the close
  // button.
  return result == QDialog::Rejected ? 2 : result;
}
