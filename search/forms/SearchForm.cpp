/*
 * Builds a search dialog at run time from the summary item table and turns what the user fills in
 * into a TSearchList. SetKind must run after the constructor and before the form is shown, since
 * it creates the rows and installs the event filter. No row structure is kept: controls are found
 * again by an object name made of a prefix and the item's key, and a "Tag" property holds their
 * item or operator number. The text of a condition combo is the one store of its condition: the
 * pickers parse it, show their dialog and write it back, and btnSearchClick reads it last.
 */
#include "search/forms/SearchForm.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "search/QueryParser.h"
#include "search/forms/AdvSearch.h"
#include "search/forms/ConditionCombos.h"
#include "search/forms/PickerParts.h"
#include "search/forms/RelatedWords.h"
#include "search/forms/SeleGYItem.h"
#include "search/forms/SelectDate.h"
#include "search/forms/SelectGroup.h"
#include "search/forms/SelectList.h"
#include "search/forms/SelectTree.h"
#include "search/forms/SelectWords.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int kLogicFeature = 28;      // 逻辑
constexpr int kRowHeight = 22;
constexpr int kHeadWidth = 54;
constexpr int kRowsTop = 118;
// Operator masks for the list pickers, one bit per operator: 0x3F sets bits 0 to 5, and the number
// mask is 2 + 64 = 66, bits 1 and 6.
constexpr uint8_t kAllOperators = 0xFF;
constexpr uint8_t kNumberOperators = (1 << 1) | (1 << 6);  // 或者, 区间
constexpr uint8_t kListOperators = 0x3F;                   // 并且 to 异或非

// A null control and a control without the property both give 0. Rows and their pickers carry the
// item number, the operator edits an operator code, and the controls at the far end of a date
// range the negated item number.
int TagOf(const QObject* control) { return control ? control->property("Tag").toInt() : 0; }
void SetTag(QObject* control, int tag) { control->setProperty("Tag", tag); }
// Rounds to the nearest pixel, halves away from zero: at a DpiScale of 1.25, 18 becomes 22.5 and
// then 23.
int Scaled(int pixels) { return static_cast<int>(std::lround(pixels * DpiScale)); }

const std::string& KindName(TArticleState kind) { return ItemKindTable[kind].Name; }

// Goes by the name endings AddDateCombos gives its combos, so a new kind of date part needs its
// ending added here.
bool IsDateCombo(const QObject* combo) {
  const QString name = combo->objectName();
  return name.endsWith("Year") || name.endsWith("Month") || name.endsWith("Day");
}

// The combos of one end of a date row from left in width w, side by side: year 61, month and day
// 45, widened in proportion when w leaves room.
void LayoutDateCombos(const TDateLine& line, int left, int w) {
  // Without a year combo the line has no place to start from, and nothing is moved.
  if (!line.Year) return;
  int year = 61;
  int month = 45;
  int day = 45;
  // Gives a part its share of w. With all three combos the base widths add up to 61 + 45 + 45 =
  // 151, so w = 302 makes the year 122 and month and day 90 each. Below the thresholds the base
  // widths stay and the line may run past w.
  auto share = [w](int part, int whole) { return static_cast<int>(std::lround(double(part) * w / whole)); };
  if (line.Month && line.Day) {
    if (w >= 152) {
      year = share(61, 151);
      month = share(45, 151);
      day = share(45, 151);
    }
  } else if (line.Month) {
    if (w >= 107) {
      year = share(61, 106);
      month = share(45, 106);
    }
  } else {
    year = w;
  }
  const int y = line.Year->y();
  // In a narrow window w can reach zero or less, and a lone year combo takes w as it is; the lower
  // bound keeps its width positive.
  line.Year->setGeometry(left, y, std::max(year, 1), kRowHeight);
  if (line.Month) line.Month->setGeometry(left + year, y, month, kRowHeight);
  if (line.Day) line.Day->setGeometry(left + year + (line.Month ? month : 0), y, day, kRowHeight);
}

}  // namespace

bool LogicOperatorsOffered() { return EditionFeatures.Contains(kLogicFeature); }

// With 3 entries, index 0 gives 3 and index 2 gives 1. A valid index never gives 0, which leaves 0
// free to mean that no earlier result is searched.
int ScopeOfEntry(int entries, int index) { return entries - index; }

// Relies on the negating codes lying together from loAndNot to loXorNot. An empty query is left
// alone, and the operators after the first are not touched.
void SettleFirstOperator(TSearchList& query) {
  if (query.Conditions.empty()) return;
  uint8_t& op = query.Conditions.front().Operator;
  op = op >= loAndNot && op <= loXorNot ? loAndNot : loAnd;
}

