#pragma once
// TDataServer: the abstract reader of one data group (a folder with the index, content and
// dictionary files of a span of issues and one list file). Everything the rest of the program
// asks of a group goes through its virtual operations; the format readers (TData2005 and the
// older formats) fill them in. Tables load on first request and stay until Clear.
//
// No operation throws to its caller or shows anything: a failure is a false, empty or zero result,
// and a read operation empties its outputs before it reads, so that a failure leaves them empty.

#include "dataaccess/DictionaryFormat.h"
#include "dataaccess/MarkupText.h"
#include "dataaccess/PairIndex.h"
#include "foundation/Compress.h"
#include "foundation/CountedLists.h"
#include "foundation/MyStreams.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QImage>
#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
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
  bool operator==(const TButtonInfo&) const = default;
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
  bool operator==(const TArticleLink&) const = default;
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

// ---- Full-text dictionaries --------------------------------------------------------------------
// The file layout and the character codes are in DictionaryFormat.h.

// A character's code followed by the codes of its variants.
using TWordList = std::vector<uint16_t>;

// What a full-text lookup takes from the search that runs it, once, when it starts: whether letters
// match in either case and characters in either width (the search list's IgnoreCase and
// IgnoreWidth, which the search took from the settings when it was made), and where a dictionary
// volume that cannot be searched is reported. The lookup reads no setting while it runs, so a
// worker's search never meets a change made on the interface thread.
struct TFullTextOptions {
  bool IgnoreCase = false;
  bool IgnoreWidth = false;
  // Told of a damaged or missing dictionary volume once (GBK text); none: the program's log.
  std::function<void(const std::string& message)> Report;
  // Characters whose dictionary blocks hold at least this many bytes are looked up in pairs through
  // a volume's pair index once it is ready (PairIndex.h); 0: never.
  uint32_t PairIndexBlockBytes = pairindex::kCommonBlockBytes;
  // The hit counts of records that the terms leave unselected are never looked at (nothing joins
  // them by OR or XOR later): a term joined by AND is then matched only at the records still
  // selected.
  bool OnlySelectedCounts = false;
};
TFullTextOptions FullTextOptionsOf(const TSearchList& search);

// Whether a join by the operator (numbered as the search's logic operators) can select again what
// an earlier set left unselected, with the hits it counted there: OR and XOR, negated or not.
inline bool JoinsByOrOrXor(uint8_t op) { return op == 1 || op == 2 || op == 4 || op == 5; }

// The positions of one posting record that a search looks at, each field-tagged:
// field code << 24 | high byte << 16 | low word.
struct TSearchData {
  uint32_t RecordNumber = 0;
  std::vector<uint32_t> Positions;
};

struct TDictionarySegment {
  uint8_t FieldCode = 0;
  uint8_t HighByte = 0;
  std::vector<uint16_t> Positions;  // in order of arrival
};
using TDictionarySegments = std::vector<TDictionarySegment>;

// Adds a position to the segment of (field, high), inserting that segment where it keeps the
// segments sorted by field and then high byte; returns the segment's index.
int AddSegmentPosition(uint8_t field, uint8_t high, uint16_t position, TDictionarySegments& segments);

// ---- Hit marking ------------------------------------------------------------------------------

// One part of a search term: a literal and the number of wildcard positions before it (a blank
// in the term is one position, a full-width blank two).
struct TWildcardContent {
  std::string Text;
  int32_t Gap = 0;
  int32_t End = 0;  // working value of FindWildcardMatch: 1-based position after the part's match
};
using TWildcardContents = std::vector<TWildcardContent>;

class TDataServer;
struct TFullTextLookups;

// Splits a search term into parts: runs of Chinese characters (with the symbols of the A1 row)
// stay together, each letter, digit or sign (half- or full-width) stands alone so that it can
// match its variants, blanks become gaps. A self-made character in query form becomes its stored
// form in `group` (dropped when the group lacks it, or when there is no group).
void ParseWildcardTerm(const std::string& term, TWildcardContents& contents, const TDataServer* group);
// The same against the calling thread's current group.
void ParseWildcardTerm(const std::string& term, TWildcardContents& contents);

