// The tags every page of the site knows, those of the kind pages and those of the foot page; the
// snapshot of the program's state that they read.

#include "webout/WebSiteTags.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "render/HtmlText.h"
#include "webout/WebSitePieces.h"

using website::Blanks;
using website::kCrlf;

// ---- The snapshot -------------------------------------------------------------------------------

const TWebSiteSnapshot::TGroup* TWebSiteSnapshot::FindGroup(int32_t groupId) const {
  // The first group with the id wins. The pointer returned refers into Groups, so it holds only
  // while the snapshot exists and that vector is left unchanged; callers must expect null for an
  // id that is not installed.
  for (const TGroup& group : Groups)
    if (group.GroupId == groupId) return &group;
  return nullptr;
}

// Gathers the program's global settings, tables and groups into one value, so that tag functions
// can read through page.Site instead of reaching for the globals while pages are written.
TWebSiteSnapshot TakeWebSiteSnapshot() {
  TWebSiteSnapshot site;
  site.Settings = SystemParam;
  site.ProductTitle = ProductTitle;
  site.EditionFeatures = EditionFeatures;
  site.Kinds.assign(ItemKindTable.begin(), ItemKindTable.end());
  // Captions are stored by position: the outer index is the kind and the inner one the summary
  // row. Both loops must therefore run from 0 without skipping an entry, or later lookups would
  // read the caption of another row.
  for (int k = 0; k < ItemKindCount; ++k) {
    std::vector<std::string>& captions = site.Captions.emplace_back();
    for (int row = 0; row < SummaryItemCount; ++row)
      captions.push_back(SummaryItemCaption(row, static_cast<TArticleState>(k)));
  }
  site.CatalogueItems = CatalogueItems;
  // Groups that are not in use are taken too, with the flag reduced to a bool, so whoever reads
  // the list has to test it.
  for (const TDataGroupInfo& group : InstalledGroups.Items)
    site.Groups.push_back(
        {group.Header.GroupId, group.Name, group.InUse != 0, group.FileMask, group.ItemCounts, GroupSourceOf(group)});
  return site;
}

// ---- Every page ---------------------------------------------------------------------------------

std::string SiteProductTag(TSitePage& page, const TTemplateAttributes&) { return HtmlText(page.Site->ProductTitle); }

std::string SiteBaseAddrTag(TSitePage& page, const TTemplateAttributes&) { return page.BaseAddress; }

// Each piece begins with a blank, so a template can put the tag directly behind an element's name.
// With HorzEdge 10, Style "Left" gives leftmargin="10". A missing Style means all four margins,
// and an unknown one gives an empty text.
std::string SiteMarginTag(TSitePage& page, const TTemplateAttributes& attributes) {
  const std::string style = TagAttributeOrDefault(attributes, "Style", "All");
  const std::string horz = std::to_string(page.Site->Settings.HorzEdge);
  const std::string vert = std::to_string(page.Site->Settings.VertEdge);
  const std::string left = " leftmargin=\"" + horz + "\"", top = " topmargin=\"" + vert + "\"";
  const std::string right = " rightmargin=\"" + horz + "\"", bottom = " bottommargin=\"" + vert + "\"";
  if (SameTextNoCase(style, "Left")) return left;
  if (SameTextNoCase(style, "Top")) return top;
  if (SameTextNoCase(style, "Right")) return right;
  if (SameTextNoCase(style, "Bottom")) return bottom;
  if (SameTextNoCase(style, "All")) return left + top + right + bottom;
  return {};
}

// Asking for the picture's name may save the picture, so the callback runs after the cheaper
// settings tests have passed. An empty name means saving failed, and the page then falls through
// to the background colour.
std::string SiteBackgroundTag(TSitePage& page, const TTemplateAttributes&) {
  const TSystemParam& settings = page.Site->Settings;
  // The order of these tests matters: the picture pointer is checked before isNull is called on
  // it, and the callback before it is invoked.
  if (settings.FillWithPicture && settings.BackPicture && !settings.BackPicture->isNull() && page.BackgroundPicture) {
    const std::string name = page.BackgroundPicture();
    if (!name.empty()) return " background=\"" + name + "\"";
  }
  return " bgcolor=\"" + ColorToHex(static_cast<uint32_t>(settings.BackColor)) + "\"";
}

// Style has no useful default here: without it, or with an unknown one, the tag becomes empty.
// Mark gives the same EnglishName that the other tags build folder names from, so it goes out
// without SiteText, unlike Name and Unit.
std::string SiteStateTag(TSitePage& page, const TTemplateAttributes& attributes) {
  const std::string style = TagAttributeOrDefault(attributes, "Style", "");
  const TArticleStateProp& kind = page.Site->Kinds[page.Kind];
  if (SameTextNoCase(style, "Mark")) return kind.EnglishName;
  if (SameTextNoCase(style, "Name")) return SiteText(kind.Name);
  if (SameTextNoCase(style, "Unit")) return SiteText(kind.Measure);
  if (SameTextNoCase(style, "Value")) return std::to_string(static_cast<int>(page.Kind));
  return {};
}

