#pragma once
// TDataServer: the abstract reader of one data group (a folder with the index, content and
// dictionary files of a span of issues and one list file). Everything the rest of the program
// asks of a group goes through its virtual operations; the format readers (TData2005 and the
// older formats) fill them in. Tables load on first request and stay until Clear.
//
// No operation throws to its caller or shows anything: a failure is a false, empty or zero result,
// and a read operation empties its outputs before it reads, so that a failure leaves them empty.

#include "dataaccess/MarkupText.h"
#include "foundation/Compress.h"
#include "foundation/CountedLists.h"
#include "foundation/MyStreams.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

inline constexpr int PrefixLetterCount = 25;  // A..Y

// Value id of a whole-number summary item (期号, 总期号, 版号, 条号): bits 0-23 the number,
// bits 24-29 the prefix letter (1 = A .. 25 = Y, 0 none), bit 30 the Z flag.
using TPackedNumber = int32_t;
// Value id of a date: bits 0-4 day, 5-9 month, 10-23 year, 24-29 the prefix letter of the
// item's issue number.
using TDateValueId = int32_t;

// A section of the list file: u16 key (a summary item's field number, 0xFFFF the link table,
// 0xFFFE the button table) and the section's content block.
struct TListDirEntry {
  uint16_t Key = 0;
  TBlockEntry Block;
};

// An in-text button: the size of its picture in pixels, the picture's block in the list file and
// its file-type code. In marked-up text a button is Width / Height character units wide.
struct TButtonInfo {
  uint16_t Width = 0;
  uint16_t Height = 0;
  TBlockEntry Block;
  uint8_t FormatCode = 0;
};

// A link target of the group. LinkType 1: item LinkKind number Target.Offset, Text the words to
// locate; 2: an item of LinkKind found by the tree path in Text (optionally ", words"); 3: a note
// whose content sections are the list-file block Target; 4: a web page named by Text; 5: a file or
// address for the system shell, named by Text.
struct TArticleLink {
  std::string Text;
  TBlockEntry Target;
  uint8_t LinkType = 0;
  uint8_t LinkKind = 0;
};

// One deleted item of a kind: (item number, -1), kept ascending by item number.
struct TDeletedItem {
  int32_t ItemNumber = 0;
  int32_t Flag = -1;
};
using TArticleDeletedList = std::vector<TDeletedItem>;

// Lead title (引题), title (标题), subtitle (副题) of an item.
using TTitleSections = std::array<TParagraphSections, 3>;

using TPrefixMarkList = std::array<std::string, PrefixLetterCount>;

// The memory mapping of one file. The bytes asked for start at View + ViewOffset; one mapping
// holds one view at a time, and mapping another region drops the previous one. The file and the
// view are released when the mapping goes (or by CloseFileMapping).
struct TFileMapping {
  uint8_t* View = nullptr;
  int64_t ViewOffset = 0;  // how far the requested offset lies after the start of the view
  int64_t ViewLength = 0;  // bytes mapped from View, ViewOffset included
  int Handle = -1;         // the open file
  int64_t FileSize = 0;
  uint8_t Mode = 0;        // 0 read-only, 1 read-write
  std::string FileName;    // GBK

  TFileMapping() = default;
  TFileMapping(const TFileMapping&) = delete;
  TFileMapping& operator=(const TFileMapping&) = delete;
  ~TFileMapping();
};

// Views start at multiples of this (the system's page size).
int64_t MappingGranularity();
// Maps size bytes of the file from offset (size 0: up to the end of the file). False, with the
// mapping closed, when the file is missing, the region lies outside the file or mapping fails.
bool MapFileView(TFileMapping& mapping, int64_t offset, int64_t size);
void CloseFileMapping(TFileMapping& mapping);

class TDataServer;
// A reader class: makes a new, unopened reader of one format.
using TDataServerClass = std::unique_ptr<TDataServer> (*)();

class TDataServer {
 public:
  TDataServer();
  virtual ~TDataServer();
  TDataServer(const TDataServer&) = delete;
  TDataServer& operator=(const TDataServer&) = delete;

