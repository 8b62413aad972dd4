/*
 * Checks the settings records against their fixed byte layouts: system parameters, chart and
 * series are filled with defaults, written to images, compared at known offsets and read back. The
 * mask tests start from a record full of junk, reset one part and compare each byte with either
 * the fresh or the junk image, which shows both that the part was reset and that its neighbours
 * were left alone. Texts and pictures are checked on the structs, apart from the bytes. Other
 * tests cover font and ink conversion, used words, usage counts and edition bits, and those that
 * change globals take a TGlobalsGuard first.
 */
#include "foundation/StructureSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/Chinese.h"
#include "platform/GbkText.h"
#include "support/GlobalsGuard.h"

namespace {

TSystemParam Defaults() {
  TSystemParam p;
  SetDefaultSystemParam(p);
  return p;
}

// Assembles four little-endian bytes, so 2C 01 00 00 gives 0x012C, or 300. The top byte is widened
// to unsigned before the shift, since 0x80 or more would otherwise be shifted into the sign bit of
// an int. The caller must make sure that offset + 3 lies inside the vector.
int32_t I32At(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                              static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

float F32At(const std::vector<uint8_t>& bytes, size_t offset) {
  const int32_t bits = I32At(bytes, offset);
  float value;
  // Copies the bit pattern; a cast would convert the number instead. The bits 0x3F800000 become
  // 1.0.
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace

// ---- The settings image -------------------------------------------------------------------------

TEST(SystemParamImage, DefaultsLieAtTheirStoredOffsets) {
  const std::vector<uint8_t> image = SystemParamPlainBytes(Defaults());
  // Stops the test on a wrong size, because the table below indexes the image directly, up to its
  // last byte at 11628.
  ASSERT_EQ(image.size(), 11629u);

  struct Case {
    const char* field;
    size_t offset;
    int32_t value;  // a byte, or an i32 where width is 4
    int width;
  };
  // Fields are packed without alignment gaps: the four bytes at 31 end right before the byte at
  // 35. A font takes 44 bytes: size at +4, style at +8, name length at +9, up to 31 name bytes
  // from +10 and the charset at +41. Where an alignment or indent byte follows, the stride is 45.
  // The item fonts start at 610 with 37 entries per kind, so ItemAligns[4][36] lies at 610 + 184 *
  // 45 + 44 = 8934. Each item set takes five bytes from 270 on, and row 13 is bit 5 of byte 1,
  // hence 0x20.
  const Case cases[] = {
      {"ReadAllItems", 0, 1, 1},
      {"HighlightStyle", 23, 2, 1},
      {"WindowParts", 24, 0x3F, 1},
      {"MainboardButtons", 31, 0x3FFFF, 4},
      {"MusicMode", 35, 3, 1},
      {"BackColor", 36, 0xFFFFFF, 4},
      {"MatchBackColor", 44, 0x0000FF, 4},
      {"TableLineColor", 80, 0x0000FF, 4},
      {"LinkStyle", 84, 4, 1},
      {"StatLastMonth", 88, 12, 1},
      {"TableLineWidth", 95, 1, 1},
      {"ListStyle", 116, 1, 1},
      {"StatStartYear", 117, 1945, 2},
      {"StatLastYear", 119, 2004, 2},
      {"ZoomWidth", 121, 237, 4},
      {"HistoryDays", 141, 30, 4},
      {"PrintRightEdge", 157, 5, 4},
      {"InTableFont.Size", 165, 12, 4},
      {"InTableFont.Name length", 170, 4, 1},
      {"InTableFont.Charset", 202, 134, 1},
      {"NormalSortItem", 249, 38, 1},
      {"EvenRowColor", 263, 0xFAFAEA, 4},
      {"ListOrder", 269, 1, 1},
      {"FullTextItems[0] byte 1 (row 13)", 271, 0x20, 1},
      {"FullTextItems[4] byte 1", 291, 0x20, 1},
      {"HeaderFont.Size", 299, 8, 4},
      {"FooterAlign", 384, 3, 1},
      {"ItemNameFonts[0].Color", 385, 0xFF0000, 4},
      {"ItemNameFonts[0].Style", 393, 2, 1},
      {"ShowItemNames[4]", 609, 1, 1},
      {"ItemFonts[0][0].Size", 614, 12, 4},
      {"ItemFonts[0][12].Size (标题)", 610 + 12 * 45 + 4, 18, 4},
      {"ItemFonts[0][12].Style", 610 + 12 * 45 + 8, 1, 1},
      {"ItemAligns[0][12]", 610 + 12 * 45 + 44, 1, 1},
      {"ItemAligns[4][36]", 8934, 2, 1},
      {"TextTableFonts[0][1].Size", 8935 + 44 + 4, 10, 4},
      {"CatalogFonts[0][0].Size", 9199 + 4, 16, 4},
      {"CatalogFonts[0][3].Style", 9199 + 3 * 45 + 8, 1, 1},
      {"CatalogIndents[2][3]", 9738, 1, 1},
      {"ParagraphIndent[0]", 9739 + 44, 4, 1},
      {"CaptionParagraphFonts[0].Size", 9874 + 4, 10, 4},
      {"SubtitleIndents[0][0]", 10009 + 44, 2, 1},
      {"SubtitleFonts[0][2].Size", 10009 + 2 * 45 + 4, 16, 4},
      {"CaptionSubtitleFonts[0][0].Size", 10819 + 4, 9, 4},
      {"CaptionSubtitleIndents[2][5]", 11628, 1, 1},
  };
  for (const auto& c : cases) {
    int32_t actual = image[c.offset];
    // The low byte comes first: 1945 is stored as 0x99, 0x07, and 153 + 7 * 256 gives it back.
    if (c.width == 2) actual |= image[c.offset + 1] << 8;
    if (c.width == 4) actual = I32At(image, c.offset);
    EXPECT_EQ(actual, c.value) << c.field << " at " << c.offset;
  }
  EXPECT_FLOAT_EQ(F32At(image, 96), 1.0f);     // TextScale
  EXPECT_FLOAT_EQ(F32At(image, 100), -1.0f);   // LineTableScale
  EXPECT_FLOAT_EQ(F32At(image, 112), -1.0f);   // PictureScale
  EXPECT_EQ(std::string(image.begin() + 251, image.begin() + 259), "*+^-#!~@");
  // The two characters take four bytes in GBK, which agrees with the length of 4 stored just
  // before them at 170.
  EXPECT_EQ(std::string(image.begin() + 171, image.begin() + 175), platform::Gbk("宋体"));
  EXPECT_EQ(image[175], 0);  // the rest of the short string is zero
}

TEST(SystemParamImage, RoundTripsByteForByte) {
  const std::vector<uint8_t> defaults = SystemParamPlainBytes(Defaults());
  TSystemParam read;
  ASSERT_TRUE(ReadSystemParamPlainBytes(defaults, read));
  EXPECT_EQ(SystemParamPlainBytes(read), defaults);

  // Any image whose font names are well formed comes back unchanged.
  std::vector<uint8_t> image(SystemParamPlainSize);
  // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  // The pattern puts impossible lengths into some font names, and reading cuts them. The first
  // trip therefore yields a well-formed image, and the second trip must reproduce it exactly.
  // EXPECT is used inside the lambda because ASSERT needs a function that returns nothing.
  const std::vector<uint8_t> normalised = [&] {
    TSystemParam p;
    EXPECT_TRUE(ReadSystemParamPlainBytes(image, p));
    return SystemParamPlainBytes(p);
  }();
  TSystemParam again;
  ASSERT_TRUE(ReadSystemParamPlainBytes(normalised, again));
  EXPECT_EQ(SystemParamPlainBytes(again), normalised);
}

TEST(SystemParamImage, TravelsThroughAStream) {
  TSystemParam changed = Defaults();
  changed.HistoryDays = -30;
  changed.TextScale = 1.5f;
  TBufferStream stream;
  ASSERT_TRUE(WriteSystemParamPlain(stream, changed));
  // A marker straight after the image: reading 77 back later proves that the settings reader
  // consumed exactly its own bytes.
  ASSERT_TRUE(stream.WriteI32(77));
  EXPECT_EQ(stream.Size(), static_cast<int64_t>(SystemParamPlainSize + 4));

  stream.SetPosition(0);
  TSystemParam read;
  ASSERT_TRUE(ReadSystemParamPlain(stream, read));
  EXPECT_EQ(SystemParamPlainBytes(read), SystemParamPlainBytes(changed));
  int32_t next = 0;
  ASSERT_TRUE(stream.ReadI32(next));
  EXPECT_EQ(next, 77);

  // The stream holds the image plus 4 bytes, so starting at 5 leaves one byte too few. The failed
  // read must not touch the target.
  stream.SetPosition(5);  // fewer bytes than the image left
  TSystemParam untouched = Defaults();
  EXPECT_FALSE(ReadSystemParamPlain(stream, untouched));
  EXPECT_EQ(SystemParamPlainBytes(untouched), SystemParamPlainBytes(Defaults()));
}

TEST(SystemParamImage, DamagedImagesAreRefusedOrCut) {
  TSystemParam p = Defaults();
  std::vector<uint8_t> tooShort(SystemParamPlainSize - 1, 0);
  EXPECT_FALSE(ReadSystemParamPlainBytes(tooShort, p));
  EXPECT_EQ(SystemParamPlainBytes(p), SystemParamPlainBytes(Defaults()));

  std::vector<uint8_t> image = SystemParamPlainBytes(Defaults());
  image[170] = 200;  // a name length beyond the 31 bytes a name can have
  ASSERT_TRUE(ReadSystemParamPlainBytes(image, p));
  EXPECT_EQ(p.InTableFont.Name.size(), 31u);
  // The name field has a fixed width whatever its length byte says, so the font that follows is
  // still read from the right place.
  EXPECT_EQ(p.OutTableFont.Size, 12);
}

TEST(SetDefaultSystemParam, LeavesNoTraceOfEarlierSettings) {
  TSystemParam dirty;
  // A stored field that the defaults forgot to set would keep its junk value and show up in the
  // byte comparison with a fresh record.
  ASSERT_TRUE(ReadSystemParamPlainBytes(std::vector<uint8_t>(SystemParamPlainSize, 0xA5), dirty));
  dirty.ResultFile = "x";
  dirty.HeaderText = "y";
  dirty.FooterText = "z";
  dirty.ListItems[asArticle] = {99};
  dirty.WorkDir = "/run/user/1000/torva/";
  auto picture = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
  dirty.BackPicture = picture;
  dirty.ThumbPicture = picture;
  dirty.PrintBackPicture = picture;

  // The second owner keeps the picture alive, so the test can tell dropping a reference from
  // destroying the image.
  TSystemParam copy = dirty;  // a plain copy shares the pictures
  EXPECT_EQ(copy.BackPicture.get(), picture.get());

  SetDefaultSystemParam(dirty);
  const TSystemParam fresh = Defaults();
  EXPECT_EQ(SystemParamPlainBytes(dirty), SystemParamPlainBytes(fresh));
  EXPECT_EQ(dirty.ResultFile, "TORVA.SCH");
  EXPECT_EQ(dirty.HeaderText, "&U");
  EXPECT_EQ(dirty.FooterText, platform::Gbk("第&P页"));
  EXPECT_EQ(dirty.ListItems, fresh.ListItems);
  EXPECT_EQ(dirty.BackPicture, nullptr);
  EXPECT_EQ(dirty.ThumbPicture, nullptr);
  EXPECT_EQ(dirty.PrintBackPicture, nullptr);
  EXPECT_EQ(copy.BackPicture.get(), picture.get());  // dropped, not freed
  EXPECT_EQ(dirty.WorkDir, "/run/user/1000/torva/");  // the program's folder, not a setting
  for (int s = 0; s < SectionCount; ++s) {
    EXPECT_EQ(dirty.SubtitleIndents[s], (std::array<uint8_t, 6>{2, 1, 1, 1, 1, 1}));
    EXPECT_EQ(dirty.CaptionSubtitleIndents[s], (std::array<uint8_t, 6>{2, 1, 1, 1, 1, 1}));
  }
}

TEST(SetDefaultSystemParam, ListsTheRowsEachKindShows) {
  const TSystemParam p = Defaults();
  // Tells whether a kind's list contains a row; std::find does not depend on the order, which is
  // checked separately below.
  auto lists = [&p](TArticleState kind, uint8_t row) {
    const auto& items = p.ListItems[kind];
    return std::find(items.begin(), items.end(), row) != items.end();
  };
  EXPECT_TRUE(lists(asArticle, 18));  // 体裁: articles only
  EXPECT_FALSE(lists(asPicture, 18));
  EXPECT_FALSE(lists(asArticle, 24));  // 大小: pictures, tables, adverts
  EXPECT_TRUE(lists(asTable, 24));
  for (uint8_t row = 26; row <= 31; ++row) {
    EXPECT_TRUE(lists(asAdvert, row)) << int(row);
    EXPECT_FALSE(lists(asArticle, row)) << int(row);
  }
  // Each list must be in ascending order and hold rows from 1 to 37. Row 0 and the rows above 37
  // are not list columns.
  for (const auto& items : p.ListItems) {
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](uint8_t row) { return row == 0 || row > 37; }));
  }
}

