/*
 * Builds content sections by hand, measures them, draws them on a canvas that records its
 * drawings, and compares the two results. The builders at the top make items that own their
 * records. One fixture list mixes every kind of item, and most of the tests run on it. Each
 * drawing test measures first with the width it draws with, because places such as a heading's Top
 * are kept in the sections themselves. Drawing then moves the given point down, fills the zone
 * list and gathers the selected text in the shared context. The tests read these back together
 * with the recorded texts and images.
 */
#include "render/SectionItems.h"

#include "FakeCanvas.h"
#include "ItemGroupFixture.h"
#include "RenderFixture.h"
#include "platform/GbkText.h"
#include "render/TableItems.h"
#include "support/MarkupFields.h"

#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

using platform::Gbk;

using markup_fields::B;
// Measuring and drawing must get the same width: a different one would break lines elsewhere, and
// the two ends could no longer be compared.
constexpr int kWidth = 600, kViewHeight = 400;

// Width and height come from the markup itself at scale 1, with the units of the fake mark group
// the fixture also draws with. The temporary group lives until the end of the statement, so the
// reference its Units returns stays valid during the call.
TParagraphSection SectionParagraph(const std::string& text, TPointList hits = {}) {
  TParagraphSection p;
  p.Text = text;
  p.Hits = std::move(hits);
  p.Width = static_cast<float>(MarkupTextWidth(text, 1, TFakeGroupMarks().Units()));
  p.Height = static_cast<float>(MarkupTextHeight(text));
  return p;
}

// A catalogue heading wraps its paragraph in a record of its own, which also has room for its Top;
// any other kind passed here gets the bare paragraph. Kind and record must agree, since readers
// ask for the record by type.
TSectionItem Text(TSectionKind kind, uint8_t style, const std::string& text, TPointList hits = {}) {
  TSectionItem item;
  item.Kind = kind;
  item.Style = style;
  if (kind == skCatalog) {
    auto heading = std::make_unique<TCatalogSection>();
    heading->Paragraph = SectionParagraph(text, std::move(hits));
    item.Section = std::move(heading);
  } else {
    item.Section = std::make_unique<TParagraphSection>(SectionParagraph(text, std::move(hits)));
  }
  return item;
}

// The items are moved one by one, so records made as unique_ptr change hands without a copy. This
// is also why callers fill a vector with push_back: a braced list would have to copy its elements.
TSectionList List(std::vector<TSectionItem> items) {
  TSectionList list;
  for (auto& item : items) list.push_back(std::move(item));
  return list;
}

// The stored size is only what the item claims. It is set apart from the picture number, so one
// picture can appear at several sizes, or a size can stand without a picture (number 0).
TSectionItem Picture(uint8_t style, int32_t number, int32_t width, int32_t height, TSectionList caption = {}) {
  auto picture = std::make_unique<TPictureSection>();
  picture->PictureNo = number;
  picture->StoredWidth = width;
  picture->StoredHeight = height;
  picture->Caption = std::move(caption);
  TSectionItem item;
  item.Kind = skPicture;
  item.Style = style;
  item.Section = std::move(picture);
  return item;
}

// The caption goes into Cells here, not into a Caption field as for pictures.
TSectionItem RuledTable(uint8_t style, int32_t number, double width, double height, TSectionList caption = {}) {
  auto table = std::make_unique<TLineTableSection>();
  table->TableNo = number;
  table->TableWidth = width;
  table->TableHeight = height;
  table->Cells = std::move(caption);
  TSectionItem item;
  item.Kind = skLineTable;
  item.Style = style;
  item.Section = std::move(table);
  return item;
}

