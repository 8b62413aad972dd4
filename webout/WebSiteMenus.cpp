// The menus of the site: for every tree node and value with items of a kind, an Index page that
// forwards to the content page of the item at a menu position, and the paged lists of its items.
// A menu position runs over the published groups of the node's item set, group after group.

#include "webout/WebSite.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "render/ItemHtml.h"
#include "webout/WebSitePieces.h"
#include "webout/WebSiteTags.h"
#include "foundation/SummaryItems.h"

#include <algorithm>
#include <cmath>

using website::Blanks;
using website::kCrlf;

namespace {


// The display texts of an item; empty when it cannot be read.
TGaiYaoSections LoadDisplayTexts(TArticleState kind, int32_t n) {
  TGaiYaoSections texts;
  TDataServer* reader = CurrentDataServer();
  // Without a data server the sections stay empty, and the cells built from them then show a
  // blank.
  if (!reader) return texts;
  switch (kind) {
    case asArticle: {
      // The index record is only a place for the reader to write to; it is dropped with the block,
      // and the texts alone are returned.
      TArticleIndex index;
      reader->LoadArticleFields(n, &index, &texts);
      break;
    }
    case asPicture: {
      TPictureIndex index;
      reader->LoadPictureFields(n, &index, &texts, nullptr);
      break;
    }
    case asTable: {
      TTableIndex index;
      reader->LoadTableFields(n, &index, &texts, nullptr);
      break;
    }
    case asAdvert: {
      TAdvertIndex index;
      reader->LoadAdvertFields(n, &index, &texts);
      break;
    }
    case asFormat: {
      TFormatIndex index;
      reader->LoadFormatFields(n, &index, &texts);
      break;
    }
  }
  return texts;
}

// The thumbnail size of a grid cell; false when the item gives none.
bool ThumbnailSize(TArticleState kind, int32_t n, int& width, int& height) {
  TDataServer* reader = CurrentDataServer();
  if (!reader) return false;
  TTitleSections titles;
  // Scales a size to fit 84 by 120 without ever enlarging it. For 200 by 400 the factors are 0.42,
  // 0.3 and 1, so 0.3 wins and gives 60 by 120. A very thin picture can round to 0 on one side,
  // which MenuGridCell tests for.
  auto fit = [&](int w, int h) {
    if (w <= 0 || h <= 0) return false;
    const double scale = std::min({84.0 / w, 120.0 / h, 1.0});
    width = static_cast<int>(std::nearbyint(w * scale));
    height = static_cast<int>(std::nearbyint(h * scale));
    return true;
  };
  if (kind == asPicture) {
    TPictureIndex index;
    return reader->ReadPictureIndex(n, index, titles, nullptr) && fit(index.Width, index.Height);
  }
  if (kind == asFormat) {
    TFormatIndex index;
    if (!reader->ReadFormatIndex(n, index)) return false;
    // A stored thumbnail size is used as it is, but only when both sides are given; otherwise the
    // size is worked out from the full picture.
    if (index.ThumbnailWidth >= 1 && index.ThumbnailHeight >= 1) {
      width = index.ThumbnailWidth;
      height = index.ThumbnailHeight;
      return true;
    }
    return fit(index.PictureWidth, index.PictureHeight);
  }
  return false;
}

}  // namespace

// An empty DataGroups means no restriction, so every group passes.
bool TWebSiteJob::GroupTakesPart(int32_t groupId) const {
  return DataGroups.empty() || IndexOfInteger(DataGroups, groupId) >= 0;
}

// Rows that are not text, and rows outside the summary table, are left to FieldAvailableFor. A
// text row needs two things: one of the three search places offers it for this kind, and a group
// in use that takes part has the dictionary file of the kind.
bool TWebSiteJob::RowSearchable(TArticleState kind, int row) const {
  if (row < 0 || row >= SummaryItemCount || SummaryItemTable[static_cast<size_t>(row)].ItemType != sitText)
    return FieldAvailableFor(kind, row, 0, Selection());
  if (!SummaryItemOffered(row, kind, ssSearchPanel) && !SummaryItemOffered(row, kind, ssSearchForm) &&
      !SummaryItemOffered(row, kind, ssAdvancedSearch))
    return false;
  // One bit for each dictionary file, compared with the group's FileMask: id 3 gives 0x0008. The
  // cast keeps 16 bits, so ids from 0 to 15 are the ones that leave a bit set.
  const auto dictionary = static_cast<uint16_t>(1u << site_.Kinds[kind].DictFileId);
  return std::any_of(site_.Groups.begin(), site_.Groups.end(), [&](const TWebSiteSnapshot::TGroup& group) {
    return group.InUse && (group.FileMask & dictionary) && GroupTakesPart(group.GroupId);
  });
}