// ---- Fonts and inks -----------------------------------------------------------------------------

TEST(InkColor, SubtractsTheInkFromWhite) {
  struct Case {
    int ink, percent;
    int32_t expected;
  };
  // Results are laid out as 0xBBGGRR. The ink's amount for each channel is scaled by the
  // percentage, truncated and taken from 255: magenta at 50 leaves 255 - 14 = 241 (F1) red, 255 -
  // 127 = 128 (80) green and 255 - 64 = 191 (BF) blue.
  const Case cases[] = {
      {0, 100, 0xEBB200},  // cyan: red 0, green 178, blue 235
      {3, 50, 0x808080},   // black at half: a mid grey
      {3, 100, 0x000000},
      {1, 0, 0xFFFFFF},
      {2, 100, 0x00F4F9},  // yellow
      {1, 50, 0xBF80F1},   // magenta: 29, 255, 128 halved and truncated: 14, 127, 64
      {3, 255, 0x000000},  // a damaged percentage saturates instead of borrowing across channels
      {9, 100, 0xFFFFFF},  // a damaged ink draws nothing
  };
  for (const auto& c : cases) EXPECT_EQ(InkColor(c.ink, c.percent), c.expected) << c.ink << '/' << c.percent;
}

TEST(AssignFontFromRecord, ScalesRoundingHalfToEven) {
  struct Case {
    int size;
    double factor;
    int expected;
  };
  // The products 13.5, 10.5, 16.5 and 12.5 lie halfway and go to the even neighbour: 14, 10, 16
  // and 12. Size 0 is raised to 1, because Qt does not accept a point size of zero.
  const Case cases[] = {{9, 1.5, 14}, {7, 1.5, 10}, {11, 1.5, 16}, {12, 1.0, 12}, {10, 1.25, 12}, {0, 1.0, 1}};
  TFontRecord record;
  InitFontRecord(record, 0, platform::Gbk("黑体"));
  for (const auto& c : cases) {
    record.Size = c.size;
    TColoredFont font;
    AssignFontFromRecord(font, record, false, c.factor);
    EXPECT_EQ(font.Font.pointSize(), c.expected) << c.size << " x " << c.factor;
  }
}