// Columns of the given widths in units; cell (c, r) holds "cr" (two paragraphs in cell 0 of row 0).
TSectionItem TextTable(uint8_t style, const std::vector<float>& widths, int rows, const std::string& caption) {
  auto table = std::make_unique<TTextTableSection>();
  if (!caption.empty()) table->Caption.Paragraphs.push_back(SectionParagraph(caption));
  for (size_t c = 0; c < widths.size(); ++c) {
    TTableColumInfo column;
    column.Width = widths[c];
    for (int r = 0; r < rows; ++r) {
      TTableCellInfo cell;
      cell.Paragraphs.push_back(SectionParagraph(std::to_string(c) + std::to_string(r)));
      // The first cell gets a second paragraph holding a link to number 4, so its row has cells of
      // unequal height and the table adds a zone of its own.
      if (c == 0 && r == 0) cell.Paragraphs.push_back(SectionParagraph("\x03" + B + Gbk("连接") + B + "4" + B));
      column.Cells.push_back(std::move(cell));
    }
    // The counts are kept beside the vectors and must match them: CellCount for the cells of this
    // column, ColumnCount and RowCount below for the whole table.
    column.CellCount = rows;
    table->Columns.push_back(std::move(column));
  }
  table->ColumnCount = static_cast<int32_t>(widths.size());
  table->RowCount = rows;
  TSectionItem item;
  item.Kind = skTextTable;
  item.Style = style;
  item.Section = std::move(table);
  return item;
}

// The line count is stored by value in the item, not behind a pointer as the other records are.
TSectionItem Blank(int32_t lines) {
  TSectionItem item;
  item.Kind = skBlankLines;
  item.Section = TBlankLines{lines};
  return item;
}

// Lines, file name and own sections can be given independently, so the same builder makes a region
// shown by its text and one shown by its page.
TSectionItem Region(const std::vector<std::string>& lines, const std::string& fileName, TSectionList own) {
  auto region = std::make_unique<TFormatSection>();
  for (const std::string& line : lines) region->Paragraphs.push_back(SectionParagraph(line));
  region->FileName = fileName;
  region->Region = {20, 30, 0, 0};
  region->Sections = std::move(own);
  TSectionItem item;
  item.Kind = skFormat;
  item.Section = std::move(region);
  return item;
}

// Section keeps its default value, so code that handles these kinds must not expect a record.
TSectionItem Empty(TSectionKind kind) {
  TSectionItem item;
  item.Kind = kind;
  return item;
}

// The Chinese part alone is 46 characters or 92 bytes, which is 736 pixels at 8 pixels a byte and
// so more than one line of 600. The link and the fraction come late, so they fall on a wrapped
// line.
const std::string kLong =
    Gbk("北京是中华人民共和国的首都，也是全国的政治、文化中心。这一段要足够长，在六百像素里换好几行。") +
    "Qt 6.4 and C++20 " + Gbk("还有一个连接") + "\x03" + B + Gbk("见下文") + B + "7" + B + Gbk("以及分数") + "\x11" +
    B + "1" + B + "2" + B + Gbk("结束。");

