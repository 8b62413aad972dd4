/*
 * Checks how one line is cut from marked-up GBK text and how such a line is drawn. BreakLine
 * starts at a one-based byte position and moves it past the text it returns, so repeated calls
 * walk through a paragraph; DrawLine does the same and also moves the drawing point down. Widths
 * count in units, one for a single-byte character and two for a double-byte one. The drawing tests
 * set SystemParam and the context first, draw on a fake canvas that records texts and fills, then
 * compare the records.
 */
#include "render/DrawText.h"

#include "FakeCanvas.h"
#include "RenderFixture.h"
#include "platform/GbkText.h"
#include "support/MarkupFields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Gbk;

using markup_fields::B;

struct BreakCase {
  const char* name;
  std::string text;
  int from;
  // Zero means no byte limit. When set, it wins over unitLimit: "abcdef" with 4 bytes and 2 units
  // gives "abcd".
  int byteLimit;
  float unitLimit;
  bool rules;
  std::string line;
  float width;
  // -1 stands for no stop byte. A stop byte ends the line before itself and is left out of both
  // text and width.
  int stopByte = -1;
};

// Eight double-byte characters: 16 units, 128 pixels on the fake canvas (8 pixels per unit).
const std::string kEight = Gbk("一二三四五六七八");

}  // namespace

using BreakLineRules = RenderTest;
using LineSelection = RenderTest;
using LineHits = RenderTest;

TEST_F(BreakLineRules, Cases) {
  const float bold = 1.0454545f;
  // With rules on, a line that fits may still be shortened: 中文 fills 4 units, but the full stop
  // after it may not begin a line, so 文 goes down with it and 中 remains at 2 units. Markup bytes
  // belong to the returned line. A fraction is as wide as its wider part plus one, so 12 over 3
  // takes 2 + 1 = 3; notes take 0.6 of the wider one, so x with 12 and 3 takes 1 + 1.2 = 2.2.
  const BreakCase cases[] = {
      {"width reached", Gbk("中文字"), 1, 0, 4, true, Gbk("中文"), 4},
      {"a character past the limit goes to the next line", Gbk("中文字"), 1, 0, 3, true, Gbk("中"), 2},
      {"a single over-wide character still takes a line", Gbk("中"), 1, 0, 1, true, Gbk("中"), 2},
      {"no limit: to the end", "abc def", 1, 0, 0, true, "abc def", 7},
      {"continues from the position", Gbk("中文字"), 3, 0, 4, true, Gbk("文字"), 4},
      {"byte limit", "abcdef", 1, 4, 2, false, "abcd", 4},
      {"stop byte is not taken", "ab\rcd", 1, 0, 0, true, "ab", 2, '\r'},
      {"a full stop pulls its character down", Gbk("中文。字"), 1, 0, 4, true, Gbk("中"), 2},
      {"a corner note stays with its character", Gbk("中文") + "\x19" + B + "2" + B + Gbk("字"), 1, 0, 4, true,
       Gbk("中"), 2},
      {"an opening bracket moves on", "ab(cd", 1, 0, 3, true, "ab", 2},
      {"a full-width opening quote moves on", Gbk("中文“字"), 1, 0, 6, true, Gbk("中文"), 4},
      {"a word is not split", "abc def", 1, 0, 5, true, "abc ", 4},
      {"nor full-width digits and letters", Gbk("中１２ＡＢ"), 1, 0, 6, true, Gbk("中"), 2},
      {"nor an ellipsis", Gbk("中……"), 1, 0, 4, true, Gbk("中"), 2},
      {"a word wider than the line breaks by width", "abcdefgh", 1, 0, 3, true, "abc", 3},
      {"without rules the width decides", Gbk("中文。字"), 1, 0, 4, false, Gbk("中文"), 4},
      {"bold is 23/22 wide", "\x02" "abcd", 1, 0, 2, false, "\x02" "a", bold},
      {"small text is 0.8 wide", "\x1B" + B + "abcd" + B, 1, 0, 2, false, "\x1B" + B + "ab", 1.6f},
      {"a fraction is never broken", "a\x11" + B + "12" + B + "3" + B + "b", 1, 0, 2, true, "a", 1},
      {"a fraction takes the wider part and a unit", "\x11" + B + "12" + B + "3" + B, 1, 0, 0, true,
       "\x11" + B + "12" + B + "3" + B, 3},
      {"a box takes its content and a unit", "\x14" + B + "ab" + B, 1, 0, 0, true, "\x14" + B + "ab" + B, 3},
      {"notes count 0.6 of the wider", "x\x15" + B + "12" + B + "\x16" + B + "3" + B, 1, 0, 0, true,
       "x\x15" + B + "12" + B + "\x16" + B + "3" + B, 2.2f},
      {"self-made characters and buttons", "\x01" "1\x01\x01" "2\x01\x04" "0\x04", 1, 0, 0, true,
       "\x01" "1\x01\x01" "2\x01\x04" "0\x04", 1 + 2 + 4},
      {"a line may end inside a link", "x\x03" + B + "link" + B + "5" + B, 1, 0, 3, false, "x\x03" + B + "li", 3},
      {"and the next starts there", "x\x03" + B + "link" + B + "5" + B, 6, 0, 3, false, "nk" + B + "5" + B, 2},
      {"position past the end: empty", "ab", 3, 0, 2, true, "", 0},
  };
  for (const auto& c : cases) {
    int position = c.from;
    // Starts at a width no line can have, so a call that leaves it unset fails even where 0 is
    // expected.
    float width = -1;
    const std::string line = BreakLine(c.text, position, c.byteLimit, c.unitLimit, c.rules, &width, c.stopByte);
    EXPECT_EQ(line, c.line) << c.name;
    // The position moves by bytes, markup included, so the next call starts exactly where this
    // line ended.
    EXPECT_EQ(position, c.from + static_cast<int>(line.size())) << c.name;
    EXPECT_FLOAT_EQ(width, c.width) << c.name;
  }
}

