#pragma once
// TDataMaker writes one complete data group in the 2005 format, the format TData2005 reads
// (Data2005Format.h holds the layout both sides share).
//
// A driver follows one protocol:
//   1. construct it for a set of item kinds; optionally SeedTree for 分类, 地区 and 广告分类;
//   2. OpenOutput(folder); optionally the group properties (SetDataMinor, Compress,
//      SetMaxFileSize, SetMakeDictionary), OnValueCaption, the date formats, page unit and
//      prefix marks;
//   3. the items, each kind in record order (AddArticle, AddPicture, AddTable, AddAdvert,
//      AddFormat), values (AddListValue), copied links, buttons and self-made characters;
//   4. WriteListFile, then FinishKind for every kind of the group.
// Item blocks stream straight into the index and content files; what the list file holds (value
// lists, index trees, per-item numbers, links, buttons, self-made characters) stays in memory
// until WriteListFile; the full-text postings of a volume are gathered by TVolumeDictionary.
//
// Nothing is written into the output folder until the group is complete: every file goes into a
// private sub-folder first, and when the last kind is finished without any failed write the files
// move into the output folder, LIST.CNT last (a folder without LIST.CNT is no group). A group
// that failed, or whose writer is destroyed before it was finished, leaves the output folder as it
// was.
//
// Self-made characters are numbered in marked-up text as the readers number them: half-width ones
// first (0 .. h-1), then the full-width ones (h, h+1, ...). A driver therefore registers every
// half-width character (AddDBCChar) before it writes a text that refers to a full-width one.

#include "dataaccess/DataServer.h"
#include "foundation/Compress.h"
#include "foundation/CountedLists.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"
#include "platform/AtomicFile.h"
#include "production/BlockEncoder.h"
#include "production/DictionaryBuilder.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TOutputFile;

// The stored tables of an item's ruled tables, one per ruled-table section in the order the
// sections are met.
using TTableImageList = std::vector<TByteList>;

// Progress of a long step: (steps in total, steps done).
using TMakerProgress = std::function<void(int total, int done)>;

// What a writer reads of the program's state: the new group's id and the work folder, where page
// files and region files wait. A writer on a worker is given these as its job took them on the
// interface thread, since the installed groups and the settings may change while it runs.
struct TMakerSettings {
  int32_t GroupId = 0;
  std::string WorkFolder;  // GBK
};

// On the interface thread: a fresh group id (see TDataMaker::GetGroupId), checked against the
// installed groups as they stand, and the work folder. An id given once is never given again in
// this run of the program.
TMakerSettings TakeMakerSettings();

class TDataMaker {
public:
  // An empty set stands for articles, pictures and tables. With the settings as they stand now
  // (TakeMakerSettings): on the interface thread only.
  explicit TDataMaker(TKindSet kinds);
  TDataMaker(TKindSet kinds, const TMakerSettings& settings);
  ~TDataMaker();
  TDataMaker(const TDataMaker&) = delete;
  TDataMaker& operator=(const TDataMaker&) = delete;

  // A new group's id: the time its settings were taken, or, when that id is taken already by a
  // group this program wrote or set out to write (several groups within one second by an export, a
  // merge or a conversion) or by an installed group, the next free value after it.
  int32_t GetGroupId() const { return Header.GroupId; }
  TKindSet GetKinds() const { return Kinds; }
  uint16_t GetDataMinor() const { return Header.MinorVersion; }
  int32_t GetMaxFileSize() const { return MaxFileSize; }
  bool GetMakeDictionary() const { return MakeDictionary; }

  // The root of a summary item's index tree (items of type 1 to 3); none for other items.
  TIndexTreeNode* GetItemTree(int item) const;
  // Copies every node of the tree that starts at first (and its siblings) into the item's tree,
  // without their item lists. For the category items 分类, 地区 and 广告分类, before any item.
  bool SeedTree(int item, const TIndexTreeNode* first);

  // Prepares the output folder (a GBK path; created when missing). False when nothing can be
  // written there.
  bool OpenOutput(const std::string& folder);
  // Group properties, after OpenOutput and before the first item. A minor version above 13 and a
  // size outside 1 MB to 2000 MB are ignored.
  void SetDataMinor(uint16_t minor);
  void SetMaxFileSize(int32_t bytes);
  void SetMakeDictionary(bool on);

  // Records added so far; the next item of the kind gets this number.
  int32_t GetRecordCount(TArticleState kind) const { return RecordCounts[kind]; }
  // Prefix marks of the letters "A" to "Y"; other letters give and take nothing.
  std::string GetPrefixMark(char letter) const;
  void SetPrefixMark(char letter, const std::string& mark);
  // The control byte this writer stores for a TagTable row's mark.
  static uint8_t GetTagKind(int row);

