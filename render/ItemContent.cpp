/*
 * Turns an item number into something the viewer can draw, in steps that depend on one another.
 * The index record is read first, and its success decides whether the load goes on; the value ids
 * are derived from that record, then the content lists are filled, and hits are marked last
 * because marking needs the ids and the loaded lists together. The summary-only load takes the
 * same path but stops before the content. Separately, the article areas held in a page image's
 * record are converted into zones over the picture as laid out.
 */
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
constexpr int kBodyPart = 1;

// The caption is taken by value and moved on, so the caller hands its sections over and the
// finished item owns them.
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

// The item's index record, summary values and value ids; pictures and tables give their caption
// sections when asked.
bool LoadIndexFields(TDataServer& reader, TShownItem& item, TSectionList* caption) {
  // In each case a failed read returns before the value ids are derived, since those come from the
  // record just read. The caption pointer is null when LoadItemSummary calls, as it shows no
  // caption.
  const int32_t n = item.Number;
  switch (item.Kind) {
    case asArticle:
      if (!reader.LoadArticleFields(n, &item.Article, &item.Summary)) return false;
      reader.GetArticleValueIds(item.Article, item.ValueIds);
      return true;
    case asPicture:
      if (!reader.LoadPictureFields(n, &item.Picture, &item.Summary, caption)) return false;
      reader.GetPictureValueIds(item.Picture, item.ValueIds);
      return true;
    case asTable:
      if (!reader.LoadTableFields(n, &item.Table, &item.Summary, caption)) return false;
      reader.GetTableValueIds(item.Table, item.ValueIds);
      return true;
    case asAdvert:
      if (!reader.LoadAdvertFields(n, &item.Advert, &item.Summary)) return false;
      reader.GetAdvertValueIds(item.Advert, item.ValueIds);
      return true;
    case asFormat:
      if (!reader.LoadFormatFields(n, &item.Page, &item.Summary)) return false;
      reader.GetFormatValueIds(item.Page, item.ValueIds);
      return true;
  }
  // Reached by a kind without a case above; the callers treat it like an item that cannot be read.
  return false;
}

// The content: an article's or advert's own, or the picture, table or page image as the one item
// of the body.
void LoadContent(TDataServer& reader, TSearchList* search, TSectionList caption, TShownItem& item) {
  const int32_t n = item.Number;
  // Articles and adverts get the whole set of lists filled by the reader; the other kinds add one
  // section here and leave the prologue and epilogue empty.
  TSectionList& body = item.Content[kBodyPart];
  switch (item.Kind) {
    case asArticle:
      reader.LoadArticleContent(n, item.Content, &item.Catalogue);
      break;
    case asAdvert:
      reader.LoadAdvertContent(n, item.Content, &item.Catalogue);
      break;
    case asPicture:
      body.push_back(PictureItem(kCentred, n, item.Picture.Width, item.Picture.Height, std::move(caption)));
      break;
    case asTable: {
      auto table = std::make_unique<TLineTableSection>();
      table->Cells = std::move(caption);
      table->SearchList = search;
      table->ItemNumber = n;
      table->TableNo = n;
      table->TableWidth = item.Table.Width;
      table->TableHeight = item.Table.Height;
      TSectionItem section;
      section.Kind = skLineTable;
      section.Style = kCentred;
      section.Section = std::move(table);
      body.push_back(std::move(section));
      break;
    }
    case asFormat:
      // The page image goes by the item's own number, and its size comes from the index record, so
      // LoadIndexFields must have run first.
      body.push_back(PictureItem(kPageImage, n, item.Page.PictureWidth, item.Page.PictureHeight, {}));
      break;
  }
}

// Kind and Number are left alone, so after a failed LoadShownItem they still tell which item was
// asked for.
void EmptyItem(TShownItem& item) {
  for (TSectionList& list : item.Content) ClearSectionList(list);
  FreeTreeNodes(item.Catalogue);
  item.Summary = {};
  ClearItemValues(item.ValueIds);
  ClearArticleIndex(item.Article);
  ClearPictureIndex(item.Picture);
  ClearTableIndex(item.Table);
  ClearAdvertIndex(item.Advert);
  ClearFormatIndex(item.Page);
}

}  // namespace

TShownItem::~TShownItem() {
  for (TSectionList& list : Content) ClearSectionList(list);
  FreeTreeNodes(Catalogue);
}

bool LoadShownItem(TArticleState kind, int32_t number, TSearchList* search, TShownItem& item) {
  EmptyItem(item);
  item.Kind = kind;
  item.Number = number;
  TDataServer* reader = CurrentDataServer();
  TSectionList caption;
  // The reader is tested before it is dereferenced. A failed read may have filled part of the
  // caption or of the record, so both are cleared before returning.
  if (!reader || kind >= ItemKindCount || !LoadIndexFields(*reader, item, &caption)) {
    ClearSectionList(caption);
    EmptyItem(item);
    return false;
  }
  LoadContent(*reader, MarkAllSearchTerms(search), std::move(caption), item);
  reader->MarkContentHits(item.ValueIds, search, &item.Summary, &item.Content[0], &item.Content[1], &item.Content[2]);
  return true;
}

bool LoadItemSummary(TArticleState kind, int32_t number, TSearchList* search, TGaiYaoSections& values) {
  values = {};
  TShownItem item;
  item.Kind = kind;
  item.Number = number;
  TDataServer* reader = CurrentDataServer();
  if (!reader || kind >= ItemKindCount || !LoadIndexFields(*reader, item, nullptr)) return false;
  // No content was loaded, so null stands for the three lists and marking is confined to the
  // summary.
  reader->MarkContentHits(item.ValueIds, MarkAllSearchTerms(search), &item.Summary, nullptr, nullptr, nullptr);
  values = std::move(item.Summary);
  return true;
}

void PageAreaZones(const TFormatIndex& page, TFocusList& zones) {
  if (zones.empty() || zones.front().Kind != 1) return;
  // A copy, because erasing the first zone would leave a reference to it dangling while its edges
  // are still needed.
  const TFocus picture = zones.front();
  zones.erase(zones.begin());
  if (page.PdfWidth < 1 || page.Areas.empty()) return;
  // Right is inclusive, hence the + 1: a picture from 10 to 809 is 800 pixels wide, and with a
  // page width of 1600 the scale is 0.5. An area's Left of 200 then becomes 100 + 10 = 110. The
  // same scale serves the vertical values, so the picture must keep the page's proportions.
  const double scale = static_cast<double>(picture.Right - picture.Left + 1) / page.PdfWidth;
  // Area values come from the group: whatever they hold, the zone stays inside the layout's range.
  auto place = [&](int32_t value, int32_t origin) {
    const double limit = kLargestLayoutLength;
    // The clamp comes before the cast because converting a double outside the int32_t range is
    // undefined.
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
