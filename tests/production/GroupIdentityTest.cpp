// A group's identity across writes: every group written gets an id of its own, and a group
// rewritten in its folder is read afresh by every thread that had it open.
#include "MakerSample.h"

#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "dataaccess/DataInfo.h"
#include "foundation/Compress.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using platform::Gbk;

namespace {

// Writes a group of one article whose body is `text` into folder, with the settings as they stand
// or as a job took them; its id.
int32_t WriteOneArticle(const std::string& folder, const std::string& text,
                        const TMakerSettings& settings = TakeMakerSettings()) {
  TDataMaker maker(KindBit(asArticle), settings);
  EXPECT_TRUE(maker.OpenOutput(folder));
  TArticleIndex index;
  TTitleSections titles;
  TContentSections content;
  content[1].push_back(makertest::ParagraphItem(text));
  TTableImageList tables;
  EXPECT_TRUE(maker.AddArticle(index, titles, content[0], content[1], content[2], tables));
  EXPECT_TRUE(maker.WriteListFile() && maker.FinishKind(asArticle));
  EXPECT_TRUE(maker.Completed());
  return maker.GetGroupId();
}

// Installs the group of folder as the check of a folder does; the check's result.
int Install(const std::string& folder) {
  TDataGroupInfo entry;
  entry.Folder = folder;
  const int result = CheckDataGroupFolder(folder, entry.Header, entry.FileMask, -1);
  if (result == gckUsable) InstalledGroups.Items.push_back(entry);
  return result;
}

// Whether the calling thread's current reader finds text in the articles' full text.
bool Finds(const std::string& text) {
  TSearchResults results;
  CurrentDataServer()->SearchItemKind(FullTextItem, asArticle, {TStrSearch{0, text, 0, 0}}, {}, results);
  return !results.empty() && results[0].Selected != 0;
}

class GroupIdentity : public testing::Test {
 protected:
  TDataGlobalsGuard globals_;
};

}  // namespace

// An export, a merge or a conversion writes several groups one after another: within one second
// the time stamp alone would give them one id, and the second group would be refused as installed
// already.
TEST_F(GroupIdentity, GroupsWrittenWithinOneSecondGetTheirOwnIdsAndBothInstall) {
  InstalledGroups = {};
  fixtures::TScratchFolder first, second;
  int32_t ids[2] = {};
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int32_t before = PackedNow();
    ids[0] = WriteOneArticle(first.Path(), Gbk("第一"));
    ids[1] = WriteOneArticle(second.Path(), Gbk("第二"));
    if (PackedNow() == before) break;  // both within one second of the clock
  }
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_EQ(Install(first.Path()), gckUsable);
  EXPECT_EQ(Install(second.Path()), gckUsable);
  ASSERT_EQ(InstalledGroups.Count(), 2);
  EXPECT_EQ(InstalledGroups.Items[0].Header.GroupId, ids[0]);
  EXPECT_EQ(InstalledGroups.Items[1].Header.GroupId, ids[1]);

  // A third group written while both are installed takes none of their ids either.
  fixtures::TScratchFolder third;
  const int32_t id = WriteOneArticle(third.Path(), Gbk("第三"));
  EXPECT_NE(id, ids[0]);
  EXPECT_NE(id, ids[1]);
  EXPECT_EQ(Install(third.Path()), gckUsable);
}

// A job takes its group's id on the interface thread before it starts, and its writer writes that
// id while the installed list changes: neither a group installed before nor one installed
// meanwhile has it, and no later job is given it again.
TEST_F(GroupIdentity, AnIdTakenForAJobMeetsNoGroupInstalledBeforeOrMeanwhile) {
  InstalledGroups = {};
  fixtures::TScratchFolder before, meanwhile, job;
  WriteOneArticle(before.Path(), Gbk("之前"));
  ASSERT_EQ(Install(before.Path()), gckUsable);
  const TMakerSettings taken = TakeMakerSettings();
  EXPECT_NE(taken.GroupId, InstalledGroups.Items[0].Header.GroupId);

  // Meanwhile a group of this program is written and installed, and groups of another one whose
  // ids are the next stamps after both.
  const int32_t written = WriteOneArticle(meanwhile.Path(), Gbk("其间"));
  ASSERT_EQ(Install(meanwhile.Path()), gckUsable);
  for (const int32_t id : {taken.GroupId, written}) {
    TDataGroupInfo foreign;
    foreign.Header.GroupId = int32_t(uint32_t(id) + 1);
    InstalledGroups.Items.push_back(foreign);
  }

  EXPECT_EQ(WriteOneArticle(job.Path(), Gbk("任务"), taken), taken.GroupId);
  EXPECT_NE(written, taken.GroupId);
  EXPECT_EQ(Install(job.Path()), gckUsable);
  const int32_t next = TakeMakerSettings().GroupId;
  for (const TDataGroupInfo& group : InstalledGroups.Items) EXPECT_NE(next, group.Header.GroupId);
}

// A worker's reader has the group open when the writer rewrites the group's folder: at its next
// switch to the group the worker reads the new files, not the tables it kept of the old ones.
TEST_F(GroupIdentity, ReaderOfAnotherThreadSeesTheRewrittenGroup) {
  InstalledGroups = {};
  fixtures::TScratchFolder folder;
  WriteOneArticle(folder.Path(), Gbk("旧的文字"));
  ASSERT_EQ(Install(folder.Path()), gckUsable);
  const int32_t id = InstalledGroups.Items[0].Header.GroupId;

  std::promise<void> opened, rewritten;
  std::future<void> rewrittenSignal = rewritten.get_future();
  bool oldBefore = false, newBefore = true, oldAfter = true, newAfter = false, switched = false;
  std::thread worker([&] {
    if (SetCurrentGroup(id)) {
      oldBefore = Finds(Gbk("旧的"));
      newBefore = Finds(Gbk("新的"));
    }
    opened.set_value();
    rewrittenSignal.wait();
    switched = SetCurrentGroup(id);
    if (switched) {
      oldAfter = Finds(Gbk("旧的"));
      newAfter = Finds(Gbk("新的"));
    }
  });
  opened.get_future().wait();
  WriteOneArticle(folder.Path(), Gbk("新的文字"));
  rewritten.set_value();
  worker.join();

  EXPECT_TRUE(oldBefore);
  EXPECT_FALSE(newBefore);
  EXPECT_TRUE(switched);
  EXPECT_FALSE(oldAfter);
  EXPECT_TRUE(newAfter);
}

// Without a rewrite a switch to the open group keeps the reader's tables.
TEST_F(GroupIdentity, SwitchingToTheOpenGroupKeepsItOpen) {
  InstalledGroups = {};
  fixtures::TScratchFolder folder;
  WriteOneArticle(folder.Path(), Gbk("文字"));
  ASSERT_EQ(Install(folder.Path()), gckUsable);
  const int32_t id = InstalledGroups.Items[0].Header.GroupId;
  ASSERT_TRUE(SetCurrentGroup(id));
  const TGroupKey key = CurrentGroupKey();
  TIndexTreeNode* tree = CurrentDataServer()->GetIndexTree(3);
  ASSERT_TRUE(SetCurrentGroup(id));
  EXPECT_EQ(CurrentGroupKey(), key);
  EXPECT_EQ(CurrentDataServer()->GetIndexTree(3), tree);

  NoteGroupFolderWritten(folder.Path());
  ASSERT_TRUE(SetCurrentGroup(id));
  EXPECT_NE(CurrentGroupKey().Generation, key.Generation);
}
