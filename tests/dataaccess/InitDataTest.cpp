// Building the catalogue from the installed groups, and its cache file.
#include "dataaccess/Catalogue.h"
#include "dataaccess/CatalogueCache.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/Compress.h"
#include "foundation/MyStreams.h"

#include "CatalogueDump.h"
#include "CatalogueGroups.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

using platform::Gbk;
using namespace catalogue_test;

namespace {

// Works on two groups installed on disk and on the global catalogue state. The reset has to come
// before Install, and a test that imitates a program restart repeats these two steps in the same
// order.
class InitData : public testing::Test {
 protected:
  void SetUp() override {
    ResetCatalogueState();
    groups_.Install();
    options_.CacheFileName = groups_.CacheFile();
  }
  void TearDown() override { ResetCatalogueState(); }

  // The catalogue after a build, with the groups installed afresh.
  std::string Build() {
    // Builds from whatever the globals hold at this moment. It neither resets nor installs, so a
    // test can change the groups or switches first and see the effect.
    BuildCatalogue(options_);
    return DumpCatalogue();
  }
  bool CacheExists() const { return QFile::exists(QString::fromStdString(groups_.CacheFile())); }

  // Declared first and therefore destroyed last, after the groups and options have gone.
  TDataGlobalsGuard globals_;
  TwoInstalledGroups groups_;
  TInitDataOptions options_;
};

// What the two groups merge into, with ids 1 (甲报) and 2 (乙报) in place of theirs.
const char* const kMerged =
    "list 1\n"
    "1 #1 1:D[0]\n"
    "2 #2 1:D[1,2,3] 2:D[0]\n"
    "3 #3 2:D[1]\n"
    "tree 3\n"
    "甲报 L0 k1\n"
    "  2003年 L1 k2\n"
    "    12月 L2 k2\n"
    "      31日 L3 k3 1:D[0]\n"
    "  2004年 L1 k2\n"
    "    01月 L2 k2\n"
    "      01日 L3 k3 1:D[1]\n"
    "      02日 L3 k3 1:D[2,3]\n"
    "乙报 L0 k1\n"
    "  2004年 L1 k2\n"
    "    01月 L2 k3 2:D[0]\n"
    "  2005年 L1 k2\n"
    "    03月 L2 k3 2:D[1]\n"
    "tree 10\n"
    "A01 政治 L1 k2\n"
    "  A0101 时政 L2 k3 1:D[0]\n"
    "  A0102 外交 L2 k3 2:D[0]\n"
    "B01 经济 L1 k3 1:D[1]\n"
    "list 16\n"
    "张三 #0 1:D[0,1] 2:D[1]\n"
    "李四 #1 1:D[2]\n"
    "王五 #2 2:D[0]\n"
    "tree 21\n"
    "北京 L1 k2\n"
    "  海淀 L2 k3 1:D[0]\n"
    "  朝阳 L2 k3 2:D[1]\n"
    "上海 L1 k2\n"
    "  浦东 L2 k3 1:D[1]\n"
    "mark A 增刊\n"
    "mark B 特刊\n"
    "glyph 0 1:0\n"
    "glyph 0 1:1 2:0\n"
    "glyph 0 2:1\n"
    "glyph 1 2:0\n";

}  // namespace

TEST_F(InitData, TwoGroupsMergeIntoOneCatalogue) {
  const std::string dump = Build();
  // The group ids are replaced by 1 and 2 so that the result can be compared with fixed text. A
  // value found in both groups becomes one entry with a set per group: 张三 has articles 0 and 1 of
  // the first and article 1 of the second, and item numbers stay local to their group.
  EXPECT_EQ(WithSmallIds(dump, {groups_.FirstId(), groups_.SecondId()}), kMerged);
  EXPECT_EQ(InstalledGroups.ActiveIds, (TIntegerList{groups_.FirstId(), groups_.SecondId()}));
  EXPECT_TRUE(EditionFeatures.Contains(MonthLevelFeature));
  EXPECT_TRUE(EditionFeatures.Contains(DayLevelFeature));  // 甲报 dates by day
  const TDataGroupInfo& first = InstalledGroups.Items[0];
  // The first group has articles 0 to 3, so the count is 4 and the other kinds stay at 0.
  EXPECT_EQ(first.ItemCounts, (std::array<int32_t, ItemKindCount>{4, 0, 0, 0, 0}));
  EXPECT_EQ(Utf8(first.FirstDate), "2003年12月31日");
  EXPECT_EQ(Utf8(first.LastDate), "2004年01月02日");
  // This group dates only by month, so its last date ends there; the day level above is on because
  // of the other group.
  EXPECT_EQ(Utf8(InstalledGroups.Items[1].LastDate), "2005年03月");
  EXPECT_NE(SearchResultTree, nullptr);

  // A second build starts from an empty catalogue: nothing doubles, the marks included.
  InstalledGroups.DescendingYears = 0;
  // No reset comes between the two builds, so equality shows that the build itself clears the old
  // values.
  EXPECT_EQ(Build(), dump);
}

