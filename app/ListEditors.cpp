/*
 * Lets the user browse and edit five lists of the personal library in modal dialogs, one entry
 * function per list. Each entry function resets target.Index, builds its form, runs it and turns
 * the modal result into the code its caller expects. The handlers share a pattern: find the
 * selected row, ask for confirmation, change the data, then repair the grid and set Modified. Grid
 * rows and list entries must stay in the same order, because a row number is used directly as the
 * list index. The search-word form differs in that it edits a copy, which WriteBack has to store.
 */
#include "app/ListEditors.h"

#include "app/RunModal.h"
#include "dataaccess/IndexFields.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using platform::FromQString;
using platform::Gbk;

std::function<const TItemIndexList*(const TBookMark& entry)> HistoryNodeItems;

namespace {

// The modal run of an editor: closed without a change and without an entry to open, it gives 5.
int RunListEditor(TLibraryDialog& form, const THistoryTarget& target) {
  const int result = runModal(&form);
  // An entry chosen for opening keeps the 1 even though nothing was modified, because the caller
  // must still act on target.Index. Results other than 1 pass through as they are.
  return result == 1 && !form.Modified && target.Index < 0 ? 5 : result;
}

// Gives -1 when no row is current, which the handlers take as the sign to do nothing.
int SelectedGridRow(const QTableWidget* grid) {
  const int row = grid->currentRow();
  return row >= 0 && row < grid->rowCount() ? row : -1;
}

// Only head and tail are converted from the source text's encoding; middle must be GBK already, as
// the names in the lists are, or the message would mix encodings.
std::string GbkUtf8Concat(const char* head, const std::string& middle, const char* tail) {
  return Gbk(head) + middle + Gbk(tail);
}

// A deep copy of the custom topics, to put back after a failed import.
TCustomTopicList CopyOfCustomTopics() {
  // Items is held by a unique_ptr, so the list cannot simply be assigned the way the bookmarks
  // are. Each item set is cloned, and a topic without one keeps its null.
  TCustomTopicList copy;
  copy.Usage = CustomTopics.Usage;
  for (const TItemIndexString& topic : CustomTopics.Topics)
    copy.Topics.push_back({topic.Text, topic.Items ? std::make_unique<TItemIndexList>(*topic.Items) : nullptr});
  return copy;
}

}  // namespace

// ---- Reading history and bookmarks -----------------------------------------------------------

TEntryListEditor::TEntryListEditor(const char* name, const char* caption, const char* group, TBookmarkList& list,
                                   THistoryTarget& target)
    : TLibraryDialog(name, caption, group), List(list), Target(target) {}

// Grid must exist before this is called, because the double click is connected to it here. The
// lambdas keep the bare text pointers, so the arguments have to outlive the dialog; string
// literals do.
void TEntryListEditor::AddListButtons(const char* deleteHead, const char* deleteTail, const char* clearQuestion) {
  btnDelete = AddButton("btnDelete", "&D删除", [this, deleteHead, deleteTail] {
    const int row = SelectedGridRow(Grid);
    if (row < 0 || row >= List.Count()) return;
    if (!ConfirmLibraryChange(GbkUtf8Concat(deleteHead, List.Items[static_cast<size_t>(row)].Name, deleteTail))) return;
    DeleteListEntry(List, row);
    Modified = true;
    // With the last entry gone there is nothing left to edit, so the dialog closes as changed and
    // the grid is not touched any more.
    if (List.Count() == 0) {
      CloseWith(1);
      return;
    }
    Grid->removeRow(row);
    // Only the rows from the gap downwards carry a wrong number now: after row 2 (number 3) is
    // deleted, the entry numbered 4 has moved up and must show 3.
    RenumberRows(Grid, row);
  });
  btnView = AddButton("btnView", "&V浏览", [this] { OpenSelected(); });
  btnClear = AddButton("btnClear", "&R清除", [this, clearQuestion] {
    if (!ConfirmLibraryChange(Gbk(clearQuestion))) return;
    Modified = true;
    List.Clear();
    CloseWith(1);
  });
  connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { OpenSelected(); });
}

