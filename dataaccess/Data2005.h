#pragma once
// TData2005: the reader of data groups in the 2005 format, minor versions 0 to 13. The byte
// layout it decodes is set down in Data2005Format.h; the data-group writer writes exactly that.
//
// Per item kind the reader keeps its index file open with the current record in a buffer, and the
// content volume of that record open; the list file's tables load on first request.

#include "dataaccess/DataServer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TData2005 : public TDataServer {
 public:
  TData2005();
  ~TData2005() override;

  // The reader class of this format.
  static std::unique_ptr<TDataServer> Create();
  // The name pattern of file id 0..15 (content and dictionary names carry a volume placeholder,
  // see data2005::VolumeFileName); empty for any other id.
  static std::string FileNamePattern(int fileId);
  // The TagTable rows whose tag bytes a group of this minor version stores, in stored order.
  static std::vector<uint8_t> GetTagOrder(int minor);

  bool LoadArticleLinks() override;
  bool LoadButtonInfos() override;
  void Open(const std::string& folder) override;
  bool LoadValueList(int item) override;
  bool LoadIndexTree(int item) override;
  bool LoadNumberArrays(int item) override;
  int32_t GetRecordCount(TArticleState kind) override;
  void GetCharVariants(const std::string& text, size_t& position, const TFullTextOptions& options,
                       TWordList& codes) override;
  bool ReadFormatIndex(int32_t n, TFormatIndex& index) override;
  bool ReadAdvertIndex(int32_t n, TAdvertIndex& index, TTitleSections& titles) override;
  bool ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) override;
  bool ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                      TSectionList* caption) override;
  bool ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                        TSectionList* caption) override;
  TDataServerClass Class() const override { return &TData2005::Create; }
  void Clear(bool forgetFolder) override;
  std::string GetFileName(int fileId) const override { return FileNamePattern(fileId); }
  bool HasContent(TArticleState kind, int32_t n, bool body) override;
  bool GetTableData(int32_t n, TByteList& data) override;
  bool GetButtonImage(int32_t n, QImage& graphic) override;
  bool GetButtonData(int32_t n, TByteList& data) override;
  bool GetFormatImage(int32_t n, QImage& graphic) override;
  bool GetFormatData(int32_t n, TByteList& data) override;
  bool GetPictureImage(int32_t n, QImage& graphic) override;
  bool GetPictureData(int32_t n, TByteList& data) override;
  bool LoadLinkContent(int32_t link, TSectionList& sections) override;
  bool GetThumbnail(TArticleState kind, int32_t n, QImage& graphic) override;
  bool GetThumbnailData(TArticleState kind, int32_t n, TByteList& data) override;
  bool LoadAdvertContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) override;
  bool LoadArticleContent(int32_t n, TContentSections& sections,
                          TIndexTreeNode** catalogue) override;

  // The group's minor version, which steers every decoding step.
  int Minor() const { return Header.MinorVersion; }

  // Writes count prefixed blocks that start at offset of the volume of record n of kind, one
  // after another, into fileName (GBK), replacing it. False, with no file left behind, when the
  // blocks cannot be read. Page files and region files are stored this way.
  bool ReadChainedFile(TArticleState kind, int32_t n, int32_t offset, int32_t count,
                       const std::string& fileName);

 private:
  struct TKindFiles {
    std::unique_ptr<TRecordStream> Index;
    bool IndexTried = false;            // opening was attempted since the last Clear
    std::vector<uint8_t> Record;        // the current record
    int32_t Current = -1;               // its number; -1 none
    std::unique_ptr<TRecordStream> Volume;
    int32_t VolumeNumber = -1;          // the open volume's number; -1 none
  };

  // Where the section items being decoded come from: the record whose volume holds their chained
  // files (Kind -1: the list file), and the catalogue tree that headings extend.
  struct TSectionSource {
    int Kind = -1;
    int32_t Record = -1;
    TIndexTreeNode** Catalogue = nullptr;
    TIndexTreeNode* LastHeading = nullptr;
  };

  bool OpenListFile();
  bool ReadSettingsBlock(TBufferStream& block);
  void ReadSettingsLine(const std::string& line);
  bool ReadListSection(uint16_t key, TBufferStream& block);
  bool ReadListBlock(const TBlockEntry& entry, TBufferStream& block);

  bool OpenIndexFile(TArticleState kind);
  bool ReadRecord(TArticleState kind, int32_t n);
  bool OpenVolume(TArticleState kind);
  bool ReadVolumeBlock(TArticleState kind, const TBlockEntry& entry, TBufferStream& block);
  TBlockEntry RecordEntry(TArticleState kind, int offset) const;
  bool ReadPropertyBlock(TArticleState kind, TBufferStream& block);
  template <typename I>
  bool ReadGraphicIndex(TArticleState kind, int32_t n, I& index, TTitleSections& titles,
                        TSectionList* caption, void (*clear)(I&));
  bool ReadCaption(TArticleState kind, int32_t n, TBufferStream& block, TSectionList& caption);

  bool ReadParagraph(TStream& stream, TParagraphSection& paragraph) const;
  bool ReadParagraphs(TStream& stream, TParagraphSections& paragraphs) const;
  bool ReadTitles(TStream& stream, TTitleSections& titles) const;
  bool ReadSectionList(TStream& stream, int32_t count, TSectionList& list, TSectionSource& source);
  bool ReadSectionsToEnd(TStream& stream, TSectionList& list, TSectionSource& source);
  // Reads one item; `kept` tells whether it belongs in the list.
  bool ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept, TSectionSource& source);
  bool ReadTextTable(TStream& stream, TTextTableSection& table) const;
  bool ReadRegion(TStream& stream, TFormatSection& region, TSectionSource& source);
  void AddHeading(TSectionSource& source, const TSectionItem& item);
  bool LoadContent(TArticleState kind, int32_t n, TContentSections& sections,
                   TIndexTreeNode** catalogue);
  bool WriteChainedFile(TStream& volume, int32_t offset, int32_t count,
                        const std::string& fileName);

  bool ReadBlockBytes(TArticleState kind, int32_t n, int entryOffset, TByteList& data);
  bool ReadBlockImage(TArticleState kind, int32_t n, int entryOffset, int formatOffset,
                      QImage& graphic);

  std::array<TKindFiles, ItemKindCount> files_;
  std::unique_ptr<TRecordStream> listFile_;
  // Section lists nest through regions and through the captions of the pictures and tables they
  // show; damaged data must not nest them without end.
  int sectionDepth_ = 0;
  std::vector<std::pair<int, int32_t>> itemsBeingRead_;  // (kind, record) whose captions are read
};
