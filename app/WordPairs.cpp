/*
 * Edits the global word pair list through a grid that serves as a working copy. Loading copies the
 * list into the grid, and storing checks the rows and replaces the list as a whole. Modified
 * records whether the user has changed a pair; it decides whether OK stores anything and whether
 * closing asks first. Programmatic grid changes run with signals blocked, so that the handlers
 * setting Modified see only the user's typing.
 */
#include "app/WordPairs.h"

#include "app/LibraryData.h"
#include "app/RunModal.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "platform/GbkText.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

using platform::FormText;
using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

std::string WordCell(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? FromQString(item->text()) : std::string();
}

}  // namespace

TfrmEditChinList::TfrmEditChinList() : TLibraryDialog("frmEditChinList", "汉字词表编辑器", "汉字词表") {
  EscapeResult = 2;
  sgChineseList = AddGrid("sgChineseList", {" 序号", " 简体词", " 繁体词"}, true);
  sgChineseList->setSelectionBehavior(QAbstractItemView::SelectItems);
  sgChineseList->setEditTriggers(QAbstractItemView::AllEditTriggers);
  sgChineseList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // The first column leaves the stretch mode set for all columns, since a stretched section would
  // ignore the width of 44 given next.
  sgChineseList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
  sgChineseList->setColumnWidth(0, 44);
  ShowCellHints(sgChineseList, "号词组", false);
  btnAppend = AddButton("btnAppend", "&A添加", [this] { btnAppendClick(); });
  btnDelete = AddButton("btnDelete", "&D删除", [this] { btnDeleteClick(); });
  btnImport = AddButton("btnImport", "&L导入", [this] { btnImportClick(); });
  btnImport->setToolTip(FormText("从文件读取汉字词表"));
  btnSave = AddButton("btnSave", "&S另存", [this] { btnSaveClick(); });
  btnOkay = AddButton("btnOkay", "&O确定", [this] { btnOkayClick(); });
  btnOkay->setDefault(true);
  AddHelpButton(THelpTopic::WordPairList);
  btnCancel = AddButton("btnCancel", "&X放弃", [this] { CloseWith(2); });
  Finish();
  // Remembers the text a cell had on entry, so that the change handler can tell a real edit from
  // an unchanged one.
  connect(sgChineseList, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    const QTableWidgetItem* item = sgChineseList->item(row, column);
    enteredText_ = item ? item->text() : QString();
  });
  connect(sgChineseList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() > 0 && item->text() != enteredText_) Modified = true;
    enteredText_ = item->text();
  });
  FillGrid();
}

void TfrmEditChinList::FillGrid() {
  const QSignalBlocker quiet(sgChineseList);
  sgChineseList->setRowCount(0);
  const int count = WordPairs.Count();
  for (int row = 0; row < count; ++row)
    SetRowCells(sgChineseList, row, {std::to_string(row + 1), WordPairs[row].Simplified, WordPairs[row].Traditional}, false);
  // An empty list still shows one blank row, which leaves a cell to type in and gives the item
  // access below a valid target.
  if (count == 0) SetRowCells(sgChineseList, 0, {"1", "", ""}, false);
  WordRows = sgChineseList->rowCount();
  sgChineseList->setCurrentCell(0, 1);
  // Set by hand because the blocked signals also silence currentCellChanged.
  enteredText_ = sgChineseList->item(0, 1)->text();
}

void TfrmEditChinList::btnAppendClick() {
  ++WordRows;
  // After the only row was deleted, WordRows is 0 while one blank row remains: it rises to 1, no
  // row is added and the blank one is reused.
  if (sgChineseList->rowCount() < WordRows) {
    const QSignalBlocker quiet(sgChineseList);
    SetRowCells(sgChineseList, WordRows - 1, {std::to_string(WordRows), "", ""}, false);
  }
  sgChineseList->setCurrentCell(WordRows - 1, 1);
  sgChineseList->setFocus();
}

void TfrmEditChinList::btnDeleteClick() {
  const int row = sgChineseList->currentRow();
  if (row < 0 || WordRows == 0) return;
  const std::string simplified = WordCell(sgChineseList, row, 1);
  std::string both = simplified + WordCell(sgChineseList, row, 2);
  std::erase(both, ' ');
  // A row holding nothing but spaces goes without a question and does not count as a change.
  if (!both.empty()) {
    if (!ConfirmLibraryChange(Gbk("您确定要删除“") + simplified + Gbk("”及其关联的汉字（词组）吗？"))) return;
    Modified = true;
  }
  const QSignalBlocker quiet(sgChineseList);
  --WordRows;
  if (WordRows > 0) {
    sgChineseList->removeRow(row);
    // Rows below move up and are renumbered: deleting the second of four turns old 3 and 4 into 2
    // and 3.
    for (int r = row; r < sgChineseList->rowCount(); ++r)
      sgChineseList->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
  } else {
    SetRowCells(sgChineseList, 0, {"1", "", ""}, false);
  }
  sgChineseList->setFocus();
}

bool TfrmEditChinList::StoreGrid() {
  std::vector<TChineseInfo> pairs;
  for (int row = 0; row < sgChineseList->rowCount(); ++row) {
    const std::string simplified = WordCell(sgChineseList, row, 1);
    const std::string traditional = WordCell(sgChineseList, row, 2);
    const TWordPairFault fault = CheckWordPair(simplified, traditional);
    if (fault == wpValid) {
      pairs.push_back({static_cast<uint8_t>(simplified.size()), simplified, traditional});
      continue;
    }
    // Ignore drops just this row: with the second of three faulty, the first and third are stored.
    // Otherwise the global list stays untouched and the faulty row is selected.
    if (ShowMessageBox(WordPairFaultText(fault) + Gbk("。"), mtError, mbRetry | mbIgnore) == mrIgnore) continue;
    sgChineseList->setCurrentCell(row, 1);
    sgChineseList->setFocus();
    return false;
  }
  WordPairs.Assign(std::move(pairs));
  return true;
}

void TfrmEditChinList::btnOkayClick() {
  if (!Modified) CloseWith(5);
  else if (StoreGrid()) CloseWith(1);
}

void TfrmEditChinList::btnImportClick() {
  // The copy puts the list back when the import does not succeed.
  const TChineseList kept = WordPairs;
  if (ImportChosenLibraryFile("TORVA.CHN", FromQString(btnImport->toolTip()), WordPairFileTypes, LoadChineseListFile)) FillGrid();
  else WordPairs = kept;
}

void TfrmEditChinList::btnSaveClick() {
  std::string file = "TORVA.CHN";
  // The file is chosen first, so cancelling there leaves the global list as it was. Once stored,
  // the list stays replaced even if the dialog is later abandoned.
  if (ChooseLibraryFile(true, Gbk("另存到文件"), WordPairFileTypes, file) && StoreGrid())
    SaveLibraryFile(file, SaveChineseListFile, WriteFailureText("汉字词表数据", file));
}

void TfrmEditChinList::closeEvent(QCloseEvent* event) {
  const int result = ModalResult(this);
  // Results 1 and 5 come from OK, which has already dealt with changes. With other results a
  // refusal keeps the dialog open and the grid intact.
  if (result != 1 && result != 5 && Modified &&
      !ConfirmLibraryChange(Gbk("您已经修改了汉字词表的内容，您确定要放弃这些修改吗？"))) {
    event->ignore();
    sgChineseList->setFocus();
    return;
  }
  TLibraryDialog::closeEvent(event);
}

int EditChineseWordList() {
  TfrmEditChinList form;
  return runModal(&form);
}
