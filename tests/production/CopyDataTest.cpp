// Installing a group by copy or conversion: what reaches the target, what a stop or a lost file
// leaves there, and how often the progress is shown.
#include "production/oldeditions/OldEditionFolders.h"

#include "support/Group2005Fixture.h"
#include "support/GroupFixtures.h"
#include "support/SmallDisk.h"

#include "dataaccess/Data2005.h"
#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/CopyData.h"
#include "production/DataMaker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace fs = std::filesystem;
using platform::Gbk;

namespace {

struct TProgressCase {
  int64_t maximum;
  int64_t delta;
  int advances;
  int shown;
};

TEST(CopyProgress, ShownEveryTimeBelow200ElseAboutAHundredTimes) {
  const TProgressCase cases[] = {
      {150, 10, 15, 15},        // every block moves the bar
      {10000, 10, 1000, 100},   // once per 100 bytes
      {10000, 250, 40, 40},     // a block larger than the step always shows
      {10000, 1, 99, 0},        // not yet a step
  };
  for (const auto& c : cases) {
    TCopyProgress progress;
    progress.Reset(c.maximum);
    int shown = 0;
    for (int i = 0; i < c.advances; ++i) shown += progress.Advance(c.delta);
    EXPECT_EQ(shown, c.shown) << c.maximum << "/" << c.delta;
    EXPECT_EQ(progress.Position(), c.delta * c.advances);
  }
}

std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CopyData : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::GoldenGroup2005(13).WriteTo(source_);
    job_.SourceFolder = source_.Path();
    job_.TargetFolder = target_.Path() + "new/";
    job_.ReaderClass = &TData2005::Create;
    job_.Hooks.Message = [this](const std::string& text) { messages_.push_back(text); };
  }

  fixtures::TScratchFolder source_, target_;
  TCopyDataJob job_;
  std::vector<std::string> messages_;
};

TEST_F(CopyData, ACopyHoldsEveryFileOfTheGroupAndLeavesNothingElse) {
  source_.Write("README.TXT", "not data");
  ASSERT_TRUE(job_.Run());
  EXPECT_EQ(job_.Failures(), 0);
  std::vector<std::string> expected = FileNames(source_.Path());
  std::erase(expected, "README.TXT");
  EXPECT_EQ(FileNames(job_.TargetFolder), expected);
  for (const std::string& name : expected) EXPECT_EQ(target_.Read("new/" + name), source_.Read(name)) << name;
  TDataFileHeader header;
  uint16_t mask = 0;
  EXPECT_EQ(CheckDataGroupFolder(job_.TargetFolder, header, mask, -1), gckUsable);
}

TEST_F(CopyData, AStoppedCopyLeavesTheGroupInTheTargetAsItWas) {
  fixtures::TScratchFolder previous;
  fixtures::GoldenGroup2005(6).WriteTo(previous);
  job_.TargetFolder = previous.Path();
  std::map<std::string, std::string> before;
  for (const std::string& name : FileNames(previous.Path())) before[name] = previous.Read(name);
  int files = 0;
  job_.Hooks.CurrentFile = [&files](const std::string&) { ++files; };
  job_.Hooks.Cancelled = [&files] { return files >= 2; };
  EXPECT_FALSE(job_.Run());
  EXPECT_EQ(job_.Failures(), 0);
  std::map<std::string, std::string> after;
  for (const std::string& name : FileNames(previous.Path())) after[name] = previous.Read(name);
  EXPECT_EQ(after, before);
}

TEST_F(CopyData, AFileThatCannotBeReadFailsTheCopyAndIsNamed) {
  // The file goes between the listing and its turn, as on a disc taken out.
  job_.Hooks.CurrentFile = [this](const std::string& name) {
    if (name == "ARTICLE.IDX") fs::remove(source_.Path() + "ARTICLE.IDX");
  };
  EXPECT_FALSE(job_.Run());
  EXPECT_EQ(job_.Failures(), 1);
  EXPECT_EQ(messages_, std::vector<std::string>{Gbk("打开或创建数据文件错误:ARTICLE.IDX")});
  EXPECT_TRUE(FileNames(job_.TargetFolder).empty());
}