namespace {

// Every line of a text broken with the rules, joined with " | ".
std::string BrokenLines(const std::string& text, float unitLimit) {
  std::string lines;
  int position = 1;
  // The loop ends only if each call takes at least one byte; an empty line before the end of the
  // text would repeat forever.
  while (position <= static_cast<int>(text.size())) {
    if (!lines.empty()) lines += " | ";
    lines += BreakLine(text, position, 0, unitLimit, true);
  }
  return lines;
}

}  // namespace

// When the rules take a line back to one entry that still breaks a rule, that entry stands alone
// unless what follows it cannot fit on a line of its own either; only then does the width decide.
TEST_F(BreakLineRules, AnEntryTheRulesCannotPlaceStandsAloneUnlessTheNextWordOutgrowsALine) {
  struct Case {
    std::string text;
    float unitLimit;
    std::string lines;
  };
  // An opening bracket may not end a line and a word may not be split. With 10 units, abcdefghij
  // fills a line of its own, so the bracket stays alone; abcdefghijklm has 13 letters and fits on
  // no line, so the width cuts after (abcdefghi. A space that no longer fits opens the next line,
  // which is why two spaces follow some bars.
  const Case cases[] = {
      {"(abcdefghij klm", 10, "( | abcdefghij |  klm"},
      {"(abcdefghijklm", 10, "(abcdefghi | jklm"},  // the word is wider than a line
      {"(ab", 2, "( | ab"},
      {"abcdefgh", 3, "abc | def | gh"},
      {Gbk("“") + "abcd ef", 4, Gbk("“") + " | abcd |  ef"},
  };
  for (const auto& c : cases) EXPECT_EQ(BrokenLines(c.text, c.unitLimit), c.lines) << c.text;
}

// The second call starts at c, after the bytes that switch bold and small text on, so BreakLine
// has to take both from the text before the position. Each letter is 0.8 * 23 / 22 = 0.836 units
// wide: two take 1.67, three would take 2.51 and pass the limit.
TEST_F(BreakLineRules, SmallTextAndBoldCarryIntoTheNextLine) {
  const std::string text = "\x02\x1B" + B + "abcdefgh" + B;
  int position = 1;
  BreakLine(text, position, 0, 2, false);
  float width = 0;
  BreakLine(text, position, 0, 2, false, &width);
  EXPECT_FLOAT_EQ(width, 2 * 0.8f * 1.0454545f);
}

