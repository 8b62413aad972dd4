/*
 * Checks how the user's settings and personal data travel between the global objects and their
 * files. The usual path is to fill the globals, save, reset them, load, and compare, because the
 * save and load functions work on those globals and not on arguments. The fixture therefore resets
 * them before a test and frees the trees after it. Other tests build or cut payloads by hand,
 * wrapping them with BlockOf and unwrapping them with PayloadOf, to fix the stored byte layout and
 * the handling of damaged data. The last test covers the installed data groups, which live in a
 * section of an INI file.
 */
#include "foundation/ParamFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <random>

#include "support/FileSizeLimit.h"
#include "support/GlobalsGuard.h"
#include "support/MessageRecorder.h"
#include "foundation/Chinese.h"
#include "foundation/GbkIniFile.h"
#include "platform/GbkText.h"

using platform::Gbk;

namespace {

// ---- Fixtures -----------------------------------------------------------------------------------

// Every data set of the parameter file back at its start-up state.
void ResetPersonalData() {
  SetDefaultSystemParam(DefaultSystemParam);
  SetDefaultSystemParam(SystemParam);
  Bookmarks.Clear();
  ReadingHistory.Clear();
  // The stored searches hang in a tree of linked nodes, so they are freed node by node and not
  // just overwritten.
  FreeTreeNodes(SearchResultTree);
  CustomTopics.Clear();
  ArticleNotes.clear();
  RelatedWords.clear();
  WordPairs.Clear();
  SetDefaultChartProperties(ChartProperties, 0);
  ChartProperties.BackPicture.reset();
  SetDefaultSeriesProperties(SeriesProperties, 0);
  for (TGYItemWords& row : ItemWords) row.clear();
  // The active script is a global apart from the settings, and loading a configuration changes it,
  // so it needs its own reset.
  CurrentScript = csSimplified;
}

std::vector<uint8_t> FileBytes(const QString& path) {
  QFile file(path);
  // A file that can't be opened looks the same as an empty one, so callers first assert that the
  // save succeeded.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

std::shared_ptr<QImage> Picture(int width, int height, QRgb colour) {
  auto image = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
  image->fill(colour);
  // One pixel differs from the fill, so a picture that comes back mirrored or with swapped colours
  // no longer compares equal.
  image->setPixel(0, 0, qRgb(1, 2, 3));
  return image;
}

std::string RandomText(size_t size) {
  // The fixed seed gives the same bytes on each run, and random bytes keep compression from
  // shrinking the text below the disk limits of the tests.
  std::mt19937 random(7);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

// One condition of a stored search with the given terms.
template <typename List>
TSearchCondition Condition(uint8_t op, uint8_t item, List terms) {
  TSearchCondition condition;
  condition.Operator = op;
  condition.Item = item;
  // Terms holds one of several list types, and the type passed in decides which. A caller must
  // therefore name the exact list type, or std::monostate for a condition without terms.
  condition.Terms = std::move(terms);
  return condition;
}

// A search with a condition of every term type: 标题 (text), 地区 (tree), 日期 (date),
// 期号 (number), 版名 (value list), and the full text.
std::unique_ptr<TSearchList> SearchOfEveryTermType(const std::string& word) {
  auto search = std::make_unique<TSearchList>();
  search->Kind = asArticle;
  search->Groups = {11, 22};
  // Usage takes a count followed by two packed dates.
  search->Usage = {4, PackDate(2004, 3, 5), PackDate(2005, 1, 2)};
  search->FullTextItems.Include(13);
  search->FullTextItems.Include(39);
  search->IgnoreCase = 1;
  search->IgnoreWidth = 1;
  // The two terms differ in operator and flags, so a mix-up between neighbouring terms or fields
  // is noticed.
  search->Conditions.push_back(Condition(0, 13, TStrSearchList{{0, word, 1, 0}, {3, "b", 0, 0}}));
  search->Conditions.push_back(Condition(1, 21, TTreeSearchList{{0, 2, 0, Gbk("北京"), Gbk("海淀")}}));
  search->Conditions.push_back(
      Condition(2, 3, TDateSearchList{{0, 1, 1, PackDate(2004, 1, 0), PackDate(2004, 12, 31)}}));
  search->Conditions.push_back(Condition(0, 1, TNumSearchList{{0, -5, 300, 2, 0}}));
  search->Conditions.push_back(Condition(3, 5, TListSearchList{{0, Gbk("要闻"), 1, 2, 0}}));
  // Item 0 stands for the full text, where the conditions above name a numbered item.
  search->Conditions.push_back(Condition(0, 0, TStrSearchList{{0, Gbk("改革"), 0, 0}}));
  return search;
}

// The description a search shows: one text table.
TSectionList DescriptionTable(const std::string& cellText) {
  auto table = std::make_unique<TTextTableSection>();
  table->ColumnCount = 2;
  table->RowCount = 1;
  table->Columns.resize(2);
  // The columns get different values: widths 6.5 and 7.5, attributes 40 and 41, and texts ending
  // in 0 and 1. Swapped columns can't pass for a correct load.
  for (int c = 0; c < 2; ++c) {
    TTableColumInfo& column = table->Columns[size_t(c)];
    column.Width = 6.5f + float(c);
    column.CellCount = 1;
    column.Cells.resize(1);
    column.Cells[0].Attribute = 40 + c;
    TParagraphSection paragraph;
    paragraph.Text = cellText + std::to_string(c);
    paragraph.Width = 2.25f;
    paragraph.Height = 1.0f;
    column.Cells[0].Paragraphs.push_back(paragraph);
  }
  TSectionList description;
  TSectionItem item;
  // Kind names the type of the record in Section, so the two are set together.
  item.Kind = skTextTable;
  item.Section = std::move(table);
  description.push_back(std::move(item));
  return description;
}

// Hangs a stored search with a hit list of two groups after the last child of the root.
TIndexTreeNode* AppendStoredSearch(std::unique_ptr<TSearchList> search, const std::string& cell) {
  TIndexTreeNode* root = EnsureSearchResultTree();
  TIndexTreeNode* node = NewTreeNode(true);
  node->Level = 1;
  node->Kind = 2;
  // Loading replaces this caption with a numbered one, so finding it again would mean the node did
  // not come from a file.
  node->Caption = "unsaved";
  // The kind has to be taken before search is moved into the node below; without a search the node
  // counts as one for articles.
  const uint8_t kind = search ? search->Kind : uint8_t{asArticle};
  for (int32_t id : {11, 22}) {
    TItemIndex group;
    group.GroupId = id;
    // Ids are derived from the group, so group 22 holds 22, 23 and 24 and hits of 1, 0 and 22, and
    // the groups can be told apart after loading.
    group.Kinds[kind] = {id, id + 1, id + 2};
    group.Kinds[asFormat] = {9};
    group.Hits = {1, 0, id};
    AddItemIndex(*node->Items, id, &group);
  }
  node->Search = std::move(search);
  node->Description = DescriptionTable(cell);
  // Walking by the address of the link treats an empty root and a filled one alike. At the end,
  // link is the pointer to set and last the node before it, or null for a first child.
  TIndexTreeNode** link = &root->FirstChild;
  TIndexTreeNode* last = nullptr;
  while (*link) {
    last = *link;
    link = &(*link)->Next;
  }
  *link = node;
  node->Prev = last;
  node->Parent = root;
  return node;
}

std::vector<TIndexTreeNode*> StoredSearches() {
  std::vector<TIndexTreeNode*> nodes;
  if (!SearchResultTree) return nodes;
  for (TIndexTreeNode* node = SearchResultTree->FirstChild; node; node = node->Next) {
    // Parent and Prev are checked along the way, so each test that lists the searches also checks
    // the tree's links.
    EXPECT_EQ(node->Parent, SearchResultTree);
    EXPECT_EQ(node->Prev, nodes.empty() ? nullptr : nodes.back());
    nodes.push_back(node);
  }
  return nodes;
}

// Non-default values in every data set.
void FillPersonalData() {
  // The two settings records get different values, so a load that mixes them up is caught.
  DefaultSystemParam.RowSpace = 11;
  DefaultSystemParam.ThumbPicture = Picture(3, 2, qRgb(200, 10, 10));
  DefaultSystemParam.FooterText = Gbk("页脚&P");
  SystemParam.ChineseScript = csTraditional;
  // With mode 1 the searches go into the parameter file; the result file named below must then not
  // appear.
  SystemParam.SaveResultMode = 1;
  SystemParam.TextScale = 1.5f;
  SystemParam.ItemFonts[2][12].Name = Gbk("黑体");
  SystemParam.ListItems[asArticle] = {13, 3, 38};
  // An emptied list has to come back empty and not as the default list.
  SystemParam.ListItems[asAdvert].clear();
  SystemParam.HeaderText = Gbk("页眉");
  SystemParam.ResultFile = Gbk("我的.SCH");
  SystemParam.BackPicture = Picture(5, 4, qRgb(10, 200, 30));
  SystemParam.PrintBackPicture = Picture(2, 2, qRgb(0, 0, 255));

  // The second bookmark covers an empty name, a position of -1 and a negative group id.
  Bookmarks.Items = {{Gbk("书签一"), 120, asPicture, 0x12345678, 7, {2, PackDate(2004, 1, 1), PackDate(2004, 2, 2)}, nullptr},
                     {"", -1, asFormat, -3, 0, {}, nullptr}};
  // The history is filled to show that a save leaves it out.
  ReadingHistory.Items = {{"history", 1, asArticle, 1, 1, {}, nullptr}};

  AppendStoredSearch(SearchOfEveryTermType(Gbk("经济")), Gbk("条件"));
  auto pictures = std::make_unique<TSearchList>();
  pictures->Kind = asPicture;
  pictures->Conditions.push_back(Condition(0, 34, std::monostate()));  // 关联 has no terms
  AppendStoredSearch(std::move(pictures), "x");

  TItemIndexString topic{Gbk("专题甲"), std::make_unique<TItemIndexList>()};
  TItemIndex group;
  group.Kinds[asArticle] = {1, 5};
  group.Kinds[asTable] = {2};
  AddItemIndex(*topic.Items, 0x7000, &group);
  CustomTopics.Topics.push_back(std::move(topic));
  // Topics and Usage are parallel lists: entry i of one belongs to entry i of the other, so each
  // push to the first is matched by one to the second.
  CustomTopics.Usage.push_back({3, PackDate(2004, 5, 6), PackDate(2004, 6, 7)});
  // A topic without an item list; after loading it has an empty list instead of null.
  CustomTopics.Topics.push_back({"empty", nullptr});
  CustomTopics.Usage.push_back({});

  TArticleGroupNote notes;
  notes.GroupId = 99;
  notes.Kinds[asTable] = {{4, {{PackDate(2004, 1, 2), 0x03070509, 2, Gbk("批注\r\n")}, {1, 2, 3, ""}}}};
  ArticleNotes = {notes, TArticleGroupNote{5, {}}};

  RelatedWords = {{Gbk("电脑"), {Gbk("计算机"), "PC"}, {Gbk("人脑")}}, {"a", {}, {}}};

  WordPairs.Assign({{2, Gbk("发"), Gbk("發")}, {4, Gbk("头发"), Gbk("頭髮")}});

  ChartProperties.SeriesType = 6;
  ChartProperties.Legend.ColorWidth = 33;
  ChartProperties.Walls[2].Size = 4;
  ChartProperties.Axes[3].Texts = {Gbk("年份"), "yyyy"};
  ChartProperties.Axes[4].Increment = 2.5f;
  ChartProperties.Titles[1].Text = Gbk("脚注");
  ChartProperties.BackPicture = Picture(4, 4, qRgb(9, 9, 9));

  SeriesProperties.General.Cursor = -2;
  SeriesProperties.Point.Width = 9;
  SeriesProperties.OtherSliceLabel = Gbk("其他");
  SeriesProperties.ShapeText = "shape";
  SeriesProperties.PercentFormat = "0%";

  // Rows 0 and 37 are the first and last that are stored. Row 38 is filled too, to show that it is
  // left out.
  ItemWords[0] = {{Gbk("改革"), {5, PackDate(2004, 1, 1), PackDate(2004, 9, 9)}}};
  ItemWords[37] = {{"a", {}}, {"b", {1, 2, 3}}};
  ItemWords[38] = {{Gbk("第1次检索结果"), {}}};
}

class ParamFilesTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ResetPersonalData();
  }
  // The guard puts back what it can copy; the stored searches and topics own their trees.
  void TearDown() override {
    FreeTreeNodes(SearchResultTree);
    CustomTopics.Clear();
  }

  // The functions under test take GBK strings while Qt takes a QString, so the same file has two
  // spellings, Path and LocalPath.
  std::string Path(const QString& name) const { return platform::FromQString(folder.filePath(name)); }
  QString LocalPath(const QString& name) const { return folder.filePath(name); }

  // As a member it lives longer than SetUp and TearDown, so the globals are restored after the
  // trees have been freed.
  TGlobalsGuard globals_;
  QTemporaryDir folder;
};

bool SamePicture(const std::shared_ptr<QImage>& a, const std::shared_ptr<QImage>& b) {
  // Two missing pictures are equal, one missing picture is a difference. Real ones are brought to
  // one pixel format first, because a stored picture may come back in another.
  if (!a || !b) return !a && !b;
  return a->convertToFormat(QImage::Format_RGB32) == b->convertToFormat(QImage::Format_RGB32);
}

// ---- The whole configuration --------------------------------------------------------------------

TEST_F(ParamFilesTest, ConfigurationSavesLoadsAndSavesAgainByteForByte) {
  FillPersonalData();
  const TSystemParam savedDefault = DefaultSystemParam;
  const TSystemParam saved = SystemParam;
  const TBookmarkList savedBookmarks = Bookmarks;
  const TArticleNotes savedNotes = ArticleNotes;
  const TRelatedWordList savedWords = RelatedWords;
  const std::vector<TChineseInfo> savedPairs = WordPairs.Items();
  // Chart and series are compared through their record bytes; their texts and the chart's picture
  // are checked separately below.
  const std::vector<uint8_t> savedChart = ChartRecordBytes(ChartProperties);
  const std::vector<uint8_t> savedSeries = SeriesRecordBytes(SeriesProperties);
  const TSeriesProperties savedSeriesTexts = SeriesProperties;
  const auto savedChartPicture = ChartProperties.BackPicture;
  const auto savedItemWords = ItemWords;
  // Built with the same word as the first search in FillPersonalData, because that one is
  // destroyed when the tree is reset.
  const TSearchList savedSearch = *SearchOfEveryTermType(Gbk("经济"));

  ASSERT_TRUE(SaveConfiguration(Path("TORVA.CFG")));
  EXPECT_FALSE(QFile::exists(LocalPath("我的.SCH")));  // mode 1 keeps them in the parameter file
  // Without this reset the comparisons would pass even if the load did nothing.
  ResetPersonalData();
  ASSERT_TRUE(LoadConfiguration(Path("TORVA.CFG")));

  EXPECT_EQ(SystemParamPlainBytes(DefaultSystemParam), SystemParamPlainBytes(savedDefault));
  EXPECT_EQ(SystemParamPlainBytes(SystemParam), SystemParamPlainBytes(saved));
  EXPECT_EQ(SystemParam.ListItems, saved.ListItems);
  EXPECT_EQ(SystemParam.HeaderText, saved.HeaderText);
  EXPECT_EQ(DefaultSystemParam.FooterText, savedDefault.FooterText);
  EXPECT_EQ(SystemParam.ResultFile, saved.ResultFile);
  EXPECT_TRUE(SamePicture(SystemParam.BackPicture, saved.BackPicture));
  EXPECT_TRUE(SamePicture(SystemParam.PrintBackPicture, saved.PrintBackPicture));
  // Just the default record was given a thumb picture, so it must not leak into the current
  // settings.
  EXPECT_FALSE(SystemParam.ThumbPicture);
  EXPECT_TRUE(SamePicture(DefaultSystemParam.ThumbPicture, savedDefault.ThumbPicture));
  // The load passes the script of the loaded settings on to the global.
  EXPECT_EQ(CurrentScript, csTraditional);

  ASSERT_EQ(Bookmarks.Count(), savedBookmarks.Count());
  for (int i = 0; i < Bookmarks.Count(); ++i) {
    const TBookMark& a = Bookmarks.Items[size_t(i)];
    const TBookMark& b = savedBookmarks.Items[size_t(i)];
    // The pointer to a search list is left out, since an address has no meaning after a load.
    EXPECT_EQ(std::tie(a.Name, a.Position, a.Kind, a.GroupId, a.ItemNo, a.Usage),
              std::tie(b.Name, b.Position, b.Kind, b.GroupId, b.ItemNo, b.Usage));
  }
  EXPECT_EQ(Bookmarks.CurrentIndex, -1);
  EXPECT_EQ(ReadingHistory.Count(), 0);  // never stored

  const std::vector<TIndexTreeNode*> searches = StoredSearches();
  ASSERT_EQ(searches.size(), 2u);
  const TSearchList& search = *searches[0]->Search;
  EXPECT_TRUE(SameSearchList(search, savedSearch));
  // Usage, flags and options are compared on their own, so the test doesn't depend on whether
  // SameSearchList looks at them.
  EXPECT_EQ(search.Usage, savedSearch.Usage);
  EXPECT_EQ(search.IgnoreCase, 1);
  EXPECT_EQ(search.IgnoreWidth, 1);
  EXPECT_EQ(std::get<TStrSearchList>(search.Conditions[0].Terms)[0].Expanded, 1);
  EXPECT_EQ(std::get<TListSearchList>(search.Conditions[4].Terms)[0].Option2, 2);
  EXPECT_EQ(searches[0]->Level, 1);
  EXPECT_EQ(searches[0]->Kind, 2);
  // The caption is made anew from the position under the root and the kind of search, here
  // articles first and pictures second.
  EXPECT_EQ(searches[0]->Caption, Gbk("第1次检索(文章)"));
  EXPECT_EQ(searches[1]->Caption, Gbk("第2次检索(图片)"));
  const TItemIndexList& hits = *searches[0]->Items;
  EXPECT_EQ(hits.GroupIds, (TIntegerList{11, 22}));
  EXPECT_EQ(hits.Items[1].Kinds[asArticle], (TIntegerList{22, 23, 24}));
  EXPECT_EQ(hits.Items[1].Hits, (TIntegerList{1, 0, 22}));
  // Two groups with three articles each.
  EXPECT_EQ(hits.Totals[asArticle], 6);
  const auto* table = searches[0]->Description.front().Record<TTextTableSection>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->Columns.size(), 2u);
  EXPECT_EQ(table->Columns[1].Width, 7.5f);
  EXPECT_EQ(table->Columns[1].Cells[0].Attribute, 41);
  EXPECT_EQ(table->Columns[1].Cells[0].Paragraphs[0].Text, Gbk("条件1"));
  // DescriptionTable sets no caption; the load adds this paragraph, with the search's number but
  // without its kind.
  ASSERT_EQ(table->Caption.Paragraphs.size(), 1u);
  EXPECT_EQ(table->Caption.Paragraphs[0].Text, Gbk("第1次检索"));
  EXPECT_EQ(table->Caption.Attribute, 9);
  EXPECT_EQ(table->Caption.Paragraphs[0].Width, 9.0f);

