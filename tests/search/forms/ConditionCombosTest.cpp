// The condition combos that the search panel and the search forms share: a combo's text as a
// condition of each item type, a date range, a self-made character put in at the caret.
#include "search/forms/ConditionCombos.h"

#include "PickerTesting.h"
#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "search/forms/CustomFonts.h"
#include "search/groups/SearchGroups.h"
#include "support/CatalogueFixture.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

using namespace pickertest;
using platform::Gbk;
using platform::ToQString;

namespace {

class ConditionCombo : public searchtest::RuleGroupsTest {
 protected:
  // The script and the word pairs are globals that one of the tests changes. They are put back
  // before the base class does its own clearing.
  void TearDown() override {
    CurrentScript = csSimplified;
    WordPairs.Clear();
    RuleGroupsTest::TearDown();
  }
  // A condition combo of item holding text (UTF-8 here).
  static void Fill(QComboBox& combo, int item, const char* text) {
    // Has to come before setCurrentText, which on a combo that is not editable could only select
    // an existing entry.
    combo.setEditable(true);
    // AddComboCondition gets no item number as an argument. It takes it from this property, and
    // the condition's Item is checked against it below.
    combo.setProperty("Tag", item);
    combo.setCurrentText(ToQString(Gbk(text)));
  }
};

struct TComboCase {
  int Item;
  const char* Text;
  size_t TermsIndex;     // the alternative of TSearchTerms the item's type asks for
  const char* Remembered;  // the item's newest used word afterwards
};

TEST_F(ConditionCombo, TextBecomesTheTermListOfTheItemsType) {
  using namespace searchtest;
  // Where a text gives several terms, the last one becomes the newest word: "3~4" leaves "4" and
  // "经济+新闻" leaves "新闻". Marks such as @ are not remembered. A month is remembered by its end, and
  // that end is day 31 even for February.
  const TComboCase cases[] = {
      {kDiQu, "J1", 1, "J1"},                       // tree
      {kFenLei, "A1 时政", 1, "A1"},                // coded tree: its first word
      {kRiQi, "2004年2月", 2, "2004/2/31"},         // date: the whole month
      {kBanHao, "3~4", 3, "4"},                     // page number
      {kZuoZhe, "@张三", 4, "张三"},                // value list, whole word
      {kZiShu, "100", 3, "100"},                    // measure
      {kBiaoTi, "经济+新闻", 5, "新闻"},            // free text
  };
  for (const TComboCase& c : cases) {
    QComboBox combo;
    Fill(combo, c.Item, c.Text);
    TSearchList query;
    AddComboCondition(&combo, 1, query);
    // Stops the test here on failure, since the next line takes the first condition.
    ASSERT_EQ(query.Conditions.size(), 1u) << c.Text;
    const TSearchCondition& condition = query.Conditions[0];
    EXPECT_EQ(condition.Item, c.Item) << c.Text;
    EXPECT_EQ(condition.Operator, 1) << c.Text;
    // The variant's index shows which kind of term list was built, without unpacking the terms.
    EXPECT_EQ(condition.Terms.index(), c.TermsIndex) << c.Text;
    // A text that became a condition is cleared from the combo, in contrast to the refused text in
    // the next test.
    EXPECT_TRUE(combo.currentText().isEmpty()) << c.Text;
    // Guards the front() below, which must not be called on an empty list.
    ASSERT_FALSE(ItemWords[size_t(c.Item)].empty()) << c.Text;
    EXPECT_EQ(ItemWords[size_t(c.Item)].front().Text, Gbk(c.Remembered)) << c.Text;
  }
}

TEST_F(ConditionCombo, TextWithoutTermsAddsNothingAndStays) {
  QComboBox combo;
  Fill(combo, searchtest::kZiShu, "abc");
  TSearchList query;
  AddComboCondition(&combo, 0, query);
  EXPECT_TRUE(query.Conditions.empty());
  // Letters are no measure, so the call leaves the text in place to be corrected and does not
  // remember it as a used word.
  EXPECT_EQ(combo.currentText(), "abc");
  EXPECT_TRUE(ItemWords[searchtest::kZiShu].empty());
}

TEST_F(ConditionCombo, TraditionalCharactersAreSearchedAsSimplified) {
  // The simplified form stands before the traditional one in a pair. Together with the script set
  // below, this lets the typed 經濟 be turned into 经济 before the term is built.
  WordPairs.Assign({{4, Gbk("经济"), Gbk("經濟")}});
  CurrentScript = csTraditional;
  QComboBox combo;
  Fill(combo, searchtest::kBiaoTi, "經濟");
  TSearchList query;
  AddComboCondition(&combo, 0, query);
  ASSERT_EQ(query.Conditions.size(), 1u);
  // Throws if the condition holds another kind of term list, so a wrong type fails the test here.
  const auto& terms = std::get<TStrSearchList>(query.Conditions[0].Terms);
  ASSERT_EQ(terms.size(), 1u);
  EXPECT_EQ(terms[0].Text, Gbk("经济"));
}

TEST_F(ConditionCombo, DateRangeJoinsItsEndsWithTheRangeMark) {
  TSearchList query;
  AddDateRangeCondition(Gbk("2004年02月"), Gbk("2004年03月"), searchtest::kRiQi, 3, query);
  ASSERT_EQ(query.Conditions.size(), 1u);
  EXPECT_EQ(query.Conditions[0].Operator, 3);
  const auto& dates = std::get<TDateSearchList>(query.Conditions[0].Terms);
  ASSERT_EQ(dates.size(), 1u);
  // Packs a date into one number: the day in the low five bits, the month in the five above, the
  // year from bit 10 on. 1 February 2004 is 2052096 + 64 + 1 = 2052161. Such numbers sort in
  // calendar order.
  auto date = [](int year, int month, int day) { return (year << 10) | (month << 5) | day; };
  EXPECT_EQ(dates[0].From, date(2004, 2, 1));
  // An end given as a month reaches to day 31, the start to day 1. For months with fewer days the
  // same 31 is used, as the remembered 2004/2/31 above shows.
  EXPECT_EQ(dates[0].To, date(2004, 3, 31));

  // Texts that are no dates add nothing. The count stays at the one condition left from the first
  // call.
  AddDateRangeCondition(Gbk("某年"), Gbk("某年"), searchtest::kRiQi, 0, query);
  EXPECT_EQ(query.Conditions.size(), 1u);
}

class DateLineCombos : public testing::Test {
 protected:
  // The combos of one end: the years 2004 and 2005, the months 01 to 03 and the days 01 to 31.
  TDateLine NewLine() {
    // The combos are children of row_, which deletes them, so a TDateLine owns nothing.
    TDateLine line{new QComboBox(&row_), new QComboBox(&row_), new QComboBox(&row_)};
    for (const char* year : {"2004年", "2005年"}) line.Year->addItem(ToQString(Gbk(year)));
    // The months stop at 03, so that tests can ask for a month that has no entry. The days run to
    // 31 whatever the month.
    for (int month = 1; month <= 3; ++month) line.Month->addItem(QString::asprintf("%02d", month) + Text("月"));
    for (int day = 1; day <= 31; ++day) line.Day->addItem(QString::asprintf("%02d", day) + Text("日"));
    return line;
  }
  static QString Text(const char* utf8) { return ToQString(Gbk(utf8)); }
  static std::string Chosen(const TDateLine& line) {
    return GbkOf(line.Year->currentText() + line.Month->currentText() + line.Day->currentText());
  }
  QWidget row_;
  // Must stay below row_: members are initialized in order of declaration, and NewLine makes its
  // combos children of row_.
  TDateLine line_ = NewLine();
};

struct TPathCase {
  const char* Path;
  bool Start;
  const char* Chosen;
};

TEST_F(DateLineCombos, ATreePathSelectsItsPartsAndTheEndsOfTheRest) {
  // Parts absent from the path take the first entry for a start and the last for an end, so
  // 2005年02月 gives day 01 or day 31. The year 1999 has no entry and, for a start, falls back to
  // the first one.
  const TPathCase cases[] = {
      {"2005年02月10日", true, "2005年02月10日"},
      {"2005年02月", true, "2005年02月01日"},
      {"2005年02月", false, "2005年02月31日"},
      {"2004年", false, "2004年03月31日"},
      {"1999年", true, "2004年01月01日"},
  };
  // The combos are not reset between cases, so each call has to set all three, including those its
  // path does not mention.
  for (const TPathCase& c : cases) {
    SelectDatePath(line_, Gbk(c.Path), c.Start);
    EXPECT_EQ(Chosen(line_), Gbk(c.Chosen)) << c.Path << c.Start;
  }
}

TEST_F(DateLineCombos, ACalendarDateSelectsItsEntriesAndLeavesMissingOnes) {
  ResetDateLine(line_, false);
  SelectDateEntries(line_, 2004, 3, 5);
  EXPECT_EQ(Chosen(line_), Gbk("2004年03月05日"));
  // Neither 2006 nor month 12 has an entry, so year and month keep what the call before selected,
  // while the day moves to 07. No nearest entry is looked for.
  SelectDateEntries(line_, 2006, 12, 7);
  EXPECT_EQ(Chosen(line_), Gbk("2004年03月07日"));
}

TEST_F(DateLineCombos, ARangeIsTakenOnlyWhenNarrowedAndResetsWhatItTook) {
  const TDateLine end = NewLine();
  ResetDateLine(line_, true);
  ResetDateLine(end, false);
  std::string from;
  std::string to;
  // With the start on the first entries and the end on the last, the range covers everything and
  // is not worth a condition, so nothing is taken.
  EXPECT_FALSE(TakeDateRange(line_, end, from, to));

  // Index 9 is day 10, as the list begins with 01. This one step away from the full range is
  // enough for it to be taken.
  line_.Day->setCurrentIndex(9);
  ASSERT_TRUE(TakeDateRange(line_, end, from, to));
  EXPECT_EQ(from, Gbk("2004年01月10日"));
  EXPECT_EQ(to, Gbk("2005年03月31日"));
  // Taking a range puts the combos back to the full range, which is why asking again at once gives
  // false.
  EXPECT_EQ(line_.Day->currentIndex(), 0);
  EXPECT_FALSE(TakeDateRange(line_, end, from, to));
}

struct TCaretCase {
  const char* Text;
  int Caret;
  const char* Insert;
  const char* Result;
  int CaretAfter;
};

TEST(InsertAtCaret, CountsTheCaretInCharactersOfOneOrTwoBytes) {
  // The caret counts characters, though a Chinese one takes two bytes: after 中 it is 1, not 2. The
  // control text is split as "\x10" "0" because the hex escape would otherwise swallow the digit.
  // Its four characters move the caret from 1 to 5. A caret of 9 behind two characters inserts at
  // the end and still advances by one.
  const TCaretCase cases[] = {
      {"中a", 1, "X", "中Xa", 2},
      {"中文", 1, "\x01\x10" "0\x10", "中\x01\x10" "0\x10文", 5},
      {"ab", 0, "中", "中ab", 1},
      {"a中", 9, "X", "a中X", 10},
      {"", 0, "XY", "XY", 2},
  };
  for (const TCaretCase& c : cases) {
    int caret = c.Caret;
    EXPECT_EQ(InsertAtCaret(Gbk(c.Text), caret, Gbk(c.Insert)), Gbk(c.Result)) << c.Result;
    EXPECT_EQ(caret, c.CaretAfter) << c.Result;
  }
}

// A group with one half-width and one full-width self-made character of known bitmaps.
class GlyphInCondition : public testing::Test {
 protected:
  void SetUp() override {
    fixtures::TGroup2005Builder group = fixtures::CatalogueGroup2005(kGroupId, 1);
    std::string half;
    // The half-width bitmap counts from 00 to 0F and the full-width one starts with a byte of its
    // own, so lost or reordered bytes would show in the hexadecimal text.
    for (int b = 0; b < 16; ++b) half += char(b);
    std::string full(32, '\xA5');
    full[0] = '\x0F';
    group.HalfGlyphs = {half};
    group.FullGlyphs = {full};
    group.WriteTo(folder_);
    InstalledGroups = TDataGroupList();
    TDataGroupInfo info;
    // Fills the header and the file mask, so it has to precede the lines that take the group's id
    // from the header.
    ASSERT_EQ(CheckDataGroupFolder(folder_.Path(), info.Header, info.FileMask, -1), gckUsable);
    info.Folder = folder_.Path();
    InstalledGroups.Items.push_back(info);
    InstalledGroups.ActiveIds = {info.Header.GroupId};
    for (auto& fonts : CatalogueGlyphs) fonts.clear();
    // Each entry pairs a group id with the character's number inside that group. The two lists are
    // numbered through, half-width first, so the characters are 0 and 1 in the tests although both
    // are 0 in their group.
    CatalogueGlyphs[HalfWidthGlyphs].push_back({{info.Header.GroupId}, {0}});
    CatalogueGlyphs[FullWidthGlyphs].push_back({{info.Header.GroupId}, {0}});
  }
  void TearDown() override {
    for (auto& fonts : CatalogueGlyphs) fonts.clear();
  }