void TEntryListEditor::OpenSelected() {
  const int row = SelectedGridRow(Grid);
  if (row < 0) return;
  // The row serves as the list index, also after deletions, since those remove the grid row and
  // the list entry together. RunListEditor recognises the choice by this value being 0 or more.
  Target.Index = row;
  CloseWith(1);
}

void TEntryListEditor::FillGrid() {
  // Emptying the grid first lets the same method serve the first fill and the refill after an
  // import, where the new list may be shorter.
  Grid->setRowCount(0);
  for (int index = 0; index < List.Count(); ++index) SetRowCells(Grid, index, RowCells(index), true);
  if (Grid->rowCount() > 0) Grid->selectRow(0);
}

TfrmViewHist::TfrmViewHist(THistoryTarget& target)
    : TEntryListEditor("frmViewHist", "阅读历史浏览器", "阅读历史列表", ReadingHistory, target) {
  Grid = AddGrid("sgHistoryList", {" 序号", " 文章标题", " 类型", " 数据组名", " 使用次数", " 状态"}, true);
  ShowCellHints(Grid, "号阅读记录", true);
  AddListButtons("您确定要删除标题为“", "”的阅读记录吗？", "您确定要删除所有的阅读历史记录吗？");
  AddHelpButton(THelpTopic::ReadingHistory);
  btnClose = AddButton("btnClose", "&X关闭", [this] { CloseWith(1); });
  Finish();
  // RowCells is virtual and pure in the base class, so the fill can run here, in the body of the
  // derived constructor, but not in that of TEntryListEditor.
  FillGrid();
}

std::vector<std::string> TfrmViewHist::RowCells(int index) const {
  const TBookMark& entry = List.Items[static_cast<size_t>(index)];
  // The item set is looked up only for entries of group 0 and only when the hook is installed;
  // calling an empty std::function would throw. In the other cases HistoryRowCells gets null.
  const TItemIndexList* items = entry.GroupId == 0 && HistoryNodeItems ? HistoryNodeItems(entry) : nullptr;
  return HistoryRowCells(entry, index + 1, items);
}

TfrmEditMark::TfrmEditMark(THistoryTarget& target)
    : TEntryListEditor("frmEditMark", "书签编辑器", "书签列表", Bookmarks, target) {
  Grid = AddGrid("sgBookmarkList", {" 序号", " 书签名称", " 类型", " 创建日期", " 访问次数", " 访问日期", " 数据组名", " 状态"}, true);
  ShowCellHints(Grid, "号书签", true);
  btnRename = AddButton("btnRename", "&C更名", [this] { btnRenameClick(); });
  AddListButtons("您确定要删除名为“", "”的书签吗？", "您确定要删除所有的书签吗？");
  btnImport = AddButton("btnImport", "&L导入", [this] { btnImportClick(); });
  // This text has a second use: btnImportClick reads it back as the title for choosing the file,
  // so changing it changes both.
  btnImport->setToolTip(platform::FormText("从文件读取书签信息"));
  btnSave = AddButton("btnSave", "&S另存", [this] { btnSaveClick(); });
  AddHelpButton(THelpTopic::BookmarkEditor);
  btnClose = AddButton("btnClose", "&X关闭", [this] { CloseWith(1); });
  Finish();
}

std::vector<std::string> TfrmEditMark::RowCells(int index) const {
  return BookmarkRowCells(List.Items[static_cast<size_t>(index)], index + 1);
}

void TfrmEditMark::btnRenameClick() {
  const int row = SelectedGridRow(Grid);
  if (row < 0 || row >= List.Count()) return;
  TBookMark& mark = List.Items[static_cast<size_t>(row)];
  // The input box works on a copy, so the mark keeps its name when the box is cancelled. An
  // unchanged name also ends here, without setting Modified.
  std::string name = mark.Name;
  if (ShowInputBox(Gbk("书签更名"), GbkUtf8Concat("将书签“", mark.Name, "”更名为："), name) != mrOk || name == mark.Name)
    return;
  mark.Name = name;
  SetRowCells(Grid, row, RowCells(row), true);
  Modified = true;
}

