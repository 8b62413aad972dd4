/*
 * Runs a modal picker that collects texts from an index tree into an ordered list, each with an
 * operator. SelectTreeItems builds the dialog, Load fills chosen_ and the top tree level, the
 * handlers edit chosen_, and Store copies it out after OK. Tree levels are added on demand by
 * LoadChildren, which selecting, searching and saving go through. Choosing a node copies its text
 * and leaves the node in the tree, so duplicates are kept out by comparing texts. The right-hand
 * list is a filtered view of chosen_, linked to it by ids.
 */
#include "search/forms/SelectTree.h"

#include "dataaccess/forms/FormSkin.h"
#include "dataaccess/forms/FormWidgets.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "search/forms/PickerParts.h"
#include "search/forms/SeleLogicForm.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

using platform::FormText;

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

// Item data slot for the id of a chosen value. An id is used because Load takes its texts as
// given, and equal ones could not be told apart by text.
constexpr int kIdRole = Qt::UserRole;
// Set on a tree item once the level below it has been added.
constexpr int kLoadedRole = Qt::UserRole + 10;
constexpr int kMinTreeClientWidth = 375;
constexpr int kMinTreeClientHeight = 346;

// Tree captions and filters compare in upper case, as the trees' codes are written.
std::string TrimmedUpper(const QLineEdit* edit) {
  return UpperAscii(TrimBlanksAndTabs(FromQString(edit->text())));
}

// Covers one level only: the children of parent, or the top level when parent is null.
// LoadChildren calls it again for each level it adds.
void ShowTextsAsHints(QTreeWidgetItem* parent, QTreeWidget* tree) {
  const int count = parent ? parent->childCount() : tree->topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
    item->setToolTip(0, item->text(0));
  }
}

}  // namespace

TfrmSelectTree::TfrmSelectTree(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSelectTree");
  setWindowTitle(FormText("选择树型项目"));
  setToolTip(FormText("选择树型项目"));

  gbUnSelected = NewGroupBox(this, "gbUnSelected", "未被选中的项目");
  edtUnSelected = NewEdit(gbUnSelected, "edtUnSelected", "选择未被选中项目的名称或缩写");
  tvUnSelected = new QTreeWidget(gbUnSelected);
  tvUnSelected->setObjectName("tvUnSelected");
  tvUnSelected->setHeaderHidden(true);
  tvUnSelected->setToolTip(FormText("未被选中的项目列表"));
  tvUnSelected->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gbSelected = NewGroupBox(this, "gbSelected", "已被选中的项目");
  edtSelected = NewEdit(gbSelected, "edtSelected", "选择已被选中项目的名称或缩写");
  lbSelected = new TDragListBox(gbSelected);
  lbSelected->setObjectName("lbSelected");

  pnlMoveButtons = new QWidget(this);
  pnlMoveButtons->setObjectName("pnlMoveButtons");
  btnMoveRight = NewPickerButton(pnlMoveButtons, "btnMoveRight", "&R右移");
  btnMoveLeft = NewPickerButton(pnlMoveButtons, "btnMoveLeft", "&L左移");
  btnAllLeft = NewPickerButton(pnlMoveButtons, "btnAllLeft", "&T全左");
  btnMoveUp = NewPickerButton(pnlMoveButtons, "btnMoveUp", "&U上移");
  btnMoveDown = NewPickerButton(pnlMoveButtons, "btnMoveDown", "&N下移");
  btnLogic = NewPickerButton(pnlMoveButtons, "btnLogic", "&G逻辑", "设置当前项目与前一项目之间的逻辑关系");
  StackMoveButtons(pnlMoveButtons, {btnMoveRight, btnMoveLeft, btnAllLeft, btnMoveUp, btnMoveDown, btnLogic});
  // Nothing can be moved until Load has filled both sides; from then on the selection handlers
  // switch the buttons.
  for (QPushButton* button : pnlMoveButtons->findChildren<QPushButton*>()) button->setEnabled(false);

  btnSaveAs = NewPickerButton(this, "btnSaveAs", "&S另存", "将项目列表保存到外部文件");
  btnOKay = NewPickerButton(this, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnHelp = NewPickerButton(this, "btnHelp", "&H帮助");
  btnCancel = NewPickerButton(this, "btnCancel", "&X放弃");
  btnSaveAs->setEnabled(SavingAllowed());

  connect(btnMoveRight, &QPushButton::clicked, this, [this] { btnMoveRightClick(); });
  connect(btnMoveLeft, &QPushButton::clicked, this, [this] { btnMoveLeftClick(); });
  connect(btnAllLeft, &QPushButton::clicked, this, [this] { btnAllLeftClick(); });
  connect(btnMoveUp, &QPushButton::clicked, this, [this] { btnMoveUpClick(); });
  connect(btnMoveDown, &QPushButton::clicked, this, [this] { btnMoveDownClick(); });
  connect(btnLogic, &QPushButton::clicked, this, [this] { btnLogicClick(); });
  connect(btnSaveAs, &QPushButton::clicked, this, [this] {
    SaveLinesAs(Gbk("将项目列表保存到外部文件"), FormatCodes({kTextFormat, kItemListFormat}), TreeLines());
  });
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  // Besides updating the button, this signal is what loads a level when the user reaches its
  // parent.
  connect(tvUnSelected, &QTreeWidget::currentItemChanged, this, [this] { TreeSelectionChanged(); });
  connect(tvUnSelected, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    const TIndexTreeNode* node = TreeNodeOfItem(item);
    if (!node) return;
    // Without the blocker, setText would start FindNode, which picks the first caption beginning
    // with the text: clicking "AB" could jump to an earlier "ABC".
    QSignalBlocker quiet(edtUnSelected);
    edtUnSelected->setText(ToQString(node->Caption));
  });
  connect(tvUnSelected, &QTreeWidget::itemDoubleClicked, this, [this] { btnMoveRightClick(); });
  connect(lbSelected, &QListWidget::itemDoubleClicked, this, [this] { btnMoveLeftClick(); });
  connect(lbSelected, &QListWidget::currentRowChanged, this, [this] { UpdateChosenButtons(); });
  connect(lbSelected, &TDragListBox::RowDropped, this, [this](int from, int drop) { MoveChosenRow(from, drop); });
  connect(edtUnSelected, &QLineEdit::textChanged, this, [this] { FindNode(); });
  connect(edtSelected, &QLineEdit::textChanged, this, [this] { ChosenFilterChanged(); });
  ConnectHelp(this, btnHelp, THelpTopic::TreeItems);

  ApplySkin(this);
  setMinimumSize(kMinTreeClientWidth, kMinTreeClientHeight);
  ScaleConstraints(this);
  resize(560, 400);
}