// Creates the parts that do not depend on the kind. The condition rows wait for SetKind, because
// their items and captions do depend on it.
TfrmSearch::TfrmSearch(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSearch");
  // The extra 51 pixels hold the operator edit: it starts at 57, is 48 wide and leaves a gap of 3
  // before the condition at 108.
  ConditionLeft = LogicOperatorsOffered() ? 57 + 51 : 57;
  // The form works on its own list of groups, which btnSearchClick copies into the query.
  Groups = InstalledGroups.ActiveIds;

  const TKindTitle title = AddKindTitle(this, "检索");
  lblStateShadow = title.Shadow;
  lblArticleState = title.Name;
  lblSearch = title.Subtitle;

  lblGaiYaoItem = new QLabel(FormText("项目"), this);
  lblGaiYaoItem->setObjectName("lblGaiYaoItem");
  lblGaiYaoItem->setGeometry(8 + 12, kRowsTop - 18, 50, 16);
  lblItemLogic = new QLabel(FormText("逻辑关系"), this);
  lblItemLogic->setObjectName("lblItemLogic");
  lblItemLogic->setGeometry(8 + 57, kRowsTop - 18, 60, 16);
  lblItemLogic->setVisible(LogicOperatorsOffered());
  lblContent = new QLabel(FormText("检索条件"), this);
  lblContent->setObjectName("lblContent");
  lblContent->setGeometry(8 + ConditionLeft, kRowsTop - 18, 80, 16);

  AddSearchSwitches(this, "&U使用关联词组", 100,
                    {pnlRights, ckUseRelated, btnRelatedWords, ckScope, cbScope, ckIgnoreCase, ckIgnoreSDBC});
  ckWholeWord = AddSearchSwitch(pnlRights, "ckWholeWord", "&W整词匹配西文单词", 80);
  ckWholeWord->resize(200, 20);
  // btnSearchClick writes this switch back to SystemParam, so the choice shows again in the next
  // form that is opened.
  ckWholeWord->setChecked(SystemParam.WholeWord != 0);

  scbSearchItems = new QScrollArea(this);
  scbSearchItems->setObjectName("scbSearchItems");
  // The scroll area takes ownership of this widget, which becomes the parent of all rows. It is
  // not set to resize by itself, so LayoutRows gives it its size.
  scbSearchItems->setWidget(new QWidget);
  scbSearchItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // One operator list serves all rows: edtLogicEnter moves it over the edit being changed. Each
  // entry carries its operator code as data, so the code is read from there and not from the
  // position in the list.
  cbLogic = new QComboBox(this);
  cbLogic->setObjectName("cbLogic");
  for (int op = loAnd; op <= loXorNot; ++op) cbLogic->addItem(ToQString(LogicOperatorTable[op].Name), op);
  cbLogic->setMaxVisibleItems(std::min(cbLogic->count(), 8));
  cbLogic->hide();

  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName("pnlButtons");
  btnSearch = NewPickerButton(pnlButtons, "btnSearch", "&B检索");
  btnSearch->setDefault(true);
  btnDataGroups = NewPickerButton(pnlButtons, "btnDataGroups", "&G数据");
  btnAdvanced = NewPickerButton(pnlButtons, "btnAdvanced", "&A高级");
  btnHelp = NewPickerButton(pnlButtons, "btnHelp", "&H帮助");
  btnReset = NewPickerButton(pnlButtons, "btnReset", "&R重写");
  btnExit = NewPickerButton(pnlButtons, "btnExit", "&X放弃");
  LayOutButtonRow(pnlButtons, {btnSearch, btnDataGroups, btnAdvanced, btnHelp, btnReset, btnExit});
  // With a single active group there is nothing to choose between.
  btnDataGroups->setEnabled(InstalledGroups.ActiveIds.size() > 1);

  connect(btnRelatedWords, &QPushButton::clicked, this, [this] { btnRelatedWordsClick(); });
  // The rows are collected before the form closes, because ShowSearchDialog takes SearchList as
  // soon as exec returns 1.
  connect(btnSearch, &QPushButton::clicked, this, [this] {
    btnSearchClick();
    done(1);
  });
  connect(btnDataGroups, &QPushButton::clicked, this, [this] { btnDataGroupsClick(); });
  connect(btnAdvanced, &QPushButton::clicked, this, [this] { btnAdvancedClick(); });
  connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { done(2); });
  connect(cbLogic, &QComboBox::currentIndexChanged, this, [this] {
    // The pointer is null while edtLogicEnter sets up the list, so that selection is not written
    // anywhere. Otherwise a change goes to the edit at once, and Enter pressed in the list
    // searches with the operator it shows.
    if (!logicEdit_) return;
    logicEdit_->setText(cbLogic->currentText());
    SetTag(logicEdit_, cbLogic->currentData().toInt());
  });
  ConnectHelp(this, btnHelp, THelpTopic::SearchConditions);

  setWindowTitle(FormText("设置检索条件"));
  setMinimumSize(505, 290);
  // Scaling comes before the resize, which reads the minimum sizes and must see the scaled ones.
  ScaleConstraints(this);
  resize(std::max(minimumWidth(), 620), std::max(minimumHeight(), 470));
  ApplySkin(this);
}