void TfrmEditMark::btnImportClick() {
  // The loader works on the global list, so a plain copy is kept and put back whenever the import
  // reports failure. Otherwise a partly read file could leave its traces in the bookmarks.
  const TBookmarkList kept = Bookmarks;
  if (ImportChosenLibraryFile("TORVA.BMK", FromQString(btnImport->toolTip()), BookmarkFileTypes, LoadBookmarksFile)) {
    FillGrid();
    Modified = true;
    return;
  }
  Bookmarks = kept;
}

void TfrmEditMark::btnSaveClick() {
  SaveChosenLibraryFile("TORVA.BMK", Gbk("将书签信息另存到文件"), BookmarkFileTypes, SaveBookmarksFile, "阅读书签数据");
}

int ViewReadingHistory(THistoryTarget& target) {
  target.Index = -1;
  TfrmViewHist form(target);
  return RunListEditor(form, target);
}

int EditBookmarks(THistoryTarget& target) {
  target.Index = -1;
  TfrmEditMark form(target);
  // The bookmark grid is not filled by its constructor, so this has to come before the modal run.
  form.FillGrid();
  return RunListEditor(form, target);
}

// ---- Search-word groups ----------------------------------------------------------------------

TfrmWordsViewer::TfrmWordsViewer() : TLibraryDialog("frmWordsViewer", "检索词组编辑器", "概要项目") {
  sgItems = AddGrid("sgItems", {" 序号", " 名称", " 数量"}, false);
  sgWords = AddGrid("sgWords", {" 序号", " 检索词组", " 创建日期", " 使用次数", " 使用日期"}, false);
  // AddGrid has placed both grids in ListLayout; they are taken out so that the splitter can
  // arrange them instead.
  for (QTableWidget* grid : {sgItems, sgWords}) ListLayout->removeWidget(grid);
  // The words stand beside the items, each in a group box of its own, with a splitter between.
  auto* splitter = new QSplitter(Qt::Horizontal, gbList);
  splitter->setObjectName("spWords");
  splitter->addWidget(sgItems);
  auto* wordsBox = new QGroupBox(platform::FormText("条目列表"), splitter);
  auto* wordsLayout = new QVBoxLayout(wordsBox);
  wordsLayout->addWidget(sgWords);
  splitter->addWidget(wordsBox);
  splitter->setStretchFactor(1, 2);
  ListLayout->addWidget(splitter);
  btnDelete = AddButton("btnDelete", "&D删除", [this] { btnDeleteClick(); });
  btnClear = AddButton("btnClear", "&R清除", [this] { btnClearClick(); });
  AddHelpButton(THelpTopic::SearchWords);
  btnClose = AddButton("btnClose", "&X关闭", [this] { CloseWith(1); });
  Finish();

  // Rows without a caption and the three excluded ones get no line, so a grid row is not the same
  // as an ItemWords index. If rows 0 to 11 all have captions, row 13 lands on grid row 12. The
  // real index is therefore stored in the first cell under UserRole, where SelectItem finds it.
  for (int row = 0; row < RunningNumberItem; ++row) {
    if (row == 12 || row == 14 || row == 28) continue;
    const std::string name = FieldKindCaptions(row, FieldAvailableFor);
    if (name.empty()) continue;
    const int gridRow = sgItems->rowCount();
    SetRowCells(sgItems, gridRow, {" " + std::to_string(gridRow + 1), " " + name, " " + std::to_string(ItemWords[row].size())}, false);
    sgItems->item(gridRow, 0)->setData(Qt::UserRole, row);
  }
  // Connected only once the rows are in, so that selecting row 0 below is what loads the first
  // item. Without rows no such signal comes, and ShowWords sets up the empty state directly.
  connect(sgItems, &QTableWidget::currentCellChanged, this, [this](int row) { SelectItem(row); });
  if (sgItems->rowCount() > 0) sgItems->selectRow(0);
  else ShowWords();
}

