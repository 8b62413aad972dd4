/*
 * Turns the reader's conditions into searches and keeps the list of their results.
 * BuildConditionPanel makes one row for each field the item kind offers and tags it with the
 * field's number; the pickers write their choice into the row's combos, and btnStartSearchClick
 * reads the rows into a query. RunSearch, which the dialog and the quick search also use, shows a
 * stored result that fits or starts a search whose end arrives in SearchDone. Each result lives in
 * four places that must stay in step: SearchResultTree, the widget tree tvSearch, the scope list
 * and the scope history in ItemWords. The trees run from oldest to newest, the scope list and its
 * history from newest to oldest.
 */
#include "app/SearchPanel.h"

#include "app/SearchServices.h"
#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/MarkupText.h"
#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/MsgDlg.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/TorvaThread.h"
#include "platform/GbkText.h"
#include "production/HelpTopics.h"
#include "render/forms/Viewor.h"
#include "search/forms/ConditionCombos.h"
#include "foundation/SummaryItems.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

// The used-word history of the last row (序号) mirrors the scope list.
constexpr int kScopeItem = RunningNumberItem;
constexpr int kRowHeight = 22;
// A date row holds two lines of 22 pixels with a gap of 2, so its second line starts at 24 and the
// row is 46 high.
constexpr int kDateRowHeight = 46;
// The width rows are built with; spLeftIndexMoved then fits them to the real width of the panel.
constexpr int kRowWidth = 185;
// Up to this width a caption button costs nothing; what goes beyond it is summed and asked for as
// extra column width.
constexpr int kButtonAllowance = 33;
constexpr uint8_t kPageOperators = 127;
constexpr uint8_t kNumberOperators = 66;
constexpr uint8_t kListOperators = 63;
constexpr uint32_t kStoredSearchFiles = (1u << 14) | (1u << 15);

// The tag carries the meaning of a control: the field number on a row and its controls, negative
// on the end line of a date, and the item kind on the scroll area. A missing control or property
// reads as 0.
int TagOf(const QObject* control) { return control ? control->property("Tag").toInt() : 0; }
void SetTag(QObject* control, int tag) { control->setProperty("Tag", tag); }

const std::string& KindName(int kind) { return ItemKindTable[std::clamp(kind, 0, ItemKindCount - 1)].Name; }

std::string ResultCaption(int n, int kind) {
  return Gbk("第") + std::to_string(n) + Gbk("次检索(") + KindName(kind) + ")";
}
std::string ScopeText(int n) { return Gbk("第") + std::to_string(n) + Gbk("次检索结果"); }

// Appends node as the last child of parent.
void AppendChildNode(TIndexTreeNode* parent, TIndexTreeNode* node) {
  // Only the links, parent and level are set here. Appending at the end matters, because
  // RebuildResultTree numbers the searches in sibling order and SearchDone gives a new one the
  // next number.
  node->Parent = parent;
  node->Level = static_cast<uint16_t>(parent->Level + 1);
  node->Next = nullptr;
  TIndexTreeNode* last = parent->FirstChild;
  while (last && last->Next) last = last->Next;
  node->Prev = last;
  if (last)
    last->Next = node;
  else
    parent->FirstChild = node;
}

// The result can be null: FillSearchCombos stores a null pointer for an entry whose tree node does
// not belong to this window.
QTreeWidgetItem* ScopeNode(const QComboBox* scope, int index) {
  return static_cast<QTreeWidgetItem*>(scope->itemData(index).value<void*>());
}

// The keys of a combo's name: "cb" + item key (+ "StartYear" ...).
int ItemOfKey(const std::string& key) {
  // The whole key has to match, so the name of a date combo, which carries "StartYear" or the like
  // behind its key, finds nothing and gives -1.
  for (int item = 0; item < SummaryItemCount; ++item)
    if (SummaryItemTable[item].Key == key) return item;
  return -1;
}

// The reader's selection, trimmed and without inline marks.
std::string SelectedCleanText(const TTORVAViewor& viewer) {
  return platform::FromQString(ToQString(StripMarkup(viewer.SelectedText())).trimmed());
}

// The combo of a row by its name.
bool IsDateCombo(const QComboBox* combo) {
  const QString name = combo->objectName();
  // The end line is known by its negative tag. The start line has a positive tag like any ordinary
  // combo, so the name's ending has to tell it apart.
  return TagOf(combo) < 0 || name.endsWith("Year") || name.endsWith("Month") || name.endsWith("Day");
}
QComboBox* RowCombo(QWidget* row, const std::string& name) {
  return row ? row->findChild<QComboBox*>(QString::fromStdString(name)) : nullptr;
}

// The spare width of a date line shared out between its combos: the year 61 pixels, month and day
// 45 each, following one another without gaps.
void LayoutDateLine(const TDateLine& line, int panelWidth) {
  if (!line.Year) return;
  const int left = line.Year->x();
  int year = 61;
  int month = 45;
  int day = 45;
  if (line.Day) {
    // 159 is the three base widths, 151, and a right margin of 8. With 310 pixels from the line's
    // left edge the spare width is 151, so the parts double to 122, 90 and 90. In a narrower panel
    // the spare is held at 0 and the base widths remain.
    const int f = std::max(panelWidth - left - 159, 0);
    year += static_cast<int>(std::lround(f * 61.0 / 151));
    month += static_cast<int>(std::lround(f * 45.0 / 151));
    day += static_cast<int>(std::lround(f * 45.0 / 151));
  } else if (line.Month) {
    // The same sharing for year and month alone: 61 and 45 make 106, with the margin 114.
    const int f = std::max(panelWidth - left - 114, 0);
    year += static_cast<int>(std::lround(f * 61.0 / 106));
    month += static_cast<int>(std::lround(f * 45.0 / 106));
  } else {
    // A year by itself takes all the room. The result can fall below zero in a very narrow panel,
    // which is why the width is held at 1 or more below.
    year = panelWidth - left - 8;
  }
  line.Year->setGeometry(left, line.Year->y(), std::max(year, 1), kRowHeight);
  if (line.Month) line.Month->setGeometry(left + year, line.Year->y(), month, kRowHeight);
  if (line.Day && line.Month) line.Day->setGeometry(left + year + month, line.Year->y(), day, kRowHeight);
}

}  // namespace

// ---- Building the panel --------------------------------------------------------------------------