// Meant for one call per form: rows_ and top_ are added to and not cleared, so a second call would
// append another set of rows below the first.
void TfrmSearch::SetKind(TArticleState kind) {
  // 1.
  Kind = kind;
  lblStateShadow->setText(ToQString(KindName(kind)));
  lblArticleState->setText(ToQString(KindName(kind)));
  setWindowTitle(ToQString(Gbk("设置") + KindName(kind) + Gbk("的检索条件")));
  setToolTip(windowTitle());
  // 2. Valued items first, then measures and texts, the full text last.
  auto available = [kind](int item) { return FieldAvailableFor(kind, item, 2, nullptr); };
  for (int item = 1; item <= IndexedItemCount; ++item) {
    const TSummaryItemType type = SummaryItemTable[item].ItemType;
    // The range test depends on the order of the enumeration: the types with a picker must lie
    // between sitTree and sitValueList, those without one outside.
    if (type >= sitTree && type <= sitValueList && available(item)) AddConditionRow(item);
  }
  for (int item = 1; item <= IndexedItemCount; ++item) {
    const TSummaryItemType type = SummaryItemTable[item].ItemType;
    if ((type == sitMeasure || type == sitText) && available(item)) AddConditionRow(item);
  }
  if (SummaryItemTable[FullTextItem].ItemType != sitNone && available(FullTextItem)) AddConditionRow(FullTextItem);
  // 3.
  ConvertComponentTexts(this, csSimplified);
  // Runs after the rows are built, because the child search finds just the controls that exist by
  // now; a control added later needs its own call to Watch to get the keys and clicks handled in
  // eventFilter.
  for (QWidget* control : findChildren<QWidget*>()) Watch(control);
  // Tall enough for every row where the screen allows.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int room = screen ? screen->availableGeometry().height() * 9 / 10 : height();
  // The 173 pixels are the height LayoutRows keeps free above and below the scroll box. Ten rows
  // give top_ = 240, and with a frame of 1 the form wants 240 + 173 + 2 = 415.
  const int fit = top_ + 173 + 2 * scbSearchItems->frameWidth();
  // std::clamp needs its lower bound not to exceed the upper one, so on a low screen the room is
  // raised to the minimum height.
  resize(width(), std::clamp(fit, minimumHeight(), std::max(room, minimumHeight())));
  // Called directly as well, since a hidden window gets its resize event only when it is shown,
  // and a resize to the same size brings none.
  LayoutRows();
}

// Leaves out children that are windows of their own, such as the popup of a combo, so that Enter
// pressed there is not taken as a search.
void TfrmSearch::Watch(QWidget* control) {
  if (control->window() == this) control->installEventFilter(this);
}