  ASSERT_EQ(CustomTopics.Count(), 2);
  EXPECT_EQ(CustomTopics.Topics[0].Text, Gbk("专题甲"));
  EXPECT_EQ(CustomTopics.Usage[0].UseCount, 3);
  EXPECT_EQ(CustomTopics.Topics[0].Items->GroupIds, (TIntegerList{0x7000}));
  EXPECT_EQ(CustomTopics.Topics[0].Items->Items[0].Kinds[asArticle], (TIntegerList{1, 5}));
  EXPECT_EQ(CustomTopics.Topics[1].Items->Tag, 1);  // the topic's index
  EXPECT_EQ(ArticleNotes, savedNotes);
  EXPECT_EQ(RelatedWords, savedWords);
  EXPECT_EQ(WordPairs.Items(), savedPairs);
  EXPECT_EQ(ChartRecordBytes(ChartProperties), savedChart);
  EXPECT_EQ(ChartProperties.Axes[3].Texts.Caption, Gbk("年份"));
  EXPECT_EQ(ChartProperties.Titles[1].Text, Gbk("脚注"));
  EXPECT_TRUE(SamePicture(ChartProperties.BackPicture, savedChartPicture));
  EXPECT_EQ(SeriesRecordBytes(SeriesProperties), savedSeries);
  EXPECT_EQ(SeriesProperties.OtherSliceLabel, savedSeriesTexts.OtherSliceLabel);
  EXPECT_EQ(SeriesProperties.ShapeText, savedSeriesTexts.ShapeText);
  EXPECT_EQ(SeriesProperties.PercentFormat, savedSeriesTexts.PercentFormat);
  EXPECT_EQ(SeriesProperties.ValueFormat, savedSeriesTexts.ValueFormat);
  for (int row = 0; row < 38; ++row) {
    ASSERT_EQ(ItemWords[size_t(row)].size(), savedItemWords[size_t(row)].size()) << row;
    for (size_t w = 0; w < ItemWords[size_t(row)].size(); ++w) {
      EXPECT_EQ(ItemWords[size_t(row)][w].Text, savedItemWords[size_t(row)][w].Text);
      EXPECT_EQ(ItemWords[size_t(row)][w].Usage, savedItemWords[size_t(row)][w].Usage);
    }
  }
  EXPECT_TRUE(ItemWords[38].empty());  // the scope list is rebuilt, never stored

