#pragma once
// TData2004: the reader of data groups in the 2004 format. The program reads this format and never
// writes it. It is close to the 2005 format: the same index-file frame, content blocks, stored
// paragraphs and section items, and the same list-file sections for value lists, trees and
// quantity arrays. It has other record layouts and file names, a fixed tag order, no article
// links, buttons, page pictures, article areas or self-made characters in its dictionaries; the
// operations for those keep the behaviour of TDataServer (false, empty). Every entry of a content
// is kept, whatever its kind.

#include "dataaccess/FormatReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TData2004 : public TFormatReader {
 public:
  TData2004();
  ~TData2004() override;

  // The reader class of this format.
  static std::unique_ptr<TDataServer> Create();
  // The name pattern of file id 0..15 ("%3d" stands for a decimal volume number); empty for any
  // other id.
  static std::string FileNamePattern(int fileId);
  // The TagTable rows whose tag bytes a 2004 group stores, in stored order.
  static const std::vector<uint8_t>& TagOrder();

  bool ReadFormatIndex(int32_t n, TFormatIndex& index) override;
  bool ReadAdvertIndex(int32_t n, TAdvertIndex& index, TTitleSections& titles) override;
  bool ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) override;
  bool ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                      TSectionList* caption) override;
  bool ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                        TSectionList* caption) override;
  TDataServerClass Class() const override { return &TData2004::Create; }
  std::string GetFileName(int fileId) const override { return FileNamePattern(fileId); }
  bool GetTableData(int32_t n, TByteList& data) override;
  bool GetPictureImage(int32_t n, QImage& graphic) override;
  bool GetPictureData(int32_t n, TByteList& data) override;
  bool GetThumbnail(TArticleState kind, int32_t n, QImage& graphic) override;
  bool GetThumbnailData(TArticleState kind, int32_t n, TByteList& data) override;
  bool LoadAdvertContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) override;
  bool LoadArticleContent(int32_t n, TContentSections& sections,
                          TIndexTreeNode** catalogue) override;

 protected:
  void ReadListFile() override;
  // Every entry stays in its list; a picture placed otherwise than right, centred or left is
  // centred.
  bool ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept, TSectionSource& source) override;

 private:
  // The property block that pictures and tables share, read into index, with the caption when one is
  // asked for.
  template <typename I>
  bool ReadGraphicProperties(TArticleState kind, int32_t n, TBufferStream& block, I& index,
                             TSectionList* caption);
};
