/*
 * Lets the user set a first and a last date and page in eight editable combos and copies them into
 * SystemParam. The constructor builds the controls, and LoadEntries fills them and selects the
 * stored numbers. An event filter then follows the focus, so that the text a combo had on entry
 * can be compared with the text it has on leaving; a difference sets changed_. SetStatArea runs
 * the dialog and calls StoreSettings only after OK with changed_ set.
 */
#include "search/forms/StatAera.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "search/forms/PickerParts.h"
#include "search/forms/SelectDate.h"
#include "foundation/SummaryItems.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::FormText;
using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int kAreaWidth = 353;
constexpr int kAreaHeight = 135;

// Reads the text shown rather than the current index, so a typed number that matches no entry
// counts too.
int LeadingNumberOf(const QComboBox* combo) { return ParseNumberAt(FromQString(combo->currentText()), 1); }

// The two levels are tested separately: each enables its own pair of combos and lets StoreSettings
// write that pair.
bool MonthLevelSet() { return EditionFeatures.Contains(MonthLevelFeature); }
bool DayLevelSet() { return EditionFeatures.Contains(DayLevelFeature); }

void FillCombo(QComboBox* combo, const TTextStrList& entries) {
  for (const std::string& entry : entries) combo->addItem(ToQString(entry));
}

// A number right-aligned in width, padded with blanks.
QString BlankPadded(int value, int width) { return ToQString(PadText(std::to_string(value), width, 0, ' ')); }

}  // namespace

