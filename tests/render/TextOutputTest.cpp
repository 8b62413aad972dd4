// Items as plain text and as the two record formats: the golden group's first article, and hand-made
// values for the edge cases.
#include "render/TextOutput.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/InitData.h"
#include "foundation/StructureTrees.h"
#include "platform/GbkText.h"
#include "support/DataGlobalsGuard.h"
#include "support/Group2005Fixture.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <algorithm>

namespace {

using namespace fixtures;
using platform::Gbk;

// Each test starts with the golden group installed as the current one and its first article
// loaded, content in content_ and field values in values_. Tests change these copies freely, since
// SetUp loads them again for the next test.
class ArticleText : public testing::Test {
 protected:
  void SetUp() override {
    // Defaults come first, so that the work folder set next stands whatever they hold.
    SetDefaultSystemParam(SystemParam);
    SystemParam.WorkDir = work_.Path();
    golden_.WriteTo(group_);
    TDataGroupInfo group;
    group.Header = TDataFileHeader{2005, 13, 200501, 1, kGoldenGroupId};
    group.Folder = group_.Path();
    group.FileMask = 0x8001;
    group.Available = 1;
    group.InUse = 1;
    // The order from here on matters: the catalogue is built from the installed groups, the
    // current group is chosen by its id after that, and both loads go through the current group's
    // server. A failed assertion here skips the test body, but TearDown still runs.
    InstalledGroups.Items = {group};
    TInitDataOptions options;
    options.CacheFileName = work_.Path() + "TORVA.DAT";
    BuildCatalogue(options);
    ASSERT_TRUE(SetCurrentGroup(kGoldenGroupId));
    ASSERT_TRUE(CurrentDataServer()->LoadArticleContent(0, content_, nullptr));
    ASSERT_TRUE(CurrentDataServer()->LoadArticleFields(0, nullptr, &values_));
  }
  void TearDown() override {
    // The lists are emptied while the members and global settings still exist, as the members are
    // destroyed only after TearDown returns.
    for (auto& list : content_) ClearSectionList(list);
    ClearCatalogueFields({});
  }

