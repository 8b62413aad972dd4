/*
 * Shows the page image of the item being read beside the reader. BuildPageIndex takes the item's
 * first related page, loads that page's fields through the group's data server and lays out a
 * picture section with caption lines, followed by a line for each item of the listed kind that
 * loads. The window is reached through Hooks, which must be set before the first build.
 * PageIndexGroup and PageIndexItem remember the page shown, and PageIndexFocusDblClick uses them
 * to find the neighbouring page or to open an item in the right group.
 */
#include "app/PageIndex.h"

#include "app/ReaderRules.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "render/forms/Viewor.h"
#include "foundation/SummaryItems.h"

#include <QWidget>

#include <algorithm>

namespace {


}  // namespace

TPageIndex::TPageIndex(QWidget* owner) : QObject(owner) {
  pnlFormatIndex = new QWidget(owner);
  pnlFormatIndex->setObjectName("pnlFormatIndex");
  pnlFormatIndex->setVisible(false);
}

// Made on first use.
TTORVAViewor* TPageIndex::Viewer() {
  // The viewer is cached for the life of the index, so its callbacks are set just once and Redraw
  // can tell from the null pointer that nothing has been built yet.
  if (PageIndexViewer) return PageIndexViewer;
  PageIndexViewer = Hooks.CreateViewer(pnlFormatIndex);
  PageIndexViewer->SetItemKind(asFormat);
  PageIndexViewer->OnFocusDblClick = [this](TTORVAViewor& sender, int zone) { PageIndexFocusDblClick(sender, zone); };
  // The index paints at the window's own size whatever zoom the reader uses.
  PageIndexViewer->BeforePaintContent = [this](TTORVAViewor&) {
    // SystemParam.TextScale is shared with the reader's own viewers, so it is borrowed for one
    // paint and put back in AfterPaintContent. Without the restoring step the reader would stay at
    // 1.0 after the index had painted.
    KeptPageIndexScale = SystemParam.TextScale;
    SystemParam.TextScale = 1.0f;
  };
  PageIndexViewer->AfterPaintContent = [this](TTORVAViewor&) { SystemParam.TextScale = KeptPageIndexScale; };
  PageIndexViewer->show();
  return PageIndexViewer;
}

void TPageIndex::Redraw() {
  // isHidden tests the panel's own flag, not whether its parents are on screen, so a panel in a
  // window not yet shown still counts as shown.
  if (PageIndexViewer && !pnlFormatIndex->isHidden()) PageIndexViewer->UpdateView(4);
}

