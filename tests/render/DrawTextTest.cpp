/*
 * Checks how marked-up text is measured and drawn, for the most part on a fake canvas with fixed
 * metrics, so that positions can be worked out by hand. The rule behind many of the tests is that
 * drawing advances the pen by the very width that measuring reports, even for marks that are cut
 * off or nested very deeply. The glyph bitmap tests use a real image and mostly compare single
 * pixels. The three suites are aliases of one fixture and start from the same context.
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

// The fake canvas: 8 pixels per byte and 16 pixels per line at height -16; ParagraphGap 8.
struct WidthCase {
  const char* name;
  std::string text;
  int width;
};

}  // namespace

using DrawState = RenderTest;
using Marks = RenderTest;
using GlyphBitmaps = RenderTest;

TEST_F(DrawState, ScaleSetsFontScaleGapsAndPixelScale) {
  struct Case {
    float factor, textScale;
    float drawScale, absScale;
    int lineGap, paragraphGap;
  };
  // AbsDrawScale is the factor without its sign times the text zoom, and the gaps are 5 and 8
  // times that: factor 2 at zoom 1.5 gives 3, 15 and 24. DrawScale is the same for a positive
  // factor, but the text zoom alone for 0 and below.
  const Case cases[] = {
      {1, 1, 1, 1, 5, 8},          {0, 1, 1, 0, 0, 0},       // 0 keeps the text zoom, no gaps
      {-3, 1, 1, 3, 15, 24},       {0.5f, 2, 1, 1, 5, 8},    // print: fonts at the zoom, pixels grow
      {2, 1.5f, 3, 3, 15, 24},     {-1.5f, 1, 1, 1.5f, 8, 12},  // 7.5 rounds to the even 8
  };
  for (const auto& c : cases) {
    // The zoom has to be set first, because SetDrawScale works it into the values it stores.
    SystemParam.TextScale = c.textScale;
    context.SetDrawScale(c.factor);
    EXPECT_FLOAT_EQ(context.DrawScale, c.drawScale) << c.factor << " x " << c.textScale;
    EXPECT_FLOAT_EQ(context.AbsDrawScale, c.absScale) << c.factor << " x " << c.textScale;
    EXPECT_EQ(context.LineGap, c.lineGap) << c.factor << " x " << c.textScale;
    EXPECT_EQ(context.ParagraphGap, c.paragraphGap) << c.factor << " x " << c.textScale;
  }
}

TEST_F(DrawState, PageBreakHookMayMoveThePoint) {
  TFakeCanvas canvas;
  QPoint point(3, 500);
  context.CheckPageBreak(canvas, 20, point);
  EXPECT_EQ(point, QPoint(3, 500));
  // The hook writes the height it is given into y, so one check shows that both the height and the
  // point reach it.
  context.PageBreakHook = [](TCanvas&, int height, QPoint& p) { p.setY(height); };
  context.CheckPageBreak(canvas, 20, point);
  EXPECT_EQ(point, QPoint(3, 20));
}

TEST_F(Marks, WidthOfEveryMarkAndTheDrawnAdvanceAgree) {
  const std::string hex16(32, 'F'), hex32(64, '0');
  // A fraction is its wider part, 3 x 8 = 24, and 8 on either side. Notes have height 10 (9.6
  // rounded) and 5 pixels a byte, so "234" takes 15. Small text has height 13 and 6 pixels a byte;
  // small text inside it has height 10 and 5 pixels a byte.
  const WidthCase cases[] = {
      {"two double-byte characters", Gbk("中文"), 32},
      {"bold switch takes no room", "\x02" "ab", 16},
      {"half-width self-made character", "\x01" "1\x01", 8},
      {"full-width self-made character", "\x01" "2\x01", 16},
      {"missing self-made character keeps its box", "\x01" "9\x01", 16},
      {"half-width query-form character", "\x01" + B + "5" + B + hex16 + B, 8},
      {"full-width query-form character", "\x01" + B + "5" + B + hex32 + B, 16},
      {"button by its width over height", "\x04" "0\x04", 32},
      {"button without height", "\x04" "1\x04", 0},
      {"button beyond the table", "\x04" "7\x04", 0},
      {"link: its visible text", "\x03" + B + "ab" + B + "12" + B, 16},
      {"fraction: the wider part and a gap each side", "\x11" + B + "1" + B + "123" + B, 24 + 16},
      {"brace: a character of room and its content", "\x12" + B + "ab" + B, 16 + 16},
      {"radical: a character of room and its content", "\x13" + B + "ab" + B, 16 + 16},
      {"box: half a character each side", "\x14" + B + "ab" + B, 16 + 16},
      {"left notes at 0.6 height, the wider counts", "x\x15" + B + "12" + B + "\x16" + B + "3" + B, 8 + 10},
      {"right notes likewise", "x\x19" + B + "1" + B + "\x1A" + B + "234" + B, 8 + 15},
      {"centre notes take no room", "x\x17" + B + "12" + B + "\x18" + B + "3" + B, 8},
      {"small text at 0.8 height", "\x1B" + B + "ab" + B + "c", 12 + 8},
      {"small text in small text", "\x1B" + B + "\x1B" + B + "ab" + B + B, 10},
      {"group: its content", "a" + B + "bc" + B, 24},
      {"fraction cut off by the end of the text", "\x11" + B + "ab", 16 + 16},
      {"stray control byte", "a\x07" "b", 16},
  };
  for (const auto& c : cases) {
    TFakeCanvas canvas(-16);
    QPoint size;
    MeasureMarkupText(context, canvas, nullptr, c.text, size);
    EXPECT_EQ(size.x(), c.width) << c.name;
    EXPECT_EQ(canvas.FontHeight(), -16) << c.name;
    // A fresh canvas, so that drawing cannot depend on a state left by measuring. The pen must
    // also be back at y 40, wherever the parts of the mark were drawn.
    TFakeCanvas drawn(-16);
    DrawMarkupText(context, drawn, 100, 40, c.text, nullptr);
    EXPECT_EQ(drawn.PenPos(), QPoint(100 + c.width, 40)) << c.name;
  }
}

TEST_F(Marks, HeightFollowsTheTallestMark) {
  struct Case {
    std::string text;
    int height;
  };
  // The unit is one line with its gap, 24 pixels: 2 x 24 = 48, 1.2 x 24 = 28.8 and 1.6 x 24 =
  // 38.4, the last two rounded to whole pixels.
  const Case cases[] = {
      {"ab", 24},                                      // one line: 16 + ParagraphGap
      {"a\x11" + B + "1" + B + "2" + B, 48},           // a fraction: two lines
      {"a\x15" + B + "1" + B, 29},                     // corner notes: 1.2 lines, 28.8
      {"a\x17" + B + "1" + B, 38},                     // a centre note: 1.6 lines, 38.4
  };
  for (const auto& c : cases) {
    TFakeCanvas canvas(-16);
    QPoint size;
    MeasureMarkupText(context, canvas, nullptr, c.text, size);
    EXPECT_EQ(size.y(), c.height) << c.text;
  }
  TFakeCanvas canvas(-16);
  // Starts as (5, 5), so that empty text must set the size to 0 and not just leave it alone.
  QPoint size(5, 5);
  MeasureMarkupText(context, canvas, nullptr, "", size);
  EXPECT_EQ(size, QPoint(0, 0));
}

TEST_F(Marks, FontRecordIsAppliedAtTheTextZoomAndKept) {
  SystemParam.TextScale = 1.5f;
  context.SetDrawScale(1);
  TFontRecord font;
  InitFontRecord(font, 9, Gbk("宋体"));
  font.Style = fsItalic;
  TFakeCanvas canvas(-16, 96);
  QPoint size;
  // 9 points at zoom 1.5 are 13.5, rounded to 14, and 14 x 96 / 72 = 18.7 gives the height -19.
  // The record's font stays on the canvas after the call.
  MeasureMarkupText(context, canvas, &font, "ab", size);
  EXPECT_EQ(canvas.FontSize(), 14);  // 13.5 points to the even 14
  EXPECT_EQ(canvas.FontHeight(), -19);
  EXPECT_EQ(canvas.Font().Style, fsItalic);
  EXPECT_EQ(canvas.Font().Name, Gbk("宋体"));
}

// A switch turns bold over and the end of the text does not reset it: three switches leave the
// canvas bold, two leave it as it began. A switch also ends a run, hence the three pieces of text.
TEST_F(Marks, OddNumberOfBoldSwitchesLeavesTheCanvasBold) {
  TFakeCanvas measured(-16);
  QPoint size;
  MeasureMarkupText(context, measured, nullptr, "a\x02" "b\x02" "c\x02" "d", size);
  EXPECT_TRUE(measured.Font().Style & TCanvasFont::Bold);
  TFakeCanvas drawn(-16);
  DrawMarkupText(context, drawn, 0, 0, "a\x02" "b\x02" "c", nullptr);
  EXPECT_FALSE(drawn.Font().Style & TCanvasFont::Bold);
  const auto texts = drawn.Of(TFakeKind::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_FALSE(texts[0].Font.Style & TCanvasFont::Bold);
  EXPECT_TRUE(texts[1].Font.Style & TCanvasFont::Bold);
  EXPECT_FALSE(texts[2].Font.Style & TCanvasFont::Bold);
}

// The upper part starts after the gap of 8 and is 24 wide. The lower part, 8 wide, moves in by (24
// - 8) / 2 = 8 to x 16. The rule lies half a character down, at 100 + 8 = 108, and spans the wider
// part from 8 to 32.
TEST_F(Marks, FractionCentresTheNarrowerPartAndRulesAcross) {
  TFakeCanvas canvas(-16);
  canvas.SetBrushStyle(TBrushStyle::Clear);
  DrawMarkupText(context, canvas, 0, 100, "\x11" + B + "123" + B + "1" + B, nullptr);
  const auto texts = canvas.Of(TFakeKind::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Text, "123");
  EXPECT_EQ(QPoint(texts[0].X1, texts[0].Y1), QPoint(8, 100 - 12));
  EXPECT_EQ(texts[1].Text, "1");
  EXPECT_EQ(QPoint(texts[1].X1, texts[1].Y1), QPoint(8 + 8, 100 + 12 + 1));
  const auto lines = canvas.Of(TFakeKind::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(QRect(QPoint(lines[0].X1, lines[0].Y1), QPoint(lines[0].X2, lines[0].Y2)),
            QRect(QPoint(8, 108), QPoint(32, 108)));
  EXPECT_EQ(canvas.PenPos().x(), 24 + 16);
}

TEST_F(Marks, BoxRadicalAndBraceGeometry) {
  TFakeCanvas box(-16);
  DrawMarkupText(context, box, 0, 20, "\x14" + B + "ab" + B, nullptr);
  const auto rects = box.Of(TFakeKind::Rectangle);
  ASSERT_EQ(rects.size(), 1u);
  // The content fills 8 to 24 across and 20 to 36 down. The box starts 2 pixels before it; as
  // Rectangle leaves out its right and bottom edges, the last column drawn is 24, the first one
  // past the content.
  EXPECT_EQ(std::vector<int>({rects[0].X1, rects[0].Y1, rects[0].X2, rects[0].Y2}),
            std::vector<int>({8 - 2, 20 - 2, 8 + 16 + 1, 20 + 16 + 1}));
  EXPECT_EQ(box.Of(TFakeKind::Text)[0].X1, 8);

  TFakeCanvas radical(-16);
  DrawMarkupText(context, radical, 0, 20, "\x13" + B + "ab" + B, nullptr);
  std::vector<QPoint> sign;
  // The starts of the lines and the end of the last one give the corners of the sign. With L = 0
  // and h = w = 16, 0.9h = 14.4 gives 14, 0.6h = 9.6 gives 10 and 0.3h = 4.8 gives 5.
  for (const auto& line : radical.Of(TFakeKind::Line)) sign.push_back(QPoint(line.X1, line.Y1));
  sign.push_back(QPoint(radical.Of(TFakeKind::Line).back().X2, radical.Of(TFakeKind::Line).back().Y2));
  // (L + h + w, T) (L + 0.9h, T) (L + 0.6h, B) (L + 0.3h, B - 0.3h) (L + 0.3h, B), T = Y, B = Y + h.
  EXPECT_EQ(sign, std::vector<QPoint>({{32, 20}, {14, 20}, {10, 36}, {5, 31}, {5, 36}}));
  EXPECT_EQ(radical.Of(TFakeKind::Text)[0].X1, 16);

  TFakeCanvas brace(-16);
  DrawMarkupText(context, brace, 0, 20, "\x12" + B + "ab" + B, nullptr);
  const auto strokes = brace.Of(TFakeKind::Line);
  ASSERT_EQ(strokes.size(), 3u);
  for (const auto& stroke : strokes) {
    EXPECT_GE(std::min(stroke.X1, stroke.X2), 0);
    EXPECT_LE(std::max(stroke.X1, stroke.X2), 16) << "the brace stays in its own room, off the content";
  }
  EXPECT_EQ(brace.Of(TFakeKind::Text)[0].X1, 16);
}

// Left notes go in front of the last character, so "ab" is drawn in two pieces: a at 0, both notes
// at 8, and b at 18, after the 10 pixels of the wider note. Right notes follow the character, so
// there "ab" stays whole and the note starts at 16.
TEST_F(Marks, CornerNotesSitBesideTheirCharacter) {
  TFakeCanvas left(-16);
  DrawMarkupText(context, left, 0, 50, "ab\x15" + B + "12" + B + "\x16" + B + "3" + B, nullptr);
  const auto l = left.Of(TFakeKind::Text);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(std::make_tuple(l[0].Text, l[0].X1, l[0].Y1), std::make_tuple(std::string("a"), 0, 50));
  EXPECT_EQ(std::make_tuple(l[1].Text, l[1].X1, l[1].Y1, l[1].Font.Height),
            std::make_tuple(std::string("12"), 8, 50, -10));
  EXPECT_EQ(std::make_tuple(l[2].Text, l[2].X1, l[2].Y1), std::make_tuple(std::string("3"), 8, 50 + 10));
  EXPECT_EQ(std::make_tuple(l[3].Text, l[3].X1), std::make_tuple(std::string("b"), 18));

  TFakeCanvas right(-16);
  DrawMarkupText(context, right, 0, 50, "ab\x1A" + B + "2" + B, nullptr);
  const auto r = right.Of(TFakeKind::Text);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(std::make_tuple(r[1].Text, r[1].X1, r[1].Y1), std::make_tuple(std::string("2"), 16, 60));
}

TEST_F(Marks, CentreNotesStandOverTheLastCharacterAndADashIsABar) {
  TFakeCanvas canvas(-16);
  DrawMarkupText(context, canvas, 0, 50, Gbk("中") + "\x17" + B + "ab" + B + "\x18" + B + Gbk("－") + B, nullptr);
  const auto texts = canvas.Of(TFakeKind::Text);
  ASSERT_EQ(texts.size(), 2u);
  // "ab" is 10 pixels wide at height -10: centred over the 16 pixels of 中.
  EXPECT_EQ(std::make_tuple(texts[1].Text, texts[1].X1, texts[1].Y1), std::make_tuple(std::string("ab"), 3, 50 - 10));
  const auto bars = canvas.Of(TFakeKind::Line);
  ASSERT_EQ(bars.size(), 1u);
  // The lower dash lies at the character's foot, 50 + 16 = 66, and is as wide as the character, 0
  // to 16.
  EXPECT_EQ(std::vector<int>({bars[0].X1, bars[0].Y1, bars[0].X2, bars[0].Y2}), std::vector<int>({0, 66, 16, 66}));
  EXPECT_EQ(canvas.PenPos().x(), 16);

  TFakeCanvas upper(-16);
  DrawMarkupText(context, upper, 0, 50, "x\x17" + B + "-" + B, nullptr);
  ASSERT_EQ(upper.Of(TFakeKind::Line).size(), 1u);
  EXPECT_EQ(upper.Of(TFakeKind::Line)[0].Y1, 48) << "two pixels above the character's top";
  EXPECT_EQ(upper.AllText(), "x");
}

// All sizes end on the same foot, 26: 10 + 16 for normal text, 13 + 13 for small and 16 + 10 for
// small within small. The inner drop is a fifth of the unrounded height 12.8, which is 2.56, and
// adds to the outer one.
TEST_F(Marks, SmallTextKeepsItsFootOnTheLine) {
  TFakeCanvas canvas(-16);
  DrawMarkupText(context, canvas, 0, 10, "a\x1B" + B + "b\x1B" + B + "c" + B + B + "d", nullptr);
  const auto texts = canvas.Of(TFakeKind::Text);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(std::make_tuple(texts[1].Font.Height, texts[1].Y1), std::make_tuple(-13, 13));  // 10 + round(3.2)
  EXPECT_EQ(std::make_tuple(texts[2].Font.Height, texts[2].Y1), std::make_tuple(-10, 16));  // + round(2.56)
  EXPECT_EQ(std::make_tuple(texts[3].Font.Height, texts[3].Y1), std::make_tuple(-16, 10));
  EXPECT_EQ(canvas.FontHeight(), -16);
}

TEST_F(Marks, LinksAddHotZonesInTheLinkLook) {
  SystemParam.LinkColor = 0xFF0000;  // blue in $BBGGRR
  SystemParam.LinkStyle = fsUnderline;
  TFakeCanvas canvas(-16);
  canvas.SetFontColor(QColor(0, 0, 0));
  TFocusList focus;
  DrawMarkupText(context, canvas, 10, 30, "go\x03" + B + "here" + B + "42" + B + "!", &focus);
  ASSERT_EQ(focus.size(), 1u);
  // The zone is the box of the visible text: "go" takes 16 pixels, so it runs from 10 + 16 = 26
  // over 32 pixels to 58, and from 30 down to 46. 42 is the number given in the mark.
  EXPECT_EQ(focus[0], (TFocus{26, 30, 58, 46, "here", 42, 2}));
  const auto texts = canvas.Of(TFakeKind::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1].Color, QColor(0, 0, 255));
  EXPECT_EQ(texts[1].Font.Style, TCanvasFont::Underline);
  EXPECT_EQ(texts[2].Color, QColor(0, 0, 0));
  EXPECT_EQ(texts[2].Font.Style, 0);
  EXPECT_EQ(canvas.Font().Color, QColor(0, 0, 0));

  // With the last argument false a link is drawn in the colour of the text around it.
  TFakeCanvas plain(-16);
  DrawMarkupText(context, plain, 0, 0, "\x03" + B + "x" + B + "1" + B, nullptr, false);
  EXPECT_EQ(plain.Of(TFakeKind::Text)[0].Color, QColor(0, 0, 0));
}

TEST_F(Marks, SelfMadeCharactersAndButtonsDrawInTheirBoxes) {
  TFakeCanvas canvas(-16);
  // The boxes follow one another: 8 pixels, 16 and then 32 for the button, which ends at 56.
  // Character 9 is missing but still takes 16, so the pen stops at 72.
  DrawMarkupText(context, canvas, 0, 0, "\x01" "0\x01\x01" "2\x01\x04" "0\x04\x01" "9\x01", nullptr);
  const auto images = canvas.Of(TFakeKind::Image);
  ASSERT_EQ(images.size(), 3u) << "the missing character draws nothing";
  EXPECT_EQ(std::vector<int>({images[0].X1, images[0].X2, images[0].Y2}), std::vector<int>({0, 8, 16}));
  EXPECT_EQ(std::vector<int>({images[1].X1, images[1].X2}), std::vector<int>({8, 24}));
  EXPECT_EQ(std::vector<int>({images[2].X1, images[2].X2, images[2].Y2}), std::vector<int>({24, 56, 16}));
  EXPECT_EQ(canvas.PenPos().x(), 56 + 16);
}

TEST_F(Marks, UnclosedMarksStopAtTheEndOfTheText) {
  // The texts break off inside a part, between parts or right after an opening. No widths are
  // fixed for them; measuring and drawing just have to agree.
  const std::string cut[] = {
      "\x03" + B + "abc", "\x03" + B + "abc" + B + "12", "\x11" + B + "1" + B, "\x1B" + B + "ab", "\x01" "12",
      "\x01" + B + "3" + B + "FF",  "\x04" "1",       "\x15" + B,         "\x17" + B + "x", B + "ab",
  };
  for (const auto& text : cut) {
    TFakeCanvas canvas(-16);
    TFocusList focus;
    QPoint size;
    MeasureMarkupText(context, canvas, nullptr, text, size);
    DrawMarkupText(context, canvas, 0, 0, text, &focus);
    EXPECT_EQ(canvas.PenPos().x(), size.x()) << text;
  }
}

// Text from a data group may nest marks without end; measuring, breaking and drawing it must neither
// exhaust the stack nor take time that grows with the square of the nesting.
TEST_F(Marks, DeeplyNestedMarksAreMeasuredAndDrawn) {
  constexpr int kLevels = 100000;
  // Puts the openers first, one x in the middle and the closers last; an empty closer leaves every
  // level open. For fractions and links the closer also carries the mark's second part, so that
  // each level is a whole mark.
  auto nested = [&](const std::string& opener, const std::string& closer) {
    std::string text;
    text.reserve((opener.size() + closer.size()) * kLevels + 1);
    for (int i = 0; i < kLevels; ++i) text += opener;
    text += "x";
    for (int i = 0; i < kLevels && !closer.empty(); ++i) text += closer;
    return text;
  };
  const std::pair<const char*, std::string> cases[] = {
      {"fractions", nested("\x11" + B, B + "1" + B)},
      {"unclosed fractions", nested("\x11" + B, "")},
      {"braces", nested("\x12" + B, B)},
      {"radicals", nested("\x13" + B, B)},
      {"boxes", nested("\x14" + B, B)},
      {"left notes", nested("\x15" + B, B)},
      {"centre notes", nested("a\x17" + B, B)},
      {"right notes", nested("\x1A" + B, B)},
      {"small text", nested("\x1B" + B, B)},
      {"links", nested("\x03" + B, B + "1" + B)},
  };
  for (const auto& [name, text] : cases) {
    TFakeCanvas canvas(-16);
    QPoint size;
    MeasureMarkupText(context, canvas, nullptr, text, size);
    TFakeCanvas drawn(-16);
    DrawMarkupText(context, drawn, 0, 0, text, nullptr);
    EXPECT_EQ(drawn.PenPos().x(), size.x()) << name;
    // The x lies at the innermost level, so finding it shows that drawing went all the way down.
    EXPECT_NE(drawn.AllText().find('x'), std::string::npos) << name;
    TParagraphSection paragraph;
    paragraph.Text = text;
    paragraph.Width = static_cast<float>(MarkupTextWidth(text, 1, group_.Units()));
    QPoint point(0, 0);
    DrawParagraphLeft(context, drawn, 0, 300, 0, 0, paragraph, nullptr, nullptr, point);
    EXPECT_GT(point.y(), 0) << name;
  }
}

// ---- Self-made character bitmaps ----------------------------------------------------------------

namespace {

// Source row or column shown at each target row or column, worked out by hand from the scaling
// steps: 24 repeats every second row, 40 doubles then triples, 12 skips the row after every fourth
// taken, 8 the row after every second taken (the ninth row falls outside the box).
struct ScaleCase {
  int height;
  std::vector<int> rows;
  std::vector<int> halfColumns;  // of a half-width glyph, cut to its box (height / 2 wide)
};

std::vector<int> Repeated(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> result;
  for (const auto& [row, times] : runs)
    for (int k = 0; k < times; ++k) result.push_back(row);
  return result;
}

std::vector<ScaleCase> ScaleCases() {
  std::vector<int> identity(16);
  for (int i = 0; i < 16; ++i) identity[i] = i;
  std::vector<int> forty;
  // Eight rows doubled and eight tripled make 16 + 24 = 40. A half-width glyph has just the first
  // eight columns, all doubled, so it fills 16 of the 20 pixels of its box and the test expects
  // the last four untouched.
  for (int r = 0; r < 16; ++r) forty.insert(forty.end(), r < 8 ? 2 : 3, r);
  return {
      {16, identity, {0, 1, 2, 3, 4, 5, 6, 7}},
      {24, Repeated({{0, 1}, {1, 2}, {2, 1}, {3, 2}, {4, 1}, {5, 2}, {6, 1}, {7, 2}, {8, 1}, {9, 2}, {10, 1}, {11, 2},
                     {12, 1}, {13, 2}, {14, 1}, {15, 2}}),
       {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7}},
      {12, {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14}, {0, 1, 2, 3, 5, 6}},
      {8, {0, 1, 3, 5, 7, 9, 11, 13}, {0, 1, 3, 5}},
      {40, forty, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}},
  };
}

// Bit (row r, column c) set when c == r mod columns.
std::vector<uint8_t> Diagonal(int columns) {
  const int bytesPerRow = columns / 8;
  std::vector<uint8_t> bitmap(16 * bytesPerRow, 0);
  for (int r = 0; r < 16; ++r) {
    const int c = r % columns;
    // The top bit is the leftmost column. Row 9 of an 8-column glyph sets column 1, 40 hex in byte
    // 9; in a 16-column glyph it sets column 9, 40 hex in byte 19.
    bitmap[r * bytesPerRow + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
  }
  return bitmap;
}

const QColor kInk(0, 0, 0), kPaper(255, 0, 0), kBlankCanvas(255, 255, 255);

}  // namespace

TEST_F(GlyphBitmaps, ScaledToExactPixelSets) {
  for (const auto& c : ScaleCases()) {
    for (const int columns : {8, 16}) {
      const int width = columns == 8 ? c.height / 2 : c.height;
      const std::vector<int>& mapped = columns == 8 ? c.halfColumns : c.rows;
      QImage image = NewCanvasImage(60, 60);
      {
        TImageCanvas canvas(image);
        canvas.SetBrushColor(kPaper);
        canvas.SetBrushStyle(TBrushStyle::Solid);
        ASSERT_TRUE(DrawGlyphBitmap(canvas, 5, 7, width, c.height, Diagonal(columns)));
        EXPECT_EQ(canvas.PenPos(), QPoint(5 + width, 7));
      }
      // The whole image is compared, not just the box, so that a pixel painted outside it is
      // caught too.
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
          const int ty = y - 7, tx = x - 5;
          QColor expected = kBlankCanvas;
          // Ink is expected where the source column shown is the one set in the source row shown.
          // At height 24 with 16 columns, target row 2 shows source row 1, so target columns 1 and
          // 2, which both show source column 1, are ink.
          if (ty >= 0 && ty < c.height && tx >= 0 && tx < static_cast<int>(mapped.size()) && tx < width)
            expected = mapped[tx] == c.rows[ty] % columns ? kInk : kPaper;
          ASSERT_EQ(image.pixelColor(x, y), expected)
              << "height " << c.height << ", " << columns << " columns, pixel " << tx << "," << ty;
        }
    }
  }
}

TEST_F(GlyphBitmaps, ClearBrushLeavesUnsetPixelsAndStylesDrawTheirRows) {
  QImage image = NewCanvasImage(20, 20);
  // Blue is neither ink nor the white of a new image, so it shows that unset pixels are not
  // painted at all. The glyph has no bit set; the black rows come from the font styles.
  image.fill(QColor(0, 0, 255));
  {
    TImageCanvas canvas(image);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.SetFontStyle(TCanvasFont::Underline | TCanvasFont::StrikeOut);
    ASSERT_TRUE(DrawGlyphBitmap(canvas, 0, 0, 8, 16, std::vector<uint8_t>(16, 0)));
  }
  EXPECT_EQ(image.pixelColor(3, 3), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(3, 15), kInk);  // underline: the box's last row
  EXPECT_EQ(image.pixelColor(3, 9), kInk);   // strike-out: (2 x 16) div 3 - 1
  EXPECT_EQ(image.pixelColor(8, 15), QColor(0, 0, 255));
}

TEST_F(GlyphBitmaps, WrongLengthOrEmptyBoxDrawsNothing) {
  QImage image = NewCanvasImage(20, 20);
  const QImage before = image.copy();
  {
    TImageCanvas canvas(image);
    // Sixteen rows of one byte need 16 bytes, so 15 are refused. The next three calls have enough
    // bytes but a box without area: height 0, width 0 and a negative height.
    EXPECT_FALSE(DrawGlyphBitmap(canvas, 0, 0, 8, 16, std::vector<uint8_t>(15, 0xFF)));
    EXPECT_FALSE(DrawGlyphBitmap(canvas, 0, 0, 8, 0, std::vector<uint8_t>(16, 0xFF)));
    EXPECT_FALSE(DrawGlyphBitmap(canvas, 0, 0, 0, 16, std::vector<uint8_t>(16, 0xFF)));
    EXPECT_FALSE(DrawGlyphBitmap(canvas, 0, 0, 8, -4, std::vector<uint8_t>(32, 0xFF)));
    EXPECT_FALSE(DrawCustomGlyph(canvas, 0, 0, 8, 16, 3));
    // The one call here that draws; its ink is what the check at (0, 0) finds.
    EXPECT_TRUE(DrawCustomGlyph(canvas, 0, 0, 16, 16, 2));
  }
  EXPECT_EQ(image.copy(0, 0, 20, 20).pixelColor(0, 0), kInk);
  EXPECT_EQ(before.pixelColor(0, 0), kBlankCanvas);
}
