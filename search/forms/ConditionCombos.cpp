/*
 * Serves the search forms from both sides: it fills their combos with used words, dates and
 * values, and turns what the user typed or chose into conditions of a TSearchList. Typed text and
 * date ranges are parsed into terms and pass through AppendCondition, which refuses empty terms
 * and remembers the words that LoadUsedWords can offer later. The date helpers share one
 * convention: a start line at its first entries and an end line at its last ones means no
 * restriction. The rest inserts self-made characters into a combo, builds controls common to the
 * forms and draws list entries with markup.
 */
#include "search/forms/ConditionCombos.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/MarkupText.h"
#include "foundation/Chinese.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/Canvas.h"
#include "render/DrawText.h"
#include "search/QueryParser.h"
#include "search/SearchDescription.h"
#include "search/forms/CustomFonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVariant>

#include <algorithm>

using platform::FormText;
using platform::Gbk;
using platform::ToQString;

namespace {

// The text of a condition as the catalogue holds it: simplified characters.
std::string SimplifiedText(const std::string& text) {
  return CurrentScript == csTraditional ? TraditionalToSimplified(text) : text;
}

}  // namespace

// ---- Conditions ----------------------------------------------------------------------------------

TSearchTerms ConditionTerms(int item, const std::string& text) {
  // An item outside the table gives empty terms, which AppendCondition turns away, so callers need
  // no check of their own.
  if (item < 0 || item >= SummaryItemCount) return {};
  const TQuerySyntax syntax = QuerySyntax();
  const auto terms = ParseQueryText(SimplifiedText(text), syntax);
  // The item's type decides how the parsed text is read. The same syntax goes into both steps, so
  // they agree on the marks.
  return ParseItemTerms(SummaryItemTable[item].ItemType, terms.get(), GetKeyParser(item), syntax);
}

// Returns whether a condition was added; terms without content leave the query and the remembered
// words as they were. The item is stored in one byte and not checked here, so callers pass an
// index of the summary table.
bool AppendCondition(uint8_t op, int item, TSearchTerms terms, TSearchList& query) {
  if (std::holds_alternative<std::monostate>(terms)) return false;
  // Has to come before the push, which moves the terms away and would leave nothing to remember.
  RememberSearchWords(item, terms);
  query.Conditions.push_back(TSearchCondition{op, std::move(terms), static_cast<uint8_t>(item)});
  return true;
}

// The form stores the item's number in the combo's Tag property; without one, toInt gives 0 and
// the text goes to item 0. Text that GBK cannot hold adds nothing.
void AddComboCondition(QComboBox* combo, uint8_t op, TSearchList& query) {
  const int item = combo->property("Tag").toInt();
  const auto text = platform::EncodeGbk(combo->currentText());
  if (!text) return;
  // The combo is emptied only after its condition was added, so refused text stays there for the
  // user to correct.
  if (AppendCondition(op, item, ConditionTerms(item, *text), query)) combo->setCurrentText(QString());
}

void AddDateRangeCondition(const std::string& start, const std::string& end, int item, uint8_t op,
                           TSearchList& query) {
  if (item < 0 || item >= SummaryItemCount) return;
  const TQuerySyntax syntax = QuerySyntax();
  // Joins the two dates with the syntax's range mark, as if the user had typed the range, so the
  // ordinary parser can read it.
  const std::string text = SimplifiedText(start) + syntax.Marks[loRange] + SimplifiedText(end);
  const auto terms = ParseQueryText(text, syntax);
  auto dates = ParseDateTerms(terms.get(), GetKeyParser(item), syntax);
  // An empty list of dates has to be stopped here, because AppendCondition tests only for terms of
  // no kind at all.
  if (dates && !dates->empty()) AppendCondition(op, item, std::move(*dates), query);
}

// ---- Date rows -----------------------------------------------------------------------------------

TDateLine DateLine(const QWidget* row, const std::string& key, const char* end) {
  // The combos are found by name: key "X" and end "Start" look for cbXStartYear, cbXStartMonth and
  // cbXStartDay. A part the row lacks comes back null, which the functions below allow for.
  if (!row) return {};
  auto combo = [&](const char* part) {
    return row->findChild<QComboBox*>(QString::fromStdString("cb" + key + end + part));
  };
  return {combo("Year"), combo("Month"), combo("Day")};
}