class ConvertData : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = EditionFeatures;
    EditionFeatures.Include(QingYuMagazineFeature);
    SystemParam.WorkDir = work_.Path();
    oldfix::BuildMagazineDisk(source_.Path());
    DetectPrevEdition(source_.Path(), job_.PrevData);
    job_.SourceFolder = source_.Path();
    job_.TargetFolder = target_.Path();
  }
  void TearDown() override {
    EditionFeatures = saved_;
    SystemParam.WorkDir = "";
  }

  int32_t ArticlesInTarget() {
    TData2005 reader;
    reader.Open(target_.Path());
    return reader.GetRecordCount(asArticle);
  }

  TBitSet40 saved_;
  fixtures::TScratchFolder work_, source_, target_;
  TCopyDataJob job_;
};

TEST_F(ConvertData, TheConvertedGroupStandsInTheTargetFromTheSourceOrACopyOfIt) {
  ASSERT_NE(job_.PrevData.Year, 0);
  for (const bool copyFirst : {false, true}) {
    job_.CopyToTemp = copyFirst;
    std::vector<std::string> steps;
    job_.Hooks.CurrentFile = [&steps](const std::string& name) { steps.push_back(name); };
    job_.TakeSnapshot();
    ASSERT_TRUE(job_.Run()) << copyFirst;
    EXPECT_EQ(ArticlesInTarget(), 2) << copyFirst;  // the article of 1970 lies outside the disk
    EXPECT_EQ(std::count(steps.begin(), steps.end(), Gbk("文章图表")), 1) << copyFirst;
    // The copy of the source is gone again.
    for (const std::string& name : FileNames(target_.Path())) EXPECT_FALSE(name.starts_with(".copy@")) << name;
  }
}

TEST_F(ConvertData, AConversionStoppedAmongItsArticlesStillWritesAListFile) {
  int articles = 0;
  job_.Hooks.Progress = [&articles](int64_t, int64_t position) { articles = int(position); };
  bool converting = false;
  job_.Hooks.CurrentFile = [&converting](const std::string& name) { converting = name == Gbk("文章图表"); };
  bool stopped = false;
  job_.Hooks.Cancelled = [&] { return stopped = stopped || (converting && articles >= 1); };
  job_.TakeSnapshot();
  EXPECT_FALSE(job_.Run());
  EXPECT_TRUE(fs::exists(target_.Path() + "LIST.CNT"));
  EXPECT_EQ(ArticlesInTarget(), 1);
}

// The new group's id is taken when the conversion is set up, on the interface thread: an id taken
// after that, while the conversion waits or runs, is a later one.
TEST_F(ConvertData, TheGroupTakesTheIdOfItsSnapshot) {
  job_.TakeSnapshot();
  const int32_t later = TakeMakerSettings().GroupId;
  SystemParam.WorkDir = "";
  ASSERT_TRUE(job_.Run());
  TData2005 reader;
  reader.Open(target_.Path());
  EXPECT_LT(uint32_t(reader.GetGroupHeader().GroupId), uint32_t(later));
}