TSearchPanel::TSearchPanel(QWidget* owner) : QObject(owner) {
  // Has to come first: the lines after it place, rename and connect the controls made there.
  BuildPage(owner);
  QWidget* conditions = pnlSearchCtrls->widget();
  ckSearchScope->setText(FormText("二次检索："));
  btnReset->setText(FormText("重写"));
  lblGaiYaoItem = new QLabel(FormText("检索条件："), conditions);
  lblGaiYaoItem->setObjectName("lblGaiYaoItem");
  ckSearchScope->move(4, 4);
  cbSearchScope->move(84, 2);
  cbSearchScope->setEnabled(false);
  // The rows hang from this label: BuildConditionPanel starts the first one 16 pixels below its
  // top, so moving it moves the whole list.
  lblGaiYaoItem->move(4, 30);
  ckUseRelated = new QCheckBox(FormText("使用关联词组"), conditions);
  ckUseRelated->setObjectName("ckUseRelated");
  ckUseRelated->setToolTip(FormText("检索时同时检索关联词组中的相关词"));
  // The clicked signal comes from the user and not from setChecked, so bringing the box up to date
  // elsewhere does not write the setting back.
  connect(ckUseRelated, &QCheckBox::clicked, this, [](bool checked) { SystemParam.UseRelatedWords = checked; });
  tsSearch->installEventFilter(this);
  for (QWidget* control : std::initializer_list<QWidget*>{ckSearchScope, cbSearchScope, btnStartSearch, btnReset})
    control->installEventFilter(this);
  // The viewport is watched instead of the scroll area because its width already leaves out a
  // visible scroll bar, and the rows are laid out to that width.
  pnlSearchCtrls->viewport()->installEventFilter(this);
  connect(btnStartSearch, &QPushButton::clicked, this, [this] { btnStartSearchClick(); });
  connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
  connect(btnNoteHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(THelpTopic::SearchConditions); });
  connect(ckSearchScope, &QCheckBox::clicked, this, [this] { cbSearchScope->setEnabled(ckSearchScope->isChecked()); });
  // Opening a date list waits for this timer, so that a double click can still be told from a
  // single one; see the mouse handling in eventFilter.
  datePopupTimer_ = new QTimer(this);
  datePopupTimer_->setSingleShot(true);
  connect(datePopupTimer_, &QTimer::timeout, this, [this] {
    if (datePopupCombo_) datePopupCombo_->showPopup();
  });

  miConditions = new QMenu(FormText("&D条件"), owner);
  miConditions->setObjectName("miConditions");
  miRapidSearch = new QAction(FormText("&F检索"), owner);
  miRapidSearch->setObjectName("miRapidSearch");
  connect(miRapidSearch, &QAction::triggered, this, [this] { miRapidSearchClick(); });
}

void TSearchPanel::BuildPage(QWidget* owner) {
  tsSearch = new QWidget(owner);
  tsSearch->setObjectName("tsSearch");
  spSearch = new QSplitter(Qt::Vertical, tsSearch);
  spSearch->setObjectName("spSearch");
  pnlSearchCtrls = new QScrollArea(spSearch);
  pnlSearchCtrls->setObjectName("pnlSearchCtrls");
  // Made without a parent: the scroll area becomes its owner at setWidget below, and the other
  // methods fetch it back through widget().
  auto* conditions = new QWidget;
  conditions->setObjectName("pnlSearchRows");
  cbSearchScope = new QComboBox(conditions);
  cbSearchScope->setObjectName("cbSearchScope");
  ckSearchScope = new QCheckBox(FormText("范围"), conditions);
  ckSearchScope->setObjectName("ckSearchScope");
  // Stays disabled until a stored search exists to search within; FillSearchScope, SearchDone and
  // RebuildResultTree enable it.
  ckSearchScope->setEnabled(false);
  btnStartSearch = new QPushButton(FormText("检索"), conditions);
  btnStartSearch->setObjectName("btnStartSearch");
  btnNoteHelp = new QPushButton(FormText("帮助"), conditions);
  btnNoteHelp->setObjectName("btnNoteHelp");
  btnReset = new QPushButton(FormText("重置"), conditions);
  btnReset->setObjectName("btnReset");
  for (QPushButton* button : {btnStartSearch, btnNoteHelp, btnReset}) button->resize(50, 22);
  pnlSearchCtrls->setWidget(conditions);
  // Lets the rows' widget follow the width of the viewport, while the minimum height set by
  // BuildConditionPanel brings the scroll bar when the panel is too low.
  pnlSearchCtrls->setWidgetResizable(true);
  tvSearch = new QTreeWidget(spSearch);
  tvSearch->setObjectName("tvSearch");
  tvSearch->setHeaderHidden(true);
  tvSearch->setColumnCount(1);
  auto* fill = new QVBoxLayout(tsSearch);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(spSearch);
}

// Enter and Ctrl+C on the panel's controls, double clicks on its combos; the rows follow the
// panel's width.
bool TSearchPanel::eventFilter(QObject* watched, QEvent* event) {
  // The page is only observed: false lets its events go on to the page itself.
  if (watched == tsSearch) {
    // The search forms set the switch too: the page shows what is in force now.
    if (event->type() == QEvent::Show) ckUseRelated->setChecked(SystemParam.UseRelatedWords != 0);
    return false;
  }
  if (event->type() == QEvent::Resize && watched == pnlSearchCtrls->viewport()) {
    spLeftIndexMoved();
    return false;
  }
  auto* control = qobject_cast<QWidget*>(watched);
  if (!control) return false;
  // An editable combo's typing and clicks reach its line edit.
  auto* combo = qobject_cast<QComboBox*>(control);
  // The combo is looked up from its line edit, so that the handlers below get the combo, with its
  // name and tag, whichever of the two the event reached.
  if (!combo && qobject_cast<QLineEdit*>(control)) combo = qobject_cast<QComboBox*>(control->parentWidget());
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    return schControlKeyDown(combo ? combo : control, key->key(), key->modifiers());
  }
  // A left press on a date combo is swallowed and its list opens after the double-click interval.
  // A second click in that time arrives as a double click, stops the timer and opens the calendar
  // instead; without the delay the list would cover the combo first.
  if (event->type() == QEvent::MouseButtonPress && combo && IsDateCombo(combo) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // Set by hand, since the swallowed press no longer brings the focus.
    combo->setFocus(Qt::MouseFocusReason);
    datePopupCombo_ = combo;
    datePopupTimer_->start(QApplication::doubleClickInterval());
    return true;
  }
  if (event->type() == QEvent::MouseButtonDblClick && combo) {
    datePopupTimer_->stop();
    if (IsDateCombo(combo))
      cbDateDblClick(combo);
    else
      cbConditionDblClick(combo);
    return true;
  }
  return false;
}

// The kind the rows were last built for. Before the first build the tag is missing and reads as 0,
// the first kind; the clamp keeps the result usable as a table index.
TArticleState TSearchPanel::PanelKind() const {
  return static_cast<TArticleState>(std::clamp(TagOf(pnlSearchCtrls), 0, ItemKindCount - 1));
}