// Sets the widest range: a start line goes to its first entries, an end line to its last.
// TakeDateRange reads exactly this state as not narrowed.
void ResetDateLine(const TDateLine& line, bool start) {
  for (QComboBox* combo : {line.Year, line.Month, line.Day})
    if (combo && combo->count() > 0) combo->setCurrentIndex(start ? 0 : combo->count() - 1);
}

// Returns false, with both texts untouched, if a year combo is missing or no part is narrowed.
// Otherwise it joins the visible parts into the two texts and sets their combos back to the widest
// range, so a second call does not take the same dates again.
bool TakeDateRange(const TDateLine& start, const TDateLine& end, std::string& from, std::string& to) {
  if (!start.Year || !end.Year) return false;
  // With ten years listed, indexes 0 and 9 cover everything and do not count, while 0 and 8 do.
  // Two empty combos do not count either.
  auto narrowed = [](const QComboBox* first, const QComboBox* last) {
    return first && last && (first->currentIndex() > 0 || last->currentIndex() < last->count() - 1);
  };
  if (!narrowed(start.Year, end.Year) && !narrowed(start.Month, end.Month) && !narrowed(start.Day, end.Day))
    return false;
  from.clear();
  to.clear();
  // A part counts only if both its combos are there and not hidden, so both texts have the same
  // parts. Each text is read before the reset, which would replace it.
  auto take = [&](QComboBox* first, QComboBox* last) {
    if (!first || !last || first->isHidden() || last->isHidden()) return;
    from += platform::FromQString(first->currentText());
    to += platform::FromQString(last->currentText());
    if (first->count() > 0) first->setCurrentIndex(0);
    if (last->count() > 0) last->setCurrentIndex(last->count() - 1);
  };
  take(start.Year, end.Year);
  take(start.Month, end.Month);
  take(start.Day, end.Day);
  return true;
}

// Takes the path apart from the left. "2003年05月" gives "2003年" and "05月" but no day, so a start
// line gets its first day and an end line its last: together they span the whole month.
void SelectDatePath(const TDateLine& line, const std::string& path, bool start) {
  std::string rest = path;
  // Each cut removes its part from rest, so the calls have to run in the order year, month, day.
  auto cut = [&rest](const char* unit) {
    const std::string mark = Gbk(unit);
    const size_t at = rest.find(mark);
    if (at == std::string::npos) return std::string();
    std::string part = rest.substr(0, at + mark.size());
    rest.erase(0, at + mark.size());
    return part;
  };
  auto choose = [start](QComboBox* combo, const std::string& part) {
    if (!combo || combo->count() == 0) return;
    const int found = part.empty() ? -1 : combo->findText(ToQString(part));
    combo->setCurrentIndex(found >= 0 ? found : (start ? 0 : combo->count() - 1));
  };
  choose(line.Year, cut("年"));
  if (line.Month) choose(line.Month, cut("月"));
  if (line.Day) choose(line.Day, cut("日"));
}

// Builds the text the way the entries are written, padded with zeros: month 5 becomes " 5", then
// "05月". A date without an entry leaves its combo unchanged, whereas SelectDatePath falls back to
// the first or last one.
void SelectDateEntries(const TDateLine& line, int year, int month, int day) {
  auto select = [](QComboBox* combo, int value, const char* format, const char* unit) {
    if (!combo) return;
    QString text = QString::asprintf(format, value);
    text.replace(' ', '0');
    const int found = combo->findText(text + ToQString(Gbk(unit)));
    if (found >= 0) combo->setCurrentIndex(found);
  };
  select(line.Year, year, "%4d", "年");
  select(line.Month, month, "%2d", "月");
  select(line.Day, day, "%2d", "日");
}

// ---- Pickers -------------------------------------------------------------------------------------

namespace {

// Characters of a used word that its list shows: a longer word would stretch the list across the
// screen.
constexpr int kShownWordLength = 30;

// A word of 30 characters stays whole; one of 31 is cut to 29 and an ellipsis, which makes 30
// again.
QString ShownWord(const QString& word) {
  return word.size() <= kShownWordLength ? word : word.left(kShownWordLength - 1) + QChar(0x2026);
}

// What is typed stays as typed: the used words are offered in a list to choose from (inline
// completion put an older, longer word in place of the typed one), and a chosen word is taken whole.
void KeepTypedText(QComboBox* combo) {
  // Completion matches the whole word kept as the entry's data. Matching the shown text would miss
  // what lies beyond the cut.
  if (QCompleter* completer = combo->completer()) {
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCompletionRole(Qt::UserRole);
  }
  // The words may be loaded into the same combo repeatedly. The property makes sure the handler is
  // connected once, not again with each load.
  if (combo->property("TakesWholeWords").toBool()) return;
  combo->setProperty("TakesWholeWords", true);
  // Choosing an entry puts its shortened text into the edit; this replaces it with the whole word,
  // so the search does not run on text ending in an ellipsis.
  QObject::connect(combo, &QComboBox::activated, combo, [combo](int index) {
    const QVariant whole = combo->itemData(index);
    if (whole.isValid()) combo->setEditText(whole.toString());
  });
}

}  // namespace