TEST(AssignFontFromRecord, TakesNameStyleAndColourOrInk) {
  TFontRecord record;
  InitFontRecord(record, 12, platform::Gbk("宋体"));
  record.Style = fsBold | fsUnderline;
  record.Color = 0x0000FF;  // red
  record.InkIndex = 0;
  record.InkPercent = 100;

  TColoredFont font;
  AssignFontFromRecord(font, record, false, 1.0);
  EXPECT_EQ(font.Font.family(), QString::fromUtf8("宋体"));
  EXPECT_TRUE(font.Font.bold());
  EXPECT_FALSE(font.Font.italic());
  EXPECT_TRUE(font.Font.underline());
  EXPECT_EQ(font.Color, QColor(255, 0, 0));
  // With the third argument true, the colour is computed from ink and percentage and the record's
  // own Color is ignored.
  AssignFontFromRecord(font, record, true, 1.0);
  EXPECT_EQ(font.Color, QColor(0, 178, 235));

  TFontRecord back;
  // Set beforehand to values that differ from the first record's, so that the checks below show
  // they were kept.
  back.InkIndex = 2;
  back.InkPercent = 40;
  AssignRecordFromFont(back, font);
  EXPECT_EQ(back.Name, platform::Gbk("宋体"));
  EXPECT_EQ(back.Size, 12);
  EXPECT_EQ(back.Style, fsBold | fsUnderline);
  // The font was last assigned by ink, so the record receives the computed cyan in 0xBBGGRR order
  // and not the original red.
  EXPECT_EQ(back.Color, 0xEBB200);
  EXPECT_EQ(back.InkIndex, 2);  // the ink stays
  EXPECT_EQ(back.InkPercent, 40);
}

