/*
 * Shows the installed groups as grid rows and edits the list behind them. Row n stands for
 * InstalledGroups.Items[n], so a handler for the selected group finds it with SelectedGroup,
 * changes the list, then redraws rows with FillRow and buttons with UpdateButtons. Edits act on
 * the global list at once; saved_ keeps a copy from before the first edit, and done either lets
 * the edits stand or puts that copy back. Changed records edits of the groups, while the three
 * check boxes are compared and written back in done.
 */
#include "production/forms/DataManager.h"

#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/WinShell.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "production/HelpTopics.h"
#include "production/forms/AppendData.h"
#include "production/forms/DeriveForm.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QToolTip>
#include <QUrl>

using platform::Gbk;
using platform::ToQString;

namespace {

// Same order as the cells of DataGroupCells; the hint over a cell trims the leading blank off
// again.
const char* const kHeaders[] = {" 序号", " 使用", " 名称", " 起始日期", " 终止日期", " 数据内容", " 文件路径"};

QString Text(const char* utf8) { return ShownInScript(Gbk(utf8)); }

std::string TrimmedText(const std::string& text) { return std::string(TrimBlanksAndTabs(text)); }

// The list stores this placeholder for a group without a name. btnRenameClick writes the same
// text, so the two must stay equal, or a nameless group would show the placeholder as its name.
bool Unnamed(const std::string& name) { return name == Gbk("<未命名>"); }

bool FolderExists(const std::string& gbkFolder) {
  return QDir(QString::fromStdString(platform::GbkPathToLocal(gbkFolder))).exists();
}

}  // namespace

std::array<std::string, 7> DataGroupCells(int number, const TDataGroupInfo& group, bool checked) {
  // With InUse 1 and Available 0 the cell says 是 while unchecked and 否 once checked, so a row can
  // change its answer when it is first selected.
  const bool used = group.InUse != 0 && (!checked || group.Available != 0);
  return {" " + std::to_string(number),
          " " + Gbk(used ? "是" : "否"),
          " " + (Unnamed(group.Name) ? std::string() : group.Name),
          " " + group.FirstDate,
          " " + group.LastDate,
          " " + DescribeDataFiles(group.FileMask),
          " " + group.Folder};
}

// Name and dates are optional parts: the name is left out for the placeholder, and the date range
// unless both ends hold more than blanks and tabs. With neither, the question names the folder
// alone.
std::string UninstallQuestion(const TDataGroupInfo& group) {
  std::string question = Gbk("您确信要从系统中卸载保存在“") + group.Folder + Gbk("”目录下");
  if (!Unnamed(group.Name)) question += Gbk("、名称为“") + group.Name + Gbk("”");
  if (!TrimmedText(group.FirstDate).empty() && !TrimmedText(group.LastDate).empty())
    question += Gbk("、日期范围在“") + group.FirstDate + Gbk("”到“") + group.LastDate + Gbk("”之间");
  return question + Gbk("的数据吗？");
}