void TfrmSelectTree::Load(TIndexTreeNode* first, const TSelectTreeParam& param, const TTextStrList& texts,
                          const TLogicList& operators) {
  param_ = param;
  if (!param.Caption.empty()) {
    setWindowTitle(ToQString(param.Caption));
    setToolTip(ToQString(param.Caption));
  }
  // The chosen values go in before the tree, because selecting the first node below already asks
  // IsChosen whether the move button may be enabled.
  for (size_t i = 0; i < texts.size(); ++i) {
    // Texts beyond the end of operators get "or". nextId_ only counts up, so an id is not given
    // out twice in one dialog.
    TChosenValue value{texts[i], i < operators.size() ? operators[i] : uint8_t{loOr}, nextId_++};
    chosen_.push_back(value);
    AddChosenRow(value);
  }
  ConvertComponentTexts(this, csSimplified);
  // A kind above the last known one is treated as the last; LoadChildren repeats the same clamp
  // for deeper levels.
  FillTreeNodes(static_cast<TArticleState>(std::min<int>(param.Kind, ItemKindCount - 1)), first, tvUnSelected,
                nullptr, 0);
  ShowTextsAsHints(nullptr, tvUnSelected);
  // Fires TreeSelectionChanged, which opens the node and moves on to its first child, so the
  // dialog starts on the first node down that branch that has nothing to load.
  if (tvUnSelected->topLevelItemCount() > 0) tvUnSelected->setCurrentItem(tvUnSelected->topLevelItem(0));
  UpdateChosenButtons();
}

// Copies from chosen_, so values hidden by the filter are included, and the two outputs match
// entry for entry.
void TfrmSelectTree::Store(TTextStrList& texts, TLogicList& operators) const {
  texts.clear();
  operators.clear();
  for (const TChosenValue& value : chosen_) {
    texts.push_back(value.Text);
    operators.push_back(value.Operator);
  }
}