void TPageIndex::BuildPageIndex(TTORVAViewor* viewer) {
  // Each failed step below ends in hide(), so a page left from an earlier item does not stay
  // beside an item it does not belong to.
  auto hide = [this] { pnlFormatIndex->setVisible(false); };
  if (!viewer || !Hooks.Wanted()) return hide();
  const TArticleState kind = viewer->ItemKind();
  TIntegerList pages;
  // Only the record matching the viewer's kind supplies pages. A viewer showing a page image
  // (asFormat) matches none of the four, leaves pages empty and so hides the index.
  if (const TArticleIndex* article = viewer->GetArticleIndex(); kind == asArticle && article) pages = article->RelatedFormats;
  if (const TPictureIndex* picture = viewer->GetPictureIndex(); kind == asPicture && picture) pages = picture->RelatedFormats;
  if (const TTableIndex* table = viewer->GetTableIndex(); kind == asTable && table) pages = table->RelatedFormats;
  if (const TAdvertIndex* advert = viewer->GetAdvertIndex(); kind == asAdvert && advert) pages = advert->RelatedFormats;
  const int32_t group = viewer->GetItemRef().GroupId;
  // SetCurrentGroup has to succeed before CurrentDataServer is asked, since the reader returned is
  // that of the current group.
  if (pages.empty() || !SetCurrentGroup(group)) return hide();
  TDataServer* reader = CurrentDataServer();
  TFormatIndex page;
  TGaiYaoSections values;
  if (!reader || !reader->LoadFormatFields(pages.front(), &page, &values)) return hide();

  Viewer();

  TSectionList body;
  {
    auto picture = std::make_unique<TPictureSection>();
    picture->PictureNo = pages.front();
    picture->StoredWidth = page.PictureWidth;
    picture->StoredHeight = page.PictureHeight;
    TParagraphSections caption;
    // Summary items are numbered from 1 and the values from 0, so item 3 is in values[2]. Items 3
    // and 4 share the first caption line and item 5 gets the next.
    AddParagraphSection(JoinFieldValues(3, values[2], nullptr) + JoinFieldValues(4, values[3], nullptr), caption);
    AddParagraphSection(JoinFieldValues(5, values[4], nullptr), caption);
    for (TParagraphSection& line : caption) {
      TSectionItem item;
      item.Kind = skParagraph;
      item.Style = 1;
      item.Section = std::make_unique<TParagraphSection>(std::move(line));
      picture->Caption.push_back(std::move(item));
    }
    TSectionItem item;
    item.Kind = skPicture;
    item.Style = 7;
    item.Section = std::move(picture);
    body.push_back(std::move(item));
    TSectionItem blank;
    blank.Kind = skBlankLines;
    blank.Section = TBlankLines{2};
    body.push_back(std::move(blank));
  }
  const TArticleState listed = Hooks.ListedKind();
  const TLinkedItems onPage = LinkedItemsOf(page);
  const int32_t reading = Hooks.ReadingItem(listed);
  for (int32_t item : onPage[listed]) {
    TGaiYaoSections texts;
    bool loaded = false;
    // Each kind has its own loader. With asFormat listed nothing is loaded, so the index shows the
    // picture without item lines.
    switch (listed) {
      case asArticle: loaded = reader->LoadArticleFields(item, nullptr, &texts); break;
      case asPicture: loaded = reader->LoadPictureFields(item, nullptr, &texts, nullptr); break;
      case asTable: loaded = reader->LoadTableFields(item, nullptr, &texts, nullptr); break;
      case asAdvert: loaded = reader->LoadAdvertFields(item, nullptr, &texts); break;
      case asFormat: break;
    }
    if (!loaded) continue;
    std::string text = JoinFieldValues(gyBiaoTi, texts[gyBiaoTi - 1], nullptr);
    // An item without a title is named by its gyTiaoHao value followed by summary item 35, so that
    // its line still has something to click.
    if (text.empty()) text = JoinFieldValues(gyTiaoHao, texts[gyTiaoHao - 1], nullptr) + JoinFieldValues(35, texts[34], nullptr);
    if (item != reading) {
      const char boundary = static_cast<char>(kMarkBoundary);
      // The link is written as mark, boundary, text, boundary, number, boundary. Item 12 with the
      // text T gives mark|T|12| when | stands for the boundary; the item being read skips this and
      // stays plain text.
      text = std::string(1, static_cast<char>(kMarkLink)) + boundary + text + boundary + std::to_string(item) + boundary;
    }
    TParagraphSections line;
    AddParagraphSection(text, line);
    for (TParagraphSection& paragraph : line) {
      TSectionItem entry;
      entry.Kind = skParagraph;
      entry.Style = 3;
      entry.Section = std::make_unique<TParagraphSection>(std::move(paragraph));
      body.push_back(std::move(entry));
    }
  }
  Hooks.ArticlesOnPage(page.RelatedArticles);
  if (body.empty()) return hide();

  // The pages before and after among the node's page images, crossing into the nearest groups that
  // have some.
  TItemRef previous, next;
  if (const TItemIndexList* items = Hooks.NodeItems()) {
    const auto g = std::find(items->GroupIds.begin(), items->GroupIds.end(), group) - items->GroupIds.begin();
    if (g < items->Count()) {
      const TIntegerList& here = items->Items[g].Kinds[asFormat];
      const auto at = std::find(here.begin(), here.end(), pages.front());
      if (at != here.end() && at != here.begin()) previous = {group, *(at - 1)};
      // Other groups are searched only when the page is the first of its own group, and groups
      // without page images are passed over. With groups 3, 5 and 8 holding pages {1, 2}, {} and
      // {4}, page 4 of group 8 gets page 2 of group 3 as its predecessor.
      for (auto before = g - 1; !ValidItemRef(&previous) && at != here.end() && at == here.begin() && before >= 0; --before)
        if (!items->Items[before].Kinds[asFormat].empty())
          previous = {items->GroupIds[before], items->Items[before].Kinds[asFormat].back()};
      if (at != here.end() && at + 1 != here.end()) next = {group, *(at + 1)};
      for (auto after = g + 1; !ValidItemRef(&next) && at != here.end() && at + 1 == here.end() && after < items->Count(); ++after)
        if (!items->Items[after].Kinds[asFormat].empty())
          next = {items->GroupIds[after], items->Items[after].Kinds[asFormat].front()};
    }
  }
  // The sections move into a member before they are shown, and group and page are recorded with
  // them, so that a later double click refers to the page on display.
  PageIndexBody = std::move(body);
  PageIndexGroup = group;
  PageIndexItem = pages.front();
  PageIndexViewer->ShowSections(PageIndexBody, nullptr, ValidItemRef(&previous) ? &previous : nullptr,
                                ValidItemRef(&next) ? &next : nullptr);
  pnlFormatIndex->setVisible(true);
}

