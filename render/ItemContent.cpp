#include "render/ItemContent.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "render/DrawText.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr uint8_t kCentred = 1;
constexpr uint8_t kPageImage = 7;
constexpr int kBody = 1;

TSectionItem PictureItem(uint8_t style, int32_t number, int32_t width, int32_t height, TSectionList caption) {
  auto picture = std::make_unique<TPictureSection>();
  picture->PictureNo = number;
  picture->StoredWidth = width;
  picture->StoredHeight = height;
  picture->Caption = std::move(caption);
  TSectionItem item;
  item.Kind = skPicture;
  item.Style = style;
  item.Section = std::move(picture);
  return item;
}

bool LoadFields(TDataServer& reader, TSearchList* search, TShownItem& item) {
  const int32_t n = item.Number;
  TSectionList caption;
  TSectionList& body = item.Content[kBody];
  switch (item.Kind) {
    case asArticle: {
      TArticleIndex index;
      if (!reader.LoadArticleFields(n, &index, &item.Summary)) return false;
      reader.GetArticleValueIds(index, item.ValueIds);
      reader.LoadArticleContent(n, item.Content, nullptr);
      break;
    }
    case asAdvert: {
      TAdvertIndex index;
      if (!reader.LoadAdvertFields(n, &index, &item.Summary)) return false;
      reader.GetAdvertValueIds(index, item.ValueIds);
      reader.LoadAdvertContent(n, item.Content, nullptr);
      break;
    }
    case asPicture: {
      TPictureIndex index;
      if (!reader.LoadPictureFields(n, &index, &item.Summary, &caption)) return false;
      reader.GetPictureValueIds(index, item.ValueIds);
      body.push_back(PictureItem(kCentred, n, index.Width, index.Height, std::move(caption)));
      break;
    }
    case asTable: {
      TTableIndex index;
      if (!reader.LoadTableFields(n, &index, &item.Summary, &caption)) return false;
      reader.GetTableValueIds(index, item.ValueIds);
      auto table = std::make_unique<TLineTableSection>();
      table->Cells = std::move(caption);
      table->SearchList = search;
      table->ItemNumber = n;
      table->TableNo = n;
      table->TableWidth = index.Width;
      table->TableHeight = index.Height;
      TSectionItem section;
      section.Kind = skLineTable;
      section.Style = kCentred;
      section.Section = std::move(table);
      body.push_back(std::move(section));
      break;
    }
    case asFormat: {
      if (!reader.LoadFormatFields(n, &item.Page, &item.Summary)) return false;
      reader.GetFormatValueIds(item.Page, item.ValueIds);
      body.push_back(PictureItem(kPageImage, n, item.Page.PictureWidth, item.Page.PictureHeight, {}));
      break;
    }
  }
  return true;
}

}  // namespace

TShownItem::~TShownItem() {
  for (TSectionList& list : Content) ClearSectionList(list);
}

bool LoadShownItem(TArticleState kind, int32_t number, TSearchList* search, TShownItem& item) {
  for (TSectionList& list : item.Content) ClearSectionList(list);
  item.Summary = {};
  ClearItemValues(item.ValueIds);
  ClearFormatIndex(item.Page);
  item.Kind = kind;
  item.Number = number;
  TDataServer* reader = CurrentDataServer();
  if (!reader || kind >= ItemKindCount || !LoadFields(*reader, MarkAllSearchTerms(search), item)) {
    for (TSectionList& list : item.Content) ClearSectionList(list);
    item.Summary = {};
    return false;
  }
  reader->MarkContentHits(item.ValueIds, search, &item.Summary, &item.Content[0], &item.Content[1], &item.Content[2]);
  return true;
}

void PageAreaZones(const TFormatIndex& page, TFocusList& zones) {
  if (zones.empty() || zones.front().Kind != 1) return;
  const TFocus picture = zones.front();
  zones.erase(zones.begin());
  if (page.PdfWidth < 1 || page.Areas.empty()) return;
  const double scale = static_cast<double>(picture.Right - picture.Left + 1) / page.PdfWidth;
  // Area values come from the group: whatever they hold, the zone stays inside the layout's range.
  auto place = [&](int32_t value, int32_t origin) {
    const double limit = kLargestLayoutLength;
    return static_cast<int32_t>(std::clamp(std::trunc(value * scale), -limit, limit)) + origin;
  };
  TFocusList areas;
  for (const TArticleRect& area : page.Areas) {
    TFocus zone;
    zone.Left = place(area.Left, picture.Left);
    zone.Right = place(area.Right, picture.Left);
    zone.Top = place(area.Top, picture.Top);
    zone.Bottom = place(area.Bottom, picture.Top);
    zone.Number = area.ArticleNo;
    zone.Kind = 3;
    areas.push_back(zone);
  }
  zones.insert(zones.begin(), areas.begin(), areas.end());
}
