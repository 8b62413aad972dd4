#pragma once
// One item of a data group as the viewer shows it: its summary values, its content sections with
// the search's hits marked, and for a page image the zones of its article areas. An article or
// advert shows its own content; a picture, a table or a page image is shown as one section of the
// body, centred, the picture or table with its caption.

#include "foundation/StructureRecords.h"
#include "foundation/StructureTrees.h"
#include "render/Focus.h"

#include <cstdint>

struct TShownItem {
  TShownItem() = default;
  ~TShownItem();  // frees the content lists and the catalogue
  TShownItem(const TShownItem&) = delete;
  TShownItem& operator=(const TShownItem&) = delete;

  TArticleState Kind = asArticle;
  int32_t Number = -1;
  TGaiYaoSections Summary;
  TGaiYaoItemValues ValueIds;
  TContentSections Content;
  // The index record of the item's kind (the others stay empty); a page image's record holds its
  // page size and article areas.
  TArticleIndex Article;
  TPictureIndex Picture;
  TTableIndex Table;
  TAdvertIndex Advert;
  TFormatIndex Page;
  TIndexTreeNode* Catalogue = nullptr;  // an article's or advert's headings; owned
};

// Loads item `number` of `kind` from the calling thread's current group into item (emptied first)
// and marks the hits of the search (none: no hits) in its summary values and content. False, the
// item left empty, when the group cannot read the item.
bool LoadShownItem(TArticleState kind, int32_t number, TSearchList* search, TShownItem& item);

// The summary values of item `number` of `kind` in the calling thread's current group with the
// search's hits marked in them (the viewer's table of the neighbouring items shows them). False, the
// values left empty, when the group cannot read the item.
bool LoadItemSummary(TArticleState kind, int32_t number, TSearchList* search, TGaiYaoSections& values);

// A page image's zones as the viewer hit-tests them: the page picture's zone (the first, of kind 1)
// becomes one kind-3 zone per article area, in area order and ahead of the other zones, scaled from
// the page's units to the picture's pixels; without areas or a page width the picture's zone goes.
void PageAreaZones(const TFormatIndex& page, TFocusList& zones);
