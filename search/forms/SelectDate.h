#pragma once
// The calendar date picker: one day from a month calendar whose years and months are those the
// archive holds for a date summary item.

#include "foundation/ToolsDates.h"

#include <QDialog>

#include <string>

class QComboBox;
class QPushButton;
class QTableWidget;

class TfrmSelectDate : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSelectDate(QWidget* owner);

  QComboBox* cbYear;
  QComboBox* cbMonth;
  QTableWidget* sgDateMap;
  QPushButton* btnOKay;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

  // Fills the year and month lists from the item's date tree and shows the date, or the nearest
  // the lists allow.
  void Load(int item, TPackedDate date);
  // The first year (month) entry whose number is not below year (month); the first entry when
  // none is.
  void SelectYear(int year);
  void SelectMonth(int month);
  // Makes the cell of that day current; nothing when the month has no such day.
  void SelectDay(int day);
  // Fills the calendar for the chosen year and month.
  void cbDateChange();
  // The day of a cell; 0 for an empty or a title cell.
  int DayAt(int row, int column) const;
  // The chosen year, month and day.
  TPackedDate ChosenDate() const;

 protected:
  void reject() override;

 private:
  bool loading_ = false;
};

// The picker titled by caption (GBK; empty keeps "选择日期") over the date tree of item, opened on
// date: on 1 the date is the chosen year, month and day. Returns the modal result.
int SelectCalendarDate(const std::string& caption, int item, TPackedDate& date);
