/*
 * Shows a month as a grid of weekdays and lets the user pick one day, with the years and months
 * taken from an item's tree values. A change in either combo box refills the grid through
 * cbDateChange, which stores each day number in its cell; DayAt reads it back for selecting,
 * double-clicking and the final result. Load fills the lists with loading_ set, so that the
 * half-filled lists do not trigger refills, then chooses year, month and day in that order.
 * SelectCalendarDate writes the date back only when the dialog ends with 1.
 */
#include "search/forms/SelectDate.h"

#include "dataaccess/IndexFields.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/StructureTrees.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "search/forms/PickerParts.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using platform::FormText;

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

// Holds the day as a number beside the padded cell text. Title and blank cells carry no such data
// and so read as 0.
constexpr int kDayRole = Qt::UserRole;
constexpr int kCellWidth = 43;
constexpr int kCellHeight = 18;
// One title row and six weeks: 31 days starting in the last column take 1 + 4 * 7 + 2, which
// touches six weeks.
constexpr int kRows = 7;
constexpr int kColumns = 7;

int LeadingNumber(const QComboBox* combo) {
  // Gives 0 when the list has no current entry, as with an empty list.
  return combo->currentIndex() < 0 ? 0 : ParseNumberAt(FromQString(combo->currentText()), 1);
}

// Searches in list order. With 1995, 1998 and 2001 in the list, 1996 selects 1998, while 2005
// finds no match and falls back to the first entry, 1995.
void SelectFirstNotBelow(QComboBox* combo, int number) {
  int chosen = 0;
  for (int i = 0; i < combo->count(); ++i)
    if (ParseNumberAt(FromQString(combo->itemText(i)), 1) >= number) {
      chosen = i;
      break;
    }
  if (combo->count() > 0) combo->setCurrentIndex(chosen);
}

}  // namespace

TfrmSelectDate::TfrmSelectDate(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSelectDate");
  setWindowTitle(FormText("选择日期"));
  setToolTip(FormText("选择日期"));
  cbYear = new QComboBox(this);
  cbYear->setObjectName("cbYear");
  cbYear->setToolTip(FormText("选择年度"));
  cbMonth = new QComboBox(this);
  cbMonth->setObjectName("cbMonth");
  cbMonth->setToolTip(FormText("选择月份"));
  sgDateMap = new QTableWidget(kRows, kColumns, this);
  sgDateMap->setObjectName("sgDateMap");
  sgDateMap->setToolTip(FormText("选择日期"));
  sgDateMap->horizontalHeader()->hide();
  sgDateMap->verticalHeader()->hide();
  // Qt does not make a section smaller than the header's minimum, so the minimums are lowered
  // before the default sizes are set.
  sgDateMap->horizontalHeader()->setMinimumSectionSize(kCellWidth);
  sgDateMap->verticalHeader()->setMinimumSectionSize(kCellHeight);
  sgDateMap->horizontalHeader()->setDefaultSectionSize(kCellWidth);
  sgDateMap->verticalHeader()->setDefaultSectionSize(kCellHeight);
  sgDateMap->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgDateMap->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgDateMap->setSelectionMode(QAbstractItemView::SingleSelection);
  sgDateMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The weekday titles fit their cells in the font in use.
  const int cellWidth = std::max(kCellWidth, sgDateMap->fontMetrics().horizontalAdvance(FormText(" 星期三")) + 8);
  sgDateMap->horizontalHeader()->setDefaultSectionSize(cellWidth);
  // The column index is the weekday number, and cbDateChange relies on this when it places a day
  // by GetWeekday.
  for (int column = 0; column < kColumns; ++column) {
    auto* title = new QTableWidgetItem(ToQString(ConvertText(Gbk(" 星期") + WeekdayNames[size_t(column)], csSimplified)));
    // Enabled but not selectable, so a title cannot be picked like a day.
    title->setFlags(Qt::ItemIsEnabled);
    title->setBackground(QApplication::palette().color(QPalette::Button));
    sgDateMap->setItem(0, column, title);
  }
  btnOKay = NewPickerButton(this, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnCancel = NewPickerButton(this, "btnCancel", "&X放弃");
  btnHelp = NewPickerButton(this, "btnHelp", "&H帮助");

  // One pixel per cell for the grid line and 3 for the frame: cells 43 wide give 7 * 44 + 3 = 311,
  // and the height is 7 * 19 + 3 = 136.
  const int gridWidth = kColumns * (cellWidth + 1) + 3;
  const int gridHeight = kRows * (kCellHeight + 1) + 3;
  cbYear->setGeometry(8, 8, (gridWidth - 8) / 2, 24);
  // Each box takes half the width less the gap of 8: for a grid of 311 they are 151 wide and start
  // at 8 and 167.
  cbMonth->setGeometry(16 + (gridWidth - 8) / 2, 8, (gridWidth - 8) / 2, 24);
  sgDateMap->setGeometry(8, 40, gridWidth, gridHeight);
  const int buttonTop = 40 + gridHeight + 10;
  const int left = 8 + (gridWidth - 3 * kPickerButtonWidth - 16) / 2;
  btnOKay->move(left, buttonTop);
  btnCancel->move(left + kPickerButtonWidth + 8, buttonTop);
  btnHelp->move(left + 2 * (kPickerButtonWidth + 8), buttonTop);

  // Adding the first entry to an empty combo box already changes its current index, hence the
  // loading_ test.
  connect(cbYear, &QComboBox::currentIndexChanged, this, [this] { if (!loading_) cbDateChange(); });
  connect(cbMonth, &QComboBox::currentIndexChanged, this, [this] { if (!loading_) cbDateChange(); });
  connect(sgDateMap, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    // A double click on a title or blank cell gives day 0 and leaves the dialog open.
    if (DayAt(row, column) > 0) done(1);
  });
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::CalendarChoice);

  setFixedSize(gridWidth + 16, buttonTop + kPickerButtonHeight + 10);
  ScaleConstraints(this);
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
}

