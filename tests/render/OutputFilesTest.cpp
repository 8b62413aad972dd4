// Output files go into folders made as needed and are read back as a job's batch will leave them,
// also through a symbolic link.
#include "render/OutputFiles.h"

#include "platform/AtomicFile.h"
#include "support/FolderEntries.h"
#include "support/GroupFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Made at the first save into them; made again when they are removed behind the process's back
// after that, though it takes them to be there.
TEST(OutputFiles, ASaveIntoMissingFoldersMakesThemAndLeavesNoTemporaryFile) {
  const fixtures::TScratchFolder out;
  const std::string file = out.Path() + "A1.FILES\\Fonts\\1234ABCD\\000001.bmp";
  const QString folder = QString::fromStdString(out.Path() + "A1.FILES/Fonts/1234ABCD");
  {
    platform::TSaveBatch batch;
    ASSERT_TRUE(WriteFileIfChanged(file, "glyph"));
    EXPECT_TRUE(OutputFileHolds(file, "glyph"));
    ASSERT_TRUE(batch.Finish());
  }
  EXPECT_EQ(fixtures::EntriesOf(folder), QStringList{"000001.bmp"});
  EXPECT_EQ(out.Read("A1.FILES/Fonts/1234ABCD/000001.bmp"), "glyph");

  ASSERT_TRUE(QDir(QString::fromStdString(out.Path() + "A1.FILES")).removeRecursively());
  ASSERT_TRUE(WriteOutputFile(file, "glyph again", TOutputWrite::Replace));
  EXPECT_EQ(out.Read("A1.FILES/Fonts/1234ABCD/000001.bmp"), "glyph again");
  EXPECT_EQ(fixtures::EntriesOf(folder), QStringList{"000001.bmp"});
}

// A save waits under the name of the file a link names: read through the link, or saved through
// it and read by the file's own name, it is what the batch will leave.
TEST(OutputFiles, ThroughALinkABatchReadsWhatWaitsForTheFileItNames) {
  const fixtures::TScratchFolder out;
  const std::string real = out.Path() + "real.htm", link = out.Path() + "link.htm";
  ASSERT_TRUE(WriteFileIfChanged(real, "old"));
  ASSERT_EQ(symlink("real.htm", link.c_str()), 0);
  platform::TSaveBatch batch;
  ASSERT_TRUE(WriteFileIfChanged(real, "new"));
  EXPECT_TRUE(OutputFileHolds(link, "new"));
  ASSERT_TRUE(WriteFileIfChanged(link, "newer"));
  EXPECT_TRUE(OutputFileHolds(real, "newer"));
  EXPECT_TRUE(OutputFileHolds(link, "newer"));
  EXPECT_EQ(out.Read("real.htm"), "old");
  ASSERT_TRUE(batch.Finish());
  EXPECT_EQ(out.Read("real.htm"), "newer");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
}

}  // namespace