TEST(InitFontRecord, CutsTheNameOnACharacterBoundary) {
  TFontRecord font;
  // Old style and ink values are planted first, to show that initialising clears them.
  font.Style = fsItalic;
  font.InkPercent = 9;
  // One byte for the letter and two for each of the 16 characters make 33. With 15 characters the
  // name takes 1 + 30 = 31 bytes, the most the field can hold.
  InitFontRecord(font, 10, "a" + platform::Gbk("一二三四五六七八九十一二三四五六"));  // 33 bytes
  EXPECT_EQ(font.Name, "a" + platform::Gbk("一二三四五六七八九十一二三四五"));  // 31 bytes
  EXPECT_EQ(font.Size, 10);
  EXPECT_EQ(font.Style, 0);
  EXPECT_EQ(font.Color, 0);
  EXPECT_EQ(font.Charset, 134);
  EXPECT_EQ(font.InkPercent, 0);
}

// ---- Chart and series ---------------------------------------------------------------------------

TEST(ChartProperties, DefaultsLieAtTheirStoredOffsetsAndRoundTrip) {
  TChartProperties chart;
  // Mask 0 fills the whole record; a nonzero mask limits the reset to the chosen parts.
  SetDefaultChartProperties(chart, 0);
  const std::vector<uint8_t> image = ChartRecordBytes(chart);
  ASSERT_EQ(image.size(), 1557u);
  EXPECT_EQ(I32At(image, 0), 0);  // the picture's slot holds nothing
  EXPECT_EQ(image[4], 2);         // the series type
  EXPECT_EQ(image[1459], 1);      // View3D
  EXPECT_EQ(I32At(image, 1462), 15);   // depth
  EXPECT_EQ(I32At(image, 1466), 100);  // zoom
  EXPECT_EQ(I32At(image, 1470), 360);  // rotation
  EXPECT_EQ(I32At(image, 1474), 315);  // elevation
  // Offset of the labels' angle inside one axis, 173 in all. Axes begin at 80 and lie 229 bytes
  // apart, so the first angle is at 253 and the third at 80 + 458 + 173 = 711.
  const size_t labelsAngle = 1 + 44 + 44 + 12 + 60 + 12;
  EXPECT_EQ(I32At(image, 80 + labelsAngle), 90);
  EXPECT_EQ(I32At(image, 80 + 2 * 229 + labelsAngle), 270);
  EXPECT_EQ(I32At(image, 80 + 1 * 229 + labelsAngle), 0);
  EXPECT_EQ(I32At(image, 80 + 221), 0);  // an axis's text slots hold nothing
  EXPECT_EQ(I32At(image, 1225 + 4), 12);  // the title's font size
  EXPECT_EQ(image[1225 + 8 + 1], 4);      // its name length: 宋体

  // Axis and title texts are not part of the byte image, so they are checked on the struct.
  EXPECT_EQ(chart.Axes[3].Texts.ValuesFormat, "yy-M-d");
  EXPECT_EQ(chart.Axes[0].Texts.ValuesFormat, "#,##0.###");
  EXPECT_EQ(chart.Titles[0].Text, platform::Gbk("&s检索关键词频率统计图"));
  EXPECT_NE(chart.Titles[1].Text.find(platform::Gbk("\r\n制作日期：&d")), std::string::npos);

  TChartProperties read;
  ASSERT_TRUE(ReadChartRecordBytes(image, read));
  EXPECT_EQ(ChartRecordBytes(read), image);
  // One byte short of the record size is refused.
  EXPECT_FALSE(ReadChartRecordBytes(std::vector<uint8_t>(1556), read));
}

