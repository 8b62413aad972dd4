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

#include <cmath>

using website::Blanks;
using website::kAdvertClassItem;
using website::kClassItem;
using website::kCrlf;
using website::kDateItem;

namespace {

constexpr int kPageNameItem = 5, kPageNumberItem = 4;

// The display texts of an item; empty when it cannot be read.
TGaiYaoSections LoadDisplayTexts(TArticleState kind, int32_t n) {
  TGaiYaoSections texts;
  TDataServer* reader = CurrentDataServer();
  if (!reader) return texts;
  switch (kind) {
    case asArticle: {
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
    if (index.ThumbnailWidth >= 1 && index.ThumbnailHeight >= 1) {
      width = index.ThumbnailWidth;
      height = index.ThumbnailHeight;
      return true;
    }
    return fit(index.PictureWidth, index.PictureHeight);
  }
  return false;
}

int DisplayRow(TArticleState kind, int row) { return kind == asAdvert && row == kClassItem ? kAdvertClassItem : row; }

}  // namespace

bool TWebSiteJob::GroupTakesPart(int32_t groupId) const {
  return DataGroups.empty() || IndexOfInteger(DataGroups, groupId) >= 0;
}

std::string TWebSiteJob::FieldValuesHtml(const TParagraphSections& paragraphs) const {
  std::string html, piece;
  for (const TParagraphSection& paragraph : paragraphs) {
    ParagraphToHtml(paragraph, targetPath_, fontsFolder_, "", 0, nullptr, piece);
    if (piece.empty()) continue;
    if (!html.empty()) html += "<br>";
    html += piece;
  }
  return html.empty() ? "&nbsp;" : html;
}

void TWebSiteJob::SetGroupFolders(int32_t groupId) {
  const std::string group = GroupHex(groupId) + "\\";
  fontsFolder_ = "Images\\Fonts\\" + group;
  pictureFolder_ = "Images\\Picture\\" + group;
  tableFolder_ = "Images\\Table\\" + group;
  formatFolder_ = "Images\\Format\\" + group;
}

void TWebSiteJob::WriteMenus(TArticleState kind, const std::string& indexText, const std::string& listText) {
  for (const int row : PublishedItems(kind)) {
    if (IsStopped()) return;
    const TSummaryItemType type = SummaryItemTable[static_cast<size_t>(row)].ItemType;
    if (type <= sitDate) {
      int32_t number = 0;
      for (const TIndexTreeNode* node = CatalogueTreeOf(row); node && !IsStopped(); node = NextTreeNode(node), ++number) {
        if (CountItemsOfKind(kind, node->Items, Selection()) < 1) continue;
        if (row == kDateItem && startNode_[kind] < 0) startNode_[kind] = number;
        WriteMenuIndex(kind, row, number, *node->Items, indexText);
        WriteMenuLists(kind, row, number, *node->Items, TreeNodePath(node, type == sitCodedTree, type == sitDate), listText);
      }
    } else if (const TItemIndexStrings* values = CatalogueValueListOf(row)) {
      for (size_t i = 0; i < values->size() && !IsStopped(); ++i) {
        const TItemIndexString& value = (*values)[i];
        if (CountItemsOfKind(kind, value.Items.get(), Selection()) < 1) continue;
        WriteMenuIndex(kind, row, static_cast<int32_t>(i), *value.Items, indexText);
        WriteMenuLists(kind, row, static_cast<int32_t>(i), *value.Items, value.Text, listText);
      }
    }
  }
}

void TWebSiteJob::WriteMenuIndex(TArticleState kind, int item, int32_t number, const TItemIndexList& items,
                                 const std::string& text) {
  SetCurrentFile(MenuFileName(kind, item, "Index", "\\", number));
  SavePage(ExpandTemplate(text, [&](const std::string& tag, const TTemplateAttributes& attributes) -> std::string {
    if (SameTextNoCase(tag, "Functions"))
      return ScriptText(TagNumber(attributes, "LeftSpace", 6),
                        JoinScripts({{{0, "function CreateItem(Data,Count)"},
                                      {2, "{"},
                                      {4, "this.Data=Data;"},
                                      {4, "this.List=new Array(Count);"},
                                      {4, "return(this);"},
                                      {2, "}"}},
                                     IntToHexScript(),
                                     OrderStringScript()}));
    if (!SameTextNoCase(tag, "OnLoad")) return {};
    std::vector<TScriptLine> lines = {{0, "var MenuList = new Array();"}};
    int32_t listed = 0;
    for (int g = 0; g < items.Count(); ++g) {
      const int32_t groupId = items.GroupIds[static_cast<size_t>(g)];
      if (!GroupTakesPart(groupId)) continue;
      const TIntegerList& numbers = items.Items[static_cast<size_t>(g)].Kinds[kind];
      // The id as an unsigned number: ids of groups made from 2032 on have their top bit set.
      lines.push_back({0, "NewItem=new CreateItem(" + std::to_string(static_cast<uint32_t>(groupId)) + "," +
                              std::to_string(numbers.size()) + ");"});
      lines.push_back({0, "MenuList.push(NewItem);"});
      for (size_t j = 0; j < numbers.size(); ++j)
        lines.push_back({0, "NewItem.List[" + std::to_string(j) + "]=" + std::to_string(numbers[j]) + ";"});
      listed += static_cast<int32_t>(numbers.size());
    }
    const std::string last = std::to_string(listed - 1);
    const std::vector<TScriptLine> tail = {
        {0, "Index=parseInt(getSearchItem(\"Index\"));"},
        {0, "for (Data=0,Loop=Index;(Data<MenuList.length) && (Loop>=MenuList[Data].List.length);Data++)"},
        {2, "Loop-=MenuList[Data].List.length;"},
        {0, "HrefStr=IntToHex(MenuList[Data].Data,8)+\"/\"+OrderString(MenuList[Data].List[Loop])+\".htm?Menu=\"+getSearchItem(\"Menu\")+\"&Index=\"+Index+\"&Scroll=\"+getSearchItem(\"Scroll\");"},
        {0, "if (Index>0)"},
        {2, "HrefStr+=\"&First=0&Prev=\"+(Index-1);"},
        {0, "if (Index<" + last + ")"},
        {2, "HrefStr+=\"&Next=\"+(Index+1)+\"&Last=" + last + "\";"},
        {0, "location.replace(\"" + baseAddress_ + ItemKindTable[kind].EnglishName + "/Contents/\"+HrefStr);"}};
    lines.insert(lines.end(), tail.begin(), tail.end());
    return ScriptText(TagNumber(attributes, "LeftSpace", 10), lines);
  }));
}

void TWebSiteJob::WriteMenuLists(TArticleState kind, int item, int32_t number, const TItemIndexList& items,
                                 const std::string& valueText, const std::string& text) {
  const int32_t total = CountItemsOfKind(kind, &items, Selection());
  const std::string& folder = ItemKindTable[kind].EnglishName;
  const std::string menu = SummaryItemTable[static_cast<size_t>(item)].Key + "/" + HexPath(number, "/");
  // The walk over the taking-part groups: group g, item j within it, position m.
  int g = -1;
  size_t j = 0;
  int32_t m = 0;
  auto nextGroup = [&] {
    for (++g; g < items.Count(); ++g) {
      const int32_t id = items.GroupIds[static_cast<size_t>(g)];
      if (GroupTakesPart(id) && !items.Items[static_cast<size_t>(g)].Kinds[kind].empty()) {
        SetCurrentGroup(id);
        SetGroupFolders(id);
        return;
      }
    }
  };
  nextGroup();
  int pages = 1, rowCount = 0;
  for (int page = 1; !IsStopped() && m < total; ++page) {
    SetCurrentFile(MenuFileName(kind, item, HexPath(page, "").substr(3), "\\", number));
    SavePage(ExpandTemplate(text, [&](const std::string& tag, const TTemplateAttributes& attributes) -> std::string {
      if (SameTextNoCase(tag, "State")) return StateTag(kind, attributes);
      if (SameTextNoCase(tag, "Conditions"))
        return SiteText(SummaryItemCaption(item, kind)) + platform::Gbk("：") + SiteText(valueText);
      if (SameTextNoCase(tag, "OnLoad")) {
        std::string href = "parent." + TagAttributeOrDefault(attributes, "Foot", "foot") + ".location.href=\"" +
                           baseAddress_ + folder + "/MenuFoot.htm?Menu=" + menu + "&Articles=" + std::to_string(total) +
                           "&Pages=" + std::to_string(pages) + "&Current=" + std::to_string(page);
        if (page > 1) href += "&First=1&Prev=" + std::to_string(page - 1);
        if (total > 0 && page < pages) href += "&Next=" + std::to_string(page + 1) + "&Last=" + std::to_string(pages);
        return href + "\"";
      }
      if (SameTextNoCase(tag, "Functions"))
        return ScriptText(TagNumber(attributes, "LeftSpace", 4),
                          {{0, "function LinkToContent(Index)"},
                           {2, "{"},
                           {4, "location.href=\"" + baseAddress_ + folder + "/Menus/" + menu + "/Index.htm?Menu=" + menu +
                                   "&Index=\"+Index"},
                           {2, "}"}});
      if (!SameTextNoCase(tag, "MenuList")) return {};
      if (pages == 1 && !TagAttributeOrDefault(attributes, "RowCount", "").empty()) {
        rowCount = TagNumber(attributes, "RowCount", 0);
        if (rowCount > 0) {
          pages = total / rowCount + (total % rowCount > 0 ? 1 : 0);
          Max += pages - 1;
        }
      }
      const int n = TagNumber(attributes, "LeftSpace", 6);
      const std::string cellStyle = TagAttributeHtml(attributes, "CellStyle", "style");
      const std::string linkClass = TagAttributeHtml(attributes, "LinkItem", "class");
      auto colour = [&](int32_t position) {
        return TagAttributeHtml(attributes, position % 2 == 0 ? "FirstColor" : "SecondColor", "bgcolor");
      };
      std::string list;
      const bool grid = ItemKindTable[kind].HasThumbnail != 0;
      const int columns = grid ? std::max(1, TagNumber(attributes, "ColCount", 6)) : 0;
      std::vector<int> rows;
      for (const uint8_t row : CatalogueItems)
        if (row >= 1 && row <= IndexedItemCount && FieldAvailableFor(kind, DisplayRow(kind, row), 0, Selection()))
          rows.push_back(DisplayRow(kind, row));
      if (!grid) {
        list += "<tr valign=\"middle\"" + TagAttributeHtml(attributes, "FixedColor", "bgcolor") + ">";
        list += kCrlf + Blanks(n + 2) + "<th align=\"center\"" + cellStyle + " nowrap>" + platform::Gbk("序号") + "</th>";
        for (const int row : rows)
          list += kCrlf + Blanks(n + 2) + "<th align=\"center\"" + cellStyle + " nowrap>" +
                  SiteText(SummaryItemCaption(row, kind)) + "</th>";
        list += kCrlf + Blanks(n) + "</tr>";
      }
      auto cellColour = [&](int32_t position) {
        const int c = columns > 0 ? columns : 1;
        return TagAttributeOrDefault(attributes, (position % c + position / c) % 2 == 0 ? "FirstColor" : "SecondColor", "");
      };
      int32_t shown = 0;
      while (m < total && (rowCount <= 0 || m < page * rowCount) && g < items.Count()) {
        const int32_t n0 = items.Items[static_cast<size_t>(g)].Kinds[kind][j];
        const TGaiYaoSections texts = LoadDisplayTexts(kind, n0);
        const std::string position = std::to_string(m);
        if (!grid) {
          const int first = CatalogueItems.empty() ? 0 : CatalogueItems.front();
          list += kCrlf + Blanks(n) + "<tr valign=\"middle\"" + colour(m) + ">";
          list += kCrlf + Blanks(n + 2) + "<td align=\"center\" nowrap" + cellStyle +
                  TagAttributeHtml(attributes, "FixedColor", "bgcolor") + ">" + std::to_string(m + 1) + "</td>";
          list += kCrlf + Blanks(n + 2) + "<td align=\"left\"" + cellStyle + ">";
          list += kCrlf + Blanks(n + 4) + "<span" + linkClass + " onclick=\"LinkToContent(" + position + ")\">" +
                  FieldValuesHtml(first >= 1 && first <= IndexedItemCount ? texts[static_cast<size_t>(first - 1)]
                                                                           : TParagraphSections()) +
                  "</span>";
          list += kCrlf + Blanks(n + 2) + "</td>";
          for (size_t r = 1; r < CatalogueItems.size(); ++r) {
            const int listed = CatalogueItems[r];
            if (listed < 1 || listed > IndexedItemCount) continue;
            const int row = DisplayRow(kind, listed);
            if (!FieldAvailableFor(kind, row, 0, Selection())) continue;
            list += kCrlf + Blanks(n + 2) + "<td align=\"left\"" +
                    (SummaryItemTable[static_cast<size_t>(listed)].Flag ? " nowrap" : "") + cellStyle + ">" +
                    FieldValuesHtml(texts[static_cast<size_t>(row - 1)]) + "</td>";
          }
          list += kCrlf + Blanks(n) + "</tr>";
        } else {
          if (m % columns == 0) {
            if (m > 0) list += kCrlf + Blanks(n) + "</tr>";
            list += kCrlf + Blanks(n) + "<tr valign=\"middle\">";
          }
          list += kCrlf + Blanks(n + 2) + "<td align=\"center\"" + cellStyle + " width=\"16%\" bgcolor=\"" + cellColour(m) + "\">";
          list += kCrlf + Blanks(n + 4) + "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">";
          list += kCrlf + Blanks(n + 6) + "<tr valign=\"middle\" height=\"120\">";
          list += kCrlf + Blanks(n + 8) + "<td align=\"center\" nowrap>";
          list += kCrlf + Blanks(n + 10) + "<span" + linkClass + " onclick=\"LinkToContent(" + position + ")\">";
          list += kCrlf + Blanks(n + 12) + "<img border=\"0\" src=\"Images/" + folder + "/" +
                  GroupHex(items.GroupIds[static_cast<size_t>(g)]) + "/" + HexPath(n0, "/") + ".jpg\"";
          int width = 0, height = 0;
          if (ThumbnailSize(kind, n0, width, height) && width > 0 && height > 0)
            list += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
          list += ">";
          list += kCrlf + Blanks(n + 10) + "</span>";
          list += kCrlf + Blanks(n + 8) + "</td>";
          list += kCrlf + Blanks(n + 6) + "</tr>";
          list += kCrlf + Blanks(n + 6) + "<tr valign=\"middle\">";
          list += kCrlf + Blanks(n + 8) + "<td align=\"center\">";
          list += kCrlf + Blanks(n + 10) + "<span" + linkClass + " onclick=\"LinkToContent(" + position + ")\">";
          std::string caption;
          for (const int row : {kPageNameItem, kDateItem, kPageNumberItem}) {
            const TParagraphSections& values = texts[static_cast<size_t>(row - 1)];
            if (values.empty()) continue;
            if (!caption.empty()) caption += "<br>";
            caption += FieldValuesHtml(values);
          }
          list += kCrlf + Blanks(n + 12) + caption;
          list += kCrlf + Blanks(n + 10) + "</span>";
          list += kCrlf + Blanks(n + 8) + "</td>";
          list += kCrlf + Blanks(n + 6) + "</tr>";
          list += kCrlf + Blanks(n + 4) + "</table>";
          list += kCrlf + Blanks(n + 2) + "</td>";
        }
        ++shown;
        ++m;
        if (++j >= items.Items[static_cast<size_t>(g)].Kinds[kind].size()) {
          j = 0;
          nextGroup();
        }
      }
      if (grid) {
        for (int32_t fill = m; fill % columns != 0 && shown > 0; ++fill)
          list += kCrlf + Blanks(n + 2) + "<td align=\"center\"" + cellStyle + " bgcolor=\"" + cellColour(fill) + "\">&nbsp;</td>";
        list += kCrlf + Blanks(n) + "</tr>";
        return website::CutFront(list, static_cast<int>(kCrlf.size()) + n);
      }
      return list;
    }));
  }
}
