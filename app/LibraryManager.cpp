/*
 * Runs a modal window in which the user sees the size of each library category, opens its editor
 * or marks it for clearing. HistoryCategories supplies the names, counters and editors, and grid
 * row n stands for Items[n] throughout, so the handlers get from the current row straight to the
 * item. A mark clears nothing by itself: ClearMarks gathers the marks into a bit set that
 * ManageHistory hands to its caller. The editors write to the same target the caller passed in,
 * and an entry chosen in one of them closes this window as well.
 */
#include "app/LibraryManager.h"

#include "app/ArticleNotes.h"
#include "app/LibraryForms.h"
#include "app/ListEditors.h"
#include "app/RunModal.h"
#include "app/SearchServices.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using platform::FormText;
using platform::Gbk;
using platform::ToQString;

THistoryItemPropList HistoryCategories() {
  // SearchServices() is called when the editor is opened, not when the table is built.
  auto related = [](THistoryTarget& target) { return SearchServices().EditRelatedWords(target); };
  return {{{Gbk("阅读历史"), 0, hcReadingHistory, CountReadingHistory, ViewReadingHistory},
           {Gbk("检索词组"), 0, hcSearchWords, CountSearchWordGroups, EditSearchWordGroups},
           {Gbk("阅读书签"), 0, hcBookmarks, CountBookmarks, EditBookmarks},
           {Gbk("检索结果"), 0, hcStoredSearches, CountStoredSearches, EditSearchResults},
           {Gbk("关联词组"), 0, hcRelatedWords, CountRelatedWords, related},
           {Gbk("自定义类"), 0, hcCustomTopics, CountCustomTopics, EditCustomTopics},
           {Gbk("文章批注"), 0, hcArticleNotes, CountArticleNotes, EditArticleNotes}}};
}