TEST_F(InitData, GroupsNotInUseOnlyGetTheirDates) {
  // The two groups are left out in different ways: the unavailable one does not even get its
  // dates, while the one not in use gets dates but no counts.
  InstalledGroups.Items[0].Available = 0;
  InstalledGroups.Items[1].InUse = 0;
  EXPECT_EQ(Build(), "");
  EXPECT_EQ(InstalledGroups.ActiveIds, TIntegerList{});
  EXPECT_EQ(InstalledGroups.Items[0].FirstDate, "");
  EXPECT_EQ(Utf8(InstalledGroups.Items[1].FirstDate), "2004年01月");
  EXPECT_EQ(InstalledGroups.Items[1].ItemCounts[asArticle], 0);  // counted for groups in use only
  EXPECT_FALSE(EditionFeatures.Contains(MonthLevelFeature));
  // With no active group there is nothing to merge, and no cache file is left behind.
  EXPECT_FALSE(CacheExists());
}

TEST_F(InitData, TwoGroupsAreCachedAndTheCacheReadsBackTheSame) {
  options_.ColumnTreeItem = 16;  // a value list shown as a tree: kept once more at the end
  Build();
  // Passing false leaves the prefix marks out of the dump. They have to be left out, because the
  // comparison at the end of this test holds although one mark is then missing.
  const std::string catalogue = DumpCatalogue(false);
  ASSERT_NE(CatalogueTreeOf(16), nullptr);
  ASSERT_TRUE(CacheExists());

  // Reset and Install imitate a new program start, so what is compared next can only have come
  // from the file. The loader gets the same tree row, 16, that the cache was written with.
  ResetCatalogueState();
  groups_.Install();
  ASSERT_TRUE(LoadCatalogueCache(groups_.CacheFile(), 16));
  EXPECT_EQ(DumpCatalogue(false), catalogue);

  // The next build with the same groups reads the file instead of merging: a group whose list file
  // is gone still shows what it held.
  ResetCatalogueState();
  groups_.Install();
  // Without this file a fresh merge could not find the second group's values, so an unchanged dump
  // proves that the cache was used.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(groups_.SecondFolder().Path() + "LIST.CNT")));
  BuildCatalogue(options_);
  EXPECT_EQ(DumpCatalogue(false), catalogue);
  EXPECT_EQ(Utf8(CataloguePrefixMarks[0]), "增刊");  // marks still come from the groups
  // The merged catalogue has 特刊 in this slot; it is empty now because marks are read from the
  // groups and the second group's list file is gone.
  EXPECT_EQ(CataloguePrefixMarks[1], "");
}

TEST_F(InitData, TheCacheIsRefusedWhenTheGroupsOrTheirSwitchesChange) {
  Build();
  ASSERT_TRUE(CacheExists());
  // One change below alters this global header, so it is kept here and put back after every case.
  const TDataFileHeader program = ProgramFileHeader;
  // `apply` is a plain function pointer, so its lambdas cannot capture anything and work on the
  // globals alone.
  struct Change {
    const char* what;
    bool valid;
    void (*apply)();
  };
  // The cache depends on the groups that are active, with their ids, names and order, and on three
  // switches and the program header. A group that is not in use does not count, which is why
  // adding one leaves the file valid.
  const Change changes[] = {
      {"nothing", true, [] {}},
      {"a group not in use added", true,
       [] {
         InstalledGroups.Items.push_back(InstalledGroups.Items[0]);
         // The copied entry would otherwise carry the id of the first group.
         InstalledGroups.Items.back().Header.GroupId = 1;
         InstalledGroups.Items.back().InUse = 0;
       }},
      {"a group switched off", false, [] { InstalledGroups.Items[1].InUse = 0; }},
      {"a group unavailable", false, [] { InstalledGroups.Items[0].Available = 0; }},
      {"a group renamed", false, [] { InstalledGroups.Items[1].Name = Gbk("丙报"); }},
      {"a group of another id", false, [] { InstalledGroups.Items[0].Header.GroupId ^= 1; }},
      {"the groups reordered", false,
       [] { std::swap(InstalledGroups.Items[0], InstalledGroups.Items[1]); }},
      {"a third group in use", false,
       [] {
         InstalledGroups.Items.push_back(InstalledGroups.Items[0]);
         InstalledGroups.Items.back().Header.GroupId = 1;
       }},
      {"group names", false, [] { InstalledGroups.ListGroupNames = 0; }},
      {"date overlap", false, [] { InstalledGroups.CheckDateOverlap = 1; }},
      {"descending years", false, [] { InstalledGroups.DescendingYears = 1; }},
      {"another edition", false, [] { ProgramFileHeader.ProductCode += 1; }},
  };
  for (const Change& change : changes) {
    // Installing again undoes the previous change, so each case differs from the cached state in
    // one respect only.
    groups_.Install();
    change.apply();
    EXPECT_EQ(LoadCatalogueCache(groups_.CacheFile(), 0), change.valid) << change.what;
    // Drops what a successful load brought in before the next case starts.
    ClearCatalogueFields({});
    ProgramFileHeader = program;
  }
}

