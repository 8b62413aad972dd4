// The content pages of the site (one per item), the page pictures and page files of a group, and
// the rewriting of the page files' article links into links that open the article's page.

#include "webout/WebSite.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "render/ItemContent.h"
#include "render/ItemHtml.h"
#include "render/OutputFiles.h"
#include "webout/WebSitePieces.h"
#include "webout/WebSiteTags.h"
#include "foundation/SummaryItems.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>

using website::Blanks;
using website::kCrlf;

namespace {

// Packs the three numbers into one map key: kind from bit 61, the group id in bits 29 to 60, the
// item in the low 29 bits. The group id passes through uint32_t so that a negative id is not
// sign-extended over the kind bits. Item numbers stay distinct below 536870912; a larger one would
// lose its high bits and share a key.
uint64_t ItemKey(TArticleState kind, int32_t groupId, int32_t n) {
  return (static_cast<uint64_t>(kind) << 61) | (static_cast<uint64_t>(static_cast<uint32_t>(groupId)) << 29) |
         (static_cast<uint32_t>(n) & 0x1FFFFFFFu);
}

// Ten breaks that take no room until the script of ContentOnLoadTag clears their display style,
// which it does when the page was opened with a Scroll value. That script finds them by the class
// name Scroll, so the name must stay the same in both places.
std::string HiddenBreaks(int n) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += kCrlf + Blanks(n) + "<br class=\"Scroll\" style=\"display:none\">";
  return text;
}

std::string Slashes(const std::string& path) {
  std::string result;
  ReplaceChar(path, '\\', '/', result);
  return result;
}

// The first linked item of each kind that the item's record names; -1 where it names none.
std::array<int32_t, ItemKindCount> LinkedItems(const TShownItem& item) {
  // Each slot is read back by kind number in RelatedLinks, so the lists below must keep the order
  // article, picture, table, advert, format. A case that leaves out a kind puts -1 in its slot.
  std::array<int32_t, ItemKindCount> linked;
  linked.fill(-1);
  auto first = [](const TIntegerList& list) { return list.empty() ? -1 : list.front(); };
  switch (item.Kind) {
    case asArticle:
      // An article names a single advert, so that number is taken as it stands, while the other
      // kinds come from lists of which only the front entry counts.
      linked = {-1, first(item.Article.RelatedPictures), first(item.Article.RelatedTables), item.Article.RelatedAdvert,
                first(item.Article.RelatedFormats)};
      break;
    case asPicture:
      linked = {item.Picture.RelatedArticle, first(item.Picture.RelatedPictures), first(item.Picture.RelatedTables),
                item.Picture.RelatedAdvert, first(item.Picture.RelatedFormats)};
      break;
    case asTable:
      linked = {item.Table.RelatedArticle, first(item.Table.RelatedPictures), first(item.Table.RelatedTables),
                item.Table.RelatedAdvert, first(item.Table.RelatedFormats)};
      break;
    case asAdvert:
      linked = {item.Advert.RelatedArticle, first(item.Advert.RelatedPictures), first(item.Advert.RelatedTables), -1,
                first(item.Advert.RelatedFormats)};
      break;
    case asFormat:
      linked = {first(item.Page.RelatedArticles), first(item.Page.RelatedPictures), first(item.Page.RelatedTables),
                first(item.Page.RelatedAdverts), -1};
      break;
  }
  return linked;
}

const std::string& UnnamedGroup() {
  static const std::string text = platform::Gbk("<未命名>");
  return text;
}

}  // namespace

// ---- Date-menu references -----------------------------------------------------------------------