void TSearchPanel::BuildConditionPanel(TArticleState kind) {
  // 1.
  for (QWidget* row : ConditionRows) delete row;
  // The rows were just deleted, and every layout, reset and search walks this list, so the old
  // pointers must go before anything else runs.
  ConditionRows.clear();
  // The context menu's condition items belong to the rows they fill.
  miConditions->clear();
  QWidget* conditions = pnlSearchCtrls->widget();
  QObject* filter = this;
  const std::string& kindName = KindName(kind);
  const bool monthLevel = EditionFeatures.Contains(MonthLevelFeature);
  const bool dayLevel = EditionFeatures.Contains(DayLevelFeature);
  // 2.
  int top = lblGaiYaoItem->y() + 16;
  // Collects, over all rows of this build, the pixels by which caption buttons exceed their
  // allowance.
  int buttonExtra = 0;

  auto addCombo = [&](QWidget* row, const std::string& name, int left, int y, int tag, bool editable) {
    auto* combo = new QComboBox(row);
    combo->setObjectName(QString::fromStdString(name));
    combo->setEditable(editable);
    // A typed text stays in the edit field and does not become a list entry by itself; the entries
    // come from LoadUsedWords.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(left, y, std::max(kRowWidth - left - 8, 20), kRowHeight);
    SetTag(combo, tag);
    combo->installEventFilter(filter);
    // Key presses and clicks in an editable combo go to its inner line edit, so the filter on the
    // combo alone would miss them.
    if (combo->lineEdit()) combo->lineEdit()->installEventFilter(filter);
    return combo;
  };

  auto addDateCombos = [&](QWidget* row, int item, const std::string& line, const std::string& word, int y,
                           int sign, int left) {
    const std::string& key = SummaryItemTable[item].Key;
    const std::string& caption = SummaryItemCaption(item, kind);
    TTextStrList years;
    TTextStrList months;
    TTextStrList days;
    GetTreeFieldValues(item, years, &months, &days);
    // The edition's date levels restrict this one field; other date fields get all three parts.
    // The day also depends on the month: without a month combo no day combo is made.
    const bool withMonth = item != gyRiQi || monthLevel;
    const bool withDay = item != gyRiQi || dayLevel;
    std::vector<std::pair<const char*, const TTextStrList*>> parts = {{"Year", &years}};
    if (withMonth) parts.push_back({"Month", &months});
    if (withMonth && withDay) parts.push_back({"Day", &days});
    const char* units[] = {"年", "月", "日"};
    int index = 0;
    for (const auto& [part, values] : parts) {
      // The name joins the key, the line and the part, as in "cb" + key + "Start" + "Year". The
      // tag is negative on the end line, and cbDateDblClick reads from it which line it has to
      // fill.
      QComboBox* combo = addCombo(row, "cb" + key + line + part, left, y, sign * item, false);
      combo->setToolTip(ToQString(kindName + caption + Gbk("的") + word + Gbk(units[index++])));
      for (const std::string& value : *values) combo->addItem(ToQString(value));
      // The start line is set to the first value and the end line to the last, so an untouched row
      // spans the whole range of values.
      if (combo->count() > 0) combo->setCurrentIndex(sign > 0 ? 0 : combo->count() - 1);
      combo->setTabOrder(combo, combo);
    }
  };

  auto addRow = [&](int item) {
    const TGaiYaoItemProperty& property = SummaryItemTable[item];
    const std::string& caption = SummaryItemCaption(item, kind);
    const TSummaryItemType type = property.ItemType;
    auto* row = new QWidget(conditions);
    row->setObjectName(QString::fromStdString("pnl" + property.Key));
    row->setGeometry(4, top, kRowWidth, type == sitDate ? kDateRowHeight : kRowHeight);
    SetTag(row, item);
    QWidget* first = nullptr;
    // This test relies on the order of the item types: those from sitTree to sitValueList have
    // values to pick from and get a button, the others a plain label.
    if (type >= sitTree && type <= sitValueList) {
      auto* button = new QPushButton(ToQString(caption), row);
      button->setObjectName(QString::fromStdString("btn" + property.Key + "Start"));
      // As wide as the caption and a little: the style's own padding would crop it.
      button->setStyleSheet("QPushButton { padding: 0px; }");
      const int width = button->fontMetrics().horizontalAdvance(button->text()) + 4 + 8;
      button->setGeometry(0, 0, width, kRowHeight);
      // A button 45 pixels wide, for example, adds 12 to the sum; one of 33 or less adds nothing.
      if (width > kButtonAllowance) buttonExtra += width - kButtonAllowance;
      SetTag(button, item);
      button->setToolTip(ToQString(Gbk("选择") + kindName + Gbk("的") + (type == sitDate ? Gbk("起始") : "") + caption));
      switch (type) {
        case sitTree:
        case sitCodedTree:
          // The button is a child of the row, so it and this connection end together when the next
          // build deletes the row.
          connect(button, &QPushButton::clicked, this, [this, button] { btnTreeItemClick(button); });
          break;
        case sitDate:
          connect(button, &QPushButton::clicked, this, [this, button] { btnDateItemClick(button); });
          break;
        case sitNumber:
          connect(button, &QPushButton::clicked, this, [this, button] { btnNumItemClick(button); });
          break;
        default:
          connect(button, &QPushButton::clicked, this, [this, button] { btnListItemClick(button); });
          break;
      }
      first = button;
    } else {
      auto* label = new QLabel(ToQString(caption), row);
      label->setObjectName(QString::fromStdString("lbl" + property.Key));
      label->setGeometry(0, 0, label->fontMetrics().horizontalAdvance(label->text()) + 4, kRowHeight);
      label->setToolTip(ToQString(kindName + Gbk("的") + caption));
      first = label;
    }
    const int left = first->x() + first->width() + 3;
    if (type == sitDate) {
      addDateCombos(row, item, "Start", Gbk("起始"), 0, 1, left);
      auto* last = new QPushButton(FormText("到"), row);
      last->setObjectName(QString::fromStdString("btn" + property.Key + "Last"));
      last->setStyleSheet("QPushButton { padding: 0px; }");
      // Lies under the caption button with its right edge in line, so the combos of both date
      // lines start at the same left position.
      last->setGeometry(first->x() + first->width() - 19, 24, 19, kRowHeight);
      // The minus sign marks the end of the range: btnDateItemClick takes the field from the
      // absolute value and the line from the sign.
      SetTag(last, -item);
      last->setToolTip(ToQString(Gbk("选择") + kindName + Gbk("的终止") + caption));
      connect(last, &QPushButton::clicked, this, [this, last] { btnDateItemClick(last); });
      addDateCombos(row, item, "Last", Gbk("终止"), 24, -1, left);
    } else {
      QComboBox* combo = addCombo(row, "cb" + property.Key, left, 0, item, true);
      combo->setToolTip(ToQString(Gbk("关于") + caption + Gbk("的检索条件")));
      if (auto* label = qobject_cast<QLabel*>(first)) label->setBuddy(combo);
    }
    if (type == sitTree || type == sitValueList || type == sitText) {
      auto* entry = new QAction(ToQString(caption), miConditions);
      entry->setToolTip(ToQString(caption));
      entry->setProperty("Tag", item);
      const QList<QAction*> existing = miConditions->actions();
      // Each entry goes in above the earlier ones, so the menu lists the fields in the reverse
      // order of the rows.
      miConditions->insertAction(existing.isEmpty() ? nullptr : existing.first(), entry);
      connect(entry, &QAction::triggered, this, [this, item] { miConditionsClick(item); });
    }
    // A child added to a parent that is already visible stays hidden until shown, and hidden rows
    // are passed over by both the layout and the search.
    row->show();
    ConditionRows.push_back(row);
    top = row->y() + row->height() + 2;
  };

  // 3. Valued items first, then measures and texts, the full text last.
  auto available = [&](int item) { return FieldAvailableFor(kind, item, 1, nullptr); };
  // Field numbers start at 1, as the tables of trees are reached with the number less one. Two
  // passes are needed because the order on the panel differs from the order of the numbers.
  for (int item = 1; item <= IndexedItemCount; ++item) {
    const TSummaryItemType type = SummaryItemTable[item].ItemType;
    if (type >= sitTree && type <= sitValueList && available(item)) addRow(item);
  }
  for (int item = 1; item <= IndexedItemCount; ++item) {
    const TSummaryItemType type = SummaryItemTable[item].ItemType;
    if ((type == sitMeasure || type == sitText) && available(item)) addRow(item);
  }
  if (available(FullTextItem)) addRow(FullTextItem);

  // Wide buttons widen the index column once per build, not once more at every build.
  const int change = buttonExtra - ConditionButtonExtra;
  // The sum is kept for the next build, which asks only for the difference: 12 before and 20 now
  // widens the column by 8, and going back narrows it by 8.
  ConditionButtonExtra = buttonExtra;
  if (change != 0) Hooks.WidenColumn(change);

  // 4.
  for (QPushButton* button : {btnStartSearch, btnNoteHelp, btnReset}) button->move(button->x(), top + 4);
  // The buttons stand at top + 4 and are 22 high, which leaves 4 pixels before this box; with its
  // 20 and 4 more the content ends at top + 54.
  ckUseRelated->setGeometry(4, top + 30, kRowWidth, 20);
  ckUseRelated->setChecked(SystemParam.UseRelatedWords != 0);
  conditions->setMinimumHeight(top + 54);
  const int height = top + 54 + 2 * pnlSearchCtrls->frameWidth();
  pnlSearchCtrls->setMaximumHeight(height);
  // The panel takes its whole height in the page; the result tree has the rest.
  QList<int> heights = spSearch->sizes();
  if (heights.size() == 2) {
    // The result tree keeps at least 100 pixels. With a panel height of 300 and splitter sizes
    // still at 0, the total becomes 400 and is split into 300 and 100.
    const int total = std::max(heights[0] + heights[1], height + 100);
    spSearch->setSizes({height, total - height});
  }
  // From here PanelKind reports the new kind; the pickers and the search take theirs from it, so
  // it has to match the rows just built.
  SetTag(pnlSearchCtrls, kind);
  spLeftIndexMoved();
}

