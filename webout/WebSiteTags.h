#pragma once
// The template tags of the site's pages: for each type of page the context its tags read and the
// table from tag name to the function that writes the tag. Every page knows the common tags
// (Product, BaseAddr, Margin, Background); State is shared by the kind, foot, content, menu-list
// and tree pages. The functions read only their context, which the writer fills from the job's
// snapshot and its run.

#include "render/ItemContent.h"
#include "render/ItemHtml.h"
#include "webout/TagTable.h"
#include "webout/WebSite.h"

#include <functional>
#include <string>
#include <vector>

// What the tags of every page read.
struct TSitePage {
  const TWebSiteSnapshot* Site = nullptr;
  std::string BaseAddress;  // ending in "/" unless empty
  TArticleState Kind = asArticle;
  // The name of the saved background picture (saved the first time it is asked for); empty when
  // it cannot be saved. None: the page takes the background colour.
  std::function<std::string()> BackgroundPicture;
};

// ---- Every page ---------------------------------------------------------------------------------

std::string SiteProductTag(TSitePage& page, const TTemplateAttributes& attributes);
std::string SiteBaseAddrTag(TSitePage& page, const TTemplateAttributes& attributes);
std::string SiteMarginTag(TSitePage& page, const TTemplateAttributes& attributes);
std::string SiteBackgroundTag(TSitePage& page, const TTemplateAttributes& attributes);
// The kind's mark, name, measure word or number, by the Style attribute.
std::string SiteStateTag(TSitePage& page, const TTemplateAttributes& attributes);

// The common tags, for a table of any page type.
template <class TPage>
typename TTagTable<TPage>::TEntries SiteCommonTags() {
  return {{"Product", SiteProductTag}, {"BaseAddr", SiteBaseAddrTag}, {"Margin", SiteMarginTag},
          {"Background", SiteBackgroundTag}};
}

// Pages of the common tags only (Default.htm).
const TTagTable<TSitePage>& SitePageTags();

// ---- Kind pages: Index, Header, MenuFoot -------------------------------------------------------

struct TKindPage : TSitePage {
  int32_t StartNode = -1;   // the first date node with items of the kind; -1 none
  std::vector<int> Listed;  // the summary items the tree index lists
};

std::string KindItemsTag(TKindPage& page, const TTemplateAttributes& attributes);
std::string KindStartMenuTag(TKindPage& page, const TTemplateAttributes& attributes);
std::string KindMenuPageTag(TKindPage& page, const TTemplateAttributes& attributes);
const TTagTable<TKindPage>& KindPageTags();

// ---- The foot page of a kind ------------------------------------------------------------------

std::string FootScrollTag(TSitePage& page, const TTemplateAttributes& attributes);
std::string FootFunctionsTag(TSitePage& page, const TTemplateAttributes& attributes);
std::string FootOnMenuTag(TSitePage& page, const TTemplateAttributes& attributes);
std::string FootOnContentTag(TSitePage& page, const TTemplateAttributes& attributes);
std::string FootOnRelatedTag(TSitePage& page, const TTemplateAttributes& attributes);
const TTagTable<TSitePage>& FootPageTags();

// ---- Content pages ----------------------------------------------------------------------------

struct TContentPage : TSitePage {
  const TShownItem* Item = nullptr;
  int32_t Number = 0;  // the item's record number
  int32_t GroupId = 0;
  std::string GroupName;
  THtmlFiles Files;  // the site's folder and the group's picture folders
  // The values of a summary item as HTML ("&nbsp;" for none).
  std::function<std::string(const TParagraphSections& values)> FieldValues;
  // Whether the kind's summary item has data in the published groups.
  std::function<bool(int row)> Available;
  // "&Kind=menu reference" for each published item the item links to.
  std::function<std::string()> RelatedLinks;

  bool PdfPage() const { return Kind == asFormat && Site->Settings.PdfPageImages; }
  bool JpegPage() const { return Kind == asFormat && !Site->Settings.PdfPageImages; }
};