  ASSERT_TRUE(SaveConfiguration(Path("AGAIN.CFG")));
  // Saving the loaded state again catches values that were lost or altered but have no comparison
  // above.
  EXPECT_EQ(FileBytes(LocalPath("AGAIN.CFG")), FileBytes(LocalPath("TORVA.CFG")));
}

TEST_F(ParamFilesTest, NewerFileIsRefusedWithTheSystemsMessage) {
  SystemParam.RowSpace = 30;
  ASSERT_TRUE(SaveConfiguration(Path("NEW.CFG")));
  std::vector<uint8_t> bytes = FileBytes(LocalPath("NEW.CFG"));
  bytes[2] = 14;  // minor version 14 of the 2005 format
  QFile file(LocalPath("NEW.CFG"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  file.close();
  ResetPersonalData();

  TMessageRecorder boxes;
  EXPECT_FALSE(LoadConfiguration(Path("NEW.CFG")));
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text,
            Gbk("参数文件") + Path("NEW.CFG") + Gbk("不是由本系统保存的，所以不能读人本系统。"));
  EXPECT_EQ(boxes.Boxes[0].Kind, mtError);
  EXPECT_EQ(boxes.Boxes[0].Buttons, mbOK);
  // The file holds 30, so the 8 shows that nothing was taken from it.
  EXPECT_EQ(SystemParam.RowSpace, 8);  // the factory default
  // The reset emptied the pairs, so the refused load itself must have filled them.
  EXPECT_GT(WordPairs.Count(), 0);     // the built-in pairs all the same

  EXPECT_FALSE(LoadConfiguration(Path("MISSING.CFG")));
  EXPECT_EQ(boxes.Boxes.size(), 1u);  // a missing file is not reported
}

TEST_F(ParamFilesTest, SaveThatFailsHalfWayLeavesThePreviousFile) {
  FillPersonalData();
  ASSERT_TRUE(SaveConfiguration(Path("TORVA.CFG")));
  ASSERT_TRUE(SaveRelatedWordsFile(Path("TORVA.DIC")));
  const std::vector<uint8_t> config = FileBytes(LocalPath("TORVA.CFG"));
  const std::vector<uint8_t> words = FileBytes(LocalPath("TORVA.DIC"));

  // One mebibyte of random text makes both new files far larger than the limit set below.
  RelatedWords.push_back({RandomText(1 << 20), {}, {}});  // does not compress
  {
    // The limit leaves room for the old files and 4096 bytes more, so a save begins normally and
    // fails on the way. It ends with the scope, before the files are compared.
    fixtures::TFileSizeLimit disc(config.size() + words.size() + 4096);
    EXPECT_FALSE(SaveConfiguration(Path("TORVA.CFG")));
    EXPECT_FALSE(SaveRelatedWordsFile(Path("TORVA.DIC")));
  }
  EXPECT_EQ(FileBytes(LocalPath("TORVA.CFG")), config);
  EXPECT_EQ(FileBytes(LocalPath("TORVA.DIC")), words);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);  // no temporary file left

  ResetPersonalData();
  EXPECT_TRUE(LoadConfiguration(Path("TORVA.CFG")));
  // The two words from the first save are back; the large third one never reached the file.
  EXPECT_EQ(RelatedWords.size(), 2u);
}