void TPageIndex::PageIndexFocusDblClick(TTORVAViewor& viewer, int zone) {
  const TFocusList& zones = viewer.GetFocusList();
  const TFocus* focus = zone >= 0 && zone < static_cast<int>(zones.size()) ? &zones[zone] : nullptr;
  if (!focus) return;
  const TArticleState kind = Hooks.ListedKind();
  const auto& open = Hooks.OpenItem;
  if (focus->Kind == 2) return open(kind, PageIndexGroup, focus->Number);
  if (focus->Kind == 3) return open(asArticle, PageIndexGroup, focus->Number);
  if (focus->Kind != 4) return;
  // The page before or after the one in the index, and on it the item nearest the current one.
  const TItemRef* step = nullptr;
  TItemRef previous, next;
  const TItemIndexList* items = Hooks.NodeItems();
  if (!items) return;
  std::vector<TItemRef> pages;
  // All page images of the node go into one flat list in node order. A step is then simply one
  // place back or forward, crossing group borders and leaving out empty groups.
  for (int g = 0; g < items->Count(); ++g)
    for (int32_t page : items->Items[g].Kinds[asFormat]) pages.push_back({items->GroupIds[g], page});
  const auto at = std::find(pages.begin(), pages.end(), TItemRef{PageIndexGroup, PageIndexItem});
  if (at == pages.end()) return;
  if (focus->Number == 1 && at != pages.begin()) previous = *(at - 1), step = &previous;
  if (focus->Number == 2 && at + 1 != pages.end()) next = *(at + 1), step = &next;
  // step stays null at either end of the list, so a double click there does nothing. The group is
  // switched because the neighbouring page may belong to another one.
  if (!step || !SetCurrentGroup(step->GroupId)) return;
  TFormatIndex page;
  if (!CurrentDataServer()->LoadFormatFields(step->ItemNumber, &page, nullptr)) return;
  const TIntegerList& listed = LinkedItemsOf(page)[kind];
  if (listed.empty()) return;
  const int32_t current = Hooks.ReadingItem(kind);
  // This is the fallback when no listed item lies on the wanted side of the current one: the last
  // item when going back, the first when going forward.
  int32_t target = focus->Number == 1 ? listed.back() : listed.front();
  // Going back takes the last item not above the current one: from 10, 12, 15 with 13 being read
  // it takes 12. Going forward walks the list from its end and keeps the last match, so 14, 16, 20
  // with 15 being read gives 16. Both loops count on ascending item numbers.
  if (focus->Number == 1) {
    for (int32_t item : listed)
      if (item <= current) target = item;
  } else {
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
      if (*it >= current) target = *it;
  }
  open(kind, step->GroupId, target);
}

