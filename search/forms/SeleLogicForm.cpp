/*
 * Asks which logical operator links two named items and reports whether the answer differs from
 * the one it opened with. Load turns a bit mask of offered operators into radio buttons whose
 * group ids are the operator numbers, so the checked id is itself the answer. LayOut fits the form
 * to one or two rows of options, and runs again after Load because the number of options is known
 * only then. SelectItemLogic wraps this into one modal call.
 */
#include "search/forms/SeleLogicForm.h"

#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "search/SeleLogic.h"
#include "search/forms/PickerParts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using platform::FormText;

using platform::ToQString;

namespace {

constexpr int kClientWidth = 379;
// The height with one row of options; a second row makes it 167.
constexpr int kClientHeight = 143;
// What a second row of options adds to the option group, the buttons' top and the form's height.
constexpr int kSecondRow = 24;
constexpr int kGroupTop = 64;
constexpr int kGroupHeight = 42;
constexpr int kButtonTop = 108;

}  // namespace

TfrmItemLogic::TfrmItemLogic(QWidget* owner) : QDialog(owner) {
  setObjectName("frmItemLogic");
  setWindowTitle(FormText("选择项目之间的逻辑关系"));
  setToolTip(FormText("选择项目之间的逻辑关系"));

  lblItemName1 = new QLabel(FormText("&1项目名称⑴："), this);
  lblItemName1->setObjectName("lblItemName1");
  lblItemName1->setGeometry(8, 12, 100, 21);
  edtItemName1 = new QLineEdit(this);
  edtItemName1->setObjectName("edtItemName1");
  edtItemName1->setReadOnly(true);
  edtItemName1->setGeometry(108, 8, kClientWidth - 116, 22);
  lblItemName1->setBuddy(edtItemName1);
  lblItemName2 = new QLabel(FormText("&2项目名称⑵："), this);
  lblItemName2->setObjectName("lblItemName2");
  lblItemName2->setGeometry(8, 38, 100, 21);
  edtItemName2 = new QLineEdit(this);
  edtItemName2->setObjectName("edtItemName2");
  edtItemName2->setReadOnly(true);
  edtItemName2->setGeometry(108, 34, kClientWidth - 116, 22);
  lblItemName2->setBuddy(edtItemName2);

  rgLogicList = new QGroupBox(FormText("逻辑关系"), this);
  rgLogicList->setObjectName("rgLogicList");
  rgLogicList->setToolTip(FormText("选择两个项目之间的逻辑关系"));
  group_ = new QButtonGroup(this);

  btnOKay = new QPushButton(FormText("&O确定"), this);
  btnOKay->setObjectName("btnOKay");
  btnOKay->setDefault(true);
  btnHelp = new QPushButton(FormText("&H帮助"), this);
  btnHelp->setObjectName("btnHelp");
  btnCancel = new QPushButton(FormText("&X放弃"), this);
  btnCancel->setObjectName("btnCancel");
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::LogicRelations);

  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
  // No options exist yet at this point; columns_ starts at 1, so the division in LayOut holds.
  LayOut();
}

// Adds options to those already there and removes none, so it is meant to run once per dialog.
void TfrmItemLogic::Load(const std::string& name1, const std::string& name2, uint8_t current,
                         uint8_t offered) {
  edtItemName1->setText(ToQString(ConvertText(name1, csSimplified)));
  edtItemName2->setText(ToQString(ConvertText(name2, csSimplified)));
  for (int op = 0; op < LogicOperatorCount; ++op) {
    // The shift binds tighter than the mask, so this tests bit op. With offered = 11 (binary 1011)
    // operators 0, 1 and 3 get an option.
    if (!(offered >> op & 1)) continue;
    auto* option = new QRadioButton(ToQString(OperatorChoiceText(op)), rgLogicList);
    option->setObjectName(QString("rbLogic%1").arg(op));
    // Using the operator as the id keeps SelectedOperator right when operators in between are not
    // offered and positions and numbers differ.
    group_->addButton(option, op);
    options_.push_back(option);
    // Runs parallel to options_: the same index gives the button and its operator.
    operators_.push_back(static_cast<uint8_t>(op));
    if (op == current) option->setChecked(true);
  }
  const int count = static_cast<int>(options_.size());
  // Up to four options share one row; beyond that they are split over two, the first taking the
  // odd one: 5 options give 3 columns. The lower bound of 1 protects the division in LayOut when
  // nothing is offered.
  columns_ = count > 4 ? (count + 1) / 2 : std::max(count, 1);
  // Taken after the options are checked. If the current operator is not offered this is -1, and
  // picking any option then counts as a change.
  initial_ = SelectedOperator();
  LayOut();
}

int TfrmItemLogic::Rows() const {
  const int count = static_cast<int>(options_.size());
  // Two rows are the most there can be, since columns_ is at least half the count, rounded up.
  return count > columns_ ? 2 : 1;
}

int TfrmItemLogic::SelectedOperator() const { return group_->checkedId(); }

bool TfrmItemLogic::Changed() const { return SelectedOperator() != initial_; }

void TfrmItemLogic::LayOut() {
  const int extra = Rows() > 1 ? kSecondRow : 0;
  rgLogicList->setGeometry(8, kGroupTop, kClientWidth - 16, kGroupHeight + extra);
  // Four options get cells of (379 - 32) / 4 = 86 pixels, three columns get 115.
  const int cellWidth = (kClientWidth - 32) / columns_;
  for (size_t i = 0; i < options_.size(); ++i) {
    const int column = static_cast<int>(i) % columns_;
    const int row = static_cast<int>(i) / columns_;
    options_[i]->setGeometry(8 + column * cellWidth, 18 + row * kSecondRow, cellWidth - 4, 20);
  }
  const int buttonTop = kButtonTop + extra;
  // Centres three buttons of 75 with gaps of 8: (379 - 225 - 16) / 2 = 69. The steps of 83 and 166
  // below are one and two buttons with their gaps.
  const int left = (kClientWidth - 3 * 75 - 2 * 8) / 2;
  btnOKay->setGeometry(left, buttonTop, 75, 25);
  btnHelp->setGeometry(left + 83, buttonTop, 75, 25);
  btnCancel->setGeometry(left + 166, buttonTop, 75, 25);
  setMinimumSize(kClientWidth, kClientHeight + extra);
  setMaximumSize(kClientWidth, kClientHeight + extra);
  ScaleConstraints(this);
  // Follows ScaleConstraints so that the form takes the minimum size as that call leaves it.
  resize(minimumSize());
}

// Makes Escape and closing the window return 2, like the cancel button.
void TfrmItemLogic::reject() { done(2); }

int SelectItemLogic(const std::string& name1, const std::string& name2, uint8_t& op, uint8_t offered) {
  TfrmItemLogic form(QApplication::activeWindow());
  form.Load(name1, name2, op, offered);
  const int result = form.exec();
  if (result != 1) return result;
  // OK without a change is told apart by 5, and so is OK with nothing selected, whose -1 must not
  // reach the cast to an unsigned byte below.
  if (!form.Changed() || form.SelectedOperator() < 0) return 5;
  op = static_cast<uint8_t>(form.SelectedOperator());
  return 1;
}