// Joins the paragraphs with line breaks and leaves out those that give no HTML, so no break stands
// at the start or twice in a row. The result is never empty: a non-breaking space keeps a table
// cell from being bare.
std::string TWebSiteJob::FieldValuesHtml(const TParagraphSections& paragraphs) {
  std::string html, piece;
  // PageFiles reads the folder members as they are now, so SetGroupFolders must already have run
  // for the group these paragraphs belong to.
  const THtmlFiles files = PageFiles();
  for (const TParagraphSection& paragraph : paragraphs) {
    ParagraphToHtml(paragraph, files, "", 0, nullptr, piece);
    if (piece.empty()) continue;
    if (!html.empty()) html += "<br>";
    html += piece;
  }
  return html.empty() ? "&nbsp;" : html;
}

// The four folders change together, and each ends in a backslash. They must follow the walk from
// group to group, or files of one group would be put into the folders of another.
void TWebSiteJob::SetGroupFolders(int32_t groupId) {
  const std::string group = GroupHex(groupId) + "\\";
  fontsFolder_ = "Images\\Fonts\\" + group;
  pictureFolder_ = "Images\\Picture\\" + group;
  tableFolder_ = "Images\\Table\\" + group;
  formatFolder_ = "Images\\Format\\" + group;
}

// When the snapshot does not know the id, the current group stays as it was and the caller has to
// pass over this group.
bool TWebSiteJob::OpenGroup(int32_t groupId) {
  const TWebSiteSnapshot::TGroup* group = site_.FindGroup(groupId);
  if (!group) return false;
  SetCurrentGroupFrom(group->Source);
  return true;
}

// Built anew at each call so that it carries the folders of the group now open. The failure
// callback holds this, so the result must not outlive the job.
THtmlFiles TWebSiteJob::PageFiles() {
  // The site's files go into folders of 4096 numbers each.
  const auto namer = [](int32_t number, char delimiter, std::string& name) { name = HexPath(number, std::string(1, delimiter)); };
  return THtmlFiles{targetPath_,
                    fontsFolder_,
                    pictureFolder_,
                    tableFolder_,
                    formatFolder_,
                    namer,
                    [this](const std::string& name) { WriteFailed(name); }};
}

void TWebSiteJob::WriteMenus(TArticleState kind, const std::string& indexText, const std::string& listText) {
  for (const int row : PublishedItems(kind)) {
    if (IsStopped()) return;
    const TSummaryItemType type = SummaryItemTable[static_cast<size_t>(row)].ItemType;
    // Relies on the order of TSummaryItemType: the types up to sitDate are kept as trees, the
    // later ones as flat value lists.
    if (type <= sitDate) {
      // Counts every node of the walk, including those skipped for having no items. The number
      // names the files and menu paths, so it must stay the node's place in the whole tree; gaps
      // are expected.
      int32_t number = 0;
      for (const TIndexTreeNode* node = CatalogueTreeOf(row); node && !IsStopped(); node = NextTreeNode(node), ++number) {
        // A node without items of this kind in the selection gets no pages. The item list is
        // dereferenced only after this test.
        if (CountItemsOfKind(kind, node->Items, Selection()) < 1) continue;
        // Keeps the first date node that has items of the kind. A negative value means none was
        // found yet, so later nodes do not replace it.
        if (row == gyRiQi && startNode_[kind] < 0) startNode_[kind] = number;
        WriteMenuIndex(kind, row, number, *node->Items, indexText);
        WriteMenuLists(kind, row, number, *node->Items, TreeNodePath(node, type == sitCodedTree, type == sitDate), listText);
      }
    } else if (const TItemIndexStrings* values = CatalogueValueListOf(row)) {
      for (size_t i = 0; i < values->size() && !IsStopped(); ++i) {
        const TItemIndexString& value = (*values)[i];
        // As with tree nodes, a skipped value still uses up its index, so i remains the place in
        // the full list.
        if (CountItemsOfKind(kind, value.Items.get(), Selection()) < 1) continue;
        WriteMenuIndex(kind, row, static_cast<int32_t>(i), *value.Items, indexText);
        WriteMenuLists(kind, row, static_cast<int32_t>(i), *value.Items, value.Text, listText);
      }
    }
  }
}

