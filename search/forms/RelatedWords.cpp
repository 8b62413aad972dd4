/*
 * Edits the global RelatedWords list through a grid of number, source, related and excluded words.
 * LoadGrid fills the grid from the list and StoreGrid checks the rows and writes them back, so
 * typed text reaches the list only through OK or an export. The Changed flag decides whether OK
 * stores and whether abandoning asks first. SetRow and NumberRows fill cells with the grid's
 * signals blocked, so that filling does not count as an edit.
 */
#include "search/forms/RelatedWords.h"

#include "dataaccess/forms/FileDialogs.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "search/forms/EditText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

using platform::FormText;

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int kDataFormat = 15, kDictionaryFormat = 17;  // 数据 (dat), 字典词典 (dic)
// Each title begins with a space, which EditWordCell cuts off with substr(1); a title without it
// would lose part of its first character there.
const char* const kColumnTitles[] = {" 序号", " 原词", " 联想词", " 排他词"};

// A missing item reads as empty text, also for row or column -1, which LoadGrid relies on when no
// cell is current.
std::string Cell(const QTableWidget& grid, int row, int column) {
  const QTableWidgetItem* item = grid.item(row, column);
  return item ? FromQString(item->text()) : std::string();
}

// Column 0 is left out because it holds the row number; cells of spaces alone count as blank.
bool RowIsBlank(const QTableWidget& grid, int row) {
  for (int column = 1; column <= 3; ++column)
    if (Cell(grid, row, column).find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

}  // namespace

TfrmEditRelated::TfrmEditRelated(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmEditRelated"));
  setWindowTitle(FormText("关联词组编辑器"));
  resize(640, 420);
  gbRelatedWords = new QGroupBox(FormText("关联词组"), this);
  sgRelatedWords = new QTableWidget(0, 4, gbRelatedWords);
  QStringList titles;
  for (const char* title : kColumnTitles) titles << ShownInScript(Gbk(title));
  sgRelatedWords->setHorizontalHeaderLabels(titles);
  sgRelatedWords->verticalHeader()->setVisible(false);
  sgRelatedWords->verticalHeader()->setDefaultSectionSize(18);
  // Without mouse tracking cellEntered would fire only while a button is held, and the cell hints
  // would not follow the pointer.
  sgRelatedWords->setMouseTracking(true);
  // Double click is not among the triggers because cellDoubleClicked handles it: the source word
  // is edited in place, the word lists in the text editor.
  sgRelatedWords->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::SelectedClicked);
  sgRelatedWords->setColumnWidth(0, 40);
  pnlButtons = new QWidget(this);
  auto* row = new QHBoxLayout(pnlButtons);
  row->setContentsMargins(0, 0, 0, 0);
  auto button = [this, row](const char* caption, const char* hint) {
    auto* b = new QPushButton(FormText(caption), pnlButtons);
    if (hint) b->setToolTip(FormText(hint));
    row->addWidget(b);
    return b;
  };
  btnAppend = button("&A添加", nullptr);
  btnDelete = button("&D删除", nullptr);
  btnOKay = button("&O确定", "保存结果并退出编辑器");
  btnCancel = button("&X放弃", nullptr);
  btnReadFromFile = button("&L导入", "从文件读取关联词组");
  btnSaveToFile = button("&S另存", "将关联词组信息另存到文件");
  btnHelp = button("&H帮助", nullptr);
  btnOKay->setDefault(true);
  ConnectHelp(this, btnHelp, THelpTopic::RelatedWords);
  connect(btnAppend, &QPushButton::clicked, this, &TfrmEditRelated::btnAppendClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmEditRelated::btnDeleteClick);
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  const uint32_t formats = uint32_t{1} << kDataFormat | uint32_t{1} << kDictionaryFormat;
  connect(btnReadFromFile, &QPushButton::clicked, this, [this, formats] {
    std::string file = "TORVA.DIC";
    if (SelectOpenFile(FromQString(btnReadFromFile->toolTip()), formats, file) && !file.empty()) ImportFile(file);
  });
  connect(btnSaveToFile, &QPushButton::clicked, this, [this, formats] {
    std::string file = "TORVA.DIC";
    if (SelectSaveFile(FromQString(btnSaveToFile->toolTip()), formats, file) && !file.empty()) ExportFile(file);
  });
  // Remembers the text a cell had when it became current, for itemChanged to compare with.
  connect(sgRelatedWords, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    enteredText_ = ToQString(Cell(*sgRelatedWords, row, column));
  });
  connect(sgRelatedWords, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Only a different text in the current row's word columns counts as an edit; closing an inline
    // editor with the same text leaves Changed alone.
    if (item->column() > 0 && item->row() == sgRelatedWords->currentRow() && item->text() != enteredText_) {
      Changed = true;
      enteredText_ = item->text();
    }
  });
  connect(sgRelatedWords, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    if (column >= 2) EditWordCell(row, column);
    else if (column == 1) sgRelatedWords->editItem(sgRelatedWords->item(row, column));
  });
  connect(sgRelatedWords, &QTableWidget::cellEntered, this, [this](int row, int column) {
    // Pointing at the source word of the first row shows "第1号词组的 原词:" and the word; column 0 shows
    // just the part up to 词组.
    std::string hint = "第" + std::to_string(row + 1) + "号词组";
    QString text = ShownInScript(Gbk(hint.c_str()));
    if (column > 0) {
      text += ShownInScript(Gbk("的") + Gbk(kColumnTitles[column]) + ":") +
              ToQString(Cell(*sgRelatedWords, row, column));
    }
    sgRelatedWords->setToolTip(text);
    QToolTip::showText(QCursor::pos(), text, sgRelatedWords);
  });
  LoadGrid();
}