// The text is saved first because clear removes it, and set again last because adding entries to
// an empty combo may select the first one. Reloading thus does not cost the user what is typed.
void LoadUsedWords(QComboBox* combo, int item) {
  const QString text = combo->currentText();
  TDatedWords words;
  FillItemWords(item, words);
  combo->clear();
  for (const auto& word : words) {
    const QString whole = ToQString(word.first);
    combo->addItem(ShownWord(whole), whole);
  }
  if (combo->isEditable()) KeepTypedText(combo);
  combo->setCurrentText(text);
}

// For ListOrder 0, topics come by falling number and value lists by falling text; for 2, value
// lists come by rising number. Other cases keep the order received. A value without items counts
// as 0, so topics numbered 3, none and 7 come out as 7, 3, none. The sorts are stable, so equal
// entries keep their order.
TValueItemsList PickerValues(int item, TArticleState kind, bool valueList) {
  TValueItemsList values = GetValuesWithItems(item, kind, nullptr);
  auto number = [](const TValueItems& value) { return value.Items ? value.Items->Tag : 0; };
  const int order = SystemParam.ListOrder;
  if (!valueList && order == 0) {
    std::stable_sort(values.begin(), values.end(),
                     [&](const TValueItems& a, const TValueItems& b) { return number(a) > number(b); });
  } else if (valueList && order == 0) {
    // Compares decoded text without regard to case; comparing the GBK bytes would give a different
    // order.
    std::stable_sort(values.begin(), values.end(), [](const TValueItems& a, const TValueItems& b) {
      return QString::compare(ToQString(a.Text), ToQString(b.Text), Qt::CaseInsensitive) > 0;
    });
  } else if (valueList && order == 2) {
    std::stable_sort(values.begin(), values.end(),
                     [&](const TValueItems& a, const TValueItems& b) { return number(a) < number(b); });
  }
  return values;
}

// Keeps the order, so an index into the texts is also an index into the values, as the hook from
// ValueCountSuffix needs.
TTextStrList ValueTexts(const TValueItemsList& values) {
  TTextStrList texts;
  for (const TValueItems& value : values) texts.push_back(value.Text);
  return texts;
}

// The hook holds a reference to values, not a copy: the list has to outlive it and keep the order
// of the shown texts. The suffix stays empty when counts are switched off, the index is out of
// range or the count is below 1.
TListSuffixHook ValueCountSuffix(const TValueItemsList& values, TArticleState kind) {
  return [&values, kind](const TTextStrList&, int index, std::string& text) {
    text.clear();
    if (!SystemParam.ShowItemCount || index < 0 || index >= static_cast<int>(values.size())) return;
    const TItemIndexList* items = values[size_t(index)].Items;
    const int32_t count = items ? items->Totals[kind] : 0;
    if (count >= 1) text = "(" + std::to_string(count) + ItemKindTable[kind].Measure + ")";
  };
}

// Topics are matched by their text, and the search goes on after a match, so topics with the same
// text are all marked as used. Usage may be shorter than the topic list, hence the extra check.
void TouchChosenTopics(const TTextStrList& texts, const TIntegerList& selection) {
  for (int32_t index : selection) {
    if (index < 0 || index >= static_cast<int>(texts.size())) continue;
    for (int topic = 0; topic < CustomTopics.Count(); ++topic)
      if (CustomTopics.Topics[size_t(topic)].Text == texts[size_t(index)] &&
          topic < static_cast<int>(CustomTopics.Usage.size()))
        TouchUsage(CustomTopics.Usage[size_t(topic)]);
  }
}

// ---- Self-made characters ------------------------------------------------------------------------

bool CustomGlyphsExist() {
  return !CatalogueGlyphs[HalfWidthGlyphs].empty() || !CatalogueGlyphs[FullWidthGlyphs].empty();
}