  // ---- Virtual operations ---------------------------------------------------------------------
  // In their fixed order. The hit-marking operations (one per summary-item type), the full-text
  // operations (character variants, dictionary directory, segments, postings) and the export of
  // page files join this list, in their places, with the units that implement them.
  virtual bool LoadArticleLinks();
  virtual bool LoadButtonInfos();
  // Binds the reader to a folder (stored with a trailing separator).
  virtual void Open(const std::string& folder);
  virtual bool LoadValueList(int item);
  virtual bool LoadIndexTree(int item);
  virtual bool LoadNumberArrays(int item);
  // 0 for a kind without an index file.
  virtual int32_t GetRecordCount(TArticleState kind);
  virtual bool ReadFormatIndex(int32_t n, TFormatIndex& index) = 0;
  virtual bool ReadAdvertIndex(int32_t n, TAdvertIndex& index, TTitleSections& titles) = 0;
  virtual bool ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) = 0;
  // caption, when given, receives the item's caption sections; otherwise they are not read.
  virtual bool ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                              TSectionList* caption) = 0;
  virtual bool ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                                TSectionList* caption) = 0;
  // The reader class of this instance (its virtual constructor).
  virtual TDataServerClass Class() const = 0;
  // Drops every loaded table; forgetFolder also forgets the folder.
  virtual void Clear(bool forgetFolder);
  // The name of file id 0..15 (kind k: 3k index, 3k + 1 content, 3k + 2 dictionary; 15 the list
  // file); content and dictionary names are patterns with a volume placeholder.
  virtual std::string GetFileName(int fileId) const = 0;
  virtual void RestoreItems(TArticleState kind, const TIntegerList& items);
  virtual void DeleteItems(TArticleState kind, const TIntegerList& items);
  // Record n is readable; with body, its content (text, picture, table or page file) is there too.
  virtual bool HasContent(TArticleState kind, int32_t n, bool body);
  virtual bool GetTableData(int32_t n, TByteList& data);
  virtual bool GetButtonImage(int32_t n, QImage& graphic);
  virtual bool GetButtonData(int32_t n, TByteList& data);
  virtual bool GetFormatImage(int32_t n, QImage& graphic);
  virtual bool GetFormatData(int32_t n, TByteList& data);
  virtual bool GetPictureImage(int32_t n, QImage& graphic);
  virtual bool GetPictureData(int32_t n, TByteList& data);
  // The content sections of link n (a note).
  virtual bool LoadLinkContent(int32_t link, TSectionList& sections);
  virtual bool GetThumbnail(TArticleState kind, int32_t n, QImage& graphic);
  virtual bool GetThumbnailData(TArticleState kind, int32_t n, TByteList& data);
  // catalogue, when given, receives a tree of the content's catalogue headings (or none).
  virtual bool LoadAdvertContent(int32_t n, TContentSections& sections,
                                 TIndexTreeNode** catalogue) = 0;
  virtual bool LoadArticleContent(int32_t n, TContentSections& sections,
                                  TIndexTreeNode** catalogue) = 0;

  // ---- Tables, loaded on first request ---------------------------------------------------------
  // item is a summary-item row 1..37; other rows give none.
  TItemIndexStrings* GetValueList(int item);      // items of type 4 and 5
  TIndexTreeNode* GetIndexTree(int item);         // items of type 1, 2 and 3
  std::array<TIntegerList, ItemKindCount>* GetNumberArrays(int item);  // items of type 6
  const std::vector<TArticleLink>& GetArticleLinks();
  const std::vector<TButtonInfo>& GetButtonInfos();
  // Replace an item's list or tree and hand the old one to the caller (the start-up catalogue
  // takes the loaded ones over this way).
  std::unique_ptr<TItemIndexStrings> SetValueList(int item, std::unique_ptr<TItemIndexStrings> list);
  TIndexTreeNode* SetIndexTree(int item, TIndexTreeNode* root);
  // The name of the value whose id is valueId; empty when there is none.
  std::string GetListValueName(int item, int32_t valueId);

  // Self-made characters: n counts within its own set; empty when out of range.
  std::span<const uint8_t> GetDBCGlyph(int n) const;
  std::span<const uint8_t> GetSBCGlyph(int n) const;
  // Glyph counts and button widths, for measuring marked-up text of this group.
  const TMarkupUnits& MarkupUnits();

  const TDataFileHeader& GetGroupHeader() const { return Header; }
  static std::string ListFileName() { return "LIST.CNT"; }
  // The prefix mark of letter 'A'..'Y'; empty for any other.
  std::string GetPrefixMark(char letter) const;

  // ---- Dates and keys ----------------------------------------------------------------------------
  std::string FormatDate(TPackedDate date) const;
  std::string FormatDateValue(TDateValueId id) const;
  TDateValueId MakeDateValue(TPackedDate date, int32_t other) const;
  std::string DateToKey(TPackedDate date) const;
  std::string NumberToKey(TPackedNumber value) const;
  // Read the year or month of a compact date key at the 1-based position, which moves on by the
  // key width.
  int ReadKeyYear(const std::string& key, int& position) const;
  int ReadKeyMonth(const std::string& key, int& position) const;
  std::string GetFirstDate();
  std::string GetLastDate();
  // Translates a value id lettered by the catalogue's prefix marks into this group's lettering.
  int32_t MapPrefixLetter(int32_t value, const TPrefixMarkList& catalogueMarks) const;

  // ---- Files and texts -------------------------------------------------------------------------
  // Opens a file of the group for reading (name looked up without regard to case) and reads its
  // header. The first file that opens fixes the group header; every later file must repeat it
  // exactly, or it is treated as missing. The stream stands after the header.
  std::unique_ptr<TRecordStream> OpenGroupFile(const std::string& name, int32_t recordSize);
  // The path of a group file as it lies in the folder (GBK); empty when there is no such file.
  std::string FindGroupFile(const std::string& name);
  // u16 half-width count, u16 full-width count, then the 16- and 32-byte bitmaps.
  bool ReadGlyphSets(TStream& stream);
  // The group's own control bytes of the inline marks replaced by the fixed codes.
  std::string MapGroupTags(const std::string& text) const;

  // ---- State -------------------------------------------------------------------------------------
  std::string Folder;  // with a trailing separator; GBK
  uint8_t Modified = 0;  // the deleted-item lists changed
  TDataFileHeader Header;  // GroupId -1: none read yet
  std::array<uint8_t, TagCount> TagCodes{};  // the group's byte per TagTable row; 0 none
  std::vector<TMarkItemInfo> MarkItems;
  std::array<std::unique_ptr<TItemIndexStrings>, IndexedItemCount> ValueLists;
  std::array<TIndexTreeNode*, IndexedItemCount> IndexTrees{};  // owned
  std::array<int32_t, ItemKindCount> RecordCounts{};
  std::array<std::array<TIntegerList, ItemKindCount>, IndexedItemCount> QuantityArrays;
  std::vector<TButtonInfo> ButtonInfos;
  std::vector<TArticleLink> ArticleLinks;
  std::vector<TListDirEntry> ListDirectory;
  std::vector<std::vector<uint8_t>> HalfGlyphs;  // 16 bytes each: 8 x 16 pixels
  std::vector<std::vector<uint8_t>> FullGlyphs;  // 32 bytes each: 16 x 16 pixels
  uint16_t NumberKeyWidth = 2;
  uint8_t YearKeyWidth = 4;
  uint8_t MonthKeyWidth = 2;
  TPrefixMarkList PrefixMarks;
  std::string YearFormat, MonthFormat, DayFormat, PageUnit;
  std::array<TArticleDeletedList, ItemKindCount> DeletedItems;
  uint16_t FileMask = 0;

 protected:
  // Puts the date formats and the page unit back to their defaults.
  void ResetDateFormats();
  // The directory entry of a key; nullptr when the list file has none.
  const TListDirEntry* FindListSection(uint16_t key) const;

 private:
  static bool ValidItem(int item) { return item >= 1 && item <= IndexedItemCount; }
  void FreeTables();

  std::map<std::string, std::string> folderNames_;  // upper-cased name -> name as stored
  bool folderListed_ = false;
  std::array<std::unordered_map<int32_t, size_t>, IndexedItemCount> valueIndex_;
  TMarkupUnits markupUnits_;
  bool markupUnitsReady_ = false;
};

// A format string from a data group that names exactly one whole number (%d, with an optional
// flag, width and precision of at most two digits each); other text and "%%" may stand around it.
bool IsGroupNumberFormat(std::string_view format);