void TfrmEditRelated::SetRow(int row, const TRelatedWordRow& cells) {
  // Blocks the grid's own signals, so itemChanged does not run for these items. The grid owns the
  // new items and deletes those they replace.
  const QSignalBlocker quiet(sgRelatedWords);
  const std::string texts[] = {cells.Source, cells.Related, cells.Excluded};
  for (int column = 1; column <= 3; ++column)
    sgRelatedWords->setItem(row, column, new QTableWidgetItem(ToQString(texts[column - 1])));
}

// Numbers all rows afresh, so it has to follow each change in the number of rows. The number cells
// are enabled only, which makes them neither editable nor selectable.
void TfrmEditRelated::NumberRows() {
  const QSignalBlocker quiet(sgRelatedWords);
  for (int row = 0; row < sgRelatedWords->rowCount(); ++row) {
    auto* number = new QTableWidgetItem(QString::number(row + 1));
    number->setFlags(Qt::ItemIsEnabled);
    sgRelatedWords->setItem(row, 0, number);
  }
}

void TfrmEditRelated::LoadGrid() {
  sgRelatedWords->setRowCount(std::max<int>(1, static_cast<int>(RelatedWords.size())));
  for (int row = 0; row < sgRelatedWords->rowCount(); ++row)
    SetRow(row, row < static_cast<int>(RelatedWords.size()) ? RowOfRelatedWord(RelatedWords[row]) : TRelatedWordRow{});
  NumberRows();
  // Refilling may leave the same cell current, and then no currentCellChanged comes, so the
  // remembered text is renewed here.
  enteredText_ = ToQString(Cell(*sgRelatedWords, sgRelatedWords->currentRow(), sgRelatedWords->currentColumn()));
}

std::vector<TRelatedWordRow> TfrmEditRelated::GridRows() const {
  std::vector<TRelatedWordRow> rows;
  for (int row = 0; row < sgRelatedWords->rowCount(); ++row)
    rows.push_back({Cell(*sgRelatedWords, row, 1), Cell(*sgRelatedWords, row, 2), Cell(*sgRelatedWords, row, 3)});
  return rows;
}

bool TfrmEditRelated::StoreGrid() {
  // Good rows gather in a separate list that replaces RelatedWords only at the end, so Retry at a
  // later row leaves the old groups whole. With three rows and the second ignored, the list gets
  // rows one and three while the grid still shows all three.
  TRelatedWordList stored;
  const std::vector<TRelatedWordRow> rows = GridRows();
  for (size_t row = 0; row < rows.size(); ++row) {
    const TRelatedRowFault fault = CheckRelatedWordRow(rows[row]);
    if (fault == TRelatedRowFault::None) {
      stored.push_back(RelatedWordOfRow(rows[row]));
      continue;
    }
    if (ShowMessageBox(RelatedRowFaultText(fault), mtError, mbRetry | mbIgnore) == mrRetry) {
      sgRelatedWords->setCurrentCell(static_cast<int>(row), 1);
      sgRelatedWords->setFocus();
      return false;
    }
  }
  RelatedWords = std::move(stored);
  return true;
}

void TfrmEditRelated::btnAppendClick() {
  const int row = sgRelatedWords->rowCount();
  sgRelatedWords->setRowCount(row + 1);
  // The cells must exist before the row becomes current, since editing a cell by double click uses
  // its item. Adding an empty row does not set Changed; typing into it does.
  SetRow(row, {});
  NumberRows();
  sgRelatedWords->setCurrentCell(row, 1);
  sgRelatedWords->setFocus();
}

