#pragma once
// TDataUpgrader turns the data of an older edition of the publication into one new data group of
// the 2005 format. It owns the group's writer (TDataMaker) and feeds it article by article; each
// edition's converter (Cobalt1998 ... QuillUpgrader) only opens its old files and reads them
// through the virtual operations below. The driver:
//
//   auto upgrader = cls.Create(edition, kinds, properties, source, target, writer);   // opens both sides
//   for kinds 0..4: total += upgrader->GetItemCount(kind);
//   for i < GetItemCount(0): upgrader->ConvertArticle(i);   (pictures and tables go with their article)
//   for i < GetItemCount(4): upgrader->ConvertPageImage(i);
//   upgrader->FinishList(); for kinds 0..4: upgrader->FinishKind(kind);
//
// Runs on one worker thread; the converter, its files and its writer belong to that thread. What it
// reads of the program's state comes with the writer's settings, taken on the interface thread.

#include "production/DataMaker.h"
#include "production/GroupProperties.h"
#include "foundation/Tools.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A picture an old edition stores: its decoded image (for size and colours) and its file bytes,
// stored unchanged in the new group.
struct TOldGraphic {
  QImage Image;
  TByteList Bytes;
  uint8_t FormatCode = 0;  // the file-type code: 1 bitmap, 2 JPEG
};

// TagTable rows of the inline marks the conversion of old text knows.
namespace upgrade_tags {
inline constexpr int kFirstInline = 65, kLastInline = 80;
inline constexpr int kGlyph = 65, kBoundary = 68, kFraction = 70, kFirstToggle = 70, kLastToggle = 79;
}  // namespace upgrade_tags

// Packed page value: bits 0-23 the number, 24-29 the prefix letter (1 = A .. 25 = Y), 30 the
// centre-fold flag.
inline constexpr TBitFieldDesc kPageNumberBits{0, 0x00FFFFFFu};
inline constexpr TBitFieldDesc kPageLetterBits{24, 0x3F000000u};
inline constexpr TBitFieldDesc kPageFoldBits{30, 0x40000000u};

class TDataUpgrader {
public:
  virtual ~TDataUpgrader();
  TDataUpgrader(const TDataUpgrader&) = delete;
  TDataUpgrader& operator=(const TDataUpgrader&) = delete;

  // Number of source items of a kind (0 articles, 1 pictures; 0 for the others).
  virtual int32_t GetItemCount(int kind) = 0;
  // Converts old article i with its pictures and tables: 1 + the pictures and tables written with
  // it, or 1 when the article could not be read or written.
  int32_t ConvertArticle(int32_t i);
  // Converts page image i; no old edition has page images.
  bool ConvertPageImage(int32_t i);
  bool FinishList();
  bool FinishKind(TArticleState kind, const TMakerProgress& progress = {});

  // Glyph references, control codes and inline marks of an old text in the new markup.
  std::string ConvertOldText(const std::string& old);
  // The caption of a numbered value the writer asks for (its OnValueCaption).
  void ValueCaption(int item, int32_t number, std::string& caption) const;
  std::string PageCaption(uint32_t page) const;

  // Category tree file (zlib over records of u8 kind, u8 level, u16 caption length, caption): the
  // nodes go into the writer's 分类 tree, each below the node before it, or after the ancestor
  // of its level when the node before is a leaf (kind 3). False when the file cannot be read.
  bool LoadCategoryTree(const std::string& fileName);

  TDataMaker& Writer() { return *Maker; }

  // What the conversion so far could not take over from the source: articles whose records or
  // texts cannot be read, and pictures and tables that articles show but that cannot be loaded
  // (their places hold kind-9 sections).
  struct TLosses {
    int32_t Articles = 0;
    int32_t Graphics = 0;
  };
  const TLosses& Losses() const { return Lost; }

  uint16_t Edition = 0;       // edition year, or the magazine's disk number
  std::string SourceFolder;   // GBK, ending in a separator

protected:
  // Creates the writer and opens the output; `Opened` tells whether that worked.
  TDataUpgrader(uint16_t edition, TKindSet kinds, const TGroupProperties* properties,
                const std::string& sourceFolder, const std::string& targetFolder, const TMakerSettings& writer);