// Meant for a freshly made dialog: the entries are appended to both lists without clearing them.
void TfrmSelectDate::Load(int item, TPackedDate date) {
  TTextStrList years;
  TTextStrList months;
  GetTreeFieldValues(item, years, &months, nullptr);
  loading_ = true;
  for (const std::string& year : years) cbYear->addItem(ToQString(year));
  for (const std::string& month : months) cbMonth->addItem(ToQString(month));
  loading_ = false;
  // The year is in the low 16 bits, the month in the next 8 and the day in the top 8: 0x0F0307CE
  // is 15 March 1998.
  const int year = date & 0xFFFF;
  const int month = (date >> 16) & 0xFF;
  const int day = (date >> 24) & 0xFF;
  if (cbYear->count() > 0) cbYear->setCurrentIndex(0);
  SelectYear(year);
  SelectMonth(month);
  // Choosing an entry that is already current sends no signal, so the grid is filled here in any
  // case. The day comes last because SelectDay searches the filled cells.
  cbDateChange();
  SelectDay(day);
}

void TfrmSelectDate::SelectYear(int year) { SelectFirstNotBelow(cbYear, year); }

void TfrmSelectDate::SelectMonth(int month) { SelectFirstNotBelow(cbMonth, month); }

void TfrmSelectDate::SelectDay(int day) {
  for (int row = 1; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      if (DayAt(row, column) == day && day > 0) {
        sgDateMap->setCurrentCell(row, column);
        return;
      }
}

// Row 0 holds the titles, and a row of -1, which Qt gives when no cell is current, is turned away
// by the same test.
int TfrmSelectDate::DayAt(int row, int column) const {
  if (row < 1) return 0;
  const QTableWidgetItem* cell = sgDateMap->item(row, column);
  return cell ? cell->data(kDayRole).toInt() : 0;
}

// Rebuilds the six week rows from the two combo boxes: blank every cell, fill in the days of the
// month, then settle the current cell.
void TfrmSelectDate::cbDateChange() {
  const int keptRow = sgDateMap->currentRow();
  const int keptColumn = sgDateMap->currentColumn();
  for (int row = 1; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      // The table owns its items and deletes the one it replaces, so old day numbers vanish along
      // with their cells. Without flags a blank cell can be neither selected nor used.
      auto* cell = new QTableWidgetItem();
      cell->setFlags(Qt::NoItemFlags);
      sgDateMap->setItem(row, column, cell);
    }
  if (cbMonth->currentIndex() < 0 && cbMonth->count() > 0) cbMonth->setCurrentIndex(0);
  const int year = LeadingNumber(cbYear);
  const int month = LeadingNumber(cbMonth);
  int lastDay = 0;
  try {
    TDateType date;
    date.SetDate(year, month, 1);
    int row = 1;
    // Ends when AddDays carries the date into the next month, or when the grid has no row left.
    while (date.GetMonth() == month && row < kRows) {
      QTableWidgetItem* cell = sgDateMap->item(row, date.GetWeekday());
      cell->setText(ToQString(PadText(std::to_string(date.GetDay()), 5, 0, ' ')));
      cell->setData(kDayRole, date.GetDay());
      cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      lastDay = date.GetDay();
      date.AddDays(1);
      // Weekday 0 opens a new row. If the 1st falls on weekday 3, days 1 to 4 fill columns 3 to 6
      // and day 5 starts the second week.
      if (date.GetWeekday() == 0) ++row;
    }
  } catch (const EAbort&) {
    // A year or month the calendar cannot show leaves the days that were filled.
  }
  // The current cell keeps its place; where the new month has no day there, it moves to the
  // nearest day of the month, so that OK never hands out a day 0.
  if (DayAt(keptRow, keptColumn) > 0) {
    sgDateMap->setCurrentCell(keptRow, keptColumn);
  } else if (lastDay > 0) {
    // Blank cells in the first week lie before the 1st, so that row, or having no current cell,
    // leads to day 1. Blanks further down lie after the month's end: standing on the 31st and
    // changing to a month of 30 days can lead to the 30th.
    SelectDay(keptRow <= 1 ? 1 : lastDay);
  }
}

// Reads the parts back from the controls, so a date that the lists did not contain comes back as
// the entries chosen in its place.
TPackedDate TfrmSelectDate::ChosenDate() const {
  return PackDate(LeadingNumber(cbYear), LeadingNumber(cbMonth),
                  DayAt(sgDateMap->currentRow(), sgDateMap->currentColumn()));
}

// Gives Escape and the close button the cancel result, 2.
void TfrmSelectDate::reject() { done(2); }

int SelectCalendarDate(const std::string& caption, int item, TPackedDate& date) {
  TfrmSelectDate form(QApplication::activeWindow());
  // The constructor has already converted the form's texts, so a caption set here is shown just as
  // it was passed.
  if (!caption.empty()) {
    form.setWindowTitle(ToQString(caption));
    form.setToolTip(ToQString(caption));
  }
  form.Load(item, date);
  const int result = form.exec();
  if (result == 1) date = form.ChosenDate();
  return result;
}
