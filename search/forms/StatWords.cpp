/*
 * Lets the user pick the keywords to count, grouped by summary item, with a line colour for each
 * word. The dialog edits its own copy of the list: the history, list and tree pickers replace the
 * whole group of the chosen item through SetGroup, which recounts and redraws the grid. SetKind
 * has to run before the dialog is shown, since it fills the item combo. Colours picked by a click
 * stay in the grid cells until SelectStatWords calls StoreColours after OK and copies the list
 * out.
 */
#include "search/forms/StatWords.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/ChooseColor.h"
#include "render/forms/PrintHelp.h"
#include "search/QueryParser.h"
#include "search/forms/PickerParts.h"
#include "search/forms/SelectList.h"
#include "search/forms/SelectTree.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

using platform::FormText;
using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int kWordsWidth = 420;
constexpr int kWordsHeight = 360;
constexpr int kColourColumn = 3;
// The colour is kept as cell data, so a cell without valid data under this role has no colour to
// draw or edit.
constexpr int kColourRole = Qt::UserRole;

// A colour as 0x00BBGGRR; a stored colour beyond 24 bits draws with its low 24.
QColor ColourOf(int32_t colour) {
  // Red is the low byte: 0x00FF8000 gives red 0, green 128 and blue 255.
  const auto rgb = static_cast<uint32_t>(colour);
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// The colour cells of the grid: a rectangle of the keyword's colour, 2 pixels in from the cell.
class TColourCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariant colour = index.data(kColourRole);
    // The blank row that LoadGrid keeps for an empty list has no colour and is drawn in the usual
    // way.
    if (!colour.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // The base class is not called here, so a selected cell shows its true colour without a
    // highlight over it.
    painter->fillRect(option.rect.adjusted(2, 2, -2, -2), ColourOf(colour.toInt()));
  }
};

bool CountableType(TSummaryItemType type) {
  return type == sitTree || type == sitCodedTree || type == sitValueList || type == sitText;
}

// The query syntax of the settings without related words: a chosen value gives only its own terms.
TQuerySyntax SyntaxWithoutRelatedWords() {
  TQuerySyntax syntax = QuerySyntax();
  syntax.UseRelatedWords = false;
  return syntax;
}

std::string PickerCaption(TArticleState kind, int item) {
  return Gbk("为“") + SummaryItemTable[item].Captions[kind] + Gbk("”选择统计词组");
}

}  // namespace

// Works on a copy, so cancelling leaves the caller's list as it was.
TfrmStatWords::TfrmStatWords(QWidget* owner, const TItemKeyWordList& keywords)
    : QDialog(owner), keywords_(keywords) {
  setObjectName("frmStatWords");
  setWindowTitle(FormText("选择统计词组"));
  gbSelectWords = Named(new QGroupBox(FormText("选择词组"), this), "gbSelectWords");
  gbSelectWords->setGeometry(8, 4, kWordsWidth - 16, 56);
  lblGaiYaoItem = Named(new QLabel(FormText("&I概要项目："), gbSelectWords), "lblGaiYaoItem");
  lblGaiYaoItem->setGeometry(8, 24, 76, 18);
  cbGaiYaoItem = Named(new QComboBox(gbSelectWords), "cbGaiYaoItem");
  cbGaiYaoItem->setGeometry(84, 20, 140, 24);
  lblGaiYaoItem->setBuddy(cbGaiYaoItem);
  btnHistories = NewPickerButton(gbSelectWords, "btnHistories", "&L历史", "从该项目使用过的词组中选择统计词组");
  btnHistories->move(232, 20);
  btnItemList = NewPickerButton(gbSelectWords, "btnItemList", "&T列表", "从项目的所有条目列表中选择统计词组");
  btnItemList->move(232 + kPickerButtonWidth + 8, 20);

  gbSeriesColors = Named(new QGroupBox(FormText("词组列表"), this), "gbSeriesColors");
  gbSeriesColors->setGeometry(8, 64, kWordsWidth - 16, kWordsHeight - 112);
  sgSeriesColors = Named(new QTableWidget(0, 4, gbSeriesColors), "sgSeriesColors");
  sgSeriesColors->setGeometry(8, 20, gbSeriesColors->width() - 16, gbSeriesColors->height() - 28);
  sgSeriesColors->setHorizontalHeaderLabels(
      {FormText(" 序号"), FormText(" 项目名称"), FormText(" 关键词名称"), FormText(" 图线颜色")});
  sgSeriesColors->verticalHeader()->hide();
  sgSeriesColors->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgSeriesColors->setSelectionMode(QAbstractItemView::SingleSelection);
  // A view does not take ownership of its delegate; the grid is passed as the parent so that the
  // delegate is deleted with it.
  sgSeriesColors->setItemDelegateForColumn(kColourColumn, new TColourCellDelegate(sgSeriesColors));

  btnOKay = NewPickerButton(this, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnHelp = NewPickerButton(this, "btnHelp", "&H帮助");
  btnCancel = NewPickerButton(this, "btnCancel", "&X放弃");
  const int left = (kWordsWidth - 3 * kPickerButtonWidth - 16) / 2;
  btnOKay->move(left, kWordsHeight - 35);
  btnHelp->move(left + kPickerButtonWidth + 8, kWordsHeight - 35);
  btnCancel->move(left + 2 * (kPickerButtonWidth + 8), kWordsHeight - 35);

  connect(cbGaiYaoItem, &QComboBox::currentIndexChanged, this, [this] { cbGaiYaoItemChange(); });
  connect(btnHistories, &QPushButton::clicked, this, [this] { btnHistoriesClick(); });
  connect(btnItemList, &QPushButton::clicked, this, [this] { btnItemListClick(); });
  connect(sgSeriesColors, &QTableWidget::cellClicked, this,
          [this](int row, int column) { sgSeriesColorsSelectCell(row, column); });
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::WordGroups);

  ApplySkin(this);
  setFixedSize(kWordsWidth, kWordsHeight);
  ScaleConstraints(this);
  LoadGrid();
}

