// Groups of the 2004 and 2003 formats beside 2005 ones: the folder check, the current reader as
// groups of different formats take turns, and the catalogue built over all three.
#include "dataaccess/Data2003.h"
#include "dataaccess/Data2004.h"
#include "dataaccess/Data2005.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"

#include "CatalogueDump.h"
#include "CatalogueGroups.h"
#include "support/DataGlobalsGuard.h"
#include "support/Group2003Fixture.h"
#include "support/Group2004Fixture.h"

#include <gtest/gtest.h>

using namespace catalogue_test;
using namespace fixtures;
using platform::Gbk;

namespace {

using TFiles = std::map<std::string, std::string>;

// Every file with the header's group id (the 32-bit word at 12) set, or only the one named.
TFiles WithGroupId(TFiles files, int32_t id, const std::string& only = "") {
  // The map comes in by value, so the caller's golden files stay as they were. With a name given,
  // the other files keep their old id, which is how a folder mixed from two groups is made. The id
  // goes in low byte first: 0x19990001 becomes 01 00 99 19 at offsets 12 to 15. The offsets are
  // not checked, so a file must hold its full header.
  for (auto& [name, bytes] : files)
    if (only.empty() || name == only)
      for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<char>(uint32_t(id) >> (8 * i));
  return files;
}

// Every file with the header's format year (the u16 at 0) set.
TFiles WithYear(TFiles files, uint16_t year) {
  for (auto& [name, bytes] : files) {
    // Low byte first: 1999 is 0x07CF, so the file starts with CF 07.
    bytes[0] = static_cast<char>(year & 0xFF);
    bytes[1] = static_cast<char>(year >> 8);
  }
  return files;
}

TFiles OnlyFiles(const TFiles& files, std::initializer_list<const char*> names) {
  TFiles kept;
  // at() throws for a name the group does not have, so a misspelt name stops the test instead of
  // adding an empty file and changing what the case checks.
  for (const char* name : names) kept[name] = files.at(name);
  return kept;
}

uint16_t Bits(std::initializer_list<int> fileIds) {
  // Bit 15 is set whatever the ids are, even for an empty list. Bits({0, 1}) gives 0x8000 | 1 | 2
  // = 0x8003, the same mask that Installed puts in its entries.
  uint16_t mask = 0x8000;
  for (int id : fileIds) mask |= uint16_t(1u << id);
  return mask;
}

// Builds the catalogue entry of a group as if it had been installed, without running the folder
// check. The header must agree with the files in the folder, and the id is what SetCurrentGroup is
// later asked for.
TDataGroupInfo Installed(const THeaderFields& h, const TScratchFolder& folder, const std::string& name) {
  TDataGroupInfo group;
  group.Header = {h.FormatYear, h.MinorVersion, h.UnitCode, h.ProductCode, h.GroupId};
  group.Available = 1;
  group.InUse = 1;
  group.FileMask = 0x8003;
  group.Name = name;
  group.Folder = folder.Path();
  return group;
}

class OlderFormatGroups : public testing::Test {
 protected:
  // The catalogue lives in globals, so it is reset on both sides of a test. The guard is a member:
  // it is built before SetUp and destroyed after TearDown, so both resets fall within its
  // lifetime.
  void SetUp() override {
    ResetCatalogueState();
    ProgramFileHeader = kBuiltInFileHeader;
  }
  void TearDown() override { ResetCatalogueState(); }

  TDataGlobalsGuard globals_;
};

}  // namespace