// saved_ is copied in the initialiser list, before any handler can run, because done needs the
// untouched list to undo everything.
TfrmDataManager::TfrmDataManager(QWidget* owner) : QDialog(owner), saved_(InstalledGroups) {
  setObjectName(QStringLiteral("frmDataManager"));
  setWindowTitle(Text("数据管理器"));
  // The dialog is still hidden, so Qt holds the resize event back until it is shown; resizeEvent
  // can then rely on the controls made below.
  resize(860, 460);
  gbDataInfo = new QGroupBox(Text("已安装的数据组"), this);
  sgDataInfo = new QTableWidget(0, 7, gbDataInfo);
  QStringList headers;
  for (const char* header : kHeaders) headers << Text(header);
  sgDataInfo->setHorizontalHeaderLabels(headers);
  sgDataInfo->verticalHeader()->setVisible(false);
  sgDataInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgDataInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgDataInfo->setSelectionMode(QAbstractItemView::SingleSelection);
  sgDataInfo->setMouseTracking(true);
  sgDataInfo->verticalHeader()->setDefaultSectionSize(20);
  // Column 6, the folder, is missing here because resizeEvent derives its width from the grid's.
  for (auto [column, width] : {std::pair{0, 40}, {1, 40}, {2, 100}, {3, 110}, {4, 110}, {5, 160}})
    sgDataInfo->setColumnWidth(column, width);
  auto button = [this](const char* caption) { return new QPushButton(Text(caption), this); };
  btnAppend = button("&A添加");
  btnMerge = button("&M合并");
  btnRemove = button("&D卸载");
  btnEnable = button("&E使用");
  // Shares the E shortcut with btnEnable. UpdateButtons shows just one of the two at a time, so
  // the key stays unambiguous.
  btnDisable = button("&E禁用");
  btnMoveUp = button("&U上移");
  btnMoveDown = button("&N下移");
  btnRename = button("&C更名");
  btnBrowse = button("&V浏览");
  btnHelp = button("&H帮助");
  btnOKay = button("&O确定");
  btnCancel = button("&X放弃");
  btnOKay->setDefault(true);
  ckListGroupNames = new QCheckBox(Text("&G在日期中列出名称"), this);
  ckCheckDateCrossing = new QCheckBox(Text("&R检查组间日期交叉"), this);
  ckDescendingYears = new QCheckBox(Text("&S降序排列出版年份"), this);
  ckListGroupNames->setChecked(InstalledGroups.ListGroupNames != 0);
  ckCheckDateCrossing->setChecked(InstalledGroups.CheckDateOverlap != 0);
  ckDescendingYears->setChecked(InstalledGroups.DescendingYears != 0);

  btnHelp->setEnabled(HelpUsable());
  connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(THelpTopic::DataManager); });
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] {
    if (btnHelp->isEnabled()) btnHelp->click();
  });
  connect(btnAppend, &QPushButton::clicked, this, &TfrmDataManager::btnAppendClick);
  connect(btnMerge, &QPushButton::clicked, this, [this] {
    // Every group in use, whole, in list order; the list itself does not change.
    RunDeriveDialog(dmMerge, asArticle, [](int, TItemIndexList& workList) {
      // Starts from an empty work list, so entries left from an earlier call cannot be merged
      // twice.
      ClearItemIndexList(workList);
      for (const TDataGroupInfo& group : InstalledGroups.Items)
        if (group.InUse) AddItemIndex(workList, group.Header.GroupId, nullptr);
    });
    sgDataInfo->setFocus();
  });
  connect(btnRemove, &QPushButton::clicked, this, &TfrmDataManager::btnRemoveClick);
  // Both buttons run one handler, which decides the direction from the state of the group and not
  // from the button pressed.
  connect(btnEnable, &QPushButton::clicked, this, &TfrmDataManager::btnEnableClick);
  connect(btnDisable, &QPushButton::clicked, this, &TfrmDataManager::btnEnableClick);
  connect(btnMoveUp, &QPushButton::clicked, this, [this] { MoveGroup(-1); });
  connect(btnMoveDown, &QPushButton::clicked, this, [this] { MoveGroup(1); });
  connect(btnRename, &QPushButton::clicked, this, &TfrmDataManager::btnRenameClick);
  connect(btnBrowse, &QPushButton::clicked, this, [this] {
    const int index = SelectedGroup();
    if (index >= 0)
      QDesktopServices::openUrl(QUrl::fromLocalFile(
          QString::fromStdString(platform::GbkPathToLocal(InstalledGroups.Items[index].Folder))));
    sgDataInfo->setFocus();
  });
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  // Selecting a row redraws it with the folder's validity taken into account; rows not yet
  // selected still show the plain use flag from the first fill.
  connect(sgDataInfo, &QTableWidget::currentCellChanged, this, [this] {
    if (SelectedGroup() >= 0) FillRow(SelectedGroup(), true);
    UpdateButtons();
  });
  connect(sgDataInfo, &QTableWidget::cellEntered, this, [this](int row, int column) {
    QString hint = QStringLiteral(" ");
    if (row < InstalledGroups.Count()) {
      // Row 2, column 3 gives 第3号数据组的起始日期: followed by the cell's text; column 0 gives the group
      // number alone. The row test above keeps the blank row of an empty list out, and the cell
      // must have been filled by FillRow since its item is used without a null test.
      hint = ShownInScript(Gbk("第") + std::to_string(row + 1) + Gbk("号数据组"));
      if (column > 0) hint += ShownInScript(Gbk("的") + TrimmedText(Gbk(kHeaders[column])) + ":") + sgDataInfo->item(row, column)->text();
    }
    sgDataInfo->setToolTip(hint);
    QToolTip::showText(QCursor::pos(), hint, sgDataInfo);
  });

  // An empty list still gets one blank row. The rows are filled before the first cell is made
  // current, because that raises currentCellChanged, which redraws row 0 as checked.
  sgDataInfo->setRowCount(std::max(1, InstalledGroups.Count()));
  for (int index = 0; index < InstalledGroups.Count(); ++index) FillRow(index, false);
  if (InstalledGroups.Count() > 0) sgDataInfo->setCurrentCell(0, 1);
  UpdateButtons();
}

