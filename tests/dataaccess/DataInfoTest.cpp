// Installed data groups: the folder check, the list in TORVA.INI and the current group's page unit.
#include "dataaccess/DataInfo.h"
#include "foundation/GbkIniFile.h"
#include "platform/GbkText.h"
#include "support/DataGlobalsGuard.h"
#include "support/Group2005Fixture.h"
#include "support/MessageRecorder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <thread>

using fixtures::GoldenGroup2005;
using fixtures::kGoldenGroupId;
using fixtures::TScratchFolder;
using platform::Gbk;

namespace {

using TFiles = std::map<std::string, std::string>;

// A header field of the files (of one file when `only` names it): u16 year at 0 and minor version
// at 2, u32 unit code at 4, i32 group id at 12.
TFiles WithHeaderField(TFiles files, size_t at, uint32_t value, const std::string& only = "") {
  // The map is taken by value, so the caller's files stay as they were. Fields below offset 4 are
  // written as two bytes, the others as four, low byte first: minor version 14 at offset 2 becomes
  // 0E 00. The files must be long enough, as nothing checks it.
  for (auto& [name, bytes] : files) {
    if (!only.empty() && name != only) continue;
    const int size = at < 4 ? 2 : 4;
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  }
  return files;
}

// Writes the group id into the header of each file alike, so the files still belong together and
// tests can have several groups that differ just by id.
TFiles Golden(int32_t groupId = kGoldenGroupId, int minor = 13) {
  return WithHeaderField(GoldenGroup2005(minor).Files(), 12, static_cast<uint32_t>(groupId));
}

TFiles Only(const TFiles& files, std::initializer_list<const char*> names) {
  TFiles kept;
  // at() throws for a name the group does not have, so a misspelt file name fails the test instead
  // of quietly leaving the file out.
  for (const char* name : names) kept[name] = files.at(name);
  return kept;
}

TFiles Without(TFiles files, const std::string& name) {
  files.erase(name);
  return files;
}

void WriteFiles(const TScratchFolder& folder, const TFiles& files) {
  for (const auto& [name, bytes] : files) folder.Write(name, bytes);
}

// The mask bits of the golden group's files: index 3k, content 3k + 1, and the list file.
uint16_t GoldenMask() {
  // Kind k sets bits 3k and 3k + 1 and leaves 3k + 2 clear: kind 1 gives 3 << 3 = 0x18. For kinds
  // 0 to 4, with the list file's 0x8000, the mask is 0xB6DB.
  uint16_t mask = 0x8000;
  for (int kind = 0; kind < ItemKindCount; ++kind) mask |= uint16_t(3u << (3 * kind));
  return mask;
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a plain char above 0x7F may be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class InstalledGroupList : public testing::Test {
 protected:
  void SetUp() override {
    // Tests share these globals. A group left in the list by an earlier test would make the folder
    // check answer gckInUse or gckInstalled where gckUsable is expected.
    ProgramFileHeader = kBuiltInFileHeader;
    InstalledGroups = TDataGroupList{};
  }
  // As a member it is built before SetUp changes the globals and destroyed after the test body has
  // ended.
  TDataGlobalsGuard globals_;
};

using DataGroupFolder = InstalledGroupList;

}  // namespace

TEST_F(DataGroupFolder, EachResultFromAFixtureFolder) {
  const TFiles golden = Golden();
  TFiles shortList = golden;
  // The group id ends at byte 16, so neither 10 bytes here nor 8 in the volume below can hold a
  // header.
  shortList["LIST.CNT"].resize(10);
  TFiles shortVolume = golden;
  shortVolume["PICT000.CNT"].resize(8);
  TFiles lowerCase;
  for (const auto& [name, bytes] : golden) lowerCase[Lower(name)] = bytes;
  struct Case {
    const char* name;
    TFiles files;
    int result;
    uint16_t mask;
  };
  // The mask tells how far the check came. The list file is read first, then for each kind the
  // index before the content, and a failure leaves the bits set so far. With a short PICT000.CNT
  // these are the list, both article files and PICTURE.IDX. One kind with index and content is
  // enough for a usable group, while index files alone are incomplete.
  const Case cases[] = {
      {"whole group", golden, gckUsable, GoldenMask()},
      {"names in lower case", lowerCase, gckUsable, GoldenMask()},
      {"picture index and one volume", Only(golden, {"LIST.CNT", "PICTURE.IDX", "PICT000.CNT"}),
       gckUsable, 0x8000 | 1 << 3 | 1 << 4},
      {"no list file", Without(golden, "LIST.CNT"), gckUnreadable, 0},
      {"list file shorter than a header", shortList, gckUnreadable, 0},
      {"data file shorter than a header", shortVolume, gckUnreadable, 0x8000 | 1 | 1 << 1 | 1 << 3},
      {"another edition", WithHeaderField(golden, 4, 200502, "LIST.CNT"), gckOtherEdition, 0},
      {"minor version 14", WithHeaderField(golden, 2, 14), gckOtherEdition, 0},
      {"volume of another group", WithHeaderField(golden, 12, 77, "TAB000.CNT"), gckMixedFiles,
       0x8000 | 1 | 1 << 1 | 1 << 3 | 1 << 4 | 1 << 6},
      {"index files only",
       Only(golden, {"LIST.CNT", "ARTICLE.IDX", "PICTURE.IDX", "TABLES.IDX", "ADVERT.IDX", "FORMAT.IDX"}),
       gckIncomplete, 0x8000 | 1 | 1 << 3 | 1 << 6 | 1 << 9 | 1 << 12},
  };
  for (const Case& c : cases) {
    TScratchFolder folder;
    WriteFiles(folder, c.files);
    TDataFileHeader header;
    // Starts with all bits set, so a bit the check fails to clear shows up in the comparison.
    uint16_t mask = 0xFFFF;
    // The last argument is the place in InstalledGroups to leave out of the comparison; -1 leaves
    // out none.
    EXPECT_EQ(CheckDataGroupFolder(folder.Path(), header, mask, -1), c.result) << c.name;
    EXPECT_EQ(mask, c.mask) << c.name;
    if (c.result == gckUsable) {
      EXPECT_EQ(header.GroupId, kGoldenGroupId) << c.name;
    }
  }
  TDataFileHeader header;
  uint16_t mask = 1;
  EXPECT_EQ(CheckDataGroupFolder("", header, mask, -1), gckUnreadable);
  EXPECT_EQ(mask, 0);
}

TEST_F(DataGroupFolder, AnInstalledHeaderGivesFiveOrSixUnlessSkipped) {
  TScratchFolder folder;
  WriteFiles(folder, Golden());
  TDataGroupInfo installed;
  installed.Folder = folder.Path();
  // The entry gets its header and mask from the check itself, and this must run while the list is
  // still empty: once the group is listed, the same call would no longer return 0.
  ASSERT_EQ(CheckDataGroupFolder(folder.Path(), installed.Header, installed.FileMask, -1), 0);
  InstalledGroups.Items = {installed};

  TDataFileHeader header;
  uint16_t mask = 0;
  // Leaving out entry 0 keeps an installed group from being found as a duplicate of itself. With 1
  // the entry is compared, and its InUse flag decides between the two answers.
  EXPECT_EQ(CheckDataGroupFolder(folder.Path(), header, mask, 0), gckUsable);
  EXPECT_EQ(CheckDataGroupFolder(folder.Path(), header, mask, 1), gckInUse);
  InstalledGroups.Items[0].InUse = 0;
  EXPECT_EQ(CheckDataGroupFolder(folder.Path(), header, mask, 1), gckInstalled);
}

TEST_F(InstalledGroupList, ListFromTheIniReportsEveryFailingGroupInUse) {
  TScratchFolder program, a, b, noList, otherUnit, mixed, indexOnly;
  WriteFiles(a, Golden(0x11111111));
  WriteFiles(b, Golden(0x22222222));
  const TFiles golden = Golden();
  WriteFiles(noList, Without(golden, "LIST.CNT"));
  WriteFiles(otherUnit, WithHeaderField(golden, 4, 1, "LIST.CNT"));
  WriteFiles(mixed, WithHeaderField(golden, 12, 5, "ARTI000.CNT"));
  WriteFiles(indexOnly, Only(golden, {"LIST.CNT", "ARTICLE.IDX"}));
  // Drops the final separator of the path. The expected folders below have it, so the loader has
  // to add it.
  auto bare = [](const TScratchFolder& f) { return f.Path().substr(0, f.Path().size() - 1); };

  TGbkIniFile ini;
  // The count says 10 but nine paths follow. The tenth entry must still appear, with an empty
  // folder, the default name and in use. Each value is folder, name and flag; a missing flag means
  // in use.
  ini.SetText(Gbk("[数据]\n数量=10\n组名=0\n日期=1\n顺序=1\n") +
              Gbk("路径01=") + bare(a) + Gbk(",甲,1\n") +
              Gbk("路径02=") + a.Path() + Gbk(",乙\n") +          // the same group again, in use
              Gbk("路径03=") + bare(b) + ",,0\n" +                 // no name, not in use
              Gbk("路径04=") + b.Path() + Gbk(",丁,2\n") +         // again, the first not in use
              Gbk("路径05=") + bare(noList) + "\n" +               // folder alone: in use
              Gbk("路径06=") + bare(otherUnit) + Gbk(",戊,1\n") +
              Gbk("路径07=") + bare(mixed) + Gbk(",己,1\n") +
              Gbk("路径08=") + bare(indexOnly) + Gbk(",庚,1\n") +
              Gbk("路径09=") + bare(noList) + Gbk(",辛,壬,0\n"));   // a comma in the name
  TMessageRecorder boxes;
  LoadInstalledGroups(&ini, program.Path());

  const auto& items = InstalledGroups.Items;
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(InstalledGroups.ListGroupNames, 0);
  EXPECT_EQ(InstalledGroups.CheckDateOverlap, 1);
  EXPECT_EQ(InstalledGroups.DescendingYears, 1);
  struct Expected {
    std::string folder, name;
    int inUse, available;
  };
  // A failing group stays in the list with available 0, so positions match the numbers in the INI.
  // A flag of 2 reads as 1. In 辛,壬,0 the flag is taken after the last comma, and the name keeps
  // the other one.
  const Expected expected[] = {
      {a.Path(), Gbk("甲"), 1, 1},           {a.Path(), Gbk("乙"), 1, 0},
      {b.Path(), Gbk("<未命名>"), 0, 1},     {b.Path(), Gbk("丁"), 1, 0},
      {noList.Path(), Gbk("<未命名>"), 1, 0}, {otherUnit.Path(), Gbk("戊"), 1, 0},
      {mixed.Path(), Gbk("己"), 1, 0},       {indexOnly.Path(), Gbk("庚"), 1, 0},
      {noList.Path(), Gbk("辛,壬"), 0, 0},   {"", Gbk("<未命名>"), 1, 0},
  };
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].Folder, expected[i].folder) << i;
    EXPECT_EQ(items[i].Name, expected[i].name) << i;
    EXPECT_EQ(items[i].InUse, expected[i].inUse) << i;
    EXPECT_EQ(items[i].Available, expected[i].available) << i;
  }
  EXPECT_EQ(items[0].Header.GroupId, 0x11111111);
  EXPECT_EQ(items[0].FileMask, GoldenMask());

  auto text = [](const std::string& folder, const char* what) {
    return Gbk("路径“") + folder + Gbk("”下的数据文件") + Gbk(what) + Gbk("。");
  };
  // One message for each failing entry that is in use, in list order. Of the ten entries, 1 and 3
  // are usable and 9 fails but is not in use, which leaves seven. Entry 2 repeats a group in use,
  // entry 4 one that is installed but not in use, hence the different words.
  const std::string reports[] = {
      text(a.Path(), "本系统正在使用"),        text(b.Path(), "已经安装到本系统"),
      text(noList.Path(), "不能被打开或读取"), text(otherUnit.Path(), "不属于本系统"),
      text(mixed.Path(), "不属于同一个版本"),  text(indexOnly.Path(), "不存在或者不完整"),
      text("", "不能被打开或读取"),
  };
  // Must stop the test on a mismatch, as the loop indexes reports by the number of boxes.
  ASSERT_EQ(boxes.Boxes.size(), std::size(reports));
  for (size_t i = 0; i < boxes.Boxes.size(); ++i) {
    EXPECT_EQ(boxes.Boxes[i].Text, reports[i]) << i;
    EXPECT_EQ(boxes.Boxes[i].Kind, mtError);
    EXPECT_EQ(boxes.Boxes[i].Buttons, mbOK);
  }
}