  // A value of a summary item of type 4 (numbered: the id is the number given) or 5 (listed by
  // text without regard to ASCII case: a new text gets the next id 0, 1, ...). items, when given,
  // are attached to the value. Returns the value's id; -1 for an item without a value list.
  int32_t AddListValue(int item, int32_t valueId, const TArticleList* items, const std::string& caption);
  // Asked for the caption of a value id that the item's list does not hold yet (empty: none).
  std::function<void(int item, int32_t valueId, std::string& caption)> OnValueCaption;

  // Self-made characters: a 16-byte half-width or 32-byte full-width bitmap; an equal bitmap
  // already registered gives its number, else the next number of that width (each counted from
  // 0). In marked-up text a full-width character is written as half-width count + its number.
  uint16_t AddDBCChar(std::span<const uint8_t, 16> bitmap);
  uint16_t AddSBCChar(std::span<const uint8_t, 32> bitmap);
  uint16_t GetHalfWidthCount() const { return static_cast<uint16_t>(HalfWidthBitmaps.size()); }
  uint16_t GetFullWidthCount() const { return static_cast<uint16_t>(FullWidthBitmaps.size()); }

  // Copies link `index` of the source group (its record, or the given one in its place) and, for a
  // note, its content. The same source link copied again gives the same number. -1 when the index
  // is outside the source's links or the content cannot be stored.
  int32_t AddArticleLink(TDataServer& source, int32_t index, const TArticleLink* link);
  // The same for button `index` of the source group and its picture.
  int32_t AddButtonInfo(TDataServer& source, int32_t index);
  // A new link of this group; content holds a note's section items (type 3). -1 on failure.
  int32_t AppendArticleLink(const TArticleLink& link, const TSectionList* content);
  // A new button of this group with its picture bytes (emptied). -1 on failure.
  int32_t AppendButtonInfo(const TButtonInfo& button, TByteList& picture);

  // The items. Section lists and stored-table lists are freed and byte lists emptied before
  // these return. A kind outside the group's kinds is accepted and written nowhere.
  bool AddArticle(TArticleIndex& index, const TTitleSections& titles, TSectionList& prologue,
                  TSectionList& body, TSectionList& epilogue, TTableImageList& tables);
  bool AddPicture(TPictureIndex& index, const TTitleSections& titles, TSectionList& description,
                  TTableImageList& tables, TByteList& picture, TByteList& thumbnail);
  bool AddTable(TTableIndex& index, const TTitleSections& titles, TSectionList& description,
                TByteList& tableData, TTableImageList& tables, TByteList& thumbnail);
  // columnIds: the 栏目 values that name the levels of a year-only date path.
  bool AddAdvert(TAdvertIndex& index, const TIntegerList& columnIds, const TTitleSections& titles,
                 TSectionList& prologue, TSectionList& body, TSectionList& epilogue,
                 TTableImageList& tables);
  // pageFileName: the page file in the work folder is pageFileName + ".PDF" (stored when present).
  bool AddFormat(TFormatIndex& index, const TIntegerList& columnIds, const std::string& pageFileName,
                 TByteList& picture, TByteList& thumbnail);

  // Writes and closes LIST.CNT. The value lists cannot be used afterwards.
  bool WriteListFile();
  // Closes the kind's files and writes its last dictionary. When this finishes the last kind of
  // the group, the group moves into the output folder.
  bool FinishKind(TArticleState kind, const TMakerProgress& progress = {});
  // The group is complete in the output folder.
  bool Completed() const { return Committed; }
  // A file of the group could not be created or written: the group cannot be completed.
  bool Failed() const { return WriteFailed; }

  // Stores a buffer as one content block at the stream's position: compressed when that is
  // smaller (and compression is on), scrambled otherwise. With a pair the block is referenced
  // (the pair gets offset and signed size; (0, 0) after a failed write), without one it is
  // prefixed. The buffer is emptied.
  bool WriteBlock(std::vector<uint8_t>& buffer, TStream& stream, TBlockEntry* pair);