// The table is built on the first call and kept for the rest of the program, so the reference
// stays valid. The other table functions work the same way.
const TTagTable<TSitePage>& SitePageTags() {
  static const TTagTable<TSitePage> table{SiteCommonTags<TSitePage>()};
  return table;
}

// ---- Kind pages ---------------------------------------------------------------------------------

std::string KindItemsTag(TKindPage& page, const TTemplateAttributes& attributes) {
  const int n = TagNumber(attributes, "LeftSpace", 8);
  const std::string& folder = page.Site->Kinds[page.Kind].EnglishName;
  std::string text;
  for (const int row : page.Listed) {
    const std::string& caption = page.Site->Caption(row, page.Kind);
    // The button width is computed from the stored caption, while the cell shows the text after
    // SiteText.
    const std::string shown = SiteText(caption);
    text += kCrlf + Blanks(n) + "<td width=\"" + std::to_string(ItemButtonWidth(caption)) + "\"" +
            TagAttributeHtml(attributes, "CellStyle", "style") + ">" + kCrlf + Blanks(n + 2) + "<a" +
            TagAttributeHtml(attributes, "EnabledBtn", "background") +
            TagAttributeHtml(attributes, "MouseMove", "onmousemove", "(this)") +
            TagAttributeHtml(attributes, "MouseOut", "onmouseout", "(this)") + " href=\"" + folder + "/Trees/" +
            SummaryItemTable[static_cast<size_t>(row)].Key + "/000001.htm\"" +
            TagAttributeHtml(attributes, "Tree", "target") + TagAttributeHtml(attributes, "Enabled", "class") +
            " title=\"" + platform::Gbk("显示") + shown + platform::Gbk("导航目录") + "\">" + shown + "</a>" +
            kCrlf + Blanks(n) + "</td>";
  }
  // Every cell starts with a line break and n blanks, but the tag in the template already stands
  // at its indentation. With LeftSpace 8 the cut takes 2 + 8 = 10 characters off the first cell.
  // An empty list stays empty.
  return website::CutFront(text, static_cast<int>(kCrlf.size()) + n);
}

// Gives the path of the first list page of the start node's menu. A negative StartNode means no
// date node has items of the kind, and the template receives "0" instead of a path.
std::string KindStartMenuTag(TKindPage& page, const TTemplateAttributes&) {
  return page.StartNode < 0 ? "0" : HexPath(page.StartNode, "/") + "/000001";
}

// Main, PageNo and SearchItem are pasted into the script as code, not as quoted text. The script
// turns the page number into the six hexadecimal digits of the file name: 26 becomes "1a", is
// padded to "00001a" and ends as 00001A.htm.
std::string KindMenuPageTag(TKindPage& page, const TTemplateAttributes& attributes) {
  const std::string main = TagAttributeOrDefault(attributes, "Main", "main");
  const std::string pageNo = TagAttributeOrDefault(attributes, "PageNo", "Sender.PageNo");
  const std::string search = TagAttributeOrDefault(attributes, "SearchItem", "getSearchItem");
  return ScriptText(TagNumber(attributes, "LeftSpace", 14),
                    {{0, "PageStr=parseInt(" + pageNo + ");"},
                     {0, "PageStr=PageStr.toString(16);"},
                     {0, "while (PageStr.length<6)"},
                     {2, "PageStr=\"0\"+PageStr;"},
                     {0, "parent." + main + ".location.href=\"" + page.BaseAddress +
                             page.Site->Kinds[page.Kind].EnglishName + "/Menus/\"+" + search +
                             "(\"Menu\")+\"/\"+PageStr.toUpperCase()+\".htm\";"}});
}

const TTagTable<TKindPage>& KindPageTags() {
  static const TTagTable<TKindPage> table{
      SiteCommonTags<TKindPage>(),
      {{"State", SiteStateTag}, {"Items", KindItemsTag}, {"StartMenu", KindStartMenuTag}, {"MenuPage", KindMenuPageTag}}};
  return table;
}

// ---- The foot page of a kind ------------------------------------------------------------------

namespace {

// The attributes the foot page's scripts share.
struct TFootNames {
  std::string Main, Target, Search, Folder;
};

// Main, Target and Search are script names or expressions that the attributes can replace; Folder
// comes from the kind and is not open to the template.
TFootNames FootNames(const TSitePage& page, const TTemplateAttributes& attributes) {
  return {TagAttributeOrDefault(attributes, "Main", "main"), TagAttributeOrDefault(attributes, "Target", "Sender.Article"),
          TagAttributeOrDefault(attributes, "SearchItem", "getSearchItem"), page.Site->Kinds[page.Kind].EnglishName};
}

}  // namespace

// The empty text stands for the one case of asFormat pages published as PDF page images; every
// other combination gives "1".
std::string FootScrollTag(TSitePage& page, const TTemplateAttributes&) {
  return page.Kind == asFormat && page.Site->Settings.PdfPageImages ? "" : "1";
}

// The script written by FootOnMenuTag calls IntToHex, so a foot template that uses OnMenu needs
// this tag as well.
std::string FootFunctionsTag(TSitePage&, const TTemplateAttributes& attributes) {
  return ScriptText(TagNumber(attributes, "LeftSpace", 6), JoinScripts({IntToHexScript(), OrderStringScript()}));
}