void TfrmWordsViewer::SelectItem(int gridRow) {
  // The signal also comes when the current cell moves sideways within a row; reloading then would
  // throw away the selection in the word list.
  if (gridRow == shownGridRow_) return;
  // Must come before the members change, since WriteBack stores shown_ under the old shownRow_.
  WriteBack();
  shownGridRow_ = gridRow;
  shownRow_ = gridRow >= 0 ? sgItems->item(gridRow, 0)->data(Qt::UserRole).toInt() : -1;
  // A working copy: deletions touch only shown_ until WriteBack stores it. With no item shown it
  // is empty, so a non-empty shown_ implies a valid shownGridRow_.
  shown_ = shownRow_ >= 0 ? ItemWords[shownRow_] : TGYItemWords{};
  pending_ = false;
  ShowWords();
}

void TfrmWordsViewer::ShowWords() {
  sgWords->setRowCount(0);
  for (size_t i = 0; i < shown_.size(); ++i) {
    const TGYItemWord& word = shown_[i];
    SetRowCells(sgWords, static_cast<int>(i),
                {" " + std::to_string(i + 1), " " + word.Text, " " + UsageDateText(word.Usage.FirstUsed),
                 " " + std::to_string(word.Usage.UseCount), " " + UsageDateText(word.Usage.LastUsed)},
                false);
  }
  // An empty list still shows one blank row. That is why btnDeleteClick checks the row against
  // shown_.size() and not against the grid: row 0 of the blank grid fails because 0 >= 0.
  if (shown_.empty()) sgWords->setRowCount(1);
  btnDelete->setEnabled(!shown_.empty());
  btnClear->setEnabled(!shown_.empty());
  if (!shown_.empty()) sgWords->selectRow(0);
  // Keeps the count beside the item in step with the working copy, even before it is written back.
  // Only column 2 is replaced, so the index stored in column 0 survives.
  if (shownGridRow_ >= 0)
    sgItems->setItem(shownGridRow_, 2, new QTableWidgetItem(QString(" %1").arg(shown_.size())));
}

void TfrmWordsViewer::btnDeleteClick() {
  const int row = SelectedGridRow(sgWords);
  if (row < 0 || row >= static_cast<int>(shown_.size())) return;
  // The caption cell begins with a blank, which is trimmed off for the question.
  const std::string item = FromQString(sgItems->item(shownGridRow_, 1)->text().trimmed());
  if (!ConfirmLibraryChange(Gbk("您确定要删除“") + item + Gbk("”的检索词组“") + shown_[static_cast<size_t>(row)].Text + Gbk("”吗？")))
    return;
  shown_.erase(shown_.begin() + row);
  pending_ = true;
  ShowWords();
  // ShowWords has just selected row 0; this moves on to the word that took the deleted one's
  // place. With A, B, C and B deleted at row 1, C is selected.
  if (row < sgWords->rowCount() && !shown_.empty()) sgWords->selectRow(std::min(row, static_cast<int>(shown_.size()) - 1));
}

void TfrmWordsViewer::btnClearClick() {
  // Without a shown item there is no caption cell, and item() would return null for row -1.
  if (shownGridRow_ < 0) return;
  const std::string item = FromQString(sgItems->item(shownGridRow_, 1)->text().trimmed());
  if (!ConfirmLibraryChange(Gbk("您确定要删除“") + item + Gbk("”的所有检索词组吗？"))) return;
  shown_.clear();
  pending_ = true;
  ShowWords();
}

void TfrmWordsViewer::WriteBack() {
  // Does nothing without a shown item or a pending deletion, so it may be called repeatedly. An
  // ItemWords list that is empty by now is not filled again from the copy.
  if (shownRow_ < 0 || !pending_ || ItemWords[shownRow_].empty()) return;
  ItemWords[shownRow_] = shown_;
  // This is where the form becomes modified; the delete and clear handlers only set pending_.
  Modified = true;
  pending_ = false;
}