void TWebSiteJob::WriteMenuIndex(TArticleState kind, int item, int32_t number, const TItemIndexList& items,
                                 const std::string& text) {
  // The current file has to be set before SavePage, and the same number and item key must be used
  // here as in the Menu path of the list pages, which link to this page.
  SetCurrentFile(MenuFileName(kind, item, "Index", "\\", number));
  TMenuIndexPage page;
  FillSitePage(page, kind);
  page.Items = &items;
  page.TakesPart = [this](int32_t groupId) { return GroupTakesPart(groupId); };
  SavePage(ExpandTags(text, MenuIndexPageTags(), page));
}

void TWebSiteJob::WriteMenuLists(TArticleState kind, int item, int32_t number, const TItemIndexList& items,
                                 const std::string& valueText, const std::string& text) {
  TMenuListPage page;
  FillSitePage(page, kind);
  page.Row = item;
  page.ValueText = valueText;
  // The item key and the node number, with forward slashes because the tags put this text into
  // addresses. It serves both as a folder path and as the value of the Menu parameter.
  page.Menu = SummaryItemTable[static_cast<size_t>(item)].Key + "/" + HexPath(number, "/");
  page.Total = CountItemsOfKind(kind, &items, Selection());
  page.Items = &items;
  // Moves the walk to the next group that takes part and has items of the kind, then opens it and
  // switches the folders. When no such group is left, Walk.Group ends at list.Count(), which stops
  // the loop in MenuListTag.
  page.NextGroup = [this, &page, kind] {
    const TItemIndexList& list = *page.Items;
    // The step comes before the first test, so the walk must start one before the first group for
    // the opening call to reach group 0.
    for (++page.Walk.Group; page.Walk.Group < list.Count(); ++page.Walk.Group) {
      const int32_t id = list.GroupIds[static_cast<size_t>(page.Walk.Group)];
      if (GroupTakesPart(id) && !list.Items[static_cast<size_t>(page.Walk.Group)].Kinds[kind].empty()) {
        if (!OpenGroup(id)) continue;
        SetGroupFolders(id);
        return;
      }
    }
  };
  // The tag functions receive only the page, so these callbacks are their way back to the job.
  // They capture this, and NextGroup also captures the page by reference, so the page must not be
  // copied and used elsewhere.
  page.AddPages = [this](int morePages) { Max += morePages; };
  page.FieldValues = [this](const TParagraphSections& values) { return FieldValuesHtml(values); };
  page.Available = [this, kind](int row) { return RowSearchable(kind, row); };
  page.DisplayTexts = [kind](int32_t n) { return LoadDisplayTexts(kind, n); };
  page.ThumbnailSize = [kind](int32_t n, int& width, int& height) { return ThumbnailSize(kind, n, width, height); };
  // Must come after Items and NextGroup are set and before the first page is expanded, so that the
  // first row already finds its group open and its folders set.
  page.NextGroup();
  // One page object serves all pages of the node. Its walk is not reset between them, so each page
  // goes on at the position where the one before it stopped.
  for (page.Page = 1; !IsStopped() && page.Walk.Position < page.Total; ++page.Page) {
    SetCurrentFile(MenuFileName(kind, item, HexPath(page.Page, "").substr(3), "\\", number));
    SavePage(ExpandTags(text, MenuListPageTags(), page));
  }
}

// ---- The tags of menu pages -----------------------------------------------------------------------

std::string MenuIndexFunctionsTag(TMenuIndexPage&, const TTemplateAttributes& attributes) {
  // The script of MenuIndexOnLoadTag calls CreateItem, IntToHex and OrderString, so a template
  // that uses OnLoad needs this tag too.
  return ScriptText(TagNumber(attributes, "LeftSpace", 6),
                    JoinScripts({{{0, "function CreateItem(Data,Count)"},
                                  {2, "{"},
                                  {4, "this.Data=Data;"},
                                  {4, "this.List=new Array(Count);"},
                                  {4, "return(this);"},
                                  {2, "}"}},
                                 IntToHexScript(),
                                 OrderStringScript()}));
}

