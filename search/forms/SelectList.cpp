/*
 * Runs a modal two-list picker over the caller's string list and hands back the chosen indexes,
 * with operators and whole-word flags where asked for. SelectListItems builds the dialog, Load
 * splits the indexes into unchosen_ (ascending) and chosen_ (the user's order), the click handlers
 * move entries between the two, and Store copies chosen_ out. These vectors hold the state while
 * the list widgets are filtered views of them, so a row is traced back by the index it carries,
 * not by its row number. Load has to run before the dialog is shown, because filters and moves
 * depend on what it builds. changed_ decides between results 1 and 5.
 */
#include "search/forms/SelectList.h"

#include "dataaccess/forms/FormSkin.h"
#include "dataaccess/forms/FormWidgets.h"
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
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

using platform::FormText;

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

// Item data slot for the value's index in values_. With a filter on, row 1 may stand for value 7,
// so handlers read this instead of the row number.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kMinClientWidth = 390;
constexpr int kMinClientHeight = 346;

int IndexOf(const QListWidgetItem* row) { return row->data(kIndexRole).toInt(); }

}  // namespace

// values_ is a reference to the caller's list, which must outlive the dialog and grows in place
// when the user appends.
TfrmSelectList::TfrmSelectList(QWidget* owner, TTextStrList& values) : QDialog(owner), values_(values) {
  setObjectName("frmSelectList");
  setWindowTitle(FormText("同时选择多个项目"));
  setToolTip(FormText("同时选择多个项目"));

  gbUnSelected = NewGroupBox(this, "gbUnSelected", "未被选中的项目");
  edtUnSelected = NewEdit(gbUnSelected, "edtUnSelected", "选择未被选中项目的名称或缩写");
  lbUnSelected = new QListWidget(gbUnSelected);
  lbUnSelected->setObjectName("lbUnSelected");
  gbSelected = NewGroupBox(this, "gbSelected", "已被选中的项目");
  edtSelected = NewEdit(gbSelected, "edtSelected", "选择已被选中项目的名称或缩写");
  lbSelected = new TDragListBox(gbSelected);
  lbSelected->setObjectName("lbSelected");

  pnlMoveButtons = new QWidget(this);
  pnlMoveButtons->setObjectName("pnlMoveButtons");
  btnMoveRight = NewPickerButton(pnlMoveButtons, "btnMoveRight", "&R右移");
  btnAllRight = NewPickerButton(pnlMoveButtons, "btnAllRight", "&Y全右");
  btnMoveLeft = NewPickerButton(pnlMoveButtons, "btnMoveLeft", "&L左移");
  btnAllLeft = NewPickerButton(pnlMoveButtons, "btnAllLeft", "&T全左");
  btnMoveUp = NewPickerButton(pnlMoveButtons, "btnMoveUp", "&U上移");
  btnMoveDown = NewPickerButton(pnlMoveButtons, "btnMoveDown", "&N下移");
  btnLogic = NewPickerButton(pnlMoveButtons, "btnLogic", "&G逻辑", "设置当前项目与前一项目之间的逻辑关系");
  btnAppend = NewPickerButton(pnlMoveButtons, "btnAppend", "&A添加");
  StackMoveButtons(pnlMoveButtons,
                   {btnMoveRight, btnAllRight, btnMoveLeft, btnAllLeft, btnMoveUp, btnMoveDown, btnLogic, btnAppend});

  btnSaveAs = NewPickerButton(this, "btnSaveAs", "&S另存", "将项目列表保存到外部文件");
  btnOKay = NewPickerButton(this, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnHelp = NewPickerButton(this, "btnHelp", "&H帮助");
  btnCancel = NewPickerButton(this, "btnCancel", "&X放弃");
  btnSaveAs->setEnabled(SavingAllowed());
  // Both start disabled: UnchosenFilterChanged enables appending once a new text is typed, and
  // Load enables the logic button when operators are in use.
  btnAppend->setEnabled(false);
  btnLogic->setEnabled(false);

  connect(btnMoveRight, &QPushButton::clicked, this, [this] { btnMoveRightClick(); });
  connect(btnAllRight, &QPushButton::clicked, this, [this] { btnAllRightClick(); });
  connect(btnMoveLeft, &QPushButton::clicked, this, [this] { btnMoveLeftClick(); });
  connect(btnAllLeft, &QPushButton::clicked, this, [this] { btnAllLeftClick(); });
  connect(btnMoveUp, &QPushButton::clicked, this, [this] { btnMoveUpClick(); });
  connect(btnMoveDown, &QPushButton::clicked, this, [this] { btnMoveDownClick(); });
  connect(btnLogic, &QPushButton::clicked, this, [this] { btnLogicClick(); });
  connect(btnAppend, &QPushButton::clicked, this, [this] { btnAppendClick(); });
  connect(btnSaveAs, &QPushButton::clicked, this, [this] {
    SaveValues(Gbk("将项目列表保存到外部文件"), FormatCodes({kTextFormat, kItemListFormat}));
  });
  // 1 and 2 are the codes SelectListItems tests; anything but 1 skips Store.
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(lbUnSelected, &QListWidget::itemDoubleClicked, this, [this] { btnMoveRightClick(); });
  connect(lbSelected, &QListWidget::itemDoubleClicked, this, [this] { btnMoveLeftClick(); });
  connect(lbSelected, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  // itemChanged also fires when code alters a row's text or check state, so ChosenRowChecked has
  // to tell such changes from the user's clicks.
  connect(lbSelected, &QListWidget::itemChanged, this, [this](QListWidgetItem* row) { ChosenRowChecked(row); });
  connect(lbSelected, &TDragListBox::RowDropped, this, [this](int from, int drop) { MoveChosenRow(from, drop); });
  connect(edtUnSelected, &QLineEdit::textChanged, this, [this] { UnchosenFilterChanged(); });
  connect(edtSelected, &QLineEdit::textChanged, this, [this] { ChosenFilterChanged(); });
  ConnectHelp(this, btnHelp, THelpTopic::ListItems);

  setMinimumSize(kMinClientWidth, kMinClientHeight);
  ScaleConstraints(this);
  resize(560, 400);
}

// Splits the value indexes between the two sides. With four values and selection {2, 0, 2, 9},
// chosen_ becomes 2, 0 and unchosen_ becomes 1, 3. The pointers also choose the mode: null
// wholeWords means no check boxes, null operators means no operator editing.
void TfrmSelectList::Load(const TSelectListParam& param, const TIntegerList& selection,
                          const TByteList* wholeWords, const TLogicList* operators) {
  param_ = param;
  if (!param.Caption.empty()) {
    setWindowTitle(ToQString(param.Caption));
    setToolTip(ToQString(param.Caption));
  }
  withFlags_ = wholeWords != nullptr;
  withOperators_ = operators != nullptr;
  btnLogic->setEnabled(withOperators_);

  keys_.clear();
  // keys_ runs parallel to values_, entry for entry; PassesFilter uses one index for both.
  for (const std::string& value : values_) keys_.push_back(PinyinInitials(value));
  unchosen_.clear();
  // Starts as 0, 1, 2 and so on. Erasing keeps it ascending, which the binary search in
  // btnMoveLeftClick needs.
  for (int i = 0; i < static_cast<int>(values_.size()); ++i) unchosen_.push_back(i);
  chosen_.clear();
  for (size_t i = 0; i < selection.size(); ++i) {
    const int32_t index = selection[i];
    const auto at = std::find(unchosen_.begin(), unchosen_.end(), index);
    // An index outside the list, or one given twice, names no value that can be chosen.
    if (at == unchosen_.end()) continue;
    TChosenListValue value;
    value.Index = index;
    // i counts positions in selection, not in chosen_, so a skipped index does not shift the
    // operators and flags of those after it. Lists shorter than selection fall back to 255 and 0.
    value.Operator = operators && i < operators->size() ? (*operators)[i] : 255;
    value.WholeWord = wholeWords && i < wholeWords->size() ? (*wholeWords)[i] : 0;
    chosen_.push_back(value);
    unchosen_.erase(at);
  }
  FillChosen();
  FillUnchosen();
  if (lbSelected->count() > 0) lbSelected->setCurrentRow(0);
  if (lbUnSelected->count() > 0) lbUnSelected->setCurrentRow(0);
  UpdateButtons();
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
}

// Reads chosen_ and not the widget, so values hidden by the right-hand filter are stored too. The
// outputs are emptied first and end up with one entry per chosen value.
void TfrmSelectList::Store(TIntegerList& selection, TByteList* wholeWords, TLogicList* operators) const {
  selection.clear();
  if (wholeWords) wholeWords->clear();
  if (operators) operators->clear();
  for (const TChosenListValue& value : chosen_) {
    selection.push_back(value.Index);
    if (wholeWords) wholeWords->push_back(value.WholeWord);
    if (operators) operators->push_back(value.Operator);
  }
}

std::string TfrmSelectList::FilterText(const QLineEdit* edit) const {
  return std::string(TrimBlanksAndTabs(FromQString(edit->text())));
}

// An empty filter passes everything. Otherwise a match anywhere in the value or in its pinyin
// initials is enough, since PosGBK counts from 1 and gives 0 for no match. The filter is lowered
// for the initials only; against the value it is used as typed.
bool TfrmSelectList::PassesFilter(int index, const std::string& filter) const {
  if (filter.empty()) return true;
  const std::string& text = values_[static_cast<size_t>(index)];
  return PosGBK(filter, text) > 0 || PosGBK(LowerAscii(filter), keys_[static_cast<size_t>(index)]) > 0;
}

// Maps a value index to its place in chosen_, or -1 if it is not chosen. An index occurs there at
// most once, so the first hit is the one.
int TfrmSelectList::ChosenPosition(int index) const {
  for (size_t i = 0; i < chosen_.size(); ++i)
    if (chosen_[i].Index == index) return static_cast<int>(i);
  return -1;
}

QListWidgetItem* TfrmSelectList::NewChosenRow(const TChosenListValue& value) {
  auto* row = new QListWidgetItem(ToQString(ChosenValueText(value.Operator, values_[size_t(value.Index)])));
  row->setData(kIndexRole, value.Index);
  // Setting a check state is what makes Qt draw the box, so without flags the row is left with
  // none.
  if (withFlags_) {
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(value.WholeWord ? Qt::Checked : Qt::Unchecked);
  }
  return row;
}

// The suffix goes into the row's text alone; the stored value and the filter do not see it.
QListWidgetItem* TfrmSelectList::NewUnchosenRow(int index) {
  std::string suffix;
  if (param_.OnItemSuffix) param_.OnItemSuffix(values_, index, suffix);
  auto* row = new QListWidgetItem(ToQString(values_[static_cast<size_t>(index)] + suffix));
  row->setData(kIndexRole, index);
  return row;
}

void TfrmSelectList::FillUnchosen() {
  const std::string filter = FilterText(edtUnSelected);
  lbUnSelected->clear();
  for (int32_t index : unchosen_)
    if (PassesFilter(index, filter)) lbUnSelected->addItem(NewUnchosenRow(index));
}

void TfrmSelectList::FillChosen() {
  const std::string filter = FilterText(edtSelected);
  // Keeps ChosenRowChecked from taking changes made while rows are rebuilt for edits by the user.
  filling_ = true;
  lbSelected->clear();
  for (const TChosenListValue& value : chosen_)
    if (PassesFilter(value.Index, filter)) lbSelected->addItem(NewChosenRow(value));
  filling_ = false;
}

void TfrmSelectList::UnchosenFilterChanged() {
  FillUnchosen();
  if (lbUnSelected->count() > 0) lbUnSelected->setCurrentRow(0);
  const std::string text = FilterText(edtUnSelected);
  // The test is for an exact match against the whole list, chosen values included: with "abc" in
  // the list, typing "ab" can still be appended, typing "abc" cannot.
  btnAppend->setEnabled(param_.AllowAppend && !text.empty() &&
                        std::find(values_.begin(), values_.end(), text) == values_.end());
  UpdateButtons();
}

void TfrmSelectList::ChosenFilterChanged() {
  FillChosen();
  if (lbSelected->count() > 0) lbSelected->setCurrentRow(0);
  UpdateButtons();
}

// Works from the visible rows. With three chosen rows, row 0 can only go down and row 2 only up;
// with no current row (-1) neither is possible.
void TfrmSelectList::UpdateButtons() {
  const bool unchosen = lbUnSelected->count() > 0;
  btnMoveRight->setEnabled(unchosen);
  btnAllRight->setEnabled(unchosen);
  const int rows = lbSelected->count();
  const int current = lbSelected->currentRow();
  btnMoveLeft->setEnabled(rows > 0);
  btnAllLeft->setEnabled(rows > 0);
  btnMoveUp->setEnabled(current > 0);
  btnMoveDown->setEnabled(current >= 0 && current < rows - 1);
}

// btnLogicClick's setText also ends up here, but the check state is then unchanged, so comparing
// before setting keeps changed_ honest.
void TfrmSelectList::ChosenRowChecked(QListWidgetItem* row) {
  if (filling_ || !withFlags_) return;
  const int position = ChosenPosition(IndexOf(row));
  if (position < 0) return;
  const uint8_t flag = row->checkState() == Qt::Checked ? 1 : 0;
  if (chosen_[size_t(position)].WholeWord != flag) changed_ = true;
  chosen_[size_t(position)].WholeWord = flag;
}

// Appends the current unchosen value to the end of chosen_. If the right-hand filter hides it, it
// is chosen all the same but gets no row until the filter changes.
void TfrmSelectList::btnMoveRightClick() {
  const int row = lbUnSelected->currentRow();
  if (row < 0) return;
  const int index = IndexOf(lbUnSelected->item(row));
  TChosenListValue value;
  // A newly chosen value joins with "or" where operators are used and counts as a whole word, even
  // when no check box shows it.
  value.Operator = withOperators_ ? loOr : 255;
  value.WholeWord = 1;
  value.Index = index;
  chosen_.push_back(value);
  if (PassesFilter(index, FilterText(edtSelected))) {
    filling_ = true;
    lbSelected->addItem(NewChosenRow(value));
    filling_ = false;
    lbSelected->setCurrentRow(lbSelected->count() - 1);
  }
  unchosen_.erase(std::find(unchosen_.begin(), unchosen_.end(), index));
  // takeItem hands the row over to the caller, hence the delete. The selection stays at the same
  // row number or falls back to the new last row: removing row 4 of 5 selects row 3.
  delete lbUnSelected->takeItem(row);
  if (lbUnSelected->count() > 0) lbUnSelected->setCurrentRow(std::min(row, lbUnSelected->count() - 1));
  changed_ = true;
  UpdateButtons();
}

// Puts the current chosen value back at its place in list order. Its operator and flag are
// dropped, so choosing it again starts from the defaults.
void TfrmSelectList::btnMoveLeftClick() {
  const int row = lbSelected->currentRow();
  if (row < 0) return;
  const int index = IndexOf(lbSelected->item(row));
  chosen_.erase(chosen_.begin() + ChosenPosition(index));
  // Finds the place that keeps unchosen_ ascending: index 4 put into 0, 3, 5 gives 0, 3, 4, 5.
  const auto place = std::lower_bound(unchosen_.begin(), unchosen_.end(), index);
  unchosen_.insert(place, index);
  if (PassesFilter(index, FilterText(edtUnSelected))) {
    // The widget may show just part of unchosen_, so the row is counted separately: with 0 and 5
    // visible, index 4 goes in at row 1.
    int shownBefore = 0;
    while (shownBefore < lbUnSelected->count() && IndexOf(lbUnSelected->item(shownBefore)) < index) ++shownBefore;
    lbUnSelected->insertItem(shownBefore, NewUnchosenRow(index));
    lbUnSelected->setCurrentRow(shownBefore);
  }
  delete lbSelected->takeItem(row);
  if (lbSelected->count() > 0) lbSelected->setCurrentRow(std::min(row, lbSelected->count() - 1));
  changed_ = true;
  UpdateButtons();
}

// Moves the rows that pass the left filter and leaves hidden values unchosen. Taking row 0 each
// time keeps their order, and each pass removes a row, so the loop ends.
void TfrmSelectList::btnAllRightClick() {
  while (lbUnSelected->count() > 0) {
    lbUnSelected->setCurrentRow(0);
    btnMoveRightClick();
  }
}

// Empties the visible right-hand list from its end; chosen values hidden by the filter stay
// chosen.
void TfrmSelectList::btnAllLeftClick() {
  while (lbSelected->count() > 0) {
    lbSelected->setCurrentRow(lbSelected->count() - 1);
    btnMoveLeftClick();
  }
}

// Swaps two visible rows and the entries behind them. The places in chosen_ are looked up because
// hidden values may lie between: with A, B, C chosen and B hidden, swapping the two rows gives C,
// B, A. Operator and flag travel with their value.
void TfrmSelectList::SwapChosenRows(int row, int other) {
  const int a = ChosenPosition(IndexOf(lbSelected->item(row)));
  const int b = ChosenPosition(IndexOf(lbSelected->item(other)));
  std::swap(chosen_[size_t(a)], chosen_[size_t(b)]);
  filling_ = true;
  // The higher row is taken first so that the lower row number still holds; for the same reason
  // the lower one is inserted first.
  QListWidgetItem* first = lbSelected->takeItem(std::max(row, other));
  QListWidgetItem* second = lbSelected->takeItem(std::min(row, other));
  lbSelected->insertItem(std::min(row, other), first);
  lbSelected->insertItem(std::max(row, other), second);
  filling_ = false;
  lbSelected->setCurrentRow(other);
  changed_ = true;
}

void TfrmSelectList::btnMoveUpClick() {
  const int row = lbSelected->currentRow();
  if (row > 0) SwapChosenRows(row, row - 1);
  UpdateButtons();
}

void TfrmSelectList::btnMoveDownClick() {
  const int row = lbSelected->currentRow();
  if (row >= 0 && row < lbSelected->count() - 1) SwapChosenRows(row, row + 1);
  UpdateButtons();
}

// Walks the row to its target by neighbouring swaps, so the rows in between shift by one instead
// of trading places: A moved from 0 to 2 in A, B, C gives B, A, C and then B, C, A.
void TfrmSelectList::MoveChosenRow(int from, int drop) {
  const int target = DroppedRowTarget(from, drop);
  for (int row = from; row != target; row += target > row ? 1 : -1) SwapChosenRows(row, target > row ? row + 1 : row - 1);
  lbSelected->setCurrentRow(target);
  UpdateButtons();
}

// Edits the operator that joins a chosen value to the one before it in chosen_, even if a filter
// hides that one.
void TfrmSelectList::btnLogicClick() {
  if (chosen_.size() < 2) {
    ShowMessageBox(Gbk("必须选择两个以上的项目才能设置它们之间的逻辑关系。"), mtError, mbOK);
    return;
  }
  const int row = lbSelected->currentRow();
  int position = row >= 0 ? ChosenPosition(IndexOf(lbSelected->item(row))) : 0;
  // The first value has nothing before it, so it, like no selection at all, stands for the pair of
  // the first and second values.
  if (position <= 0) position = 1;
  TChosenListValue& before = chosen_[size_t(position - 1)];
  TChosenListValue& value = chosen_[size_t(position)];
  uint8_t offered = param_.Operators;
  // Two range operators may not follow each other. The operator of the very first value joins
  // nothing and so does not count: after a range at position 1 the value at position 2 is not
  // offered one, but position 1 is, whatever position 0 holds.
  if (before.Operator == loRange && position - 1 != 0) offered &= static_cast<uint8_t>(~(1u << loRange));
  if (SelectItemLogic(values_[size_t(before.Index)], values_[size_t(value.Index)], value.Operator, offered) != 1)
    return;
  changed_ = true;
  // position refers to chosen_, so the row is searched for by index; if it is filtered out, there
  // is no text to renew.
  for (int i = 0; i < lbSelected->count(); ++i)
    if (IndexOf(lbSelected->item(i)) == value.Index)
      lbSelected->item(i)->setText(ToQString(ChosenValueText(value.Operator, values_[size_t(value.Index)])));
}

void TfrmSelectList::btnAppendClick() {
  const std::string text = FilterText(edtUnSelected);
  TTextStrList newValues;
  if (param_.OnAppend)
    param_.OnAppend(values_, text, newValues);
  else
    newValues.push_back(text);
  for (const std::string& value : newValues) {
    // values_ grows during the loop, so a text that occurs twice among the new values is added
    // once.
    if (value.empty() || std::find(values_.begin(), values_.end(), value) != values_.end()) continue;
    values_.push_back(value);
    keys_.push_back(PinyinInitials(value));
    // The new index is the highest so far, so adding it at the end keeps unchosen_ ascending.
    // values_ and keys_ have to grow together with it.
    unchosen_.push_back(static_cast<int32_t>(values_.size() - 1));
  }
  // Clearing the edit fires UnchosenFilterChanged, which disables the append button and drops the
  // filter, so the last row selected below is the newest unchosen value.
  edtUnSelected->clear();
  FillUnchosen();
  if (lbUnSelected->count() > 0) lbUnSelected->setCurrentRow(lbUnSelected->count() - 1);
  UpdateButtons();
}

// Writes the full list, whichever side the values are on and whatever the filters hide.
void TfrmSelectList::SaveValues(const std::string& title, uint32_t codeMask) {
  SaveLinesAs(title, codeMask, values_);
}

void TfrmSelectList::mouseDoubleClickEvent(QMouseEvent* event) {
  QDialog::mouseDoubleClickEvent(event);
  if (SavingAllowed()) SaveValues(Gbk("将列表保存到文件"), FormatCodes({kTextFormat, kItemIndexFormat}));
}

void TfrmSelectList::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOutTwoLists(this, {gbUnSelected, edtUnSelected, lbUnSelected}, pnlMoveButtons,
                 {gbSelected, edtSelected, lbSelected}, {btnSaveAs, btnOKay, btnHelp, btnCancel});
}

// Escape and the window's close button arrive here; QDialog's own result would be 0, while callers
// expect 2 for leaving without OK.
void TfrmSelectList::reject() { done(2); }

// The outputs are written only after OK with a change. values is the exception, as the dialog
// extends it directly.
int SelectListItems(TTextStrList& values, const TSelectListParam& param, TIntegerList& selection,
                    TByteList* wholeWords, TLogicList* operators) {
  TfrmSelectList form(QApplication::activeWindow(), values);
  form.Load(param, selection, wholeWords, operators);
  const int result = form.exec();
  if (result != 1) return result;
  if (!form.Changed()) return 5;
  form.Store(selection, wholeWords, operators);
  return 1;
}