// Fits the rows, the scope list and the buttons to the viewport's width. It runs after each build
// and at each resize and changes widths and left positions, not the vertical order.
void TSearchPanel::spLeftIndexMoved() {
  const int width = pnlSearchCtrls->viewport()->width();
  for (QWidget* row : ConditionRows) {
    if (row->isHidden()) continue;
    row->resize(width - 4, row->height());
    const int item = TagOf(row);
    const std::string& key = SummaryItemTable[item].Key;
    if (SummaryItemTable[item].ItemType == sitDate) {
      LayoutDateLine(DateLine(row, key, "Start"), row->width());
      LayoutDateLine(DateLine(row, key, "Last"), row->width());
    } else if (QComboBox* combo = RowCombo(row, "cb" + key)) {
      combo->resize(std::max(row->width() - combo->x() - 8, 20), kRowHeight);
    }
  }
  // The scope list starts at 84, so 88 leaves 4 pixels at the right; in a narrow panel it stays at
  // 40.
  cbSearchScope->resize(std::max(width - 88, 40), cbSearchScope->height());
  PlaceButtons(width);
}

void TSearchPanel::PlaceButtons(int width) {
  // The buttons are 50 wide and stand 54 apart, 158 in all. With a width of 198 the left one
  // starts at 20 and the others follow at 74 and 128.
  const int left = (width - btnReset->width() - 108) / 2;
  btnStartSearch->move(left, btnStartSearch->y());
  btnNoteHelp->move(left + 54, btnNoteHelp->y());
  btnReset->move(left + 108, btnReset->y());
}

// Clears the conditions of hidden rows as well, and leaves the scope box and its choice as they
// are.
void TSearchPanel::btnResetClick() {
  for (QWidget* row : ConditionRows) {
    const int item = TagOf(row);
    const std::string& key = SummaryItemTable[item].Key;
    if (SummaryItemTable[item].ItemType == sitDate) {
      ResetDateLine(DateLine(row, key, "Start"), true);
      ResetDateLine(DateLine(row, key, "Last"), false);
    } else if (QComboBox* combo = RowCombo(row, "cb" + key)) {
      combo->setCurrentText(QString());
    }
  }
}

// ---- Pickers -------------------------------------------------------------------------------------

namespace {

// Looks among the children of the button's row. A date row has no combo with the bare key as its
// name, so the result would be null there.
QComboBox* ItemCombo(const QWidget* button) {
  const int item = std::abs(TagOf(button));
  return button->parentWidget()->findChild<QComboBox*>(QString::fromStdString("cb" + SummaryItemTable[item].Key));
}

}  // namespace

void TSearchPanel::btnTreeItemClick(QPushButton* button) {
  const int item = TagOf(button);
  QComboBox* combo = ItemCombo(button);
  // CatalogueTrees counts from 0 and the fields from 1, so the range is checked before the
  // subtraction; a field whose tree is missing opens nothing.
  if (!combo || item < 1 || item > IndexedItemCount || !CatalogueTrees[item - 1]) return;
  TSearchServices& services = SearchServices();
  TLogicList operators;
  TIntegerList indexes;
  TTextStrList texts;
  // The text now in the combo is taken apart first, so the picker opens with the present choice.
  // Any result of the dialog other than 1 leaves the combo as it was.
  services.ParseListTerms(nullptr, platform::FromQString(combo->currentText()), operators, nullptr, indexes, texts);
  TSelectTreeParam param;
  param.Caption = platform::FromQString(combo->toolTip());
  param.Kind = PanelKind();
  if (services.SelectTreeItems(CatalogueTrees[item - 1], param, texts, operators) != 1) return;
  combo->setCurrentText(
      ToQString(services.FormatListTerms(nullptr, indexes, texts, operators, nullptr, SummaryItemTable[item].ItemType)));
}