std::string MenuIndexOnLoadTag(TMenuIndexPage& page, const TTemplateAttributes& attributes) {
  // Writes the item numbers of all groups that take part into the script, which then turns the
  // Index parameter into a group and an item in the browser. One page can thus serve every
  // position of the node.
  const TItemIndexList& items = *page.Items;
  std::vector<TScriptLine> lines = {{0, "var MenuList = new Array();"}};
  int32_t listed = 0;
  for (int g = 0; g < items.Count(); ++g) {
    const int32_t groupId = items.GroupIds[static_cast<size_t>(g)];
    // Must be the same choice of groups, in the same order, as in the list pages; otherwise a
    // position clicked there would lead to another item here.
    if (!page.TakesPart(groupId)) continue;
    // A group without items of the kind still gets an entry with a list of length 0. The search in
    // the script steps over it, since any Loop from 0 up is at least that length.
    const TIntegerList& numbers = items.Items[static_cast<size_t>(g)].Kinds[page.Kind];
    // The id as an unsigned number: ids of groups made from 2032 on have their top bit set.
    lines.push_back({0, "NewItem=new CreateItem(" + std::to_string(static_cast<uint32_t>(groupId)) + "," +
                            std::to_string(numbers.size()) + ");"});
    lines.push_back({0, "MenuList.push(NewItem);"});
    for (size_t j = 0; j < numbers.size(); ++j)
      lines.push_back({0, "NewItem.List[" + std::to_string(j) + "]=" + std::to_string(numbers[j]) + ";"});
    listed += static_cast<int32_t>(numbers.size());
  }
  // Positions count from 0, so 8 items give 7 as the last one, and that position gets no Next or
  // Last.
  const std::string last = std::to_string(listed - 1);
  // The loop takes off the length of each list until the rest falls inside one. With lists of 3
  // and 5 items, Index 4 passes the first list, leaves 1 and selects the second item of the second
  // group. location.replace keeps this page out of the browser history, so Back returns to the
  // list instead of being forwarded again.
  const std::vector<TScriptLine> tail = {
      {0, "Index=parseInt(getSearchItem(\"Index\"));"},
      {0, "for (Data=0,Loop=Index;(Data<MenuList.length) && (Loop>=MenuList[Data].List.length);Data++)"},
      {2, "Loop-=MenuList[Data].List.length;"},
      {0, "HrefStr=IntToHex(MenuList[Data].Data,8)+\"/\"+OrderString(MenuList[Data].List[Loop])+\".htm?Menu=\"+getSearchItem(\"Menu\")+\"&Index=\"+Index+\"&Scroll=\"+getSearchItem(\"Scroll\");"},
      {0, "if (Index>0)"},
      {2, "HrefStr+=\"&First=0&Prev=\"+(Index-1);"},
      {0, "if (Index<" + last + ")"},
      {2, "HrefStr+=\"&Next=\"+(Index+1)+\"&Last=" + last + "\";"},
      {0, "location.replace(\"" + page.BaseAddress + page.Site->Kinds[page.Kind].EnglishName + "/Contents/\"+HrefStr);"}};
  lines.insert(lines.end(), tail.begin(), tail.end());
  return ScriptText(TagNumber(attributes, "LeftSpace", 10), lines);
}

const TTagTable<TMenuIndexPage>& MenuIndexPageTags() {
  // Built at the first call and kept, so later pages share the one table and it must hold nothing
  // that belongs to a single page.
  static const TTagTable<TMenuIndexPage> table{
      SiteCommonTags<TMenuIndexPage>(), {{"Functions", MenuIndexFunctionsTag}, {"OnLoad", MenuIndexOnLoadTag}}};
  return table;
}

std::string MenuListConditionsTag(TMenuListPage& page, const TTemplateAttributes&) {
  return SiteText(page.Site->Caption(page.Row, page.Kind)) + platform::Gbk("：") + SiteText(page.ValueText);
}