// Every kind of section item in every role: captions, packed tables, headings after sub-titles,
// a region with its page and one with its text, kinds that draw nothing.
TContentSections EverySectionKind() {
  TContentSections sections;
  sections[0] = List([] {
    std::vector<TSectionItem> items;
    // Hit positions count bytes from 1: place 3 with length 4 covers the second and third
    // characters, two bytes each.
    items.push_back(Text(skParagraph, 3, kLong, {{1, 3, 4}}));
    items.push_back(Text(skSubtitle, 2, Gbk("前言小标题")));
    return items;
  }());
  sections[1] = List([] {
    std::vector<TSectionItem> items;
    items.push_back(Text(skSubtitle, 0, Gbk("引题")));
    items.push_back(Text(skSubtitle, 1, Gbk("副题")));
    items.push_back(Text(skParagraph, 0, Gbk("右对齐")));
    items.push_back(Text(skParagraph, 1, kLong));
    items.push_back(Text(skParagraph, 2, kLong, {{1, 20, 6}}));
    items.push_back(Text(skCatalog, 2, Gbk("第一章")));
    items.push_back(Text(skSubtitle, 3, Gbk("一级小标题")));
    items.push_back(Text(skCatalog, 3, Gbk("第一节")));
    items.push_back(Picture(1, item_group::kPicture, 400, 300, List([] {
                              std::vector<TSectionItem> caption;
                              caption.push_back(Text(skParagraph, 1, Gbk("图片说明") + kLong));
                              caption.push_back(Text(skParagraph, 2, Gbk("第二段说明")));
                              return caption;
                            }())));
    // The same picture as above with a stored size of only 4 by 3 and no caption.
    items.push_back(Picture(0, item_group::kPicture, 4, 3));
    items.push_back(Picture(2, item_group::kDamagedPicture, 80, 60));
    items.push_back(Picture(5, 0, 0, 0));
    items.push_back(Picture(7, 0, 8, 10));
    items.push_back(TextTable(0, {3, 1, 20}, 2, Gbk("表题")));
    // The box flag is combined with the alignment in one style byte, here alignment 2.
    items.push_back(TextTable(kBoxedTextTable | 2, {4, 6}, 3, ""));
    items.push_back(TextTable(3, {30, 10, 50}, 2, Gbk("全宽表")));
    items.push_back(RuledTable(1, item_group::kRuledTable, 12, 7, List([] {
                                 std::vector<TSectionItem> caption;
                                 caption.push_back(Text(skParagraph, 1, Gbk("表格说明")));
                                 return caption;
                               }())));
    // Two tables in a row with styles 0 and 2 give the case that sets PackLineTable neighbours to
    // work on.
    items.push_back(RuledTable(0, item_group::kCellTable, 22, 5));
    items.push_back(RuledTable(2, item_group::kCellTable, 22, 5));
    items.push_back(RuledTable(1, item_group::kMarkupTable, 0, 0));
    items.push_back(Blank(2));
    items.push_back(Empty(skParagraph7));
    items.push_back(Empty(skMissing));
    items.push_back(Region({Gbk("区域第一行"), Gbk("区域第二行")}, "", List([] {
                             std::vector<TSectionItem> own;
                             own.push_back(Text(skParagraph, 2, Gbk("区域段落")));
                             return own;
                           }())));
    // No lines and no sections of its own, just the name of the page that SetUp writes to the work
    // folder.
    items.push_back(Region({}, "page.pdf", {}));
    items.push_back(Text(skParagraph, 3, kLong));
    return items;
  }());
  sections[2] = List([] {
    std::vector<TSectionItem> items;
    items.push_back(Text(skCatalog, 2, Gbk("附录")));
    items.push_back(Text(skParagraph, 3, Gbk("尾言") + "\x03" + B + Gbk("连接") + B + "2" + B));
    return items;
  }());
  return sections;
}

// The viewer's table of the previous and next item: two rows of a name and a link.
TSectionItem PreviousAndNext() {
  auto table = std::make_unique<TTextTableSection>();
  for (int c = 0; c < 2; ++c) {
    TTableColumInfo column;
    column.Width = 12;
    for (int r = 0; r < 2; ++r) {
      TTableCellInfo cell;
      // Column 0 repeats the name in both rows; column 1 holds the links, numbered 1 and 2 from
      // the top. The zone test relies on this order.
      cell.Paragraphs.push_back(
          SectionParagraph(c == 0 ? Gbk("上篇文章：") : "\x03" + B + Gbk("相邻标题") + B + std::to_string(r + 1) + B));
      column.Cells.push_back(std::move(cell));
    }
    table->Columns.push_back(std::move(column));
  }
  TSectionItem item;
  item.Kind = skTextTable;
  item.Style = 3;
  item.Section = std::move(table);
  return item;
}

// Qt counts both corner points as inside, so a zone from 5 to 20 becomes 16 pixels wide. This
// agrees with zones whose edges belong to them.
QRect Rect(const TFocus& zone) { return QRect(QPoint(zone.Left, zone.Top), QPoint(zone.Right, zone.Bottom)); }