void TWebSiteJob::BuildDateMenuRefs() {
  dateMenuRefs_.clear();
  // With the position before it and the node's path after it, a reference reads like
  // "4,RiQi/000/000002".
  const std::string prefix = "," + SummaryItemTable[gyRiQi].Key + "/";
  int32_t ordinal = 0;
  // The ordinal advances for every node, also for those skipped below for having no items, because
  // the menu folders are numbered by place in the whole pre-order walk. Counting only the nodes
  // with items would make the references point at other menus.
  for (const TIndexTreeNode* node = CatalogueTreeOf(gyRiQi); node; node = NextTreeNode(node), ++ordinal) {
    if (!node->Items) continue;
    const TItemIndexList& items = *node->Items;
    // Counts, per kind, the items of earlier groups under this node. It starts again at zero for
    // each node because a position is relative to one menu.
    std::array<int32_t, ItemKindCount> before{};
    for (int g = 0; g < items.Count(); ++g) {
      const int32_t groupId = items.GroupIds[static_cast<size_t>(g)];
      const TArticleList& numbers = items.Items[static_cast<size_t>(g)].Kinds;
      for (int k = 0; k < ItemKindCount; ++k) {
        const auto kind = static_cast<TArticleState>(k);
        const TIntegerList& list = numbers[static_cast<size_t>(k)];
        // An item's position is the count of earlier groups plus its index in its own list: after
        // a group with 3 articles, the second article of the next group gets 3 + 1 = 4.
        // try_emplace keeps the first reference, so an item listed under several dates links to
        // the earliest node in the walk.
        for (size_t j = 0; j < list.size(); ++j)
          dateMenuRefs_.try_emplace(ItemKey(kind, groupId, list[j]),
                                    std::to_string(before[static_cast<size_t>(k)] + static_cast<int32_t>(j)) + prefix +
                                        HexPath(ordinal, "/"));
        // Only groups that take part in the run move the count on. Items of the other groups get
        // an entry too, but they do not shift the positions of those that follow.
        if (GroupTakesPart(groupId)) before[static_cast<size_t>(k)] += static_cast<int32_t>(list.size());
      }
    }
  }
}

std::string TWebSiteJob::DateMenuRef(TArticleState kind, int32_t groupId, int32_t n) const {
  // An item that stands under no date yields an empty string, and the link built from it then
  // carries an empty value.
  const auto found = dateMenuRefs_.find(ItemKey(kind, groupId, n));
  return found == dateMenuRefs_.end() ? std::string() : found->second;
}

// ---- A group's content ----------------------------------------------------------------------------

void TWebSiteJob::WriteGroupContents(int32_t groupId, const std::string& contentText, const std::string& pageText) {
  // Opening the group sets the current data server, which WriteContentPage, WritePageFiles and
  // WritePageTemplate fetch for themselves. None of them may run for this group before this
  // succeeds; when it fails, the group gets no pages at all.
  if (!OpenGroup(groupId)) return;
  TDataServer* reader = CurrentDataServer();
  // The group's folders must be set before the first page, since the element writers store the
  // files they make there.
  SetGroupFolders(reader->GetGroupHeader().GroupId);
  for (int k = 0; k < ItemKindCount; ++k) {
    const auto kind = static_cast<TArticleState>(k);
    if (!(Kinds & KindBit(kind))) continue;
    const int32_t count = reader->GetRecordCount(kind);
    for (int32_t n = 0; n < count; ++n) {
      if (IsStopped()) return;
      WriteContentPage(kind, n, contentText);
    }
  }
  // This comes after the content pages because WritePageFiles points pictureFolder_ at the
  // Portable folder when page files are exported, and pages written after that would find the
  // changed folder.
  if (Kinds & KindBit(asFormat)) WritePageFiles(groupId, pageText);
}

void TWebSiteJob::WriteContentPage(TArticleState kind, int32_t n, const std::string& text) {
  TShownItem item;
  // An item that cannot be loaded gets no page. The return comes before SetCurrentFile and
  // SavePage, so it is neither announced nor counted.
  if (!LoadShownItem(kind, n, nullptr, item)) return;
  TDataServer* reader = CurrentDataServer();
  const int32_t groupId = reader->GetGroupHeader().GroupId;
  TContentPage page;
  FillSitePage(page, kind);
  // The page context borrows the local item, and the callbacks below capture locals by reference.
  // The context is therefore valid only until this method returns, which is enough because
  // ExpandTags runs inside it.
  page.Item = &item;
  page.Number = n;
  page.GroupId = groupId;
  const TWebSiteSnapshot::TGroup* group = site_.FindGroup(groupId);
  // A group without a snapshot entry gets an empty name, which ContentTitleTag leaves out together
  // with its brackets.
  page.GroupName = group ? group->Name : "";
  page.Files = PageFiles();
  page.FieldValues = [this](const TParagraphSections& values) { return FieldValuesHtml(values); };
  page.Available = [this, kind](int row) { return FieldAvailable(kind, row, Selection()); };
  // Evaluated only when the OnLoad tag asks for the foot frame, so the HasContent lookups are
  // spared for templates without one.
  page.RelatedLinks = [&] {
    const std::array<int32_t, ItemKindCount> linked = LinkedItems(item);
    std::string related;
    for (int k = 0; k < ItemKindCount; ++k) {
      const auto other = static_cast<TArticleState>(k);
      const int32_t number = linked[static_cast<size_t>(k)];
      // A link to a kind the site does not publish would lead nowhere.
      if (number < 0 || !(Kinds & KindBit(other)) || !reader->HasContent(other, number, true)) continue;
      // Gives a piece such as "&Article=4,RiQi/000/000002", which the foot page receives in its
      // query.
      related += "&" + site_.Kinds[other].EnglishName + "=" + DateMenuRef(other, groupId, number);
    }
    return related;
  };
  // SavePage takes only the text and writes to the file announced last, so this call has to come
  // directly before it. File names use the backslash, links inside pages the slash.
  SetCurrentFile(ContentFileName(kind, groupId, "\\", n));
  SavePage(ExpandTags(text, ContentPageTags(), page));
}