  // Declared first, so it is built before SetUp changes any global and destroyed last, after the
  // folders and sections below it.
  TDataGlobalsGuard globals_;
  TScratchFolder group_, work_, out_;
  TGroup2005Builder golden_ = GoldenGroup2005(13);
  TContentSections content_;
  TGaiYaoSections values_;
};

// The output folder as the record bodies name it ("\" separators), replaced by "OUT\".
std::string Placed(std::string text, const std::string& folder) {
  // The separators are turned first, because the folder uses "/" while the text to search holds
  // "\". The folder must not be empty: an empty search string is found at every position and the
  // loop would not end.
  std::string named = folder;
  std::replace(named.begin(), named.end(), '/', '\\');
  for (size_t at = text.find(named); at != std::string::npos; at = text.find(named, at))
    text.replace(at, named.size(), "OUT\\");
  return text;
}

// Every line gets its CR LF, the last one too. A text that must end without one has its last line
// added outside this call, as BodyTail does.
std::string OutputLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Only the text is set, which is enough for the writers tested here. Tests that lay text out need
// measured sizes as well.
TParagraphSection OutputValue(const std::string& text) {
  TParagraphSection value;
  value.Text = text;
  return value;
}

// Values are held by item number less one, so item 16, the author, is values_[15]. The same
// variable receives all three results, and the exact comparisons show that SummaryToText replaces
// the text rather than adding to it.
TEST_F(ArticleText, SummaryBlock) {
  std::string text;
  SummaryToText(asArticle, values_, text);
  EXPECT_EQ(text, OutputLines({Gbk("期号：12"), Gbk("日期：2005年3月5日"), Gbk("版号：1"), Gbk("分类：A01 政治"),
                         Gbk("引题：引题"), Gbk("标题：标题"), Gbk("作者：张三"), Gbk("字数：120字"),
                         Gbk("关联：1图片　1表格　1版图")}));

  // A second author stands under the first, as far in as the label is long; marks are dropped; an
  // item without values and an item the settings do not list give no line.
  values_[16 - 1].push_back(OutputValue("\x03\x10" + Gbk("李四") + "\x10" "5\x10" "\x01" "0\x01"));
  values_[14 - 1].clear();
  // The lines follow the order of this list, not the item numbers: author (16) comes before title
  // (13), and 14 was emptied above. The label "作者：" is three double-byte characters, hence six
  // blanks before the second author.
  SystemParam.ListItems[asArticle] = {16, 14, 13};
  SummaryToText(asArticle, values_, text);
  EXPECT_EQ(text, OutputLines({Gbk("作者：张三"), "      " + Gbk("李四"), Gbk("标题：标题")}));

  // Without names there is no label to line up with, so the second author loses its indent too.
  SystemParam.ShowItemNames[asArticle] = 0;
  SummaryToText(asArticle, values_, text);
  EXPECT_EQ(text, OutputLines({Gbk("张三"), Gbk("李四"), Gbk("标题")}));
}

// The flag governs just the three bracketed lines for picture, table and page file. Their captions
// and all the other text stay, which is why the head and the headings are shared by both
// expectations.
TEST_F(ArticleText, SectionsWithAndWithoutPlaceholders) {
  const std::string head = OutputLines({"    " + Gbk("前言"), "    " + Gbk("见重"), "    " + Gbk("小标题"), Gbk("表题"),
                                  Gbk("甲") + "    ", Gbk("乙") + "      "});
  const std::string headings = OutputLines({"    " + Gbk("第一章"), "    " + Gbk("第一节"), "    " + Gbk("第二章")});
  std::string text;
  SectionsToText(content_, true, text);
  EXPECT_EQ(text, head + OutputLines({Gbk("〖图片〗宽4×高3"), "    " + Gbk("图片说明"), Gbk("〖表格〗宽12×高7"),
                                "    " + Gbk("表格说明")}) +
                      headings +
                      OutputLines({Gbk("〖文件〗1234ABCD3.pdf"), Gbk("第一行"), Gbk("第二行"), "    " + Gbk("区域段落")}));
  SectionsToText(content_, false, text);
  EXPECT_EQ(text, head + OutputLines({"    " + Gbk("图片说明"), "    " + Gbk("表格说明")}) + headings +
                      OutputLines({Gbk("第一行"), Gbk("第二行"), "    " + Gbk("区域段落")}));
}

// The body of both records after its first line.
std::string BodyTail() {
  // The last line carries no CR LF, since line ends stand between the entries of a body and not
  // after it. The folder is written as "OUT\", so a body must pass through Placed before it is
  // compared.
  return OutputLines({Gbk("　　见重<br>"), Gbk("　　小标题<br>　　表题<br>"), Gbk("　　甲    乙      <br>"),
                "<div align=\"center\"><img src=\"OUT\\1234ABCD-P0.bmp\"></div><br>", Gbk("　　图片说明<br>"),
                "<div align=\"center\"><img src=\"OUT\\1234ABCD-T0.BMP\"></div><br>", Gbk("　　表格说明<br>"),
                Gbk("　　第一章<br>"), Gbk("　　第一节<br>"), Gbk("　　第二章<br>"),
                "<embed width=\"100%\" height=\"100%\" onload=\"doPageLoaded(this)\" "
                "src=\"OUT\\1234ABCD3.pdf\"></embed><br>"}) +
         Gbk("　　区域段落<br>");
}

TEST_F(ArticleText, SongLingRecord) {
  // The entry already in the list must survive: the record is appended. That makes ten lines, one
  // kept and nine of the record, with the body at index 9.
  TTextStrList lines = {"kept"};
  ASSERT_TRUE(WriteRecBlock(values_, &content_, out_.Path(), lines));
  ASSERT_EQ(lines.size(), 10u);
  lines[9] = Placed(lines[9], out_.Path());
  EXPECT_EQ(lines, (TTextStrList{"kept", "<REC>", Gbk("<有效性>="), Gbk("<分类号>="), Gbk("<标题>=标题"),
                                 Gbk("<文号>="), Gbk("<发文单位>="), Gbk("<发文日期>="), Gbk("<正文>="), BodyTail()}));
  // The picture keeps its stored bytes; the table is drawn as a bitmap; the page file is copied.
  TByteList stored;
  ASSERT_TRUE(CurrentDataServer()->GetPictureData(0, stored));
  EXPECT_EQ(out_.Read("1234ABCD-P0.bmp"), std::string(stored.begin(), stored.end()));
  EXPECT_EQ(QImageReader(QString::fromStdString(out_.Path() + "1234ABCD-T0.BMP")).format(), "bmp");
  EXPECT_EQ(out_.Read("1234ABCD3.pdf"), work_.Read("1234ABCD3.pdf"));

  lines.clear();
  // Without sections the body's label is still written, so it becomes the last line and the list
  // of fields keeps its shape.
  ASSERT_TRUE(WriteRecBlock(values_, nullptr, out_.Path(), lines));
  EXPECT_EQ(lines.back(), Gbk("<正文>=")) << "no body without sections";
}

// Unlike the shorter record, this one puts the author under <发文单位>, gives the prologue an entry of
// its own in blue, and closes with an empty line. That is eleven lines up to <正文>, then prologue,
// body and blank, 14 in all, with the body at index 12.
TEST_F(ArticleText, QiXiaRecord) {
  TTextStrList lines;
  ASSERT_TRUE(WriteRecBlockExtended(values_, &content_, out_.Path(), lines));
  ASSERT_EQ(lines.size(), 14u);
  lines[12] = Placed(lines[12], out_.Path());
  EXPECT_EQ(lines, (TTextStrList{"<REC>", Gbk("<分类号>="), Gbk("<分类>=·"), Gbk("<标题>=标题"), Gbk("<文号>="),
                                 Gbk("<发文单位>=张三"), Gbk("<发文日期>=2005年03月01日"), Gbk("<有效性>="),
                                 Gbk("<期号>="), Gbk("<年度>="), Gbk("<正文>="),
                                 Gbk("　　<font color=\"blue\" face=\"黑体\"><b>前言</b></font><br>"), BodyTail(), ""}));
}

// Fields with several values are joined differently: "-" for the class number, "·" between
// columns, a blank between genres. An empty column and genre leave just the "·" seen in the QiXia
// record. The shorter record joins the same topics with nothing between them.
TEST_F(ArticleText, RecordFieldsFromTheirRows) {
  values_[18 - 1] = {OutputValue(Gbk("通讯")), OutputValue(Gbk("评论"))};  // 体裁
  values_[9 - 1] = {OutputValue(Gbk("北京")), OutputValue(Gbk("要闻"))};    // 栏目
  values_[6 - 1] = {OutputValue("A"), OutputValue("B")};                      // 专刊
  values_[8 - 1] = {OutputValue(Gbk("甲")), OutputValue(Gbk("乙"))};          // 专题
  TTextStrList lines;
  ASSERT_TRUE(WriteRecBlockExtended(values_, nullptr, out_.Path(), lines));
  EXPECT_EQ(lines[1], Gbk("<分类号>=A-B"));
  EXPECT_EQ(lines[2], Gbk("<分类>=北京·要闻·通讯 评论"));
  EXPECT_EQ(lines[7], Gbk("<有效性>=甲 乙"));
  EXPECT_EQ(lines[8], Gbk("<期号>=通讯 评论"));
  lines.clear();
  ASSERT_TRUE(WriteRecBlock(values_, nullptr, out_.Path(), lines));
  EXPECT_EQ(lines[1], Gbk("<有效性>=甲乙"));
  // Here the class number comes from the region tree and not from item 6, so "A" and "B" do not
  // show.
  EXPECT_EQ(lines[2], Gbk("<分类号>=")) << "no region tree in the catalogue";
}

// 地区 tree 中国 > 华北 > 北京, and 中国 > 华东.
TIndexTreeNode* RegionTree() {
  // Makes a node and hangs it behind its parent's last child, one level deeper. Children therefore
  // keep the order of the calls.
  auto node = [](const char* caption, TIndexTreeNode* parent) {
    TIndexTreeNode* n = NewTreeNode(false);
    n->Caption = Gbk(caption);
    n->Parent = parent;
    if (parent) {
      n->Level = uint16_t(parent->Level + 1);
      // Walks the links themselves, so an empty child list needs no special case. For 华东 the walk
      // passes 华北, leaving Prev on it and the link at its Next.
      TIndexTreeNode** link = &parent->FirstChild;
      while (*link) {
        n->Prev = *link;
        link = &(*link)->Next;
      }
      *link = n;
    }
    return n;
  };
  TIndexTreeNode* root = node("中国", nullptr);
  node("北京", node("华北", root));
  node("华东", root);
  return root;
}

TEST_F(ArticleText, ClassificationIsTheColumnsPlaceAmongTheRegions) {
  // The old tree is freed before its slot is overwritten, as the pointer would be lost otherwise.
  FreeTreeNodes(CatalogueTrees[21 - 1]);
  CatalogueTrees[21 - 1] = RegionTree();
  values_[9 - 1] = {OutputValue(Gbk("北京")), OutputValue(Gbk("华东"))};
  struct Case {
    const char* name;
    bool region, date;
    const char* column;
    const char* expected;
  };
  // The result is the column's path from the root, joined by dots, then the year if there is a
  // date. The region value only has to be present: it is 北京 throughout, yet column 中国 gives
  // 中国.2005.
  const Case cases[] = {
      {"column found, with date", true, true, "北京", "<分类号>=中国.华北.北京.2005"},
      {"column found, no date", true, false, "北京", "<分类号>=中国.华北.北京"},
      {"the root itself", true, true, "中国", "<分类号>=中国.2005"},
      {"column not in the tree", true, true, "上海", "<分类号>="},
      {"no region value", false, true, "北京", "<分类号>="},
  };
  for (const Case& c : cases) {
    // A fresh set for each case, so a value switched off is truly absent and not left from the
    // case before.
    TGaiYaoSections values;
    if (c.region) values[21 - 1] = {OutputValue(Gbk("北京"))};
    if (c.date) values[3 - 1] = {OutputValue(Gbk("2005年3月5日"))};
    values[9 - 1] = {OutputValue(Gbk(c.column))};
    TTextStrList lines;
    ASSERT_TRUE(WriteRecBlock(values, nullptr, out_.Path(), lines));
    EXPECT_EQ(lines[2], Gbk(c.expected)) << c.name;
  }
}

TEST_F(ArticleText, PictureThatCannotBeReadKeepsItsCaption) {
  // Record gives null for items of another kind, so only pictures get the number 99, which the
  // group does not hold.
  for (TSectionItem& item : content_[1])
    if (auto* picture = item.Record<TPictureSection>()) picture->PictureNo = 99;
  std::string text;
  SectionsToHtml(content_[1], out_.Path(), 1, text, false);
  EXPECT_EQ(text.find("P99"), std::string::npos);
  // The caption must follow the table row directly, which shows that no image line, not even an
  // empty one, was left between them.
  EXPECT_NE(text.find(Gbk("　　表题<br>") + "\r\n" + Gbk("　　甲    乙      <br>") + "\r\n" + Gbk("　　图片说明<br>")),
            std::string::npos);
}

// Two equal paragraphs differ only in style, so any difference in the output comes from it. The
// flag turns emphasis on: with false, style 5 looks like style 2. The "<" is escaped either way.
TEST_F(ArticleText, EmphasisInRedForStyleFiveOutsideThePrologue) {
  TSectionList list;
  for (uint8_t style : {5, 2}) {
    TSectionItem item;
    item.Kind = skSubtitle;
    item.Style = style;
    item.Section = std::make_unique<TParagraphSection>(OutputValue("a<b"));
    list.push_back(std::move(item));
  }
  std::string text;
  SectionsToHtml(list, out_.Path(), 2, text, true);
  EXPECT_EQ(text, Gbk("　　<font color=\"red\" face=\"黑体\"><b>a&lt;b</b></font><br>\r\n　　a&lt;b<br>"));
  SectionsToHtml(list, out_.Path(), 2, text, false);
  EXPECT_EQ(text, Gbk("　　a&lt;b<br>\r\n　　a&lt;b<br>"));
  // This list is local, so TearDown, which clears content_, does not reach it.
  ClearSectionList(list);
}

}  // namespace
