// The saves of a job made lasting together: until the batch finishes every target stays as it was
// and what was saved reads back from its waiting file; a finished batch leaves exactly the last
// save of each target and no temporary file; an unfinished one leaves everything as it was.
#include "platform/AtomicFile.h"

#include "support/FileSizeLimit.h"
#include "support/FolderEntries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace platform;

namespace {

QByteArray BytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SaveBatch : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(SaveFileAtomically(Path("old.htm"), QByteArray("old page")));
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
};

TEST_F(SaveBatch, TargetsChangeOnlyWhenTheBatchFinishesAndTheLastSaveOfEachWins) {
  TSaveBatch batch;
  ASSERT_TRUE(SaveFileAtomically(Path("old.htm"), QByteArray("first new page")));
  ASSERT_TRUE(SaveFileAtomically(Path("new.htm"), QByteArray("a page of its own")));
  ASSERT_TRUE(SaveFileAtomically(Path("old.htm"), QByteArray("second new page")));

  EXPECT_EQ(BytesOf(Path("old.htm")), "old page");
  EXPECT_FALSE(QFile::exists(Path("new.htm")));
  EXPECT_EQ(BytesOf(TSaveBatch::Pending(Path("old.htm"))), "second new page");
  EXPECT_EQ(BytesOf(TSaveBatch::Pending(Path("new.htm"))), "a page of its own");
  EXPECT_TRUE(TSaveBatch::Pending(Path("other.htm")).isEmpty());
  EXPECT_EQ(fixtures::EntriesOf(dir_.path()).size(), 3u);  // the earlier save of old.htm is gone already

  ASSERT_TRUE(batch.Finish());
  EXPECT_EQ(batch.Error(), 0);
  EXPECT_EQ(BytesOf(Path("old.htm")), "second new page");
  EXPECT_EQ(BytesOf(Path("new.htm")), "a page of its own");
  EXPECT_EQ(fixtures::EntriesOf(dir_.path()), (QStringList{"new.htm", "old.htm"}));
  EXPECT_TRUE(TSaveBatch::Pending(Path("old.htm")).isEmpty());
  // After the batch saves are made at once again.
  ASSERT_TRUE(SaveFileAtomically(Path("new.htm"), QByteArray("saved at once")));
  EXPECT_EQ(BytesOf(Path("new.htm")), "saved at once");
}

TEST_F(SaveBatch, AnUnfinishedBatchLeavesEveryTargetAsItWas) {
  {
    TSaveBatch batch;
    ASSERT_TRUE(SaveFileAtomically(Path("old.htm"), QByteArray("new page")));
    ASSERT_TRUE(SaveFileAtomically(Path("new.htm"), QByteArray("new file")));
  }
  EXPECT_EQ(BytesOf(Path("old.htm")), "old page");
  EXPECT_EQ(fixtures::EntriesOf(dir_.path()), QStringList{"old.htm"});
}

// A save that meets a full disk fails at once, as without a batch; the batch goes on with the
// others, and the failed one leaves its target whole.
TEST_F(SaveBatch, ASaveThatMeetsAFullDiskFailsAndTheOthersStillComplete) {
  TSaveBatch batch;
  {
    fixtures::TFileSizeLimit disk(64);
    EXPECT_FALSE(SaveFileAtomically(Path("old.htm"), QByteArray(65, 'n')));
    EXPECT_TRUE(SaveFileAtomically(Path("new.htm"), QByteArray(64, 'f')));
  }
  ASSERT_TRUE(batch.Finish());
  EXPECT_EQ(BytesOf(Path("old.htm")), "old page");
  EXPECT_EQ(BytesOf(Path("new.htm")), QByteArray(64, 'f'));
  EXPECT_EQ(fixtures::EntriesOf(dir_.path()), (QStringList{"new.htm", "old.htm"}));
}

// A job run inside another's batch joins it: only the outer batch's end saves.
TEST_F(SaveBatch, ABatchInsideAnotherJoinsIt) {
  TSaveBatch outer;
  {
    TSaveBatch inner;
    ASSERT_TRUE(SaveFileAtomically(Path("old.htm"), QByteArray("inner page")));
    ASSERT_TRUE(inner.Finish());
  }
  EXPECT_EQ(BytesOf(Path("old.htm")), "old page");
  ASSERT_TRUE(outer.Finish());
  EXPECT_EQ(BytesOf(Path("old.htm")), "inner page");
}

}  // namespace