// Builds one row: the name or picker button, the operator edit if offered, then the condition. The
// object names made here are the contract with RowCombo, LayoutRows, CollectConditionRow and
// btnResetClick, which look the controls up by the same prefix and key.
void TfrmSearch::AddConditionRow(int item) {
  const TGaiYaoItemProperty& property = SummaryItemTable[item];
  const std::string& key = property.Key;
  const std::string& caption = SummaryItemCaption(item, Kind);
  const std::string& kindName = KindName(Kind);
  const TSummaryItemType type = property.ItemType;
  // 1.
  QWidget* rows = scbSearchItems->widget();
  auto* row = new QWidget(rows);
  row->setObjectName(QString::fromStdString("pnl" + key));
  // A provisional width; LayoutRows sets the real one. The top stays as given here, each row 24
  // pixels below the one before: 0, 24, 48.
  row->setGeometry(0, top_, std::max(width() - 24, 100), kRowHeight);
  SetTag(row, item);
  top_ += kRowHeight + 2;
  // 2.
  if (type == sitMeasure || type == sitText || item == FullTextItem) {
    auto* label = new QLabel(ToQString(caption), row);
    label->setObjectName(QString::fromStdString("lbl" + key));
    const int labelWidth = label->fontMetrics().horizontalAdvance(label->text());
    // Centres the name in the 54 pixels of the head: a text 36 wide starts at 9, and one wider
    // than the head starts at 0.
    label->setGeometry(std::max((kHeadWidth - labelWidth) / 2, 0), 3, labelWidth + 2, 16);
    label->setToolTip(ToQString(kindName + Gbk("的") + caption));
  } else {
    auto* button = new QPushButton(ToQString(caption), row);
    button->setObjectName(QString::fromStdString("btn" + key + (type == sitDate ? "Start" : "")));
    button->setStyleSheet("QPushButton { padding: 0px; }");
    button->setGeometry(0, 0, kHeadWidth, kRowHeight);
    button->setCursor(Qt::PointingHandCursor);
    SetTag(button, item);
    button->setToolTip(ToQString(Gbk("选择") + kindName + Gbk("的") + (type == sitDate ? Gbk("起始") : "") + caption));
    // The button and the type are captured by value, as both locals are gone when the click comes.
    // List items go through the default branch.
    connect(button, &QPushButton::clicked, this, [this, button, type] {
      switch (type) {
        case sitTree:
        case sitCodedTree:
          btnTreeItemClick(button);
          break;
        case sitDate:
          btnDateItemClick(button);
          break;
        case sitNumber:
          btnNumItemClick(button);
          break;
        default:
          btnListItemClick(button);
          break;
      }
    });
  }
  // 3.
  if (LogicOperatorsOffered()) {
    // The edit is read-only because the operator that counts is the code in its Tag; the text just
    // shows its name. Both must be changed together, as cbLogicExit does.
    auto* edit = new QLineEdit(ToQString(LogicOperatorTable[loAnd].Name), row);
    edit->setObjectName(QString::fromStdString("edt" + key));
    edit->setReadOnly(true);
    edit->setGeometry(57, 0, 48, kRowHeight);
    SetTag(edit, loAnd);
    edit->setToolTip(ToQString(caption + Gbk("与前一项目之间的逻辑关系")));
  }
  // 4.
  if (type == sitDate) {
    AddDateCombos(row, item, "Start", "起始", 1);
    auto* last = new QPushButton(FormText("到"), row);
    last->setObjectName(QString::fromStdString("btn" + key + "Last"));
    last->setStyleSheet("QPushButton { padding: 0px; }");
    last->resize(24, kRowHeight);
    last->setCursor(Qt::PointingHandCursor);
    // The minus sign marks the end of the range. The click handler takes the item from the
    // absolute value and the end from the sign, which works because item numbers of the rows built
    // in the loops start at 1.
    SetTag(last, -item);
    last->setToolTip(ToQString(Gbk("选择终止") + caption));
    connect(last, &QPushButton::clicked, this, [this, last] { btnDateItemClick(last); });
    AddDateCombos(row, item, "Last", "终止", -1);
  } else {
    auto* combo = new QComboBox(row);
    combo->setObjectName(QString::fromStdString("cb" + key));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(ConditionLeft, 0, 100, kRowHeight);
    SetTag(combo, item);
    combo->setToolTip(ToQString(Gbk("关于") + kindName + Gbk("的") + caption + Gbk("的检索条件")));
    combo->setItemDelegate(new TMarkupItemDelegate(combo));
    LoadUsedWords(combo, item);
    // Filling a combo can select its first entry. Clearing the text makes the row start empty, as
    // any text left in it would count as a condition.
    combo->setCurrentText(QString());
    // The buddy is what eventFilter follows when the name is clicked. Rows with a picker button
    // have no label here and are passed over.
    if (auto* label = row->findChild<QLabel*>()) label->setBuddy(combo);
    if (item == FullTextItem) {
      auto* items = new QPushButton(ToQString(Gbk("&T") + caption + Gbk("项目")), row);
      items->setObjectName("btnZWGYItems");
      // As wide as its caption needs, 75 pixels at least.
      items->resize(std::max(75, items->fontMetrics().horizontalAdvance(items->text()) + 12), kRowHeight);
      items->setToolTip(ToQString(caption + Gbk("所包含的概要项目")));
      connect(items, &QPushButton::clicked, this, [this] { btnZWGYItemsClick(); });
    }
  }
  rows_.push_back(row);
}

// Adds the combos for one end of a date range. The sign is 1 for the start and -1 for the end; it
// goes into the Tag and also decides which entry is preselected.
void TfrmSearch::AddDateCombos(QWidget* row, int item, const char* end, const char* word, int sign) {
  const std::string& key = SummaryItemTable[item].Key;
  const std::string hint = KindName(Kind) + SummaryItemCaption(item, Kind) + Gbk("的") + Gbk(word);
  // The edition limits the month and day levels for gyRiQi alone; other date items get all three
  // combos. The rest of the form therefore has to allow for a missing month or day.
  const bool withMonth = item != gyRiQi || EditionFeatures.Contains(MonthLevelFeature);
  const bool withDay = item != gyRiQi || EditionFeatures.Contains(DayLevelFeature);
  TTextStrList years;
  TTextStrList months;
  TTextStrList days;
  // A null pointer stands for a level that gets no combo.
  GetTreeFieldValues(item, years, withMonth ? &months : nullptr, withDay ? &days : nullptr);
  auto add = [&](const char* part, const char* unit, const TTextStrList& values) {
    auto* combo = new QComboBox(row);
    combo->setObjectName(QString::fromStdString("cb" + key + end + part));
    combo->setGeometry(ConditionLeft, 0, 45, kRowHeight);
    SetTag(combo, sign * item);
    combo->setToolTip(ToQString(hint + Gbk(unit)));
    for (const std::string& value : values) combo->addItem(ToQString(value));
    // The start takes the first entry and the end the last, so an untouched row spans the whole
    // list. An empty list leaves the combo without a selection.
    if (combo->count() > 0) combo->setCurrentIndex(sign > 0 ? 0 : combo->count() - 1);
  };
  add("Year", "年", years);
  if (withMonth) add("Month", "月", months);
  if (withDay) add("Day", "日", days);
}

