/*
 * Builds the program's message and input boxes at run time and shows them modally. Once installed
 * as presenter, ShowMessageDialog has CreateMessageBox measure the texts, place the controls and
 * wire the buttons, then fills in the caption, the help context and the input value. The texts are
 * converted to the display script when the dialog is first shown, so they must be set before that.
 * A pressed button ends the dialog with its result, which exec() returns; an input box then hands
 * its text back through the record.
 */
#include "foundation/forms/MessageDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"

namespace {

// Takes a single button bit, not a mask. Bits without a case, mbHelp among them, get the help
// icon.
QStyle::StandardPixmap ButtonGlyph(TMessageButtons button) {
  switch (button) {
    case mbYes: case mbYesToAll: return QStyle::SP_DialogYesButton;
    case mbNo: case mbNoToAll: return QStyle::SP_DialogNoButton;
    case mbOK: return QStyle::SP_DialogOkButton;
    case mbCancel: return QStyle::SP_DialogCancelButton;
    case mbAbort: return QStyle::SP_DialogAbortButton;
    case mbRetry: return QStyle::SP_DialogRetryButton;
    case mbIgnore: return QStyle::SP_DialogIgnoreButton;
    case mbAll: return QStyle::SP_DialogYesToAllButton;
    default: return QStyle::SP_DialogHelpButton;
  }
}

// Single-line width of a button caption, "&" marks not counted; measured once per caption for the
// program's life.
int CaptionWidth(const TMessageButtonInfo& row, const QFontMetrics& metrics) {
  static std::map<TMessageButtons, int> widths;
  auto found = widths.find(row.Bit);
  if (found != widths.end()) return found->second;
  QString caption = QString::fromUtf8(row.Caption);
  caption.remove(u'&');
  int width = metrics.horizontalAdvance(caption);
  widths.emplace(row.Bit, width);
  return width;
}

// Kinds without a case get the question mark. The dialog builder does not ask for mtCustom, which
// shows no icon.
QStyle::StandardPixmap KindIcon(TMessageKind kind) {
  switch (kind) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_MessageBoxQuestion;
  }
}

}  // namespace

QSize GetAverageCharSize(const QFont& font) {
  QFontMetrics metrics(font);
  QString letters;
  for (char c = 'A'; c <= 'Z'; ++c) letters += QLatin1Char(c);
  for (char c = 'a'; c <= 'z'; ++c) letters += QLatin1Char(c);
  // 52 is the number of letters measured, 26 capitals and 26 small ones; the division drops the
  // fraction, so a total of 390 gives 7.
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
  // Converts on the first show only: a dialog hidden and shown again holds converted texts, which
  // must not be taken for simplified ones.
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
    // Clicking the button, rather than letting QDialog call reject(), gives Esc that button's own
    // result; the close box gives mrCancel.
    if (CancelButton) CancelButton->click();
    return;  // without a cancel button Esc does nothing
  }
  QDialog::keyPressEvent(event);
}

