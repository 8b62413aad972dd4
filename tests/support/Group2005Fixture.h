#pragma once
// Data groups of the 2005 format built byte by byte, straight from the layout of the format and
// without the program's own writer: a golden group that holds every item kind and every kind of
// content, and large generated groups for measuring.

#include "GroupFixtures.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fixtures {

// A stored paragraph: f32 width, f32 height, string text.
struct TStoredParagraph {
  float Width = 0;
  float Height = 1;
  std::string Text;
};

// Item numbers per kind, in kind order.
using TKindLists = std::array<std::vector<int32_t>, 5>;

// Value-list record of the list file: u16 name length, i32 value id, the name, five integer lists.
TBytes ValueRecord(int32_t id, const std::string& name, const TKindLists& kinds);
// Index-tree record: u8 node kind, u8 level, u16 caption length, the caption, five integer lists.
TBytes TreeRecord(uint8_t kind, uint8_t level, const std::string& caption, const TKindLists& kinds);

// i32 count, then the paragraphs.
TBytes StoredParagraphs(const std::vector<TStoredParagraph>& paragraphs);
TBytes StoredParagraph(const TStoredParagraph& paragraph);

// The files of one 2005 group under construction.
class TGroup2005Builder {
 public:
  TGroup2005Builder(int minor, int32_t groupId);

  int Minor() const { return header_.MinorVersion; }
  const THeaderFields& Header() const { return header_; }

  // Content volume `volume` of a kind (created on first use).
  TGroupFile& Volume(int kind, int volume);
  // Appends a record (exactly the kind's record size) to the kind's index file.
  void AddRecord(int kind, const TBytes& record);
  void AddDeleted(int kind, int32_t item);
  // A kind whose index file is not written at all.
  void OmitIndexFile(int kind) { omitted_[kind] = true; }

  // The list file: blocks appended before the settings block, and directory entries.
  TGroupFile& ListFile() { return list_; }
  void AddListSection(uint16_t key, const std::string& payload,
                      TBlockForm form = TBlockForm::Compressed);
  // What the settings block holds besides the directory.
  std::vector<std::string> HalfGlyphs;  // 16 bytes each
  std::vector<std::string> FullGlyphs;  // 32 bytes each
  std::string SettingsLine;
  std::string TagBytes;                 // one per row of the minor version's tag order
  std::vector<std::string> MarkItems;
  TBlockForm SettingsForm = TBlockForm::Compressed;

  // Writes every file into the folder.
  void WriteTo(const TScratchFolder& folder) const;
  // The bytes of each file as WriteTo writes them, by file name.
  std::map<std::string, std::string> Files() const;

 private:
  THeaderFields header_;
  std::array<std::vector<std::string>, 5> records_;
  std::array<std::vector<int32_t>, 5> deleted_;
  std::array<bool, 5> omitted_{};
  std::map<std::pair<int, int>, TGroupFile> volumes_;
  TGroupFile list_;
  std::vector<std::pair<uint16_t, TEntry>> directory_;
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

// Small pictures for the picture, thumbnail and button blocks.
std::string SampleBitmap(int width, int height);  // BMP
std::string SampleJpeg(int width, int height);

}  // namespace fixtures