TEST_F(InstalledGroupList, WithoutAListTheProgramFolderIsTheOnlyGroup) {
  TScratchFolder program;
  WriteFiles(program, Golden());
  TGbkIniFile ini;
  ini.SetText(Gbk("[数据]\n数量=0\n组名=1\n"));
  TMessageRecorder boxes;
  LoadInstalledGroups(&ini, program.Path());
  ASSERT_EQ(InstalledGroups.Count(), 1);
  const TDataGroupInfo& group = InstalledGroups.Items[0];
  EXPECT_EQ(group.Folder, program.Path());
  EXPECT_EQ(group.Name, Gbk("<未命名>"));
  EXPECT_EQ(group.InUse, 1);
  EXPECT_EQ(group.Available, 1);
  EXPECT_EQ(group.Header.GroupId, kGoldenGroupId);
  // The INI asks for group names with 组名=1, yet the value is 0: with no list, the program folder's
  // group is unnamed and the setting does not apply.
  EXPECT_EQ(InstalledGroups.ListGroupNames, 0);
  EXPECT_TRUE(boxes.Boxes.empty());

  TScratchFolder empty;
  // A null INI takes the same path as a count of 0. Here the program folder fails the check, so it
  // is reported and not kept, unlike a failing group named in the INI. The count of 0 also shows
  // that the group from the first load is gone.
  LoadInstalledGroups(nullptr, empty.Path());
  EXPECT_EQ(InstalledGroups.Count(), 0);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text,
            Gbk("路径“") + empty.Path() + Gbk("”下的数据文件不能被打开或读取。"));
}