std::string MenuListOnLoadTag(TMenuListPage& page, const TTemplateAttributes& attributes) {
  // Gives a script statement that loads the foot frame, named by the Foot attribute, with the
  // paging data in its address. The closing quote is added at the end, after the optional parts.
  std::string href = "parent." + TagAttributeOrDefault(attributes, "Foot", "foot") + ".location.href=\"" +
                     page.BaseAddress + page.Site->Kinds[page.Kind].EnglishName + "/MenuFoot.htm?Menu=" + page.Menu +
                     "&Articles=" + std::to_string(page.Total) + "&Pages=" + std::to_string(page.Pages) +
                     "&Current=" + std::to_string(page.Page);
  // The foot page can tell the ends by missing parameters. Page 2 of 3 passes First=1, Prev=1,
  // Next=3 and Last=3; page 1 passes no First or Prev, and the last page no Next or Last.
  if (page.Page > 1) href += "&First=1&Prev=" + std::to_string(page.Page - 1);
  if (page.Total > 0 && page.Page < page.Pages)
    href += "&Next=" + std::to_string(page.Page + 1) + "&Last=" + std::to_string(page.Pages);
  return href + "\"";
}

std::string MenuListFunctionsTag(TMenuListPage& page, const TTemplateAttributes& attributes) {
  // Index is the position in the whole node, not on the page, so the function needs no page
  // number. It opens the Index page of the same menu, which finds the content page.
  return ScriptText(TagNumber(attributes, "LeftSpace", 4),
                    {{0, "function LinkToContent(Index)"},
                     {2, "{"},
                     {4, "location.href=\"" + page.BaseAddress + page.Site->Kinds[page.Kind].EnglishName + "/Menus/" +
                             page.Menu + "/Index.htm?Menu=" + page.Menu + "&Index=\"+Index"},
                     {2, "}"}});
}