// Writes the files of a case into a folder of its own, then compares both the verdict and the mask
// of file kinds found there. The mask counts for the failing verdicts too.
TEST_F(OlderFormatGroups, FolderCheckKnowsEveryFormatsFiles) {
  const TFiles g2004 = GoldenGroup2004().Files();
  const TFiles g2003 = GoldenGroup2003().Files();
  struct Case {
    const char* name;
    TFiles files;
    int result;
    uint16_t mask;
  };
  // LIST.CNT adds no bit: beside FORMAT.IDX and FMT001.CNT the mask holds just 12 and 13. Page
  // images alone make a usable group, while index files without their volumes are incomplete. In
  // the mixed group the mask ends at bit 3, although the whole 2004 group also has 4, 6 and
  // higher, so bits found before the foreign volume are still handed back.
  const Case cases[] = {
      {"2004 group", g2004, gckUsable, Bits({0, 1, 2, 3, 4, 6, 7, 9, 10, 12, 13})},
      // Pictures and tables share their files: both kinds' bits come from them.
      {"2003 group", g2003, gckUsable, Bits({0, 1, 2, 3, 4, 6, 7, 12, 13})},
      {"1999 group read as the oldest format", WithYear(g2003, 1999), gckUsable,
       Bits({0, 1, 2, 3, 4, 6, 7, 12, 13})},
      // Of the oldest format's files, a 2004 group has only the page images' under its own names.
      {"2003 files under a 2004 header", WithYear(g2003, 2004), gckUsable, Bits({12, 13})},
      {"2004 picture volume of another group", WithGroupId(g2004, 5, "PICT007.CNT"), gckMixedFiles,
       Bits({0, 1, 2, 3})},
      {"2004 index files only",
       OnlyFiles(g2004, {"LIST.CNT", "ARTICLE.IDX", "PICTURE.IDX", "TABLE.IDX", "ADVERT.IDX", "FORMAT.IDX"}),
       gckIncomplete, Bits({0, 3, 6, 9, 12})},
      {"2003 page images only", OnlyFiles(g2003, {"LIST.CNT", "FORMAT.IDX", "FMT001.CNT"}), gckUsable,
       Bits({12, 13})},
      {"2003 index files only", OnlyFiles(g2003, {"LIST.CNT", "MAIN.IDX", "PICT.IDX", "TREE.IDX"}),
       gckIncomplete, Bits({0, 3, 6})},
  };
  for (const Case& c : cases) {
    // A new folder on each pass, since files left from the case before would add their bits to the
    // mask.
    TScratchFolder folder;
    for (const auto& [name, bytes] : c.files) folder.Write(name, bytes);
    TDataFileHeader header;
    uint16_t mask = 0;
    EXPECT_EQ(CheckDataGroupFolder(folder.Path(), header, mask, -1), c.result) << c.name;
    EXPECT_EQ(mask, c.mask) << c.name;
  }
}

TEST_F(OlderFormatGroups, EachFormatGetsItsOwnReader) {
  TScratchFolder f2005, f2004, f2003, f1999;
  const TGroup2005Builder g2005 = FirstGroup(NewGroupId());
  g2005.WriteTo(f2005);
  GoldenGroup2004().WriteTo(f2004);
  GoldenGroup2003().WriteTo(f2003);
  // The copy needs its own id as well as the older year, or it would share an id with the 2003
  // group and could not be selected apart from it. The two changes touch different header bytes,
  // so their order does not matter.
  for (const auto& [name, bytes] : WithYear(WithGroupId(GoldenGroup2003().Files(), 0x19990001), 1999))
    f1999.Write(name, bytes);
  // The entries must be in place before the first SetCurrentGroup, which is given nothing but an
  // id.
  InstalledGroups.Items = {
      Installed(g2005.Header(), f2005, "2005"),
      Installed(GoldenGroup2004().Header(), f2004, "2004"),
      Installed(GoldenGroup2003().Header(), f2003, "2003"),
      Installed({1999, 0, 200501, 1, 0x19990001}, f1999, "1999"),
  };
  struct Step {
    int32_t id;
    const char* format;
    int32_t articles;
  };
  // The order matters: 1999 comes right after 2003 to show two groups sharing a reader, and the
  // return to 2005 shows that a reader type given up earlier is made again.
  const Step steps[] = {{g2005.Header().GroupId, "2005", 4},
                        {kGolden2004GroupId, "2004", 2},
                        {kGolden2003GroupId, "2003", 4},
                        {0x19990001, "2003", 4},
                        {g2005.Header().GroupId, "2005", 4}};
  // The reader before (freed when the format changed: only compared, never used) and its format.
  const TDataServer* previous = nullptr;
  // Empty at first, and no step expects an empty format, so the first step skips the comparison
  // with the null previous reader.
  std::string previousFormat;
  for (const Step& step : steps) {
    // Stops the test on failure, since the reader left in place would belong to another group.
    ASSERT_TRUE(SetCurrentGroup(step.id)) << step.id;
    TDataServer* reader = CurrentDataServer();
    const std::string format = dynamic_cast<TData2005*>(reader)   ? "2005"
                               : dynamic_cast<TData2004*>(reader) ? "2004"
                               : dynamic_cast<TData2003*>(reader) ? "2003"
                                                                  : "?";
    EXPECT_EQ(format, step.format) << step.id;
    EXPECT_EQ(reader->GetRecordCount(asArticle), step.articles) << step.id;
    // This is the mask from the installed entry. The golden 2003 and 2004 files would give more
    // bits, as the folder check above shows.
    EXPECT_EQ(reader->FileMask, 0x8003);
    // A 2003 group in place of another: the same reader object, opened on the new folder.
    if (format == previousFormat) {
      EXPECT_EQ(reader, previous);
    }
    // A change of format is checked by type and not by a differing pointer, because a new object
    // may be given the address of the freed one.
    previous = reader;
    previousFormat = format;
  }
}