// The index runs through the half-width fonts and on into the full-width ones: with 10 half-width
// fonts, index 12 is full[2]. Any failure gives an empty text, which InsertCustomGlyph takes as
// nothing to insert.
std::string CustomGlyphQueryText(int index) {
  const TCustomFontList& half = CatalogueGlyphs[HalfWidthGlyphs];
  const TCustomFontList& full = CatalogueGlyphs[FullWidthGlyphs];
  if (index < 0) return {};
  const bool halfWidth = index < static_cast<int>(half.size());
  const size_t at = halfWidth ? size_t(index) : size_t(index) - half.size();
  if (!halfWidth && at >= full.size()) return {};
  const TCustomFont& glyph = halfWidth ? half[at] : full[at];
  // The glyph is read from the first group that has it. That group has to be made current before
  // the data server is asked for.
  if (glyph.GroupIds.empty() || glyph.Glyphs.empty() || !SetCurrentGroup(glyph.GroupIds.front())) return {};
  TDataServer* reader = CurrentDataServer();
  if (!reader) return {};
  const std::span<const uint8_t> bitmap =
      halfWidth ? reader->GetDBCGlyph(glyph.Glyphs.front()) : reader->GetSBCGlyph(glyph.Glyphs.front());
  if (bitmap.empty()) return {};
  // The text is the glyph mark, then the index and the bitmap in hexadecimal, with a boundary mark
  // before, between and after them. A byte of 60 is written as 3C.
  std::string text = {static_cast<char>(kMarkGlyph), static_cast<char>(kMarkBoundary)};
  text += std::to_string(index) + static_cast<char>(kMarkBoundary);
  static const char kHex[] = "0123456789ABCDEF";
  for (uint8_t byte : bitmap) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text + static_cast<char>(kMarkBoundary);
}

// The caret counts characters while the text is GBK, where a byte above 0x80 starts a pair. In
// "a中b" caret 2 is therefore byte 3. A caret beyond the end inserts at the end, and a lone lead
// byte at the end counts as one character.
std::string InsertAtCaret(const std::string& text, int& caret, const std::string& insert) {
  size_t at = 0;
  for (int n = 0; n < caret && at < text.size(); ++n)
    at += static_cast<uint8_t>(text[at]) > 0x80 && at + 1 < text.size() ? 2 : 1;
  // Counts the inserted characters by the same rule, so the caret ends up behind them.
  int inserted = 0;
  for (size_t i = 0; i < insert.size(); ++inserted)
    i += static_cast<uint8_t>(insert[i]) > 0x80 && i + 1 < insert.size() ? 2 : 1;
  caret += inserted;
  return text.substr(0, at) + insert + text.substr(at);
}

// False means the combo cannot take a glyph or there are none. A cancelled choice or a glyph that
// could not be read returns true with the text unchanged.
bool InsertCustomGlyph(QComboBox* combo) {
  if (!combo || !combo->lineEdit() || !CustomGlyphsExist()) return false;
  int index = -1;
  if (SelectCustomGlyph(index) != 1) return true;
  const std::string glyph = CustomGlyphQueryText(index);
  if (glyph.empty()) return true;
  QLineEdit* edit = combo->lineEdit();
  int caret = edit->cursorPosition();
  const std::string text = InsertAtCaret(platform::FromQString(edit->text()), caret, glyph);
  edit->setText(ToQString(text));
  // Needed after setText, which moves the cursor to the end of the text.
  edit->setCursorPosition(caret);
  return true;
}

// ---- What both search forms show ----------------------------------------------------------------

TKindTitle AddKindTitle(QWidget* form, const char* subtitle) {
  QFont big = form->font();
  big.setPointSize(20);
  big.setBold(true);
  TKindTitle title;
  // The shadow is created before the name because later siblings lie on top. It sits 2 pixels
  // lower and to the right and shows through the name's transparent background. Neither label gets
  // its text here, so the caller has to set both alike.
  title.Shadow = new QLabel(form);
  title.Shadow->setObjectName("lblStateShadow");
  title.Shadow->setFont(big);
  title.Shadow->setStyleSheet("color: #a0a0a0;");
  title.Shadow->setGeometry(18, 14, 160, 40);
  title.Name = new QLabel(form);
  title.Name->setObjectName("lblArticleState");
  title.Name->setFont(big);
  title.Name->setStyleSheet("color: #1a3c8c; background: transparent;");
  title.Name->setGeometry(16, 12, 160, 40);
  title.Subtitle = new QLabel(ToQString(Gbk(subtitle)), form);
  title.Subtitle->setObjectName("lblSearch");
  QFont middle = form->font();
  middle.setPointSize(14);
  title.Subtitle->setFont(middle);
  title.Subtitle->setGeometry(40, 56, 160, 28);
  return title;
}