namespace {

// The rows of a list: the header row and one row per item.
void MenuTableHeader(TMenuListPage& page, const TTemplateAttributes& attributes, const std::vector<int>& rows, int n,
                     std::string& list) {
  // Here and in the row and cell functions, n is the number of blanks before the outermost tag;
  // inner tags are set in by two more for each level.
  const std::string cellStyle = TagAttributeHtml(attributes, "CellStyle", "style");
  list += "<tr valign=\"middle\"" + TagAttributeHtml(attributes, "FixedColor", "bgcolor") + ">";
  list += kCrlf + Blanks(n + 2) + "<th align=\"center\"" + cellStyle + " nowrap>" + platform::Gbk("序号") + "</th>";
  for (const int row : rows)
    list += kCrlf + Blanks(n + 2) + "<th align=\"center\"" + cellStyle + " nowrap>" +
            SiteText(page.Site->Caption(row, page.Kind)) + "</th>";
  list += kCrlf + Blanks(n) + "</tr>";
}

void MenuTableRow(TMenuListPage& page, const TTemplateAttributes& attributes, const TGaiYaoSections& texts, int n,
                  std::string& list) {
  const TGaiYaoItemList& catalogue = page.Site->CatalogueItems;
  const std::string cellStyle = TagAttributeHtml(attributes, "CellStyle", "style");
  // The position runs on across pages, so the printed number m + 1 does too, and so do the row
  // colours: a page that starts at position 25 starts with SecondColor.
  const int32_t m = page.Walk.Position;
  // The first catalogue item carries the link to the content. With an empty catalogue the 0 fails
  // the range test below, and the link is put around a blank.
  const int first = catalogue.empty() ? 0 : catalogue.front();
  list += kCrlf + Blanks(n) + "<tr valign=\"middle\"" +
          TagAttributeHtml(attributes, m % 2 == 0 ? "FirstColor" : "SecondColor", "bgcolor") + ">";
  list += kCrlf + Blanks(n + 2) + "<td align=\"center\" nowrap" + cellStyle +
          TagAttributeHtml(attributes, "FixedColor", "bgcolor") + ">" + std::to_string(m + 1) + "</td>";
  list += kCrlf + Blanks(n + 2) + "<td align=\"left\"" + cellStyle + ">";
  list += kCrlf + Blanks(n + 4) + "<span" + TagAttributeHtml(attributes, "LinkItem", "class") +
          " onclick=\"LinkToContent(" + std::to_string(m) + ")\">" +
          page.FieldValues(first >= 1 && first <= IndexedItemCount ? texts[static_cast<size_t>(first - 1)]
                                                                     : TParagraphSections()) +
          "</span>";
  list += kCrlf + Blanks(n + 2) + "</td>";
  // Starts at 1 because the first item is already in the link cell.
  for (size_t r = 1; r < catalogue.size(); ++r) {
    const int listed = catalogue[r];
    // MenuListTag picks the header captions by the same range and availability tests. Changing
    // them on one side alone would move the cells away from their captions.
    if (listed < 1 || listed > IndexedItemCount) continue;
    const int row = website::DisplayRow(page.Kind, listed);
    if (!page.Available(row)) continue;
    list += kCrlf + Blanks(n + 2) + "<td align=\"left\"" +
            (SummaryItemTable[static_cast<size_t>(listed)].Flag ? " nowrap" : "") + cellStyle + ">" +
            page.FieldValues(texts[static_cast<size_t>(row - 1)]) + "</td>";
  }
  list += kCrlf + Blanks(n) + "</tr>";
}

// The colour of grid cell position: the two colours alternate along rows and columns.
std::string MenuCellColour(const TTemplateAttributes& attributes, int columns, int32_t position) {
  // Guards the divisions. With 6 columns, position 6 gives 0 + 1, which is odd, and so differs
  // from position 0 right above it; position 7 gives 1 + 1 and has the first colour again.
  const int c = columns > 0 ? columns : 1;
  return TagAttributeOrDefault(attributes, (position % c + position / c) % 2 == 0 ? "FirstColor" : "SecondColor", "");
}

void MenuGridCell(TMenuListPage& page, const TTemplateAttributes& attributes, const TGaiYaoSections& texts, int32_t number,
                  int columns, int n, std::string& list) {
  const std::string cellStyle = TagAttributeHtml(attributes, "CellStyle", "style");
  const std::string linkClass = TagAttributeHtml(attributes, "LinkItem", "class");
  const int32_t m = page.Walk.Position;
  const std::string position = std::to_string(m);
  // Needs columns of at least 1, which MenuListTag ensures. A new table row begins at each
  // multiple of columns.
  if (m % columns == 0) {
    if (m > 0) list += kCrlf + Blanks(n) + "</tr>";
    list += kCrlf + Blanks(n) + "<tr valign=\"middle\">";
  }
  list += kCrlf + Blanks(n + 2) + "<td align=\"center\"" + cellStyle + " width=\"16%\" bgcolor=\"" +
          MenuCellColour(attributes, columns, m) + "\">";
  list += kCrlf + Blanks(n + 4) + "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">";
  list += kCrlf + Blanks(n + 6) + "<tr valign=\"middle\" height=\"120\">";
  list += kCrlf + Blanks(n + 8) + "<td align=\"center\" nowrap>";
  list += kCrlf + Blanks(n + 10) + "<span" + linkClass + " onclick=\"LinkToContent(" + position + ")\">";
  // The picture folder comes from the group the walk stands on, so the cell must be written before
  // the walk moves on.
  list += kCrlf + Blanks(n + 12) + "<img border=\"0\" src=\"Images/" + page.Site->Kinds[page.Kind].EnglishName + "/" +
          GroupHex(page.Items->GroupIds[static_cast<size_t>(page.Walk.Group)]) + "/" + HexPath(number, "/") + ".jpg\"";
  int width = 0, height = 0;
  // When the size is unknown or a side was rounded to 0, both attributes are left out and the
  // browser uses the size of the picture itself.
  if (page.ThumbnailSize(number, width, height) && width > 0 && height > 0)
    list += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
  list += ">";
  list += kCrlf + Blanks(n + 10) + "</span>";
  list += kCrlf + Blanks(n + 8) + "</td>";
  list += kCrlf + Blanks(n + 6) + "</tr>";
  list += kCrlf + Blanks(n + 6) + "<tr valign=\"middle\">";
  list += kCrlf + Blanks(n + 8) + "<td align=\"center\">";
  list += kCrlf + Blanks(n + 10) + "<span" + linkClass + " onclick=\"LinkToContent(" + position + ")\">";
  std::string caption;
  // The caption takes these three rows in this order and skips the empty ones, so FieldValues does
  // not add its blank for a missing value. The texts are stored from 0, rows count from 1.
  for (const int row : {gyBanMing, gyRiQi, gyBanHao}) {
    const TParagraphSections& values = texts[static_cast<size_t>(row - 1)];
    if (values.empty()) continue;
    if (!caption.empty()) caption += "<br>";
    caption += page.FieldValues(values);
  }
  list += kCrlf + Blanks(n + 12) + caption;
  list += kCrlf + Blanks(n + 10) + "</span>";
  list += kCrlf + Blanks(n + 8) + "</td>";
  list += kCrlf + Blanks(n + 6) + "</tr>";
  list += kCrlf + Blanks(n + 4) + "</table>";
  list += kCrlf + Blanks(n + 2) + "</td>";
}

}  // namespace