// ---- The tags of a content page -------------------------------------------------------------------

std::string ContentItemStyleTag(TContentPage& page, const TTemplateAttributes&) {
  return "<link rel=\"stylesheet\" href=\"" + page.Site->Kinds[page.Kind].EnglishName + "/ItemStyle.css\" type=\"text/css\">";
}

// Fills the placeholders of the tag's Value attribute: "&Name;" stands for the group name, "&Key;"
// for the values of the summary row with that key, and "&&" for a single "&". A name that matches
// nothing adds nothing.
std::string ContentTitleTag(TContentPage& page, const TTemplateAttributes& attributes) {
  const std::string title = TagAttributeOrDefault(attributes, "Value", "");
  std::string result;
  for (size_t i = 0; i < title.size();) {
    // Characters are copied by their GBK length, so a double-byte character is never split and
    // only a single-byte "&" opens a placeholder.
    const size_t length = GbkCharLength(title, i);
    if (length != 1 || title[i] != '&') {
      result.append(title, i, length);
      i += length;
      continue;
    }
    if (i + 1 < title.size() && title[i + 1] == '&') {
      result += '&';
      i += 2;
      continue;
    }
    // Without a closing semicolon the rest of the value is taken as the name and the loop ends, so
    // "A&Name" still inserts the group name after "A".
    const size_t end = title.find(';', i + 1);
    const std::string name = title.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
    i = end == std::string::npos ? title.size() : end + 1;
    if (name == "Name") {
      if (!page.GroupName.empty() && page.GroupName != UnnamedGroup())
        result += platform::Gbk("《") + SiteText(page.GroupName) + platform::Gbk("》");
      continue;
    }
    for (int row = 1; row <= IndexedItemCount; ++row)
      if (SummaryItemTable[static_cast<size_t>(row)].Key == name) {
        // Summary is indexed from 0 while rows count from 1, hence the - 1. DisplayRow first maps
        // the row to the one this kind shows.
        result += page.FieldValues(page.Item->Summary[static_cast<size_t>(website::DisplayRow(page.Kind, row) - 1)]);
        break;
      }
  }
  // The field values arrive as HTML, which a title cannot show, so the tags are removed last. The
  // group name was escaped before, so an angle bracket in it is not mistaken for a tag.
  return StripHtmlTags(result);
}

std::string ContentItemListTag(TContentPage& page, const TTemplateAttributes& attributes) {
  if (page.PdfPage()) return {};
  const TSystemParam& settings = page.Site->Settings;
  const TArticleState kind = page.Kind;
  const int n0 = TagNumber(attributes, "LeftSpace", 4);
  std::string list = HiddenBreaks(n0);
  const bool names = settings.ShowItemNames[kind] != 0;
  std::string rows, piece;
  // The settings decide both which rows appear and their order. The range test comes first because
  // the entry is used as an index into the row tables.
  for (const uint8_t listed : settings.ListItems[kind]) {
    if (listed < 1 || listed > IndexedItemCount || !page.Available(listed)) continue;
    // Availability is asked for the listed row, but from here on an advert's gyGGFenLei is
    // replaced by gyFenLei, so caption, style class, fonts and values all come from that one row.
    const int row = kind == asAdvert && listed == gyGGFenLei ? int(gyFenLei) : listed;
    const TParagraphSections& values = page.Item->Summary[static_cast<size_t>(website::DisplayRow(kind, row) - 1)];
    if (values.empty()) continue;
    const std::string& key = SummaryItemTable[static_cast<size_t>(row)].Key;
    if (names) {
      rows += kCrlf + Blanks(n0 + 2) + "<tr valign=\"middle\">";
      rows += kCrlf + Blanks(n0 + 4) + "<td valign=\"top\" nowrap class=\"GYItemName\">" +
              SiteText(page.Site->Caption(row, kind)) + platform::Gbk("：") + "</td>";
      rows += kCrlf + Blanks(n0 + 4) + "<td align=\"left\" class=\"" + key + "\">" + page.FieldValues(values) + "</td>";
      rows += kCrlf + Blanks(n0 + 2) + "</tr>";
    } else {
      // Without item names there is no table: each value becomes a paragraph of its own, carrying
      // the font and alignment set for the row. Those arrays start at row 1, hence row - 1.
      const TStyleRecord style{settings.ItemFonts[kind][static_cast<size_t>(row - 1)],
                               settings.ItemAligns[kind][static_cast<size_t>(row - 1)]};
      for (const TParagraphSection& value : values) {
        ParagraphToHtml(value, page.Files, key, n0, &style, piece);
        rows += kCrlf + piece;
      }
    }
  }
  // The table is wrapped around the rows only once there are some, so an item without values does
  // not leave an empty table.
  if (names && !rows.empty())
    rows = kCrlf + Blanks(n0) + "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\">" + rows + kCrlf + Blanks(n0) +
           "</table>";
  // The list begins with a line break and n0 blanks, n0 + 2 bytes in all. They are cut because the
  // tag already stands indented in the template; with LeftSpace 4 that is 6 bytes.
  return website::CutFront(list + rows, n0 + 2);
}