int EditSearchWordGroups(THistoryTarget& target) {
  target.Index = -1;
  TfrmWordsViewer form;
  int result = runModal(&form);
  // The item shown last has not been left through SelectItem, so its deletions are still pending
  // when the dialog closes. They are stored before Modified is read, which is why RunListEditor,
  // testing Modified right after the run, cannot be used here.
  form.WriteBack();
  return result == 1 && !form.Modified ? 5 : result;
}

// ---- Stored searches -------------------------------------------------------------------------

TfrmEditResult::TfrmEditResult() : TLibraryDialog("frmEditResult", "检索结果编辑器", "检索结果列表") {
  sgResultList = AddGrid("sgResultList",
                         {" 序号", " 检索条件", " 类别", " 检索结果", " 匹配次数", " 检索耗时", " 检索内容", " 检索日期",
                          " 访问次数", " 访问日期"},
                         true);
  // Long search conditions wrap within a column of 220 pixels and make the row taller instead of
  // the column wider. Row heights must therefore be fitted again whenever cells are filled.
  sgResultList->setWordWrap(true);
  sgResultList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
  sgResultList->setColumnWidth(1, 220);
  ShowCellHints(sgResultList, "次检索", false);
  btnDelete = AddButton("btnDelete", "&D删除", [this] { btnDeleteClick(); });
  btnClear = AddButton("btnClear", "&R清除", [this] { btnClearClick(); });
  btnImport = AddButton("btnImport", "&L导入", [this] { btnImportClick(); });
  btnSave = AddButton("btnSave", "&S另存", [this] { btnSaveClick(); });
  btnMoveUp = AddButton("btnMoveUp", "&U上移", [this] { MoveSelected(-1); });
  btnMoveDown = AddButton("btnMoveDown", "&N下移", [this] { MoveSelected(1); });
  AddHelpButton(THelpTopic::SearchResults);
  btnClose = AddButton("btnClose", "&X关闭", [this] { CloseWith(1); });
  Finish();
  resize(900, 460);
  // nodes_[r] is the tree node shown in grid row r. These are bare pointers into the search tree,
  // so an entry must leave nodes_ as soon as its node is freed.
  nodes_ = StoredSearches();
  for (int row = 0; row < static_cast<int>(nodes_.size()); ++row) FillRow(row);
  sgResultList->resizeRowsToContents();
  connect(sgResultList, &QTableWidget::currentCellChanged, this, [this] { UpdateMoveButtons(); });
  if (!nodes_.empty()) sgResultList->selectRow(0);
  // Called directly as well, because an empty list selects no row and so may send no signal.
  UpdateMoveButtons();
}

// Makes the ten cells of the grid: the number, six descriptions for columns 1 to 6, and three
// usage values. A node without a Search gets a default usage record instead of a null access.
void TfrmEditResult::FillRow(int row) {
  const TIndexTreeNode& node = *nodes_[static_cast<size_t>(row)];
  std::vector<std::string> cells = {" " + std::to_string(row + 1)};
  for (int column = 1; column <= 6; ++column) cells.push_back(StoredSearchDescription(node, column));
  const TUsageRecord usage = node.Search ? node.Search->Usage : TUsageRecord{};
  cells.insert(cells.end(), {UsageDateText(usage.FirstUsed), std::to_string(usage.UseCount), UsageDateText(usage.LastUsed)});
  SetRowCells(sgResultList, row, cells, false);
}

void TfrmEditResult::UpdateMoveButtons() {
  const int row = SelectedGridRow(sgResultList);
  // With three searches, row 0 can only move down, row 1 both ways and row 2 only up, since 2 + 1
  // < 3 fails. With no selection (-1) both buttons are off.
  btnMoveUp->setEnabled(row > 0);
  btnMoveDown->setEnabled(row >= 0 && row + 1 < static_cast<int>(nodes_.size()));
}

