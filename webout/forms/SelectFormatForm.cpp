/*
 * Shows the names in a modal dialog and turns the user's choice into a row number. SelectPageImage
 * fills the list, runs the dialog and reads the row back; OK and a double click end it with result
 * 1, and any other way of closing gives -1. No layout object manages the widgets, so resizeEvent
 * places them by hand at each change of size.
 */
#include "webout/forms/SelectFormatForm.h"

#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int kClientWidth = 410, kClientHeight = 150;
constexpr int kButtonWidth = 75, kButtonHeight = 25, kMargin = 8;

}  // namespace

TfrmSelectFormat::TfrmSelectFormat(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSelectFormat");
  setWindowTitle(FormText("选择版图"));
  setToolTip(FormText("选择版图"));
  lblFormatList = new QLabel(FormText("&F选择要浏览的版图："), this);
  lblFormatList->setObjectName("lblFormatList");
  lbFormatList = new QListWidget(this);
  lbFormatList->setObjectName("lbFormatList");
  lbFormatList->setToolTip(FormText("选择要浏览的版图"));
  lbFormatList->setUniformItemSizes(true);
  lblFormatList->setBuddy(lbFormatList);
  auto button = [this](const char* name, const char* caption, const char* hint) {
    auto* item = new QPushButton(FormText(caption), this);
    item->setObjectName(name);
    item->setToolTip(FormText(hint));
    // Qt makes push buttons in a dialog auto-default, so Enter would press the one that has the
    // focus. With that off, Enter goes to the default button, btnOKay.
    item->setAutoDefault(false);
    return item;
  };
  btnOKay = button("btnOKay", "&O确定", "确定选择有效");
  btnOKay->setDefault(true);
  btnHelp = button("btnHelp", "&H帮助", "关于版图选择的帮助信息");
  btnCancel = button("btnCancel", "&X放弃", "放弃选择");

  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(lbFormatList, &QListWidget::itemDoubleClicked, this, [this] { done(1); });
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(THelpTopic::PageChoice); });

  btnHelp->setEnabled(HelpUsable());
  setFixedWidth(kClientWidth);
  setMinimumHeight(kClientHeight);
  resize(kClientWidth, kClientHeight);
  ScaleConstraints(this);
  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
}

void TfrmSelectFormat::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The list takes the height; the buttons stand at its right, the first one 88 pixels above the
  // list's foot (room for all three), 36 pixels apart.
  const int listHeight = height() - 16;
  const int listLeft = kMargin, labelHeight = lblFormatList->sizeHint().height();
  // At a width of 410 the buttons start at 327 and the list runs from 8 to 319, which leaves a
  // margin of 8 on both sides of it.
  const int buttonLeft = width() - kMargin - kButtonWidth;
  lblFormatList->setGeometry(listLeft, 2, buttonLeft - 2 * kMargin, labelHeight);
  lbFormatList->setGeometry(listLeft, 2 + labelHeight, buttonLeft - 2 * kMargin, listHeight - labelHeight);
  // At a height of 150, listHeight is 134 and the buttons stand at 46, 82 and 118, the last ending
  // at 143. The maximum keeps OK from rising above the top of the list when the label is tall.
  const int okTop = std::max(2 + labelHeight, listHeight - 88);
  btnOKay->setGeometry(buttonLeft, okTop, kButtonWidth, kButtonHeight);
  btnHelp->setGeometry(buttonLeft, okTop + 36, kButtonWidth, kButtonHeight);
  btnCancel->setGeometry(buttonLeft, okTop + 72, kButtonWidth, kButtonHeight);
}

void TfrmSelectFormat::keyPressEvent(QKeyEvent* event) {
  // A disabled btnHelp turns F1 off as well. Other keys, and F1 with a modifier, go on to QDialog,
  // which handles Enter and Escape.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && btnHelp->isEnabled()) {
    btnHelp->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

int SelectPageImage(const std::vector<std::string>& names, int index) {
  TfrmSelectFormat form(QApplication::activeWindow());
  // Rows are added in the order of names, so the current row is also the index into names, and
  // equal names stay distinct.
  for (const std::string& name : names) form.lbFormatList->addItem(ToQString(name));
  form.lbFormatList->setCurrentRow(index < 0 ? 0 : index);
  if (form.exec() != 1) return -1;
  return form.lbFormatList->currentRow();
}