  // The output folder with a trailing separator (GBK).
  std::string OutputFolder;
  uint8_t Compress = 1;
  uint16_t PageNumberWidth = 2;
  std::string YearFormat, MonthFormat, DayFormat, PageUnit;

private:
  struct TListValue {
    std::string Caption;
    int32_t Id = 0;
    TArticleList Items;
  };
  // A numbered list is written in ascending id order, a text list in the order of its texts;
  // a text value's id is its index in Values.
  struct TValueList {
    bool Numbered = false;
    std::vector<TListValue> Values;                // in order of addition
    std::map<int32_t, int32_t> NumberOrder;        // id -> index
    std::map<std::string, int32_t> TextOrder;      // sort key -> index
  };
  struct TStoredFile {  // a page-region file already stored
    std::string Name;
    int32_t Number = 0;
    int32_t Volume = 0;
    int32_t Offset = 0;
    int32_t Pieces = 0;
  };
  // Where the files of page regions go while a section list is serialised.
  struct TRegionTarget {
    TStream* Stream = nullptr;
    std::vector<TStoredFile>* Stored = nullptr;
    int32_t Volume = 0;
  };
  // The code index of a category tree, in pre-order: MatchCategoryPath finds the first node whose
  // code is not below a code by halves over the running maximum.
  struct TCategoryIndex {
    std::vector<TIndexTreeNode*> Nodes;
    std::vector<std::string> RunningMax;
    bool Built = false;
  };

  // Files and the output.
  std::unique_ptr<TOutputFile> CreateFile(const std::string& name);
  bool NextVolume(TArticleState kind, int64_t incoming);
  bool OpenVolume(TArticleState kind);
  TVolumeDictionary* VolumeDictionary(TArticleState kind);
  bool CloseStream(std::unique_ptr<TOutputFile>& file);
  bool Fail();
  bool CommitWhenComplete();
  bool Commit();
  void Discard();

  // Values, trees and numbers.
  TListValue* FindValueById(int item, int32_t valueId);
  void AttachItems(TArticleList& target, const TArticleList& items);
  void AddValueById(int item, int32_t valueId, const TArticleList& items);
  void AddValue(int item, int32_t valueId, const TArticleList& items);
  void AddValues(int item, const TIntegerList& valueIds, const TArticleList& items);
  void AttachToNode(TIndexTreeNode* node, const TArticleList& items);
  void MatchCategoryPath(int item, const std::string& text, const TArticleList& items);
  void AddDatePath(int item, int32_t date, const TArticleList& items, const TIntegerList* columnIds);
  static void InsertDateNode(TIndexTreeNode* parent, TIndexTreeNode* node, int number);
  // The related items and values that pictures and tables both carry.
  template <typename TPictureOrTable>
  void AddPictureOrTableValues(TPictureOrTable& index, TArticleList& items);
  void AppendRecord(TArticleState kind, int32_t wordCount, int32_t area);

  // Item blocks (DataMakerBlocks.cpp).
  bool BeginItem(TArticleState kind);
  void WriteParagraph(TStream& out, const TParagraphSection& paragraph);
  void WriteParagraphs(TStream& out, const TParagraphSections& paragraphs);
  void WriteTitles(TStream& out, const TTitleSections& titles);
  bool WriteSectionList(TStream& out, const TSectionList& list, const TRegionTarget& target);
  bool SerialiseSection(TStream& out, const TSectionItem& item, const TRegionTarget& target);
  bool WritesSection(const TSectionItem& item) const;
  bool StorePageFile(const TRegionTarget& target, const std::string& name, int32_t& offset,
                     int32_t& pieces, bool keepSource);
  TRegionTarget VolumeTarget(TArticleState kind);
  bool WriteReferenced(TArticleState kind, const std::vector<uint8_t>& bytes, TBlockEntry& pair);
  bool WriteIndexRecord(TArticleState kind, const std::vector<uint8_t>& record);
  bool WriteEncoded(const TEncodedBlock& block, TStream& stream, TBlockEntry* pair);
  bool StoreTextItem(TArticleState kind, std::vector<uint8_t> record, int summaryAt, int contentAt,
                     const TTitleSections& titles, const std::array<const TSectionList*, 3>& contents,
                     std::vector<uint8_t> summary, const TTableImageList& tables);
  bool FlushOldest();
  bool FlushPending();
  bool PendingIn(TArticleState kind) const;
  std::vector<uint8_t> ArticleSummary(const TArticleIndex& index, const TTitleSections& titles);
  template <typename TIndex>
  bool GraphicSummary(TArticleState kind, const TIndex& index, const TTitleSections& titles,
                      const TSectionList& description, std::vector<uint8_t>& bytes);
  std::vector<uint8_t> AdvertSummary(const TAdvertIndex& index, const TTitleSections& titles);
  std::vector<uint8_t> FormatSummary(const TFormatIndex& index);