// A small save is written out only when the file is flushed, so a disk that fills up then cuts it
// short without a failed write on the way: the save still fails and the previous file stays.
TEST_F(ParamFilesTest, SmallSaveCutShortByAFullDiskFails) {
  FillPersonalData();
  ASSERT_TRUE(SaveConfiguration(Path("TORVA.CFG")));
  const std::vector<uint8_t> config = FileBytes(LocalPath("TORVA.CFG"));

  RelatedWords.push_back({RandomText(4096), {}, {}});
  {
    // The new word adds about 4096 bytes to the file, but the limit allows for 64.
    fixtures::TFileSizeLimit disc(config.size() + 64);
    EXPECT_FALSE(SaveConfiguration(Path("TORVA.CFG")));
  }
  EXPECT_EQ(FileBytes(LocalPath("TORVA.CFG")), config);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"TORVA.CFG"});
}

TEST_F(ParamFilesTest, SaveResultModeDecidesWhereStoredSearchesGo) {
  struct Case {
    uint8_t mode;
    bool inResultFile;
    size_t searchesAfterLoad;
  };
  // Mode 0 drops the searches, mode 1 puts them in the parameter file, and mode 2 puts them in a
  // result file that the configuration load reads as well.
  const Case cases[] = {{0, false, 0}, {1, false, 1}, {2, true, 1}};
  for (const Case& c : cases) {
    ResetPersonalData();
    // A result file from an earlier round would make the existence check meaningless.
    QFile::remove(LocalPath("TORVA.SCH"));
    SystemParam.SaveResultMode = c.mode;
    AppendStoredSearch(SearchOfEveryTermType("x"), "cell");
    ASSERT_TRUE(SaveConfiguration(Path("TORVA.CFG"))) << int(c.mode);
    EXPECT_EQ(QFile::exists(LocalPath("TORVA.SCH")), c.inResultFile) << int(c.mode);
    if (c.mode != 1) {
      // An empty stored-search block: its four size bytes follow the bookmarks' block.
      TBookmarkList unused;
      std::unique_ptr<TStream> file = OpenParamFile(Path("TORVA.CFG"), 1);
      TSystemParam skip;
      // The blocks have no index, so they must be read in file order: both settings records, then
      // the bookmarks, to arrive at the stored searches.
      ASSERT_TRUE(ReadSystemParam(*file, skip) && ReadSystemParam(*file, skip) &&
                  ReadBookmarks(*file, unused));
      // Starts at -1 so that the 0 expected below must come from the file.
      int32_t size = -1;
      ASSERT_TRUE(file->ReadI32(size));
      EXPECT_EQ(size, 0) << int(c.mode);
    }
    // Loading adds to the tree, so the search saved above has to go before the loaded ones are
    // counted.
    FreeTreeNodes(SearchResultTree);
    ASSERT_TRUE(LoadConfiguration(Path("TORVA.CFG")));
    EXPECT_EQ(StoredSearches().size(), c.searchesAfterLoad) << int(c.mode);
  }
}