class ItemLayout : public RenderTest {
 protected:
  void SetUp() override {
    // The base SetUp restores the factory settings, so it must run before WorkDir is set or the
    // folder would be overwritten.
    RenderTest::SetUp();
    ASSERT_TRUE(reader_.Current);
    SystemParam.WorkDir = work_.Path();
    WritePagePdf(work_.Path() + "page.pdf");
    // The scratch canvas is a member because the context keeps using it after SetUp has returned.
    context.SetScratch(&scratch_);
  }
  static void WritePagePdf(const std::string& path) {
    QPdfWriter pdf(QString::fromStdString(path));
    // At 72 dots per inch one painter unit is one point, so the black block is 200 by 100 points.
    pdf.setResolution(72);
    // Declared after the writer, the painter is destroyed first. That ends the painting and
    // completes the file before the function returns.
    QPainter painter(&pdf);
    painter.fillRect(QRect(40, 40, 200, 100), Qt::black);
  }

  item_group::TCurrentItemGroup reader_;
  fixtures::TScratchFolder work_;
  std::string savedWorkDir_;
  TFakeCanvas scratch_{-16};
};

}  // namespace

TEST_F(ItemLayout, TheFixtureHoldsEverySectionKind) {
  const TContentSections sections = EverySectionKind();
  std::set<int> kinds;
  for (const TSectionList& list : sections)
    for (const TSectionItem& item : list) kinds.insert(item.Kind);
  // Comparing whole sets fails both when a kind drops out of the fixture and when one outside 0 to
  // 9 comes in. The band test covers only the kinds found here.
  EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The end of every drawing is the end of the layout, whether the whole item is drawn or a band
// that leaves different items out; the zones of pictures and tables are the same in every band and
// every other zone a band adds is one the whole drawing adds at the same place.
TEST_F(ItemLayout, DrawingEndsWhereTheLayoutEndsWhateverBandIsDrawn) {
  struct Settings {
    const char* name;
    std::function<void(TSystemParam&)> apply;
  };
  const Settings cases[] = {
      {"factory settings", [](TSystemParam&) {}},
      {"no frames, packed tables, captions at full width, text zoom 1.5",
       [](TSystemParam& s) {
         s.PictureFrame = 0;
         s.PackLineTable = 1;
         s.SameWidthCaption = 0;
         s.TextScale = 1.5f;
         s.FormatTextFirst = 0;
       }},
      {"scaled pictures and tables, fitted text tables",
       [](TSystemParam& s) {
         s.PictureScale = 0.5f;
         s.LineTableScale = 2;
         s.TextTableScale = -1;
         s.ThumbnailMode = 0;
       }},
  };
  for (const auto& c : cases) {
    // Each case starts from factory settings again, so changes made by the case before do not
    // carry over.
    SetDefaultSystemParam(SystemParam);
    c.apply(SystemParam);
    context.SetDrawScale(1);
    // The sections are rebuilt for each case, because measuring leaves its results in them.
    TContentSections sections = EverySectionKind();
    TSectionItem extra = PreviousAndNext();
    QPoint total(0, 0);
    TIntegerList hitLines;
    MeasureContentSections(context, kWidth, kViewHeight, sections, &extra, &hitLines, &total);
    // Two of the paragraphs carry a hit, so at least two lines must be recorded.
    EXPECT_GE(hitLines.size(), 2u) << c.name;

    TFakeCanvas whole(-16);
    TFocusList zones;
    QPoint end(0, 0);
    // A view height of 0 draws the whole item; the bands below pass 150.
    DrawContentSections(context, whole, kWidth, 0, TBrushStyle::Clear, sections, &extra, &zones, end);
    EXPECT_EQ(end.y(), total.y()) << c.name;
    const size_t drawn = whole.Of(TFakeKind::Text).size();

    size_t bands = 0;
    // Bands are 150 pixels high and start 97 apart, so neighbours share 53 pixels. As 97 is one
    // more than a multiple of 8, the band edges shift against the 8-pixel gaps and cut items at
    // varying places.
    for (int offset = 0; offset < total.y(); offset += 97, ++bands) {
      TFakeCanvas band(-16);
      TFocusList bandZones;
      // Starting above the canvas scrolls the item up. With a total of 1000 and an offset of 194,
      // drawing must end at 806, though items outside the band are skipped.
      QPoint point(0, -offset);
      DrawContentSections(context, band, kWidth, 150, TBrushStyle::Clear, sections, &extra, &bandZones, point);
      ASSERT_EQ(point.y(), total.y() - offset) << c.name << ", band at " << offset;
      // Fewer texts than in the whole drawing shows that the band really left something out.
      EXPECT_LT(band.Of(TFakeKind::Text).size(), drawn) << c.name << ", band at " << offset;
      std::vector<QRect> wholeItems, bandItems;
      for (const TFocus& zone : zones)
        if (zone.Kind == 1) wholeItems.push_back(Rect(zone).translated(0, -offset));
      for (const TFocus& zone : bandZones) {
        // Zones of kind 1 are gathered for an exact comparison in order, including those outside
        // the band. Other zones need only be found among the zones of the whole drawing.
        if (zone.Kind == 1) {
          bandItems.push_back(Rect(zone));
          continue;
        }
        const bool found = std::any_of(zones.begin(), zones.end(), [&](const TFocus& z) {
          return z.Kind == zone.Kind && z.Number == zone.Number && Rect(z).translated(0, -offset) == Rect(zone);
        });
        EXPECT_TRUE(found) << c.name << ", band at " << offset << ": zone of kind " << int(zone.Kind);
      }
      EXPECT_EQ(bandItems, wholeItems) << c.name << ", band at " << offset;
    }
    // More than five steps of 97 means the item is over 485 pixels high, so the loop has tested
    // more than a few bands.
    EXPECT_GT(bands, 5u) << c.name;
  }
}

TEST_F(ItemLayout, HeadingsKeepTheDocumentPlaceTheirTextIsDrawnAt) {
  TContentSections sections = EverySectionKind();
  QPoint total(0, 0);
  MeasureContentSections(context, kWidth, kViewHeight, sections, nullptr, nullptr, &total);
  TFakeCanvas canvas(-16);
  // Drawing from 0 makes canvas and document coordinates equal, so a text's Y can be compared with
  // Top directly.
  QPoint point(0, 0);
  DrawContentSections(context, canvas, kWidth, 0, TBrushStyle::Clear, sections, nullptr, nullptr, point);
  int headings = 0;
  for (const TSectionList& list : sections)
    for (const TSectionItem& item : list) {
      const auto* heading = item.Record<TCatalogSection>();
      if (!heading) continue;
      ++headings;
      const auto texts = canvas.Of(TFakeKind::Text);
      // The match needs a heading's text to be unique and drawn in one piece, which holds for
      // these short headings.
      const auto drawn = std::find_if(texts.begin(), texts.end(),
                                      [&](const TFakeDrawing& d) { return d.Text == heading->Paragraph.Text; });
      ASSERT_NE(drawn, texts.end());
      EXPECT_EQ(drawn->Y1 - heading->Top, 2 * context.ParagraphGap) << heading->Paragraph.Text;
    }
  // Two headings in the middle list and one in the last; the count keeps the loop from passing
  // without checking anything.
  EXPECT_EQ(headings, 3);
}

TEST_F(ItemLayout, ZonesOfTheExtraItemAreKindFourAndPicturesZonedWhereDrawn) {
  TContentSections sections = EverySectionKind();
  TSectionItem extra = PreviousAndNext();
  MeasureContentSections(context, kWidth, kViewHeight, sections, &extra, nullptr, nullptr);
  TFakeCanvas canvas(-16);
  TFocusList zones;
  QPoint point(0, 0);
  DrawContentSections(context, canvas, kWidth, 0, TBrushStyle::Clear, sections, &extra, &zones, point);
  // Without this stop, size() - 2 would wrap round to a huge index on a shorter list.
  ASSERT_GE(zones.size(), 2u);
  // The extra item is drawn last, so its two links are the last two zones.
  EXPECT_EQ(zones[zones.size() - 1].Kind, 4);
  EXPECT_EQ(zones[zones.size() - 2].Kind, 4);
  EXPECT_EQ(zones[zones.size() - 2].Number, 1);
  // The first picture's zone covers the image drawn for it, frame included.
  const auto images = canvas.Of(TFakeKind::Image);
  ASSERT_FALSE(images.empty());
  const auto first = std::find_if(zones.begin(), zones.end(), [](const TFocus& zone) { return zone.Kind == 1; });
  ASSERT_NE(first, zones.end());
  const TFocus& picture = *first;
  EXPECT_EQ(picture.Kind, 1);
  EXPECT_EQ(picture.Number, item_group::kPicture);
  // The zone reaches 2 pixels beyond the image on each side. The image's right and bottom edges
  // lie one past its last pixel: an image from 100 to 300 has a zone from 98 to 302, and both
  // rectangles here run from 100 to 299.
  EXPECT_EQ(QRect(QPoint(picture.Left + 2, picture.Top + 2), QPoint(picture.Right - 3, picture.Bottom - 3)),
            QRect(QPoint(images[0].X1, images[0].Y1), QPoint(images[0].X2 - 1, images[0].Y2 - 1)));
}

TEST_F(ItemLayout, AnEmptyListAddsNoGap) {
  TContentSections sections;
  sections[1] = List([] {
    std::vector<TSectionItem> items;
    items.push_back(Text(skParagraph, 2, "ab"));
    return items;
  }());
  QPoint total(0, 0);
  MeasureContentSections(context, kWidth, kViewHeight, sections, nullptr, nullptr, &total);
  // The line takes 16 + 8 and its list 40, together 64. A gap for each of the two empty lists
  // would make it 144.
  EXPECT_EQ(total.y(), 16 + 8 + 5 * 8) << "one line and one gap of five paragraph gaps";
}

TEST_F(ItemLayout, SelectedTextHasOneLineBreakBetweenItems) {
  SystemParam.TextSelectMode = 1;
  TContentSections sections;
  sections[1] = List([] {
    std::vector<TSectionItem> items;
    items.push_back(Text(skParagraph, 2, "ab"));
    // The blank item between the paragraphs must add no line break of its own to the selected
    // text.
    items.push_back(Blank(1));
    items.push_back(Text(skParagraph, 2, "cd"));
    return items;
  }());
  MeasureContentSections(context, kWidth, kViewHeight, sections, nullptr, nullptr, nullptr);
  // The selection covers the full width and more than the height of the three items, so both texts
  // are taken in whole. It must be set before drawing, which gathers the text.
  context.SelectionRect = {0, 0, kWidth, 1000};
  TFakeCanvas canvas(-16);
  QPoint point(0, 0);
  DrawContentSections(context, canvas, kWidth, 0, TBrushStyle::Clear, sections, nullptr, nullptr, point);
  EXPECT_EQ(context.SelectedText, "ab\r\ncd\r\n");
}

TEST_F(ItemLayout, FirstZoneAddedWinsWhereZonesOverlap) {
  const TFocusList zones = {{0, 0, 10, 10, "", 1, 1}, {5, 5, 20, 20, "", 2, 2}};
  // The point lies in both zones. The result is the index in the list, not the zone's Number, and
  // -1 where no zone is hit.
  EXPECT_EQ(FocusAt(zones, 7, 7), 0);
  EXPECT_EQ(FocusAt(zones, 10, 10), 0) << "edges belong to the zone";
  EXPECT_EQ(FocusAt(zones, 15, 15), 1);
  EXPECT_EQ(FocusAt(zones, 30, 30), -1);
}