// The text a node contributes, which is also its identity in IsChosen: without FullPath, two nodes
// with the same caption count as one value.
std::string TfrmSelectTree::ValueText(const TIndexTreeNode* node) const {
  return param_.FullPath ? TreeNodePath(node, false, true) : node->Caption;
}

// Adds the level below item and returns true only for the call that added it. A node with three
// children gives true at first and false from then on, which TreeSelectionChanged uses to open a
// node once.
bool TfrmSelectTree::LoadChildren(QTreeWidgetItem* item) {
  if (item->data(0, kLoadedRole).toBool()) return false;
  // Set before the checks, so an item without children is not examined again either.
  item->setData(0, kLoadedRole, true);
  TIndexTreeNode* node = TreeNodeOfItem(item);
  if (!node || !node->FirstChild || item->childCount() > 0) return false;
  const int added = FillTreeNodes(static_cast<TArticleState>(std::min<int>(param_.Kind, ItemKindCount - 1)),
                                  node->FirstChild, tvUnSelected, item, 0);
  ShowTextsAsHints(item, tvUnSelected);
  return added > 0 && item->childCount() > 0;
}

void TfrmSelectTree::TreeSelectionChanged() {
  QTreeWidgetItem* item = tvUnSelected->currentItem();
  const TIndexTreeNode* node = TreeNodeOfItem(item);
  if (!node) {
    btnMoveRight->setEnabled(false);
    return;
  }
  // On the first visit the selection moves to the first child. That fires this handler again,
  // which sets the button, hence the return. On later visits the node itself stays selected and
  // can be chosen.
  if (LoadChildren(item)) {
    item->setExpanded(true);
    tvUnSelected->setCurrentItem(item->child(0));
    return;
  }
  btnMoveRight->setEnabled(!IsChosen(ValueText(node)));
}

// Steps through the tree in depth-first order, loading levels as it goes. For A with children A1
// and A2, followed by B, the order is A, A1, A2, B and then null.
QTreeWidgetItem* TfrmSelectTree::NextItem(QTreeWidgetItem* item) {
  LoadChildren(item);
  if (item->childCount() > 0) return item->child(0);
  // With no child to enter, climbs until some ancestor, or the item itself, has a next sibling.
  // Running out of parents means the walk is over.
  for (QTreeWidgetItem* at = item; at; at = at->parent()) {
    QTreeWidgetItem* parent = at->parent();
    const int index = parent ? parent->indexOfChild(at) : tvUnSelected->indexOfTopLevelItem(at);
    const int count = parent ? parent->childCount() : tvUnSelected->topLevelItemCount();
    if (index + 1 < count) return parent ? parent->child(index + 1) : tvUnSelected->topLevelItem(index + 1);
  }
  return nullptr;
}

// Selects the first node, counted from the top, whose caption begins with the typed text. PosGBK
// counts from 1, so "AB" finds "ABC" (1) but not "CAB" (2). With no match or an empty text the
// selection stays, though a failed search has loaded the whole tree.
void TfrmSelectTree::FindNode() {
  const std::string text = TrimmedUpper(edtUnSelected);
  if (text.empty()) return;
  QTreeWidgetItem* item = tvUnSelected->topLevelItemCount() > 0 ? tvUnSelected->topLevelItem(0) : nullptr;
  for (; item; item = NextItem(item)) {
    const TIndexTreeNode* node = TreeNodeOfItem(item);
    if (node && PosGBK(text, node->Caption) == 1) {
      // Its own level goes in first, so that selecting it stays on it.
      LoadChildren(item);
      tvUnSelected->setCurrentItem(item);
      tvUnSelected->scrollToItem(item);
      return;
    }
  }
}

// Lists the whole tree, not just the opened part, since NextItem loads what is missing. Two spaces
// per level show the depth: a grandchild of a top node is indented by four.
TTextStrList TfrmSelectTree::TreeLines() {
  TTextStrList lines;
  QTreeWidgetItem* item = tvUnSelected->topLevelItemCount() > 0 ? tvUnSelected->topLevelItem(0) : nullptr;
  for (; item; item = NextItem(item)) {
    int level = 0;
    for (const QTreeWidgetItem* at = item->parent(); at; at = at->parent()) ++level;
    lines.push_back(RepeatString(level, "  ") + FromQString(item->text(0)));
  }
  return lines;
}