// Each mask bit resets its own part and nothing else: the parameter file stores the record in
// exactly these byte blocks.
TEST(ChartProperties, EachMaskBitResetsItsOwnBytes) {
  TChartProperties defaults;
  SetDefaultChartProperties(defaults, 0);
  const std::vector<uint8_t> fresh = ChartRecordBytes(defaults);
  struct Case {
    uint16_t mask;
    size_t offset, size;
  };
  // Together the blocks cover bytes 4 to 1556 except the text slots, which no mask here touches: 8
  // bytes after each axis (309 - 80 - 221) and 4 after each title (1295 - 1225 - 66).
  const Case cases[] = {
      {0x0002, 4, 1},     {0x0004, 1365, 94}, {0x0008, 1459, 31}, {0x0010, 1490, 31},
      {0x0020, 1521, 36}, {0x0040, 5, 25},    {0x0080, 30, 25},   {0x0100, 55, 25},
      {0x0200, 80, 221},  {0x0400, 309, 221}, {0x0800, 538, 221}, {0x1000, 767, 221},
      {0x2000, 996, 221}, {0x4000, 1225, 66}, {0x8000, 1295, 66},
  };
  // Junk with its font names cut to size, as any stored record reads back.
  TChartProperties junk;
  ASSERT_TRUE(ReadChartRecordBytes(std::vector<uint8_t>(ChartRecordSize, 0x5A), junk));
  // Taken after the read, so that it already contains the shortened font names and can be compared
  // byte for byte.
  const std::vector<uint8_t> junkImage = ChartRecordBytes(junk);
  for (const auto& c : cases) {
    TChartProperties chart;
    // Each case starts again from junk, so a part reset by an earlier mask cannot hide a missing
    // reset.
    ASSERT_TRUE(ReadChartRecordBytes(junkImage, chart));
    SetDefaultChartProperties(chart, c.mask);
    const std::vector<uint8_t> image = ChartRecordBytes(chart);
    for (size_t i = 0; i < image.size(); ++i) {
      const bool inPart = i >= c.offset && i < c.offset + c.size;
      // ASSERT ends the test at the first wrong byte; a shifted block would otherwise report
      // hundreds of failures.
      ASSERT_EQ(image[i], inPart ? fresh[i] : junkImage[i])
          << "mask " << std::hex << c.mask << " byte " << std::dec << i;
    }
  }
}

