#pragma once
// The custom period of the keyword statistics: a first and a last issue date (year, month, day)
// and a first and a last page number, chosen from what the archive holds or typed. The period
// lives in the settings (StatStartYear to StatLastPage).

#include <QDialog>

#include <array>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

class TfrmSetStatArea : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSetStatArea(QWidget* owner);

  QLabel* lblStartDate;
  QLabel* lblLastDate;
  QComboBox* cbStartYear;
  QComboBox* cbStartMonth;
  QComboBox* cbStartDay;
  QComboBox* cbStartPage;
  QComboBox* cbLastYear;
  QComboBox* cbLastMonth;
  QComboBox* cbLastDay;
  QComboBox* cbLastPage;
  QPushButton* btnOKay;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

  // Whether a combo's text changed between entering and leaving it.
  bool Changed() const { return changed_; }
  // Writes the combos into the settings: years and pages always, months and days under the
  // catalogue's month and day levels; a text without digits gives 0.
  void StoreSettings() const;

  // Selects the first entry whose leading number is value; when none is, the first entry for a
  // start combo and the last for an end combo.
  static void SelectNumber(QComboBox* combo, int value, bool start);
  // Completes typed text with the first entry that begins with it: that entry is shown with the
  // part not typed selected.
  void cbComboBoxChange(QComboBox* combo, const QString& typed);
  // A double click on a date label: the calendar for the label's year, month and day combos.
  void lblLabelDblClick(QLabel* label);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  // The year, month and day combos a label stands before.
  struct TDateCombos {
    QComboBox* Year;
    QComboBox* Month;
    QComboBox* Day;
  };
  TDateCombos CombosOf(const QLabel* label) const;
  void LoadEntries();
  void ComboEntered(QComboBox* combo);
  void ComboLeft(QComboBox* combo);
  QComboBox* ComboOf(QObject* watched) const;

  std::array<QComboBox*, 8> combos_{};
  bool changed_ = false;
  QComboBox* entered_ = nullptr;
  QString enteredText_;
};

// Shows the dialog: 1 when OK was pressed after a change (the settings then hold the period), 5 for
// OK without one (nothing written), 2 otherwise.
int SetStatArea();