namespace {

// The number of content blocks in a file of prefixed blocks.
int BlockCount(const std::string& bytes) {
  // Each block is a signed 32-bit size followed by as many bytes as its absolute value. Sizes of
  // -10 and 6 make 4 + 10 + 4 + 6 = 24 bytes and count as two blocks.
  int count = 0;
  for (size_t at = 0; at + 4 <= bytes.size(); ++count) {
    int32_t size = 0;
    std::memcpy(&size, bytes.data() + at, 4);
    // Widened to 64 bits first, because the absolute value of the smallest 32-bit number does not
    // fit into 32 bits.
    at += 4 + static_cast<size_t>(std::abs(int64_t{size}));
  }
  return count;
}

}  // namespace

TEST_F(InitData, RowsSplitOverSmallBlocksReadBackTheSame) {
  options_.ColumnTreeItem = 10;
  Build();
  const std::string catalogue = DumpCatalogue(false);
  // Counted before the file is overwritten, as the measure for the split version.
  const int wholeRows = BlockCount(groups_.ProgramFolder().Read("TORVA.DAT"));
  const TDataTagList tags = {{Gbk("甲报"), groups_.FirstId()}, {Gbk("乙报"), groups_.SecondId()}};
  // Writes the same catalogue to the same file, now with 16 as the last argument, which cuts the
  // rows into many small blocks. The load below is not told this size and has to join the pieces
  // by itself.
  ASSERT_TRUE(SaveCatalogueCache(groups_.CacheFile(), tags, 10, 16));
  EXPECT_GT(BlockCount(groups_.ProgramFolder().Read("TORVA.DAT")), wholeRows + 10);

  // Emptied first, so that the equal dump cannot come from values left in memory.
  ClearCatalogueFields({});
  ASSERT_TRUE(LoadCatalogueCache(groups_.CacheFile(), 10));
  EXPECT_EQ(DumpCatalogue(false), catalogue);
}