// Creates an item the first time a cell is filled and reuses it afterwards; the table owns it. The
// row must already exist in the grid, so callers that add a group enlarge the row count first.
void TfrmDataManager::FillRow(int index, bool checked) {
  const std::array<std::string, 7> cells = DataGroupCells(index + 1, InstalledGroups.Items[index], checked);
  for (int column = 0; column < 7; ++column) {
    QTableWidgetItem* item = sgDataInfo->item(index, column);
    if (!item) sgDataInfo->setItem(index, column, item = new QTableWidgetItem);
    item->setText(ShownInScript(cells[column]));
  }
}

// Gives -1 both when nothing is current and when the current row is the blank one of an empty
// list, so a result of 0 or more is a valid index into Items.
int TfrmDataManager::SelectedGroup() const {
  const int row = sgDataInfo->currentRow();
  return row >= 0 && row < InstalledGroups.Count() ? row : -1;
}

// An index out of range leaves the selection alone but still moves the focus to the grid.
void TfrmDataManager::SelectGroup(int index) {
  if (index >= 0 && index < InstalledGroups.Count()) sgDataInfo->setCurrentCell(index, 1);
  sgDataInfo->setFocus();
}

// Merging, uninstalling and switching off need at least two groups, so these buttons cannot empty
// the list or switch off a sole group. In a list of three, index 0 cannot move up and index 2
// cannot move down. Call it after a change of the list, since a selection that stays put raises no
// signal to do so.
void TfrmDataManager::UpdateButtons() {
  const int count = InstalledGroups.Count();
  const int index = SelectedGroup();
  const bool several = count > 1;
  btnMerge->setEnabled(several);
  btnRemove->setEnabled(several);
  btnDisable->setEnabled(several);
  btnEnable->setEnabled(count > 0);
  btnRename->setEnabled(count > 0);
  const bool used = index >= 0 && InstalledGroups.Items[index].InUse && InstalledGroups.Items[index].Available;
  btnDisable->setVisible(used);
  btnEnable->setVisible(!used);
  btnMoveUp->setEnabled(index > 0);
  btnMoveDown->setEnabled(index >= 0 && index < count - 1);
  btnBrowse->setEnabled(index >= 0 && FolderExists(InstalledGroups.Items[index].Folder));
}

void TfrmDataManager::btnAppendClick() {
  if (AppendDataGroup() == 1) {
    Changed = true;
    // AppendDataGroup adds the new group as the last entry, so its row is the only one to fill.
    const int index = InstalledGroups.Count() - 1;
    sgDataInfo->setRowCount(InstalledGroups.Count());
    FillRow(index, true);
    SelectGroup(index);
    UpdateButtons();
  }
  sgDataInfo->setFocus();
}

void TfrmDataManager::btnRemoveClick() {
  const int index = SelectedGroup();
  if (index < 0) return;
  const TDataGroupInfo& group = InstalledGroups.Items[index];
  // The question is asked only for a group that is available, whose folder exists and that can be
  // made current; the tests run in that order and stop at the first failure. Any other group is
  // taken off the list without asking.
  const bool readable = group.Available && FolderExists(group.Folder) && SetCurrentGroup(group.Header.GroupId);
  if (readable &&
      ShowMessageBox(UninstallQuestion(group), mtConfirmation, mbYes | mbNo) != mrYes) {
    sgDataInfo->setFocus();
    return;
  }
  // The reference group ends here. The list shrinks before the grid, so a selection signal raised
  // by setRowCount already sees the shortened list.
  InstalledGroups.Items.erase(InstalledGroups.Items.begin() + index);
  Changed = true;
  sgDataInfo->setRowCount(std::max(1, InstalledGroups.Count()));
  // The rows behind the removed one move up and change their numbers, so the whole grid is
  // redrawn.
  for (int row = 0; row < InstalledGroups.Count(); ++row) FillRow(row, true);
  if (InstalledGroups.Count() == 0)
    for (int column = 0; column < 7; ++column) sgDataInfo->setItem(0, column, new QTableWidgetItem);
  // Removing index 2 of three groups selects index 1; removing index 0 selects the group that took
  // its place.
  SelectGroup(std::min(index, InstalledGroups.Count() - 1));
  UpdateButtons();
}

void TfrmDataManager::btnEnableClick() {
  const int index = SelectedGroup();
  if (index < 0) return;
  TDataGroupInfo& group = InstalledGroups.Items[index];
  // The same test as in UpdateButtons, so the handler does what the visible button says. A group
  // marked in use but not available goes through the folder check again.
  if (group.InUse && group.Available) {
    group.InUse = 0;
    Changed = true;
  } else {
    const int status = CheckDataGroupFolder(group.Folder, group.Header, group.FileMask, index);
    // A failed check shows its reason and leaves both flags and Changed as they were.
    if (status != gckUsable) {
      ShowMessageBox(DataGroupCheckMessage(group.Folder, status), mtError, mbOK);
    } else {
      Changed = true;
      ReadGroupDates(group);
      group.Available = 1;
      group.InUse = 1;
    }
  }
  FillRow(index, true);
  UpdateButtons();
  sgDataInfo->setFocus();
}