TEST_F(InstalledGroupList, SavedListReadsBackTheSame) {
  TScratchFolder program, a, b;
  WriteFiles(a, Golden(1));
  WriteFiles(b, Golden(2));
  TDataGroupInfo first, second;
  first.Folder = a.Path();
  // A comma in the name survives because the flag is written after it and read from the last comma
  // on.
  first.Name = Gbk("一,二");
  first.InUse = 0;
  second.Folder = b.Path();
  second.Name = Gbk("三");
  InstalledGroups.Items = {first, second};
  InstalledGroups.ListGroupNames = 0;
  InstalledGroups.DescendingYears = 1;
  // The file already has a section of another kind; saving the groups has to leave it in place,
  // which the read of 外观 below confirms.
  program.Write("TORVA.INI", Gbk("[外观]\r\n外观=x.qss\r\n"));
  ASSERT_TRUE(SaveInstalledGroups(program.Path() + "TORVA.INI"));

  TGbkIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(program.Path() + "TORVA.INI"));
  EXPECT_EQ(ini.ReadString(Gbk("外观"), Gbk("外观"), ""), "x.qss");
  TMessageRecorder boxes;
  LoadInstalledGroups(&ini, program.Path());
  ASSERT_EQ(InstalledGroups.Count(), 2);
  EXPECT_EQ(InstalledGroups.Items[0].Name, Gbk("一,二"));
  EXPECT_EQ(InstalledGroups.Items[0].InUse, 0);
  EXPECT_EQ(InstalledGroups.Items[1].Folder, b.Path());
  EXPECT_EQ(InstalledGroups.Items[1].InUse, 1);
  // The header was not set on the saved entry, so the 2 comes from the files in the folder:
  // loading checks the folder again rather than trusting the INI.
  EXPECT_EQ(InstalledGroups.Items[1].Header.GroupId, 2);
  EXPECT_EQ(InstalledGroups.ListGroupNames, 0);
  EXPECT_EQ(InstalledGroups.CheckDateOverlap, 0);
  EXPECT_EQ(InstalledGroups.DescendingYears, 1);
  EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(InstalledGroupList, RelativeFolderIsTakenFromTheProgramFolder) {
  TScratchFolder program;
  const std::string sub = program.Path() + "DATA";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(sub)));
  for (const auto& [name, bytes] : Golden()) {
    // The stream closes at the end of each pass, so the files are complete before the groups are
    // loaded. Binary mode keeps the bytes unchanged.
    std::ofstream out(sub + "/" + name, std::ios::binary);
    out << bytes;
  }
  TGbkIniFile ini;
  ini.SetText(Gbk("[数据]\n数量=1\n路径01=DATA,报\n"));
  TMessageRecorder boxes;
  LoadInstalledGroups(&ini, program.Path());
  ASSERT_EQ(InstalledGroups.Count(), 1);
  // The folder is stored with the program folder in front and a separator behind, so later code
  // can add a file name directly.
  EXPECT_EQ(InstalledGroups.Items[0].Folder, program.Path() + "DATA/");
  EXPECT_EQ(InstalledGroups.Items[0].Available, 1);
}