void TfrmStatWords::SetKind(TArticleState kind) {
  kind_ = kind;
  // Clearing and adding entries changes the current index. The signal is blocked so that the
  // buttons are not updated on a half-filled list; the handler is called once by hand below.
  const QSignalBlocker quiet(cbGaiYaoItem);
  cbGaiYaoItem->clear();
  for (int row = 0; row < RunningNumberItem; ++row) {
    const auto& item = SummaryItemTable[row];
    if (!CountableType(item.ItemType) || item.Captions[kind].empty() || !FieldAvailableFor(kind, row, 0, nullptr))
      continue;
    // Skipped rows make the combo index differ from the table row, so the row travels as the
    // entry's data. If rows 0 and 2 qualify and row 1 does not, combo index 1 carries 2.
    cbGaiYaoItem->addItem(ToQString(item.Captions[kind]), row);
  }
  cbGaiYaoItem->setCurrentIndex(cbGaiYaoItem->count() > 0 ? 0 : -1);
  cbGaiYaoItemChange();
  ConvertComponentTexts(this, csSimplified);
}

int TfrmStatWords::ChosenItem() const {
  // With no current entry the data is invalid and the result is -1, which callers must test before
  // indexing SummaryItemTable.
  const QVariant item = cbGaiYaoItem->currentData();
  return item.isValid() ? item.toInt() : -1;
}

void TfrmStatWords::cbGaiYaoItemChange() {
  const int item = ChosenItem();
  btnHistories->setEnabled(item >= 0);
  // A text item has neither a value list nor a tree to choose from, so only its history is
  // offered.
  btnItemList->setEnabled(item >= 0 && SummaryItemTable[item].ItemType != sitText);
}

void TfrmStatWords::LoadGrid() {
  int rows = 0;
  for (const TItemKeyWords& group : keywords_.Groups) rows += static_cast<int>(group.Words.size());
  sgSeriesColors->clearContents();
  // One row stays even without keywords; it gets no cells, so the code that reads cells has to
  // accept null.
  sgSeriesColors->setRowCount(std::max(rows, 1));
  // Rows run through the groups and their words in list order. StoreColours repeats the same walk,
  // so both loops must change together.
  int row = 0;
  for (const TItemKeyWords& group : keywords_.Groups)
    for (const TWordInfo& word : group.Words) {
      // An item number beyond the table shows an empty name instead of reading past its end.
      const std::string name = group.Item < SummaryItemCount ? SummaryItemTable[group.Item].Name : std::string();
      sgSeriesColors->setItem(row, 0, new QTableWidgetItem(QString(" %1").arg(row + 1)));
      sgSeriesColors->setItem(row, 1, new QTableWidgetItem(ToQString(" " + name)));
      sgSeriesColors->setItem(row, 2, new QTableWidgetItem(ToQString(" " + word.Word)));
      auto* colour = new QTableWidgetItem();
      colour->setData(kColourRole, word.Colour);
      sgSeriesColors->setItem(row, kColourColumn, colour);
      ++row;
    }
}

