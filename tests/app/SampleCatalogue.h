#pragma once
// The sample archive (12 issues of a daily) written once per test program, installed as the only
// data group, with its catalogue built: what the reading window is built from when the program
// runs on its bundled sample.

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "tools/SampleArchive.h"

#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace app_test {

class SampleCatalogue : public testing::Test {
 public:
  static void SetUpTestSuite() {
    std::vector<samples::TPassage> passages = samples::LoadFortunePassages();
    if (passages.empty()) return;
    archive_ = std::make_unique<fixtures::TScratchFolder>();
    samples::TArchiveCounts counts;
    std::string error;
    if (!samples::WriteSampleArchive(archive_->Path(), samples::SmallArchive(), std::move(passages), counts, error))
      archive_.reset();
  }
  static void TearDownTestSuite() {
    ClearCatalogueFields({});
    archive_.reset();
  }

 protected:
  // The state the program has after its start-up on the sample, before a window is made.
  void SetUp() override {
    if (!archive_) GTEST_SKIP() << "the fortunes-zh texts are not installed";
    {
      TMessageRecorder quiet;  // no parameter file: the defaults and the built-in word pairs
      LoadConfiguration(archive_->Path() + "none.cfg");
    }
    SetDefaultSystemParam(SystemParam);
    SetDefaultSystemParam(DefaultSystemParam);
    CurrentScript = csSimplified;
    EditionFeatures = DefaultEditionFeatures();
    DateTreeItem = 3;
    ColumnTreeItem = 9;
    InstalledGroups = TDataGroupList();
    TDataGroupInfo group;
    ASSERT_EQ(CheckDataGroupFolder(GroupFolder(), group.Header, group.FileMask, -1), gckUsable);
    group.Folder = GroupFolder();
    group.Name = platform::Gbk("样刊日报");
    group.Available = 1;
    InstalledGroups.Items.push_back(group);
    TInitDataOptions options;
    options.CacheFileName = GroupFolder() + "TORVA.DAT";
    options.DateTreeItem = DateTreeItem;
    options.ColumnTreeItem = ColumnTreeItem;
    BuildCatalogue(options);
  }

  // The folder installed as the sample group.
  virtual std::string GroupFolder() const { return archive_->Path(); }

  TDataGlobalsGuard globals_;
  static inline std::unique_ptr<fixtures::TScratchFolder> archive_;
};

}  // namespace app_test