  static constexpr int32_t kGroupId = 0x7A11;
  TDataGlobalsGuard globals_;
  fixtures::TScratchFolder folder_;
};

TEST_F(GlyphInCondition, QueryTextHoldsNumberAndBitmap) {
  // The text is a framed number followed by the bitmap as two hexadecimal digits per byte: 32
  // digits for the 16 bytes here, 64 for the full-width character below.
  EXPECT_EQ(CustomGlyphQueryText(0), std::string("\x01\x10" "0\x10") + "000102030405060708090A0B0C0D0E0F\x10");
  std::string fullBitmap = "0F";
  for (int b = 1; b < 32; ++b) fullBitmap += "A5";
  EXPECT_EQ(CustomGlyphQueryText(1), std::string("\x01\x10" "1\x10") + fullBitmap + "\x10");
  // With two characters the valid numbers are 0 and 1. Outside that range the text is empty
  // instead of a frame without a bitmap.
  EXPECT_EQ(CustomGlyphQueryText(2), "");
  EXPECT_EQ(CustomGlyphQueryText(-1), "");
}

TEST_F(GlyphInCondition, TheChosenCharacterGoesInAtTheCaret) {
  QComboBox combo;
  combo.setEditable(true);
  combo.setCurrentText(ToQString(Gbk("中文")));
  combo.lineEdit()->setCursorPosition(1);
  WhenModal([](QWidget* form) {
    auto* grid = Find<QTableWidget>(form, "sgCustomFonts");
    auto* picker = qobject_cast<TfrmCustomFonts*>(form);
    // The cell is searched by its number because the number of columns depends on the width of the
    // grid.
    for (int y = 0; y < grid->rowCount(); ++y)
      for (int x = 0; x < grid->columnCount(); ++x)
        if (picker->NumberAt(x, y) == 0) grid->setCurrentCell(y, x);
    Click(form, "btnOKay");
  });
  ASSERT_TRUE(InsertCustomGlyph(&combo));
  const std::string glyph = CustomGlyphQueryText(0);
  EXPECT_EQ(GbkOf(combo.currentText()), Gbk("中") + glyph + Gbk("文"));
  // The query text is plain ASCII, so its bytes equal its characters: 4 + 32 + 1 = 37, which puts
  // the caret at 38.
  EXPECT_EQ(combo.lineEdit()->cursorPosition(), 1 + int(glyph.size()));
}

TEST(GlyphInConditionWithout, NothingHappensWithoutSelfMadeCharacters) {
  for (auto& fonts : CatalogueGlyphs) fonts.clear();
  QComboBox combo;
  combo.setEditable(true);
  // No handler for a dialog is set up here, since the call has to return without opening the
  // picker.
  EXPECT_FALSE(InsertCustomGlyph(&combo));
  EXPECT_TRUE(combo.currentText().isEmpty());
}

}  // namespace