// The caller owns the dialog, and the dialog owns its controls as their Qt parent; the pointers
// kept in its fields are references and must not be deleted.
std::unique_ptr<TfrmMessageDialog> CreateMessageBox(const std::string& text, TMessageKind kind,
                                                    TMessageButtons buttons, bool withEdit) {
  auto dialog = std::make_unique<TfrmMessageDialog>(QApplication::activeWindow());
  dialog->setWindowTitle(platform::ToQString(MessageKindCaption(kind)));
  QFontMetrics metrics(dialog->font());

  // Dialog units: x = average character width / 4, y = its height / 8.
  QSize average = GetAverageCharSize(dialog->font());
  // The added 2 and 4 are half the divisors and round to the nearest pixel. With an average
  // character of 7 by 15, xUnits(8) is 58 / 4 = 14 and yUnits(14) is 214 / 8 = 26.
  auto xUnits = [&](int n) { return (n * average.width() + 2) / 4; };
  auto yUnits = [&](int n) { return (n * average.height() + 4) / 8; };
  const int marginX = xUnits(8), marginY = yUnits(8);
  const int spacingX = xUnits(10), spacingY = yUnits(10);
  const int buttonHeight = yUnits(14), buttonGap = xUnits(4);
  const int iconSize = 32;

  // All buttons share one width: 50 x-units, or the widest caption plus 8 pixels if that is more.
  // At 7 pixels per character the least is 88, and a caption of 90 widens the whole row to 98.
  int buttonWidth = xUnits(50);
  int buttonCount = 0;
  for (const auto& row : MessageButtonTable()) {
    // The loop that makes the buttons uses the same test; the two must agree or the row would not
    // fit the width computed from buttonCount.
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
  // Without this QLabel would guess the format, and a message containing tags could be shown as
  // rich text.
  dialog->lblMessage->setTextFormat(Qt::PlainText);
  dialog->lblMessage->setWordWrap(true);
  dialog->lblMessage->setText(message);
  // The label may break lines a little differently from the measurement: give it what it needs.
  int labelHeight = std::max(textRect.height(), dialog->lblMessage->heightForWidth(textRect.width()));

  int textLeft = marginX;
  int textHeight = labelHeight;
  // The icon pushes the text to the right: with margin 14 and spacing 18 the text starts at 14 +
  // 32 + 18 = 64. The row counts as at least 32 high, so a one-line text does not let the buttons
  // run into the icon.
  if (kind != mtCustom) {
    textLeft += iconSize + spacingX;
    textHeight = std::max(textHeight, iconSize);
    dialog->imgIcon = new QLabel(dialog.get());
    dialog->imgIcon->setObjectName(QStringLiteral("imgIcon"));
    dialog->imgIcon->setPixmap(dialog->style()->standardIcon(KindIcon(kind)).pixmap(iconSize, iconSize));
    dialog->imgIcon->setGeometry(marginX, marginY, iconSize, iconSize);
  }
  dialog->lblMessage->setGeometry(textLeft, marginY, textRect.width(), labelHeight);

  // Gaps lie between buttons, one fewer than the buttons: three of 88 with gaps of 7 take 278. The
  // test for none keeps the width from becoming negative.
  int rowWidth = buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * buttonGap : 0;
  // Counted from the left margin, so it includes the icon and its spacing. With the text at 64 and
  // 300 wide it is 350, and two margins of 14 make a dialog 378 wide if the button row is
  // narrower.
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
    // The button row and the dialog's bottom edge move down by the same amount, which keeps the
    // margin below the buttons.
    buttonTop += editHeight + spacingY;
    clientHeight += editHeight + spacingY;
  }

  // Both are chosen from the whole mask, and the tests in the loop are independent, so one button
  // can be default and cancel at once.
  TMessageButtons defaultBit = DefaultMessageButton(buttons);
  TMessageButtons cancelBit = CancelMessageButton(buttons);
  // Centres the row: 278 in a width of 378 starts at 50.
  int x = (clientWidth - rowWidth) / 2;
  for (const auto& row : MessageButtonTable()) {
    if (!(buttons & row.Bit)) continue;
    auto* button = new QPushButton(dialog.get());
    button->setObjectName(QString::fromLatin1(row.Name));
    button->setText(QString::fromUtf8(row.Caption));
    button->setIcon(dialog->style()->standardIcon(ButtonGlyph(row.Bit)));
    button->setGeometry(x, buttonTop, buttonWidth, buttonHeight);
    x += buttonWidth + buttonGap;
    TfrmMessageDialog* form = dialog.get();
    // Help leaves the box open. HelpContext is read at the press, because ShowMessageDialog sets
    // it after the button is made.
    if (row.Bit == mbHelp) {
      QObject::connect(button, &QPushButton::clicked, form,
                       [form] { OpenMessageHelp(form->HelpContext); });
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
  // An input box starts in its edit, ready for typing; otherwise the default button has the focus.
  if (dialog->edtInput)
    dialog->edtInput->setFocus();
  else if (dialog->DefaultButton)
    dialog->DefaultButton->setFocus();

  dialog->setFixedSize(clientWidth, clientHeight);
  dialog->move(screenRect.center() - QPoint(clientWidth / 2, clientHeight / 2));
  return dialog;
}

// ---- Showing the boxes ----

int ShowMessageDialog(TMessageBoxRecord& box) {
  if (!box.InputBox) QApplication::beep();
  auto dialog = CreateMessageBox(box.Text, box.Kind, box.Buttons, box.InputBox);
  // Replaces the caption that CreateMessageBox took from the kind.
  dialog->setWindowTitle(platform::ToQString(box.Caption));
  dialog->HelpContext = box.HelpContext;
  if (box.InputBox) {
    // The mask goes in before the text, so that the value is fitted into it.
    dialog->edtInput->setInputMask(platform::ToQString(box.EditMask));
    dialog->edtInput->setText(platform::ToQString(box.Value));
  }
  const int result = dialog->exec();
  // The dialog object outlives exec(), so the edit can still be read here. With another result
  // box.Value keeps what the caller put in.
  if (box.InputBox && result == mrOk) box.Value = platform::FromQString(dialog->edtInput->text());
  return result;
}

void InstallMessageDialog() { SetMessagePresenter(ShowMessageDialog); }