std::string ContentItemStyleTag(TContentPage& page, const TTemplateAttributes& attributes);
std::string ContentTitleTag(TContentPage& page, const TTemplateAttributes& attributes);
std::string ContentItemListTag(TContentPage& page, const TTemplateAttributes& attributes);
std::string ContentListTag(TContentPage& page, const TTemplateAttributes& attributes);
std::string ContentFunctionsTag(TContentPage& page, const TTemplateAttributes& attributes);
std::string ContentOnLoadTag(TContentPage& page, const TTemplateAttributes& attributes);
std::string ContentOnResizeTag(TContentPage& page, const TTemplateAttributes& attributes);
const TTagTable<TContentPage>& ContentPageTags();

// ---- The page beside a group's page files ------------------------------------------------------

struct TPageFilePage : TSitePage {
  int32_t GroupId = 0;
};

std::string PageFileDataTag(TPageFilePage& page, const TTemplateAttributes& attributes);
const TTagTable<TPageFilePage>& PageFilePageTags();

// ---- Tree pages ---------------------------------------------------------------------------------

// The tree index of a kind, one of its tree pages, or a children page. The tree writer gives the
// lists and scripts, which walk the catalogue as the menus number it; a page type without one of
// them leaves its tag empty.
struct TTreePage : TSitePage {
  std::function<std::string(const TTemplateAttributes& attributes)> TreeList, Functions, OnLoad;
};

std::string TreeListTag(TTreePage& page, const TTemplateAttributes& attributes);
std::string TreeFunctionsTag(TTreePage& page, const TTemplateAttributes& attributes);
std::string TreeOnLoadTag(TTreePage& page, const TTemplateAttributes& attributes);
// The tree index and the tree pages know State; the children pages do not.
const TTagTable<TTreePage>& TreePageTags();
const TTagTable<TTreePage>& ChildrenPageTags();

// ---- Menu pages ---------------------------------------------------------------------------------

// The Index page of a menu: the items of a tree node or value.
struct TMenuIndexPage : TSitePage {
  const TItemIndexList* Items = nullptr;
  std::function<bool(int32_t groupId)> TakesPart;  // the group is published
};

std::string MenuIndexFunctionsTag(TMenuIndexPage& page, const TTemplateAttributes& attributes);
std::string MenuIndexOnLoadTag(TMenuIndexPage& page, const TTemplateAttributes& attributes);
const TTagTable<TMenuIndexPage>& MenuIndexPageTags();

// Where the paged lists of a menu stand: group g of the item set, item j within it, position m.
struct TMenuWalk {
  int Group = -1;
  size_t Item = 0;
  int32_t Position = 0;
};

// One list page of a menu. The walk and the page count go on from page to page.
struct TMenuListPage : TSitePage {
  int Row = 0;            // the summary item
  std::string ValueText;  // the node's path or the value
  std::string Menu;       // key/HHH/NNNNNN
  int32_t Total = 0;      // the menu's items of the taking-part groups
  const TItemIndexList* Items = nullptr;
  int Page = 1;
  int Pages = 1;
  int RowCount = 0;  // items per page; 0 all
  TMenuWalk Walk;
  // Moves the walk to the next taking-part group with items of the kind (the group made current).
  std::function<void()> NextGroup;
  // The list found it has more pages than one: the job counts them.
  std::function<void(int morePages)> AddPages;
  std::function<std::string(const TParagraphSections& values)> FieldValues;
  std::function<bool(int row)> Available;
  // The display texts of an item of the current group; its thumbnail size (false: none).
  std::function<TGaiYaoSections(int32_t n)> DisplayTexts;
  std::function<bool(int32_t n, int& width, int& height)> ThumbnailSize;
};

std::string MenuListConditionsTag(TMenuListPage& page, const TTemplateAttributes& attributes);
std::string MenuListOnLoadTag(TMenuListPage& page, const TTemplateAttributes& attributes);
std::string MenuListFunctionsTag(TMenuListPage& page, const TTemplateAttributes& attributes);
std::string MenuListTag(TMenuListPage& page, const TTemplateAttributes& attributes);
const TTagTable<TMenuListPage>& MenuListPageTags();