namespace {

// Draws kEight as a paragraph of four characters per line at (0, 0) on the fake canvas.
struct Drawn {
  TFakeCanvas canvas{-16};
  int lines = 0;
  QPoint point{0, 0};
};

void DrawEight(TDrawContext& context, Drawn& d, const std::string& text, const TPointList& hits = {},
               TFocusList* focus = nullptr) {
  d.canvas.SetBrushStyle(TBrushStyle::Clear);
  int position = 1;
  while (position <= static_cast<int>(text.size())) {
    DrawLine(context, d.canvas, text, 0, 8, 8, hits, true, focus, d.point, position);
    ++d.lines;
  }
}

// Joins the texts drawn in one colour, in drawing order. Selected text and hits share white, so a
// test that uses both has to look at the single records instead.
std::string TextsIn(const TFakeCanvas& canvas, const QColor& color) {
  std::string result;
  for (const auto& d : canvas.Of(TFakeKind::Text))
    if (d.Color == color) result += d.Text;
  return result;
}

const QColor kSelectFont(255, 255, 255), kMatchFont(255, 255, 255), kSelectMatchFont(255, 0, 0);

}  // namespace

TEST_F(LineSelection, LinesAdvanceByTextHeightAndGap) {
  Drawn d;
  DrawEight(context, d, kEight);
  EXPECT_EQ(d.lines, 2);
  EXPECT_EQ(d.point, QPoint(0, 48));
  const auto texts = d.canvas.Of(TFakeKind::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].Y1, 24);
}

TEST_F(LineSelection, FractionLineIsTwoLinesHighWithItsBaseHalfDown) {
  Drawn d;
  DrawEight(context, d, "a\x11" + B + "1" + B + "2" + B);
  EXPECT_EQ(d.point.y(), 48);
  EXPECT_EQ(d.canvas.Of(TFakeKind::Text)[0].Y1, 12);
}

TEST_F(LineSelection, EitherDragDirectionSelectsTheSameText) {
  SystemParam.TextSelectMode = 1;
  // Characters are 16 pixels wide. The drag runs from x 20 on the first line, inside 二 (16 to 32),
  // to x 40 on the second, inside 七 (32 to 48): 二 is taken and 七 is not. The second entry swaps
  // the end points.
  const TSelectionRect drags[] = {{20, 5, 40, 30}, {40, 30, 20, 5}};
  for (const auto& drag : drags) {
    context.SelectionRect = drag;
    context.SelectedText.clear();
    Drawn d;
    DrawEight(context, d, kEight);
    EXPECT_EQ(context.SelectedText, Gbk("二三四五六"));
    EXPECT_EQ(TextsIn(d.canvas, kSelectFont), Gbk("二三四五六"));
    // Selected pieces get their solid background.
    int selectedFills = 0;
    for (const auto& f : d.canvas.Of(TFakeKind::Fill)) selectedFills += f.Color == QColor(0, 0, 0);
    EXPECT_EQ(selectedFills, 2);
  }
}

TEST_F(LineSelection, OneLineFromLeftOfItsStart) {
  SystemParam.TextSelectMode = 1;
  context.SelectionRect = {-10, 5, 40, 10};
  Drawn d;
  DrawEight(context, d, kEight);
  EXPECT_EQ(context.SelectedText, Gbk("一二"));
  context.SelectionRect = {40, 10, 20, 10};  // dragged leftwards on one line
  context.SelectedText.clear();
  Drawn back;
  DrawEight(context, back, kEight);
  EXPECT_EQ(context.SelectedText, Gbk("二"));
}

TEST_F(LineSelection, NothingWithoutTextSelectionModeOrWhenNotSelectable) {
  context.SelectionRect = {0, 0, 200, 200};
  Drawn d;
  DrawEight(context, d, kEight);
  EXPECT_EQ(context.SelectedText, "");
  SystemParam.TextSelectMode = 1;
  TFakeCanvas canvas(-16);
  QPoint point;
  int position = 1;
  DrawLine(context, canvas, kEight, 0, 8, 8, {}, false, nullptr, point, position);
  EXPECT_EQ(context.SelectedText, "");
}

TEST_F(LineSelection, SelectedTextOfALinkHoldsOnlyItsVisibleText) {
  SystemParam.TextSelectMode = 1;
  context.SelectionRect = {0, 0, 400, 60};
  Drawn d;
  DrawEight(context, d, Gbk("一二") + "\x03" + B + Gbk("三四五六") + B + "7" + B + Gbk("八"));
  EXPECT_EQ(context.SelectedText, Gbk("一二三四五六八"));
}