void TfrmStatWords::StoreColours() {
  int row = 0;
  for (TItemKeyWords& group : keywords_.Groups)
    for (TWordInfo& word : group.Words) {
      // Finds the cell by counting rows, which is right only while the grid matches keywords_;
      // SetGroup therefore reloads the grid after each change.
      if (const QTableWidgetItem* cell = sgSeriesColors->item(row, kColourColumn))
        word.Colour = cell->data(kColourRole).toInt();
      ++row;
    }
}

void TfrmStatWords::sgSeriesColorsSelectCell(int row, int column) {
  QTableWidgetItem* cell = sgSeriesColors->item(row, column);
  if (column != kColourColumn || !cell || !cell->data(kColourRole).isValid()) return;
  int32_t colour = cell->data(kColourRole).toInt();
  // Only the cell takes the new colour, and only on result 1; keywords_ gets it later in
  // StoreColours.
  if (SelectColor("", colour) == 1) cell->setData(kColourRole, colour);
}

TItemKeyWords* TfrmStatWords::GroupOf(int item) {
  // The pointer leads into the Groups vector, so it must not be kept across SetGroup, which may
  // add or erase groups.
  for (TItemKeyWords& group : keywords_.Groups)
    if (group.Item == item) return &group;
  return nullptr;
}

TWordInfo TfrmStatWords::NewKeyword(const std::string& text, uint8_t wholeWord) {
  TWordInfo word;
  word.Word = text;
  word.WholeWord = wholeWord;
  // The bound is exclusive and keeps the number from being negative; ColourOf draws only its low
  // 24 bits.
  word.Colour = static_cast<int32_t>(QRandomGenerator::global()->bounded(0x7FFFFFFF));
  return word;
}

void TfrmStatWords::SetGroup(int item, std::vector<TWordInfo> words) {
  auto& groups = keywords_.Groups;
  const auto found = std::find_if(groups.begin(), groups.end(), [item](const TItemKeyWords& g) { return g.Item == item; });
  // An empty choice removes the group, so none is kept without words. Otherwise an existing group
  // keeps its place and a new one goes to the end.
  if (words.empty()) {
    if (found != groups.end()) groups.erase(found);
  } else if (found != groups.end()) {
    found->Words = std::move(words);
    found->WordCount = static_cast<int32_t>(found->Words.size());
  } else {
    // Counted before the move, which hands the words over to the new group.
    const auto count = static_cast<int32_t>(words.size());
    groups.push_back(TItemKeyWords{count, static_cast<uint8_t>(item), std::move(words)});
  }
  keywords_.GroupCount = static_cast<int32_t>(groups.size());
  // The total is built anew rather than adjusted: groups of 3 and 2 words give GroupCount 2 and
  // WordCount 5.
  keywords_.WordCount = 0;
  for (const TItemKeyWords& group : groups) keywords_.WordCount += static_cast<int32_t>(group.Words.size());
  LoadGrid();
}

void TfrmStatWords::RememberWords(int item, const TTextStrList& words) {
  TGYItemWords& history = ItemWords[static_cast<size_t>(item)];
  for (const std::string& word : words) {
    // Looked up afresh for each word, because an insertion at the front shifts all positions. Two
    // new words a and b end up as b, a; a known word keeps its place and only has its usage
    // touched.
    int at = IndexOfItemWord(item, word);
    if (at < 0) {
      history.insert(history.begin(), TGYItemWord{word, {}, nullptr});
      at = 0;
    }
    TouchUsage(history[static_cast<size_t>(at)].Usage);
  }
}

