/*
 * Pins the table of known file formats and the file dialog filters built from it. Rows are found
 * by index, extension, code or picture class name, and their order matters: it settles which row
 * answers for a shared code and the order of filter entries. BuildFileFilter turns a bit mask of
 * codes into a string of description and pattern fields separated by bars, and QtFileFilters
 * rewrites such a string as the list Qt expects.
 */
#include "foundation/FileFormats.h"

#include "platform/GbkText.h"

#include <gtest/gtest.h>

using platform::Gbk;

TEST(FileFormats, TableRowsInOrder) {
  const TFileFormatsList& t = FileFormats();
  ASSERT_EQ(t.Count(), 29);
  EXPECT_EQ(t.GetRow(0)->Extension, "htm");
  EXPECT_EQ(t.GetRow(0)->Description, Gbk("网页"));
  EXPECT_EQ(t.GetRow(17)->Code, 24);
  EXPECT_EQ(t.GetRow(28)->Extension, "emf");
  EXPECT_EQ(t.GetRow(28)->GraphicClass, gcMetafile);
  // Indexes outside 0 to 28 give null, so callers can probe without checking the count first.
  EXPECT_EQ(t.GetRow(-1), nullptr);
  EXPECT_EQ(t.GetRow(29), nullptr);
  EXPECT_EQ(&FileFormats(), &t);  // one table
}

TEST(FileFormats, Lookups) {
  const TFileFormatsList& t = FileFormats();
  struct ExtensionCase { const char* extension; const char* found; };
  // Case is ignored and one leading dot is dropped, but the rest must match in full: "jp" and
  // "jpeg2" are not found, and "..jpg" still has a dot after the first is removed.
  const ExtensionCase byExtension[] = {
      {".JPG", "jpg"}, {"jpg", "jpg"}, {"Tiff", "tiff"}, {"jpeg2", nullptr},
      {"", nullptr},   {".", nullptr}, {"jp", nullptr},  {"..jpg", nullptr},
  };
  for (const auto& c : byExtension) {
    const TFileFormatInfo* row = t.FindByExtension(c.extension);
    if (c.found) {
      ASSERT_NE(row, nullptr) << c.extension;
      EXPECT_EQ(row->Extension, c.found) << c.extension;
    } else {
      EXPECT_EQ(row, nullptr) << c.extension;
    }
  }
  struct CodeCase { uint8_t code; const char* found; };
  // Several rows may share a code, and the first in table order answers: code 2 also covers jpe
  // and jpeg but gives jpg, and 7 gives htm before html.
  const CodeCase byCode[] = {{6, "tif"}, {7, "htm"}, {2, "jpg"}, {1, "bmp"}, {25, "wvr"},
                             {0, nullptr}, {26, nullptr}};
  for (const auto& c : byCode) {
    const TFileFormatInfo* row = t.FindByCode(c.code);
    if (c.found) {
      ASSERT_NE(row, nullptr) << int(c.code);
      EXPECT_EQ(row->Extension, c.found) << int(c.code);
    } else {
      EXPECT_EQ(row, nullptr) << int(c.code);
    }
  }
  EXPECT_EQ(t.FindByClassName("TJPEGImage")->Extension, "jpg");
  EXPECT_EQ(t.FindByClassName("TBitmap")->Extension, "bmp");
  EXPECT_EQ(t.FindByClassName("TIcon")->Extension, "ico");
  // The emf row has the metafile class too, but wmf comes earlier in the table. Unlike extensions,
  // class names are compared with case.
  EXPECT_EQ(t.FindByClassName("TMetafile")->Extension, "wmf");
  EXPECT_EQ(t.FindByClassName(""), nullptr);
  EXPECT_EQ(t.FindByClassName("tbitmap"), nullptr);
}

TEST(FileFormats, BuildFileFilter) {
  const TFileFormatsList& t = FileFormats();
  struct Case { const char* name; uint32_t mask; bool withAll; const char* filter; };
  // The combined entry appears only when more than one row matches, as it would otherwise repeat
  // the single entry. Bit 0 belongs to no row: it appends the entry for all files, which is not
  // counted among the matches.
  const Case cases[] = {
      {"JPEG with all", FormatBit(2), true,
       "所有(*.jpg;*.jpe;*.jpeg)|*.jpg;*.jpe;*.jpeg|"
       "JPEG (*.jpg)|*.jpg|JPEG (*.jpe)|*.jpe|JPEG (*.jpeg)|*.jpeg"},
      {"JPEG without all", FormatBit(2), false,
       "JPEG (*.jpg)|*.jpg|JPEG (*.jpe)|*.jpe|JPEG (*.jpeg)|*.jpeg"},
      {"one row has no all entry", FormatBit(16), true, "系统参数 (*.cfg)|*.cfg"},
      {"all files appended", FormatBit(16) | 1, true, "系统参数 (*.cfg)|*.cfg|所有文件(*.*)|*.*"},
      {"web pages in table order", FormatBit(7) | FormatBit(11), false,
       "网页 (*.htm)|*.htm|网页 (*.html)|*.html|文本 (*.txt)|*.txt"},
      {"only all files", 1, true, "所有文件(*.*)|*.*"},
      {"no row", FormatBit(30), true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t.BuildFileFilter(c.mask, c.withAll), Gbk(c.filter)) << c.name;

  // A mask of 0 selects the whole table and adds no entry for all files.
  const std::string every = t.BuildFileFilter(0, true);
  EXPECT_EQ(every.rfind(Gbk("所有(*.htm;*.html;*.xml;"), 0), 0u);
  EXPECT_NE(every.find(Gbk("扩展图元 (*.emf)|*.emf")), std::string::npos);
  // The 29 rows and the combined entry make 30 entries of two fields each, so 60 fields are joined
  // by 59 bars.
  EXPECT_EQ(std::count(every.begin(), every.end(), '|'), 2 * 30 - 1);
}

TEST(FileFormats, QtFilterList) {
  struct Case { const char* name; const char* windows; QStringList qt; };
  // The patterns come from the second field of each pair; a parenthesised list in the description
  // is replaced by them, with spaces for semicolons. A description without a second field gets
  // "*".
  const Case cases[] = {
      {"pairs", "JPEG (*.jpg)|*.jpg|位图 (*.bmp)|*.bmp",
       {QString::fromUtf8("JPEG (*.jpg)"), QString::fromUtf8("位图 (*.bmp)")}},
      {"all entry", "所有(*.jpg;*.jpe)|*.jpg;*.jpe|JPEG (*.jpg)|*.jpg",
       {QString::fromUtf8("所有 (*.jpg *.jpe)"), QString::fromUtf8("JPEG (*.jpg)")}},
      {"all files", "所有文件(*.*)|*.*", {QString::fromUtf8("所有文件 (*.*)")}},
      {"description without patterns", "Text|*.txt", {QStringLiteral("Text (*.txt)")}},
      {"pattern missing", "Text", {QStringLiteral("Text (*)")}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(QtFileFilters(Gbk(c.windows)), c.qt) << c.name;

  const std::string built = FileFormats().BuildFileFilter(FormatBit(2) | 1, true);
  // Three JPEG rows, their combined entry and the one for all files.
  EXPECT_EQ(QtFileFilters(built).size(), 5);  // one entry per pair: indexes carry over
}
