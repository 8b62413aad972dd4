/*
 * Checks how stored table blocks become HTML and how their plain texts are read out one at a time.
 * Expected markup is compared exactly, down to blanks, line ends and the case of tags. TableToHtml
 * and LineTableToHtml replace the string they are given and leave it empty for a block they cannot
 * use. NextTableCellText works as a cursor: it moves the position its caller keeps and gives an
 * empty text at the end.
 */
#include "render/TabHtml.h"

#include "TableFixtures.h"
#include "foundation/StructureSettings.h"
#include "support/GlobalsGuard.h"

#include <gtest/gtest.h>

namespace {

// Ends in a blank because align and width follow directly; the two blanks after td belong to the
// expected output.
const std::string kCellStyle =
    "<td  style=\"border-left:FF0000 0px solid;border-top:FF0000 0px solid;"
    "border-right:FF0000 0px solid;border-bottom:FF0000 0px solid\" class=\"YXTableInner\" ";

// Joined by CR LF with none after the last line, since the output ends without a line break.
std::string TabLines(std::initializer_list<std::string> lines) {
  std::string joined;
  for (const auto& line : lines) joined += (joined.empty() ? "" : "\r\n") + line;
  return joined;
}

class TableHtml : public testing::Test {
protected:
  void SetUp() override {
    SystemParam.TableLineColor = 0x0000FF;  // $BBGGRR red
    SystemParam.HighlightStyle = 2;
  }