std::string ContentListTag(TContentPage& page, const TTemplateAttributes& attributes) {
  // A page shown as a PDF holds only this waiting text; the script of ContentOnLoadTag then moves
  // the browser on to the page file.
  if (page.PdfPage()) return platform::Gbk("<p>正在下载版图文件，请稍候……</p>");
  const TSystemParam& settings = page.Site->Settings;
  const TShownItem& item = *page.Item;
  const int n0 = TagNumber(attributes, "LeftSpace", 4);
  std::string content;
  if (page.JpegPage()) {
    // ActualWidth keeps the stored width beside the displayed one. The script of
    // ContentFunctionsTag divides the two to match mouse positions to areas, so the attribute must
    // stay even when a width is set below.
    content = "<div align=\"center\">" + kCrlf + Blanks(n0 + 2) + "<img border=\"0\" class=\"Picture\" ActualWidth=\"" +
              std::to_string(item.Page.PictureWidth) + "\" vspace=\"" +
              std::to_string(settings.RowSpace + settings.AroundSpace) + "\" hspace=\"" +
              std::to_string(settings.AroundSpace) + "\" src=\"" + Slashes(page.Files.Format) + HexPath(page.Number, "/") +
              ".jpg\"";
    // Only a positive scale fixes the width here. At 0.5 a picture 1001 wide gives 500.5, which
    // nearbyint rounds to 500 in the default rounding mode, half going to even.
    if (settings.PictureScale > 0)
      content += " width=\"" +
                 std::to_string(static_cast<int64_t>(std::nearbyint(item.Page.PictureWidth * settings.PictureScale))) + "\"";
    if (!item.Page.Areas.empty()) content += " onmousemove=\"MousemoveOnPicture(this)\" onclick=\"PictureClicked(this)\"";
    content += ">" + kCrlf + Blanks(n0) + "</div>";
  } else {
    std::string piece;
    for (int section = 0; section < 3; ++section)
      for (const TSectionItem& entry : item.Content[static_cast<size_t>(section)]) {
        SectionItemToHtml(page.Files, entry, section, kHtmlContentGroup, n0, piece);
        content += kCrlf + piece;
      }
    content = website::CutFront(content, n0 + 2);
  }
  return content + HiddenBreaks(n0);
}

