#pragma once
// TData2005: the reader of data groups in the 2005 format, minor versions 0 to 13. The byte
// layout it decodes is set down in Data2005Format.h; the data-group writer writes exactly that.
// The list file's tables load on first request.

#include "dataaccess/FormatReader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TData2005 : public TFormatReader {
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
  std::string GetFileName(int fileId) const override { return FileNamePattern(fileId); }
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


 protected:
  void ReadListFile() override;
  std::string ContentFileName(TArticleState kind, int32_t volume) const override;
  // The items every stored format shares, and page-image regions (kind 8). An item that yields
  // nothing to show (a picture or table that cannot be loaded, no lines, a kind without data) is
  // read but not kept.
  bool ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept, TSectionSource& source) override;

 private:
  bool ReadRegion(TStream& stream, TFormatSection& region, TSectionSource& source);
  template <typename I>
  bool ReadGraphicIndex(TArticleState kind, int32_t n, I& index, TTitleSections& titles,
                        TSectionList* caption, void (*clear)(I&));
};
