#pragma once
// TFormatReader: what the readers of the stored formats (the 2003, 2004 and 2005 data groups)
// share. A group keeps, per item kind, an index file of fixed-size records and content files
// ("volumes") of content blocks that the records point into; contents are lists of section items
// whose paragraphs, text tables, pictures, ruled tables and catalogue headings every format stores
// alike, and the 2004 and 2005 list files hold their value lists, index trees and quantity arrays
// in the same records. Where the formats differ (record layouts, file names, the kinds of section
// items, the settings of the list file) the format's own reader decides.
//
// Per kind the reader keeps its index file open with the current record in a buffer, and the
// content volume of that record open.

#include "dataaccess/DataServer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TFormatReader : public TDataServer {
 public:
  // How a format lays out its index records and contents.
  struct TLayout {
    std::array<int, ItemKindCount> RecordSizes{};  // 0: the format has no such kind
    // Index frame: with Counted, an i32 record count at 16, an i32 deleted count d at 20, the
    // records from 24 and d deleted items of 8 bytes ending the file; otherwise the records start
    // at 16 and the count is the number that fit.
    bool Counted = true;
    // Where a record keeps the u16 number of its content volume; -1: the kind has one content file.
    std::array<int, ItemKindCount> VolumeOffsets{};
    // Where a record keeps its property block's entry (-1: HasContent does not ask for one), and
    // whether an entry at offset 0 stands for an empty block rather than for none.
    std::array<int, ItemKindCount> PropertyOffsets{};
    std::array<bool, ItemKindCount> PropertyAtZero{};
    // The entry (or the page file's first-block offset and block count) of the content proper.
    std::array<int, ItemKindCount> ContentOffsets{};
    // Paragraph width and height stored as i32 rather than as f32.
    bool IntegerParagraphSizes = false;
    // A section list's count is a limit: reading stops at the end of the block, and the list holds
    // what was read. Otherwise a count beyond what the block can hold is damage.
    bool CountsLimitLists = false;
    // A page image whose page file has no blocks is exported as having none (no file, the name
    // kept); otherwise such a page fails to export.
    bool PageFileMayBeAbsent = false;
    // The format year every file header of the format names; 0: the headers name none reliably.
    uint16_t FormatYear = 0;
  };

  ~TFormatReader() override;

  // Binds the reader to a folder: a folder other than the one open drops every table and file
  // first. Then the list file is read, unless what it holds is held already.
  void Open(const std::string& folder) override;
  int32_t GetRecordCount(TArticleState kind) override;
  bool IndexUnreadable(TArticleState kind) override;
  // Closes every file and forgets every record besides dropping the tables.
  void Clear(bool forgetFolder) override;
  bool HasContent(TArticleState kind, int32_t n, bool body) override;
  // Value lists, index trees and quantity arrays found by the item's field number in the
  // directory of the list file (the 2004 and 2005 formats).
  bool LoadValueList(int item) override;
  bool LoadIndexTree(int item) override;
  bool LoadNumberArrays(int item) override;

  // The page file of page image n, from the first-block offset and block count at the layout's
  // content offset of its record (see TDataServer::ExportFormatFile).
  void ExportFormatFile(int32_t n, TSearchList* search, const std::string& fileName,
                        std::string& name) override;

  // Writes count prefixed blocks that start at offset of the volume of record n of kind, one
  // after another, into fileName (GBK), replacing it. One block is held at a time, and the file
  // appears under its name only when whole: False, with no file left behind, when the blocks
  // cannot be read. Page files and region files are stored this way.
  bool ReadChainedFile(TArticleState kind, int32_t n, int32_t offset, int32_t count,
                       const std::string& fileName);

 protected:
  // Where the section items being decoded come from: the record whose volume holds their chained
  // files (Kind -1: the list file), and the catalogue tree that headings extend.
  struct TSectionSource {
    int Kind = -1;
    int32_t Record = -1;
    TIndexTreeNode** Catalogue = nullptr;
    TIndexTreeNode* LastHeading = nullptr;
  };

  explicit TFormatReader(const TLayout& layout);
  bool HeaderOfFormat(const TDataFileHeader& header) const override;

  const TLayout& Layout() const { return layout_; }

  // The file of content volume `volume` of a kind: the pattern of its file id with the number in
  // at least three decimal digits; a pattern without a placeholder names the kind's one file.
  virtual std::string ContentFileName(TArticleState kind, int32_t volume) const;

  // Little-endian fields of a record buffer; the caller keeps offset + width within the record.
  static uint8_t U8At(const std::vector<uint8_t>& r, int at) { return r[at]; }
  static uint16_t U16At(const std::vector<uint8_t>& r, int at);
  static int32_t I32At(const std::vector<uint8_t>& r, int at);
  static double F64At(const std::vector<uint8_t>& r, int at);
  static void ClearTitles(TTitleSections& titles);

  // Reads the fixed fields of a record for a format's record visitor (a function that lists the
  // record's fields in stored order, as Data2005Records.h does): a.U8(offset, field), a.U16,
  // a.I32, a.F64, and a.SplitDate for the older formats' dates (u8 month, u8 day, u16 year, each at
  // an offset of its own). A u16 may land in a wider field.
  struct TRecordReader {
    const std::vector<uint8_t>& Record;
    void U8(int at, uint8_t& value) const { value = U8At(Record, at); }
    template <typename T>
    void U16(int at, T& value) const {
      value = U16At(Record, at);
    }
    void I32(int at, int32_t& value) const { value = I32At(Record, at); }
    void F64(int at, double& value) const { value = F64At(Record, at); }
    void SplitDate(int monthAt, int dayAt, int yearAt, TPackedDate& date) const {
      date = PackDate(U16At(Record, yearAt), U8At(Record, monthAt), U8At(Record, dayAt));
    }
  };

  // ---- Index files, records and volumes ---------------------------------------------------------
  bool OpenIndexFile(TArticleState kind);
  // Record n of the kind into its buffer; a record already there is not read again.
  bool ReadRecord(TArticleState kind, int32_t n);
  const std::vector<uint8_t>& CurrentRecord(TArticleState kind) const { return files_[kind].Record; }
  // Opens the volume of the kind's current record, keeping one that is open already.
  bool OpenVolume(TArticleState kind);
  TBlockEntry RecordEntry(TArticleState kind, int offset) const;
  bool ReadVolumeBlock(TArticleState kind, const TBlockEntry& entry, TBufferStream& block);
  // The property block of the current record (see TLayout::PropertyAtZero).
  bool ReadPropertyBlock(TArticleState kind, TBufferStream& block);
  // The bytes of the block whose entry lies at entryOffset of record n.
  bool ReadBlockBytes(TArticleState kind, int32_t n, int entryOffset, TByteList& data);
  // The same block loaded as a picture of the file type whose code lies at formatOffset.
  bool ReadBlockImage(TArticleState kind, int32_t n, int entryOffset, int formatOffset,
                      QImage& graphic);
  // The same block loaded as a picture of file type `code` (true with no picture when the record
  // stores none, see LoadGraphicBlock).
  bool ReadBlockGraphic(TArticleState kind, int32_t n, int entryOffset, uint8_t code, QImage& graphic);
  // The same block loaded as whatever picture its bytes hold: the older formats store thumbnails
  // whose type no record names reliably.
  bool ReadBlockPicture(TArticleState kind, int32_t n, int entryOffset, QImage& graphic);
  // Count prefixed blocks from offset of the stream, their payloads one after another, into
  // fileName (written only when every block reads).
  bool WriteChainedFile(TStream& volume, int32_t offset, int32_t count, const std::string& fileName);

  // ---- Contents ----------------------------------------------------------------------------------
  bool ReadParagraph(TStream& stream, TParagraphSection& paragraph) const;
  bool ReadParagraphs(TStream& stream, TParagraphSections& paragraphs) const;
  bool ReadTitles(TStream& stream, TTitleSections& titles) const;
  bool ReadTextTable(TStream& stream, TTextTableSection& table) const;
  // count items (see TLayout::CountsLimitLists); the entries that the format does not keep (see
  // ReadSectionItem) are left out, so the list may come out shorter than count.
  bool ReadSectionList(TStream& stream, int32_t count, TSectionList& list, TSectionSource& source);
  // Section items up to the end of the stream.
  bool ReadSectionsToEnd(TStream& stream, TSectionList& list, TSectionSource& source);
  // Reads one stored section item; `kept` tells whether it belongs in its list.
  virtual bool ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept,
                               TSectionSource& source) = 0;
  // The part of a section item that the 2004 and 2005 formats store alike: u8 kind, u8 style and,
  // for kinds 0 to 6, their data. An item of another kind is left without a record.
  bool ReadCommonSectionItem(TStream& stream, TSectionItem& item, TSectionSource& source);
  // A picture or ruled-table section showing item `number` with its caption; kind 9 without a
  // record when the item cannot be loaded.
  void LoadPictureSection(int32_t number, TSectionItem& item);
  void LoadLineTableSection(int32_t number, TSectionItem& item);
  // Adds a catalogue heading to the source's catalogue tree, when one is asked for.
  void AddHeading(TSectionSource& source, const TSectionItem& item);
  // The caption of picture or table n: count section items (a negative count: up to the end of
  // the block). A caption that shows the item it belongs to, directly or through others, would be
  // read without end: such an item fails to load where it is shown again.
  bool ReadCaption(TArticleState kind, int32_t n, TBufferStream& block, TSectionList& caption,
                   int32_t count = -1);
  // The prologue, body and epilogue of record n, stored at its entry at bodyOffset, each an i32
  // count followed by that many section items.
  bool LoadContentBlock(TArticleState kind, int32_t n, int bodyOffset, TContentSections& sections,
                        TIndexTreeNode** catalogue);

  // ---- The list file -------------------------------------------------------------------------------
  // Reads what the group's list file holds, unless it is held already.
  virtual void ReadListFile() = 0;
  // Opens LIST.CNT and reads its settings block: an i32 L at 16, the block of signed size L that
  // ends the file. False, with the file closed, when either cannot be read.
  bool OpenSettingsBlock(TBufferStream& settings);
  // What a settings block holds from the directory on: the directory (i32 count, count x (u16
  // key, i32 offset, i32 signed size)), the settings line, one tag byte per TagTable row of
  // tagRows, and mark-item strings up to the end. The settings line holds 25 prefix marks (A..Y),
  // then, while text remains, the number-key width, the year, month and day formats, the page unit
  // and, with keyWidths, the year-key and month-key widths; a value that does not fit its field is
  // ignored. Without a sound directory nothing behind it can be located: the list file is closed
  // (the next Open tries again).
  void ReadDirectoryAndSettings(TBufferStream& settings, const std::vector<uint8_t>& tagRows,
                                bool keyWidths);
  bool ReadListBlock(const TBlockEntry& entry, TBufferStream& block);
  bool ReadListSection(uint16_t key, TBufferStream& block);

  // Value-list and index-tree records list item numbers per kind: one list for each kind of
  // `kinds`, in that order.
  using TListedKinds = std::vector<TArticleState>;
  // Value list: records to the end of the block, each u16 name length, i32 value id, the name and
  // the lists. Values that no item carries are dropped; none left gives nullptr. A record that
  // cannot be read ends the list, with whole false.
  std::unique_ptr<TItemIndexStrings> ReadValueRecords(TBufferStream& block, const TListedKinds& kinds,
                                                      bool& whole);
  // Index tree: records to the end of the block in pre-order, each u8 Kind, u8 Level, u16 caption
  // length, the caption and the lists; nullptr when the block holds no tree. A record that cannot
  // be read (or a tree deeper than levels can name) ends the tree as linked so far, with whole
  // false.
  TIndexTreeNode* ReadTreeRecords(TBufferStream& block, const TListedKinds& kinds, bool& whole);

  std::unique_ptr<TRecordStream> listFile_;

 private:
  struct TKindFiles {
    std::unique_ptr<TRecordStream> Index;
    bool IndexTried = false;            // opening was attempted since the last Clear
    std::vector<uint8_t> Record;        // the current record
    int32_t Current = -1;               // its number; -1 none
    std::unique_ptr<TRecordStream> Volume;
    int32_t VolumeNumber = -1;          // the open volume's number; -1 none
  };

  int64_t RecordsOffset() const;
  bool ReadListDirectory(TBufferStream& settings);
  void ReadSettingsLine(const std::string& line, bool keyWidths);
  void ReadMarkItems(TBufferStream& settings);

  TLayout layout_;
  std::array<TKindFiles, ItemKindCount> files_;
  // Section lists nest through regions and through the captions of the pictures and tables they
  // show; damaged data must not nest them without end.
  int sectionDepth_ = 0;
  std::vector<std::pair<int, int32_t>> itemsBeingRead_;  // (kind, record) whose captions are read
};

// Reads a property block for a format's block visitor: a(field) reads a string, an i32 or an
// integer list, a.Titles() the three title lists and a.Areas() a page image's areas, through the
// given readers. Ok turns false at the first field that cannot be read, and nothing is read after
// it.
template <typename TitlesReader, typename AreasReader>
struct TPropertyReader {
  TBufferStream& Block;
  TitlesReader ReadTitleLists;
  AreasReader ReadAreas;
  bool Ok = true;

  void operator()(std::string& text) { Ok = Ok && Block.ReadString(text); }
  void operator()(int32_t& value) { Ok = Ok && Block.ReadI32(value); }
  void operator()(TIntegerList& list) { Ok = Ok && Block.ReadIntegerList(list); }
  void Titles() { Ok = Ok && ReadTitleLists(); }
  void Areas() { Ok = Ok && ReadAreas(); }
};
template <typename T, typename A>
TPropertyReader(TBufferStream&, T, A) -> TPropertyReader<T, A>;

// The areas reader of every block but the 2005 page images'.
inline constexpr auto kWithoutAreas = [] { return true; };