std::string TfrmSelectTree::ChosenFilter() const { return TrimmedUpper(edtSelected); }

// Looks through chosen_ and not the widget, so a value hidden by the filter still counts as
// chosen.
bool TfrmSelectTree::IsChosen(const std::string& text) const {
  return std::any_of(chosen_.begin(), chosen_.end(), [&](const TChosenValue& value) { return value.Text == text; });
}

int TfrmSelectTree::ChosenPosition(int id) const {
  for (size_t i = 0; i < chosen_.size(); ++i)
    if (chosen_[i].Id == id) return static_cast<int>(i);
  return -1;
}

// Adds a row at the end of the widget and leaves chosen_ alone; callers add in chosen_ order to
// keep the two in step.
void TfrmSelectTree::AddChosenRow(const TChosenValue& value) {
  auto* row = new QListWidgetItem(ToQString(ChosenValueText(value.Operator, value.Text)));
  row->setData(kIdRole, value.Id);
  row->setToolTip(row->text());
  lbSelected->addItem(row);
}

void TfrmSelectTree::UpdateChosenButtons() {
  const int rows = lbSelected->count();
  const int current = lbSelected->currentRow();
  btnMoveLeft->setEnabled(rows > 0);
  btnAllLeft->setEnabled(rows > 0);
  btnMoveUp->setEnabled(current > 0);
  btnMoveDown->setEnabled(current >= 0 && current < rows - 1);
  // Depends on chosen_, not on the visible rows, because btnLogicClick can work without a selected
  // row.
  btnLogic->setEnabled(!chosen_.empty());
}

void TfrmSelectTree::ChosenFilterChanged() {
  const std::string filter = ChosenFilter();
  lbSelected->clear();
  // Here a value has to begin with the filter; a match further inside does not show it.
  for (const TChosenValue& value : chosen_)
    if (filter.empty() || PosGBK(filter, value.Text) == 1) AddChosenRow(value);
  if (lbSelected->count() > 0) lbSelected->setCurrentRow(0);
  UpdateChosenButtons();
  btnMoveUp->setEnabled(false);
}

void TfrmSelectTree::btnMoveRightClick() {
  const TIndexTreeNode* node = TreeNodeOfItem(tvUnSelected->currentItem());
  if (!node) return;
  const std::string text = ValueText(node);
  // A double click arrives here whatever the button's state, so the check is needed. It comes
  // before the single-choice clearing, so choosing the present value again does not count as a
  // change.
  if (IsChosen(text)) return;
  // With a single choice the new value replaces the old one, including one that the filter hides.
  if (param_.SingleChoice) {
    chosen_.clear();
    lbSelected->clear();
  }
  TChosenValue value{text, loOr, nextId_++};
  chosen_.push_back(value);
  const std::string filter = ChosenFilter();
  if (filter.empty() || PosGBK(filter, text) == 1) {
    AddChosenRow(value);
    lbSelected->setCurrentRow(lbSelected->count() - 1);
  }
  changed_ = true;
  // The current node has just been chosen, and the tree sends no signal for that, so the button is
  // switched off by hand.
  btnMoveRight->setEnabled(false);
  UpdateChosenButtons();
}

// Removes the entry behind the current row. The tree needs no update, as its node was never taken
// out.
void TfrmSelectTree::btnMoveLeftClick() {
  const int row = lbSelected->currentRow();
  if (row < 0) return;
  chosen_.erase(chosen_.begin() + ChosenPosition(lbSelected->item(row)->data(kIdRole).toInt()));
  delete lbSelected->takeItem(row);
  if (lbSelected->count() > 0) lbSelected->setCurrentRow(std::min(row, lbSelected->count() - 1));
  changed_ = true;
  // The removed value may belong to the current node, so choosing is allowed again;
  // btnMoveRightClick itself turns down a text that is still chosen.
  btnMoveRight->setEnabled(tvUnSelected->currentItem() != nullptr);
  UpdateChosenButtons();
}

// Removes the visible rows from the end; values hidden by the filter remain chosen.
void TfrmSelectTree::btnAllLeftClick() {
  while (lbSelected->count() > 0) {
    lbSelected->setCurrentRow(lbSelected->count() - 1);
    btnMoveLeftClick();
  }
}