// Writes the script that finds the article under the mouse on a page picture. Areas are stored in
// the picture's own pixels, so each edge is multiplied by shown width over actual width: at 500 of
// 1000 the rate is 0.5 and an area starting at 200 begins at 100. The search stops at the first
// hit and gives -1 for none, so article 0 counts as a hit. AreaList must name the array that the
// OnLoad tag fills.
std::string ContentFunctionsTag(TContentPage& page, const TTemplateAttributes& attributes) {
  if (!page.JpegPage()) return {};
  const std::string areas = TagAttributeOrDefault(attributes, "AreaList", "");
  return ScriptText(
      TagNumber(attributes, "LeftSpace", 6),
      JoinScripts(
          {{{0, "function CreateArea(Left,Top,Right,Bottom,Article)"}, {2, "{"}, {4, "this.Left=Left;"}, {4, "this.Top=Top;"},
            {4, "this.Right=Right;"}, {4, "this.Bottom=Bottom;"}, {4, "this.Article=Article;"}, {4, "return(this);"}, {2, "}"},
            {0, "function ArticleOfMouseArea(Sender)"}, {2, "{"}, {4, "Rate=Sender.width/Sender.ActualWidth;"},
            {4, "MouseY=event.y-Sender.offsetTop+document.body.scrollTop;"},
            {4, "MouseX=event.x-Sender.offsetLeft+document.body.scrollLeft;"},
            {4, "for (Loop=0,Result=-1;(Loop<" + areas + ".length) && (Result<0);Loop++)"},
            {6, "if ((MouseX>=" + areas + "[Loop].Left*Rate) && (MouseX<=" + areas + "[Loop].Right*Rate) && (MouseY>=" +
                    areas + "[Loop].Top*Rate) && (MouseY<=" + areas + "[Loop].Bottom*Rate))"},
            {8, "Result=" + areas + "[Loop].Article;"}, {4, "return(Result);"}, {2, "}"},
            {0, "function MousemoveOnPicture(Sender)"}, {2, "{"}, {4, "if (ArticleOfMouseArea(Sender)>=0)"},
            {6, "Sender.style.cursor=\"hand\";"}, {4, "else"}, {6, "Sender.style.cursor=\"default\";"}, {2, "}"}},
           IntToHexScript(),
           OrderStringScript(),
           {{0, "function PictureClicked(Sender)"}, {2, "{"}, {4, "if ((Article=ArticleOfMouseArea(Sender))>=0)"},
            {6, "location.href=\"" + page.BaseAddress + "Article/Contents/" + GroupHex(page.GroupId) +
                    "/\"+OrderString(Article)+\".htm\""},
            {2, "}"}}}));
}

std::string ContentOnLoadTag(TContentPage& page, const TTemplateAttributes& attributes) {
  const int n0 = TagNumber(attributes, "LeftSpace", 10);
  const std::string search = TagAttributeOrDefault(attributes, "SearchItem", "getSearchItem");
  // The empty first line makes every real line start with a line break and n0 blanks, so the cut
  // at the end removes exactly the n0 + 2 bytes before the first statement.
  std::vector<TScriptLine> lines = {{0, ""}};
  // The foot frame's address is put together in the browser from the page's own query. Menu and
  // Index are passed on in every case, the four neighbours only when they are not empty, and the
  // related links are fixed text added when the page is written.
  if (HasTagAttribute(attributes, "Foot")) {
    lines.push_back({0, "HrefStr=\"Menu=\"+" + search + "(\"Menu\")+\"&Index=\"+" + search + "(\"Index\")"});
    for (const char* word : {"First", "Prev", "Next", "Last"}) {
      lines.push_back({0, "if ((TempStr=" + search + "(\"" + word + "\"))!=\"\")"});
      lines.push_back({2, std::string("HrefStr+=\"&") + word + "=\"+TempStr;"});
    }
    const std::string related = page.RelatedLinks ? page.RelatedLinks() : std::string();
    lines.push_back({0, "parent." + TagAttributeOrDefault(attributes, "Foot", "") + ".location.href=\"" + page.BaseAddress +
                            page.Site->Kinds[page.Kind].EnglishName + "/Foot.htm?\"+HrefStr+\"" + related + "\";"});
  }
  if (page.PdfPage()) {
    lines.push_back({0, "location.href=location.href;"});
    // This address must match the name WritePageFiles gives the page file, including the
    // lower-case extension.
    lines.push_back({0, "location.href=\"" + page.BaseAddress + "Images/Portable/" + GroupHex(page.GroupId) + "/" +
                            HexPath(page.Number, "/") + ".pdf\";"});
  } else if (page.JpegPage()) {
    if (!page.Item->Page.Areas.empty()) {
      const std::string areas = TagAttributeOrDefault(attributes, "AreaList", "AreaList");
      // The array has to exist before the pushes, and CreateArea comes from the Functions tag, so
      // a template for page pictures needs both tags.
      lines.push_back({0, areas + "=new Array();"});
      for (const TArticleRect& area : page.Item->Page.Areas)
        lines.push_back({0, areas + ".push(new CreateArea(" + std::to_string(area.Left) + "," + std::to_string(area.Top) +
                                "," + std::to_string(area.Right) + "," + std::to_string(area.Bottom) + "," +
                                std::to_string(area.ArticleNo) + "));"});
    }
  } else {
    // Null is the argument on which the script of ContentOnResizeTag goes over all pictures of the
    // page instead of a single one.
    if (HasTagAttribute(attributes, "PictLoad"))
      lines.push_back({0, TagAttributeOrDefault(attributes, "PictLoad", "") + "(null);"});
    lines.push_back({0, "if (" + search + "(\"Scroll\")!=\"\")"});
    lines.push_back({2, "{"});
    lines.push_back({4, "Spaces=document.all.tags(\"BR\");"});
    lines.push_back({4, "for (Loop=0;Loop<Spaces.length;Loop++)"});
    lines.push_back({6, "if (Spaces[Loop].className==\"Scroll\")"});
    lines.push_back({8, "Spaces[Loop].style.display=\"\";"});
    if (HasTagAttribute(attributes, "Scroll")) lines.push_back({4, TagAttributeOrDefault(attributes, "Scroll", "") + "();"});
    lines.push_back({2, "}"});
  }
  return website::CutFront(ScriptText(n0, lines), n0 + 2);
}