// Gives null for a date item, whose combos have the end and the part added to their names, and for
// an item without a row. The callers check for it.
QComboBox* TfrmSearch::RowCombo(int item) const {
  return scbSearchItems->widget()->findChild<QComboBox*>(QString::fromStdString("cb" + SummaryItemTable[item].Key));
}

void TfrmSearch::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutRows();
}

void TfrmSearch::LayoutRows() {
  // The 173 pixels are the 118 above the box plus 55 below it for the buttons. The lower bounds
  // keep the box usable when the form is very small.
  scbSearchItems->setGeometry(8, kRowsTop, std::max(width() - 16, 50), std::max(height() - 173, 40));
  // The rows take the scroll box's width, less the vertical scroll bar while they do not fit. Worked
  // out from the box itself: its viewport follows only once the box is on screen.
  const int frame = scbSearchItems->frameWidth();
  int rowWidth = scbSearchItems->width() - 2 * frame;
  // With top_ = 360 and a box 300 high with a frame of 1, 360 exceeds 298, so the bar's width is
  // taken off; otherwise it would cover the right end of the rows.
  if (top_ > scbSearchItems->height() - 2 * frame) rowWidth -= Scaled(18);
  rowWidth = std::max(rowWidth, 100);
  scbSearchItems->widget()->resize(rowWidth, std::max(top_, 1));
  for (QWidget* row : rows_) {
    row->resize(rowWidth, kRowHeight);
    const int item = TagOf(row);
    const std::string& key = SummaryItemTable[item].Key;
    if (SummaryItemTable[item].ItemType == sitDate) {
      // The 34 pixels are a gap of 3, the button of 24, another gap of 3 and a right margin of 4.
      // For a row of 600 with conditions at 108, each end gets (600 - 108 - 34) / 2 = 229; the
      // second starts at 367 and stops at 596.
      const int w = (rowWidth - ConditionLeft - 34) / 2;
      LayoutDateCombos(DateLine(row, key, "Start"), ConditionLeft, w);
      auto* last = row->findChild<QPushButton*>(QString::fromStdString("btn" + key + "Last"));
      if (last) last->move(ConditionLeft + w + 3, 0);
      LayoutDateCombos(DateLine(row, key, "Last"), ConditionLeft + w + 3 + 24 + 3, w);
      continue;
    }
    QComboBox* combo = row->findChild<QComboBox*>(QString::fromStdString("cb" + key));
    if (!combo) continue;
    int comboWidth = rowWidth - ConditionLeft - 4;
    if (auto* items = item == FullTextItem ? row->findChild<QPushButton*>("btnZWGYItems") : nullptr) {
      // Makes room for the button beside the full text. At scale 1 and a button 75 wide, 80 is
      // taken off: the combo stops 84 before the row's right edge and the button starts at 79,
      // which leaves a gap of 5.
      comboWidth -= std::max(Scaled(80), items->width() + 5);
      items->move(rowWidth - items->width() - 4, 0);
    }
    combo->resize(std::max(comboWidth, 20), kRowHeight);
  }
  pnlRights->move(width() - Scaled(210), 8);
  pnlButtons->move((width() - pnlButtons->width()) / 2, height() - Scaled(38));
}

// ---- Collecting the conditions -------------------------------------------------------------------

void TfrmSearch::btnSearchClick() {
  // 1.
  NothingEntered = 1;
  // Each press starts with a new list, so conditions from an earlier collection cannot mix with
  // the present ones.
  SearchList = std::make_unique<TSearchList>();
  SearchList->Groups = Groups;
  SearchList->Kind = Kind;
  SearchList->IgnoreCase = ckIgnoreCase->isChecked();
  SearchList->IgnoreWidth = ckIgnoreSDBC->isChecked();
  // 2. The parsing below reads the related-word switch from the settings.
  SystemParam.WholeWord = ckWholeWord->isChecked();
  SystemParam.UseRelatedWords = ckUseRelated->isChecked();
  SystemParam.IgnoreCase = ckIgnoreCase->isChecked();
  SystemParam.IgnoreWidth = ckIgnoreSDBC->isChecked();
  // 3.
  auto collect = [this](int item) {
    for (QWidget* row : rows_)
      if (TagOf(row) == item) CollectConditionRow(row);
  };
  // The rows stand in groups by type, but the conditions go into the list by item number, which
  // decides what each operator joins. A text item 3 is thus collected before a list item 7
  // although its row stands further down.
  for (int item = 1; item <= IndexedItemCount; ++item) collect(item);
  collect(FullTextItem);
  // 4.
  SearchList->FullTextItems = SystemParam.FullTextItems[Kind];
  // 5.
  if (ckScope->isEnabled() && ckScope->isChecked() && cbScope->currentIndex() >= 0) {
    // With an earlier result to search within, the first condition keeps its chosen operator.
    Scope = ScopeOfEntry(cbScope->count(), cbScope->currentIndex());
  } else {
    Scope = 0;
    // Without one, the first condition has nothing before it to combine with, so its operator is
    // brought down to one of two.
    SettleFirstOperator(*SearchList);
  }
}

