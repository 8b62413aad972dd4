/*
 * Collects search conditions, one grid row each, and turns them into a query. An item moves from
 * the item list into the grid when it is added and back when its row is deleted, so it stands in
 * at most one condition. ConditionCount, not the grid's row count, tells how many rows are filled,
 * because the grid keeps one blank row when there are none. Operator and item numbers travel as
 * user data in the cells, while the condition itself is the cell's text. SetKind must run before
 * the dialog is shown, and BuildSearchList reads the controls after it has closed.
 */
#include "search/forms/AdvSearch.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "search/QueryParser.h"
#include "search/forms/ConditionCombos.h"
#include "search/forms/PickerParts.h"
#include "search/forms/RelatedWords.h"
#include "search/forms/SearchForm.h"
#include "search/forms/SeleGYItem.h"
#include "search/forms/SelectGroup.h"
#include "search/forms/SelectList.h"
#include "search/forms/SelectTree.h"
#include "search/forms/SelectWords.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

// Bit sets handed to the list picker: 0x7E sets bits 1 to 6 and leaves bit 0 clear, 0x0F sets bits
// 0 to 3.
constexpr uint8_t kAdvNumberOperators = 0x7E;  // 或者 to 异或非, 区间
constexpr uint8_t kAdvListOperators = 0x0F;    // 并且 to 与非
// Tops of the two control lines and of the condition group, used by the constructor and by
// LayoutControls, which must agree on them.
constexpr int kFirstLine = 104;
constexpr int kSecondLine = 132;
constexpr int kGridTop = 162;

enum TGridColumn { gcLogic = 0, gcItem = 1, gcCondition = 2 };

}  // namespace