std::string ContentOnResizeTag(TContentPage& page, const TTemplateAttributes& attributes) {
  const TSystemParam& settings = page.Site->Settings;
  // A negative scale means fitting to the window in the browser. When neither scale is negative,
  // or the kind is asFormat, there is nothing to fit and the tag stays empty.
  if (page.Kind == asFormat || (settings.PictureScale >= 0 && settings.LineTableScale >= 0)) return {};
  const std::string p = TagAttributeOrDefault(attributes, "ParamName", "Sender");
  // The same statements serve twice: inside the loop over all pictures with shift 0, and for a
  // single picture with shift 4, which only moves the indentation from 8 to 4.
  auto fitLines = [&](int shift) {
    std::vector<TScriptLine> lines;
    if (settings.PictureScale < 0) {
      lines.push_back({8 - shift, "if ((" + p + ".className==\"Picture\") && (" + p + ".ActualWidth>BodyWidth-2*" + p + ".hspace))"});
      lines.push_back({10 - shift, p + ".width=BodyWidth-2*" + p + ".hspace;"});
    }
    if (settings.LineTableScale < 0) {
      lines.push_back({8 - shift, "if ((" + p + ".className==\"Table\") && (" + p + ".ActualWidth>BodyWidth-2*" + p + ".hspace))"});
      lines.push_back({10 - shift, "{"});
      // The handler is removed before src changes, because loading the new picture would otherwise
      // call it again and start another request.
      lines.push_back({12 - shift, p + ".onload=null;"});
      // An earlier rate is replaced, not added to: Posit - 1 cuts before the "&" in front of
      // "Rate=". Without one, Posit is the length plus 1, so the whole address is kept. With
      // BodyWidth 820, hspace 10 and ActualWidth 1000 the new rate is floor(100 * 800 / 1000) =
      // 80.
      lines.push_back({12 - shift, "if ((Posit=" + p + ".src.indexOf(\"Rate=\",0))<0)"});
      lines.push_back({14 - shift, "Posit=" + p + ".src.length+1;"});
      lines.push_back({12 - shift, p + ".src=" + p + ".src.substr(0,Posit-1)+\"&Rate=\"+Math.floor(100*(BodyWidth-2*" + p +
                                       ".hspace)/" + p + ".ActualWidth);"});
      lines.push_back({10 - shift, "}"});
    }
    return lines;
  };
  std::vector<TScriptLine> lines = {
      {0, "BodyWidth=document.body.offsetWidth-document.body.leftMargin-document.body.rightMargin-25;"},
      {0, "if (" + p + "==null)"}, {2, "{"}, {4, "PictList=document.all.tags(\"IMG\");"},
      {4, "for (Loop=0;Loop<PictList.length;Loop++)"}, {6, "{"}, {8, p + "=PictList.item(Loop);"}};
  const auto all = fitLines(0);
  lines.insert(lines.end(), all.begin(), all.end());
  lines.insert(lines.end(), {{6, "}"}, {2, "}"}, {0, "else"}, {2, "{"}});
  const auto one = fitLines(4);
  lines.insert(lines.end(), one.begin(), one.end());
  lines.push_back({2, "}"});
  return ScriptText(TagNumber(attributes, "LeftSpace", 10), lines);
}