void TfrmSearch::CollectConditionRow(QWidget* row) {
  const int item = TagOf(row);
  const std::string& key = SummaryItemTable[item].Key;
  const QLineEdit* logic = row->findChild<QLineEdit*>(QString::fromStdString("edt" + key));
  // The code is read from the Tag, not from the text shown. Where the edition offers no operators
  // the row has no such edit, and conditions are joined with loAnd.
  const uint8_t op = LogicOperatorsOffered() && logic ? static_cast<uint8_t>(TagOf(logic)) : uint8_t{loAnd};
  if (SummaryItemTable[item].ItemType == sitDate) {
    std::string from;
    std::string to;
    // When no range can be taken from the two ends the row adds nothing, and NothingEntered stays
    // as it was.
    if (!TakeDateRange(DateLine(row, key, "Start"), DateLine(row, key, "Last"), from, to)) return;
    NothingEntered = 0;
    AddDateRangeCondition(from, to, item, op, *SearchList);
    return;
  }
  QComboBox* combo = row->findChild<QComboBox*>(QString::fromStdString("cb" + key));
  // The text is not trimmed, so a single space already counts as entered.
  if (!combo || combo->currentText().isEmpty()) return;
  NothingEntered = 0;
  AddComboCondition(combo, op, *SearchList);
}

// Clears the conditions only: operators, option switches and data groups keep their settings.
void TfrmSearch::btnResetClick() {
  for (QWidget* row : rows_) {
    const int item = TagOf(row);
    const std::string& key = SummaryItemTable[item].Key;
    if (SummaryItemTable[item].ItemType == sitDate) {
      ResetDateLine(DateLine(row, key, "Start"), true);
      ResetDateLine(DateLine(row, key, "Last"), false);
    } else if (QComboBox* combo = row->findChild<QComboBox*>(QString::fromStdString("cb" + key))) {
      // Empties the edit text; the used words stay in the drop-down list.
      combo->setCurrentText(QString());
    }
  }
}

void TfrmSearch::btnAdvancedClick() {
  // A search confirmed there ends this form with the same result, without btnSearchClick, so the
  // rows filled in here are not collected. Any other result leaves this form open.
  if (ShowAdvancedSearchDialog(SearchList, Scope, NothingEntered, Kind) == 1) done(1);
}

void TfrmSearch::btnDataGroupsClick() { SelectDataGroups(Groups); }

void TfrmSearch::btnZWGYItemsClick() {
  // The choice is kept per kind in SystemParam, from where btnSearchClick copies it into the
  // query.
  SelectSummaryItems(Kind, 2, DefaultSystemParam.FullTextItems[Kind], SystemParam.FullTextItems[Kind]);
}

void TfrmSearch::btnRelatedWordsClick() { EditRelatedWords(); }

// ---- Pickers -------------------------------------------------------------------------------------

void TfrmSearch::btnTreeItemClick(QPushButton* button) {
  const int item = TagOf(button);
  QComboBox* combo = RowCombo(item);
  TIndexTreeNode* tree = CatalogueTreeOf(item);
  // Without a combo or a catalogue tree there is nothing to pick from, and the click does nothing.
  if (!combo || !tree) return;
  TTextStrList texts;
  TLogicList operators;
  // What already stands in the combo is parsed first, so the picker starts from the present terms
  // and operators.
  ParseListTerms(platform::FromQString(combo->currentText()), texts, operators, nullptr);
  TSelectTreeParam param;
  param.Caption = Gbk("选择") + platform::FromQString(combo->toolTip());
  param.FullPath = 0;
  param.Kind = Kind;
  // An abandoned or empty choice leaves the typed text as it was.
  if (SelectTreeItems(tree, param, texts, operators) != 1 || texts.empty()) return;
  combo->setCurrentText(ToQString(FormatListTerms(texts, &operators, nullptr, SummaryItemTable[item].ItemType)));
}