TEST_F(OlderFormatGroups, CatalogueMergesGroupsOfEveryFormat) {
  TScratchFolder f2005, f2004, f2003, program;
  const TGroup2005Builder g2005 = FirstGroup(NewGroupId());
  g2005.WriteTo(f2005);
  GoldenGroup2004().WriteTo(f2004);
  GoldenGroup2003().WriteTo(f2003);
  // The order of the entries fixes the expected order of ActiveIds and the group numbers 1 to 3 in
  // the dump below.
  InstalledGroups.Items = {Installed(g2005.Header(), f2005, Gbk("甲报")),
                           Installed(GoldenGroup2004().Header(), f2004, Gbk("乙报")),
                           Installed(GoldenGroup2003().Header(), f2003, Gbk("丙报"))};
  TInitDataOptions options;
  options.CacheFileName = program.Path() + "TORVA.DAT";
  BuildCatalogue(options);
  EXPECT_EQ(InstalledGroups.ActiveIds,
            (TIntegerList{g2005.Header().GroupId, kGolden2004GroupId, kGolden2003GroupId}));
  EXPECT_EQ(InstalledGroups.Items[1].ItemCounts, (std::array<int32_t, ItemKindCount>{2, 2, 1, 1, 2}));
  // Pictures and tables both count 4 because this format keeps them in the same files; it has no
  // adverts, hence the 0.
  EXPECT_EQ(InstalledGroups.Items[2].ItemCounts, (std::array<int32_t, ItemKindCount>{4, 4, 4, 0, 2}));
  EXPECT_EQ(Utf8(InstalledGroups.Items[1].FirstDate), "2004年03月01日");
  EXPECT_EQ(Utf8(InstalledGroups.Items[2].FirstDate), "2003年06月01日");
  // The last date of this group has a year but no month or day, and is shown as just that.
  EXPECT_EQ(Utf8(InstalledGroups.Items[2].LastDate), "2004年");

  // Long ids are replaced by their place in this list, so "2:D[0]" in the expected text is article
  // 0 of the 2004 group.
  const std::string dump = WithSmallIds(
      DumpCatalogue(), {g2005.Header().GroupId, kGolden2004GroupId, kGolden2003GroupId});
  // One top node of dates per group, each holding its own group's items.
  const std::string dates = dump.substr(dump.find("tree 3\n"), dump.find("tree 10\n") - dump.find("tree 3\n"));
  EXPECT_NE(dates.find("甲报 L0 k1\n"), std::string::npos) << dates;
  EXPECT_NE(dates.find("乙报 L0 k1\n  2004年 L1 k2\n    03月 L2 k2\n      01日 L3 k3 2:F[0]\n"
                       "      05日 L3 k3 2:D[0]P[0,1]T[0]A[0]\n"),
            std::string::npos)
      << dates;
  EXPECT_NE(dates.find("丙报 L0 k1\n  2003年 L1 k2\n    06月 L2 k2\n      01日 L3 k3 3:D[0,1,2]P[0,1]F[0,1]\n"),
            std::string::npos)
      << dates;
  // Values merged by name across the groups: 版号 and 作者.
  EXPECT_NE(dump.find("list 4\n1 #1 2:D[0]P[0]T[0]A[0]F[0] 3:D[0,1]F[0]\n2 #2 2:F[1] 3:D[2,3]F[1]\n"),
            std::string::npos)
      << dump;
  // 张三 occurs in the 2005 and the 2003 group and gets one row with the items of both. The bold
  // switch inside 王五 stays part of the name; its hex escape ends by itself, as 五 is no hex digit.
  EXPECT_NE(dump.find("list 16\n张三 #0 1:D[0,1] 3:D[0]P[0,1]\n李四 #1 1:D[2] 3:D[1]P[1]\n"
                      "王\x02五 #2 2:D[0]P[0]T[0]\n"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("mark A 增刊、增\n"), std::string::npos) << dump;
}