TEST(SeriesProperties, EachMaskBitResetsItsOwnBytesAndTexts) {
  TSeriesProperties defaults;
  SetDefaultSeriesProperties(defaults, 0);
  const std::vector<uint8_t> fresh = SeriesRecordBytes(defaults);
  ASSERT_EQ(fresh.size(), 359u);
  EXPECT_EQ(I32At(fresh, 4), 12);  // the marks font: 宋体 12
  // The shape block starts at 217 and is 82 bytes long, so it ends at 299, and the right edge lies
  // 12 bytes before that, at 287.
  EXPECT_FLOAT_EQ(F32At(fresh, 217 + 82 - 12), 100.0f);  // the shape's right edge
  EXPECT_EQ(defaults.OtherSliceLabel, platform::Gbk("其它"));
  EXPECT_EQ(defaults.ValueFormat, "#,##0.###");
  EXPECT_EQ(defaults.PercentFormat, "##0.##%");
  TSeriesProperties read;
  ASSERT_TRUE(ReadSeriesRecordBytes(fresh, read));
  EXPECT_EQ(SeriesRecordBytes(read), fresh);

  struct Case {
    uint16_t mask;
    size_t offset, size;
  };
  // Bits do not follow the byte order: 0x0200 resets the first 76 bytes, and 0x0001 starts at 94.
  // Sorted by offset, the blocks join without gaps from 0 to 343, which leaves 16 of the record's
  // 359 bytes after them.
  const Case cases[] = {{0x0001, 94, 14},  {0x0002, 108, 33}, {0x0004, 141, 24}, {0x0008, 165, 42},
                        {0x0010, 207, 10}, {0x0020, 217, 82}, {0x0040, 313, 23}, {0x0080, 299, 14},
                        {0x0100, 76, 18},  {0x0200, 0, 76},   {0x0400, 336, 7}};
  TSeriesProperties junk;
  ASSERT_TRUE(ReadSeriesRecordBytes(std::vector<uint8_t>(SeriesRecordSize, 0x5A), junk));
  const std::vector<uint8_t> junkImage = SeriesRecordBytes(junk);
  for (const auto& c : cases) {
    TSeriesProperties series;
    ASSERT_TRUE(ReadSeriesRecordBytes(junkImage, series));
    // The four texts get a marker of their own, because the byte loop below stops at
    // SeriesPlainSize and does not compare them.
    series.OtherSliceLabel = series.ShapeText = series.ValueFormat = series.PercentFormat = "old";
    SetDefaultSeriesProperties(series, c.mask);
    const std::vector<uint8_t> image = SeriesRecordBytes(series);
    for (size_t i = 0; i < SeriesPlainSize; ++i) {
      const bool inPart = i >= c.offset && i < c.offset + c.size;
      ASSERT_EQ(image[i], inPart ? fresh[i] : junkImage[i]) << "mask " << std::hex << c.mask << " byte " << std::dec << i;
    }
    // A text follows the mask of the part it belongs to: the slice label goes with the pie, the
    // shape text with the shape and both number formats with the general part. Under other masks
    // it must still read "old".
    EXPECT_EQ(series.OtherSliceLabel, c.mask == spPie ? defaults.OtherSliceLabel : "old");
    EXPECT_EQ(series.ShapeText, c.mask == spShape ? "" : "old");
    EXPECT_EQ(series.ValueFormat, c.mask == spGeneral ? defaults.ValueFormat : "old");
    EXPECT_EQ(series.PercentFormat, c.mask == spGeneral ? defaults.PercentFormat : "old");
  }
}

