#pragma once
// Data groups of the 2004 format built byte by byte from the layout of the format (no program
// writes it): a golden group that holds every item kind, every kind of section item, the list
// file's tables and a dictionary.

#include "ListGroupFixture.h"

#include <cstdint>
#include <string>

namespace fixtures {

// The files of one 2004 group under construction: record sizes 38, 75, 76, 46 and 55; pictures
// and page images in decimal volumes (PICT007.CNT), the other kinds in one file each.
class TGroup2004Builder : public TListGroupBuilder {
 public:
  explicit TGroup2004Builder(int32_t groupId);
};

// The record's date as the 2004 format splits it: u8 month, u8 day, and the u16 year elsewhere.
TBytes& MonthAndDay(TBytes& bytes, int month, int day);

inline constexpr int32_t kGolden2004GroupId = 0x20040001;
// The golden group's own control bytes: self-made characters and bold (the usual codes 0x01 and
// 0x02 are not the group's), and the field bytes of its indexed texts.
inline constexpr char kGolden2004Glyph = '\x1C';
inline constexpr char kGolden2004Bold = '\x1D';
inline constexpr uint8_t kGolden2004LeadTitle = 0x21, kGolden2004Title = 0x22,
                         kGolden2004Subtitle = 0x23, kGolden2004Prologue = 0x24,
                         kGolden2004Body = 0x25, kGolden2004Epilogue = 0x26;

// The 62 tag bytes of the golden group, in the 2004 order: the bytes above for their rows, the
// usual code for every other row.
std::string Golden2004TagBytes();

// The golden group: two articles (the second deleted), two pictures in volume 7 (a bitmap, and a
// JPEG picture whose thumbnail is a bitmap), a table, an advert and two page images (one with a
// page file of two blocks, one without); an article content with every kind of section item; the
// list file with skipped sections, value lists, trees, quantities, self-made characters, settings
// and mark items; and ARTICLE.DIC. tests/dataaccess states what every field holds.
TGroup2004Builder GoldenGroup2004(TBlockForm settingsForm = TBlockForm::Compressed);

}  // namespace fixtures