void TfrmEditResult::btnDeleteClick() {
  const int row = SelectedGridRow(sgResultList);
  if (row < 0 || row >= static_cast<int>(nodes_.size())) return;
  if (!ConfirmLibraryChange(Gbk("您确定要删除第“") + std::to_string(row + 1) + Gbk("”次检索结果吗？"))) return;
  // Freeing the node tells every window that shows its search to forget it.
  FreeTreeNode(nodes_[static_cast<size_t>(row)]);
  // The pointer dangles from here on, so it goes before the grid row does: removing the row can
  // signal a new current cell, and UpdateMoveButtons then relies on nodes_.size().
  nodes_.erase(nodes_.begin() + row);
  Modified = true;
  if (nodes_.empty()) {
    CloseWith(1);
    return;
  }
  sgResultList->removeRow(row);
  RenumberRows(sgResultList, row);
  UpdateMoveButtons();
}

void TfrmEditResult::btnClearClick() {
  if (!ConfirmLibraryChange(Gbk("您确定要删除所有检索结果吗？"))) return;
  // The tree may not exist yet. Freeing starts at the first child, so the root is not handed over
  // and SearchResultTree stays usable.
  if (SearchResultTree) FreeTreeNodes(SearchResultTree->FirstChild);
  nodes_.clear();
  Modified = true;
  CloseWith(1);
}

void TfrmEditResult::btnImportClick() {
  // Remembers which nodes were there, so that after a failure the added ones can be told apart by
  // address and freed. The earlier nodes stay the same objects, and pointers to them remain valid.
  const std::vector<TIndexTreeNode*> before = StoredSearches();
  if (ImportChosenLibraryFile("TORVA.SCH", Gbk("读入检索结果"), StoredSearchFileTypes, LoadSearchResultsFile)) {
    Modified = true;
    return;
  }
  // A file that breaks off halfway adds none of its searches.
  for (TIndexTreeNode* node : StoredSearches())
    if (std::find(before.begin(), before.end(), node) == before.end()) FreeTreeNode(node);
}

void TfrmEditResult::btnSaveClick() {
  SaveChosenLibraryFile("TORVA.SCH", Gbk("将检索结果保存到文件"), StoredSearchFileTypes, SaveSearchResultsFile, "检索结果信息");
}

void TfrmEditResult::MoveSelected(int step) {
  const int row = SelectedGridRow(sgResultList);
  const int other = row + step;
  if (row < 0 || other < 0 || other >= static_cast<int>(nodes_.size())) return;
  // Both directions come down to swapping a node with its successor: row 3 with step -1 and row 2
  // with step 1 both give upper = 2. A missing selection needs its own test above, because -1 + 1
  // would give the valid row 0.
  const int upper = std::min(row, other);
  SwapWithNextSearch(nodes_[static_cast<size_t>(upper)]);
  // The tree and nodes_ have to be swapped together, or the rows would show and delete the wrong
  // searches.
  std::swap(nodes_[static_cast<size_t>(upper)], nodes_[static_cast<size_t>(upper + 1)]);
  for (int r : {upper, upper + 1}) {
    FillRow(r);
    sgResultList->resizeRowToContents(r);
  }
  RenumberRows(sgResultList, upper);
  // The selection follows the moved search, so repeated clicks carry the same one further.
  sgResultList->selectRow(other);
  Modified = true;
  UpdateMoveButtons();
}

int EditSearchResults(THistoryTarget& target) {
  target.Index = -1;
  TfrmEditResult form;
  // This form has no way to choose an entry, so target.Index stays -1 and a result of 1 means that
  // something was modified.
  return RunListEditor(form, target);
}

// ---- Custom topics ---------------------------------------------------------------------------

