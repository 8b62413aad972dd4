#pragma once
// Asks a data-group reader for everything it can give: every record of every kind (and the
// numbers just outside), contents, pictures, thumbnails (stored and made), page files, value
// lists, trees, quantities, links, notes and buttons. Damage tests and fuzz targets run it over
// damaged groups.

#include "dataaccess/DataServer.h"
#include "dataaccess/ThumbnailCache.h"
#include "foundation/StructureSettings.h"

#include <algorithm>

inline void ReadEverything(TDataServer& reader) {
  // Damaged groups share one group id: no thumbnail made from another may be taken for theirs.
  MadeThumbnails().Clear();
  const uint8_t thumbnailMode = SystemParam.ThumbnailMode;
  SystemParam.ThumbnailMode = 2;
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    const auto k = TArticleState(kind);
    const int32_t count = reader.GetRecordCount(k);
    for (int32_t n = -1; n <= std::min(count, 4); ++n) {
      TTitleSections titles;
      TSectionList caption;
      TContentSections sections;
      TIndexTreeNode* catalogue = nullptr;
      TByteList bytes;
      QImage image;
      switch (k) {
        case asArticle: {
          TArticleIndex index;
          reader.ReadArticleIndex(n, index, titles);
          reader.LoadArticleContent(n, sections, &catalogue);
          break;
        }
        case asPicture: {
          TPictureIndex index;
          reader.ReadPictureIndex(n, index, titles, &caption);
          reader.GetPictureImage(n, image);
          reader.GetPictureData(n, bytes);
          break;
        }
        case asTable: {
          TTableIndex index;
          reader.ReadTableIndex(n, index, titles, &caption);
          reader.GetTableData(n, bytes);
          break;
        }
        case asAdvert: {
          TAdvertIndex index;
          reader.ReadAdvertIndex(n, index, titles);
          reader.LoadAdvertContent(n, sections, &catalogue);
          break;
        }
        case asFormat: {
          TFormatIndex index;
          reader.ReadFormatIndex(n, index);
          reader.GetFormatImage(n, image);
          reader.GetFormatData(n, bytes);
          std::string name;
          reader.ExportFormatFile(n, nullptr, "", name);
          break;
        }
      }
      reader.HasContent(k, n, true);
      reader.GetThumbnail(k, n, image);
      reader.MakeThumbnail(k, n, image);
      reader.GetThumbnailData(k, n, bytes);
      FreeTreeNodes(catalogue);
      ClearSectionList(caption);
      for (auto& list : sections) ClearSectionList(list);
    }
  }
  SystemParam.ThumbnailMode = thumbnailMode;
  for (int item = 1; item <= IndexedItemCount; ++item) {
    reader.GetValueList(item);
    reader.GetIndexTree(item);
    reader.GetNumberArrays(item);
    reader.GetListValueName(item, 0);
  }
  const size_t links = reader.GetArticleLinks().size();
  for (size_t i = 0; i <= links; ++i) {
    TSectionList note;
    reader.LoadLinkContent(int32_t(i), note);
    ClearSectionList(note);
  }
  const size_t buttons = reader.GetButtonInfos().size();
  for (size_t i = 0; i <= buttons; ++i) {
    QImage image;
    TByteList bytes;
    reader.GetButtonImage(int32_t(i), image);
    reader.GetButtonData(int32_t(i), bytes);
  }
  reader.GetFirstDate();
  reader.GetLastDate();
  reader.MarkupUnits();
}