// Works out which list page holds an item from its zero-based Index. With 30 rows, Index 29 is
// Article 30 and gives page 1 without remainder; Index 30 is Article 31, whose remainder raises
// the page to 2. RowCount must match the rows per page of the menu lists, or the link opens the
// wrong page.
std::string FootOnMenuTag(TSitePage& page, const TTemplateAttributes& attributes) {
  const TFootNames names = FootNames(page, attributes);
  const std::string rows = TagAttributeOrDefault(attributes, "RowCount", "30");
  return ScriptText(TagNumber(attributes, "LeftSpace", 14),
                    {{0, "Article=parseInt(" + names.Search + "(\"Index\"))+1;"},
                     {0, "PageNo=parseInt(Article/" + rows + ");"},
                     {0, "if ((Article%" + rows + ")>0)"},
                     {2, "PageNo++;"},
                     {0, "parent." + names.Main + ".location.href=\"" + page.BaseAddress + names.Folder + "/Menus/\"+" +
                             names.Target + "+\"/\"+IntToHex(PageNo,6)+\".htm?Menu=\"+" + names.Target + ";"}});
}

// Goes back from an item to its menu: the Menu value of the current address picks the folder, and
// the target expression is handed on as the Index.
std::string FootOnContentTag(TSitePage& page, const TTemplateAttributes& attributes) {
  const TFootNames names = FootNames(page, attributes);
  return ScriptText(TagNumber(attributes, "LeftSpace", 14),
                    {{0, "MenuURL=" + names.Search + "(\"Menu\");"},
                     {0, "parent." + names.Main + ".location.href=\"" + page.BaseAddress + names.Folder +
                             "/Menus/\"+MenuURL+\"/Index.htm?Menu=\"+MenuURL+\"&Index=\"+" + names.Target + ";"}});
}

// The target's text has the form index, comma, menu reference. For "5,abc" the script opens the
// index page of menu abc with Index=5. State is a script expression too, and its value is the
// folder of the linked item's kind, which may differ from the kind of this page.
std::string FootOnRelatedTag(TSitePage& page, const TTemplateAttributes& attributes) {
  const TFootNames names = FootNames(page, attributes);
  const std::string state = TagAttributeOrDefault(attributes, "State", "State");
  const std::string& target = names.Target;
  return ScriptText(TagNumber(attributes, "LeftSpace", 14),
                    {{0, "CommaIndex=" + target + ".indexOf(\",\");"},
                     {0, "MenuURL=" + target + ".substring(CommaIndex+1," + target + ".length);"},
                     {0, "parent." + names.Main + ".location.href=\"" + page.BaseAddress + "\"+" + state +
                             "+\"/Menus/\"+MenuURL+\"/Index.htm?Menu=\"+MenuURL+\"&Index=\"+" + target +
                             ".substring(0,CommaIndex);"}});
}

const TTagTable<TSitePage>& FootPageTags() {
  static const TTagTable<TSitePage> table{SiteCommonTags<TSitePage>(),
                                          {{"State", SiteStateTag},
                                           {"Scroll", FootScrollTag},
                                           {"Functions", FootFunctionsTag},
                                           {"OnMenu", FootOnMenuTag},
                                           {"OnContent", FootOnContentTag},
                                           {"OnRelated", FootOnRelatedTag}}};
  return table;
}

// ---- Tree pages ---------------------------------------------------------------------------------

namespace {

// Calling an empty std::function would throw, so a part the writer left unset becomes an empty
// text.
std::string TreePart(const std::function<std::string(const TTemplateAttributes&)>& part,
                     const TTemplateAttributes& attributes) {
  return part ? part(attributes) : std::string();
}

}  // namespace

std::string TreeListTag(TTreePage& page, const TTemplateAttributes& attributes) {
  return TreePart(page.TreeList, attributes);
}

std::string TreeFunctionsTag(TTreePage& page, const TTemplateAttributes& attributes) {
  return TreePart(page.Functions, attributes);
}

std::string TreeOnLoadTag(TTreePage& page, const TTemplateAttributes& attributes) {
  return TreePart(page.OnLoad, attributes);
}

// Used for the tree index and for the top entries of a summary item. In the frame form those top
// entries go through the same template as the lower levels, which are expanded with
// ChildrenPageTags instead.
const TTagTable<TTreePage>& TreePageTags() {
  static const TTagTable<TTreePage> table{
      SiteCommonTags<TTreePage>(),
      {{"State", SiteStateTag}, {"TreeList", TreeListTag}, {"Functions", TreeFunctionsTag}}};
  return table;
}

// OnLoad is known here and not in TreePageTags: it carries the children as a script expression
// when the tree pages are self-contained, while TreeList carries them in the frame form.
const TTagTable<TTreePage>& ChildrenPageTags() {
  static const TTagTable<TTreePage> table{SiteCommonTags<TTreePage>(),
                                          {{"TreeList", TreeListTag}, {"OnLoad", TreeOnLoadTag}}};
  return table;
}