// Builds the controls with the texts that do not depend on the kind; SetKind fills in the rest.
// Controls given only a size here get their position from LayoutControls.
TfrmAdvSearch::TfrmAdvSearch(QWidget* owner) : QDialog(owner) {
  setObjectName("frmAdvSearch");
  // The search starts from the active groups; the data button passes this member on for editing,
  // and BuildSearchList copies the outcome into the query.
  Groups = InstalledGroups.ActiveIds;

  const TKindTitle title = AddKindTitle(this, "高级检索");
  lblStateShadow = title.Shadow;
  lblArticleState = title.Name;
  lblSearch = title.Subtitle;

  lblGaiYaoItem = new QLabel(FormText("&I检索项目："), this);
  lblGaiYaoItem->setObjectName("lblGaiYaoItem");
  lblGaiYaoItem->setGeometry(8, kFirstLine + 3, 76, 16);
  cbGaiYaoItem = new QComboBox(this);
  cbGaiYaoItem->setObjectName("cbGaiYaoItem");
  cbGaiYaoItem->setGeometry(84, kFirstLine, 100, 22);
  lblGaiYaoItem->setBuddy(cbGaiYaoItem);
  lblLogic = new QLabel(FormText("&L逻辑关系："), this);
  lblLogic->setObjectName("lblLogic");
  lblLogic->resize(lblLogic->sizeHint().width(), 16);
  cbLogic = new QComboBox(this);
  cbLogic->setObjectName("cbLogic");
  cbLogic->resize(72, 22);
  lblLogic->setBuddy(cbLogic);
  btnZWGYItems = new QPushButton(FormText("&T正文项目"), this);
  btnZWGYItems->setObjectName("btnZWGYItems");
  btnZWGYItems->resize(80, 22);
  btnZWGYItems->setEnabled(false);

  lblCondition = new QLabel(FormText("&V检索条件："), this);
  lblCondition->setObjectName("lblCondition");
  lblCondition->setGeometry(8, kSecondLine + 3, 76, 16);
  btnSelect = new QPushButton(FormText("&C选择"), this);
  btnSelect->setObjectName("btnSelect");
  btnSelect->setGeometry(84, kSecondLine, 75, 22);
  cbCondition = new QComboBox(this);
  cbCondition->setObjectName("cbCondition");
  cbCondition->setEditable(true);
  cbCondition->setInsertPolicy(QComboBox::NoInsert);
  // A combo box does not take ownership of its delegate, so the delegate is made its child to be
  // deleted with it.
  cbCondition->setItemDelegate(new TMarkupItemDelegate(cbCondition));
  cbCondition->setGeometry(164, kSecondLine, 200, 22);
  lblCondition->setBuddy(cbCondition);
  btnAppend = new QPushButton(FormText("&A添加"), this);
  btnAppend->setObjectName("btnAppend");
  btnAppend->resize(80, 22);
  btnAppend->setEnabled(false);

  gbConditions = new QGroupBox(FormText("检索条件表述及编辑"), this);
  gbConditions->setObjectName("gbConditions");
  // Starts with one blank row that is not a condition: ConditionCount is what separates filled
  // rows from it.
  sgConditions = new QTableWidget(1, 3, gbConditions);
  sgConditions->setObjectName("sgConditions");
  sgConditions->setHorizontalHeaderLabels({ToQString(ConvertText(Gbk(" 关系"), csSimplified)),
                                           ToQString(ConvertText(Gbk(" 项目"), csSimplified)),
                                           ToQString(ConvertText(Gbk(" 条件"), csSimplified))});
  sgConditions->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  sgConditions->verticalHeader()->hide();
  sgConditions->verticalHeader()->setDefaultSectionSize(18);
  sgConditions->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgConditions->setSelectionMode(QAbstractItemView::SingleSelection);
  sgConditions->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgConditions->setColumnWidth(gcLogic, 36);
  sgConditions->setColumnWidth(gcItem, 39);
  pnlEditButtons = new QWidget(gbConditions);
  pnlEditButtons->setObjectName("pnlEditButtons");
  btnMoveUp = NewPickerButton(pnlEditButtons, "btnMoveUp", "&U上移");
  btnMoveDown = NewPickerButton(pnlEditButtons, "btnMoveDown", "&N下移");
  btnDelete = NewPickerButton(pnlEditButtons, "btnDelete", "&D删除");
  // Stacks the three buttons with a gap of 6 below each. They stay disabled until
  // sgConditionsSelectCell finds a condition they can act on.
  int y = 0;
  for (QPushButton* button : {btnMoveUp, btnMoveDown, btnDelete}) {
    button->move(0, y);
    button->setEnabled(false);
    y += kPickerButtonHeight + 6;
  }
  pnlEditButtons->resize(kPickerButtonWidth, y);

  AddSearchSwitches(this, "&R使用关联词组", 84,
                    {pnlRights, ckUseRelated, btnRelatedWords, ckScope, cbScope, ckIgnoreCase, ckIgnoreSDBC});

  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName("pnlButtons");
  btnSearch = NewPickerButton(pnlButtons, "btnSearch", "&B检索");
  btnSearch->setDefault(true);
  btnDataGroups = NewPickerButton(pnlButtons, "btnDataGroups", "&G数据");
  btnHelp = NewPickerButton(pnlButtons, "btnHelp", "&H帮助");
  btnExit = NewPickerButton(pnlButtons, "btnExit", "&X放弃");
  LayOutButtonRow(pnlButtons, {btnSearch, btnDataGroups, btnHelp, btnExit});

  // FormCreate.
  btnDataGroups->setEnabled(InstalledGroups.ActiveIds.size() > 1);
  // The operator number goes along as item data, which btnAppendClick reads instead of the list
  // index.
  for (int op = loAnd; op <= loXorNot; ++op) cbLogic->addItem(ToQString(LogicOperatorTable[op].Name), op);
  cbLogic->setMaxVisibleItems(std::min(cbLogic->count(), 8));
  cbLogic->setCurrentIndex(0);
  cbCondition->setCurrentText(QString());

  // Connected only after the initial values are set, so that filling the controls above does not
  // run the handlers.
  connect(cbGaiYaoItem, &QComboBox::currentIndexChanged, this, [this] { cbGaiYaoItemChange(); });
  connect(cbCondition, &QComboBox::editTextChanged, this, [this] { cbConditionChange(); });
  connect(btnAppend, &QPushButton::clicked, this, [this] { btnAppendClick(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
  connect(btnMoveUp, &QPushButton::clicked, this, [this] { btnMoveUpClick(); });
  connect(btnMoveDown, &QPushButton::clicked, this, [this] { btnMoveDownClick(); });
  connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
  // Both signals are needed: clicking the cell that is already current changes nothing, so only
  // cellClicked reports it. Of the signal's arguments the lambda takes just the first, the row.
  connect(sgConditions, &QTableWidget::currentCellChanged, this, [this](int row) { sgConditionsSelectCell(row); });
  connect(sgConditions, &QTableWidget::cellClicked, this, [this](int row) { sgConditionsSelectCell(row); });
  connect(btnRelatedWords, &QPushButton::clicked, this, [] { EditRelatedWords(); });
  connect(btnDataGroups, &QPushButton::clicked, this, [this] { SelectDataGroups(Groups); });
  connect(btnZWGYItems, &QPushButton::clicked, this, [this] {
    // The item set is kept in the settings rather than in the dialog, and BuildSearchList reads it
    // from there. Kind is looked up at the click, after SetKind has set it.
    SelectSummaryItems(Kind, 3, DefaultSystemParam.FullTextItems[Kind], SystemParam.FullTextItems[Kind]);
  });
  // The result codes are 1 for search and 2 for giving up; ShowAdvancedSearchDialog builds a query
  // only for 1.
  connect(btnSearch, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnExit, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::SearchConditions);

  setMinimumSize(462, 290);
  // Comes before the resize, which reads the minimum size back and must see the scaled values.
  ScaleConstraints(this);
  resize(std::max(minimumWidth(), 600), std::max(minimumHeight(), 440));
  ApplySkin(this);
}

// Fits titles, captions and the item list to the kind. The order matters: the texts are set before
// they are converted, and the item handler and the layout run last, on the finished list.
void TfrmAdvSearch::SetKind(TArticleState kind) {
  // 1.
  Kind = kind;
  const std::string& kindName = ItemKindTable[kind].Name;
  lblStateShadow->setText(ToQString(kindName));
  lblArticleState->setText(ToQString(kindName));
  setWindowTitle(ToQString(Gbk("设置") + kindName + Gbk("的高级检索条件")));
  setToolTip(windowTitle());
  // 2.
  const std::string& fullText = SummaryItemCaption(FullTextItem, kind);
  btnZWGYItems->setToolTip(ToQString(fullText + Gbk("所包含的概要项目")));
  btnZWGYItems->setText(ToQString(Gbk("&T") + fullText + Gbk("项目")));
  // 3.
  {
    // Clearing and refilling would run cbGaiYaoItemChange on a half-filled list; it is called once
    // by hand below instead.
    const QSignalBlocker quiet(cbGaiYaoItem);
    cbGaiYaoItem->clear();
    // Items not available for the kind are skipped, so a list index is not an item number. The
    // number is stored as the entry's data for ChosenItem.
    for (int item = 0; item <= IndexedItemCount; ++item)
      if (FieldAvailableFor(kind, item, 3, nullptr)) cbGaiYaoItem->addItem(ToQString(SummaryItemCaption(item, kind)), item);
    if (cbGaiYaoItem->count() > 0) cbGaiYaoItem->setCurrentIndex(0);
    cbGaiYaoItem->setMaxVisibleItems(std::clamp(cbGaiYaoItem->count(), 1, 8));
  }
  // 4.
  ConvertComponentTexts(this, csSimplified);
  // Filtering each control lets Enter start the search wherever the focus is. Children that are
  // windows of their own, such as a combo box's drop-down list, are left out and keep their own
  // Enter key.
  for (QWidget* control : findChildren<QWidget*>())
    if (control->window() == this) control->installEventFilter(this);
  cbGaiYaoItemChange();
  LayoutControls();
}

// Gives -1 when nothing is chosen, which happens once each item has been used in a condition.
// Callers test for it before indexing a table.
int TfrmAdvSearch::ChosenItem() const {
  return cbGaiYaoItem->currentIndex() >= 0 ? cbGaiYaoItem->currentData().toInt() : -1;
}

// A row without cells, such as the blank one, reads as loAnd here and as item -1 in RowItem.
uint8_t TfrmAdvSearch::RowOperator(int row) const {
  const QTableWidgetItem* cell = sgConditions->item(row, gcLogic);
  return cell ? static_cast<uint8_t>(cell->data(Qt::UserRole).toInt()) : uint8_t{loAnd};
}

int TfrmAdvSearch::RowItem(int row) const {
  const QTableWidgetItem* cell = sgConditions->item(row, gcItem);
  return cell ? cell->data(Qt::UserRole).toInt() : -1;
}

// Brings the controls on the condition line into step with the chosen item. It is also called
// directly after list changes, so it must cope with no item being chosen.
void TfrmAdvSearch::cbGaiYaoItemChange() {
  const int item = ChosenItem();
  // 1.
  if (item >= 0) LoadUsedWords(cbCondition, item);
  // 2.
  btnZWGYItems->setEnabled(item == FullTextItem);
  // 3.
  bool pickable = false;
  // The range check keeps -1 and 0 away from the item table. The select button appears only if
  // there is something to pick from: a catalogue tree for the types sitTree to sitDate, or a
  // non-empty value list for numbers and value lists.
  if (item >= 1 && item <= IndexedItemCount) {
    const TSummaryItemType type = SummaryItemTable[item].ItemType;
    if (type >= sitTree && type <= sitDate) pickable = CatalogueTreeOf(item) != nullptr;
    if (type == sitNumber || type == sitValueList) {
      const TItemIndexStrings* values = CatalogueValueListOf(item);
      pickable = values && !values->empty();
    }
  }
  btnSelect->setVisible(pickable);
  // 4.
  cbCondition->move(pickable ? 164 : 84, cbCondition->y());
  cbCondition->resize(std::max(width() - cbCondition->x() - 94, 40), cbCondition->height());
}

void TfrmAdvSearch::cbConditionChange() {
  const bool typed = !cbCondition->currentText().trimmed().isEmpty();
  // While the full-text item is chosen its button also follows the typed text, so emptying the
  // field disables it.
  if (ChosenItem() == FullTextItem) btnZWGYItems->setEnabled(typed);
  btnAppend->setEnabled(typed && cbGaiYaoItem->count() > 0);
}

// The visible captions are converted for display, so the numbers behind them are stored as user
// data, where RowOperator and RowItem find them. The row must already exist; the table takes
// ownership of the new cells and deletes those they replace.
void TfrmAdvSearch::SetRow(int row, uint8_t op, int item, const QString& condition) {
  auto* logic = new QTableWidgetItem(ToQString(ConvertText(LogicOperatorTable[op].Name, csSimplified)));
  logic->setData(Qt::UserRole, op);
  auto* name = new QTableWidgetItem(ToQString(ConvertText(SummaryItemCaption(item, Kind), csSimplified)));
  name->setData(Qt::UserRole, item);
  sgConditions->setItem(row, gcLogic, logic);
  sgConditions->setItem(row, gcItem, name);
  sgConditions->setItem(row, gcCondition, new QTableWidgetItem(condition));
}

// Moves the chosen item with its operator and text into a new last row. The first condition fills
// the blank row: the count goes from 0 to 1 and the grid already has one row.
void TfrmAdvSearch::btnAppendClick() {
  const int item = ChosenItem();
  if (item < 0) return;
  // 1.
  ++ConditionCount;
  sgConditions->setRowCount(ConditionCount);
  // 2.
  SetRow(ConditionCount - 1, static_cast<uint8_t>(cbLogic->currentData().toInt()), item, cbCondition->currentText());
  // 3.
  cbCondition->setFocus();
  btnAppend->setEnabled(false);
  // Must follow SetRow, which still needs the current entry and text. Taking the item out of the
  // list is what prevents a second condition on it.
  cbGaiYaoItem->removeItem(cbGaiYaoItem->currentIndex());
  if (cbGaiYaoItem->count() > 0) cbGaiYaoItem->setCurrentIndex(0);
  cbCondition->setCurrentText(QString());
  cbGaiYaoItemChange();
  // Once the last item is used there is nothing left to attach a condition to, so the field is
  // locked until a row is deleted.
  cbCondition->setEnabled(cbGaiYaoItem->count() > 0);
  cbConditionChange();
}

// Returns true only if a row was really removed; no filled row selected, or any answer but yes,
// gives false and changes nothing.
bool TfrmAdvSearch::btnDeleteClick() {
  const int row = sgConditions->currentRow();
  // The upper bound is ConditionCount because the blank row can be current too.
  if (row < 0 || row >= ConditionCount) return false;
  const int item = RowItem(row);
  // 1.
  const std::string caption = SummaryItemCaption(item, Kind);
  const std::string question = Gbk("您确信要删除关于“") + caption + Gbk("”的检索条件吗？");
  if (ShowMessageBox(question, mtConfirmation, mbYes | mbNo) != mrYes) return false;
  // 2.
  if (item == FullTextItem) btnZWGYItems->setEnabled(false);
  // 3.
  cbGaiYaoItem->addItem(ToQString(ConvertText(caption, csSimplified)), item);
  sgConditions->removeRow(row);
  --ConditionCount;
  // Restores the blank row after the last condition has gone; it has no cells until SetRow fills
  // it.
  if (sgConditions->rowCount() < 1) sgConditions->setRowCount(1);
  // 4.
  sgConditions->setFocus();
  cbGaiYaoItem->setCurrentIndex(0);
  cbCondition->setEnabled(cbGaiYaoItem->count() > 0);
  // The selection stays on the same index, now the following condition, or moves to the new last
  // one. With three rows, deleting row 2 gives 1 and deleting row 0 gives 0.
  const int current = std::clamp(row, 0, std::max(ConditionCount - 1, 0));
  sgConditions->setCurrentCell(current, gcLogic);
  // Called by hand because the table signals only a change of cell, and a signal sent during
  // removeRow still saw the old ConditionCount.
  sgConditionsSelectCell(current);
  return true;
}

// Both cells are taken out before either is put back: takeItem hands over ownership, whereas
// setItem on an occupied cell would delete the cell still to be moved. User data moves along with
// the cells.
void TfrmAdvSearch::SwapRows(int a, int b) {
  for (int column = 0; column < sgConditions->columnCount(); ++column) {
    QTableWidgetItem* first = sgConditions->takeItem(a, column);
    QTableWidgetItem* second = sgConditions->takeItem(b, column);
    sgConditions->setItem(a, column, second);
    sgConditions->setItem(b, column, first);
  }
}

// Swaps the current condition with the one above and keeps it selected, so repeated clicks carry
// it further. Its operator moves with it, and BuildSearchList adds the conditions in the new row
// order.
void TfrmAdvSearch::btnMoveUpClick() {
  const int row = sgConditions->currentRow();
  if (row < 1 || row >= ConditionCount) return;
  SwapRows(row, row - 1);
  sgConditions->setCurrentCell(row - 1, sgConditions->currentColumn());
  sgConditions->setFocus();
  sgConditionsSelectCell(row - 1);
}

void TfrmAdvSearch::btnMoveDownClick() {
  const int row = sgConditions->currentRow();
  // The last filled row cannot move down, so the swap never reaches past the conditions.
  if (row < 0 || row >= ConditionCount - 1) return;
  SwapRows(row, row + 1);
  sgConditions->setCurrentCell(row + 1, sgConditions->currentColumn());
  sgConditions->setFocus();
  sgConditionsSelectCell(row + 1);
}

// With three conditions, row 0 can only go down, row 2 only up and row 1 both ways. A row of -1,
// meaning no current cell, disables both moves; deleting depends on the count alone, as
// btnDeleteClick checks the row itself.
void TfrmAdvSearch::sgConditionsSelectCell(int row) {
  btnMoveUp->setEnabled(row > 0 && row < ConditionCount);
  btnDelete->setEnabled(ConditionCount > 0);
  btnMoveDown->setEnabled(row >= 0 && row < ConditionCount - 1);
}

// Parses the typed condition into terms, lets the user change them in a tree or list picker, and
// writes them back as text. The field changes only if the picker returns 1, so cancelling keeps
// what was typed.
void TfrmAdvSearch::btnSelectClick() {
  const int item = ChosenItem();
  if (item < 1 || item > IndexedItemCount) return;
  const TSummaryItemType type = SummaryItemTable[item].ItemType;
  const std::string caption = Gbk("选择") + SummaryItemCaption(item, Kind);
  const std::string text = platform::FromQString(cbCondition->currentText());
  if (type >= sitTree && type <= sitDate) {
    TIndexTreeNode* tree = CatalogueTreeOf(item);
    if (!tree) return;
    TTextStrList texts;
    TLogicList operators;
    // The lists filled here are passed to the picker and then to FormatListTerms, so terms and
    // operators stay paired from start to end.
    ParseListTerms(text, texts, operators, nullptr);
    TSelectTreeParam param;
    param.Caption = caption;
    param.FullPath = item == gyRiQi ? 1 : 0;
    param.Kind = Kind;
    if (SelectTreeItems(tree, param, texts, operators) == 1)
      cbCondition->setCurrentText(ToQString(FormatListTerms(texts, &operators, nullptr, type)));
    return;
  }
  if (type != sitNumber && type != sitValueList) return;
  const bool valueList = type == sitValueList;
  const TValueItemsList values = PickerValues(item, Kind, valueList);
  if (values.empty()) return;
  TTextStrList texts = ValueTexts(values);
  TIntegerList selection;
  TLogicList operators;
  TByteList wholeWords;
  // Whole-word flags exist only for value lists. For numbers the null pointer goes to parsing,
  // picking and formatting alike, so the three steps agree.
  TByteList* flags = valueList ? &wholeWords : nullptr;
  ParseListTerms(texts, text, selection, operators, flags);
  TSelectListParam param;
  param.Caption = caption;
  param.Operators = valueList ? kAdvListOperators : kAdvNumberOperators;
  param.OnItemSuffix = ValueCountSuffix(values, Kind);
  if (SelectListItems(texts, param, selection, flags, &operators) != 1) return;
  // Reached only after the choice was accepted, and needs the selection as the picker left it.
  if (item == gyCustom) TouchChosenTopics(texts, selection);
  cbCondition->setCurrentText(ToQString(FormatListTerms(texts, selection, &operators, flags, type)));
}

// Turns the filled rows into a query owned by the caller and sets scope, with 0 for no scope. It
// also writes the switches into the global settings, where they remain after the search.
std::unique_ptr<TSearchList> TfrmAdvSearch::BuildSearchList(int& scope) {
  // 1.
  auto query = std::make_unique<TSearchList>();
  query->Groups = Groups;
  query->Kind = Kind;
  query->FullTextItems = SystemParam.FullTextItems[Kind];
  // 3. first: the parsing below reads the related-word switch from the settings, so the box
  // ticked here counts for this search.
  query->IgnoreCase = ckIgnoreCase->isChecked();
  query->IgnoreWidth = ckIgnoreSDBC->isChecked();
  SystemParam.UseRelatedWords = ckUseRelated->isChecked();
  SystemParam.IgnoreCase = ckIgnoreCase->isChecked();
  SystemParam.IgnoreWidth = ckIgnoreSDBC->isChecked();
  // 2. Typed in either script, a condition is read in simplified characters as the search form
  // reads it.
  for (int row = 0; row < ConditionCount; ++row) {
    // The condition is taken from the cell's text and parsed only now. A row whose text yields no
    // GBK encoding adds nothing to the query.
    const QTableWidgetItem* cell = sgConditions->item(row, gcCondition);
    const auto text = platform::EncodeGbk(cell ? cell->text() : QString());
    const int item = RowItem(row);
    if (text) AppendCondition(RowOperator(row), item, ConditionTerms(item, *text), *query);
  }
  // 4.
  if (ckScope->isEnabled() && ckScope->isChecked() && cbScope->currentIndex() >= 0) {
    // Needs the box to be enabled and ticked and an entry to be chosen. The first condition then
    // keeps its operator; SettleFirstOperator is applied only to a search without a scope.
    scope = ScopeOfEntry(cbScope->count(), cbScope->currentIndex());
  } else {
    scope = 0;
    SettleFirstOperator(*query);
  }
  return query;
}

void TfrmAdvSearch::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutControls();
}

// Places what depends on the window size; SetKind calls it as well as each resize. At 600 by 440
// the group is 575 wide and 246 high, the grid 475 wide and its condition column 374. The lower
// limits keep sizes positive in a small window.
void TfrmAdvSearch::LayoutControls() {
  const int w = width();
  const int h = height();
  btnAppend->move(w - 90, kSecondLine);
  btnZWGYItems->move(w - 90, kFirstLine);
  pnlButtons->move((w - pnlButtons->width()) / 2, h - 36);
  pnlRights->move(w - 210, 8);
  gbConditions->setGeometry(8, kGridTop, std::max(w - 25, 120), std::max(h - 194, 60));
  pnlEditButtons->move(gbConditions->width() - 85, 20);
  const int gridWidth = std::max(gbConditions->width() - 100, 80);
  sgConditions->setGeometry(8, 18, gridWidth, std::max(gbConditions->height() - 25, 30));
  // The 101 covers the two fixed columns, 36 and 39, and leaves 26 over.
  sgConditions->setColumnWidth(gcCondition, std::max(gridWidth - 101, 20));
  cbCondition->resize(std::max(w - cbCondition->x() - 94, 40), cbCondition->height());
  // The operator's label and list stand together halfway between the item list and the button.
  const int from = cbGaiYaoItem->x() + cbGaiYaoItem->width();
  // Reads the button's position, so the button must have been moved above. At a width of 600 the
  // room is 510 - 184 = 326; a pair 132 wide would then start at 184 + 97 = 281.
  const int room = btnZWGYItems->x() - from;
  const int pair = lblLogic->width() + cbLogic->width();
  const int left = from + std::max((room - pair) / 2, 4);
  lblLogic->move(left, kFirstLine + 3);
  cbLogic->move(left + lblLogic->width(), kFirstLine);
}

// ---- Keys and mouse ------------------------------------------------------------------------------

bool TfrmAdvSearch::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the event, false passes it on to the control.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  // An editable combo box has an inner line edit that receives events of its own, so both objects
  // count as the condition field.
  const bool condition = widget == cbCondition || widget == cbCondition->lineEdit();
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Closes with the search result from any filtered control, buttons included; consuming the
      // key keeps the control from acting on it too.
      done(1);
      return true;
    }
    if (condition && key->key() == Qt::Key_C && key->modifiers() == Qt::AltModifier)
      return InsertCustomGlyph(cbCondition);
    return false;
  }
  if (event->type() == QEvent::MouseButtonDblClick && condition) {
    const int item = ChosenItem();
    // With no more than one word for the item there is nothing to choose from. The double click is
    // still consumed, so the line edit does not select a word on its own.
    if (item < 0 || ItemWords[item].size() <= 1) return true;
    std::string text = platform::FromQString(cbCondition->currentText());
    if (SelectSearchWords(Kind, item, text) == 1) cbCondition->setCurrentText(ToQString(text));
    return true;
  }
  return false;
}

// Escape and the window's close button arrive here, and are given the same result as the give-up
// button instead of Qt's 0.
void TfrmAdvSearch::reject() { done(2); }

// Runs the dialog modally and returns its result code. The three output arguments are written only
// for result 1; otherwise the caller's values stay as they were.
int ShowAdvancedSearchDialog(std::unique_ptr<TSearchList>& query, int& scope, uint8_t& nothingEntered,
                             TArticleState kind) {
  TfrmAdvSearch form(QApplication::activeWindow());
  form.SetKind(kind);
  const int result = form.exec();
  if (result == 1) {
    // A search without conditions still delivers a query; this flag is how the caller can tell.
    nothingEntered = form.ConditionCount == 0 ? 1 : 0;
    query = form.BuildSearchList(scope);
  }
  return result;
}