TEST_F(ParamFilesTest, LoadingStoredSearchesTwiceAddsThemOnce) {
  AppendStoredSearch(SearchOfEveryTermType("a"), "1");
  AppendStoredSearch(SearchOfEveryTermType("b"), "2");
  AppendStoredSearch(nullptr, "3");
  ASSERT_TRUE(SaveSearchResultsFile(Path("TORVA.SCH")));
  FreeTreeNodes(SearchResultTree);

  TIndexTreeNode* earlier = AppendStoredSearch(SearchOfEveryTermType("c"), "0");
  ASSERT_TRUE(LoadSearchResultsFile(Path("TORVA.SCH")));
  // The second load must not add the three searches again: one earlier search and three loaded
  // ones make 4, not 7.
  ASSERT_TRUE(LoadSearchResultsFile(Path("TORVA.SCH")));
  const std::vector<TIndexTreeNode*> nodes = StoredSearches();
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0], earlier);
  EXPECT_EQ(nodes[1]->Caption, Gbk("第2次检索(文章)"));
  // Numbers follow the position under the root, with the earlier search as first. A node without a
  // search is named as one for articles.
  EXPECT_EQ(nodes[3]->Caption, Gbk("第4次检索(文章)"));
  EXPECT_FALSE(nodes[3]->Search);  // stored without a search: none again
  EXPECT_EQ(nodes.back()->Next, nullptr);
}

TEST_F(ParamFilesTest, TextScaleOutOfRangeResetsBothSettings) {
  DefaultSystemParam.RowSpace = 20;
  SystemParam.RowSpace = 21;
  // A single value out of range makes the load distrust both settings records, although the
  // default record holds a valid scale.
  SystemParam.TextScale = 5.0f;
  Bookmarks.Items.push_back({"kept", 0, 0, 1, 2, {}, nullptr});
  ASSERT_TRUE(SaveConfiguration(Path("TORVA.CFG")));
  ResetPersonalData();
  // Set to a value that is neither stored nor the factory one, so the load has to overwrite it.
  SystemParam.RowSpace = 1;

  // The bad scale is put right quietly: the load still reports success.
  EXPECT_TRUE(LoadConfiguration(Path("TORVA.CFG")));
  TSystemParam factory;
  SetDefaultSystemParam(factory);
  EXPECT_EQ(SystemParamPlainBytes(DefaultSystemParam), SystemParamPlainBytes(factory));
  EXPECT_EQ(SystemParamPlainBytes(SystemParam), SystemParamPlainBytes(factory));
  EXPECT_EQ(Bookmarks.Count(), 1);  // the other data sets are read as usual
}

TEST_F(ParamFilesTest, WordPairsComeFromTheProgramWhenTheFileHasNone) {
  // The list is empty after SetUp, so this file stores no pairs.
  ASSERT_TRUE(SaveConfiguration(Path("EMPTY.CFG")));
  WordPairs.Assign({{2, Gbk("发"), Gbk("發")}});
  ASSERT_TRUE(SaveConfiguration(Path("OWN.CFG")));

  TChineseList builtIn;
  {
    TResourceRecordStream resource("CHINESE", "CHN", 1);
    // The list begins 16 bytes into the resource, so those are skipped before reading.
    ASSERT_TRUE(resource.SetPosition(16));
    ASSERT_TRUE(ReadChineseList(resource, builtIn));
  }
  ASSERT_GT(builtIn.Count(), 100);

  WordPairs.Clear();
  ASSERT_TRUE(LoadConfiguration(Path("EMPTY.CFG")));
  EXPECT_EQ(WordPairs.Items(), builtIn.Items());
  ASSERT_TRUE(LoadConfiguration(Path("OWN.CFG")));
  // A file with its own pairs replaces the built-in ones and is not merged with them, hence
  // exactly one.
  EXPECT_EQ(WordPairs.Count(), 1);
}