void TfrmSelectTree::SwapChosenRows(int row, int other) {
  // Row numbers and places in chosen_ differ under a filter, so both are looked up by id. Hidden
  // values between the two rows keep their places.
  const int a = ChosenPosition(lbSelected->item(row)->data(kIdRole).toInt());
  const int b = ChosenPosition(lbSelected->item(other)->data(kIdRole).toInt());
  std::swap(chosen_[size_t(a)], chosen_[size_t(b)]);
  // Taking the higher row first keeps the lower number valid, and inserting in the opposite order
  // puts each row into the other's place.
  QListWidgetItem* later = lbSelected->takeItem(std::max(row, other));
  QListWidgetItem* earlier = lbSelected->takeItem(std::min(row, other));
  lbSelected->insertItem(std::min(row, other), later);
  lbSelected->insertItem(std::max(row, other), earlier);
  lbSelected->setCurrentRow(other);
  changed_ = true;
}

void TfrmSelectTree::btnMoveUpClick() {
  const int row = lbSelected->currentRow();
  if (row > 0) SwapChosenRows(row, row - 1);
  UpdateChosenButtons();
}

void TfrmSelectTree::btnMoveDownClick() {
  const int row = lbSelected->currentRow();
  if (row >= 0 && row < lbSelected->count() - 1) SwapChosenRows(row, row + 1);
  UpdateChosenButtons();
}

void TfrmSelectTree::MoveChosenRow(int from, int drop) {
  const int target = DroppedRowTarget(from, drop);
  // Each step swaps with the next row towards the target, so the rows passed over keep their
  // order: D moved from 3 to 1 in A, B, C, D gives A, D, B, C.
  for (int row = from; row != target; row += target > row ? 1 : -1)
    SwapChosenRows(row, target > row ? row + 1 : row - 1);
  lbSelected->setCurrentRow(target);
  UpdateChosenButtons();
}

void TfrmSelectTree::btnLogicClick() {
  if (chosen_.size() < 2) {
    ShowMessageBox(Gbk("必须选择两个以上的项目才能设置它们之间的逻辑关系。"), mtError, mbOK);
    return;
  }
  const int row = lbSelected->currentRow();
  int position = row >= 0 ? ChosenPosition(lbSelected->item(row)->data(kIdRole).toInt()) : 0;
  // An operator joins a value to the one before it. The first value has none, so it, or no
  // selection, leads to the second.
  if (position <= 0) position = 1;
  const TChosenValue& before = chosen_[size_t(position - 1)];
  TChosenValue& value = chosen_[size_t(position)];
  uint8_t offered = uint8_t(1u << loOr | 1u << loAndNot);
  // A range is withheld when the value before is already joined by one, since ranges do not chain.
  // The first value's operator joins nothing, so after position 0 a range is still offered.
  if (!(before.Operator == loRange && position - 1 != 0)) offered |= uint8_t(1u << loRange);
  if (SelectItemLogic(before.Text, value.Text, value.Operator, offered) != 1) return;
  changed_ = true;
  // The changed value may be filtered out or not be the current row, so its row is found by id;
  // the operator is kept in chosen_ either way.
  for (int i = 0; i < lbSelected->count(); ++i)
    if (lbSelected->item(i)->data(kIdRole).toInt() == value.Id)
      lbSelected->item(i)->setText(ToQString(ChosenValueText(value.Operator, value.Text)));
}

void TfrmSelectTree::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOutTwoLists(this, {gbUnSelected, edtUnSelected, tvUnSelected}, pnlMoveButtons,
                 {gbSelected, edtSelected, lbSelected}, {btnSaveAs, btnOKay, btnHelp, btnCancel});
}

// Escape would otherwise end with QDialog's 0; callers get the same 2 as from the cancel button.
void TfrmSelectTree::reject() { done(2); }

// texts and operators are replaced only for result 1. OK without an edit gives 5 and leaves them
// as they were, as does cancelling.
int SelectTreeItems(TIndexTreeNode* first, const TSelectTreeParam& param, TTextStrList& texts,
                    TLogicList& operators) {
  TfrmSelectTree form(QApplication::activeWindow());
  form.Load(first, param, texts, operators);
  const int result = form.exec();
  if (result != 1) return result;
  if (!form.Changed()) return 5;
  form.Store(texts, operators);
  return 1;
}