void TfrmStatWords::PickFromList(int item, TTextStrList& values, bool allowAppend) {
  const bool withFlags = SummaryItemTable[item].ItemType == sitValueList;
  // Taken before the picker runs: entries of values from this index on are treated as newly typed.
  const size_t offered = values.size();
  TIntegerList selection;
  TByteList flags;
  if (const TItemKeyWords* group = GroupOf(item))
    for (const TWordInfo& word : group->Words) {
      const auto at = std::find(values.begin(), values.end(), word.Word);
      // A keyword that is not among the values is passed over in both lists, so selection and
      // flags keep matching positions.
      if (at == values.end()) continue;
      selection.push_back(static_cast<int32_t>(at - values.begin()));
      flags.push_back(word.WholeWord);
    }
  TSelectListParam param;
  param.Caption = PickerCaption(kind_, item);
  param.AllowAppend = allowAppend ? 1 : 0;
  // A typed text adds each of its own terms; related words never come in.
  param.OnAppend = [](const TTextStrList&, const std::string& text, TTextStrList& newValues) {
    // Text that does not parse adds nothing, and a term already in newValues is not repeated. Each
    // term goes to the front, so the terms of one text end up in reverse order.
    if (const auto terms = ParseQueryText(text, SyntaxWithoutRelatedWords()))
      for (const TStrSearch& term : *terms)
        if (!term.Expanded && std::find(newValues.begin(), newValues.end(), term.Text) == newValues.end())
          newValues.insert(newValues.begin(), term.Text);
  };
  // Flags are passed only for value lists. Any result but 1 leaves both the history and the group
  // untouched.
  if (SelectListItems(values, param, selection, withFlags ? &flags : nullptr) != 1) return;

  // Only the chosen and the newly typed words go into the history: a whole value list would
  // swamp it.
  TTextStrList remembered(values.begin() + static_cast<std::ptrdiff_t>(offered), values.end());
  for (const int32_t index : selection)
    if (static_cast<size_t>(index) < offered) remembered.push_back(values[static_cast<size_t>(index)]);
  RememberWords(item, remembered);

  std::vector<TWordInfo> words;
  const TQuerySyntax syntax = SyntaxWithoutRelatedWords();
  for (size_t i = 0; i < selection.size(); ++i) {
    const std::string& value = values[static_cast<size_t>(selection[i])];
    // A flagged value becomes one whole-word keyword as it stands. Otherwise it is parsed and each
    // term becomes its own keyword without the flag, so one value can give several.
    if (withFlags && i < flags.size() && flags[i]) {
      words.push_back(NewKeyword(value, 1));
    } else if (const auto terms = ParseQueryText(value, syntax)) {
      for (const TStrSearch& term : *terms) words.push_back(NewKeyword(term.Text, 0));
    }
  }
  // OK with nothing selected passes an empty list, which removes the item's group.
  SetGroup(item, std::move(words));
}

void TfrmStatWords::btnHistoriesClick() {
  const int item = ChosenItem();
  if (item < 0) return;
  TDatedWords history;
  FillItemWords(item, history);
  TTextStrList values;
  for (const auto& [word, date] : history) values.push_back(word);
  // Typing is allowed here, as new words come into the history this way; the value list below is
  // offered without it.
  PickFromList(item, values, true);
}

void TfrmStatWords::btnItemListClick() {
  const int item = ChosenItem();
  if (item < 0) return;
  const TSummaryItemType type = SummaryItemTable[item].ItemType;
  if (type == sitValueList) {
    TTextStrList values;
    for (const TValueItems& value : GetValuesWithItems(item, kind_, nullptr)) values.push_back(value.Text);
    PickFromList(item, values, false);
    return;
  }
  if (type != sitTree && type != sitCodedTree) return;
  TSelectTreeParam param;
  param.Caption = PickerCaption(kind_, item);
  param.FullPath = 0;
  param.Kind = kind_;
  TTextStrList texts;
  TLogicList operators;
  if (const TItemKeyWords* group = GroupOf(item))
    for (const TWordInfo& word : group->Words) {
      texts.push_back(word.Word);
      // One operator for each text: the two lists are filled in step.
      operators.push_back(loOr);
    }
  if (SelectTreeItems(CatalogueTreeOf(item), param, texts, operators) != 1) return;
  RememberWords(item, texts);
  std::vector<TWordInfo> words;
  // Tree entries are kept whole and marked as whole words; unlike list values they are not parsed
  // into terms.
  for (const std::string& text : texts) words.push_back(NewKeyword(text, 1));
  SetGroup(item, std::move(words));
}

void TfrmStatWords::reject() { done(2); }

int SelectStatWords(TArticleState kind, TItemKeyWordList& keywords) {
  TfrmStatWords form(QApplication::activeWindow(), keywords);
  form.SetKind(kind);
  const int result = form.exec();
  // keywords is written only after OK, so any other way out leaves the caller's list unchanged.
  if (result != 1) return 2;
  // Must come before the copy below, or colours picked in the grid would be missing from the
  // result.
  form.StoreColours();
  keywords = form.Keywords();
  return 1;
}
