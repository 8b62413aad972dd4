// The tags of the site's pages, each through its page type's table with a context made for it:
// what it writes, that a value from a data group is escaped for HTML and script strings, and that
// tag names are found without regard to case.

#include "webout/WebSiteTags.h"

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

namespace {

using platform::Gbk;

// A snapshot with texts that must be escaped where a page shows them.
TWebSiteSnapshot TagSnapshot() {
  // The returned snapshot is a value, so a test can change its copy without touching the others;
  // only fields that the expectations below depend on are overwritten here.
  TWebSiteSnapshot site = TakeWebSiteSnapshot();
  site.ProductTitle = "P<&>";
  site.Settings.HorzEdge = 3;
  site.Settings.VertEdge = 5;
  // The low byte is the red one, so the pages must swap the bytes: 0x0000FF has to appear as
  // FF0000 in the bgcolor attribute.
  site.Settings.BackColor = 0x0000FF;  // red in the stored blue-green-red order
  site.Settings.FillWithPicture = 0;
  site.Settings.PdfPageImages = 1;
  site.Kinds[asArticle].Name = "A<'>";
  // Two characters, a backslash and an n. A script string would read them as a line break, so the
  // tag has to write &#92;n.
  site.Kinds[asArticle].Measure = "\\n";
  // Row 13 is the one the tests below put in Listed, Row and CatalogueItems. Its caption holds
  // both kinds of quote, since either could end an attribute or a script string.
  site.Captions[asArticle][13] = "T\"it'le";
  return site;
}

// No member uses TPage; it ties a case to the page type that ExpectTags deduces from its table and
// page, so a table cannot be paired with another type's page.
template <class TPage>
struct TagCase {
  const char* Template;
  std::string Expected;
};

// The cases run in order on one page object, so whatever a tag changes in the page or its
// callbacks is still there for the next case. A mismatch prints its template and the remaining
// cases still run.
template <class TPage>
void ExpectTags(const TTagTable<TPage>& table, TPage& page, std::initializer_list<TagCase<TPage>> cases) {
  for (const TagCase<TPage>& c : cases) EXPECT_EQ(ExpandTags(c.Template, table, page), c.Expected) << c.Template;
}

TEST(WebSiteTags, EveryPageKnowsTheCommonTags) {
  const TWebSiteSnapshot site = TagSnapshot();
  TSitePage page;
  // The page keeps only a pointer, so the snapshot has to be declared before the page and outlive
  // it.
  page.Site = &site;
  page.BaseAddress = "http://h/";
  // HorzEdge 3 serves left and right, VertEdge 5 top and bottom. A style the tag doesn't know
  // writes nothing, and an unknown tag vanishes while the text around it stays.
  ExpectTags(SitePageTags(), page,
             {{"<#Product>", "P&lt;&amp;&gt;"},
              {"<#baseaddr>x", "http://h/x"},
              {"<#Margin Style=Left>", " leftmargin=\"3\""},
              {"<#Margin>", " leftmargin=\"3\" topmargin=\"5\" rightmargin=\"3\" bottommargin=\"5\""},
              {"<#Margin Style=Middle>", ""},
              {"<#Background>", " bgcolor=\"FF0000\""},
              {"<#State Style=Mark>", ""},
              {"a<#Unknown>b", "ab"}});
}

TEST(WebSiteTags, ABackgroundPictureIsNamedOnceSaved) {
  TWebSiteSnapshot site = TagSnapshot();
  site.Settings.FillWithPicture = 1;
  site.Settings.BackPicture = std::make_shared<QImage>(2, 2, QImage::Format_RGB32);
  TSitePage page;
  page.Site = &site;
  int saved = 0;
  // The first call reports a saved file and the next an empty name. That makes the same template
  // give the picture first and then fall back to the colour, provided one expansion asks just
  // once.
  page.BackgroundPicture = [&] { return ++saved == 1 ? std::string("Images/Images/BackPict.jpg") : std::string(); };
  ExpectTags(SitePageTags(), page,
             {{"<#Background>", " background=\"Images/Images/BackPict.jpg\""},
              {"<#Background>", " bgcolor=\"FF0000\""}});  // one that could not be saved
}

TEST(WebSiteTags, KindPagesNameTheKindAndListItsItemsEscaped) {
  const TWebSiteSnapshot site = TagSnapshot();
  TKindPage page;
  page.Site = &site;
  page.BaseAddress = "http://h/";
  page.Kind = asArticle;
  page.Listed = {13};
  // A negative start node means there is none, and StartMenu then writes 0 instead of a path.
  page.StartNode = -1;
  const std::string caption = "T&quot;it&#39;le";
  ExpectTags(KindPageTags(), page,
             {{"<#State Style=Mark>", "Article"},
              {"<#State Style=Name>", "A&lt;&#39;&gt;"},
              {"<#State Style=Unit>", "&#92;n"},
              {"<#State Style=Value>", "0"},
              {"<#State>", ""},
              {"<#StartMenu>", "0"},
              {"<#Items LeftSpace=0 Tree=main>",
               "<td width=\"64\">\r\n  <a href=\"Article/Trees/BiaoTi/000001.htm\" target=\"main\" title=\"" + Gbk("显示") +
                   caption + Gbk("导航目录") + "\">" + caption + "</a>\r\n</td>"},
              {"<#MenuPage LeftSpace=0 Main=m>",
               "PageStr=parseInt(Sender.PageNo);\r\nPageStr=PageStr.toString(16);\r\nwhile (PageStr.length<6)\r\n  "
               "PageStr=\"0\"+PageStr;\r\nparent.m.location.href=\"http://h/Article/Menus/\"+getSearchItem(\"Menu\")+\"/\"+"
               "PageStr.toUpperCase()+\".htm\";"}});
  // The node becomes six hex digits, 012345, under a folder of its first three, 012, followed by
  // page 000001. The lower-case tag name also checks that case is ignored.
  page.StartNode = 0x12345;
  ExpectTags(KindPageTags(), page, {{"<#startmenu>", "012/012345/000001"}});
}

TEST(WebSiteTags, TheFootPageScrollsUnlessItShowsPageFiles) {
  const TWebSiteSnapshot site = TagSnapshot();
  TSitePage page;
  page.Site = &site;
  page.BaseAddress = "http://h/";
  page.Kind = asFormat;
  ExpectTags(FootPageTags(), page,
             {{"<#Scroll>", ""},
              {"<#OnContent LeftSpace=0>",
               "MenuURL=getSearchItem(\"Menu\");\r\nparent.main.location.href=\"http://h/Format/Menus/\"+MenuURL+"
               "\"/Index.htm?Menu=\"+MenuURL+\"&Index=\"+Sender.Article;"}});
  // Changing the kind on the same page is enough to turn scrolling on, so the tag must read the
  // kind at each expansion.
  page.Kind = asArticle;
  ExpectTags(FootPageTags(), page, {{"<#Scroll>", "1"}, {"<#Items>", ""}});
}

TEST(WebSiteTags, AContentPageTitleTakesTheGroupAndSummaryValuesWithoutMarkup) {
  const TWebSiteSnapshot site = TagSnapshot();
  TShownItem item;
  item.Kind = asArticle;
  // One element makes the list non-empty, so FieldValues returns its marked-up text for BiaoTi
  // rather than &nbsp;.
  item.Summary[12].resize(1);  // 标题
  TContentPage page;
  page.Site = &site;
  page.BaseAddress = "http://h/";
  page.Item = &item;
  // Written as six hex digits, 001001, with the first three as the folder, which gives
  // 001/001001.pdf below. The group 0x1A is padded to eight digits, 0000001A.
  page.Number = 0x1001;
  page.GroupId = 0x1A;
  page.GroupName = "G<1>";
  // The callback returns finished HTML: the title must drop the b tags but keep &amp; as it is,
  // since escaping again would give &amp;amp;. GroupName is raw text and does get escaped.
  page.FieldValues = [](const TParagraphSections& values) { return values.empty() ? "&nbsp;" : "<b>B&amp;T</b>"; };
  page.RelatedLinks = [] { return std::string("&Picture=3,RiQi/000/000001"); };
  ExpectTags(ContentPageTags(), page,
             {{"<#Title Value=\"&Name;: &BiaoTi; &&\">", Gbk("《") + "G&lt;1&gt;" + Gbk("》") + ": B&amp;T &"},
              {"<#Title Value=&Unknown;x>", "x"},
              {"<#ItemStyle>", "<link rel=\"stylesheet\" href=\"Article/ItemStyle.css\" type=\"text/css\">"},
              {"<#Functions>", ""},
              {"<#OnResize>", ""},
              {"<#OnLoad LeftSpace=0 Foot=foot>",
               "HrefStr=\"Menu=\"+getSearchItem(\"Menu\")+\"&Index=\"+getSearchItem(\"Index\")\r\n"
               "if ((TempStr=getSearchItem(\"First\"))!=\"\")\r\n  HrefStr+=\"&First=\"+TempStr;\r\n"
               "if ((TempStr=getSearchItem(\"Prev\"))!=\"\")\r\n  HrefStr+=\"&Prev=\"+TempStr;\r\n"
               "if ((TempStr=getSearchItem(\"Next\"))!=\"\")\r\n  HrefStr+=\"&Next=\"+TempStr;\r\n"
               "if ((TempStr=getSearchItem(\"Last\"))!=\"\")\r\n  HrefStr+=\"&Last=\"+TempStr;\r\n"
               "parent.foot.location.href=\"http://h/Article/Foot.htm?\"+HrefStr+\"&Picture=3,RiQi/000/000001\";\r\n"
               "if (getSearchItem(\"Scroll\")!=\"\")\r\n  {\r\n    Spaces=document.all.tags(\"BR\");\r\n"
               "    for (Loop=0;Loop<Spaces.length;Loop++)\r\n      if (Spaces[Loop].className==\"Scroll\")\r\n"
               "        Spaces[Loop].style.display=\"\";\r\n  }"}});
  // Only the page's kind changes; the item still says asArticle, so the page's kind decides that
  // OnLoad opens the PDF.
  page.Kind = asFormat;  // shown as a page file
  ExpectTags(ContentPageTags(), page,
             {{"<#GYItemList>", ""},
              {"<#OnLoad LeftSpace=0>",
               "location.href=location.href;\r\nlocation.href=\"http://h/Images/Portable/0000001A/001/001001.pdf\";"}});
}

TEST(WebSiteTags, MenuPagesListTheTakingPartGroupsAndEscapeTheCondition) {
  const TWebSiteSnapshot site = TagSnapshot();
  TItemIndexList items;
  TItemIndex first, second;
  first.Kinds[asArticle] = {4, 7};
  second.Kinds[asArticle] = {1};
  AddItemIndex(items, 5, &first);
  AddItemIndex(items, 6, &second);
  TMenuIndexPage index;
  index.Site = &site;
  index.BaseAddress = "http://h/";
  index.Items = &items;
  // Group 6 is left out, so just the two items of group 5 count. Their positions are 0 and 1,
  // hence the limit Index<1; counting group 6 as well would raise it to 2.
  index.TakesPart = [](int32_t groupId) { return groupId == 5; };
  const std::string onLoad = ExpandTags("<#OnLoad LeftSpace=0>", MenuIndexPageTags(), index);
  EXPECT_NE(onLoad.find("NewItem=new CreateItem(5,2);\r\nMenuList.push(NewItem);\r\nNewItem.List[0]=4;\r\nNewItem.List[1]=7;"),
            std::string::npos);
  EXPECT_EQ(onLoad.find("CreateItem(6"), std::string::npos) << "a group that does not take part";
  EXPECT_NE(onLoad.find("if (Index<1)"), std::string::npos) << "the last position";

  TMenuListPage list;
  list.Site = &site;
  list.BaseAddress = "http://h/";
  list.Row = 13;
  list.ValueText = "v<'>";
  list.Menu = "BiaoTi/000/000002";
  // Page 2 of 3 has a neighbour on both sides, so all four links appear: First and Prev are both
  // 1, Next and Last both 3.
  list.Total = 45;
  list.Pages = 3;
  list.Page = 2;
  ExpectTags(MenuListPageTags(), list,
             {{"<#Conditions>", "T&quot;it&#39;le" + Gbk("：") + "v&lt;&#39;&gt;"},
              {"<#OnLoad Foot=f>",
               "parent.f.location.href=\"http://h/Article/MenuFoot.htm?Menu=BiaoTi/000/000002&Articles=45&Pages=3&Current=2"
               "&First=1&Prev=1&Next=3&Last=3\""},
              {"<#Functions LeftSpace=0>",
               "function LinkToContent(Index)\r\n  {\r\n    location.href=\"http://h/Article/Menus/BiaoTi/000/000002/"
               "Index.htm?Menu=BiaoTi/000/000002&Index=\"+Index\r\n  }"}});
}

TEST(WebSiteTags, TheListOfAMenuPageWalksOnFromPageToPage) {
  TWebSiteSnapshot site = TagSnapshot();
  site.CatalogueItems = {13};
  TItemIndexList items;
  TItemIndex entry;
  entry.Kinds[asArticle] = {4, 7, 9};
  AddItemIndex(items, 5, &entry);
  TMenuListPage page;
  page.Site = &site;
  page.Items = &items;
  // Has to agree with the three items in the list: at RowCount=2 they fill two pages, the second
  // with one row.
  page.Total = 3;
  int added = 0;
  // Receives the pages beyond the one being written, so two pages add 1.
  page.AddPages = [&](int more) { added += more; };
  // The callback refers to the page itself, so this object must stay in place while the callback
  // is in use.
  page.NextGroup = [&] { ++page.Walk.Group; };
  // The walk has to be moved onto its first group before the first expansion, which starts reading
  // items from there.
  page.NextGroup();
  page.Available = [](int) { return true; };
  // Already escaped, so the cell must show v&amp; unchanged.
  page.FieldValues = [](const TParagraphSections&) { return std::string("v&amp;"); };
  page.DisplayTexts = [](int32_t) { return TGaiYaoSections(); };
  const std::string first = ExpandTags("<#MenuList RowCount=2 LeftSpace=0>", MenuListPageTags(), page);
  EXPECT_EQ(page.Pages, 2);
  EXPECT_EQ(added, 1);
  EXPECT_NE(first.find("<th align=\"center\" nowrap>T&quot;it&#39;le</th>"), std::string::npos) << first;
  EXPECT_NE(first.find("onclick=\"LinkToContent(1)\">v&amp;</span>"), std::string::npos);
  // Links count from 0 while the shown row numbers count from 1. The first page holds links 0 and
  // 1, and the item with link 2 is row 3 on the next page.
  EXPECT_EQ(first.find("LinkToContent(2)"), std::string::npos);
  // The same object is used again because Walk remembers where the first page stopped; a fresh
  // page would start over at the first item.
  page.Page = 2;
  const std::string second = ExpandTags("<#MenuList RowCount=2 LeftSpace=0>", MenuListPageTags(), page);
  EXPECT_NE(second.find("<td align=\"center\" nowrap>3</td>"), std::string::npos) << second;
  EXPECT_EQ(page.Walk.Position, 3);
  EXPECT_EQ(added, 1) << "the pages are counted once";
}

TEST(WebSiteTags, ThePageBesideThePageFilesNamesItsGroup) {
  const TWebSiteSnapshot site = TagSnapshot();
  TPageFilePage page;
  page.Site = &site;
  // The top bit makes this id negative as an int32_t. It must still be written as eight hex digits
  // of its bit pattern, without a minus sign.
  page.GroupId = static_cast<int32_t>(0x8000000Fu);
  ExpectTags(PageFilePageTags(), page, {{"<#DataTag>", "8000000F"}, {"<#Product>", "P&lt;&amp;&gt;"}});
}

}  // namespace
