/*
 * Builds a small dialog that composes one summary item's condition text from words used before.
 * SelectSearchWords checks the item number, puts the caller's text in the edit, lets SetItem add
 * the operators and words that fit the item, and runs the form. Picking a word goes through
 * cbUsedWordsChange, which joins it to the text with the chosen operator's mark. The edit holds
 * the only working copy, so the caller's string changes on OK alone.
 */
#include "search/forms/SelectWords.h"

#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "search/QueryParser.h"
#include "search/forms/PickerParts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using platform::FormText;

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int kWidth = 333;
constexpr int kHeight = 215;

}  // namespace

// Builds everything that does not depend on the item. The operator box stays empty until SetItem,
// which must run before the form is shown.
TfrmSelectWords::TfrmSelectWords(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSelectWords");
  lblUsedWords = new QLabel(FormText("&U使用过的词组："), this);
  lblUsedWords->setObjectName("lblUsedWords");
  lblUsedWords->setGeometry(8, 8, kWidth - 16, 18);
  cbUsedWords = new QComboBox(this);
  cbUsedWords->setObjectName("cbUsedWords");
  cbUsedWords->setGeometry(8, 28, kWidth - 16, 24);
  lblUsedWords->setBuddy(cbUsedWords);
  lblCondition = new QLabel(FormText("&D当前检索条件："), this);
  lblCondition->setObjectName("lblCondition");
  lblCondition->setGeometry(8, 58, kWidth - 16, 18);
  edtConditions = new QLineEdit(this);
  edtConditions->setObjectName("edtConditions");
  edtConditions->setGeometry(8, 78, kWidth - 16, 24);
  lblCondition->setBuddy(edtConditions);
  rgItemLogic = new QGroupBox(FormText("缺省逻辑关系"), this);
  rgItemLogic->setObjectName("rgItemLogic");
  rgItemLogic->setGeometry(8, 108, kWidth - 16, 64);
  group_ = new QButtonGroup(this);

  btnOKay = NewPickerButton(this, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnHelp = NewPickerButton(this, "btnHelp", "&H帮助");
  btnCancel = NewPickerButton(this, "btnCancel", "&X放弃");
  // The 16 is the two gaps of 8 between the three buttons, so the row sits centred.
  const int left = (kWidth - 3 * kPickerButtonWidth - 16) / 2;
  btnOKay->move(left, kHeight - 35);
  btnHelp->move(left + kPickerButtonWidth + 8, kHeight - 35);
  btnCancel->move(left + 2 * (kPickerButtonWidth + 8), kHeight - 35);

  // The activated signal comes from the user's choice only, so SetItem can fill and reset the list
  // without adding words.
  connect(cbUsedWords, &QComboBox::activated, this, [this](int index) { cbUsedWordsChange(index); });
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::ChooseWords);

  ApplySkin(this);
  setFixedSize(kWidth, kHeight);
  ScaleConstraints(this);
}

// Indexes the tables with item unchecked, so the caller must test the range first. Call it once
// per form: the buttons and words are added to what is there, never cleared.
void TfrmSelectWords::SetItem(TArticleState kind, int item) {
  itemType_ = SummaryItemTable[item].ItemType;
  const bool listOrText = itemType_ == sitValueList || itemType_ == sitText;
  const int last = listOrText ? loXorNot : loRange;
  columns_ = listOrText ? 3 : 4;
  const int selected = listOrText ? loOr : loRange;
  const int cellWidth = (rgItemLogic->width() - 16) / columns_;
  for (int op = loAnd; op <= last; ++op) {
    auto* option = new QRadioButton(ToQString(OperatorChoiceText(op)), rgItemLogic);
    option->setObjectName(QString("rbLogic%1").arg(op));
    // Operators fill the grid row by row: with 3 columns, operator 4 lands in column 1 of row 1.
    option->setGeometry(8 + (op % columns_) * cellWidth, 16 + (op / columns_) * 22, cellWidth - 4, 20);
    // The operator itself is the button's id, which lets SelectedOperator return checkedId
    // directly.
    group_->addButton(option, op);
    options_.push_back(option);
    if (op == selected) option->setChecked(true);
  }
  for (const TGYItemWord& word : ItemWords[size_t(item)]) cbUsedWords->addItem(ToQString(word.Text));
  // Adding to an empty combo box selects its first entry; -1 shows that nothing is picked yet.
  cbUsedWords->setCurrentIndex(-1);
  const std::string title = Gbk("关于") + SummaryItemTable[item].Captions[kind] + Gbk("的检索词组");
  setWindowTitle(ToQString(title));
  setToolTip(ToQString(title));
  ConvertComponentTexts(this, csSimplified);
}

// Gives -1 while no button is checked, which cbUsedWordsChange tests before using it as an index.
int TfrmSelectWords::SelectedOperator() const { return group_->checkedId(); }

void TfrmSelectWords::cbUsedWordsChange(int index) {
  if (index < 0) return;
  const std::string word = FromQString(cbUsedWords->itemText(index));
  const TQuerySyntax syntax = QuerySyntax();
  std::string text = FromQString(edtConditions->text());
  // Text that does not parse skips the duplicate test, and the word is still added. The test
  // compares whole terms, so a word that is merely part of a longer term does not count as
  // present.
  if (auto terms = ParseQueryText(text, syntax)) {
    SplitRangeTerms(*terms, syntax);
    if (std::any_of(terms->begin(), terms->end(),
                    [&](const TStrSearch& term) { return !term.Expanded && term.Text == word; }))
      return;
  }
  // The first word in an empty condition gets no mark before it.
  if (!text.empty() && SelectedOperator() >= 0) text += syntax.Marks[size_t(SelectedOperator())];
  // A mark inside the word is written so that the condition reads it back as part of the word.
  text += FormatListTerms(TTextStrList{word}, nullptr, nullptr, itemType_, syntax);
  edtConditions->setText(ToQString(text));
}

// Escape and the window's close button arrive here; without this they would end with Qt's 0
// instead of the documented 2.
void TfrmSelectWords::reject() { done(2); }

int SelectSearchWords(TArticleState kind, int item, std::string& text) {
  if (item < 0 || item >= SummaryItemCount) return 2;
  TfrmSelectWords form(QApplication::activeWindow());
  form.edtConditions->setText(ToQString(text));
  form.SetItem(kind, item);
  const int result = form.exec();
  if (result == 1) text = FromQString(form.edtConditions->text());
  return result;
}
