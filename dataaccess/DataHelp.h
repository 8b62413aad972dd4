#pragma once
// TDataHelp: the program's help, read as a small data group. The help is carried in the program
// (the resource HELP of type CNT) as content blocks; its topics are articles, its pictures and
// tables are pictures and tables, its index is the value list of 关键词 (one value per topic) and
// its contents are the tree of 分类. The help window makes this reader current while it is open,
// so that the viewer, printing and links work on topics as on articles.
//
// The resource is untrusted like any file: every count, offset and size is checked against the
// bytes there are. A help whose frame cannot be read offers no topics and names its damage in
// Damage; a list that cannot be read is left empty and named there too.

#include "dataaccess/FormatReader.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDataHelp : public TFormatReader {
 public:
  // Opens the bytes of the help; nullptr when there are none.
  using TSourceOpener = std::function<std::unique_ptr<TStream>()>;
  // The sections that an include item (its text, GBK) stands for.
  using TIncludeHandler = std::function<TSectionList(const std::string& text)>;

  // Reads the program's own help resource.
  TDataHelp();
  // Reads what source opens (tests give damaged help this way).
  explicit TDataHelp(TSourceOpener source);
  ~TDataHelp() override;

  static std::unique_ptr<TDataServer> Create();
  // Opens the program's help resource; nullptr when the program carries none.
  static std::unique_ptr<TStream> OpenResource();

  // The first topic whose key equals key byte for byte; -1 when none.
  int32_t IndexOfTopic(const std::string& key) const;
  // The key (and title) of topic n; empty for a number outside the topics.
  std::string TopicKey(int32_t n) const;
  // The sections of the named entry `name` (exact bytes); false when there is none or its block
  // cannot be read.
  bool LoadTopicByName(const std::string& name, TSectionList& sections);
  // Set by the help window; without it an include item adds nothing.
  TIncludeHandler Include;
  // Why the help was refused or what part of it was left out (GBK); empty when all read well.
  std::string Damage;

  bool LoadArticleLinks() override;
  bool LoadButtonInfos() override;
  void Open(const std::string& folder) override;
  bool LoadValueList(int item) override;
  bool LoadIndexTree(int item) override;
  bool LoadNumberArrays(int item) override;
  int32_t GetRecordCount(TArticleState kind) override;
  bool ReadFormatIndex(int32_t n, TFormatIndex& index) override;
  bool ReadAdvertIndex(int32_t n, TAdvertIndex& index, TTitleSections& titles) override;
  bool ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) override;
  bool ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                      TSectionList* caption) override;
  bool ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                        TSectionList* caption) override;
  TDataServerClass Class() const override { return &TDataHelp::Create; }
  void Clear(bool forgetFolder) override;
  std::string GetFileName(int) const override { return "HELP.CNT"; }
  bool HasContent(TArticleState kind, int32_t n, bool body) override;
  bool GetTableData(int32_t n, TByteList& data) override;
  bool GetButtonImage(int32_t n, QImage& graphic) override;
  bool GetPictureImage(int32_t n, QImage& graphic) override;
  bool GetPictureData(int32_t n, TByteList& data) override;
  bool LoadAdvertContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) override;
  bool LoadArticleContent(int32_t n, TContentSections& sections,
                          TIndexTreeNode** catalogue) override;

 protected:
  void ReadListFile() override {}
  bool ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept, TSectionSource& source) override;

 private:
  // The six lists of the settings block, in stored order.
  enum TBlockIndex { biLinks = 0, biContents, biTopics, biPictures, biTables, biNamedEntries, biCount };
  // A named list (topics, named entries): its keys and their content blocks.
  struct TNamedBlocks {
    std::vector<std::string> Keys;
    std::vector<TBlockEntry> Blocks;
  };
  struct TPictureRecord {
    int32_t Width = 0, Height = 0;
    uint8_t FormatCode = 0;
    TBlockEntry Data, Caption;
  };
  struct TTableRecord {
    double Width = 0, Height = 0;
    TBlockEntry Data, Caption;
  };

  bool ReadSettings();
  // The block behind an entry, from the help's bytes; false for an entry outside them or a block
  // that cannot be decoded.
  bool ReadHelpBlock(const TBlockEntry& entry, TBufferStream& block);
  bool ReadListBlock(TBlockIndex index, TBufferStream& block);
  bool ReadNamedBlocks(TBlockIndex index, TNamedBlocks& list);
  bool ReadPictureList();
  bool ReadTableList();
  // A section list (i32 count, the items) with its include items replaced by what they stand for.
  bool ReadHelpSections(TBufferStream& block, TSectionList& sections);
  void ExpandIncludes(TSectionList& sections);
  void NoteDamage(const char* partUtf8);

  TSourceOpener source_;
  std::unique_ptr<TStream> help_;
  std::array<TBlockEntry, biCount> blocks_{};
  TNamedBlocks topics_, namedEntries_;
  std::vector<TPictureRecord> pictures_;
  std::vector<TTableRecord> tables_;
  int includeDepth_ = 0;  // named entries may include others; damaged help must not loop
};
