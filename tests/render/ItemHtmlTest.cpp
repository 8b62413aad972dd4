// Items as HTML: paragraphs with their marks and hits, section items, the style sheet, the summary
// block, and the files that a page writes beside itself.
#include "render/ItemHtml.h"

#include "render/HtmlText.h"

#include "RenderFixture.h"
#include "platform/GbkText.h"
#include "render/OutputFiles.h"
#include "support/ListGroupFixture.h"
#include "support/GroupFixtures.h"
#include "support/MarkupFields.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>

namespace {

using platform::Gbk;

using markup_fields::B;


// Measures the text together with its marks, using the unit widths of the fake group marks, so
// that Width and Height agree with the text and a test has to state only the text and its hits.
TParagraphSection Paragraph(const std::string& text, TPointList hits = {}) {
  TParagraphSection paragraph;
  paragraph.Text = text;
  paragraph.Hits = std::move(hits);
  paragraph.Width = float(MarkupTextWidth(text, 1, TFakeGroupMarks().Units()));
  paragraph.Height = float(MarkupTextHeight(text));
  return paragraph;
}

// The code is either an alignment or an indent: in the tests below 4 comes out as two non-breaking
// blanks and 6 as four, without an align attribute.
TStyleRecord Style(uint8_t code, uint8_t fontStyle = 0) {
  TStyleRecord style;
  InitFontRecord(style.Font, 12, Gbk("宋体"));
  style.Font.Style = fontStyle;
  style.Code = code;
  return style;
}

// Runs ParagraphToHtml on one paragraph, with a scratch folder to take the images of self-made
// characters. The other folders in THtmlFiles stay empty because a paragraph here writes nothing
// else.
class ParagraphHtml : public RenderTest {
 protected:
  std::string Html(const TParagraphSection& paragraph, const std::string& className = "", int indent = 0,
                   const TStyleRecord* style = nullptr) {
    // The result starts out filled, so a converter that appended to it, or returned early without
    // clearing it, would show up in every comparison, the empty paragraph's included.
    std::string text = "stale";
    ParagraphToHtml(paragraph, THtmlFiles{folder_.Path(), kGlyphs, "", "", ""}, className, indent, style, text);
    return text;
  }
  // Given with backslashes, as a Windows path, while the markup and the file on disk are expected
  // with forward slashes.
  static constexpr const char* kGlyphs = "p.FILES\\Fonts\\0000ABCD\\";
  fixtures::TScratchFolder folder_;
};

TEST_F(ParagraphHtml, CharactersAreEscapedAndHitsLabelled) {
  // Hit positions count bytes from 1, and lengths are in bytes. The "2" is byte 5, so length 3
  // takes "2 &". The euro sign is byte 12 and the first Chinese character bytes 13 and 14, so 15
  // with length 3 takes the two bytes of the second character and the x. Escaping makes the output
  // longer, but positions refer to the text before it.
  const std::string text = "1 < 2 & \"3\"\x80" + Gbk("中文") + "x";
  // Hits on "2 &" and on the second Chinese character and the x after it.
  const TPointList hits = {{1, 5, 3}, {0, 15, 3}};
  EXPECT_EQ(Html(Paragraph(text, hits)),
            "1&nbsp;&lt;&nbsp;<label class=\"Match\">2&nbsp;&amp;</label>&nbsp;&quot;3&quot;&euro;" + Gbk("中") +
                "<label class=\"Match\">" + Gbk("文") + "x</label>");
}

TEST_F(ParagraphHtml, EveryMarkHasItsHtmlForm) {
  // Literals are split after some marks because a hexadecimal escape takes in every hex digit that
  // follows: "\x07end" would read as \x07e and then "nd". Marks without a tag of their own leave
  // just their text, as "box", "br" and "small" do, and the 12 behind the link's text is dropped,
  // as is the \x07.
  const std::string text = Gbk("字") + "\x01" "0\x01" + "\x01" "2\x01" + "\x01" "9\x01" + "\x02" "B\x02" +
                           "\x03" + B + Gbk("链接") + B + "12" + B + "\x04" "0\x04" + B + "grp" + B +
                           "\x12" + B + "br" + B + "\x13" + B + "a+b" + B + "\x14" + B + "box" + B +
                           "H\x15" + B + "2" + B + "\x16" + B + "1" + B + "x\x19" + B + "3" + B + "y\x1A" + B +
                           "4" + B + "z\x17" + B + "-" + B + "\x18" + B + "c" + B + "\x1B" + B + "small" + B +
                           "\x07" "end";
  // This call also writes the character images into the scratch folder, so it has to come before
  // the checks that read their sizes.
  EXPECT_EQ(Html(Paragraph(text)),
            Gbk("字") + "<img border=\"0\" src=\"p.FILES/Fonts/0000ABCD/000000.bmp\">" +
                "<img border=\"0\" src=\"p.FILES/Fonts/0000ABCD/000002.bmp\">" +  // no character 9
                "<b>B</b>" + Gbk("链接") + "grpbr" + Gbk("√") + "<label class=\"Radication\">a+b</label>box" +
                "H<sup>2</sup><sub>1</sub>x<sup>3</sup>y<sub>4</sub>z<sup>-</sup><sub>c</sub>smallend");
  // Self-made characters are written as images once: 8 x 16 and 16 x 16 pixels.
  EXPECT_EQ(QImageReader(QString::fromStdString(folder_.Path() + "p.FILES/Fonts/0000ABCD/000000.bmp")).size(),
            QSize(8, 16));
  EXPECT_EQ(QImageReader(QString::fromStdString(folder_.Path() + "p.FILES/Fonts/0000ABCD/000002.bmp")).size(),
            QSize(16, 16));
}

TEST_F(ParagraphHtml, StylesAlignIndentAndCloseBold) {
  // Code 6 is no alignment but an indent, and the bold style matters because its class already
  // makes the text bold, which changes what a bold mark means.
  const TStyleRecord centre = Style(AlignCentre), indented = Style(6), bold = Style(AlignLeft, fsBold);
  struct Case {
    const char* name;
    std::string text;
    const TStyleRecord* style;
    std::string expected;
  };
  // In a plain style the first \x02 opens bold, and the end of the paragraph has to close it. In a
  // bold style the first \x02 turns bold off, so "</b>" appears with no "<b>" before it. An empty
  // paragraph gives no markup at all, not even an empty division.
  const Case cases[] = {
      {"aligned", "abc", &centre, "  <div class=\"K\" align=\"center\">abc</div>"},
      {"indented", "abc", &indented, "  <div class=\"K\">&nbsp;&nbsp;&nbsp;&nbsp;abc</div>"},
      {"bold left open in a plain style", "\x02" "abc", &centre,
       "  <div class=\"K\" align=\"center\"><b>abc</b></div>"},
      {"bold switched off in a bold style", "ab\x02" "cd", &bold, "  <div class=\"K\" align=\"left\">ab</b>cd</div>"},
      {"no style: the text alone", "a b", nullptr, "a&nbsp;b"},
      {"no style, bold left open", "\x02" "a", nullptr, "<b>a</b>"},
      {"empty paragraph", "", &centre, ""},
  };
  // The class and the indent of 2 are passed in every case, yet the cases without a style show
  // neither: both belong to the division, which is written only when there is a style.
  for (const Case& c : cases) EXPECT_EQ(Html(Paragraph(c.text), "K", 2, c.style), c.expected) << c.name;
}

TEST_F(ParagraphHtml, FractionsMakeATableOfThreeRows) {
  // The mark \x11 takes two fields, the numerator and the denominator. The bar in the middle row
  // is as long as the longer of the two: three hyphens for 365 here, a single one for b over c in
  // the next test.
  const std::string fraction = "\x11" + B + "1" + B + "365" + B;
  const TStyleRecord right = Style(AlignRight), indented = Style(4);
  const std::string space = "<td nowrap align=\"center\">&nbsp;</td>";
  // Plain text goes into the middle row, level with the bar, and the rows above and below get a
  // blank cell in that column so that all three rows keep the same number of cells.
  EXPECT_EQ(Html(Paragraph(fraction + Gbk("天")), "K", 2, &right),
            "  <table class=\"K\" align=\"right\" border=\"0\">"
            "<tr><td nowrap align=\"center\">1</td>" + space + "</tr>"
            "<tr><td nowrap align=\"center\">---</td><td nowrap align=\"center\">" + Gbk("天") + "</td></tr>"
            "<tr><td nowrap align=\"center\">365</td>" + space + "</tr></table>");
  // Text before the fraction is a first column; an indent goes before the first middle cell; a
  // fraction inside another mark stays inline.
  const std::string nested = "\x03" + B + "\x11" + B + "a" + B + "b" + B + B + "7" + B;
  // The nested fraction is the text of a \x03 mark, so it becomes "a/b" in the middle row rather
  // than a column of stacked cells. Style code 4 puts two blanks before "x=", the first middle
  // cell.
  EXPECT_EQ(Html(Paragraph("x=" + fraction + nested), "", 0, &indented),
            "<table border=\"0\">"
            "<tr>" + space + "<td nowrap align=\"center\">1</td>" + space + "</tr>"
            "<tr><td nowrap align=\"center\">&nbsp;&nbsp;x=</td><td nowrap align=\"center\">---</td>"
            "<td nowrap align=\"center\">a/b</td></tr>"
            "<tr>" + space + "<td nowrap align=\"center\">365</td>" + space + "</tr></table>");
}

TEST_F(ParagraphHtml, BoldAndHitsAreClosedInEveryCell) {
  // Bold is switched on once and never off. Tags may not run across cells, so each cell with text
  // has to open and close its own, and the blank cells get none.
  const std::string text = "\x02" "a\x11" + B + "b" + B + "c" + B + "d";
  // Bytes 2 to 5 are the "a", the fraction mark, the field separator and the "b". The hit
  // therefore labels two cells in different rows, while the denominator "c" and the "d" stay
  // unlabelled. The rows are written top first, so "b" comes before "a" in the markup although it
  // follows it in the text.
  const TPointList hits = {{1, 2, 4}};  // from "a" into the numerator
  EXPECT_EQ(Html(Paragraph(text, hits)),
            "<table border=\"0\">"
            "<tr><td nowrap align=\"center\">&nbsp;</td>"
            "<td nowrap align=\"center\"><b><label class=\"Match\">b</label></b></td>"
            "<td nowrap align=\"center\">&nbsp;</td></tr>"
            "<tr><td nowrap align=\"center\"><b><label class=\"Match\">a</label></b></td>"
            "<td nowrap align=\"center\">-</td>"
            "<td nowrap align=\"center\"><b>d</b></td></tr>"
            "<tr><td nowrap align=\"center\">&nbsp;</td>"
            "<td nowrap align=\"center\"><b>c</b></td>"
            "<td nowrap align=\"center\">&nbsp;</td></tr></table>");
}

// ---- Section items --------------------------------------------------------------------------------

std::string Lines(std::initializer_list<std::string> lines) {
  std::string joined;
  // The break goes between lines and not after the last one, matching the converter's output. The
  // test for the first line is whether anything has been joined yet, so an empty string at the
  // start of the list would leave no line.
  for (const auto& line : lines) joined += (joined.empty() ? "" : "\r\n") + line;
  return joined;
}

// Takes over the record. Its type has to be the one that belongs to the kind, which nothing here
// checks. A null pointer stands for a section whose load failed.
template <typename T>
TSectionItem Item(TSectionKind kind, uint8_t style, std::unique_ptr<T> record) {
  TSectionItem item;
  item.Kind = kind;
  item.Style = style;
  item.Section = std::move(record);
  return item;
}

// Body paragraphs and sub-titles share one record type, so the kind alone tells them apart; the
// style then means an alignment or indent for the one and a sub-title level for the other.
TSectionItem ParagraphItem(TSectionKind kind, uint8_t style, const std::string& text) {
  return Item(kind, style, std::make_unique<TParagraphSection>(Paragraph(text)));
}

// A heading keeps its text in a paragraph inside its own record, so it can't be built by
// ParagraphItem.
TSectionItem HeadingItem(uint8_t style, const std::string& text) {
  auto heading = std::make_unique<TCatalogSection>();
  heading->Paragraph = Paragraph(text);
  return Item(skCatalog, style, std::move(heading));
}

// Two columns of two rows under a caption: the first column has both cells, the second only its
// first, which holds two paragraphs.
TSectionItem TextTableItem(uint8_t style) {
  // CellCount is kept equal to the size of Cells in each column, while RowCount is that of the
  // longest column. The second column thus has no cell for row two, and the converter must not
  // look for one there.
  auto table = std::make_unique<TTextTableSection>();
  table->Caption.Paragraphs = {Paragraph(Gbk("表题"))};
  table->ColumnCount = 2;
  table->RowCount = 2;
  table->Columns.resize(2);
  table->Columns[0].Width = 4;
  table->Columns[0].CellCount = 2;
  table->Columns[0].Cells.resize(2);
  table->Columns[0].Cells[0].Paragraphs = {Paragraph(Gbk("甲"))};
  table->Columns[0].Cells[1].Paragraphs = {Paragraph(Gbk("乙"))};
  table->Columns[1].Width = 6;
  table->Columns[1].CellCount = 1;
  table->Columns[1].Cells.resize(1);
  table->Columns[1].Cells[0].Paragraphs = {Paragraph("1"), Paragraph("2")};
  return Item(skTextTable, style, std::move(table));
}

// Converts one section item at an indent of 4. By default it belongs to the body (section 1) and
// the content group; section 0 is the prologue and 2 the epilogue.
class SectionHtml : public RenderTest {
 protected:
  std::string Html(const TSectionItem& item, int section = 1, int group = kHtmlContentGroup) {
    std::string text = "stale";
    SectionItemToHtml(files_, item, section, group, 4, text);
    return text;
  }
  // Has to stay declared before files_, whose initialiser asks it for its path: members are
  // initialised in the order of their declaration.
  fixtures::TScratchFolder folder_;
  THtmlFiles files_{folder_.Path(), "p.FILES\\Fonts\\G\\", "p.FILES\\Picture\\G\\", "p.FILES\\Table\\G\\",
                    "p.FILES\\Format\\G\\"};
};

TEST_F(SectionHtml, TextItemsTakeTheClassesOfTheirSectionAndGroup) {
  struct Case {
    const char* name;
    TSectionItem item;
    int section, group;
    std::string expected;
  };
  // A class name is built from the section ("Prog", "Text", "Post"), the group ("Content",
  // "Notes") and the kind of text. Headings leave the group out: the one below is in the notes
  // group, yet gets TextErMuLu. Six sub-title classes exist for styles 0 to 5, so style 2 is the
  // third, YiZiTi, and style 6 gives no markup.
  Case cases[] = {
      {"centred body paragraph", ParagraphItem(skParagraph, AlignCentre, "a"), 1, kHtmlContentGroup,
       "    <div class=\"TextContentDuanLuo\" align=\"center\">a</div>"},
      {"indented caption paragraph of the prologue", ParagraphItem(skParagraph, 3, "a"), 0, kHtmlNotesGroup,
       "    <div class=\"ProgNotesDuanLuo\">&nbsp;&nbsp;&nbsp;&nbsp;a</div>"},
      {"sub-title of the epilogue", ParagraphItem(skSubtitle, 2, "s"), 2, kHtmlContentGroup,
       "    <div class=\"PostContentYiZiTi\" align=\"center\">s</div>"},
      {"sub-title style out of range", ParagraphItem(skSubtitle, 6, "s"), 1, kHtmlContentGroup, ""},
      {"second catalogue level", HeadingItem(3, "h"), 1, kHtmlNotesGroup,
       "    <div class=\"TextErMuLu\" align=\"center\">h</div>"},
      {"an item whose load failed", Item(skMissing, 0, std::unique_ptr<TParagraphSection>()), 1,
       kHtmlContentGroup, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Html(c.item, c.section, c.group), c.expected) << c.name;

  // Blank lines are held by value and not through a pointer, so this item is filled in directly
  // instead of by the Item helper.
  TSectionItem blank;
  blank.Kind = skBlankLines;
  blank.Section = TBlankLines{2};
  EXPECT_EQ(Html(blank), "    <br><br>");
  blank.Section = TBlankLines{2000000000};  // damage: capped
  // Four blanks of indent and then 1000 breaks of four bytes each, 4004 bytes in all.
  EXPECT_EQ(Html(blank).size(), 4u + 1000u * 4u);
}

TEST_F(SectionHtml, TextTableOfEachStyle) {
  const std::string caption = "<caption align=\"center\" class=\"TextContentYiZiTi\">";
  // The part that all table styles share: caption and rows, indented d blanks deeper than the
  // item's own 4. The table is stored by columns but written by rows, so row one is the first cell
  // of both columns and row two ends in a cell with just a blank. The caption keeps its class
  // whatever the style; cls changes the cells alone.
  const auto body = [&](int d, const std::string& cls) {
    const std::string in(size_t(4 + d), ' ');
    const std::string td = "<td class=\"" + cls + "\">";
    return Lines({in + caption, in + "  " + Gbk("表题"), in + "</caption>",
                  in + "<tr align=\"left\" valign=\"top\">",
                  in + "  " + td, in + "    " + Gbk("甲") + "<br>", in + "  </td>",
                  in + "  " + td, in + "    &nbsp;&nbsp;&nbsp;&nbsp;1<br>", in + "    &nbsp;&nbsp;&nbsp;&nbsp;2<br>",
                  in + "  </td>", in + "</tr>",
                  in + "<tr align=\"left\" valign=\"top\">",
                  in + "  " + td, in + "    " + Gbk("乙") + "<br>", in + "  </td>",
                  in + "  " + td, in + "    &nbsp;", in + "  </td>", in + "</tr>"});
  };
  const std::string table = "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\"";
  const std::string centred = Lines({"    <div align=\"center\">", "      " + table + ">", body(4, "TextContentTable"),
                                     "      </table>", "    </div>"});
  const std::string left = Lines({"    <div align=\"left\">", "      " + table + ">", body(4, "TextContentDuanLuo"),
                                  "      </table>", "    </div>"});
  EXPECT_EQ(Html(TextTableItem(0)), centred);
  EXPECT_EQ(Html(TextTableItem(1)), centred);
  // The style with its high bit set gives the same markup as style 1 without it.
  EXPECT_EQ(Html(TextTableItem(0x81)), centred) << "a boxed table";
  // Style 2 nests the table in an outer one of half the page width that is pushed to the right.
  // The two extra levels of tags put the rows 14 blanks in, hence the 10 passed to body.
  EXPECT_EQ(Html(TextTableItem(2)),
            Lines({"    <div align=\"right\">", "      " + table + " width=\"50%\">", "        <tr valign=\"top\">",
                   "          <td align=\"center\">", "            " + table + " align=\"right\">",
                   body(10, "TextContentDuanLuo"), "            </table>", "          </td>", "        </tr>",
                   "      </table>", "    </div>"}));
  EXPECT_EQ(Html(TextTableItem(3)), left);
  EXPECT_EQ(Html(TextTableItem(9)), left) << "styles above 3 are written as 3, every tag closed";
}

// ---- Style sheet, summary block, page head ------------------------------------------------------

using StyleSheet = RenderTest;

// The colour is stored with blue in the highest byte, so 0x336699 is blue 33, green 66 and red 99
// and is written as 996633. The line height is the font size plus 8: 22pt for 14pt here, 20pt for
// the 12pt body font further down.
TEST_F(StyleSheet, FontToCssRuleWritesStylesAndColours) {
  TFontRecord font;
  InitFontRecord(font, 14, Gbk("黑体"));
  font.Color = 0x336699;  // $BBGGRR
  struct Case {
    uint8_t style;
    const char* tail;
  };
  // Underline and strike-out have to share one text-decoration property, since a second
  // declaration of it in the same rule would replace the first.
  const Case cases[] = {
      {0, ""},
      {fsBold | fsItalic, ";font-weight:bold;font-style:italic"},
      {fsUnderline | fsStrikeOut, ";text-decoration:underline line-through"},
      {fsStrikeOut, ";text-decoration:line-through"},
  };
  // One string serves all the calls, so each has to replace the rule before it rather than add to
  // it.
  std::string rule;
  for (const Case& c : cases) {
    font.Style = c.style;
    FontToCssRule(".K", font, rule);
    EXPECT_EQ(rule, ".K {font-family:\"" + Gbk("黑体") + "\";font-size:14pt;color:\"996633\";line-height:22pt" +
                        c.tail + "}")
        << int(c.style);
  }
  // A name from the settings file cannot leave its string or the style element.
  font.Style = 0;
  // In CSS a backslash and hex digits stand for a character, and the blank after them ends the
  // number. Without that blank, digits or letters a to f that follow in the name could be read as
  // part of it.
  font.Name = "a\"b</style>";
  FontToCssRule("Body", font, rule);
  EXPECT_EQ(rule, "Body {font-family:\"a\\\"b\\3C /style\\3E \";font-size:14pt;color:\"996633\";line-height:22pt}");
  font.Name = "\xF4</style>";  // a damaged double-byte character: its second byte stands alone
  FontToCssRule("Body", font, rule);
  EXPECT_EQ(rule, "Body {font-family:\"?\\3C /style\\3E \";font-size:14pt;color:\"996633\";line-height:22pt}");
}

// The selectors of the style sheet, in order.
std::vector<std::string> Selectors(const std::string& sheet, int indent) {
  std::vector<std::string> selectors;
  size_t start = 0;
  // After the last rule start lies two past the end, which stops the loop. A sheet ending in a
  // line break would leave start exactly at the end and add an empty selector, so a stray break at
  // the end fails the comparison.
  while (start <= sheet.size()) {
    size_t end = sheet.find("\r\n", start);
    if (end == std::string::npos) end = sheet.size();
    std::string rule = sheet.substr(start, end - start);
    // The first rule has no indent of its own, because the page head writes the blanks in front of
    // the whole sheet; each later rule carries them itself.
    if (start > 0) {
      EXPECT_EQ(rule.substr(0, size_t(indent)), std::string(size_t(indent), ' '));
      rule.erase(0, size_t(indent));
    }
    selectors.push_back(rule.substr(0, rule.find(" {")));
    start = end + 2;
  }
  return selectors;
}

TEST_F(StyleSheet, RulesInOrder) {
  std::string sheet;
  BuildStyleSheet(asFormat, 8, sheet);
  // Page images: the summary items a page image shows without a catalogue, no section classes.
  EXPECT_EQ(Selectors(sheet, 8), (std::vector<std::string>{"Body", ".GYItemName", ".ZiShu", ".PiPei", ".Notes",
                                                           ".YXTableInner", ".YXTableOuter", ".Match",
                                                           ".Radication"}));
  EXPECT_EQ(sheet.substr(0, sheet.find("\r\n")),
            "Body {font-family:\"" + Gbk("宋体") + "\";font-size:12pt;color:\"000000\";line-height:20pt}");
  EXPECT_NE(sheet.find("\r\n        .Match {background-color:\"FF0000\";color:\"FFFFFF\"}\r\n"
                       "        .Radication {text-decoration:overline}"),
            std::string::npos);

  // With the names of summary items switched off for articles, the rule .GYItemName has no use,
  // and it is absent from the selectors expected next.
  SystemParam.ShowItemNames[asArticle] = 0;
  BuildStyleSheet(asArticle, 2, sheet);
  std::vector<std::string> expected = {"Body", ".YinTi", ".BiaoTi", ".FuTi", ".ZiShu", ".PiPei", ".GuanLian", ".Notes"};
  // Twenty classes for each of the three sections: four heading levels, then eight for the content
  // and the same eight for the notes. With the 8 rules before them and the 4 after, the sheet has
  // 72 selectors.
  for (const char* section : {"Prog", "Text", "Post"}) {
    const std::string s = std::string(".") + section;
    for (const char* name : {"YiMuLu", "ErMuLu", "SanMuLu", "SiMuLu", "ContentTable", "ContentDuanLuo",
                             "ContentZiYinTi", "ContentZiFuTi", "ContentYiZiTi", "ContentErZiTi", "ContentSanZiTi",
                             "ContentSiZiTi", "NotesTable", "NotesDuanLuo", "NotesZiYinTi", "NotesZiFuTi",
                             "NotesYiZiTi", "NotesErZiTi", "NotesSanZiTi", "NotesSiZiTi"})
      expected.push_back(s + name);
  }
  for (const char* tail : {".YXTableInner", ".YXTableOuter", ".Match", ".Radication"}) expected.push_back(tail);
  EXPECT_EQ(Selectors(sheet, 2), expected);
}

class PageHtml : public RenderTest {
 protected:
  // The name of the page also decides where its pictures go: page.htm gets the folder page.FILES
  // beside it.
  std::string Page() const { return folder_.Path() + "page.htm"; }
  fixtures::TScratchFolder folder_;
};

TEST_F(PageHtml, SummaryAsTableOfNamesAndValues) {
  TGaiYaoSections values;
  // Summary items are numbered from 1 and stored from 0, so item 12 is at index 11. The literal
  // subtraction keeps the item's number readable.
  values[12 - 1] = {Paragraph(Gbk("引<题>"))};
  values[13 - 1] = {Paragraph(Gbk("标题一")), Paragraph(Gbk("标题二"))};
  values[3 - 1] = {Paragraph("2005")};  // 日期: not shown without a catalogue that holds dates
  TTextStrList lines;
  // Without content sections only the summary is written. An item of several paragraphs puts a
  // break after each but the last.
  ASSERT_TRUE(ItemToHtml(Page(), values, nullptr, asArticle, lines));
  EXPECT_EQ(lines, (TTextStrList{"    <table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">",
                                 "      <tr align=\"left\" valign=\"top\">",
                                 "        <td class=\"GYItemName\" nowrap>" + Gbk("引题：") + "</td>",
                                 "        <td class=\"YinTi\">",
                                 "          " + Gbk("引") + "&lt;" + Gbk("题") + "&gt;",
                                 "        </td>",
                                 "      </tr>",
                                 "      <tr align=\"left\" valign=\"top\">",
                                 "        <td class=\"GYItemName\" nowrap>" + Gbk("标题：") + "</td>",
                                 "        <td class=\"BiaoTi\">",
                                 "          " + Gbk("标题一") + "<br>",
                                 "          " + Gbk("标题二"),
                                 "        </td>",
                                 "      </tr>",
                                 "    </table>"}));
}

TEST_F(PageHtml, SummaryAsDivisionsWithoutNames) {
  SystemParam.ShowItemNames[asArticle] = 0;
  // This list decides both which items appear and their order: 13 comes out before 12, although
  // the values are stored the other way round.
  SystemParam.ListItems[asArticle] = {13, 12};
  TGaiYaoSections values;
  values[12 - 1] = {Paragraph(Gbk("引题"))};
  values[13 - 1] = {Paragraph("\x02" + Gbk("标题"))};
  TContentSections sections;
  // Index 2 is the epilogue, so the paragraph takes a Post class. The empty "<p>" expected before
  // it separates the summary from the content.
  sections[2].push_back(ParagraphItem(skParagraph, AlignRight, "end"));
  TTextStrList lines;
  ASSERT_TRUE(ItemToHtml(Page(), values, &sections, asArticle, lines));
  // 标题 is bold in the settings: its bold switch turns bold off.
  EXPECT_EQ(lines, (TTextStrList{"    <div class=\"BiaoTi\" align=\"center\"></b>" + Gbk("标题") + "</div>",
                                 "    <div class=\"YinTi\" align=\"left\">" + Gbk("引题") + "</div>",
                                 "    <p>&nbsp;</p>",
                                 "    <div class=\"PostContentDuanLuo\" align=\"right\">end</div>"}));
}

TEST_F(PageHtml, HeadOfThePage) {
  // The old line has to be gone afterwards: opening a page starts the list afresh, whereas closing
  // it adds to what is there.
  TTextStrList lines = {"old"};
  ASSERT_TRUE(OpenHtmlPage(Page(), Gbk("<标题>"), asFormat, lines));
  // The style sheet counts as one entry although it holds many lines, which is why the whole head
  // comes to just 13.
  ASSERT_EQ(lines.size(), 13u);
  std::string sheet;
  BuildStyleSheet(asFormat, 8, sheet);
  EXPECT_EQ(lines, (TTextStrList{"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
                                 "<html>",
                                 "  <head>",
                                 "    <title>&lt;" + Gbk("标题") + "&gt;</title>",
                                 "    <meta name=\"GENERATOR\" content=\"" + Gbk("北京岱栎泓卷阅藏系统 TORVA 2005") + "\">",
                                 "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
                                 "    <style type=\"text/css\">",
                                 "      <!--",
                                 "        " + sheet,
                                 "      -->",
                                 "    </style>",
                                 "  </head>",
                                 // The settings ask for a background picture but hold none: the colour.
                                 "  <body bgcolor=\"FFFFFF\" bgproperties=\"fixed\">"}));
  EXPECT_TRUE(QDir(QString::fromStdString(folder_.Path() + "page.FILES")).exists());
  ASSERT_TRUE(CloseHtmlPage(lines));
  EXPECT_EQ(lines.back(), "</html>");
  EXPECT_EQ(lines[lines.size() - 2], "  </body>");
}

TEST_F(PageHtml, BackgroundPictureIsSavedOnce) {
  // The settings share this image, so filling it again further down changes the background picture
  // itself. The file still being yellow then shows that the second page did not write it.
  auto picture = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
  picture->fill(Qt::yellow);
  SystemParam.BackPicture = picture;
  TTextStrList lines;
  ASSERT_TRUE(OpenHtmlPage(Page(), "", asArticle, lines));
  EXPECT_EQ(lines.back(), "  <body background=\"page.FILES/BackPict.bmp\" bgproperties=\"fixed\">");
  // A page opened with an empty title falls back on the product's title, escaped like any other
  // text.
  EXPECT_EQ(lines[3], "    <title>" + HtmlText(ProductTitle) + "</title>");
  const QString file = QString::fromStdString(folder_.Path() + "page.FILES/BackPict.bmp");
  EXPECT_EQ(QImageReader(file).format(), "bmp");
  // Another page into the same folder leaves the file alone.
  picture->fill(Qt::blue);
  ASSERT_TRUE(OpenHtmlPage(Page(), "", asArticle, lines));
  EXPECT_EQ(QImage(file).pixelColor(0, 0), QColor(Qt::yellow));
}

TEST(SaveAsJpeg, WritesJpegFilesAndReportsFailures) {
  fixtures::TScratchFolder folder;
  QImage image(30, 20, QImage::Format_ARGB32);
  image.fill(QColor(10, 200, 30));
  // The extension says bmp, yet the content must be JPEG: the format does not follow the file's
  // name. The backslashes separate folders, as the path with forward slashes below confirms.
  const std::string file = folder.Path() + "a\\b\\picture.bmp";  // a folder made on the way
  ASSERT_TRUE(SaveAsJpeg(image, file));
  QImageReader reader(QString::fromStdString(folder.Path() + "a/b/picture.bmp"));
  EXPECT_EQ(reader.format(), "jpeg");
  EXPECT_EQ(reader.size(), QSize(30, 20));
  const QColor colour = reader.read().pixelColor(15, 10);
  // JPEG loses a little colour, so the green is compared within 8 steps and taken from the middle
  // of a plain image.
  EXPECT_NEAR(colour.green(), 200, 8);

  EXPECT_FALSE(SaveAsJpeg(QImage(), folder.Path() + "null.jpg"));
  EXPECT_FALSE(SaveAsJpeg(image, folder.Path() + "a/b/picture.bmp/inside.jpg")) << "a file stands in the way";
}

// ---- Stored pictures -------------------------------------------------------------------------------

TByteList Bytes(const std::string& text) { return TByteList(text.begin(), text.end()); }

TEST(SaveStoredJpeg, AWholeJpegIsWrittenByteForByteWithoutDecoding) {
  fixtures::TScratchFolder folder;
  // Stored pictures may carry a little padding after the end marker.
  const std::string jpeg = fixtures::SampleJpeg(8, 10) + std::string(3, '\0');
  bool decoded = false;
  // The assignment is also the return value, so the callback reports success and records that it
  // was called. The flag must still be false after the save.
  const auto decode = [&](QImage&) { return decoded = true; };
  const std::string file = folder.Path() + "a\\picture.jpg";  // a folder made on the way
  EXPECT_EQ(SaveStoredJpeg(Bytes(jpeg), decode, file), TJpegSave::Saved);
  EXPECT_FALSE(decoded);
  // The comparison includes the three zero bytes of padding, so the file holds what was stored,
  // not just the part up to the end marker.
  EXPECT_EQ(folder.Read("a/picture.jpg"), jpeg);
  EXPECT_TRUE(OutputFileComplete(file));

  EXPECT_EQ(SaveStoredJpeg(Bytes(jpeg), decode, file + "\\inside.jpg"), TJpegSave::WriteFailed)
      << "a file stands in the way";
}

// Bytes that are no whole JPEG are never written as they are: the picture decoded from them is
// encoded again, and without one there is no file.
TEST(SaveStoredJpeg, DamagedBytesAreEncodedAgainOrGiveNoFile) {
  const std::string jpeg = fixtures::SampleJpeg(8, 10);
  // FF D8 opens a JPEG and FF D9 ends it. The second and third cases have both markers, so looking
  // at the two ends alone would accept them; the header between them has to be read as well.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut short", jpeg.substr(0, jpeg.size() / 2)},
      {"header cut short", jpeg.substr(0, 20) + "\xFF\xD9"},
      {"no header between the markers", std::string("\xFF\xD8\xFF\xE0") + std::string(40, 'x') + "\xFF\xD9"},
      {"a bitmap", fixtures::SampleBitmap(4, 3)},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(IsWholeJpeg(c.bytes)) << c.name;
    fixtures::TScratchFolder folder;
    const std::string file = folder.Path() + "picture.jpg";
    const auto decoded = [](QImage& image) {
      // The decoded picture is 6 x 4, a size that no stored sample has, so the size read back from
      // the file proves that it was encoded from this picture.
      image = QImage(6, 4, QImage::Format_RGB32);
      image.fill(Qt::blue);
      return true;
    };
    EXPECT_EQ(SaveStoredJpeg(Bytes(c.bytes), decoded, file), TJpegSave::Saved) << c.name;
    EXPECT_TRUE(OutputFileComplete(file)) << c.name;
    EXPECT_EQ(QImageReader(QString::fromStdString(file)).size(), QSize(6, 4)) << c.name;

    // A separate name, since picture.jpg already exists in the folder and would hide whether the
    // failed decoding left a file behind.
    const std::string none = folder.Path() + "none.jpg";
    EXPECT_EQ(SaveStoredJpeg(Bytes(c.bytes), [](QImage&) { return false; }, none), TJpegSave::NoPicture) << c.name;
    EXPECT_FALSE(OutputFileExists(none)) << c.name;
  }
  // The same sample passes undamaged, so the refusals above come from the damage and not from the
  // sample.
  EXPECT_TRUE(IsWholeJpeg(jpeg));
}

}  // namespace