const TTagTable<TContentPage>& ContentPageTags() {
  static const TTagTable<TContentPage> table{SiteCommonTags<TContentPage>(),
                                             {{"State", SiteStateTag},
                                              {"ItemStyle", ContentItemStyleTag},
                                              {"Title", ContentTitleTag},
                                              {"GYItemList", ContentItemListTag},
                                              {"ContentList", ContentListTag},
                                              {"Functions", ContentFunctionsTag},
                                              {"OnLoad", ContentOnLoadTag},
                                              {"OnResize", ContentOnResizeTag}}};
  return table;
}

// ---- Page pictures and page files -----------------------------------------------------------------

void TWebSiteJob::WritePageFiles(int32_t groupId, const std::string& pageText) {
  TDataServer* reader = CurrentDataServer();
  const int32_t pages = reader->GetRecordCount(asFormat);
  // Announces the file and returns its full path in one step, so that a later
  // WriteFailed(CurrentFile) names the right picture.
  auto pictureFile = [&](int32_t n) {
    SetCurrentFile(formatFolder_ + HexPath(n, "\\") + ".jpg");
    return targetPath_ + CurrentFile;
  };
  auto savePicture = [&](const QImage& picture, int32_t n) {
    if (!SaveAsJpeg(picture, pictureFile(n))) WriteFailed(CurrentFile);
    StepProgress();
  };
  // Without page images from PDF, the pictures stored in the group are written and no page file is
  // exported. A page without a picture does not count as progress, while a failed write is
  // reported and still counts.
  if (!site_.Settings.PdfPageImages) {
    for (int32_t n = 0; n < pages && !IsStopped(); ++n) {
      const TJpegSave saved = SaveStoredPicture(*reader, true, n, pictureFile(n));
      if (saved == TJpegSave::NoPicture) continue;
      if (saved == TJpegSave::WriteFailed) WriteFailed(CurrentFile);
      StepProgress();
    }
    return;
  }
  pictureFolder_ = "Images\\Portable\\" + GroupHex(groupId) + "\\";
  for (int32_t n = 0; n < pages && !IsStopped(); ++n) {
    QImage thumbnail;
    // The thumbnail goes to the format folder as a JPEG and counts as a step of its own, so a page
    // can advance the progress twice: once here and once for its page file.
    if (reader->MakeThumbnail(asFormat, n, thumbnail)) savePicture(thumbnail, n);
    const std::string stem = pictureFolder_ + HexPath(n, "\\");
    SetCurrentFile(stem + ".pdf");
    // The page file is renamed and its links rewritten by name as soon as it is written.
    const platform::TSaveBatch::TSaveAtOnce atOnce;
    const std::string written = platform::GbkPathToLocal(targetPath_ + stem + ".PDF");
    const std::string target = platform::GbkPathToLocal(targetPath_ + stem + ".pdf");
    // A file left from an earlier run is removed first, so that the existence test after the
    // export speaks only of what this export wrote.
    QFile::remove(QString::fromStdString(written));
    std::string name;
    reader->ExportFormatFile(n, nullptr, targetPath_ + stem, name);
    // The reader says no more than that it wrote no page file; a full disk is the job's to report.
    if (name.empty() && DiskIsFull(targetPath_)) WriteFailed(CurrentFile);
    if (!name.empty() && QFile::exists(QString::fromStdString(written))) {
      // The site's links name page files in lower case, and the server's file names are exact.
      QFile::remove(QString::fromStdString(target));
      // QFile::rename does not overwrite, so the target has to be gone before this call. The links
      // are rewritten only after the rename has worked.
      if (QFile::rename(QString::fromStdString(written), QString::fromStdString(target))) {
        std::string folder, file;
        SplitGbkPath(targetPath_ + stem, folder, file);
        std::vector<std::string> unfit;
        // Page.htm is written on demand, when a page file turns out to have an article link. The
        // completeness test keeps later page files of the same folder from writing it again, and
        // an empty template text leaves it out.
        RewriteSitePdfLinks(
            targetPath_ + stem + ".pdf",
            [&] {
              if (!OutputFileComplete(folder + "Page.htm") && !pageText.empty()) WritePageTemplate(folder + "Page.htm", pageText);
            },
            &unfit);
        // Links that could not be rewritten stay as they were in the file and are reported under
        // its name.
        for (const std::string& link : unfit) AddMessage(CurrentFile + ": " + link);
      } else {
        WriteFailed(CurrentFile);
      }
    }
    StepProgress();
  }
}