std::string MenuListTag(TMenuListPage& page, const TTemplateAttributes& attributes) {
  // The page count is worked out while Pages is still 1 and then kept for the later pages. Without
  // a RowCount above 0 there is no split, and all items go on one page.
  if (page.Pages == 1 && !TagAttributeOrDefault(attributes, "RowCount", "").empty()) {
    page.RowCount = TagNumber(attributes, "RowCount", 0);
    if (page.RowCount > 0) {
      // Rounds up: 45 items at 20 a page give 2 full pages and 1 for the remaining 5. Only the 2
      // pages beyond the first are then reported through AddPages.
      page.Pages = page.Total / page.RowCount + (page.Total % page.RowCount > 0 ? 1 : 0);
      if (page.AddPages) page.AddPages(page.Pages - 1);
    }
  }
  const int n = TagNumber(attributes, "LeftSpace", 6);
  const bool grid = page.Site->Kinds[page.Kind].HasThumbnail != 0;
  // At least 1, since the grid divides by it. The plain table has no use for it and gets 0.
  const int columns = grid ? std::max(1, TagNumber(attributes, "ColCount", 6)) : 0;
  std::string list;
  if (!grid) {
    std::vector<int> rows;
    for (const uint8_t row : page.Site->CatalogueItems)
      if (row >= 1 && row <= IndexedItemCount && page.Available(website::DisplayRow(page.Kind, row)))
        rows.push_back(website::DisplayRow(page.Kind, row));
    MenuTableHeader(page, attributes, rows, n, list);
  }
  TMenuWalk& walk = page.Walk;
  const TItemIndexList& items = *page.Items;
  int32_t shown = 0;
  // The limit is the end of the current page counted from the start of the node: with 20 rows a
  // page, page 2 runs from position 20 to 39.
  while (walk.Position < page.Total && (page.RowCount <= 0 || walk.Position < page.Page * page.RowCount) &&
         walk.Group < items.Count()) {
    const TIntegerList& numbers = items.Items[static_cast<size_t>(walk.Group)].Kinds[page.Kind];
    // NextGroup stops only at groups that have numbers of this kind, so Item 0 exists whenever the
    // walk has entered a new group.
    const int32_t number = numbers[walk.Item];
    const TGaiYaoSections texts = page.DisplayTexts(number);
    if (grid)
      MenuGridCell(page, attributes, texts, number, columns, n, list);
    else
      MenuTableRow(page, attributes, texts, n, list);
    ++shown;
    ++walk.Position;
    // The walk leaves a group only after its last item has been written, because NextGroup changes
    // the open group and the folders that the texts and pictures of the row depend on.
    if (++walk.Item >= numbers.size()) {
      walk.Item = 0;
      page.NextGroup();
    }
  }
  if (grid) {
    const std::string cellStyle = TagAttributeHtml(attributes, "CellStyle", "style");
    // Fills the last grid row with blank cells in the alternating colours. With 6 columns and the
    // walk at position 8, the cells 8 to 11 are added; at position 12 none are needed.
    for (int32_t fill = walk.Position; fill % columns != 0 && shown > 0; ++fill)
      list += kCrlf + Blanks(n + 2) + "<td align=\"center\"" + cellStyle + " bgcolor=\"" +
              MenuCellColour(attributes, columns, fill) + "\">&nbsp;</td>";
    list += kCrlf + Blanks(n) + "</tr>";
    // The grid text starts with a line break and n blanks, as every row does. Cutting them makes
    // the result start with a tag, as the plain table does.
    return website::CutFront(list, static_cast<int>(kCrlf.size()) + n);
  }
  return list;
}

const TTagTable<TMenuListPage>& MenuListPageTags() {
  static const TTagTable<TMenuListPage> table{SiteCommonTags<TMenuListPage>(),
                                              {{"State", SiteStateTag},
                                               {"Conditions", MenuListConditionsTag},
                                               {"OnLoad", MenuListOnLoadTag},
                                               {"Functions", MenuListFunctionsTag},
                                               {"MenuList", MenuListTag}}};
  return table;
}