// A damaged source (a cut or swapped index, a zeroed record, a cut picture file) is named in the
// messages and the conversion does not end as a success with fewer items; one of which no article
// can be read leaves no group at all.
TEST_F(ConvertData, DamagedSourceIsReportedAndNeverConvertedShortAsASuccess) {
  const auto read = [this](const std::string& name) { return source_.Read(name); };
  const struct {
    const char* name;
    std::function<void()> damage;
    bool groupLeft;  // articles that could be read stand in the target
  } rows[] = {
      {"main index cut inside its first record", [&] { source_.Write("MAIN.IDX", read("MAIN.IDX").substr(0, 10)); }, false},
      {"main index and picture index swapped",
       [&] {
         const std::string main = read("MAIN.IDX");
         source_.Write("MAIN.IDX", read("DISK2/CHATU.IDX"));
         source_.Write("DISK2/CHATU.IDX", main);
       },
       false},
      {"first record zeroed", [&] { source_.Write("MAIN.IDX", std::string(24, '\0') + read("MAIN.IDX").substr(24)); }, true},
      {"picture file cut", [&] { source_.Write("DISK2/CHATU.CNT", ""); }, true},
  };
  for (const auto& row : rows) {
    fixtures::TScratchFolder target;
    for (const auto& entry : fs::directory_iterator(source_.Path())) fs::remove_all(entry.path());
    oldfix::BuildMagazineDisk(source_.Path());
    row.damage();
    TCopyDataJob job = job_;
    job.SourceFolder = source_.Path();
    job.TargetFolder = target.Path();
    std::vector<std::string> messages;
    job.Hooks.Message = [&messages](const std::string& text) { messages.push_back(text); };
    job.TakeSnapshot();
    EXPECT_FALSE(job.Run()) << row.name;
    ASSERT_FALSE(messages.empty()) << row.name;
    EXPECT_NE(messages.back().find(source_.Path()), std::string::npos) << row.name << ": the source is named";
    EXPECT_EQ(fs::exists(target.Path() + "LIST.CNT"), row.groupLeft) << row.name;
  }
}

TEST_F(ConvertData, FullDiskEndsTheConversionWithOneMessageThatSaysSoAndARunWithRoomCompletes) {
  fixtures::TSmallDisk disk(4 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  disk.FillLeaving(4 * 1024);
  job_.TargetFolder = disk.Path() + "/converted/";
  std::vector<std::string> messages;
  job_.Hooks.Message = [&messages](const std::string& text) { messages.push_back(text); };
  job_.TakeSnapshot();
  EXPECT_FALSE(job_.Run());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(Gbk("磁盘“") + disk.Path() + Gbk("”已满")), std::string::npos) << messages[0];
  EXPECT_FALSE(fs::exists(job_.TargetFolder + "LIST.CNT"));

  disk.MakeRoom();
  messages.clear();
  job_.TakeSnapshot();
  ASSERT_TRUE(job_.Run());
  EXPECT_TRUE(messages.empty());
  TData2005 reader;
  reader.Open(job_.TargetFolder);
  EXPECT_EQ(reader.GetRecordCount(asArticle), 2);
}

TEST(SlowDrive, ANetworkPathIsSlowAndALocalFolderIsNot) {
  EXPECT_EQ(SlowDriveWord("//server/share/"), Gbk("网络"));
  EXPECT_EQ(SlowDriveWord("\\\\server\\share\\"), Gbk("网络"));
  fixtures::TScratchFolder local;
  EXPECT_EQ(SlowDriveWord(local.Path()), "");
}

}  // namespace

namespace {

// A disc in good order converts as a success with nothing to report; the same disc with a damaged
// picture and an unreadable article converts what it can and says what it lost.
TEST(ConvertNewspaperDisc, AnIntactDiscIsASuccessAndADamagedOneReportsItsLosses) {
  oldfix::TOldEditionsSwitchedOn editions;
  fixtures::TScratchFolder work;
  SystemParam.WorkDir = work.Path();
  for (const bool damaged : {false, true}) {
    fixtures::TScratchFolder source, target;
    damaged ? oldfix::Build1998Edition(source.Path()) : oldfix::BuildIntact1998Edition(source.Path());
    TCopyDataJob job;
    DetectPrevEdition(source.Path(), job.PrevData);
    ASSERT_EQ(job.PrevData.Year, 1998) << damaged;
    job.SourceFolder = source.Path();
    job.TargetFolder = target.Path();
    std::vector<std::string> messages;
    job.Hooks.Message = [&messages](const std::string& text) { messages.push_back(text); };
    job.TakeSnapshot();
    EXPECT_EQ(job.Run(), !damaged) << damaged;
    EXPECT_EQ(messages.size(), damaged ? 2u : 0u) << damaged;
    TData2005 reader;
    reader.Open(target.Path());
    EXPECT_EQ(reader.GetRecordCount(asArticle), 3) << damaged;
  }
  SystemParam.WorkDir = "";
}

}  // namespace