void TfrmSearch::btnNumItemClick(QPushButton* button) {
  const int item = TagOf(button);
  QComboBox* combo = RowCombo(item);
  const TValueItemsList values = PickerValues(item, Kind, false);
  if (!combo || values.empty()) return;
  TTextStrList texts = ValueTexts(values);
  TIntegerList selection;
  TLogicList operators;
  // This form of the parser works against the list of values and fills a selection of numbers,
  // where the tree picker gets texts. The same texts must go to the dialog and the formatter, or
  // the selection would refer to other entries.
  ParseListTerms(texts, platform::FromQString(combo->currentText()), selection, operators, nullptr);
  TSelectListParam param;
  param.Caption = Gbk("选择") + SummaryItemCaption(item, Kind);
  // gyBanHao may use each operator bit; other number items are limited to 或者 and 区间.
  param.Operators = item == gyBanHao ? kAllOperators : kNumberOperators;
  param.OnItemSuffix = ValueCountSuffix(values, Kind);
  if (SelectListItems(texts, param, selection, nullptr, &operators) != 1) return;
  combo->setCurrentText(
      ToQString(FormatListTerms(texts, selection, &operators, nullptr, SummaryItemTable[item].ItemType)));
}

void TfrmSearch::btnListItemClick(QPushButton* button) {
  const int item = TagOf(button);
  QComboBox* combo = RowCombo(item);
  const TValueItemsList values = PickerValues(item, Kind, true);
  if (!combo || values.empty()) return;
  TTextStrList texts = ValueTexts(values);
  TIntegerList selection;
  TLogicList operators;
  TByteList wholeWords;
  // Unlike the number picker, this one also carries the whole-word marks through parser, dialog
  // and formatter; dropping them at one step would lose them from the text.
  ParseListTerms(texts, platform::FromQString(combo->currentText()), selection, operators, &wholeWords);
  TSelectListParam param;
  param.Caption = Gbk("选择") + SummaryItemCaption(item, Kind);
  param.Operators = kListOperators;
  param.OnItemSuffix = ValueCountSuffix(values, Kind);
  if (SelectListItems(texts, param, selection, &wholeWords, &operators) != 1) return;
  // Done only once the choice is accepted, and for gyCustom alone.
  if (item == gyCustom) TouchChosenTopics(texts, selection);
  combo->setCurrentText(
      ToQString(FormatListTerms(texts, selection, &operators, &wholeWords, SummaryItemTable[item].ItemType)));
}

void TfrmSearch::btnDateItemClick(QPushButton* button) {
  const int tag = TagOf(button);
  const int item = std::abs(tag);
  TIndexTreeNode* tree = CatalogueTreeOf(item);
  // The sign of the Tag selects the end, and the lookup stays within the button's own row.
  const TDateLine line = DateLine(button->parentWidget(), SummaryItemTable[item].Key, tag > 0 ? "Start" : "Last");
  if (!tree || !line.Year) return;
  // The parts are joined in the order year, month, day into one text for the parser; a level the
  // row lacks adds nothing.
  std::string current = platform::FromQString(line.Year->currentText());
  if (line.Month) current += platform::FromQString(line.Month->currentText());
  if (line.Day) current += platform::FromQString(line.Day->currentText());
  TTextStrList texts;
  TLogicList operators;
  ParseListTerms(current, texts, operators, nullptr);
  TSelectTreeParam param;
  param.Caption = platform::FromQString(button->toolTip());
  param.FullPath = 1;
  param.Kind = Kind;
  if (SelectTreeItems(tree, param, texts, operators) != 1 || texts.empty()) return;
  // One end of a range holds one date, so just the first of the chosen texts is used.
  SelectDatePath(line, texts.front(), tag > 0);
}

void TfrmSearch::cbDateDblClick(QComboBox* combo) {
  const int tag = TagOf(combo);
  const int item = std::abs(tag);
  const TDateLine line = DateLine(combo->parentWidget(), SummaryItemTable[item].Key, tag > 0 ? "Start" : "Last");
  // The calendar needs a full date, so a line lacking one of its three combos does not open it.
  for (QComboBox* part : {line.Year, line.Month, line.Day})
    if (!part || part->isHidden()) return;
  auto number = [](const QComboBox* part) { return ParseNumberAt(platform::FromQString(part->currentText()), 1); };
  TPackedDate date = PackDate(number(line.Year), number(line.Month), number(line.Day));
  const std::string caption = Gbk("选择") + Gbk(tag > 0 ? "起始" : "终止") + SummaryItemCaption(item, Kind);
  if (SelectCalendarDate(caption, item, date) != 1) return;
  // Unpacks the date: the year in the low 16 bits, then 8 bits of month and 8 of day. 14 March
  // 2005 is 0x0E0307D5, which gives 0x07D5 = 2005, 3 and 14. The shifts bind tighter than the
  // masks.
  SelectDateEntries(line, int(date & 0xFFFF), int(date >> 16 & 0xFF), int(date >> 24 & 0xFF));
}

