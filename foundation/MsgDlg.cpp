#include "foundation/MsgDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "foundation/Chinese.h"
#include "platform/GbkText.h"

using platform::Gbk;

namespace {

struct ButtonRow {
  TMessageButtons Bit;
  const char* Caption;  // UTF-8
  const char* Name;
  int Result;
  QStyle::StandardPixmap Glyph;
};

// In bit order, which is also the order in the dialog.
const ButtonRow kButtons[] = {
    {mbYes, "&Y是", "dbYes", mrYes, QStyle::SP_DialogYesButton},
    {mbNo, "&N否", "dbNo", mrNo, QStyle::SP_DialogNoButton},
    {mbOK, "&O确定", "dbOK", mrOk, QStyle::SP_DialogOkButton},
    {mbCancel, "&C放弃", "dbCancel", mrCancel, QStyle::SP_DialogCancelButton},
    {mbAbort, "&A终止", "dbAbort", mrAbort, QStyle::SP_DialogAbortButton},
    {mbRetry, "&R重试", "dbRetry", mrRetry, QStyle::SP_DialogRetryButton},
    {mbIgnore, "&I忽略", "dbIgnore", mrIgnore, QStyle::SP_DialogIgnoreButton},
    {mbAll, "&L所有", "dbAll", mrAll, QStyle::SP_DialogYesToAllButton},
    {mbNoToAll, "&T全否", "dbNoToAll", mrNoToAll, QStyle::SP_DialogNoButton},
    {mbYesToAll, "&S全是", "dbYesToAll", mrYesToAll, QStyle::SP_DialogYesButton},
    {mbHelp, "&H帮助", "dbHelp", mrNone, QStyle::SP_DialogHelpButton},
};

TMessageResponder& Responder() {
  static TMessageResponder responder;
  return responder;
}

std::function<void(int)>& HelpHandler() {
  static std::function<void(int)> handler;
  return handler;
}

// Single-line width of a button caption, "&" marks not counted; measured once per caption for the
// program's life.
int CaptionWidth(const ButtonRow& row, const QFontMetrics& metrics) {
  static std::map<TMessageButtons, int> widths;
  auto found = widths.find(row.Bit);
  if (found != widths.end()) return found->second;
  QString caption = QString::fromUtf8(row.Caption);
  caption.remove(u'&');
  int width = metrics.horizontalAdvance(caption);
  widths.emplace(row.Bit, width);
  return width;
}

QStyle::StandardPixmap KindIcon(TMessageKind kind) {
  switch (kind) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_MessageBoxQuestion;
  }
}

}  // namespace

TMessageButtons DefaultMessageButton(TMessageButtons buttons) {
  for (TMessageButtons b : {mbOK, mbYes, mbRetry})
    if (buttons & b) return b;
  return 0;
}

TMessageButtons CancelMessageButton(TMessageButtons buttons) {
  for (TMessageButtons b : {mbCancel, mbNo, mbOK})
    if (buttons & b) return b;
  return 0;
}

int MessageButtonResult(TMessageButtons button) {
  for (const auto& row : kButtons)
    if (row.Bit == button) return row.Result;
  return mrNone;
}

std::string MessageKindCaption(TMessageKind kind) {
  switch (kind) {
    case mtWarning: return Gbk("警告信息");
    case mtError: return Gbk("错误信息");
    case mtInformation: return Gbk("提示信息");
    case mtConfirmation: return Gbk("确认信息");
    default: return platform::FromQString(QGuiApplication::applicationDisplayName());
  }
}

QSize GetAverageCharSize(const QFont& font) {
  QFontMetrics metrics(font);
  QString letters;
  for (char c = 'A'; c <= 'Z'; ++c) letters += QLatin1Char(c);
  for (char c = 'a'; c <= 'z'; ++c) letters += QLatin1Char(c);
  return {metrics.horizontalAdvance(letters) / 52, metrics.height()};
}

// ---- TfrmMessageDialog ----

TfrmMessageDialog::TfrmMessageDialog(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmMessageDialog"));
  // A message box stays above the program's other windows.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setModal(true);
}

void TfrmMessageDialog::reject() { done(mrCancel); }

void TfrmMessageDialog::showEvent(QShowEvent* event) {
  if (!textsConverted_) FormShow();
  QDialog::showEvent(event);
}

// Callers pass their texts in script 0; the dialog shows them in the current script.
void TfrmMessageDialog::FormShow() {
  textsConverted_ = true;
  ConvertComponentTexts(this, csSimplified);
}

void TfrmMessageDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (CancelButton) CancelButton->click();
    return;  // without a cancel button Esc does nothing
  }
  QDialog::keyPressEvent(event);
}