TEST_F(LineHits, HighlightStyleChoosesTheHits) {
  // Each hit is a first-match flag, a one-based byte offset and a byte length; 三 is the third
  // double-byte character, so it starts at 5.
  const TPointList hits = {{1, 1, 2}, {0, 5, 2}};  // 一 (first match of its term) and 三
  struct Case {
    uint8_t style;
    std::string coloured;
  };
  const Case cases[] = {{0, ""}, {1, Gbk("一")}, {2, Gbk("一三")}};
  for (const auto& c : cases) {
    SystemParam.HighlightStyle = c.style;
    Drawn d;
    DrawEight(context, d, kEight, hits);
    EXPECT_EQ(TextsIn(d.canvas, kMatchFont), c.coloured) << int(c.style);
    int red = 0;
    for (const auto& f : d.canvas.Of(TFakeKind::Fill)) red += f.Color == QColor(255, 0, 0);
    EXPECT_EQ(red, static_cast<int>(c.coloured.size() / 2)) << int(c.style);
  }
}

TEST_F(LineHits, AHitAcrossTheSelectionIsColouredEverywhere) {
  SystemParam.TextSelectMode = 1;
  context.SelectionRect = {20, 5, 40, 10};  // selects 二
  Drawn d;
  DrawEight(context, d, kEight, {{1, 1, 6}});  // 一二三
  const auto texts = d.canvas.Of(TFakeKind::Text);
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::make_pair(texts[0].Text, texts[0].Color), std::make_pair(Gbk("一"), kMatchFont));
  EXPECT_EQ(std::make_pair(texts[1].Text, texts[1].Color), std::make_pair(Gbk("二"), kSelectMatchFont));
  EXPECT_EQ(std::make_pair(texts[2].Text, texts[2].Color), std::make_pair(Gbk("三"), kMatchFont));
  EXPECT_EQ(texts[3].Text, Gbk("四"));
  EXPECT_EQ(d.canvas.Font().Color, QColor(0, 0, 0)) << "the plain colours come back";
  EXPECT_EQ(d.canvas.BrushStyle(), TBrushStyle::Clear);
}

TEST_F(LineHits, APieceCutInsideSmallTextIsSmallOnBothSides) {
  const std::string text = "\x1B" + B + "abcdef" + B;
  Drawn d;
  // Offset 5 counts the two markup bytes before a, so it falls on c. The small height is 16 * 0.8
  // = 12.8, rounded to 13.
  DrawEight(context, d, text, {{1, 5, 2}});  // "cd"
  const auto texts = d.canvas.Of(TFakeKind::Text);
  ASSERT_EQ(texts.size(), 3u);
  for (const auto& t : texts) EXPECT_EQ(t.Font.Height, -13) << t.Text;
  EXPECT_EQ(texts[1].Text, "cd");
  EXPECT_EQ(texts[1].Color, kMatchFont);
}

TEST_F(LineHits, HitOffsetCountsTheIndent) {
  Drawn d;
  d.canvas.SetBrushStyle(TBrushStyle::Clear);
  const std::string text = "  " + kEight;
  int position = 1;
  // The hit's offset 1 refers to the text without its indent of two spaces; with the 2 passed here
  // it lands on 一, which starts at byte 3.
  DrawLine(context, d.canvas, text, 2, 20, 8, {{1, 1, 2}}, true, nullptr, d.point, position);
  EXPECT_EQ(TextsIn(d.canvas, kMatchFont), Gbk("一"));
}

TEST_F(LineHits, ALinkCutByTheLineEndGivesTwoZonesWithOneTarget) {
  const std::string text = Gbk("一二") + "\x03" + B + Gbk("三四五六") + B + "7" + B + Gbk("八");
  Drawn d;
  TFocusList focus;
  DrawEight(context, d, text, {}, &focus);
  ASSERT_EQ(focus.size(), 2u);
  EXPECT_EQ(focus[0], (TFocus{32, 0, 64, 16, Gbk("三四"), 7, 2}));
  EXPECT_EQ(focus[1], (TFocus{0, 24, 32, 40, Gbk("五六"), 7, 2}));
  EXPECT_EQ(d.canvas.Font().Style, 0) << "the link style ends with the link";
}

TEST_F(LineHits, PageBreakHookSeesEveryLine) {
  std::vector<int> heights;
  // Called before a line is drawn, with its height without the gap, so moving the point moves that
  // line. The first line stays at 0; the second goes to 1000 and ends at 1000 + 24.
  context.PageBreakHook = [&](TCanvas&, int height, QPoint& point) {
    heights.push_back(height);
    if (point.y() > 0) point.setY(1000);
  };
  Drawn d;
  DrawEight(context, d, kEight);
  EXPECT_EQ(heights, std::vector<int>({16, 16}));
  EXPECT_EQ(d.canvas.Of(TFakeKind::Text)[1].Y1, 1000);
  EXPECT_EQ(d.point.y(), 1024);
}
