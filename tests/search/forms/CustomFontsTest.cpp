// The self-made character picker over a group with three half-width and two full-width
// characters: their numbering, how the grid renumbers when it widens, and the numbers it hands out.
#include "search/forms/CustomFonts.h"

#include "PickerTesting.h"
#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "support/CatalogueFixture.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTableWidget>

using namespace pickertest;

namespace {

constexpr int32_t kGroupId = 0x6C79;

class GlyphPicker : public testing::Test {
 protected:
  void SetUp() override {
    fixtures::TGroup2005Builder group = fixtures::CatalogueGroup2005(kGroupId, 1);
    // Every bit set: a drawn character covers its whole width.
    group.HalfGlyphs.assign(3, std::string(16, '\xFF'));
    group.FullGlyphs.assign(2, std::string(32, '\xFF'));
    group.WriteTo(folder_);
    InstalledGroups = TDataGroupList();
    TDataGroupInfo info;
    // Reads the header that the lines below need for the group's id. A failure ends SetUp at this
    // point.
    ASSERT_EQ(CheckDataGroupFolder(folder_.Path(), info.Header, info.FileMask, -1), gckUsable);
    info.Folder = folder_.Path();
    InstalledGroups.Items.push_back(info);
    InstalledGroups.ActiveIds = {info.Header.GroupId};
    for (auto& fonts : CatalogueGlyphs) fonts.clear();
    // The numbers start again at 0 for each width, as they count within the group. The picker's
    // own numbers run on: 0 to 2 are half-width, 3 and 4 full-width.
    for (uint16_t n = 0; n < 3; ++n) CatalogueGlyphs[HalfWidthGlyphs].push_back({{info.Header.GroupId}, {n}});
    for (uint16_t n = 0; n < 2; ++n) CatalogueGlyphs[FullWidthGlyphs].push_back({{info.Header.GroupId}, {n}});
  }
  void TearDown() override {
    for (auto& fonts : CatalogueGlyphs) fonts.clear();
  }

  TDataGlobalsGuard globals_;
  fixtures::TScratchFolder folder_;
};

// How many pixel columns of a cell the character of number n covers.
int DrawnWidth(const TfrmCustomFonts& form, int n) {
  // The image starts with undefined pixels, so the measurement relies on DrawGlyphCell filling the
  // whole rectangle, even for a number without a character.
  QImage cell(32, 18, QImage::Format_RGB32);
  QPainter painter(&cell);
  form.DrawGlyphCell(painter, cell.rect(), n, false);
  painter.end();
  // The corner serves as the background colour. That holds because a character of at most 16
  // pixels leaves a margin in a cell of 32 by 18.
  const QRgb background = cell.pixel(0, 0);
  int columns = 0;
  for (int x = 0; x < cell.width(); ++x) {
    bool drawn = false;
    for (int y = 0; y < cell.height(); ++y) drawn = drawn || cell.pixel(x, y) != background;
    // Adds one for a column with at least one drawn pixel.
    columns += drawn;
  }
  return columns;
}

TEST_F(GlyphPicker, NumbersTheHalfWidthCharactersFirst) {
  TfrmCustomFonts form(nullptr);
  ASSERT_EQ(form.GlyphCount(), 5);
  const int widths[] = {8, 8, 8, 16, 16};
  for (int n = 0; n < 5; ++n) EXPECT_EQ(DrawnWidth(form, n), widths[n]) << n;
  // The first number past the last character gives a cell of plain background.
  EXPECT_EQ(DrawnWidth(form, 5), 0);
}

TEST_F(GlyphPicker, ReadingTheCharactersLeavesTheCurrentGroup) {
  const TGroupKey before = CurrentGroupKey();
  TfrmCustomFonts form(nullptr);
  EXPECT_EQ(CurrentGroupKey(), before);
}

TEST_F(GlyphPicker, WideningAddsColumnsAndRenumbersTheRows) {
  TfrmCustomFonts form(nullptr);
  form.show();
  form.resize(301, 200);
  const int narrow = form.sgCustomFonts->columnCount();
  // NumberAt takes the column first, then the row. Row 0 and column 0 hold labels, so the first
  // data cell of row 2 follows the narrow - 1 cells of row 1. The number is pure arithmetic and
  // may lie beyond the last character.
  EXPECT_EQ(form.NumberAt(1, 2), narrow - 1);
  form.resize(600, 200);
  const int wide = form.sgCustomFonts->columnCount();
  EXPECT_GT(wide, narrow);
  EXPECT_EQ(wide, (form.sgCustomFonts->viewport()->width() + 1) / 33);
  // The five characters divided by the data columns, rounded up, plus the label row. With 18
  // columns that is (5 + 16) / 17 + 1 = 2.
  EXPECT_EQ(form.sgCustomFonts->rowCount(), (5 + wide - 2) / (wide - 1) + 1);
  EXPECT_EQ(form.NumberAt(1, 2), wide - 1);
  EXPECT_EQ(GbkOf(form.sgCustomFonts->item(0, 0)->text()), platform::Gbk(" 序号"));
  // Here the row comes first, unlike in NumberAt. Labels add up to a count from one: row label 0
  // and column label 2 mark the second character, whose number is 1.
  EXPECT_EQ(form.sgCustomFonts->item(0, 2)->text(), " 2");
  EXPECT_EQ(form.sgCustomFonts->item(1, 0)->text(), " 0");
  EXPECT_EQ(form.NumberAt(0, 2), -1);
  EXPECT_EQ(form.NumberAt(wide, 1), -1);
}

// The cell that shows number n (or would: an empty trailing cell) in a grid of c columns.
void SelectNumber(TfrmCustomFonts& form, int n) {
  const int data = form.sgCustomFonts->columnCount() - 1;
  // Reverses NumberAt. With 9 columns there are 8 for data, so number 5 lands in row 1, column 6.
  form.sgCustomFonts->setCurrentCell(n / data + 1, n % data + 1);
}

struct ResultCase {
  const char* name;
  int number;
  bool doubleClick;
  const char* button;
  int result;
  int index;
};

TEST_F(GlyphPicker, HandsOutOnlyNumbersOfCharacters) {
  const ResultCase cases[] = {
      {"OK on the fourth character", 3, false, "btnOKay", 1, 3},
      {"double click on the second", 1, true, nullptr, 1, 1},
      {"cancel", 1, false, "btnCancel", 2, -1},
      {"double click on an empty trailing cell", 5, true, "btnCancel", 2, -1},
      {"OK on an empty trailing cell", 5, false, "btnOKay", 2, -1},
  };
  for (const ResultCase& c : cases) {
    // The case is captured by reference, which works because the handler runs inside
    // SelectCustomGlyph, while the loop still holds it.
    WhenModal([&c](QWidget* widget) {
      auto* form = static_cast<TfrmCustomFonts*>(widget);
      SelectNumber(*form, c.number);
      if (c.doubleClick) form->sgCustomFontsDblClick();
      // An accepted double click has already closed the form. On an empty cell it stays open, and
      // that case needs btnCancel to end the dialog.
      if (c.button && form->isVisible()) Click(form, c.button);
    });
    // A value no case expects, so a call that left the index alone would be noticed. Without a
    // character the index must become -1, even after btnOKay.
    int index = 99;
    EXPECT_EQ(SelectCustomGlyph(index), c.result) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
}

}  // namespace