// ---- Used words, usage, edition, screen ---------------------------------------------------------

TEST(ItemWords, AreIndexedByTheRowItself) {
  TGlobalsGuard globals;
  ItemWords[0] = {{"full", {1, 0, PackDate(2004, 1, 2)}}};
  // Row 38 is the last valid one. Rows 39 and -1 are outside the table and yield -1 rather than an
  // access past its ends.
  ItemWords[38] = {{"scope a", {}}, {"scope b", {2, 0, PackDate(2004, 5, 6)}}};
  EXPECT_EQ(IndexOfItemWord(0, "full"), 0);
  EXPECT_EQ(IndexOfItemWord(38, "scope b"), 1);
  EXPECT_EQ(IndexOfItemWord(38, "Scope b"), -1);  // exact comparison
  EXPECT_EQ(IndexOfItemWord(37, "full"), -1);
  EXPECT_EQ(IndexOfItemWord(39, "full"), -1);
  EXPECT_EQ(IndexOfItemWord(-1, "full"), -1);

  TDatedWords lines{{"stale", 0}};
  FillItemWords(38, lines);
  // The earlier line is replaced, not appended to. Each word is paired with its last date of use,
  // the third usage field, and a word with no recorded use gets 0.
  EXPECT_EQ(lines, (TDatedWords{{"scope a", 0}, {"scope b", PackDate(2004, 5, 6)}}));
  // A row outside the table empties the output, so the caller is not left with the previous row's
  // words.
  FillItemWords(40, lines);
  EXPECT_TRUE(lines.empty());
}

