#pragma once
// Pieces of data groups whose list file keeps its settings block at its end (the 2004 and 2005
// formats): stored paragraphs and section items as those formats and the oldest one keep them,
// list-file records, and a builder of the index files, the volumes and the list file.

#include "GroupFixtures.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

// A stored paragraph: width, height (f32, or i32 in the oldest format), string text.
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

// Section items: u8 kind, u8 style, then the item's data.
TBytes SectionItem(uint8_t kind, uint8_t style);
TBytes ParagraphItem(uint8_t kind, uint8_t style, const TStoredParagraph& paragraph);
TBytes NumberItem(uint8_t kind, uint8_t style, int32_t number);

// An entry: i32 offset, i32 signed size.
TBytes& AppendEntry(TBytes& bytes, const TEntry& entry);
inline constexpr TEntry kNoBlock{-1, 0};

// The files of a group with index files, volumes and a list file under construction.
class TListGroupBuilder {
 public:
  TListGroupBuilder(const THeaderFields& header, TItemFiles::TFormat format);

  const THeaderFields& Header() const { return header_; }

  // Content volume `volume` of a kind (created on first use).
  TGroupFile& Volume(int kind, int volume) { return items_.Volume(kind, volume); }
  // Appends a record (exactly the kind's record size) to the kind's index file.
  void AddRecord(int kind, const TBytes& record) { items_.AddRecord(kind, record); }
  void AddDeleted(int kind, int32_t item) { items_.AddDeleted(kind, item); }
  // A kind whose index file is not written at all.
  void OmitIndexFile(int kind) { items_.OmitIndexFile(kind); }
  // A further file of the group (a dictionary).
  void AddFile(const std::string& name, std::string bytes) { extra_[name] = std::move(bytes); }

  // The list file: blocks appended before the settings block, and directory entries.
  TGroupFile& ListFile() { return list_; }
  void AddListSection(uint16_t key, const std::string& payload,
                      TBlockForm form = TBlockForm::Compressed);
  // What the settings block holds besides the directory: the glyph sets, what the format keeps
  // between them and the directory, the settings line, the tag bytes, the mark items.
  std::vector<std::string> HalfGlyphs;  // 16 bytes each
  std::vector<std::string> FullGlyphs;  // 32 bytes each
  std::string AfterGlyphs;
  std::string SettingsLine;
  std::string TagBytes;
  std::vector<std::string> MarkItems;
  TBlockForm SettingsForm = TBlockForm::Compressed;

  // Writes every file into the folder.
  void WriteTo(const TScratchFolder& folder) const;
  // The bytes of each file as WriteTo writes them, by file name.
  std::map<std::string, std::string> Files() const;

 private:
  THeaderFields header_;
  TItemFiles items_;
  TGroupFile list_;
  std::vector<std::pair<uint16_t, TEntry>> directory_;
  std::map<std::string, std::string> extra_;
};

// Small pictures for the picture, thumbnail and button blocks.
std::string SampleBitmap(int width, int height);  // BMP
std::string SampleJpeg(int width, int height);

}  // namespace fixtures