std::unique_ptr<TfrmMessageDialog> CreateMessageBox(const std::string& text, TMessageKind kind,
                                                    TMessageButtons buttons, bool withEdit) {
  auto dialog = std::make_unique<TfrmMessageDialog>(QApplication::activeWindow());
  dialog->setWindowTitle(platform::ToQString(MessageKindCaption(kind)));
  QFontMetrics metrics(dialog->font());

  // Dialog units: x = average character width / 4, y = its height / 8.
  QSize average = GetAverageCharSize(dialog->font());
  auto xUnits = [&](int n) { return (n * average.width() + 2) / 4; };
  auto yUnits = [&](int n) { return (n * average.height() + 4) / 8; };
  const int marginX = xUnits(8), marginY = yUnits(8);
  const int spacingX = xUnits(10), spacingY = yUnits(10);
  const int buttonHeight = yUnits(14), buttonGap = xUnits(4);
  const int iconSize = 32;

  int buttonWidth = xUnits(50);
  int buttonCount = 0;
  for (const auto& row : kButtons) {
    if (!(buttons & row.Bit)) continue;
    ++buttonCount;
    buttonWidth = std::max(buttonWidth, CaptionWidth(row, metrics) + 8);
  }

  // The text, word-wrapped in half the screen's width.
  QString message = platform::ToQString(text);
  QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
  QRect screenRect = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QRect textRect = metrics.boundingRect(QRect(0, 0, screenRect.width() / 2, 0),
                                        Qt::TextWordWrap | Qt::TextExpandTabs, message);
  dialog->lblMessage = new QLabel(dialog.get());
  dialog->lblMessage->setObjectName(QStringLiteral("lblMessage"));
  dialog->lblMessage->setTextFormat(Qt::PlainText);
  dialog->lblMessage->setWordWrap(true);
  dialog->lblMessage->setText(message);
  // The label may break lines a little differently from the measurement: give it what it needs.
  int labelHeight = std::max(textRect.height(), dialog->lblMessage->heightForWidth(textRect.width()));

  int textLeft = marginX;
  int textHeight = labelHeight;
  if (kind != mtCustom) {
    textLeft += iconSize + spacingX;
    textHeight = std::max(textHeight, iconSize);
    dialog->imgIcon = new QLabel(dialog.get());
    dialog->imgIcon->setObjectName(QStringLiteral("imgIcon"));
    dialog->imgIcon->setPixmap(dialog->style()->standardIcon(KindIcon(kind)).pixmap(iconSize, iconSize));
    dialog->imgIcon->setGeometry(marginX, marginY, iconSize, iconSize);
  }
  dialog->lblMessage->setGeometry(textLeft, marginY, textRect.width(), labelHeight);

  int rowWidth = buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * buttonGap : 0;
  int textBlock = textLeft - marginX + textRect.width();
  int clientWidth = 2 * marginX + std::max(textBlock, rowWidth);
  int clientHeight = textHeight + 2 * marginY;
  if (buttonCount > 0) clientHeight += spacingY + buttonHeight;

  int buttonTop = marginY + textHeight + spacingY;
  if (withEdit) {
    dialog->edtInput = new QLineEdit(dialog.get());
    dialog->edtInput->setObjectName(QStringLiteral("edtInput"));
    int editHeight = dialog->edtInput->sizeHint().height();
    // Left-aligned with the text, at most 256 x-units wide, inside the dialog's margins.
    int editWidth = std::min(clientWidth - textLeft - marginX, xUnits(256));
    dialog->edtInput->setGeometry(textLeft, buttonTop, editWidth, editHeight);
    buttonTop += editHeight + spacingY;
    clientHeight += editHeight + spacingY;
  }

  TMessageButtons defaultBit = DefaultMessageButton(buttons);
  TMessageButtons cancelBit = CancelMessageButton(buttons);
  int x = (clientWidth - rowWidth) / 2;
  for (const auto& row : kButtons) {
    if (!(buttons & row.Bit)) continue;
    auto* button = new QPushButton(dialog.get());
    button->setObjectName(QString::fromLatin1(row.Name));
    button->setText(QString::fromUtf8(row.Caption));
    button->setIcon(dialog->style()->standardIcon(row.Glyph));
    button->setGeometry(x, buttonTop, buttonWidth, buttonHeight);
    x += buttonWidth + buttonGap;
    TfrmMessageDialog* form = dialog.get();
    if (row.Bit == mbHelp) {
      QObject::connect(button, &QPushButton::clicked, form, [form] {
        if (HelpHandler()) HelpHandler()(form->HelpContext);
      });
    } else {
      int result = row.Result;
      QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
    }
    if (row.Bit == defaultBit) {
      button->setDefault(true);
      dialog->DefaultButton = button;
    }
    if (row.Bit == cancelBit) dialog->CancelButton = button;
    dialog->Buttons[row.Bit] = button;
  }
  if (dialog->edtInput)
    dialog->edtInput->setFocus();
  else if (dialog->DefaultButton)
    dialog->DefaultButton->setFocus();

  dialog->setFixedSize(clientWidth, clientHeight);
  dialog->move(screenRect.center() - QPoint(clientWidth / 2, clientHeight / 2));
  return dialog;
}

// ---- The boxes ----

int ShowMessageBox(const std::string& text, TMessageKind kind, TMessageButtons buttons,
                   int helpContext) {
  QApplication::beep();
  if (Responder()) {
    TMessageBoxRecord box{text, kind, buttons, MessageKindCaption(kind), helpContext, false, {}};
    return Responder()(box);
  }
  auto dialog = CreateMessageBox(text, kind, buttons, false);
  dialog->HelpContext = helpContext;
  return dialog->exec();
}

void ShowInfoBox(const std::string& text) { ShowMessageBox(text, mtCustom, mbOK, 0); }

int ShowInputBox(const std::string& caption, const std::string& prompt, std::string& value,
                 const std::string& editMask) {
  if (Responder()) {
    TMessageBoxRecord box{prompt, mtCustom, mbOK | mbCancel, caption, 0, true, value};
    int result = Responder()(box);
    if (result == mrOk) value = box.Value;
    return result;
  }
  auto dialog = CreateMessageBox(prompt, mtCustom, mbOK | mbCancel, true);
  dialog->setWindowTitle(platform::ToQString(caption));
  dialog->edtInput->setInputMask(platform::ToQString(editMask));
  dialog->edtInput->setText(platform::ToQString(value));
  int result = dialog->exec();
  if (result == mrOk) value = platform::FromQString(dialog->edtInput->text());
  return result;
}

TMessageResponder SetMessageResponder(TMessageResponder responder) {
  TMessageResponder previous = std::move(Responder());
  Responder() = std::move(responder);
  return previous;
}

void SetMessageHelpHandler(std::function<void(int helpContext)> handler) {
  HelpHandler() = std::move(handler);
}
