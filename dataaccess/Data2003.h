#pragma once
// TData2003: the reader of data groups in the 2003 format, the oldest one the program opens (and
// the reader for any header year other than 2004 and 2005). Nothing writes this format. It knows
// articles, pictures (tables are pictures of a table type, in the same files) and page images; it
// has no adverts, no quantity items, no article links, buttons or list-file settings, no deleted
// items, and its dictionaries use fixed field codes. A picture takes most of its fields from the
// article it belongs to; a page that lists no articles gets those of its date whose page numbers
// name it.

#include "dataaccess/FormatReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

class TData2003 : public TFormatReader {
 public:
  TData2003();
  ~TData2003() override;

  // The reader class of this format.
  static std::unique_ptr<TDataServer> Create();
  // The name pattern of file id 0..15 (pictures and tables share their files; adverts have none);
  // empty for any other id.
  static std::string FileNamePattern(int fileId);
  // The file that holds the trees of 日期 and 分类.
  static std::string TreeFileName() { return "TREE.IDX"; }

  bool LoadValueList(int item) override;
  bool LoadIndexTree(int item) override;
  bool LoadNumberArrays(int item) override;
  bool ReadFormatIndex(int32_t n, TFormatIndex& index) override;
  bool ReadAdvertIndex(int32_t n, TAdvertIndex& index, TTitleSections& titles) override;
  bool ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) override;
  bool ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                      TSectionList* caption) override;
  bool ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                        TSectionList* caption) override;
  TDataServerClass Class() const override { return &TData2003::Create; }
  void Clear(bool forgetFolder) override;
  std::string GetFileName(int fileId) const override { return FileNamePattern(fileId); }
  bool GetTableData(int32_t n, TByteList& data) override;
  bool GetPictureImage(int32_t n, QImage& graphic) override;
  bool GetPictureData(int32_t n, TByteList& data) override;
  bool GetThumbnail(TArticleState kind, int32_t n, QImage& graphic) override;
  bool GetThumbnailData(TArticleState kind, int32_t n, TByteList& data) override;
  // The dictionaries hold positions of the full text (field codes 4 to 6) and of the titles
  // (codes 1 to 3) only: a search on the full text or on 标题 finds them, any other finds nothing.
  bool PostingFieldAccepted(int item, uint8_t field) const override;
  bool LoadAdvertContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) override;
  bool LoadArticleContent(int32_t n, TContentSections& sections,
                          TIndexTreeNode** catalogue) override;

 protected:
  void ReadListFile() override;
  // Every entry stays in its list; a type this format does not know gives kind 9 without a record.
  bool ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept, TSectionSource& source) override;

 private:
  // Enters the prefixed blocks that follow the stream's position into the list directory under
  // the field numbers of the summary items `items`, in order, up to the end of the file or a block
  // that is not whole.
  void EnterBlocks(TRecordStream& file, std::initializer_list<int> items);
  // The block of the directory entry of an item, read from the file that holds it.
  bool ReadDirectoryBlock(int item, TBufferStream& block);
  // The format code of the current picture record's type.
  uint8_t PictureFormatCode() const;
  // The width and height in table units that a stored table of picture n gives in its head; false
  // when the picture is no table or its data is too short.
  bool StoredTableSize(int32_t n, double& width, double& height);
  // The articles of a page: those of its date that name its page number in the top byte of one of
  // their 版号 values.
  TIntegerList ArticlesOnPage(TPackedDate date, uint32_t page);

  bool directoryRead_ = false;
  // Articles by (date, page number), built on the first page that needs it.
  bool pagesIndexed_ = false;
  std::map<std::pair<TPackedDate, uint32_t>, TIntegerList> pageArticles_;
};