  // Opens the old files, sets the writer's marks and captions, loads glyphs and value lists.
  virtual void OpenSource() = 0;
  // The new control byte for an old one below 32.
  virtual uint8_t MapControlCode(uint8_t old) const = 0;
  // Loads the picture or table that a reference section names (its record holds the old number
  // in PictureNo): a picture into graphic, a stored table into table with the section's kind made
  // skLineTable. False when it cannot be loaded.
  virtual bool ReadGraphic(TOldGraphic& graphic, TByteList& table, TSectionItem& section) = 0;
  virtual bool ReadPageImage(int32_t i, TFormatIndex& index, TOldGraphic& graphic, std::string& text);
  // Reads old article i into the record, the three content lists and the titles; adds the byte
  // length of every stored paragraph and cell to index.ZiShu.
  virtual bool ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content,
                           TTitleSections& titles) = 0;
  // What ReadArticle returns for a record that it reads but that belongs to another edition, and
  // ReadGraphic for one that holds no graphic: such a record is left out on purpose and is no
  // loss.
  bool LeaveOut() {
    LeftOut = true;
    return false;
  }
  // The glyph reference that starts at the marker at p (0-based); p ends on its closing marker.
  virtual void ConvertGlyphRef(std::string& text, size_t& p);

  // Helpers for the converters.
  // The old file (relative to SourceFolder, "\" or "/" between folders) opened for reading;
  // none when it is missing or cannot be opened.
  std::unique_ptr<TRecordStream> OpenOldRecordFile(const std::string& name, int32_t recordSize) const;
  // The bytes [offset, offset + length) of an old file; false when the range is empty or does not
  // lie inside the file (nothing is allocated then).
  static bool ReadOldRange(TStream& stream, int64_t offset, int64_t length, TByteList& bytes);
  // An old content block at the offset (0 included: old files have no header) with its signed
  // size; false when it lies outside the file or does not decode.
  static bool ReadOldBlock(TStream& stream, int64_t offset, int32_t size, TBufferStream& buffer);
  // Reads the glyph tables: u16 half-width count, u16 full-width count, 16-byte then 32-byte
  // bitmaps. Every half-width glyph is registered with the writer at once, so that the numbers of
  // the full-width ones (written after all half-width ones) are final. False on a short read.
  bool LoadGlyphTables(TStream& stream);
  // Splits at ASCII blanks and adds each word as a value of the item, its id into the list.
  void AddKeywords(int item, const std::string& text, TIntegerList& list);
  // Adds a converted name of a value list and remembers the id it got: the old files refer to
  // their values by position, and two equal names share one id in the new group.
  void AddNumberedName(int item, const std::string& name);
  // The ids of old value numbers of an item; numbers without a name are dropped.
  TIntegerList MapNumbered(int item, const TIntegerList& numbers) const;
  // The decimal number of a glyph reference as a markup glyph number; -1 beyond both tables.
  int32_t HalfWidthGlyphNumber(int64_t index);
  int32_t FullWidthGlyphNumber(int64_t index);
  // Replaces the digits of the reference between the markers at start - 1 and p by the new
  // number, or both markers by blanks when it is -1.
  static void ReplaceGlyphDigits(std::string& text, size_t start, size_t& p, int32_t number);
  // Scans a reference from the marker at p: its value (-1 when the digits overflow or no closing
  // marker follows), the raw closing byte; p ends on the closing marker or at the end.
  int64_t ScanGlyphRef(std::string& text, size_t& p, uint8_t* closing);

  std::unique_ptr<TDataMaker> Maker;
  bool Opened = false;
  std::vector<std::array<uint8_t, 16>> DbcGlyphs;  // half-width, 16-byte bitmaps
  std::vector<std::array<uint8_t, 32>> SbcGlyphs;  // full-width, 32-byte bitmaps
  std::array<TIntegerList, IndexedItemCount> NumberedIds;  // old value number -> id, by row - 1

  template <typename T>
  friend std::unique_ptr<TDataUpgrader> CreateUpgrader(uint16_t, TKindSet, const TGroupProperties*,
                                                       const std::string&, const std::string&,
                                                       const TMakerSettings&);

private:
  TLosses Lost;
  bool LeftOut = false;

  bool ConvertGraphic(int32_t articleNo, TArticleIndex& article, TSectionItem& section,
                      int32_t& pictureCounter, TTableImageList& tables);
  static uint32_t TableTextLength(const TByteList& table);
};

// Makes a converter and opens its source; none when the output cannot be written.
template <typename T>
std::unique_ptr<TDataUpgrader> CreateUpgrader(uint16_t edition, TKindSet kinds,
                                              const TGroupProperties* properties,
                                              const std::string& source, const std::string& target,
                                              const TMakerSettings& writer) {
  std::unique_ptr<TDataUpgrader> upgrader(new T(edition, kinds, properties, source, target, writer));
  if (!upgrader->Opened) return nullptr;
  upgrader->OpenSource();
  return upgrader;
}

// A converter class: how to make one and whether a folder holds what it needs.
struct TUpgraderClass {
  const char* Name;  // TCobalt1998 ...
  std::unique_ptr<TDataUpgrader> (*Create)(uint16_t edition, TKindSet kinds,
                                           const TGroupProperties* properties,
                                           const std::string& source, const std::string& target,
                                           const TMakerSettings& writer);
  bool (*CheckSource)(uint16_t edition, const std::string& folder);
};

// Whether every file and then every folder exists under the folder (GBK names relative to it,
// matched without regard to case).
bool SourceFilesExist(const std::string& folder, const std::vector<std::string>& files,
                      const std::vector<std::string>& folders);
// The local path of an old file or folder: each part of the relative name is matched without regard
// to the case of ASCII letters (old discs are read with either case); the name as given when
// nothing matches.
std::string OldFilePath(const std::string& folder, const std::string& relative);
