#pragma once
// Data groups of the 2005 format built byte by byte, straight from the layout of the format and
// without the program's own writer: a golden group that holds every item kind and every kind of
// content, and large generated groups for measuring.

#include "ListGroupFixture.h"

#include <cstdint>
#include <string>

namespace fixtures {

// The files of one 2005 group under construction.
class TGroup2005Builder : public TListGroupBuilder {
 public:
  TGroup2005Builder(int minor, int32_t groupId);

  int Minor() const { return Header().MinorVersion; }
};

// The tag bytes a group of the minor version stores, with the group's own byte for bold (0x05 in
// place of 0x02) so that reading must map it; every other row carries its usual code.
std::string GoldenTagBytes(int minor);

// The group's own bold byte in the golden group's texts.
inline constexpr char kGoldenBold = '\x05';
inline constexpr int32_t kGoldenGroupId = 0x1234ABCD;

// The golden group: two articles (the second in volume 1 and deleted), a picture, a table, an
// advert and a page image with a page file and two article areas; a content with every section
// kind; value lists, index trees, a quantity array, links of every type, buttons, self-made
// characters and mark items. tests/dataaccess states what every field holds.
TGroup2005Builder GoldenGroup2005(int minor);

// A generated group of `articles` articles (in volumes of 1000) with plain paragraphs.
TGroup2005Builder LargeGroup2005(int articles);

}  // namespace fixtures