void TfrmSearch::cbConditionDblClick(QComboBox* combo) {
  int item = -1;
  // Cuts the leading "cb" off the object name; the rest is the item's key.
  const std::string key = platform::FromQString(combo->objectName()).substr(2);
  // Looks for the first item with that key, from slot 0 on, and leaves -1 when there is none.
  for (int row = 0; row <= IndexedItemCount && item < 0; ++row)
    if (SummaryItemTable[row].Key == key) item = row;
  // An item with at most one word offers no choice, so no dialog opens.
  if (item < 0 || ItemWords[item].size() <= 1) return;
  std::string text = platform::FromQString(combo->currentText());
  if (SelectSearchWords(Kind, item, text) == 1) combo->setCurrentText(ToQString(text));
}

bool TfrmSearch::cbConditionKeyDown(QComboBox* combo, int key, Qt::KeyboardModifiers modifiers) {
  // Alt must be the one modifier held: Alt+Shift+C is passed on. False lets the combo handle the
  // key as usual.
  if (key != Qt::Key_C || modifiers != Qt::AltModifier) return false;
  return InsertCustomGlyph(combo);
}

void TfrmSearch::edtLogicEnter(QLineEdit* edit) {
  // Cleared first, because setting the index below fires the change signal, which would otherwise
  // write the new row's operator into the edit served before.
  logicEdit_ = nullptr;
  cbLogic->setParent(edit->parentWidget());
  cbLogic->setGeometry(edit->geometry());
  cbLogic->setToolTip(edit->toolTip());
  const int index = cbLogic->findData(TagOf(edit));
  cbLogic->setCurrentIndex(index >= 0 ? index : 0);
  logicEdit_ = edit;
  // Needed on each move, since giving a widget a new parent hides it.
  cbLogic->show();
  cbLogic->raise();
  cbLogic->setFocus();
}

void TfrmSearch::cbLogicExit() {
  cbLogic->hide();
  // Written even if nothing was changed in the list: when edtLogicEnter did not find the edit's
  // code it fell back to the first entry, and this brings the edit in line with it.
  if (logicEdit_) {
    logicEdit_->setText(cbLogic->currentText());
    SetTag(logicEdit_, cbLogic->currentData().toInt());
  }
  logicEdit_ = nullptr;
}

// ---- Keys and mouse ------------------------------------------------------------------------------

bool TfrmSearch::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  auto* combo = qobject_cast<QComboBox*>(widget);
  // In an editable combo the inner line edit receives the keys and clicks, so it is traced to its
  // parent combo. An operator edit sits directly on the row panel and gives null here.
  if (!combo && qobject_cast<QLineEdit*>(widget)) combo = qobject_cast<QComboBox*>(widget->parentWidget());
  const bool condition = combo && combo != cbLogic && combo != cbScope;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Enter searches from whichever watched control has the focus. Taking the key keeps the
      // dialog from pressing its default button too, which would collect and close a second time.
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        btnSearchClick();
        done(1);
        return true;
      }
      // The date combos are left out, as Alt+C is meant for typed conditions.
      return condition && !IsDateCombo(combo) && cbConditionKeyDown(combo, key->key(), key->modifiers());
    }
    case QEvent::MouseButtonDblClick:
      if (!condition) return false;
      if (IsDateCombo(combo))
        cbDateDblClick(combo);
      else
        cbConditionDblClick(combo);
      return true;
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
      // A row's name takes the user to its condition.
      if (auto* label = qobject_cast<QLabel*>(widget);
          label && label->buddy() && event->type() == QEvent::MouseButtonPress) {
        label->buddy()->setFocus();
        return true;
      }
      if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && edit->objectName().startsWith("edt")) {
        edtLogicEnter(edit);
        // A focus event must go on to Qt, but the mouse press is taken: the operator list now
        // covers the edit and holds the focus.
        return event->type() == QEvent::MouseButtonPress;
      }
      return false;
    case QEvent::FocusOut:
      // Opening the drop-down of the list takes the focus away with the popup reason; hiding the
      // list then would close it before an operator could be chosen.
      if (widget == cbLogic && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) cbLogicExit();
      return false;
    default:
      return false;
  }
}

// Escape and the window's close box arrive here, so they give the same result as the exit button
// instead of QDialog's 0.
void TfrmSearch::reject() { done(2); }

int ShowSearchDialog(TArticleState kind, std::unique_ptr<TSearchList>& query, int& scope, uint8_t& nothingEntered) {
  TfrmSearch form(QApplication::activeWindow());
  form.SetKind(kind);
  const int result = form.exec();
  if (result == 1) {
    // Moved out while the form still exists, since its members go when this function returns.
    query = std::move(form.SearchList);
    scope = form.Scope;
    nothingEntered = form.NothingEntered;
  }
  return result;
}
