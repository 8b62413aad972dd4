/*
 * Lists the active data groups in a table and lets the user mark those to work with. The vectors
 * ids_ and marks_ run parallel to the table rows and hold the real state; the cells only display
 * it. Load fills all three and applies the caller's earlier choice, after which marks change
 * through ToggleRow, reached by a click in the mark column or by the select and unselect buttons.
 * ShowButtons keeps whichever of those two buttons fits the current row visible. SelectDataGroups
 * replaces the caller's list when the dialog ends with 1.
 */
#include "search/forms/SelectGroup.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/StructureTables.h"
#include "foundation/WinShell.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "search/forms/PickerParts.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int kMarkColumn = 1;
constexpr int kPathColumn = 6;
// Covers the columns before the path, which has no entry because FitColumns gives it the remaining
// width. From column 2 on these are also the least widths.
constexpr int kColumnWidths[] = {32, 32, 60, 100, 100, 100};

// Every cell of the grid reads with a blank in front.
QTableWidgetItem* NewCell(const std::string& text) {
  auto* cell = new QTableWidgetItem(ToQString(" " + text));
  // Leaving out the editable flag keeps the cell read-only.
  cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return cell;
}

}  // namespace

TfrmSelectGroup::TfrmSelectGroup(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSelectGroup");
  setWindowTitle(FormText("选择操作数据"));
  setToolTip(FormText("选择操作数据"));

  gbDataInfo = new QGroupBox(FormText("可用数据信息"), this);
  gbDataInfo->setObjectName("gbDataInfo");
  gbDataInfo->setToolTip(FormText("目前系统中可用的数据组信息"));
  sgDataInfo = new QTableWidget(0, 7, gbDataInfo);
  sgDataInfo->setObjectName("sgDataInfo");
  sgDataInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgDataInfo->setSelectionMode(QAbstractItemView::SingleSelection);
  sgDataInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgDataInfo->verticalHeader()->hide();
  sgDataInfo->setWordWrap(false);
  sgDataInfo->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  sgDataInfo->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QStringList headers;
  for (const char* title : {"序号", "选择", "名称", "起始日期", "终止日期", "数据内容", "文件路径"})
    headers << ToQString(" " + ConvertText(Gbk(title), csSimplified));
  sgDataInfo->setHorizontalHeaderLabels(headers);
  for (int column = 0; column < kPathColumn; ++column) sgDataInfo->setColumnWidth(column, kColumnWidths[column]);

  btnSelect = NewPickerButton(this, "btnSelect", "&S选择", "选择当前行所代表的数据组");
  // Shares its accelerator with the select button. Since one of the two is hidden at a time, the
  // same key marks and unmarks the current row.
  btnUnSelect = NewPickerButton(this, "btnUnSelect", "&S剔除", "不选择当前行所代表的数据组");
  btnOKay = NewPickerButton(this, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnHelp = NewPickerButton(this, "btnHelp", "&H帮助");
  btnCancel = NewPickerButton(this, "btnCancel", "&X放弃");
  btnUnSelect->hide();

  // Both signals are needed: a click on the row that is already current changes no current cell,
  // and moving with the keyboard sends no click.
  connect(sgDataInfo, &QTableWidget::cellClicked, this, [this](int row, int column) { SelectCell(row, column); });
  connect(sgDataInfo, &QTableWidget::currentCellChanged, this, [this](int row) { ShowButtons(row); });
  connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
  connect(btnUnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::ContentChoice);
  // The grid's own width settles after the dialog's: the path column follows the grid.
  sgDataInfo->viewport()->installEventFilter(this);

  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
  setMinimumWidth(600);
  ScaleConstraints(this);
  // Reads the minimum width after ScaleConstraints, so the opening width respects the limit that
  // call leaves.
  resize(std::max(531, minimumWidth()), 254);
}

void TfrmSelectGroup::Load(const TIntegerList& groupIds) {
  ids_.clear();
  // An active id without a group entry is dropped, because the loop below uses the result of
  // FindGroupById directly as an index into Items.
  for (int32_t id : InstalledGroups.ActiveIds)
    if (FindGroupById(id) >= 0) ids_.push_back(id);
  // One cleared mark per row, matching the first of YesNoTexts written into the mark column below.
  marks_.assign(ids_.size(), 0);
  sgDataInfo->setRowCount(static_cast<int>(ids_.size()));
  for (int row = 0; row < static_cast<int>(ids_.size()); ++row) {
    const TDataGroupInfo& group = InstalledGroups.Items[size_t(FindGroupById(ids_[size_t(row)]))];
    sgDataInfo->setItem(row, 0, NewCell(std::to_string(row + 1)));
    sgDataInfo->setItem(row, kMarkColumn, NewCell(YesNoTexts[0]));
    // The placeholder for an unnamed group is shown as a blank name.
    sgDataInfo->setItem(row, 2, NewCell(group.Name == Gbk("<未命名>") ? std::string() : group.Name));
    sgDataInfo->setItem(row, 3, NewCell(group.FirstDate));
    sgDataInfo->setItem(row, 4, NewCell(group.LastDate));
    sgDataInfo->setItem(row, 5, NewCell(DescribeDataFiles(group.FileMask)));
    sgDataInfo->setItem(row, kPathColumn, NewCell(group.Folder));
  }
  for (int32_t id : groupIds) {
    const auto at = std::find(ids_.begin(), ids_.end(), id);
    // ToggleRow flips a mark, so an id that occurs twice in groupIds would be unmarked again
    // without the test. Ids that are not listed are passed over and do not come back from
    // MarkedIds. The rows must have their cells by now, as ToggleRow writes into them.
    if (at != ids_.end() && !marks_[size_t(at - ids_.begin())]) ToggleRow(int(at - ids_.begin()));
  }
  if (!ids_.empty()) sgDataInfo->setCurrentCell(0, 0);
  // With an empty table no cell becomes current and no signal comes, so the buttons are set here
  // as well.
  ShowButtons(sgDataInfo->currentRow());
  FitColumns();
}

bool TfrmSelectGroup::eventFilter(QObject* watched, QEvent* event) {
  // Only watches the event: it still goes on to the base class, and the grid handles its resize as
  // usual.
  if (watched == sgDataInfo->viewport() && event->type() == QEvent::Resize) FitColumns();
  return QDialog::eventFilter(watched, event);
}

void TfrmSelectGroup::FitColumns() {
  // The name, dates and contents are shown whole; the path takes the width that is left.
  for (int column = 2; column < kPathColumn; ++column) {
    sgDataInfo->resizeColumnToContents(column);
    // Fitting to the contents may widen a column but does not take it below its width in the table
    // above.
    sgDataInfo->setColumnWidth(column, std::max(sgDataInfo->columnWidth(column), kColumnWidths[column]));
  }
  int used = 0;
  for (int column = 0; column < kPathColumn; ++column) used += sgDataInfo->columnWidth(column);
  // With the first six columns at their least widths, 424 in all, a viewport of 560 leaves 136 for
  // the path. The floor of 32 keeps the column visible when nothing is left.
  sgDataInfo->setColumnWidth(kPathColumn, std::max(32, sgDataInfo->viewport()->width() - used));
}

// The ids come out in row order, not in the order the caller passed them.
TIntegerList TfrmSelectGroup::MarkedIds() const {
  TIntegerList ids;
  for (size_t row = 0; row < ids_.size(); ++row)
    if (marks_[row]) ids.push_back(ids_[row]);
  return ids;
}

// Does not check the row; callers make sure it is in range. The text gets the same leading blank
// as NewCell gives.
void TfrmSelectGroup::ToggleRow(int row) {
  marks_[size_t(row)] = !marks_[size_t(row)];
  sgDataInfo->item(row, kMarkColumn)->setText(ToQString(" " + YesNoTexts[marks_[size_t(row)]]));
}

void TfrmSelectGroup::ShowButtons(int row) {
  // A row of -1, meaning no current cell, counts as unmarked and shows the select button.
  const bool marked = row >= 0 && row < static_cast<int>(marks_.size()) && marks_[size_t(row)];
  btnUnSelect->setVisible(marked);
  btnSelect->setVisible(!marked);
}

void TfrmSelectGroup::SelectCell(int row, int column) {
  if (row < 0 || row >= static_cast<int>(ids_.size())) return;
  // A click in another column just moves to the row and leaves its mark alone.
  if (column == kMarkColumn) ToggleRow(row);
  ShowButtons(row);
}

void TfrmSelectGroup::btnSelectClick() {
  const int row = sgDataInfo->currentRow();
  if (row < 0 || row >= static_cast<int>(ids_.size())) return;
  ToggleRow(row);
  ShowButtons(row);
  // ShowButtons has just hidden the button that was pressed, so the focus goes back to the grid
  // and the arrow keys keep working there.
  sgDataInfo->setFocus();
}

void TfrmSelectGroup::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  gbDataInfo->setGeometry(8, 8, width() - 17, height() - 55);
  // Resizing the grid also resizes its viewport, and the event filter then refits the columns.
  sgDataInfo->setGeometry(8, 18, gbDataInfo->width() - 16, gbDataInfo->height() - 24);
  // The unselect button is not part of the row; it is laid over the select button at the end.
  const QList<QPushButton*> row = {btnSelect, btnOKay, btnHelp, btnCancel};
  const int rowWidth = row.size() * kPickerButtonWidth + (row.size() - 1) * 8;
  int x = (width() - rowWidth) / 2;
  for (QPushButton* button : row) {
    button->move(x, height() - 35);
    x += kPickerButtonWidth + 8;
  }
  btnUnSelect->move(btnSelect->pos());
}

// Closing the window or pressing Escape counts as cancelling and returns 2.
void TfrmSelectGroup::reject() { done(2); }

int SelectDataGroups(TIntegerList& groupIds) {
  TfrmSelectGroup form(QApplication::activeWindow());
  form.Load(groupIds);
  const int result = form.exec();
  // OK with no row marked hands back an empty list; any other result leaves the caller's list
  // untouched.
  if (result == 1) groupIds = form.MarkedIds();
  return result;
}