void TSearchPanel::btnNumItemClick(QPushButton* button) {
  const int item = TagOf(button);
  QComboBox* combo = ItemCombo(button);
  if (!combo) return;
  const TArticleState kind = PanelKind();
  const TValueItemsList values = PickerValues(item, kind, false);
  // The selection holds positions in this list, so the same texts must go to the parser, the
  // dialog and the formatter; a different order would select other values.
  TTextStrList texts = ValueTexts(values);
  TSearchServices& services = SearchServices();
  TLogicList operators;
  TIntegerList selection;
  TTextStrList unused;
  services.ParseListTerms(&texts, platform::FromQString(combo->currentText()), operators, nullptr, selection, unused);
  TSelectListParam param;
  param.Caption = Gbk("选择") + SummaryItemCaption(item, kind);
  param.Operators = item == gyBanHao ? kPageOperators : kNumberOperators;
  param.OnItemSuffix = ValueCountSuffix(values, kind);
  if (services.SelectListItems(texts, param, selection, &operators, nullptr) != 1) return;
  combo->setCurrentText(
      ToQString(services.FormatListTerms(&texts, selection, {}, operators, nullptr, SummaryItemTable[item].ItemType)));
}

void TSearchPanel::btnListItemClick(QPushButton* button) {
  const int item = TagOf(button);
  QComboBox* combo = ItemCombo(button);
  if (!combo) return;
  const TArticleState kind = PanelKind();
  const TValueItemsList values = PickerValues(item, kind, true);
  TTextStrList texts = ValueTexts(values);
  TSearchServices& services = SearchServices();
  TLogicList operators;
  // Unlike the number picker, this one carries a whole-word mark for the terms through parsing,
  // dialog and formatting, so an existing mark survives a new choice.
  TByteList wholeWords;
  TIntegerList selection;
  TTextStrList unused;
  services.ParseListTerms(&texts, platform::FromQString(combo->currentText()), operators, &wholeWords, selection, unused);
  TSelectListParam param;
  param.Caption = Gbk("选择") + SummaryItemCaption(item, kind);
  param.Operators = kListOperators;
  param.OnItemSuffix = ValueCountSuffix(values, kind);
  if (services.SelectListItems(texts, param, selection, &operators, &wholeWords) != 1) return;
  combo->setCurrentText(ToQString(
      services.FormatListTerms(&texts, selection, {}, operators, &wholeWords, SummaryItemTable[item].ItemType)));
  // Reached after the dialog was accepted, so a cancelled choice does not touch the topics.
  if (item == gyCustom) TouchChosenTopics(texts, selection);
}

void TSearchPanel::btnDateItemClick(QPushButton* button) {
  const int tag = TagOf(button);
  const int item = std::abs(tag);
  if (item < 1 || item > IndexedItemCount || !CatalogueTrees[item - 1]) return;
  const bool start = tag > 0;
  const TDateLine line = DateLine(button->parentWidget(), SummaryItemTable[item].Key, start ? "Start" : "Last");
  if (!line.Year) return;
  // The parts of the line are joined without a separator into one path, which the dialog gets as
  // the present choice. Parts the edition does not have are left out.
  std::string current = platform::FromQString(line.Year->currentText());
  if (line.Month) current += platform::FromQString(line.Month->currentText());
  if (line.Day) current += platform::FromQString(line.Day->currentText());
  TTextStrList texts = {current};
  TLogicList operators;
  TSelectTreeParam param;
  param.Caption = platform::FromQString(button->toolTip());
  // The chosen text has to come back with all its levels, because SelectDatePath spreads it over
  // the year, month and day combos; with a single choice the first text is the whole answer.
  param.FullPath = 1;
  param.Kind = PanelKind();
  param.SingleChoice = 1;
  if (SearchServices().SelectTreeItems(CatalogueTrees[item - 1], param, texts, operators) != 1 || texts.empty())
    return;
  SelectDatePath(line, texts.front(), start);
}

void TSearchPanel::cbDateDblClick(QComboBox* combo) {
  const int tag = TagOf(combo);
  const int item = std::abs(tag);
  const TDateLine line = DateLine(combo->parentWidget(), SummaryItemTable[item].Key, tag > 0 ? "Start" : "Last");
  // The calendar works on whole dates, so a line without a month or a day combo does not open it.
  if (!line.Year || !line.Month || !line.Day) return;
  auto number = [](QComboBox* part) { return ParseNumberAt(platform::FromQString(part->currentText()), 1); };
  uint16_t year = static_cast<uint16_t>(number(line.Year));
  uint8_t month = static_cast<uint8_t>(number(line.Month));
  uint8_t day = static_cast<uint8_t>(number(line.Day));
  const std::string caption = Gbk("选择") + (tag > 0 ? Gbk("起始") : Gbk("终止")) + SummaryItemCaption(item, PanelKind());
  // The three numbers go in as the present date and are read again afterwards as the chosen one; a
  // result other than 1 leaves the line unchanged.
  if (SearchServices().SelectCalendarDate(caption, item, year, month, day) != 1) return;
  SelectDateEntries(line, year, month, day);
}

void TSearchPanel::cbConditionDblClick(QComboBox* combo) {
  // Cutting the two letters "cb" off the name leaves the key of the field.
  const int item = ItemOfKey(platform::FromQString(combo->objectName()).substr(2));
  // With no remembered word or just one there is nothing to choose between, so the dialog stays
  // closed.
  if (item < 0 || ItemWords[item].size() <= 1) return;
  std::string text = platform::FromQString(combo->currentText());
  if (SearchServices().SelectSearchWords(PanelKind(), item, text) == 1) combo->setCurrentText(ToQString(text));
}

bool TSearchPanel::schControlKeyDown(QWidget* control, int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Applies to any watched control, so Enter starts the search even while the reset button has
    // the focus.
    btnStartSearchClick();
    return true;
  }
  auto* combo = qobject_cast<QComboBox*>(control);
  if (key != Qt::Key_C || !(modifiers & Qt::ControlModifier) || !combo || !combo->lineEdit()) return false;
  // Without custom glyphs the key is passed on and Ctrl+C copies as usual. With them it opens the
  // glyph picker, and the key counts as used even if the picker is cancelled.
  if (!CustomGlyphsExist()) return false;
  int index = -1;
  if (SearchServices().SelectCustomGlyph(index) != 1) return true;
  const std::string glyph = CustomGlyphQueryText(index);
  if (glyph.empty()) return true;
  QLineEdit* edit = combo->lineEdit();
  // Remembered because setText moves the cursor to the end; it is put back below so that typing
  // goes on at the place of the insertion.
  int caret = edit->cursorPosition();
  edit->setText(ToQString(InsertAtCaret(platform::FromQString(edit->text()), caret, glyph)));
  edit->setCursorPosition(caret);
  return true;
}

// ---- Searching from the panel --------------------------------------------------------------------