TEST_F(InstalledGroupList, PageUnitOfTheCurrentGroupFollowsTheInterfaceThreadOnly) {
  TScratchFolder ownUnit, defaultUnit;
  WriteFiles(ownUnit, Golden(1, 13));      // its page unit is 面
  WriteFiles(defaultUnit, Golden(2, 5));   // names none: 版
  TMessageRecorder boxes;
  TGbkIniFile ini;
  ini.SetText(Gbk("[数据]\n数量=2\n路径01=") + ownUnit.Path() + Gbk("\n路径02=") +
              defaultUnit.Path() + "\n");
  // Both paths are absolute, so the program folder given here plays no part.
  LoadInstalledGroups(&ini, "/");
  ASSERT_TRUE(boxes.Boxes.empty());

  // Groups are numbered from 1 here: SetCurrentGroup(1) picks Items[0].
  ASSERT_TRUE(SetCurrentGroup(1));
  EXPECT_EQ(ItemKindTable[asFormat].Measure, Gbk("面"));
  // The worker chooses group 2 successfully, but the page unit is shared by the whole program and
  // must stay 面. The join comes before the check, so the worker's call is over when the unit is
  // read.
  std::thread worker([] { EXPECT_TRUE(SetCurrentGroup(2)); });
  worker.join();
  EXPECT_EQ(ItemKindTable[asFormat].Measure, Gbk("面"));
  // The same call from the interface thread does change the unit, so the thread, not the group,
  // made the difference above.
  ASSERT_TRUE(SetCurrentGroup(2));
  EXPECT_EQ(ItemKindTable[asFormat].Measure, Gbk("版"));
  EXPECT_EQ(CurrentDataServer()->FileMask, InstalledGroups.Items[1].FileMask);
}