TfrmEditCustom::TfrmEditCustom() : TLibraryDialog("frmEditCustom", "自定义项目编辑器", "自定义项目列表") {
  std::vector<std::string> kindTitles;
  for (TArticleState kind : KindsSwitchedOn()) kindTitles.push_back(" " + platform::GbkToUtf8(ItemKindTable[kind].Name).value_or("") + "数量");
  // titles holds pointers into the strings of kindTitles, so kindTitles must be complete before
  // this point and stay alive and unchanged until AddGrid has read them.
  std::vector<const char*> titles = {" 序号", " 项目名称", " 创建日期", " 访问次数", " 访问日期"};
  for (const std::string& title : kindTitles) titles.push_back(title.c_str());
  sgCustomList = AddGrid("sgCustomList", titles, true);
  ShowCellHints(sgCustomList, "自定义项目", true);
  btnRename = AddButton("btnRename", "&C更名", [this] { btnRenameClick(); });
  btnDelete = AddButton("btnDelete", "&D删除", [this] { btnDeleteClick(); });
  btnClear = AddButton("btnClear", "&R清除", [this] {
    if (!ConfirmLibraryChange(Gbk("您确定要删除所有的自定义项目吗？"))) return;
    CustomTopics.Clear();
    Modified = true;
    CloseWith(1);
  });
  btnImport = AddButton("btnImport", "&L导入", [this] { btnImportClick(); });
  btnImport->setToolTip(platform::FormText("从文件读取自定义项目信息"));
  btnSave = AddButton("btnSave", "&S另存", [this] { btnSaveClick(); });
  AddHelpButton(THelpTopic::CustomItems);
  btnClose = AddButton("btnClose", "&X关闭", [this] { CloseWith(1); });
  Finish();
}

// Used for the first fill by EditCustomTopics and again after an import; the constructor leaves
// the grid empty.
void TfrmEditCustom::FillGrid() {
  sgCustomList->setRowCount(0);
  for (int index = 0; index < CustomTopics.Count(); ++index)
    SetRowCells(sgCustomList, index, CustomTopicRowCells(index, index + 1), true);
  if (sgCustomList->rowCount() > 0) sgCustomList->selectRow(0);
}

void TfrmEditCustom::btnRenameClick() {
  const int row = SelectedGridRow(sgCustomList);
  if (row < 0 || row >= CustomTopics.Count()) return;
  // A reference into the global list: assigning to it renames the topic itself, while the input
  // box gets a copy that a cancel leaves without effect.
  std::string& current = CustomTopics.Topics[static_cast<size_t>(row)].Text;
  std::string name = current;
  if (ShowInputBox(Gbk("自定义项目更名"), GbkUtf8Concat("将自定义项目“", current, "”更名为："), name) != mrOk ||
      name == current)
    return;
  current = name;
  SetRowCells(sgCustomList, row, CustomTopicRowCells(row, row + 1), true);
  Modified = true;
}

void TfrmEditCustom::btnDeleteClick() {
  const int row = SelectedGridRow(sgCustomList);
  if (row < 0 || row >= CustomTopics.Count()) return;
  if (!ConfirmLibraryChange(GbkUtf8Concat("您确定要删除名为“", CustomTopics.Topics[static_cast<size_t>(row)].Text, "”的自定义项目吗？")))
    return;
  DeleteCustomTopic(row);
  Modified = true;
  // Deleting the last topic closes the dialog as changed; otherwise the grid loses the same row as
  // the list and the numbers below the gap are rewritten.
  if (CustomTopics.Count() == 0) {
    CloseWith(1);
    return;
  }
  sgCustomList->removeRow(row);
  RenumberRows(sgCustomList, row);
}

void TfrmEditCustom::btnImportClick() {
  // Taken before the loader touches the global list, and it has to be a deep copy: the item sets
  // must survive whatever the loader does to the originals.
  TCustomTopicList kept = CopyOfCustomTopics();
  if (ImportChosenLibraryFile("TORVA.CST", FromQString(btnImport->toolTip()), ItemListFileTypes, LoadCustomTopicsFile)) {
    FillGrid();
    return;
  }
  // Moved, because the topics own their item sets. Anything read before the failure is destroyed
  // by the assignment.
  CustomTopics = std::move(kept);
}

void TfrmEditCustom::btnSaveClick() {
  SaveChosenLibraryFile("TORVA.CST", Gbk("将当前自定义项目信息另存到文件"), ItemListFileTypes, SaveCustomTopicsFile, "自定义项目信息");
}

int EditCustomTopics(THistoryTarget& target) {
  target.Index = -1;
  TfrmEditCustom form;
  form.FillGrid();
  return RunListEditor(form, target);
}