void TSearchPanel::FillSearchScope() {
  if (!SearchResultTree || !SearchResultTree->FirstChild) return;
  cbSearchScope->clear();
  ckSearchScope->setEnabled(true);
  FillTreeNodes(asArticle, SearchResultTree->FirstChild, tvSearch, nullptr, 0);
  for (int index = 0; index < tvSearch->topLevelItemCount(); ++index) {
    const QString text = ToQString(Gbk("第") + std::to_string(index + 1) + Gbk("次检索结果"));
    // Inserting at the front turns the order round: three searches are listed as 3, 2, 1, and
    // index 0 is the newest. The entry's data points to its tree item, which is how a choice leads
    // back to a result.
    cbSearchScope->insertItem(0, text, QVariant::fromValue(static_cast<void*>(tvSearch->topLevelItem(index))));
  }
  // The history of the scope list holds the same entries, each linked to its node.
  TGYItemWords& scopeWords = ItemWords[RunningNumberItem];
  // Built anew from the list just filled, because FillSearchCombos later refills the list from
  // this history and both must hold the same entries in the same order.
  scopeWords.clear();
  for (int index = 0; index < cbSearchScope->count(); ++index) {
    auto* item = static_cast<QTreeWidgetItem*>(cbSearchScope->itemData(index).value<void*>());
    const TIndexTreeNode* node = TreeNodeOfItem(item);
    TGYItemWord entry;
    entry.Text = platform::FromQString(cbSearchScope->itemText(index));
    if (node && node->Search) {
      entry.Usage.UseCount = node->Search->Usage.UseCount;
      entry.Usage.FirstUsed = node->Search->Usage.FirstUsed;
    }
    entry.Link = item;
    scopeWords.push_back(entry);
  }
  cbSearchScope->setCurrentIndex(0);
  const bool stored = cbSearchScope->count() > 0;
  Hooks.StoredSearchesChanged(stored);
}

void TSearchPanel::FillSearchCombos() {
  for (QWidget* row : ConditionRows) {
    const int item = TagOf(row);
    // Date combos got their values when the row was built and have no remembered words.
    if (SummaryItemTable[item].ItemType == sitDate) continue;
    QComboBox* combo = RowCombo(row, "cb" + SummaryItemTable[item].Key);
    if (!combo) continue;
    LoadUsedWords(combo, item);
  }
  cbSearchScope->clear();
  // Only links to this window's stored-search nodes are kept: an entry made by an earlier window
  // leads nowhere.
  for (const TGYItemWord& word : ItemWords[kScopeItem]) {
    auto* node = static_cast<QTreeWidgetItem*>(const_cast<void*>(word.Link));
    // The stored link is compared with the tree's own items and not followed, so a pointer left by
    // an earlier window can be tested without touching what it points to.
    const bool ours = node && tvSearch->indexOfTopLevelItem(node) >= 0;
    cbSearchScope->addItem(ToQString(word.Text), QVariant::fromValue(static_cast<void*>(ours ? node : nullptr)));
  }
  // The choice falls back to the newest search, whatever was selected before the list was cleared.
  if (cbSearchScope->count() > 0) cbSearchScope->setCurrentIndex(0);
}

void TSearchPanel::btnStartSearchClick() {
  // 1.
  const TArticleState kind = PanelKind();
  auto query = std::make_unique<TSearchList>();
  query->Groups = InstalledGroups.ActiveIds;
  query->IgnoreCase = SystemParam.IgnoreCase;
  query->IgnoreWidth = SystemParam.IgnoreWidth;
  query->Kind = kind;
  query->FullTextItems = SystemParam.FullTextItems[kind];
  // Kept apart from the query's conditions: a reader may fill a row whose text yields no
  // condition. Nothing filled shows all items of the kind, while filled rows without a condition
  // end in the message that nothing was found.
  bool nothingFilled = true;
  TSearchServices& services = SearchServices();
  // 2. Rows in the order they were built.
  for (QWidget* row : ConditionRows) {
    if (row->isHidden()) continue;
    const int item = TagOf(row);
    const std::string& key = SummaryItemTable[item].Key;
    if (SummaryItemTable[item].ItemType != sitDate) {
      QComboBox* combo = RowCombo(row, "cb" + key);
      if (!combo || combo->currentText().isEmpty()) continue;
      nothingFilled = false;
      services.AddComboCondition(combo, 0, *query);
      continue;
    }
    std::string from;
    std::string to;
    // A row whose two lines give no range adds no condition and does not count as filled.
    if (!TakeDateRange(DateLine(row, key, "Start"), DateLine(row, key, "Last"), from, to)) continue;
    nothingFilled = false;
    services.AddDateRangeCondition(from, to, item, 0, *query);
  }
  // 3.
  QTreeWidgetItem* scope = nullptr;
  // The scope counts when the box is enabled as well as checked. A tree item is taken here and not
  // a list index, so refilling the list after the search does not disturb it.
  if (ckSearchScope->isEnabled() && ckSearchScope->isChecked() && cbSearchScope->currentIndex() >= 0)
    scope = ScopeNode(cbSearchScope, cbSearchScope->currentIndex());
  // 4.
  RunSearch(std::move(query), scope, nothingFilled);
  FillSearchCombos();
}

// Takes over the query and ends in one of three ways: a stored result is shown, a search is
// started with SearchDone as its end, or a message says that nothing fits. The outcome hook gets 1
// for a result shown and -1 for none.
void TSearchPanel::RunSearch(std::unique_ptr<TSearchList> query, QTreeWidgetItem* scope, bool nothingFilled) {
  // 1. Auto-reading stops.
  Hooks.StopAutoScroll();
  const TArticleState kind = static_cast<TArticleState>(std::min<int>(query->Kind, ItemKindCount - 1));
  auto done = [this](TFinishedSearch& search) { SearchDone(search); };
  // 2.
  if (!query->Conditions.empty()) {
    // A stored result is reused for a search without a scope; one within a scope is run again, as
    // equal conditions may stand for a different set there.
    if (!scope) {
      for (int i = 0; i < tvSearch->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tvSearch->topLevelItem(i);
        const TIndexTreeNode* node = TreeNodeOfItem(item);
        if (!node || !node->Search || !SameSearchList(*node->Search, *query)) continue;
        Hooks.SetOutcome(1);
        // Selecting the item that is already current sends no change signal, so the hook is called
        // directly to show the result again.
        if (tvSearch->currentItem() == item)
          Hooks.ResultNodeChanged(item);
        else
          tvSearch->setCurrentItem(item);
        return;
      }
    }
    SearchServices().StartSearch(std::move(query), scope ? TreeNodeOfItem(scope) : nullptr, done);
    return;
  }
  // 3.
  if (nothingFilled) {
    // With nothing filled the chosen scope itself is shown, else the first stored search of this
    // kind that has no conditions. Only when there is neither does a search for everything start.
    QTreeWidgetItem* shown = scope;
    for (int i = 0; !shown && i < tvSearch->topLevelItemCount(); ++i) {
      const TIndexTreeNode* node = TreeNodeOfItem(tvSearch->topLevelItem(i));
      if (node && node->Search && node->Search->Conditions.empty() && node->Search->Kind == kind)
        shown = tvSearch->topLevelItem(i);
    }
    if (!shown) {
      SearchServices().StartSearch(std::move(query), nullptr, done);
      return;
    }
    QTreeWidgetItem* leaf = shown;
    for (;;) {
      TIndexTreeNode* node = TreeNodeOfItem(leaf);
      // The children of a result are put into the widget tree when they are first needed. This
      // step adds a missing level, then the walk goes down the first children until an item has
      // none, so a leaf gets selected.
      if (leaf->childCount() == 0 && node && node->FirstChild) FillTreeNodes(kind, node->FirstChild, tvSearch, leaf, 0);
      if (leaf->childCount() == 0) break;
      leaf = leaf->child(0);
    }
    Hooks.ShowSearchPage();
    tvSearch->setCurrentItem(leaf);
    Hooks.SetOutcome(1);
    return;
  }
  // 4.
  Hooks.SetOutcome(-1);
  // Reached when rows were filled but no condition came out of them; no search is started.
  ShowMessageBox(Gbk("没有符合检索条件的") + KindName(kind) + Gbk("！"), mtInformation, mbOK);
}