namespace {

// A cache as files were written before their item lists were packed: no mark after the file
// header, item lists as i32 count and i32 numbers. Every row is empty but `row`, which holds one
// value of the first group with `numbers` for articles.
std::string UnpackedCache(int row, const TIntegerList& numbers) {
  // `block` collects one block at a time and `file` receives the finished ones.
  TBufferStream file;
  TBufferStream block;
  auto flush = [&] {
    // Nothing here empties `block` between writes, so this relies on the call leaving it ready for
    // the next one. A failure is recorded but does not stop the function.
    if (!WriteContentBlock(file, nullptr, block)) ADD_FAILURE() << "a block not written";
  };
  WriteFileHeader(block, ProgramFileHeader);
  block.WriteU8(InstalledGroups.ListGroupNames);
  block.WriteU8(InstalledGroups.CheckDateOverlap);
  block.WriteU8(InstalledGroups.DescendingYears);
  // The groups go into the header from last to first, each as name length, id and name bytes.
  for (auto group = InstalledGroups.Items.rbegin(); group != InstalledGroups.Items.rend(); ++group) {
    block.WriteU16(uint16_t(group->Name.size()));
    block.WriteI32(group->Header.GroupId);
    block.WriteBuffer(group->Name.data(), int64_t(group->Name.size()));
  }
  flush();
  block.WriteU16(0);
  block.WriteU16(0);
  flush();
  // Rows follow in ascending order with one block each. An empty row still writes its block, so
  // the blocks after it keep their places; rows of other types have none.
  for (int r = 1; r <= IndexedItemCount; ++r) {
    const TSummaryItemType type = SummaryItemTable[r].ItemType;
    if (r == gyCustom || !(type == sitTree || type == sitCodedTree || type == sitDate || type == sitNumber ||
                           type == sitValueList))
      continue;
    if (r == row) {
      const std::string text = "value";
      block.WriteU16(uint16_t(text.size()));
      block.WriteI32(7);  // sort key
      block.WriteI32(1);  // groups
      block.WriteBuffer(text.data(), int64_t(text.size()));
      block.WriteI32(InstalledGroups.Items[0].Header.GroupId);
      // With ten numbers this takes 4 + 40 = 44 bytes. Every further kind then needs an explicit
      // empty list, so that the reader finds one per kind.
      block.WriteIntegerList(numbers);
      for (int kind = 1; kind < ItemKindCount; ++kind) block.WriteIntegerList({});
    }
    flush();
  }
  // Built from a byte range, so zero bytes inside the data do not end the string.
  const std::vector<uint8_t>& bytes = *file.Data;
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// A cache written before item lists were packed is read as it stands; written again it is packed
// and reads back the same, whatever order and size its numbers have.
TEST_F(InitData, ACacheOfUnpackedListsIsReadAndWrittenAgainPacked) {
  // Looks for the first value-list row in the table; the loop has no other end and relies on the
  // table holding one.
  int row = 1;
  while (SummaryItemTable[row].ItemType != sitValueList) ++row;
  // Chosen to strain packing: a run, a step back from 40 to 39, a large jump and a negative
  // number. The step from INT32_MAX to INT32_MIN is a difference that does not fit into 32 bits.
  const TIntegerList numbers = {0, 1, 2, 40, 39, 100000, INT32_MAX, INT32_MIN, -1, 5};
  const std::string unpacked = UnpackedCache(row, numbers);
  groups_.ProgramFolder().Write("TORVA.DAT", unpacked);
  ASSERT_TRUE(LoadCatalogueCache(groups_.CacheFile(), 0));
  // Returns an empty list unless there is exactly one value with one group, so a wrong shape fails
  // the comparison instead of reading past the data.
  auto readNumbers = [row]() -> TIntegerList {
    const TItemIndexStrings* list = CatalogueValueListOf(row);
    if (!list || list->size() != 1 || !(*list)[0].Items || (*list)[0].Items->Items.size() != 1) return {};
    return (*list)[0].Items->Items[0].Kinds[0];
  };
  EXPECT_EQ(readNumbers(), numbers);
  const std::string catalogue = DumpCatalogue(false);

  const TDataTagList tags = {{Gbk("甲报"), groups_.FirstId()}, {Gbk("乙报"), groups_.SecondId()}};
  ASSERT_TRUE(SaveCatalogueCache(groups_.CacheFile(), tags, 0));
  // Different bytes for the same catalogue show that the file was really written in the packed
  // form.
  EXPECT_NE(groups_.ProgramFolder().Read("TORVA.DAT"), unpacked);
  ClearCatalogueFields({});
  ASSERT_TRUE(LoadCatalogueCache(groups_.CacheFile(), 0));
  EXPECT_EQ(readNumbers(), numbers);
  EXPECT_EQ(DumpCatalogue(false), catalogue);
}

TEST_F(InitData, ADamagedCacheIsDroppedAndTheGroupsMergedOnce) {
  Build();
  const std::string good = groups_.ProgramFolder().Read("TORVA.DAT");
  int32_t headerSize = 0;
  std::memcpy(&headerSize, good.data(), 4);
  // The damage starts behind the header block, so the groups still match and the loader gets as
  // far as the broken content.
  const size_t headerEnd = 4 + static_cast<size_t>(std::abs(int64_t{headerSize}));
  std::vector<std::string> damaged;
  // Spreads the damage over the rest of the file. With 900 bytes after the header the step is 101,
  // which gives nine places and, with two kinds of damage each, 18 files.
  for (size_t at = headerEnd + 1; at < good.size(); at += (good.size() - headerEnd) / 9 + 1) {
    damaged.push_back(good.substr(0, at));  // cut short
    std::string flipped = good;
    // XOR with a value other than zero changes the byte whatever it was.
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    damaged.push_back(flipped);
  }
  for (size_t i = 0; i < damaged.size(); ++i) {
    groups_.ProgramFolder().Write("TORVA.DAT", damaged[i]);
    ResetCatalogueState();
    groups_.Install();
    // The expected text is that of a single merge: rows read before the damage was noticed must
    // not remain and double the values.
    EXPECT_EQ(WithSmallIds(Build(), {groups_.FirstId(), groups_.SecondId()}), kMerged) << i;
  }
}

TEST_F(InitData, AFailedCacheWriteLeavesTheFileAsItWas) {
  Build();
  const std::string before = groups_.ProgramFolder().Read("TORVA.DAT");
  const TDataTagList tags = {{Gbk("甲报"), groups_.FirstId()}, {Gbk("乙报"), groups_.SecondId()}};
  // Set directly in the finished tree to make the writer fail partway through a catalogue that is
  // otherwise in order.
  CatalogueTrees[21 - 1]->FirstChild->Level = 255;  // its level byte would read as a block marker
  EXPECT_FALSE(SaveCatalogueCache(groups_.CacheFile(), tags, 0));
  // The earlier cache must survive byte for byte, so a failed write costs nothing but the update.
  EXPECT_EQ(groups_.ProgramFolder().Read("TORVA.DAT"), before);
  // A folder that does not exist is reported through the return value as well.
  EXPECT_FALSE(SaveCatalogueCache(groups_.ProgramFolder().Path() + "missing/TORVA.DAT", tags, 0));
}

TEST_F(InitData, ValueListsOfTheTreeViewsBecomeTreesAndYearsMayDescend) {
  // Rows 1 and 16 are plain value lists; naming them as tree rows makes the build turn them into
  // trees.
  options_.DateTreeItem = 1;
  options_.ColumnTreeItem = 16;
  InstalledGroups.DescendingYears = 1;
  Build();
  const std::vector<int32_t> ids = {groups_.FirstId(), groups_.SecondId()};
  EXPECT_EQ(WithSmallIds(DumpTree(CatalogueTreeOf(1)), ids),
            "1 L0 k3 1:D[0]\n2 L0 k3 1:D[1,2,3] 2:D[0]\n3 L0 k3 2:D[1]\n");
  EXPECT_EQ(Utf8(CatalogueTreeOf(16)->Caption), "张三");
  // Ascending order would put 2003 first here. The next line checks the second group's root, since
  // years are ordered within each group.
  EXPECT_EQ(Utf8(CatalogueTreeOf(3)->FirstChild->Caption), "2004年");
  EXPECT_EQ(Utf8(CatalogueTreeOf(3)->Next->FirstChild->Caption), "2005年");
}

TEST_F(InitData, EmptyListSettingsGetEveryAvailableRow) {
  // The current and the default settings are both emptied for articles, as the build is expected
  // to fill both. Pictures keep a list of one row to show that a setting with content is left
  // alone.
  SystemParam.ListItems[asArticle].clear();
  DefaultSystemParam.ListItems[asArticle].clear();
  SystemParam.ListItems[asPicture] = {13};
  // A copy, because the build may write to the original.
  const TGaiYaoItemList defaultPictures = DefaultSystemParam.ListItems[asPicture];
  Build();
  const TGaiYaoItemList& rows = SystemParam.ListItems[asArticle];
  // Only some rows are checked for being present or absent, so a new row in the table need not
  // break the test.
  for (uint8_t row : {1, 3, 10, 13, 16, 21, 32})
    EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << int(row);
  for (uint8_t row : {4, 9, 24})  // no values, no values, no caption for articles
    EXPECT_EQ(std::find(rows.begin(), rows.end(), row), rows.end()) << int(row);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
  EXPECT_EQ(DefaultSystemParam.ListItems[asArticle], rows);
  EXPECT_EQ(SystemParam.ListItems[asPicture], TGaiYaoItemList{13});
  EXPECT_EQ(DefaultSystemParam.ListItems[asPicture], defaultPictures);
}

// Runs without the fixture, so it sets the startup globals itself and has to restore them itself.
TEST(InitDataOptions, ComeFromTheStartupConfiguration) {
  ProgramDir = "/opt/torva/";
  DateTreeItem = 22;
  ColumnTreeItem = 9;
  const TInitDataOptions options = StartupInitDataOptions();
  // Restored before the checks, which also shows that the options hold their own values and do not
  // follow the globals.
  SetDefaultStartupSettings();
  EXPECT_EQ(options.CacheFileName, "/opt/torva/TORVA.DAT");
  EXPECT_EQ(options.DateTreeItem, 22);
  EXPECT_EQ(options.ColumnTreeItem, 9);
}