TEST(TouchUsage, CountsAUseTodayAndKeepsTheFirstDate) {
  const TPackedDate today = TDateType().GetPacked();
  TUsageRecord usage;
  TouchUsage(usage);
  // The fields are the count, the first date and the last date; a first use sets both dates to
  // today.
  EXPECT_EQ(usage, (TUsageRecord{1, today, today}));
  // Both dates are moved back, so the next use shows which one is updated and which one stays.
  usage.FirstUsed = PackDate(2001, 1, 1);
  usage.LastUsed = PackDate(2001, 1, 1);
  TouchUsage(usage);
  EXPECT_EQ(usage, (TUsageRecord{2, PackDate(2001, 1, 1), today}));
}

TEST(EditionFeatures, DefaultSetsTheListedElements) {
  const TBitSet40 features = DefaultEditionFeatures();
  // Element n is bit n % 8 of byte n / 8. The second byte, 0x61, has bits 0, 5 and 6 set, which
  // are elements 8, 13 and 14.
  EXPECT_EQ(features.Bytes, (std::array<uint8_t, 5>{0xFF, 0x61, 0x96, 0x13, 0x00}));
  const std::vector<int> on = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 17, 18, 20, 23, 24, 25, 28};
  // Goes through all 40 elements, so that a bit set by mistake is caught as well as a missing one.
  for (int element = 0; element < 40; ++element) {
    EXPECT_EQ(features.Contains(element), std::find(on.begin(), on.end(), element) != on.end()) << element;
  }
}

TEST(InitializeSettings, SetsUpAndReleasesTheGlobals) {
  TGlobalsGuard globals;
  // Starts from the other script, so the final check proves that InitializeSettings sets it to
  // simplified.
  CurrentScript = csTraditional;
  InitializeSettings();
  EXPECT_EQ(SystemParamPlainBytes(SystemParam), SystemParamPlainBytes(Defaults()));
  EXPECT_EQ(SystemParamPlainBytes(DefaultSystemParam), SystemParamPlainBytes(Defaults()));
  EXPECT_EQ(ScratchBitmap.format(), QImage::Format_RGB16);
  EXPECT_EQ(ChartProperties.SeriesType, 2);
  EXPECT_EQ(SeriesProperties.PercentFormat, "##0.##%");
  EXPECT_GT(DpiScale, 0.0f);
  EXPECT_EQ(ProductTitle, platform::Gbk("北京岱栎泓卷阅藏系统TORVA2005"));
  EXPECT_EQ(EditionFeatures, DefaultEditionFeatures());
  EXPECT_EQ(CurrentScript, csSimplified);

  // The tree and a chart picture are created first; otherwise the null checks after
  // FinalizeSettings could pass without anything having been released.
  EnsureSearchResultTree();
  ChartProperties.BackPicture = std::make_shared<QImage>(2, 2, QImage::Format_RGB32);
  FinalizeSettings();
  EXPECT_TRUE(ScratchBitmap.isNull());
  EXPECT_EQ(ChartProperties.BackPicture, nullptr);
  EXPECT_EQ(SearchResultTree, nullptr);
}