// The list starts disabled until its box is checked. Without any words the box itself is disabled,
// so an empty list cannot be switched on.
void LoadScopeList(QCheckBox* ckScope, QComboBox* cbScope) {
  for (const TGYItemWord& word : ItemWords[RunningNumberItem]) cbScope->addItem(ToQString(word.Text));
  cbScope->setMaxVisibleItems(std::clamp(cbScope->count(), 1, 8));
  cbScope->setEnabled(false);
  if (cbScope->count() > 0)
    cbScope->setCurrentIndex(0);
  else
    ckScope->setEnabled(false);
}

QCheckBox* AddSearchSwitch(QWidget* panel, const char* name, const char* caption, int top) {
  auto* box = Named(new QCheckBox(FormText(caption), panel), name);
  box->setGeometry(0, top, 140, 20);
  return box;
}

// The pointers go out through the members of into. The boxes start from SystemParam but do not
// write back to it here.
void AddSearchSwitches(QWidget* form, const char* useRelatedCaption, int height, const TSearchSwitches& into) {
  QWidget* panel = into.Panel = Named(new QWidget(form), "pnlRights");
  panel->resize(205, height);
  QCheckBox* useRelated = into.UseRelated = AddSearchSwitch(panel, "ckUseRelated", useRelatedCaption, 0);
  QPushButton* relatedWords = into.RelatedWords = Named(new QPushButton(FormText("&E编辑"), panel), "btnRelatedWords");
  relatedWords->setGeometry(140, 0, 60, 20);
  QCheckBox* scope = into.Scope = AddSearchSwitch(panel, "ckScope", "&S二次检索", 20);
  scope->resize(90, 20);
  QComboBox* scopeList = into.ScopeList = Named(new QComboBox(panel), "cbScope");
  scopeList->setGeometry(90, 20, 110, 20);
  into.IgnoreCase = AddSearchSwitch(panel, "ckIgnoreCase", "&K忽略大小写", 40);
  into.IgnoreSDBC = AddSearchSwitch(panel, "ckIgnoreSDBC", "&Q忽略全半角", 60);

  useRelated->setChecked(SystemParam.UseRelatedWords != 0);
  into.IgnoreCase->setChecked(SystemParam.IgnoreCase != 0);
  into.IgnoreSDBC->setChecked(SystemParam.IgnoreWidth != 0);
  // Set by hand, because setChecked does not emit clicked and the connection below would not run
  // until the user's first click.
  relatedWords->setEnabled(useRelated->isChecked());
  LoadScopeList(scope, scopeList);
  // The lambdas copy the local pointers rather than refer to into, which need not exist any more
  // when a click arrives.
  QObject::connect(scope, &QCheckBox::clicked, form, [=] { scopeList->setEnabled(scope->isChecked()); });
  QObject::connect(useRelated, &QCheckBox::clicked, form, [=] { relatedWords->setEnabled(useRelated->isChecked()); });
}

// ---- Drawing -------------------------------------------------------------------------------------

void TMarkupItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const bool hot = option.state & QStyle::State_MouseOver;
  const QPalette& palette = option.palette;
  painter->save();
  painter->fillRect(option.rect, selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
  TPainterCanvas canvas(*painter);
  // A selected entry takes the highlighted text colour; one merely under the mouse keeps the plain
  // background and has its text in the highlight colour.
  canvas.SetFontColor(selected ? palette.color(QPalette::HighlightedText)
                               : hot ? palette.color(QPalette::Highlight) : palette.color(QPalette::Text));
  canvas.SetBrushStyle(TBrushStyle::Clear);
  TParagraphSection paragraph;
  paragraph.Text = platform::FromQString(index.data(Qt::DisplayRole).toString());
  TDrawContext context;
  QPoint size;
  // Measured before drawing, to centre the text: 14 pixels high in a row of 20, it starts 3 below
  // the top. An empty text counts as 1 high.
  MeasureMarkupText(context, canvas, nullptr, paragraph.Text, size);
  QPoint point(option.rect.left() + 2, option.rect.top() + (option.rect.height() - std::max(size.y(), 1)) / 2);
  DrawParagraphLeft(context, canvas, 0, 0, 0, 0, paragraph, nullptr, nullptr, point);
  painter->restore();
}