// The 1-based position of the next match of a parsed term in text at or after `from`; 0 when
// there is none. Every part must sit exactly its gap after the previous one, at character
// boundaries; the match ends before contents.back().End.
int FindWildcardMatch(const std::string& text, TWildcardContents& contents, bool ignoreCase,
                      bool ignoreWidth, int from);

// The part itself, then its case and width variants (only a part of one character has any).
void GetTermVariants(const std::string& part, bool ignoreCase, bool ignoreWidth, TTextStrList& texts);

// Adds a hit range to a list sorted by Start, merging it into the first range that reaches it.
void AddHitRange(int32_t start, int32_t length, uint8_t mark, TPointList& list);
// Removes the ranges that lie wholly inside (start, length).
void RemoveHitsInRange(int32_t start, int32_t length, TPointList& list);

// ---- Item fields ------------------------------------------------------------------------------

// In a value-id set the entries of the tree-valued items (分类, 地区, 广告分类) hold the item's
// text, one byte per element, in place of value ids.
void SetTreeValueText(TIntegerList& entry, const std::string& text);
std::string TreeValueText(const TIntegerList& entry);

// "n次　m字": the note count and the characters of an item's notes; empty without notes.
std::string FormatNotesSummary(TArticleState kind, int32_t groupId, int32_t n);

// The texts of the paragraphs joined with the item's separator; hits, when given, receives every
// paragraph's hit ranges moved to their place in the joined text.
std::string JoinFieldValues(int item, const TParagraphSections& values, TPointList* hits);

// ---- Thumbnails and page files -------------------------------------------------------------------

// Every thumbnail fits this box; a smaller graphic keeps its size.
inline constexpr int ThumbnailBoxWidth = 84;
inline constexpr int ThumbnailBoxHeight = 120;

// The graphic fitted into the thumbnail box: with d = min(120 / height, 84 / width), a copy when
// d >= 1, otherwise scaled by d (ScaleBitmap). A null image for an empty graphic.
QImage FitThumbnail(const QImage& graphic);

// Stored tables are drawn by the renderer, a layer above this one. It installs its painter here at
// start-up (InstallTableThumbnailPainter, render/TableThumbnail.h); tests install a fake. Without
// a painter, tables get no thumbnail made from their data.
class TTablePainter {
 public:
  virtual ~TTablePainter() = default;
  // The table's width and height in table units, from its stored block; false for a block that
  // holds no table that can be drawn.
  virtual bool TableSize(std::span<const uint8_t> block, double& width, double& height) const = 0;
  // Draws the table onto bitmap with its top-left at origin, pixelsPerUnit pixels per table unit;
  // the drawn height in pixels, -1 when nothing was drawn.
  virtual int32_t DrawTable(QImage& bitmap, QPoint origin, double pixelsPerUnit,
                            std::span<const uint8_t> block) const = 0;
};
extern const TTablePainter* TableThumbnailPainter;

// The EditionFeatures element that writes highlight files beside page files (高亮).
inline constexpr int HighlightFileFeature = 27;

// Told when a reader first meets data of its group that cannot be read although the group's files
// say it is there (an index or content file cut short, a block that does not decode): the group's
// id (-1 when no header was read) and folder (GBK). Called on the thread that reads, once per reader
// and folder; the program names the group to the user. None: nobody is told.
extern std::function<void(int32_t groupId, const std::string& folder)> GroupDamageReport;

// A reader class: makes a new, unopened reader of one format.
using TDataServerClass = std::unique_ptr<TDataServer> (*)();

class TDataServer {
 public:
  TDataServer();
  virtual ~TDataServer();
  TDataServer(const TDataServer&) = delete;
  TDataServer& operator=(const TDataServer&) = delete;