void TSearchPanel::SearchDone(TFinishedSearch& search) {
  // 1.
  if (search.Status() != TTORVAThread::tsNormal) {
    // The status picks the word for the message; higher values share the text at index 2.
    ShowMessageBox(Gbk("检索时") + ThreadStatusTexts[std::min<int>(search.Status(), 2)] + Gbk("，没有检索结果！"),
                   mtError, mbOK);
    search.TakeQuery();
    Hooks.SetOutcome(-1);
    return;
  }
  if (!search.ResultNode() || !search.ResultNode()->Search) {
    // 3.
    const int kind = search.Query() ? search.Query()->Kind : static_cast<int>(PanelKind());
    ShowMessageBox(Gbk("没有符合检索条件的") + KindName(kind) + Gbk("！"), mtInformation, mbOK);
    search.TakeQuery();
    Hooks.SetOutcome(-1);
    return;
  }
  // 2.
  const int32_t matches = SearchServices().SearchMatchTotal(search);
  // From here the node is this method's to pass on: AppendChildNode hangs it into the result tree,
  // or FreeTreeNode releases it when there is no root to hold it. The matches were counted above,
  // while the search still held the node.
  TIndexTreeNode* node = search.TakeResultNode();
  TIndexTreeNode* root = EnsureSearchResultTree();
  if (!root) {
    FreeTreeNode(node);
    Hooks.SetOutcome(-1);
    return;
  }
  Hooks.StoredSearchesChanged(true);
  ckSearchScope->setEnabled(true);
  node->Search->Usage.UseCount = 0;
  // The number of a search is the length of the scope list plus one, so the list must hold one
  // entry for each stored search: with two stored, this is the third.
  const int n = cbSearchScope->count() + 1;
  const int kind = std::min<int>(node->Search->Kind, ItemKindCount - 1);
  node->Caption = ResultCaption(n, kind);
  if (cbSearchScope->count() > 0) cbSearchScope->setCurrentIndex(0);
  const int32_t hits = node->Items ? node->Items->Totals[kind] : 0;
  SearchServices().DescribeSearch(n, hits, matches, *node->Search, node->Description);
  node->Kind = 3;
  // The node joins the data tree before its widget item is made, so that the parent and level are
  // in place when the item is filled.
  AppendChildNode(root, node);
  FillTreeNodes(static_cast<TArticleState>(kind), node, tvSearch, nullptr, 1);
  if (tvSearch->topLevelItemCount() > 0) {
    QTreeWidgetItem* last = tvSearch->topLevelItem(tvSearch->topLevelItemCount() - 1);
    TGYItemWord entry;
    entry.Text = ScopeText(n);
    entry.Link = last;
    // Both the history and the list get the entry at the front; adding it to just one would make
    // the next FillSearchCombos show a different scope list.
    ItemWords[kScopeItem].insert(ItemWords[kScopeItem].begin(), entry);
    cbSearchScope->insertItem(0, ToQString(entry.Text), QVariant::fromValue(static_cast<void*>(last)));
    cbSearchScope->setCurrentIndex(0);
    // Comes after the scope entry, because selecting the item can set off the display of the
    // result, which then meets complete lists.
    tvSearch->setCurrentItem(last);
  }
  Hooks.ShowSearchPage();
  Hooks.SetOutcome(1);
}

// Builds the widget tree, the scope list and its history again from SearchResultTree and numbers
// the searches from 1, as is needed after a file was read in.
void TSearchPanel::RebuildResultTree() {
  Hooks.ResultTreeRebuilding();
  {
    // Clearing the tree would otherwise report changes of the current item while items are being
    // deleted. The block ends with these braces, so the selection at the end is reported again.
    const QSignalBlocker quiet(tvSearch);
    tvSearch->clear();
    cbSearchScope->clear();
    // The history's links point to the tree items just deleted, so it is emptied along with them.
    ItemWords[kScopeItem].clear();
    int n = 1;
    for (TIndexTreeNode* node = SearchResultTree ? SearchResultTree->FirstChild : nullptr; node; node = node->Next, ++n) {
      node->Caption = ResultCaption(n, node->Search ? node->Search->Kind : 0);
      // The number also stands in the heading of the description's table, so it is renewed there
      // too; a description of another form is left alone.
      if (!node->Description.empty())
        if (TTextTableSection* table = node->Description.front().Record<TTextTableSection>();
            table && !table->Caption.Paragraphs.empty()) {
          TParagraphSection& heading = table->Caption.Paragraphs.front();
          heading.Text = Gbk("第") + std::to_string(n) + Gbk("次检索");
          // The width is the length in bytes: with GBK's two bytes for each Chinese character, the
          // heading of search 1 has four of them and one digit, which gives 9.
          heading.Width = static_cast<float>(heading.Text.size());
        }
    }
    if (SearchResultTree && SearchResultTree->FirstChild)
      FillTreeNodes(asArticle, SearchResultTree->FirstChild, tvSearch, nullptr, 0);
    for (int i = 0; i < tvSearch->topLevelItemCount(); ++i)
      cbSearchScope->insertItem(0, ToQString(ScopeText(i + 1)),
                                QVariant::fromValue(static_cast<void*>(tvSearch->topLevelItem(i))));
    if (cbSearchScope->count() > 0) cbSearchScope->setCurrentIndex(0);
    for (int i = 0; i < cbSearchScope->count(); ++i) {
      TGYItemWord entry;
      entry.Text = platform::FromQString(cbSearchScope->itemText(i));
      entry.Link = ScopeNode(cbSearchScope, i);
      ItemWords[kScopeItem].push_back(entry);
    }
  }
  const bool stored = tvSearch->topLevelItemCount() > 0;
  Hooks.StoredSearchesChanged(stored);
  ckSearchScope->setEnabled(stored);
  // With no search left there is nothing to select, and the hook lets the window clear what it
  // shows of the results.
  if (!stored) {
    Hooks.ResultTreeEmptied();
    return;
  }
  Hooks.ShowSearchPage();
  // The last item is the newest search, the same one the scope list has at index 0.
  tvSearch->setCurrentItem(tvSearch->topLevelItem(tvSearch->topLevelItemCount() - 1));
}