void TfrmDataManager::MoveGroup(int step) {
  const int index = SelectedGroup();
  const int other = index + step;
  // The index needs its own test: without a selection, index -1 and step 1 would give 0, which
  // passes the range test on the other row.
  if (index < 0 || other < 0 || other >= InstalledGroups.Count()) return;
  std::swap(InstalledGroups.Items[index], InstalledGroups.Items[other]);
  FillRow(index, true);
  FillRow(other, true);
  Changed = true;
  SelectGroup(other);
  UpdateButtons();
}

void TfrmDataManager::btnRenameClick() {
  const int index = SelectedGroup();
  if (index < 0) return;
  TDataGroupInfo& group = InstalledGroups.Items[index];
  std::string name = group.Name;
  // The box starts with the stored name, the placeholder included. Blank input turns back into the
  // placeholder, so clearing the name of a nameless group is no change.
  if (ShowInputBox(Gbk("数据组更名"), Gbk("将数据组“") + group.Name + Gbk("”更名为："), name) == mrOk) {
    name = TrimmedText(name);
    if (name.empty()) name = Gbk("<未命名>");
    if (name != group.Name) {
      group.Name = name;
      FillRow(index, true);
      Changed = true;
    }
  }
  sgDataInfo->setFocus();
}

bool TfrmDataManager::OptionsChanged() const {
  return ckListGroupNames->isChecked() != (saved_.ListGroupNames != 0) ||
         ckCheckDateCrossing->isChecked() != (saved_.CheckDateOverlap != 0) ||
         ckDescendingYears->isChecked() != (saved_.DescendingYears != 0);
}

// Every way of closing passes through here, Esc included, and any result but 1 counts as
// abandoning. Changed is not taken back by a reverse move: a group moved up and down again still
// gives 1.
void TfrmDataManager::done(int result) {
  if (result == 1 && (Changed || OptionsChanged())) {
    InstalledGroups.ListGroupNames = ckListGroupNames->isChecked();
    InstalledGroups.CheckDateOverlap = ckCheckDateCrossing->isChecked();
    InstalledGroups.DescendingYears = ckDescendingYears->isChecked();
  } else if (result == 1) {
    result = 5;
  } else {
    InstalledGroups = saved_;
    result = 2;
  }
  QDialog::done(result);
}

// At 860 by 460 the box is 843 by 382 and the grid 727 wide, which puts the button column at x 751
// and the bottom row at y 425, starting at x 302. The side buttons are children of the dialog, not
// of the box, so the offsets of box and grid are added.
void TfrmDataManager::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int w = width(), h = height();
  const int buttonWidth = 80, buttonHeight = 25;
  gbDataInfo->setGeometry(8, 8, w - 17, h - 78);
  sgDataInfo->setGeometry(8, 24, gbDataInfo->width() - 100 - 16, gbDataInfo->height() - 32);
  sgDataInfo->setColumnWidth(6, std::max(80, sgDataInfo->width() - 452));
  int y = gbDataInfo->y() + 24;
  const int x = gbDataInfo->x() + sgDataInfo->x() + sgDataInfo->width() + 8;
  for (QPushButton* b : {btnAppend, btnMerge, btnRemove, btnEnable, btnMoveUp, btnMoveDown, btnRename, btnBrowse}) {
    b->setGeometry(x, y, buttonWidth, buttonHeight);
    y += buttonHeight + 6;
  }
  // The two take one place in the column; the list above holds only btnEnable, so that no gap is
  // left for the other.
  btnDisable->setGeometry(btnEnable->geometry());
  const int boxesY = gbDataInfo->y() + gbDataInfo->height() + 6;
  ckListGroupNames->setGeometry(gbDataInfo->x(), boxesY, 200, 20);
  ckDescendingYears->setGeometry(gbDataInfo->x() + gbDataInfo->width() - 200, boxesY, 200, 20);
  ckCheckDateCrossing->setGeometry((ckListGroupNames->x() + ckDescendingYears->x()) / 2, boxesY, 200, 20);
  const int rowWidth = 3 * buttonWidth + 16;
  int bx = (w - rowWidth) / 2;
  for (QPushButton* b : {btnOKay, btnCancel, btnHelp}) {
    b->setGeometry(bx, h - 35, buttonWidth, buttonHeight);
    bx += buttonWidth + 8;
  }
}

int ShowDataManagerDialog() {
  TfrmDataManager form;
  return form.exec();
}