// A parameter file whose bookmark block is damaged: the data sets after it are not read and fall
// back as the loader promises.
TEST_F(ParamFilesTest, DamagedDataSetStopsLoadingWithItsFallbacks) {
  SystemParam.RowSpace = 17;
  {
    auto file = CreateParamFile(Path("BAD.CFG"), 1);
    ASSERT_TRUE(file);
    // The file is built in the loader's order, header, default settings, current settings, and
    // then breaks off at the bookmarks.
    ASSERT_TRUE(WriteSystemParam(*file, DefaultSystemParam) && WriteSystemParam(*file, SystemParam));
    TBufferStream payload;
    payload.WriteI32(0x10000000);  // a count far beyond the block
    ASSERT_TRUE(WriteContentBlock(*file, nullptr, payload));
    ASSERT_TRUE(file->Commit());
  }
  ResetPersonalData();
  // Old values are put into the data sets behind the damage, so the checks show that they are
  // cleared or set to defaults and not left standing.
  Bookmarks.Items.push_back({"old", 0, 0, 0, 0, {}, nullptr});
  RelatedWords.push_back({"old", {}, {}});
  ChartProperties.SeriesType = 9;
  SeriesProperties.Point.Width = 77;

  EXPECT_FALSE(LoadConfiguration(Path("BAD.CFG")));
  EXPECT_EQ(SystemParam.RowSpace, 17);  // read before the damage
  EXPECT_EQ(Bookmarks.Count(), 0);
  EXPECT_TRUE(RelatedWords.empty());
  TChartProperties chart;
  SetDefaultChartProperties(chart, 0);
  EXPECT_EQ(ChartRecordBytes(ChartProperties), ChartRecordBytes(chart));
  TSeriesProperties series;
  SetDefaultSeriesProperties(series, 0);
  EXPECT_EQ(SeriesRecordBytes(SeriesProperties), SeriesRecordBytes(series));
}

// ---- Data sets ----------------------------------------------------------------------------------

// The payload of one block as a stream of its own.
TBufferStream BlockOf(const std::vector<uint8_t>& payload) {
  TBufferStream file;
  // The payload is wrapped as a proper block and the stream rewound, so a reader accepts the frame
  // and any refusal concerns the contents.
  TBufferStream block(1, std::make_shared<std::vector<uint8_t>>(payload));
  WriteContentBlock(file, nullptr, block);
  file.SetPosition(0);
  return file;
}

std::vector<uint8_t> PayloadOf(TBufferStream& file) {
  file.SetPosition(0);
  TBufferStream block;
  EXPECT_TRUE(ReadContentBlock(file, nullptr, block));
  // An empty block leaves no bytes to point at, so null is turned into an empty vector.
  return block.Bytes() ? std::vector<uint8_t>(block.Bytes(), block.Bytes() + block.Size())
                       : std::vector<uint8_t>();
}