// ---- Stored searches -----------------------------------------------------------------------------

void TSearchPanel::miSaveResultClick() {
  std::string fileName = Gbk("TORVA.SCH");
  if (!SelectSaveFile(Gbk("将检索结果保存到文件"), kStoredSearchFiles, fileName) || fileName.empty()) return;
  SaveSearchResultsFile(fileName);
}

void TSearchPanel::miReadResultClick() {
  std::string fileName = Gbk("TORVA.SCH");
  if (!SelectOpenFile(Gbk("读入检索结果"), kStoredSearchFiles, fileName) || fileName.empty()) return;
  // The tree is rebuilt after a successful read; a failed one leaves the present widgets and their
  // links in place.
  if (LoadSearchResultsFile(fileName)) RebuildResultTree();
}

// ---- Other ways into a search --------------------------------------------------------------------

void TSearchPanel::miSearchClick(int kind) {
  // Auto-reading stops before the dialog opens and not only in RunSearch, so the text does not run
  // on behind it.
  if (TTORVAViewor* viewer = Hooks.CurrentViewer()) viewer->SetAutoScroll(false);
  std::unique_ptr<TSearchList> query;
  // Counts from 1 in the order of the tree, with 0 for no scope; number 2 means the item at index
  // 1. A number beyond the tree is treated as no scope.
  int scopeNumber = 0;
  bool nothingFilled = false;
  if (SearchServices().ShowSearchDialog(static_cast<TArticleState>(kind), query, scopeNumber, nothingFilled) != 1 ||
      !query) {
    Hooks.SetOutcome(-1);
    return;
  }
  QTreeWidgetItem* scope =
      scopeNumber >= 1 && scopeNumber <= tvSearch->topLevelItemCount() ? tvSearch->topLevelItem(scopeNumber - 1) : nullptr;
  // Refilling the combos leaves the tree items alone, so the scope taken above stays valid for
  // RunSearch.
  FillSearchCombos();
  RunSearch(std::move(query), scope, nothingFilled);
}

void TSearchPanel::btnSearchClick() { miSearchClick(PanelKind()); }

void TSearchPanel::miConditionsClick(int item) {
  TTORVAViewor* viewer = Hooks.CurrentViewer();
  if (!viewer || item < 0 || item >= SummaryItemCount) return;
  std::string selected = SelectedCleanText(*viewer);
  for (QWidget* row : ConditionRows) {
    if (TagOf(row) != item) continue;
    QComboBox* combo = RowCombo(row, "cb" + SummaryItemTable[item].Key);
    if (!combo) return;
    const std::string current = platform::FromQString(combo->currentText());
    // A selection is added to what the row already holds: "A" followed by "B" gives "A+B". The
    // reader can so gather words from several places before searching.
    combo->setCurrentText(ToQString(current.empty() ? selected : current + "+" + selected));
    return;
  }
}

void TSearchPanel::miRapidSearchClick() {
  TTORVAViewor* viewer = Hooks.CurrentViewer();
  const int page = Hooks.ReaderPageKind();
  // The page number serves as the item kind, so a page that shows no item kind ends the command
  // here.
  if (!viewer || page < 0 || page >= ItemKindCount) return;
  const auto kind = static_cast<TArticleState>(page);
  auto query = std::make_unique<TSearchList>();
  query->Groups = InstalledGroups.ActiveIds;
  query->Kind = kind;
  query->FullTextItems = SystemParam.FullTextItems[kind];
  TSearchServices& services = SearchServices();
  // When the selection yields no terms, the query stays without conditions; RunSearch is told that
  // something was filled, so it answers with the message instead of listing everything.
  if (std::unique_ptr<TStrSearchList> terms = services.ParseQueryText(SelectedCleanText(*viewer))) {
    TSearchCondition condition;
    condition.Item = FullTextItem;
    condition.Terms = std::move(*terms);
    services.RememberSearchWords(FullTextItem, condition.Terms);
    query->Conditions.push_back(std::move(condition));
  }
  RunSearch(std::move(query), nullptr, false);
  // The searched words were added to the history above, and this brings them into the combos'
  // lists.
  FillSearchCombos();
}

void TSearchPanel::miStatisticsClick() {
  TItemKeyWordList request;
  const TIndexTreeNode* listed = Hooks.ListedNode();
  // Without a listed search the request stays empty, and the statistics window still opens for the
  // listed kind.
  if (listed && listed->Search) {
    for (const TSearchCondition& condition : listed->Search->Conditions) {
      TItemKeyWords group;
      group.Item = condition.Item;
      auto add = [&group](const std::string& word) { group.Words.push_back(TWordInfo{word, {}}); };
      // The leading single-byte part of a tree bound: its code.
      auto asciiPrefix = [](const std::string& text) {
        // Stops at the first byte of 0x80 or more, so a bound of "A12" followed by Chinese text
        // gives "A12", and one that begins with Chinese gives an empty word.
        size_t end = 0;
        while (end < text.size() && static_cast<uint8_t>(text[end]) < 0x80) ++end;
        return text.substr(0, end);
      };
      // The terms come in one of three forms. A tree range gives two words, its low and high
      // codes; list terms give one each; text terms give one each except those that were added by
      // expansion and not typed.
      if (const auto* tree = std::get_if<TTreeSearchList>(&condition.Terms)) {
        for (const TTreeSearch& term : *tree) {
          add(asciiPrefix(term.Low));
          add(asciiPrefix(term.High));
        }
      } else if (const auto* list = std::get_if<TListSearchList>(&condition.Terms)) {
        for (const TListSearch& term : *list) add(term.Text);
      } else if (const auto* texts = std::get_if<TStrSearchList>(&condition.Terms)) {
        for (const TStrSearch& term : *texts)
          if (!term.Expanded) add(term.Text);
      }
      // The counts repeat the sizes of the lists and are set after the group is complete, with the
      // request's total growing by each group.
      group.WordCount = static_cast<int32_t>(group.Words.size());
      request.WordCount += group.WordCount;
      request.Groups.push_back(std::move(group));
    }
  }
  request.GroupCount = static_cast<int32_t>(request.Groups.size());
  SearchServices().ShowKeywordStatistics(Hooks.ListedKind(), request);
}