  // Full-text indexing (DataMakerIndex.cpp).
  bool IndexItem(TArticleState kind, const TTitleSections* titles,
                 const std::array<const TSectionList*, 3>& contents, const TTableImageList* tables,
                 const TByteList* ownTable);
  // The item's texts in the order they are indexed.
  void GatherTexts(const TTitleSections* titles, const std::array<const TSectionList*, 3>& contents,
                   const TTableImageList* tables, const TByteList* ownTable, TItemTexts& texts);
  void GatherSection(const TSectionItem& item, uint8_t field, TItemTexts& texts,
                     const TTableImageList* tables, size_t& tableCounter);
  void GatherStoredTable(const TByteList& table, uint8_t field, TItemTexts& texts);
  bool FlushDictionary(TArticleState kind, TDictionary& dictionary);
  bool WriteDictionary(TArticleState kind, const TMakerProgress& progress);
  TCharCoding Coding() const { return {Header.MinorVersion, GetHalfWidthCount()}; }

  // The list file (DataMakerList.cpp).
  bool WriteListSection(TListDirEntry& entry, std::vector<uint8_t> payload);
  std::vector<uint8_t> ValueListSection(int item) const;
  std::vector<uint8_t> TreeSection(int item) const;
  std::vector<uint8_t> QuantitySection(int item) const;
  std::vector<uint8_t> LinkTableSection() const;
  std::vector<uint8_t> ButtonTableSection() const;
  std::vector<uint8_t> TrailerBlock(const std::vector<TListDirEntry>& directory) const;

  TDataFileHeader Header;
  TKindSet Kinds = 0;
  std::string WorkFolder;     // GBK
  std::string StagingFolder;  // where the files grow until the group is complete (GBK)
  platform::TScratchLock StagingLock;
  std::string ScratchFolder;  // run files of the dictionaries (local path)
  std::unique_ptr<TOutputFile> ListStream;
  std::array<TIndexTreeNode*, IndexedItemCount> IndexTrees{};  // owned roots, by row - 1
  std::array<TCategoryIndex, IndexedItemCount> CategoryIndexes;
  std::array<std::unique_ptr<TValueList>, IndexedItemCount> ValueLists;
  TPrefixMarkList PrefixMarks;
  std::array<TIntegerList, ItemKindCount> WordCounts;  // 字数 per record
  std::array<TIntegerList, ItemKindCount> Areas;       // 面积 per record (adverts)
  std::vector<TArticleLink> Links;
  std::map<std::pair<int32_t, int32_t>, int32_t> LinkSources;    // (group id, index) -> number
  std::vector<TButtonInfo> Buttons;
  std::map<std::pair<int32_t, int32_t>, int32_t> ButtonSources;
  std::vector<std::vector<uint8_t>> HalfWidthBitmaps, FullWidthBitmaps;
  std::map<std::vector<uint8_t>, uint16_t> HalfWidthIndex, FullWidthIndex;
  std::array<uint16_t, ItemKindCount> Volumes{};
  bool MakeDictionary = true;
  int32_t MaxFileSize = 2097152000;
  int32_t RegionFileCount = 0;
  std::array<std::unique_ptr<TOutputFile>, ItemKindCount> IndexStreams;
  std::array<std::unique_ptr<TOutputFile>, ItemKindCount> ContentStreams;
  std::array<std::vector<TStoredFile>, ItemKindCount> RegionFiles;
  std::vector<TStoredFile> ListRegionFiles;  // regions of note contents, stored in LIST.CNT
  std::vector<std::string> UsedRegionFiles;  // work-folder files to delete when the writer goes
  std::array<std::unique_ptr<TVolumeDictionary>, ItemKindCount> Dictionaries;
  // An article or advert whose blocks are being compressed; written in turn, oldest first.
  struct TPendingItem {
    TArticleState Kind = asArticle;
    std::vector<uint8_t> Content, Summary;  // the payloads, read by the encoder
    TEncodedBlock ContentBlock, SummaryBlock;
    // With dictionaries: the texts, put in order into posting records by the encoder.
    bool Indexed = false;
    uint32_t Number = 0;  // its record number
    TCharCoding Coding;
    TItemTexts Texts;
    std::vector<uint8_t> Postings;
    TEncodeJob Job;
    std::vector<uint8_t> Record;            // its index record, the two pairs still to fill in
    int ContentAt = 0, SummaryAt = 0;
  };
  static void MakePostings(TPendingItem& item);
  std::deque<std::unique_ptr<TPendingItem>> PendingItems;
  // Written items whose buffers the next items fill: growing fresh ones costs an allocation each
  // time they double.
  std::vector<std::unique_ptr<TPendingItem>> SpareItems;
  std::unique_ptr<TBlockEncoder> Encoder;  // compresses text items' blocks and orders their words
  TDeflater Deflater;                      // compresses every other block
  TDictionary ItemDictionary;  // the item being indexed; kept for its storage
  TItemTexts ItemTexts;        // its texts, likewise
  std::array<int32_t, ItemKindCount> RecordCounts{};
  std::array<bool, ItemKindCount> Finished{};
  bool ListWritten = false;
  bool WriteFailed = false;
  bool Committed = false;
};