// Little-endian bytes for expected payloads.
struct TBytes {
  std::vector<uint8_t> b;
  // Returning the object lets calls be chained in the order in which the bytes lie in the file.
  TBytes& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  TBytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  // The value becomes unsigned before the shift, so negative numbers split into plain bit
  // patterns: -2 gives FE FF FF FF.
  TBytes& i32(int32_t v) { return u16(uint16_t(v)).u16(uint16_t(uint32_t(v) >> 16)); }
  TBytes& f32(float v) {
    uint32_t bits;
    // Copies the bits of the float unchanged: 6.5 is 0x40D00000 and goes out as 00 00 D0 40.
    std::memcpy(&bits, &v, 4);
    return i32(int32_t(bits));
  }
  TBytes& str(const std::string& s) {
    // Text is stored as its byte count followed by the bytes, without a terminating zero.
    i32(int32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  TBytes& list(std::initializer_list<int32_t> values) {
    // The count comes first, so an empty list takes four zero bytes.
    i32(int32_t(values.size()));
    for (int32_t v : values) i32(v);
    return *this;
  }
};

TEST_F(ParamFilesTest, StoredSearchNodeKeepsItsExchangeForm) {
  auto search = std::make_unique<TSearchList>();
  search->Kind = asPicture;
  search->Groups = {7};
  search->Usage = {3, 0x0102, 0x0304};
  // Item 13 is bit 5 of the second byte (13 = 8 + 5), which is the 0x20 in the expected head.
  search->FullTextItems.Include(13);
  search->IgnoreCase = 1;
  search->Conditions.push_back(Condition(3, 5, TListSearchList{{0, "ab", 1, 2, 1}}));
  search->Conditions.push_back(Condition(0, 3, TDateSearchList{{3, 4, 1, 0x11, 0x22}}));
  search->Conditions.push_back(Condition(1, 4, TNumSearchList{{0, -1, 9, 5, 0}}));
  search->Conditions.push_back(Condition(0, 21, TTreeSearchList{{0, 6, 1, "l", "h"}}));
  search->Conditions.push_back(Condition(0, 0, TStrSearchList{{3, "t", 1, 1}}));
  TIndexTreeNode* node = AppendStoredSearch(std::move(search), "c");
  // Items and GroupIds run in parallel and must be cut to the same length.
  node->Items->Items.resize(1);  // one group only: id 11
  node->Items->GroupIds.resize(1);
  node->Items->Items[0].Kinds = {};
  node->Items->Items[0].Kinds[asPicture] = {4, 5};
  node->Items->Items[0].Hits = {2};  // a missing hit count is stored as 0
  auto* table = node->Description.front().Record<TTextTableSection>();
  // Just the Columns list is cut. ColumnCount still says 2, but the expected table bytes contain
  // no 2.
  table->Columns.resize(1);
  table->Columns[0].Cells[0].Paragraphs[0].Text = "x";

  TBufferStream file;
  ASSERT_TRUE(WriteStoredSearches(file));
  // After the head come the group's id, five lists of ids, one per kind, and the hit counts, then
  // the search's group list. Each condition is written as operator, 16-bit term count, item and
  // terms, and the description table closes the payload. Not all members are stored: the tree term
  // {0, 6, 1, "l", "h"} appears as 0, 6, "l", "h".
  const TBytes expected =
      TBytes()
          .u16(1).u16(1).u8(2).u8(asPicture).i32(3).i32(0x0102).i32(0x0304)
          .u8(0).u8(0x20).u8(0).u8(0).u8(0).u8(1).u8(0).i32(5).i32(1)  // 33-byte head
          .i32(11).list({}).list({4, 5}).list({}).list({}).list({}).i32(2).i32(0)
          .i32(7)
          .u8(3).u16(1).u8(5).u8(0).u8(2).u8(1).str("ab")
          .u8(0).u16(1).u8(3).u8(3).u8(4).u8(1).i32(0x11).i32(0x22)
          .u8(1).u16(1).u8(4).u8(0).i32(-1).i32(9).u8(5).u8(0)
          .u8(0).u16(1).u8(21).u8(0).u8(6).str("l").str("h")
          .u8(0).u16(1).u8(0).u8(3).u8(1).str("t")
          .i32(1).i32(1).f32(6.5f).i32(1).i32(40).i32(1).f32(2.25f).f32(1.0f).str("x");
  EXPECT_EQ(PayloadOf(file), expected.b);
}

TEST_F(ParamFilesTest, ReadersRefuseCountsBeyondTheirBlock) {
  struct Case {
    const char* name;
    std::vector<uint8_t> payload;
  };
  // The same payloads suit six readers because each data set starts with a count. In the last one
  // the count promises an entry, but four bytes are too few for it.
  const Case cases[] = {
      {"huge count", TBytes().i32(0x7FFFFFFF).b},
      {"negative count", TBytes().i32(-1).b},
      {"cut short", TBytes().i32(1).i32(2).b},
  };
  for (const Case& c : cases) {
    // Each round starts with filled data sets, so the empty results show that a refused read
    // discards old entries.
    Bookmarks.Items.push_back({});
    RelatedWords.push_back({});
    ArticleNotes.push_back({});
    WordPairs.Assign({{2, "ab", "cd"}});
    // Reading moves a stream, so each reader gets its own.
    TBufferStream a = BlockOf(c.payload), b = BlockOf(c.payload), n = BlockOf(c.payload),
                  w = BlockOf(c.payload), t = BlockOf(c.payload), u = BlockOf(c.payload);
    EXPECT_FALSE(ReadBookmarks(a, Bookmarks)) << c.name;
    EXPECT_FALSE(ReadRelatedWords(b, RelatedWords)) << c.name;
    EXPECT_FALSE(ReadArticleNotes(n, ArticleNotes)) << c.name;
    EXPECT_FALSE(ReadChineseList(w, WordPairs)) << c.name;
    EXPECT_FALSE(ReadCustomTopics(t, CustomTopics)) << c.name;
    EXPECT_FALSE(ReadItemWords(u, ItemWords)) << c.name;
    EXPECT_EQ(Bookmarks.Count(), 0);
    EXPECT_TRUE(RelatedWords.empty());
    EXPECT_TRUE(ArticleNotes.empty());
    EXPECT_EQ(WordPairs.Count(), 0);
  }
}

TEST_F(ParamFilesTest, CutStoredSearchesAreRefusedAtEveryLength) {
  AppendStoredSearch(SearchOfEveryTermType("a"), "1");
  TBufferStream file;
  ASSERT_TRUE(WriteStoredSearches(file));
  const std::vector<uint8_t> payload = PayloadOf(file);
  FreeTreeNodes(SearchResultTree);
  // Size 0 is left out because an empty block is valid and means that no searches were stored.
  for (size_t size = 1; size < payload.size(); ++size) {
    // The block's own size matches the shortened payload, so the reader has to notice the cut
    // inside the data.
    TBufferStream cut = BlockOf({payload.begin(), payload.begin() + std::ptrdiff_t(size)});
    EXPECT_FALSE(ReadStoredSearches(cut)) << size;
    // A search that was read in part must not stay in the tree.
    EXPECT_EQ(StoredSearches().size(), 0u) << size;
  }
  TBufferStream whole = BlockOf(payload);
  EXPECT_TRUE(ReadStoredSearches(whole));
  EXPECT_EQ(StoredSearches().size(), 1u);
}

TEST_F(ParamFilesTest, PictureBlocksLoadWhatTheyCan) {
  const std::shared_ptr<QImage> picture = Picture(3, 3, qRgb(50, 60, 70));
  TBufferStream written;
  ASSERT_TRUE(WritePictureBlock(written, picture));
  std::vector<uint8_t> bitmap = PayloadOf(written);
  ASSERT_EQ(bitmap.back(), 1);  // the bitmap's file type
  // The payload is the picture's bytes followed by one byte for the file type. Taking that byte
  // off lets the cases attach other codes to the same picture.
  bitmap.pop_back();
  auto with = [&bitmap](uint8_t code) {
    std::vector<uint8_t> payload = bitmap;
    payload.push_back(code);
    return payload;
  };

  struct Case {
    const char* name;
    std::vector<uint8_t> payload;
    bool read;
    bool picture;
  };
  const Case cases[] = {
      {"bitmap", with(1), true, true},
      {"empty block", {}, true, false},
      {"no file type of that code", with(99), true, false},
      {"a type that is no picture", with(7), true, false},
      {"a metafile", with(3), true, false},
      {"bytes that are no JPEG", with(2), false, false},
  };
  for (const Case& c : cases) {
    auto held = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
    // Both pointers share one image, so the reader has to give held a new picture or none;
    // changing the image in place would alter the other holder's picture.
    const std::shared_ptr<QImage> copy = held;  // another settings record may share it
    TBufferStream block = BlockOf(c.payload);
    // A type that can't be shown counts as read, without a picture, so loading can go on. Failure
    // is kept for bytes that don't match a usable type.
    EXPECT_EQ(ReadPictureBlock(block, held), c.read) << c.name;
    EXPECT_EQ(bool(held), c.picture) << c.name;
    EXPECT_FALSE(copy->isNull()) << c.name;
    if (c.picture) {
      EXPECT_TRUE(SamePicture(held, picture));
    }
  }

  TBufferStream none;
  ASSERT_TRUE(WritePictureBlock(none, nullptr));
  EXPECT_EQ(none.Size(), 4);  // the size 0 of an empty block
}

TEST_F(ParamFilesTest, CustomTopicsAppendWithTheirIndexInPlaceOfGroupIds) {
  TItemIndexString topic{"t", std::make_unique<TItemIndexList>()};
  TItemIndex group;
  group.Kinds[asArticle] = {3};
  AddItemIndex(*topic.Items, 500, &group);
  AddItemIndex(*topic.Items, 600, &group);
  TCustomTopicList topics;
  topics.Topics.push_back(std::move(topic));
  topics.Usage.push_back({});
  TBufferStream file;
  ASSERT_TRUE(WriteCustomTopics(file, topics));

  file.SetPosition(0);
  // Reading into the list that was just written shows that topics are appended: one becomes two.
  ASSERT_TRUE(ReadCustomTopics(file, topics));
  ASSERT_EQ(topics.Count(), 2);
  const TItemIndexList& appended = *topics.Topics[1].Items;
  EXPECT_EQ(appended.Tag, 1);
  EXPECT_EQ(appended.GroupIds, (TIntegerList{500, 600}));
  // The entry carries the index 1 as its GroupId, while the parallel GroupIds list keeps the real
  // id 600.
  EXPECT_EQ(appended.Items[1].GroupId, 1);
  // Two groups with one article each; the total is counted again while reading.
  EXPECT_EQ(appended.Totals[asArticle], 2);
}

TEST_F(ParamFilesTest, FreedSearchIsForgottenByBookmarksAndHistory) {
  TIndexTreeNode* freed = AppendStoredSearch(SearchOfEveryTermType("a"), "1");
  TIndexTreeNode* kept = AppendStoredSearch(SearchOfEveryTermType("b"), "2");
  // Bookmarks and history hold plain pointers to searches that the tree nodes own.
  Bookmarks.Items = {{"a", 0, 0, 0, 0, {}, freed->Search.get()}, {"b", 0, 0, 0, 0, {}, kept->Search.get()}};
  ReadingHistory.Items = {{"a", 0, 0, 0, 0, {}, freed->Search.get()}};
  // Freeing the node destroys its search, so pointers to it must become null, or a later use would
  // reach freed memory. The pointer to the other search has to survive.
  FreeTreeNode(freed);
  EXPECT_EQ(Bookmarks.Items[0].SearchList, nullptr);
  EXPECT_EQ(Bookmarks.Items[1].SearchList, kept->Search.get());
  EXPECT_EQ(ReadingHistory.Items[0].SearchList, nullptr);
}

TEST_F(ParamFilesTest, PersonalLibraryFilesRoundTrip) {
  FillPersonalData();
  const TBookmarkList bookmarks = Bookmarks;
  const TArticleNotes notes = ArticleNotes;
  const TRelatedWordList words = RelatedWords;
  const std::vector<TChineseInfo> pairs = WordPairs.Items();
  ASSERT_TRUE(SaveBookmarksFile(Path("a/b/MY.BMK")));  // the folders are made
  ASSERT_TRUE(SaveArticleNotesFile(Path("MY.NTE")));
  ASSERT_TRUE(SaveRelatedWordsFile(Path("TORVA.DIC")));
  ASSERT_TRUE(SaveChineseListFile(Path("MY.CHN")));
  ASSERT_TRUE(SaveCustomTopicsFile(Path("MY.CST")));
  // Clears the globals so that what is compared below must come from the five files.
  ResetPersonalData();

  ASSERT_TRUE(LoadBookmarksFile(Path("a/b/MY.BMK")));
  ASSERT_TRUE(LoadArticleNotesFile(Path("MY.NTE")));
  ASSERT_TRUE(LoadRelatedWordsFile(Path("TORVA.DIC")));
  ASSERT_TRUE(LoadChineseListFile(Path("MY.CHN")));
  ASSERT_TRUE(LoadCustomTopicsFile(Path("MY.CST")));
  ASSERT_EQ(Bookmarks.Count(), 2);
  EXPECT_EQ(Bookmarks.Items[0].Name, bookmarks.Items[0].Name);
  EXPECT_EQ(ArticleNotes, notes);
  EXPECT_EQ(RelatedWords, words);
  EXPECT_EQ(WordPairs.Items(), pairs);
  EXPECT_EQ(CustomTopics.Count(), 2);

  // Another program's file is refused, with the message, and changes nothing.
  TMessageRecorder boxes;
  QFile other(LocalPath("OTHER.BMK"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("not a parameter file");
  other.close();
  EXPECT_FALSE(LoadBookmarksFile(Path("OTHER.BMK")));
  EXPECT_EQ(boxes.Boxes.size(), 1u);
  // The refusal comes before the current bookmarks are cleared, unlike a damaged block in a file
  // that was accepted.
  EXPECT_EQ(Bookmarks.Count(), 2);
}

// ---- Installed data groups ----------------------------------------------------------------------

TEST_F(ParamFilesTest, DataGroupListReplacesOnlyItsSection) {
  const QString ini = LocalPath("TORVA.INI");
  {
    TGbkIniFile text;
    // The data section lies between two others and has a third path, so the test can see the
    // neighbours kept and the surplus entry removed.
    text.SetText(Gbk("[外观]\r\n外观=skin.qss\r\n\r\n[数据]\r\n数量=3\r\n路径01=old1\r\n路径02=old2\r\n"
                     "路径03=old3\r\n组名=0\r\n\r\n[路径]\r\n网页=web\r\n"));
    ASSERT_TRUE(text.SaveToFile(Path("TORVA.INI")));
  }
  // The save has to lift the write protection itself, or it could not replace the file.
  QFile::setPermissions(ini, QFileDevice::ReadOwner);  // read-only: cleared first

  TDataGroupListRecord list;
  list.ListGroupNames = true;
  list.DescendingYears = true;
  list.Groups = {{"/data/a/", Gbk("甲组"), 1}, {"/data/b/", Gbk("<未命名>"), 0}};
  ASSERT_TRUE(SaveDataGroupList(Path("TORVA.INI"), list));

  TGbkIniFile written;
  ASSERT_TRUE(written.LoadFromFile(Path("TORVA.INI")));
  // The section is written anew in its old place: the count drops to 2, path 03 is gone, and each
  // path line carries folder, name and a 0 or 1. The other sections keep their text and order.
  EXPECT_EQ(written.Text(),
            Gbk("[外观]\r\n外观=skin.qss\r\n\r\n[数据]\r\n数量=2\r\n路径01=/data/a/,甲组,1\r\n"
                "路径02=/data/b/,<未命名>,0\r\n组名=1\r\n日期=0\r\n顺序=1\r\n\r\n[路径]\r\n"
                "网页=web\r\n"));

  // Unlike the save of the bookmarks, this one does not make the folder.
  EXPECT_FALSE(SaveDataGroupList(Path("NEW/TORVA.INI"), list));  // no such folder
  ASSERT_TRUE(SaveDataGroupList(Path("FRESH.INI"), {}));
  TGbkIniFile fresh;
  ASSERT_TRUE(fresh.LoadFromFile(Path("FRESH.INI")));
  // A default record has no groups and writes 组名=1, so listing the group names is on unless it is
  // switched off.
  EXPECT_EQ(fresh.Text(), Gbk("[数据]\r\n数量=0\r\n组名=1\r\n日期=0\r\n顺序=0\r\n"));
}

}  // namespace