TfrmHistoryManager::TfrmHistoryManager(THistoryTarget& target) : Items(HistoryCategories()), target_(target) {
  setObjectName("frmHistoryManager");
  setWindowTitle(FormText("历史记录管理器"));
  auto* column = new QVBoxLayout(this);
  sgHistoryItems = new QTableWidget(HistoryCategoryCount, 4, this);
  sgHistoryItems->setObjectName("sgHistoryItems");
  QStringList titles;
  for (const char* title : {" 序号", " 项目名称", " 条目数量", " 清除"}) titles << FormText(title);
  sgHistoryItems->setHorizontalHeaderLabels(titles);
  sgHistoryItems->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
  sgHistoryItems->verticalHeader()->setVisible(false);
  sgHistoryItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgHistoryItems->setSelectionMode(QAbstractItemView::SingleSelection);
  sgHistoryItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgHistoryItems->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll bars are off, so the table has to be exactly large enough for its content: 44 + 110
  // + 80 + 56 plus 4 for the frame gives a width of 294, and the height is summed from the header
  // and the rows in the same way.
  const int widths[] = {44, 110, 80, 56};
  int width = 4, height = sgHistoryItems->horizontalHeader()->sizeHint().height() + 4;
  for (int c = 0; c < 4; ++c) {
    sgHistoryItems->setColumnWidth(c, widths[c]);
    width += widths[c];
  }
  for (int r = 0; r < HistoryCategoryCount; ++r) height += sgHistoryItems->rowHeight(r);
  sgHistoryItems->setFixedSize(width, height);
  column->addWidget(sgHistoryItems);
  auto* row = new QHBoxLayout;
  auto button = [this, row](const char* name, const char* caption) { return NewDialogButton(this, row, name, caption); };
  btnClear = button("btnClear", "&R清除");
  btnView = button("btnView", "&V浏览");
  btnOkay = button("btnOkay", "&O确定");
  btnHelp = button("btnHelp", "&H帮助");
  btnCancel = button("btnCancel", "&X放弃");
  btnOkay->setDefault(true);
  column->addLayout(row);
  ConnectHelp(this, btnHelp, THelpTopic::HistoryManager);
  connect(btnClear, &QPushButton::clicked, this, &TfrmHistoryManager::btnClearClick);
  connect(btnView, &QPushButton::clicked, this, &TfrmHistoryManager::btnViewClick);
  // ManageHistory takes only 1 as acceptance; whatever else ends the window, this button's 2
  // included, counts as abandoned.
  connect(btnOkay, &QPushButton::clicked, this, [this] { SetModalResult(this, 1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(this, 2); });
  connect(sgHistoryItems, &QTableWidget::cellClicked, this, &TfrmHistoryManager::SelectCell);

  for (int index = 0; index < HistoryCategoryCount; ++index) {
    sgHistoryItems->setItem(index, 0, new QTableWidgetItem(QString(" %1").arg(index + 1)));
    sgHistoryItems->setItem(index, 1, new QTableWidgetItem(ToQString(" " + Items[static_cast<size_t>(index)].Name)));
    WriteCountCell(index);
    WriteClearCell(index);
  }
  sgHistoryItems->setCurrentCell(0, 0);
  btnView->setEnabled(Items[0].Count() > 0);
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
  // The size is frozen last, because the hint depends on the cells, the converted texts and the
  // skin set before it.
  setFixedSize(sizeHint());
}

// Falls back to row 0 when the grid has no current row (-1), so the result can index Items without
// a further check.
int TfrmHistoryManager::SelectedIndex() const {
  const int row = sgHistoryItems->currentRow();
  return row >= 0 && row < HistoryCategoryCount ? row : 0;
}

// Calls the counter anew each time, so it has to run again after an editor has changed the list.
// The grid owns its items and deletes the one that setItem replaces.
void TfrmHistoryManager::WriteCountCell(int index) {
  sgHistoryItems->setItem(index, 2, new QTableWidgetItem(QString(" %1").arg(Items[static_cast<size_t>(index)].Count())));
}

void TfrmHistoryManager::WriteClearCell(int index) {
  sgHistoryItems->setItem(index, 3, new QTableWidgetItem(ToQString(" " + YesNoTexts[Items[static_cast<size_t>(index)].Clear != 0 ? 1 : 0])));
}

// A click in column 3 flips the mark, but only for a category that has entries; a click in another
// column just brings the buttons in line with the clicked row.
void TfrmHistoryManager::SelectCell(int row, int column) {
  if (row < 0 || row >= HistoryCategoryCount) return;
  THistoryItemProperty& item = Items[static_cast<size_t>(row)];
  const bool any = item.Count() > 0;
  if (column == 3 && any) {
    item.Clear ^= 1;
    WriteClearCell(row);
  }
  btnClear->setEnabled(any);
  btnView->setEnabled(any);
}

void TfrmHistoryManager::btnClearClick() {
  const int index = SelectedIndex();
  Items[static_cast<size_t>(index)].Clear ^= 1;
  WriteClearCell(index);
}

// The order matters: the editor may shorten the list, so the count is read again before the button
// state and the chosen index are judged by it.
void TfrmHistoryManager::btnViewClick() {
  const int index = SelectedIndex();
  THistoryItemProperty& item = Items[static_cast<size_t>(index)];
  // An editor also returns 1 when an entry was merely chosen for opening, so that category is
  // reported as changed too. A Bit of 2 adds 1 << 2 = 4 to the set.
  if (item.Editor(target_) == 1) Changed |= static_cast<THistorySet>(1u << item.Bit);
  WriteCountCell(index);
  const int count = item.Count();
  btnView->setEnabled(count > 0);
  // An Index of 0 or more means that the editor was left by choosing an entry. The category is
  // stored with it, since the index alone does not tell which list it belongs to.
  if (target_.Index >= 0 && target_.Index < count) {
    target_.Category = item.Bit;
    SetModalResult(this, 1);
  }
}

THistorySet TfrmHistoryManager::ClearMarks() const {
  THistorySet marks = 0;
  for (const THistoryItemProperty& item : Items)
    if (item.Clear) marks |= static_cast<THistorySet>(1u << item.Bit);
  return marks;
}

int ManageHistory(THistorySet& clearSet, THistorySet& changedSet, THistoryTarget& target) {
  clearSet = 0;
  changedSet = 0;
  // Reset first, so that an index left from an earlier call is not taken for a choice made in this
  // one.
  target.Index = -1;
  TfrmHistoryManager form(target);
  const int result = runModal(&form) == 1 ? 1 : 2;
  changedSet = form.Changed;
  if (result == 1) clearSet = form.ClearMarks();
  return result;
}