  // ---- Virtual operations ---------------------------------------------------------------------
  // In their fixed order.
  virtual bool LoadArticleLinks();
  virtual bool LoadButtonInfos();
  // Binds the reader to a folder (stored with a trailing separator).
  virtual void Open(const std::string& folder);
  virtual bool LoadValueList(int item);
  virtual bool LoadIndexTree(int item);
  virtual bool LoadNumberArrays(int item);
  // 0 for a kind without an index file.
  virtual int32_t GetRecordCount(TArticleState kind);
  // The kind's index file is there but cannot be read: the kind then counts no records, which a
  // job that copies the group's items must not take for a kind without any.
  virtual bool IndexUnreadable(TArticleState kind);
  // The dictionary code of the character at the 0-based byte position of a search term, followed
  // by the codes of its case and width variants (as the options' switches allow); position moves
  // past the character. A character without a code (a self-made character this form cannot
  // code) adds none.
  virtual void GetCharVariants(const std::string& text, size_t& position, const TFullTextOptions& options,
                               TWordList& codes);
  virtual bool ReadFormatIndex(int32_t n, TFormatIndex& index) = 0;
  virtual bool ReadAdvertIndex(int32_t n, TAdvertIndex& index, TTitleSections& titles) = 0;
  virtual bool ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) = 0;
  // caption, when given, receives the item's caption sections; otherwise they are not read.
  virtual bool ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                              TSectionList* caption) = 0;
  virtual bool ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                                TSectionList* caption) = 0;
  // Hit marking, one operation per summary-item type: where the terms of a condition on `item`
  // occur in `text` (a shown text of that item, or body text), given the item's value ids (for
  // the tree-valued items, its tree text). Each term's occurrences are added to hits, those of a
  // negated term remove the hits inside them; the first range of a term carries its Mark, which
  // is then cleared.
  virtual void MarkQuantityHits(int item, const TIntegerList& ids, TNumSearchList& terms,
                                const std::string& text, TPointList& hits);  // type 6
  virtual void MarkNumberHits(int item, const TIntegerList& ids, TNumSearchList& terms,
                              const std::string& text, TPointList& hits);  // type 4
  virtual void MarkDateHits(int item, const TIntegerList& ids, TDateSearchList& terms,
                            const std::string& text, TPointList& hits);  // type 3
  virtual void MarkTextHits(int item, TStrSearchList& terms, const std::string& text,
                            bool ignoreCase, bool ignoreWidth, TPointList& hits);  // type 7
  virtual void MarkListHits(int item, const TIntegerList& ids, TListSearchList& terms,
                            const std::string& text, bool ignoreCase, bool ignoreWidth,
                            TPointList& hits);  // type 5
  virtual void MarkTreeHits(int item, const TIntegerList& ids, TTreeSearchList& terms,
                            const std::string& text, bool ignoreCase, bool ignoreWidth,
                            TPointList& hits);  // types 1 and 2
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
  // Copies the directory of the dictionary file that the mapping names and returns its entry
  // count; 0 and an empty list when the file or its directory cannot be mapped.
  virtual uint16_t LoadDictionary(TFileMapping& mapping, TDictionaryList& list);
  virtual bool GetThumbnail(TArticleState kind, int32_t n, QImage& graphic);
  virtual bool GetThumbnailData(TArticleState kind, int32_t n, TByteList& data);
  // Writes page n's page file (its PDF) as folder + name + ".PDF" and sets name; an empty name
  // tells the caller that no page file exists. fileName is a path without extension from the
  // caller: its folder part ("/" or "\" separated) names the folder, its last part the name; with
  // no folder part the work folder is used, and with an empty fileName the name is n in decimal.
  // A file that exists under that name is kept as it is and counts as written (nothing is read,
  // no highlight file is written). Otherwise the page file is copied one stored block at a time
  // and appears under its name only when whole; then, when the edition marks hits in page files
  // (HighlightFileFeature), the highlight file of search goes beside it (WriteHighlightFile).
  //
  // The base form only prepares, and every format's override calls it first: it sets name, and
  // creates the folder part of fileName with its parents, or, without one, deletes every "*.PDF"
  // and "*.XML" file of the work folder (not its sub-folders) so that the work folder holds the
  // shown page's files only. Without a work folder it deletes nothing. The base writes no file.
  virtual void ExportFormatFile(int32_t n, TSearchList* search, const std::string& fileName,
                                std::string& name);
  // Decodes the posting record at the 0-based position of view into segments whose field codes
  // are TagTable codes, and moves position past it. False when the record runs past the view.
  virtual bool DecodeSegments(std::span<const uint8_t> view, size_t& position,
                              TDictionarySegments& segments);
  // Decodes the posting record at position into field-tagged positions, keeping the segments of
  // the fields a search on `item` looks at, and moves position past it. False when the record
  // runs past the view; data then holds what was decoded.
  virtual bool DecodePostings(int item, std::span<const uint8_t> view, size_t& position,
                              TSearchData& data);
  // Whether a search on `item` looks at the positions that the dictionaries store for field code
  // `field` (DecodePostings and every lookup keep only those).
  virtual bool PostingFieldAccepted(int item, uint8_t field) const;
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
  // The number, within its set, of the self-made character whose bitmap a query form spells in
  // hexadecimal (16 bytes: half-width, 32: full-width, as fullWidth tells); -1 when the group
  // has no such character or the spelling is no bitmap.
  int FindGlyphByBitmap(std::string_view hexBitmap, bool& fullWidth) const;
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
  // exactly, or it is treated as missing. A header that is not of this reader's format
  // (HeaderOfFormat) is treated as missing too. The stream stands after the header.
  std::unique_ptr<TRecordStream> OpenGroupFile(const std::string& name, int32_t recordSize);
  virtual bool HeaderOfFormat(const TDataFileHeader& header) const;
  // The path of a group file as it lies in the folder (GBK); empty when there is no such file.
  std::string FindGroupFile(const std::string& name);
  // u16 half-width count, u16 full-width count, then the 16- and 32-byte bitmaps.
  bool ReadGlyphSets(TStream& stream);
  // The group's own control bytes of the inline marks replaced by the fixed codes.
  std::string MapGroupTags(const std::string& text) const;

  // ---- Item fields -------------------------------------------------------------------------------
  // Item n of a kind read into its record and, when texts is given, into the display texts of the
  // 37 summary items (by row - 1). Both are emptied first and stay empty when the record cannot be
  // read. Pictures and tables also give their caption sections when asked.
  bool LoadArticleFields(int32_t n, TArticleIndex* index, TGaiYaoSections* texts);
  bool LoadPictureFields(int32_t n, TPictureIndex* index, TGaiYaoSections* texts, TSectionList* caption);
  bool LoadTableFields(int32_t n, TTableIndex* index, TGaiYaoSections* texts, TSectionList* caption);
  bool LoadAdvertFields(int32_t n, TAdvertIndex* index, TGaiYaoSections* texts);
  bool LoadFormatFields(int32_t n, TFormatIndex* index, TGaiYaoSections* texts);

  // The value ids of a record, by summary item (see SetTreeValueText for the tree-valued items).
  void GetArticleValueIds(const TArticleIndex& record, TGaiYaoItemValues& ids) const;
  void GetPictureValueIds(const TPictureIndex& record, TGaiYaoItemValues& ids) const;
  void GetTableValueIds(const TTableIndex& record, TGaiYaoItemValues& ids) const;
  void GetAdvertValueIds(const TAdvertIndex& record, TGaiYaoItemValues& ids) const;
  void GetFormatValueIds(const TFormatIndex& record, TGaiYaoItemValues& ids) const;

  // The names of the values, joined with the item's separator; for a whole-number item a run of
  // consecutive numbers is shown as its first and "到" its last.
  std::string JoinValueNames(int item, const TIntegerList& ids);
  // Item 36 gets the custom topics that hold item n of the kind in the group, item 37 the summary
  // of its notes.
  void AddTopicAndNoteTexts(TArticleState kind, int32_t groupId, int32_t n, TGaiYaoSections& texts);

  // ---- Hit marking -----------------------------------------------------------------------------
  // The hits of a search in one text of summary item `item` (0: body text); with reset, hits is
  // emptied first. A condition applies to its own item, a full-text condition also to the
  // search's FullTextItems, and the conditions of the start-up configuration's BodyHighlightItems
  // also to body text.
  void MarkItemHits(int item, const TGaiYaoItemValues& ids, TSearchList* search,
                    const std::string& text, bool reset, TPointList& hits);
  // The hits of a search in every shown text of an item: its summary texts (the three titles
  // count as 标题) and every text of its content sections. A ruled table records the search for
  // the drawing of its cells.
  void MarkContentHits(const TGaiYaoItemValues& ids, TSearchList* search, TGaiYaoSections* texts,
                       TSectionList* prologue, TSectionList* body, TSectionList* epilogue);

  // ---- Thumbnails and highlight files ---------------------------------------------------------
  // The thumbnail of item n of kind 1 (picture), 2 (table) or 4 (page image): the one the group
  // stores; without one, by the settings' ThumbnailMode: 0 none; 1 a box of ThumbColor; 2 one made
  // from the picture, the drawn table or the page picture, fitted to the box and kept in
  // MadeThumbnails for the next request; 3 the settings' ThumbPicture, fitted. True exactly when
  // graphic holds a thumbnail.
  bool MakeThumbnail(TArticleState kind, int32_t n, QImage& graphic);
  // The highlight file of a page file: path + ".XML" lists where the hits of search lie in the
  // page record's Name text, for the page viewer. Written only when the settings' HighlightStyle
  // marks hits and there is at least one hit to list (style 1: the first range of each term
  // only); otherwise nothing is written and a file already there stays. The search's own marks
  // are left as they were. False only when a file to write could not be saved.
  bool WriteHighlightFile(const std::string& path, const TFormatIndex& page, TSearchList* search);
  // The same for any text, with the value ids of the item it belongs to (page regions of a
  // content show region files with their own texts).
  bool WriteTextHighlightFile(const std::string& path, const TGaiYaoItemValues& ids,
                              TSearchList* search, const std::string& text);

  // ---- Full-text lookup ------------------------------------------------------------------------
  // Looks the terms up in one dictionary file (a path, GBK) for a condition on `item` (0 the full
  // text, 13 the three titles, 12 and 14 the lead title and the subtitle alone, 38 every field):
  // results get one entry per record of the kind, selected where the term list holds in this
  // file, with the number of matches.
  void SearchDictionaryFile(const std::string& fileName, int item, TArticleState kind,
                            const TStrSearchList& terms, const TFullTextOptions& options,
                            TSearchResults& results);
  // The same over every dictionary volume of the kind. A term matches a record when any volume
  // holds it; the operators (negation above all) are applied to what all volumes hold together.
  // A volume that cannot be read, and a content volume of articles or adverts whose dictionary
  // volume is missing, are reported to the options' Report the first time a search meets them;
  // the search goes on with the volumes that remain.
  void SearchItemKind(int item, TArticleState kind, const TStrSearchList& terms,
                      const TFullTextOptions& options, TSearchResults& results);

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
  // The group's data is damaged where it was just read: told to GroupDamageReport once per folder.
  void NoteDamage();
  // Puts the date formats and the page unit back to their defaults.
  void ResetDateFormats();
  // The directory entry of a key; nullptr when the list file has none.
  const TListDirEntry* FindListSection(uint16_t key) const;
  // GetCharVariants in either byte order: the newer groups code a GBK character lead byte first
  // and code their self-made characters, the older ones put the trail byte first and give a
  // self-made character no code.
  void CodeCharacter(const std::string& text, size_t& position, const TFullTextOptions& options,
                     TWordList& codes, bool newCodes);

 private:
  static bool ValidItem(int item) { return item >= 1 && item <= IndexedItemCount; }
  void FreeTables();
  // Lists and opens the dictionary volumes of a kind for full-text searches, noting what is
  // damaged or missing.
  void OpenKindVolumes(TArticleState kind);

  std::map<std::string, std::string> folderNames_;  // upper-cased name -> name as stored
  bool folderListed_ = false;
  std::array<std::unordered_map<int32_t, size_t>, IndexedItemCount> valueIndex_;
  std::shared_ptr<TFullTextLookups> fullText_;  // what full-text searches keep
  TMarkupUnits markupUnits_;
  bool markupUnitsReady_ = false;
  std::string damagedFolder_;  // the folder whose damage was told
};

// A format string from a data group that names exactly one whole number (%d, with an optional
// flag, width and precision of at most two digits each); other text and "%%" may stand around it.
bool IsGroupNumberFormat(std::string_view format);