void TWebSiteJob::WritePageTemplate(const std::string& fileName, const std::string& pageText) {
  TPageFilePage page;
  FillSitePage(page, asFormat);
  page.GroupId = CurrentDataServer()->GetGroupHeader().GroupId;
  const std::string text = ExpandTags(pageText, PageFilePageTags(), page);
  // The failure report wants a name relative to the target, so fileName must begin with
  // targetPath_; the cut relies on its length alone.
  if (!WriteFileIfChanged(fileName, text)) WriteFailed(fileName.substr(targetPath_.size()), int64_t(text.size()));
}

std::string PageFileDataTag(TPageFilePage& page, const TTemplateAttributes&) { return GroupHex(page.GroupId); }

const TTagTable<TPageFilePage>& PageFilePageTags() {
  static const TTagTable<TPageFilePage> table{SiteCommonTags<TPageFilePage>(), {{"DataTag", PageFileDataTag}}};
  return table;
}

// ---- Rewriting the links of a page file -----------------------------------------------------------

int RewriteSitePdfLinks(const std::string& fileName, const std::function<void()>& beforeFirst,
                        std::vector<std::string>* unfit) {
  // Article links name the loopback host either way.
  static const std::string kScheme = "http://";
  // Both hosts with "/a/" are 12 bytes long, which is why one comparison length serves both and
  // kPrefix is 7 + 12 = 19. A host of another length would need changes to all three numbers.
  static const char* const kHosts[] = {"localhost/a/", "127.0.0.1/a/"};
  constexpr size_t kPrefix = 19;
  constexpr size_t kLongestTail = 24;  // digits and zero padding before the ")"
  TFileMapping mapping;
  mapping.FileName = fileName;
  mapping.Mode = 1;
  if (!MapFileView(mapping, 0, 0)) return -1;
  char* const begin = reinterpret_cast<char*>(mapping.View + mapping.ViewOffset);
  // The view may begin before the requested data, so both ends are reckoned from ViewOffset.
  char* const end = begin + (mapping.ViewLength - mapping.ViewOffset);
  const std::boyer_moore_horspool_searcher searcher(kScheme.begin(), kScheme.end());
  int rewritten = 0;
  for (char* at = std::search(begin, end, searcher); at != end; at = std::search(at, end, searcher)) {
    // A link needs at least one digit and the closing bracket after the prefix. The length test
    // comes first so that memcmp does not read past the mapped view.
    if (static_cast<size_t>(end - at) < kPrefix + 2 ||
        (std::memcmp(at + kScheme.size(), kHosts[0], 12) != 0 && std::memcmp(at + kScheme.size(), kHosts[1], 12) != 0)) {
      at += kScheme.size();
      continue;
    }
    char* tail = at + kPrefix;
    char* digitsEnd = tail;
    while (digitsEnd < end && IsAsciiDigit(*digitsEnd) && digitsEnd - tail < 12) ++digitsEnd;
    // Zero bytes after the digits are accepted as padding of a shorter number. The limit of 24
    // bytes keeps the scan from running on through a long stretch of zeros.
    char* close = digitsEnd;
    while (close < end && *close == '\0' && static_cast<size_t>(close - tail) < kLongestTail) ++close;
    if (digitsEnd == tail || close == end || *close != ')') {
      at += kPrefix;
      continue;
    }
    const std::string digits(tail, digitsEnd);
    // Ten decimal digits fit easily into 64 bits, so stoull cannot overflow. A longer run becomes
    // the largest value and falls to the 32-bit test below.
    const uint64_t number = digits.size() <= 10 ? std::stoull(digits) : UINT64_MAX;
    std::string replacement = "Page.htm?URL=";
    const size_t length = static_cast<size_t>(close - at);
    if (number > 0xFFFFFFFFull || replacement.size() + 6 > length) {
      // The text handed back includes any zero padding, and the link's bytes in the file are left
      // untouched.
      if (unfit) unfit->push_back(std::string(at, close));
      at = close;
      continue;
    }
    std::string hex = CardinalToRadix(static_cast<uint32_t>(number), 0, '0', 16);
    // Six digits are a minimum, not a limit: numbers above FFFFFF keep seven or eight, and the
    // length is tested again after this.
    if (hex.size() < 6) hex.insert(0, 6 - hex.size(), '0');
    replacement += hex;
    if (replacement.size() > length) {
      if (unfit) unfit->push_back(std::string(at, close));
      at = close;
      continue;
    }
    if (rewritten == 0 && beforeFirst) beforeFirst();
    replacement.resize(length, '\0');
    std::memcpy(at, replacement.data(), length);
    ++rewritten;
    // The search goes on at the closing bracket, behind the bytes just written.
    at = close;
  }
  CloseFileMapping(mapping);
  return rewritten;
}
