/*
 * Builds small data groups on disk for the search tests, installs them as the program's groups and
 * turns result trees into short strings to compare. The constructor of TWrittenGroups sends its
 * descriptions one by one through WriteGroup, which seeds two category trees, adds articles and
 * adverts and closes the output. Install then fills the global InstalledGroups from the kept
 * folders and builds the catalogue over it, so it has to run before a search. Since that state is
 * global, ResetSearchState puts it back between tests.
 */
#include "search/groups/WrittenGroups.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "foundation/Compress.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"

#include <gtest/gtest.h>

#include <QThread>

#include <utility>

using platform::Gbk;

namespace searchtest {

namespace {

// (caption, caption of the parent; empty at the top)
using TSeedRows = std::vector<std::pair<const char*, const char*>>;

const TSeedRows kRegions = {{"J 经济", ""}, {"J1 经济政策", "J 经济"}, {"J2 经济新闻", "J 经济"},
                            {"JX 经济学", ""}, {"K 科技", ""}};
const TSeedRows kClasses = {{"A 政治", ""}, {"A1 时政", "A 政治"}, {"A2 法律", "A 政治"},
                            {"B 经济", ""}, {"B1 金融", "B 经济"}};

// Links the rows into a two-level chain in one pass. The parent's caption is only tested for being
// empty: a child goes under the latest top row, so rows must start with a top row and list
// children straight after their parent.
void SeedTree(TDataMaker& maker, int item, const TSeedRows& rows) {
  TIndexTreeNode* first = nullptr;
  TIndexTreeNode* lastTop = nullptr;
  TIndexTreeNode* lastChild = nullptr;
  for (const auto& [caption, parent] : rows) {
    TIndexTreeNode* node = NewTreeNode(false);
    node->Caption = Gbk(caption);
    if (*parent == '\0') {
      node->Level = 1;
      node->Prev = lastTop;
      (lastTop ? lastTop->Next : first) = node;
      lastTop = node;
      // Without this reset the first child of the new top would be chained behind the previous
      // top's last child, and FirstChild would stay unset.
      lastChild = nullptr;
    } else {
      node->Level = 2;
      node->Parent = lastTop;
      node->Prev = lastChild;
      (lastChild ? lastChild->Next : lastTop->FirstChild) = node;
      lastChild = node;
    }
  }
  maker.SeedTree(item, first);
  FreeTreeNodes(first);
}

// The width is the byte count, so a two-character GBK word such as 经济 gets 4.
TParagraphSection Paragraph(const std::string& text) {
  TParagraphSection paragraph;
  paragraph.Text = text;
  paragraph.Width = float(text.size());
  paragraph.Height = 1;
  return paragraph;
}

TTitleSections Titles(const std::string& title) {
  TTitleSections titles;
  if (!title.empty()) titles[1].push_back(Paragraph(title));
  return titles;
}

// Empty text gives a list without items, not one empty paragraph.
TSectionList Body(const std::string& text) {
  TSectionList body;
  if (text.empty()) return body;
  TSectionItem item;
  item.Kind = skParagraph;
  item.Section = std::make_unique<TParagraphSection>(Paragraph(text));
  body.push_back(std::move(item));
  return body;
}

TIntegerList PageIds(TDataMaker& maker, const std::vector<int32_t>& pages) {
  TIntegerList ids;
  for (int32_t key : pages) {
    // Bits 24 to 29 hold a letter, 1 for A, and the low 24 bits the number: 0x01000002 becomes
    // "A2", while plain 5 stays "5".
    const int letter = (key >> 24) & 0x3F;
    const std::string caption =
        (letter > 0 ? std::string(1, char('A' + letter - 1)) : std::string()) + std::to_string(key & 0xFFFFFF);
    ids.push_back(maker.AddListValue(kBanHao, key, nullptr, caption));
  }
  return ids;
}

// Group ids are stamps of the second the writer starts in: every group of the process waits for
// a second of its own.
int32_t lastGroupId = 0;

void WaitForNewStamp() {
  while (PackedNow() == lastGroupId) QThread::msleep(50);
}

int32_t WriteGroup(const TTestGroup& group, const std::string& folder) {
  // Has to come before the maker is constructed, or two groups written within one second could
  // share an id.
  WaitForNewStamp();
  TDataMaker maker(KindBit(asArticle) | KindBit(asAdvert));
  lastGroupId = maker.GetGroupId();
  SeedTree(maker, kDiQu, kRegions);
  SeedTree(maker, kFenLei, kClasses);
  EXPECT_TRUE(maker.OpenOutput(folder));
  if (!group.DaysInDates) maker.DayFormat.clear();
  for (const TTestItem& item : group.Articles) {
    TArticleIndex index;
    index.RiQi = item.Date;
    index.DiQu = item.DiQu;
    index.FenLei = item.FenLei;
    index.ZiShu = item.Words;
    index.BanHao = PageIds(maker, item.Pages);
    for (const std::string& author : item.Authors)
      index.ZuoZhe.push_back(maker.AddListValue(kZuoZhe, 0, nullptr, author));
    TSectionList prologue, body = Body(item.Body), epilogue;
    TTableImageList tables;
    EXPECT_TRUE(maker.AddArticle(index, Titles(item.Title), prologue, body, epilogue, tables));
  }
  for (const TTestItem& item : group.Adverts) {
    TAdvertIndex index;
    index.RiQi = item.Date;
    index.DiQu = item.DiQu;
    index.ZiShu = item.Words;
    index.MianJi = item.Area;
    index.BanHao = PageIds(maker, item.Pages);
    TSectionList prologue, body = Body(item.Body), epilogue;
    TTableImageList tables;
    EXPECT_TRUE(maker.AddAdvert(index, {}, Titles(item.Title), prologue, body, epilogue, tables));
  }
  // Comes after the items because adding them also adds page and author values to the lists.
  EXPECT_TRUE(maker.WriteListFile());
  EXPECT_TRUE(maker.FinishKind(asArticle));
  EXPECT_TRUE(maker.FinishKind(asAdvert));
  EXPECT_TRUE(maker.Completed());
  return maker.GetGroupId();
}

}  // namespace

TWrittenGroups::TWrittenGroups(const std::vector<TTestGroup>& groups)
    : program_(std::make_unique<fixtures::TScratchFolder>()), groups_(groups) {
  for (const TTestGroup& group : groups_) {
    folders_.push_back(std::make_unique<fixtures::TScratchFolder>());
    ids_.push_back(WriteGroup(group, folders_.back()->Path()));
  }
}

TWrittenGroups::~TWrittenGroups() = default;

void TWrittenGroups::Install() const {
  // Starting from an empty list lets Install be called again without doubling the groups.
  InstalledGroups = TDataGroupList();
  for (size_t i = 0; i < groups_.size(); ++i) {
    TDataGroupInfo info;
    info.Folder = folders_[i]->Path();
    info.Name = groups_[i].Name;
    EXPECT_EQ(CheckDataGroupFolder(info.Folder, info.Header, info.FileMask, -1), gckUsable);
    info.Available = 1;
    info.InUse = 1;
    InstalledGroups.Items.push_back(info);
  }
  // Built last, once InstalledGroups is complete; the cache file stays in this object's own
  // scratch folder.
  TInitDataOptions options;
  options.CacheFileName = program_->Path() + "TORVA.DAT";
  BuildCatalogue(options);
}

// Leaves lastGroupId alone, so later tests in the process still get fresh ids.
void ResetSearchState() {
  ClearCatalogueFields({});
  CataloguePrefixMarks.fill(std::string());
  for (auto& fonts : CatalogueGlyphs) fonts.clear();
  InstalledGroups = TDataGroupList();
  EditionFeatures = DefaultEditionFeatures();
  SetDefaultSystemParam(SystemParam);
  ReadingHistory.Clear();
  for (auto& words : ItemWords) words.clear();
}

// Hits 2 and 1 in items 0 and 3 of the second group give "1:0=2 1:3=1". "empty" means the node has
// an item list but nothing of this kind.
std::string DescribeHits(const TIndexTreeNode* node, const TWrittenGroups& groups, TArticleState kind) {
  if (!node || !node->Items) return "none";
  std::string text;
  const TItemIndexList& list = *node->Items;
  for (size_t e = 0; e < list.Items.size(); ++e) {
    // An id that is not among the written groups ends as Count(), for example 2 when two were
    // written.
    size_t group = 0;
    while (group < groups.Count() && groups.Id(group) != list.GroupIds[e]) ++group;
    const TItemIndex& entry = list.Items[e];
    for (size_t i = 0; i < entry.Kinds[kind].size(); ++i) {
      if (!text.empty()) text += ' ';
      // Counts pair with items by position; an item beyond the end of Hits shows -1.
      text += std::to_string(group) + ":" + std::to_string(entry.Kinds[kind][i]) + "=" +
              std::to_string(i < entry.Hits.size() ? entry.Hits[i] : -1);
    }
  }
  return text.empty() ? "empty" : text;
}

}  // namespace searchtest