TfrmSetStatArea::TfrmSetStatArea(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSetStatArea");
  setWindowTitle(FormText("自定义统计区间"));
  auto combo = [this](const char* name, int left, int top, int width) {
    auto* box = Named(new QComboBox(this), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer is switched off because cbComboBoxChange does the completing; both would
    // otherwise work on the same typed text.
    box->setCompleter(nullptr);
    box->setGeometry(left, top, width, 24);
    // The focus of an editable combo can be reported by the combo or by its line edit, so both are
    // watched; ComboOf maps either one back to the combo.
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
    // textEdited comes only from the user's typing, not from setText, so text set by the program
    // does not start a completion.
    connect(box->lineEdit(), &QLineEdit::textEdited, this,
            [this, box](const QString& typed) { cbComboBoxChange(box, typed); });
    return box;
  };
  auto label = [this](const char* name, const char* caption, const char* hint, int top) {
    auto* text = Named(new QLabel(FormText(caption), this), name);
    // The hint is also handed to the calendar as its first argument in lblLabelDblClick, so
    // changing it changes both.
    text->setToolTip(FormText(hint));
    text->setGeometry(8, top + 3, 80, 18);
    text->installEventFilter(this);
    return text;
  };
  lblStartDate = label("lblStartDate", "&S起始时间：", "统计区间的起始时间", 12);
  lblLastDate = label("lblLastDate", "&L终止时间：", "统计区间的终止时间", 48);
  cbStartYear = combo("cbStartYear", 88, 12, 72);
  cbStartMonth = combo("cbStartMonth", 164, 12, 52);
  cbStartDay = combo("cbStartDay", 220, 12, 52);
  cbStartPage = combo("cbStartPage", 276, 12, 68);
  cbLastYear = combo("cbLastYear", 88, 48, 72);
  cbLastMonth = combo("cbLastMonth", 164, 48, 52);
  cbLastDay = combo("cbLastDay", 220, 48, 52);
  cbLastPage = combo("cbLastPage", 276, 48, 68);
  lblStartDate->setBuddy(cbStartYear);
  lblLastDate->setBuddy(cbLastYear);
  // The order is fixed: LoadEntries pairs these by index with its entry lists and stored numbers,
  // four start combos first and then the four end combos in the same sequence.
  combos_ = {cbStartYear, cbStartMonth, cbStartDay, cbStartPage, cbLastYear, cbLastMonth, cbLastDay, cbLastPage};

  btnOKay = NewPickerButton(this, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnCancel = NewPickerButton(this, "btnCancel", "&X放弃");
  btnHelp = NewPickerButton(this, "btnHelp", "&H帮助", "关于统计区间设置的帮助信息");
  // Centres three buttons and the two gaps of 8 between them (16 in all): half of the width left
  // over goes before the first.
  const int left = (kAreaWidth - 3 * kPickerButtonWidth - 16) / 2;
  btnOKay->move(left, kAreaHeight - 35);
  btnCancel->move(left + kPickerButtonWidth + 8, kAreaHeight - 35);
  btnHelp->move(left + 2 * (kPickerButtonWidth + 8), kAreaHeight - 35);
  // A press of OK takes the focus from the combo being edited: that leaving counts first.
  connect(btnOKay, &QPushButton::clicked, this, [this] {
    // Enter presses this default button while the focus is still in the combo, so no FocusOut has
    // come yet and the last edit would be missed. After a mouse click that moved the focus,
    // entered_ is already null and nothing is left to count.
    if (entered_) ComboLeft(entered_);
    done(1);
  });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::StatisticsRange);

  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
  // A disabled combo still shows its stored number, but StoreSettings does not write it.
  cbStartDay->setEnabled(DayLevelSet());
  cbLastDay->setEnabled(DayLevelSet());
  cbStartMonth->setEnabled(MonthLevelSet());
  cbLastMonth->setEnabled(MonthLevelSet());
  LoadEntries();
  setFixedSize(kAreaWidth, kAreaHeight);
  ScaleConstraints(this);
}

void TfrmSetStatArea::LoadEntries() {
  TTextStrList years, months, days;
  GetTreeFieldValues(gyRiQi, years, &months, &days);
  TTextStrList pages;
  // With no value list the page combos stay without entries, and SelectNumber then leaves them
  // unselected.
  if (const TItemIndexStrings* values = CatalogueValueListOf(gyBanHao))
    for (const TItemIndexString& value : *values) pages.push_back(value.Text);
  const std::array<const TTextStrList*, 4> entries = {&years, &months, &days, &pages};
  const std::array<int, 8> stored = {SystemParam.StatStartYear, SystemParam.StatStartMonth,
                                     SystemParam.StatStartDay,  SystemParam.StatStartPage,
                                     SystemParam.StatLastYear,  SystemParam.StatLastMonth,
                                     SystemParam.StatLastDay,   SystemParam.StatLastPage};
  // i % 4 picks the kind of entry and i < 4 marks a start combo. For i = 5 that is the months
  // list, StatLastMonth and the end rule, all for cbLastMonth.
  for (size_t i = 0; i < combos_.size(); ++i) {
    FillCombo(combos_[i], *entries[i % 4]);
    SelectNumber(combos_[i], stored[i], i < 4);
  }
}

void TfrmSetStatArea::SelectNumber(QComboBox* combo, int value, bool start) {
  // The drop-down shows as many rows as there are entries, within 1 to 8; the lower bound covers
  // an empty list.
  combo->setMaxVisibleItems(std::clamp(combo->count(), 1, 8));
  for (int i = 0; i < combo->count(); ++i)
    if (ParseNumberAt(FromQString(combo->itemText(i)), 1) == value) {
      combo->setCurrentIndex(i);
      return;
    }
  // On an empty combo this asks for index 0 or -1; Qt treats both as no selection.
  combo->setCurrentIndex(start ? 0 : combo->count() - 1);
}

void TfrmSetStatArea::cbComboBoxChange(QComboBox* combo, const QString& typed) {
  // Every entry starts with an empty text, so without this test clearing the field would bring the
  // first entry straight back.
  if (typed.isEmpty()) return;
  for (int i = 0; i < combo->count(); ++i) {
    const QString entry = combo->itemText(i);
    if (!entry.startsWith(typed)) continue;
    // The index change and setText both rewrite the line edit; blocking its signals keeps these
    // edits from being reported while the completion is under way.
    const QSignalBlocker quiet(combo->lineEdit());
    combo->setCurrentIndex(i);
    combo->lineEdit()->setText(entry);
    // Has to follow setText, which drops any selection. Typing "19" with "1998" as the first match
    // shows "1998" with "98" selected, so the next key replaces the completed part.
    combo->lineEdit()->setSelection(static_cast<int>(typed.size()), static_cast<int>(entry.size() - typed.size()));
    return;
  }
}

TfrmSetStatArea::TDateCombos TfrmSetStatArea::CombosOf(const QLabel* label) const {
  if (label == lblLastDate) return {cbLastYear, cbLastMonth, cbLastDay};
  return {cbStartYear, cbStartMonth, cbStartDay};
}

void TfrmSetStatArea::lblLabelDblClick(QLabel* label) {
  // The calendar returns a whole date, so it is offered only where both month and day may be set.
  if (!MonthLevelSet() || !DayLevelSet()) return;
  const TDateCombos combos = CombosOf(label);
  int year = LeadingNumberOf(combos.Year), month = LeadingNumberOf(combos.Month), day = LeadingNumberOf(combos.Day);
  // One part out of range replaces the whole date with today's, so the calendar does not open on a
  // mix of typed and current parts.
  if (year < 1945 || month < 1 || month > 12 || day < 1 || day > 31) {
    const QDate today = QDate::currentDate();
    year = today.year();
    month = today.month();
    day = today.day();
  }
  TPackedDate date = PackDate(year, month, day);
  if (SelectCalendarDate(FromQString(label->toolTip()), gyRiQi, date) != 1) return;
  // The year is in the low 16 bits, the month in the next 8 and the day in the top 8. 0x140507D1
  // gives 0x07D1 = 2001, month 5 and day 0x14 = 20.
  const uint32_t packed = static_cast<uint32_t>(date);
  const int chosen[3] = {int(packed & 0xFFFF), int((packed >> 16) & 0xFF), int((packed >> 24) & 0xFF)};
  const QString texts[3] = {BlankPadded(chosen[0], 4), BlankPadded(chosen[1], 2), BlankPadded(chosen[2], 2)};
  QComboBox* targets[3] = {combos.Year, combos.Month, combos.Day};
  for (int i = 0; i < 3; ++i) {
    // Month and day are filled without being entered, so ComboLeft would not notice them. The
    // texts are compared, not the numbers, so a different padding also counts as a change.
    if (targets[i]->currentText() != texts[i]) changed_ = true;
    targets[i]->setEditText(texts[i]);
  }
}

QComboBox* TfrmSetStatArea::ComboOf(QObject* watched) const {
  for (QComboBox* combo : combos_)
    if (watched == combo || watched == combo->lineEdit()) return combo;
  return nullptr;
}

void TfrmSetStatArea::ComboEntered(QComboBox* combo) {
  // Focus passing between a combo and its own line edit must not replace the text remembered at
  // entry.
  if (entered_ == combo) return;
  if (entered_) ComboLeft(entered_);
  entered_ = combo;
  enteredText_ = combo->currentText();
}

void TfrmSetStatArea::ComboLeft(QComboBox* combo) {
  if (entered_ != combo) return;
  // changed_ is never set back: undoing an edit within one visit leaves it alone, but restoring
  // the old text on a later visit does not clear it.
  if (combo->currentText() != enteredText_) changed_ = true;
  entered_ = nullptr;
}

bool TfrmSetStatArea::eventFilter(QObject* watched, QEvent* event) {
  if (QComboBox* combo = ComboOf(watched)) {
    if (event->type() == QEvent::FocusIn) ComboEntered(combo);
    if (event->type() == QEvent::FocusOut) ComboLeft(combo);
  } else if (auto* label = qobject_cast<QLabel*>(watched)) {
    // A press on a date label moves the focus to its year combo, so a double click enters that
    // combo before the calendar opens.
    if (event->type() == QEvent::MouseButtonPress) CombosOf(label).Year->setFocus();
    if (event->type() == QEvent::MouseButtonDblClick) lblLabelDblClick(label);
  }
  // The event always goes on to the base class; the filter only observes and swallows nothing.
  return QDialog::eventFilter(watched, event);
}

void TfrmSetStatArea::StoreSettings() const {
  auto number = [](const QComboBox* combo) { return LeadingNumberOf(combo); };
  SystemParam.StatStartYear = static_cast<uint16_t>(number(cbStartYear));
  SystemParam.StatLastYear = static_cast<uint16_t>(number(cbLastYear));
  // With the level off, the month settings keep their previous numbers; the day test below does
  // the same for days.
  if (MonthLevelSet()) {
    SystemParam.StatStartMonth = static_cast<uint8_t>(number(cbStartMonth));
    SystemParam.StatLastMonth = static_cast<uint8_t>(number(cbLastMonth));
  }
  if (DayLevelSet()) {
    SystemParam.StatStartDay = static_cast<uint8_t>(number(cbStartDay));
    SystemParam.StatLastDay = static_cast<uint8_t>(number(cbLastDay));
  }
  SystemParam.StatStartPage = number(cbStartPage);
  SystemParam.StatLastPage = number(cbLastPage);
}

// Escape and the window's close button arrive here and give the same result as the cancel button.
void TfrmSetStatArea::reject() { done(2); }

int SetStatArea() {
  TfrmSetStatArea form(QApplication::activeWindow());
  const int result = form.exec();
  if (result != 1) return 2;
  if (!form.Changed()) return 5;
  // exec has closed the window by now, but the form is a local object that still owns its combos,
  // so their texts can be read.
  form.StoreSettings();
  return 1;
}