void TfrmEditRelated::btnDeleteClick() {
  const int row = sgRelatedWords->currentRow();
  if (row < 0) return;
  // A blank row goes without a question and without counting as a change.
  if (!RowIsBlank(*sgRelatedWords, row)) {
    const std::string question = Gbk("您确定要删除“") + Cell(*sgRelatedWords, row, 1) + Gbk("”及其所有关联词（组）吗？");
    if (ShowMessageBox(question, mtConfirmation, mbYes | mbNo) != mrYes) {
      sgRelatedWords->setFocus();
      return;
    }
    Changed = true;
  }
  // The last remaining row is emptied instead of removed, so the grid keeps at least one row to
  // type in.
  if (sgRelatedWords->rowCount() > 1) {
    sgRelatedWords->removeRow(row);
    NumberRows();
  } else {
    SetRow(0, {});
  }
  sgRelatedWords->setFocus();
}

void TfrmEditRelated::EditWordCell(int row, int column) {
  if (row < 0 || column < 2 || column > 3) return;
  std::string words = Cell(*sgRelatedWords, row, column);
  std::string lines;
  for (const std::string& word : SplitWordList(words)) lines += word + "\r\n";
  const std::string title = Gbk(kColumnTitles[column]).substr(1);
  const std::string caption = Gbk("编辑“") + Cell(*sgRelatedWords, row, 1) + Gbk("”的“") + title + Gbk("”");
  if (ShowTextEditor(caption, lines) != 1) return;
  std::string joined;
  // Joins the edited lines with semicolons: "a", CRLF, "b" becomes "a;b", and a CRLF after the
  // last word leaves a closing semicolon, "a;b;". An empty line yields two semicolons in a row.
  for (size_t at = 0; at < lines.size();) {
    const size_t end = lines.find("\r\n", at);
    joined += lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) break;
    joined += ";";
    at = end + 2;
  }
  // The cell is made current before its text is set: itemChanged ignores other rows, and
  // enteredText_ must hold this cell's old text for the new one to be seen as a change.
  sgRelatedWords->setCurrentCell(row, column);
  sgRelatedWords->item(row, column)->setText(ToQString(joined));
}

void TfrmEditRelated::ImportFile(const std::string& gbkFile) {
  // The copy restores the list when loading fails. The grid is refilled only on success, so a
  // failed import also keeps what was typed.
  const TRelatedWordList before = RelatedWords;
  if (LoadRelatedWordsFile(gbkFile))
    LoadGrid();
  else
    RelatedWords = before;
}

bool TfrmEditRelated::ExportFile(const std::string& gbkFile) {
  // The file is written from RelatedWords, not from the grid, so the grid is stored first; Retry
  // on a faulty row ends the export before anything is written, and ignored rows are absent from
  // the file.
  if (!StoreGrid()) return false;
  if (SaveRelatedWordsFile(gbkFile)) return true;
  ShowMessageBox(Gbk("关联词组数据不能被写入到文件“") + gbkFile + Gbk("”，可能是磁盘满了或者您没有写入的权限。"), mtError,
                 mbOK);
  return false;
}

// Both buttons and reject end here. Returning without QDialog::done keeps the form open, as
// happens after Retry in StoreGrid or when the user declines to abandon changes.
void TfrmEditRelated::done(int result) {
  if (result == 1) {
    if (!Changed) result = 5;
    else if (!StoreGrid()) return;
  } else if (Changed) {
    const std::string question = Gbk("您已经修改了关联词（组）的内容，您确定要放弃这些修改吗？");
    if (ShowMessageBox(question, mtConfirmation, mbYes | mbNo) != mrYes) {
      sgRelatedWords->setFocus();
      return;
    }
  }
  QDialog::done(result);
}

// Escape and the window's close button arrive here, so they ask about changes like the cancel
// button and give 2 instead of QDialog's usual 0.
void TfrmEditRelated::reject() { done(2); }

void TfrmEditRelated::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int w = width(), h = height();
  const int buttonsWidth = pnlButtons->sizeHint().width();
  pnlButtons->setGeometry((w - buttonsWidth) / 2, h - 33, buttonsWidth, 30);
  gbRelatedWords->setGeometry(8, 8, w - 19, h - 52);
  sgRelatedWords->setGeometry(8, 24, gbRelatedWords->width() - 16, gbRelatedWords->height() - 32);
  // The width left beside the number column and 27 spare pixels is split 1:2:2. A form 640 wide
  // has a grid of 605; with the number column at 40 that leaves 538, so the columns get 107, 214
  // and 214. The grid's geometry must be set first, as its width is read here.
  const int x = static_cast<int>((sgRelatedWords->width() - sgRelatedWords->columnWidth(0) - 27) * 0.2);
  sgRelatedWords->setColumnWidth(1, x);
  sgRelatedWords->setColumnWidth(2, 2 * x);
  sgRelatedWords->setColumnWidth(3, 2 * x);
}

int EditRelatedWords() {
  TfrmEditRelated form;
  return form.exec();
}