  static std::string Html(const std::vector<uint8_t>& block, int indent = 4,
                          const TCellHitFinder& hits = {}) {
    // The old content must be gone afterwards, so a refused block has to give an empty string, not
    // leave "stale" behind.
    std::string html = "stale";
    TableToHtml(hits, block, indent, html);
    return html;
  }
  // A single text outside any table, written as a division at indent 0.
  static std::string OuterText(const std::string& text, const TCellHitFinder& hits = {}) {
    return Html(TTableBlockBuilder(1, 10, 10).Text(text).Bytes, 0, hits);
  }

private:
  TGlobalsGuard globals_;
};

// The table is (20 - 2) x 9 + 4 = 166 wide, the row 3 x 9 = 27 high and a column 10 x 9 = 90 wide.
// Alignment 2 gives center and 3 right. The indent of 4 shows from the second line on.
TEST_F(TableHtml, TwoCellRowOfFormTwo) {
  const auto block = TTableBlockBuilder(2, 20, 5)
                         .Code(0x02)
                         .Row(3, {{10, 1, 1, 2}, {10, 1, 1, 3}})
                         .Cell("a 1 2")
                         .Cell("x<y")
                         .End(0x12, 1)
                         .Bytes;
  EXPECT_EQ(Html(block),
            TabLines({"<table cellSpacing=\"0\" cellpadding=\"0\" border=\"0\" bordercolor=\"FF0000\" "
                   "align=\"center\" width=\"166\">",
                   "      <tr height=\"27\">",
                   "        " + kCellStyle + "align=\"center\" width=\"90\">a 12</td>",
                   "        " + kCellStyle + "align=\"right\" width=\"90\">x&lt;y</td>",
                   "      </tr>",
                   "    </table>"}));
}

// A later row becomes a table of its own, at both levels. The first outer table takes its width
// from the header, (30 - 2) x 9 + 4 = 256, the later one from its columns, (10 + 5.5 + 5.5) x 9 =
// 189, as span 2 gives 5.5 units to two columns. A row without column records reuses those before
// it; the blank cell after B is 5.5 x 9 = 49.5 wide. Codes 0x09 and 0x0A centre and right-align
// the texts outside the table.
TEST_F(TableHtml, NestedTableLaterRowsFillersAndOuterTextsOfFormOne) {
  const auto block = TTableBlockBuilder(1, 30, 8)
                         .Code(0x09)
                         .Text("Title")
                         .Code(0x02)
                         .Row(2, {{10}, {5.5, 2}})
                         .Cell("A")
                         .Code(0x03)
                         .Row(1, {{4}})
                         .Cell("n1")
                         .Row(1, {{4}})
                         .Cell("n2")
                         .End(0x13)
                         .Row(2, {})
                         .Cell("B")
                         .End(0x12)
                         .Code(0x0A)
                         .Text("tail")
                         .Bytes;
  const std::string nestedTable =
      "<table style=\"border-top:FF0000 px solid;\"  cellSpacing=\"0\" cellpadding=\"0\" border=\"0\" "
      "bordercolor=\"FF0000\" align=\"center\">";
  const std::string rowTable = "<table cellSpacing=\"0\" cellpadding=\"0\" border=\"0\" bordercolor=\"FF0000\" ";
  EXPECT_EQ(Html(block),
            TabLines({"<div class=\"YXTableOuter\" align=\"center\">Title</div>",
                   "    " + rowTable + "align=\"center\" width=\"256\">",
                   "      <tr height=\"18\">",
                   "        " + kCellStyle + "align=\"left\" width=\"90\">A</td>",
                   "        <td class=\"YXTableInner\">",
                   "          " + nestedTable,
                   "            <tr height=\"9\">",
                   "              " + kCellStyle + "align=\"left\" width=\"36\">n1</td>",
                   "            </tr>",
                   "          </table>",
                   "          " + rowTable + "width=\"36\" style=\"border-top:FF0000 0px solid\">",
                   "            <tr height=\"9\">",
                   "              " + kCellStyle + "align=\"left\" width=\"36\">n2</td>",
                   "            </tr>",
                   "          </table>",
                   "        </td>",
                   "      </tr>",
                   "    </table>",
                   "    " + rowTable + "width=\"189\" style=\"border-top:FF0000 0px solid\">",
                   "      <tr height=\"18\">",
                   "        " + kCellStyle + "align=\"left\" width=\"90\">B</td>",
                   "        <td class=\"YXTableInner\" width=\"49.5\">&nbsp;</td>",
                   "      </tr>",
                   "    </table>",
                   "    <div class=\"YXTableOuter\" align=\"right\">tail</div>"}));
}

// A top style adds the border-top to the table tag, and the fraction of 3.2 x 9 = 28.8 is kept in
// the width. The cell has no text, so a non-breaking space stands in it.
TEST_F(TableHtml, TopRuleClosesTheTableTagAndEmptyCellsGetABlank) {
  const auto block =
      TTableBlockBuilder(2, 10, 5).Code(0x02).Row(1, {{3.2, 1, 1, 0}}, 1).Cell("").End(0x12).Bytes;
  EXPECT_EQ(Html(block, 0),
            TabLines({"<table cellSpacing=\"0\" cellpadding=\"0\" border=\"0\" bordercolor=\"FF0000\" "
                   "align=\"center\" width=\"76\" style=\"border-top:FF0000 0px solid\">",
                   "  <tr height=\"9\">",
                   "    " + kCellStyle + "align=\"left\" width=\"28.8\">&nbsp;</td>",
                   "  </tr>",
                   "</table>"}));
}

// The markup is inserted unescaped at the indent asked for. A form the writer does not handle and
// a block shorter than the 17-byte header both give an empty string.
TEST_F(TableHtml, MarkupFormIsWrappedAndOtherFormsGiveNothing) {
  EXPECT_EQ(Html(MarkupBlock("<tr><td>x</td></tr>")),
            "<table cellSpacing=\"0\" cellpadding=\"1\" border=\"1\" bordercolor=\"FF0000\" "
            "align=\"center\" style=\"border-left-width:2px;border-top-width:2px\">\r\n"
            "    <tr><td>x</td></tr>\r\n</table>");
  EXPECT_EQ(Html(TTableBlockBuilder(0, 10, 10).Code(0x02).Cell("x").Bytes), "");
  EXPECT_EQ(Html({1, 2, 3}), "");
}

struct CellTextCase {
  const char* text;
  const char* html;
};

// One blank between two digits is dropped, two blanks or one beside a letter stay, and leading
// blanks go. The literals are split after \x81 because a hex escape would otherwise take in the
// digit or the letter A behind it.
const CellTextCase kCellTexts[] = {
    {"1 2", "12"},
    {"1 a", "1 a"},
    {"a 1", "a 1"},
    {"1  2", "1  2"},
    {"  lead", "lead"},
    {"\x81" "1 2", "?1 2"},  // a second byte is no digit; one that makes no character is shown as "?"
    {"\x81" "A 2", "\x81" "A 2"},
    {"a&\"b\x80", "a&amp;&quot;b&euro;"},
};

TEST_F(TableHtml, CellTextsDropBlanksBetweenDigitsAndAreEscaped) {
  for (const auto& c : kCellTexts) {
    EXPECT_EQ(OuterText(c.text), std::string("<div class=\"YXTableOuter\">") + c.html + "</div>")
        << c.text;
  }
}

// A line break joins two text records in one division, and its tag is not escaped while the text
// is. Vertical text has a break after each character: the blank is gone, and the two bytes of the
// GBK character stay together.
TEST_F(TableHtml, LineBreaksAndVerticalText) {
  EXPECT_EQ(Html(TTableBlockBuilder(1, 10, 10).Text("ab").Code(0x08).Text("c<").Bytes, 0),
            "<div class=\"YXTableOuter\">ab<br>c&lt;</div>");
  EXPECT_EQ(Html(TTableBlockBuilder(1, 10, 10).Code(0x07).Text("1 2\xB1\xED").Bytes, 0),
            "<div class=\"YXTableOuter\">1<br>2<br>\xB1\xED<br></div>");
}

TEST_F(TableHtml, HitsAreLabelledAsTheHighlightStyleAsks) {
  // The finder sees the text before escaping and its positions count there: start 1, length 3 is
  // a<b, which takes six characters in the output. The text therefore has to be cut into pieces
  // before it is escaped.
  const TCellHitFinder hits = [](const std::string& text) {
    EXPECT_EQ(text, "a<b a");
    return TPointList{{1, 1, 3}, {0, 5, 1}};
  };
  // Indexed by the style: no hit, then the one whose first number is 1, then both.
  const char* const expected[] = {
      "a&lt;b a",
      "<label class=\"Match\">a&lt;b</label> a",
      "<label class=\"Match\">a&lt;b</label> <label class=\"Match\">a</label>",
  };
  for (uint8_t style = 0; style <= 2; ++style) {
    SystemParam.HighlightStyle = style;
    EXPECT_EQ(OuterText("a<b a", hits), std::string("<div class=\"YXTableOuter\">") + expected[style] + "</div>")
        << int(style);
  }
}

// Ten nested tables are asked for and four are opened. A level moves a cell in by 6 blanks, two
// each for table, row and cell, so a cell of the fourth level stands at 4 + 6 x 4 = 28. The extra
// end code must not close a table twice.
TEST_F(TableHtml, DeepNestingStaysBoundedAndBalanced) {
  TTableBlockBuilder builder(2, 20, 20);
  builder.Code(0x02).Row(1, {{5, 1, 1, 0}});
  for (int i = 0; i < 10; ++i) builder.Code(0x03).Row(1, {{5, 1, 1, 0}});
  builder.Cell("deep");
  for (int i = 0; i < 11; ++i) builder.End(0x13, 1);  // one more than was opened
  builder.End(0x12, 1);
  const std::string html = Html(builder.Bytes, 0);
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<table"), count("</table>"));
  EXPECT_EQ(count("<td class=\"YXTableInner\">"), 4);
  EXPECT_NE(html.find(std::string(4 + 6 * 4, ' ') + kCellStyle), std::string::npos);
}

// Two spans of 30 ask for 60 columns, so the second span is cut after 10.
TEST_F(TableHtml, MoreThanFortyColumnsAreCut) {
  const auto block = TTableBlockBuilder(2, 100, 5)
                         .Code(0x02)
                         .Row(1, {{1, 30, 1, 0}, {1, 30, 1, 0}})
                         .End(0x12)
                         .Bytes;
  const std::string html = Html(block, 0);
  size_t fillers = 0;
  for (size_t at = html.find("&nbsp;"); at != std::string::npos; at = html.find("&nbsp;", at + 1)) ++fillers;
  EXPECT_EQ(fillers, 39u);  // columns 1 to 39 of the 40 kept
}

// Both TD and th get the border style right after the tag name, with their case kept; thead also
// begins with th and must stay as it is. The second argument is the indent; of the alignments, 0
// gives right and 7 center.
TEST_F(TableHtml, LineTableKeepsItsMarkupInsideABorderedTable) {
  std::string text;
  LineTableToHtml(MarkupBlock("<TABLE border=0><tr><TD>a</TD><th>b</th></tr><thead></thead></TABLE>"), 2, 0,
                  text);
  const std::string borders = " style=\"border-left:none;border-top:none\"";
  EXPECT_EQ(text,
            "  <table border=\"1\" align=\"right\" cellpadding=\"1\" cellspacing=\"0\" bordercolor=\"FF0000\" "
            "style=\"border-left-width:2px;border-top-width:2px\">\r\n"
            "    <tr><TD" + borders + ">a</TD><th" + borders + ">b</th></tr><thead></thead></TABLE>\r\n"
            "  </table>");
  LineTableToHtml(MarkupBlock("<tr><td>a</td></tr>"), 0, 7, text);
  EXPECT_NE(text.find("align=\"center\""), std::string::npos);
  EXPECT_NE(text.find("\r\n  <tr><td" + borders + ">a</td></tr>\r\n</table>"), std::string::npos);
  // The string still holds the previous result here, so the refusal has to clear it.
  LineTableToHtml(std::vector<uint8_t>(10, 0xFF), 0, 1, text);
  EXPECT_EQ(text, "");
}

// Collects texts up to and including the empty one that marks the end. The position is carried
// from call to call; the limit of 100 stops the loop if a call fails to advance.
std::vector<std::string> AllCellTexts(const std::vector<uint8_t>& block) {
  std::vector<std::string> texts;
  int32_t position = 0;
  std::string text;
  for (int guard = 0; guard < 100; ++guard) {
    NextTableCellText(block, position, text);
    texts.push_back(text);
    if (text.empty()) break;
  }
  return texts;
}

// A text runs from a closing bracket to the next opening one, so a tag directly followed by
// another gives just the bracket. In "lead<b" the tag is not closed, and nothing follows the first
// text.
TEST(NextTableCellText, MarkupTextsStartWithTheClosingBracket) {
  EXPECT_EQ(AllCellTexts(MarkupBlock("<tr><td>abc</td></tr>")),
            (std::vector<std::string>{">", ">abc", ">", ">", ""}));
  EXPECT_EQ(AllCellTexts(MarkupBlock("lead<b")), (std::vector<std::string>{"lead", ""}));
}

// Searching for 0x0E alone would stop inside numbers, so records have to be skipped by their
// length. The stored empty text is passed over, because an empty result means the end.
TEST(NextTableCellText, RecordTextsInOrder) {
  const auto block = TTableBlockBuilder(2, 10, 10)
                         .Code(0x02)
                         .Code(0x05)
                         .Code(0x01)
                         .F64Bits(0x3FF00E0500000000)  // operand bytes that look like codes
                         .Codes({0x02, 0, 1})
                         .F64(3)
                         .U16(1)
                         .Code(0)
                         .Code(0x05)
                         .Text("")
                         .Cell("one")
                         .Codes({0x0C, 1, 0, 4, 0x01})
                         .F64(0.5)
                         .Codes({0x00, 0x0C, 0x99})
                         .Text("line")
                         .Codes({0x0F})
                         .F64Bits(0x0E0E0E0E0E0E0E0E)
                         .End(0x12, 5)  // style 5 reads as 0x05 when the rule is not parsed
                         .Text("two")
                         .Bytes;
  EXPECT_EQ(AllCellTexts(block), (std::vector<std::string>{"one", "line", "two", ""}));
}

TEST(NextTableCellText, PositionsAndCutBlocks) {
  const auto block = TTableBlockBuilder(1, 1, 1).Text("ab").Bytes;
  // A negative position starts at the beginning. The text ends at 17 header bytes + code + length
  // + 2 = 21, where the next call would go on.
  int32_t position = -5;
  std::string text;
  NextTableCellText(block, position, text);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(position, 21);
  auto cut = TTableBlockBuilder(1, 1, 1).Text("abcdef").Bytes;
  // The length byte still says 6 but 3 bytes remain: those are returned, and the position stops at
  // the end of the block.
  cut.resize(cut.size() - 3);
  position = 0;
  NextTableCellText(cut, position, text);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(position, int32_t(cut.size()));
  NextTableCellText(cut, position, text);
  EXPECT_EQ(text, "");
  position = 0;
  // Three bytes cannot hold the 17-byte header.
  NextTableCellText(std::vector<uint8_t>{2, 0, 0}, position, text);
  EXPECT_EQ(text, "");
}

}  // namespace
