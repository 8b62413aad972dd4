/*
 * Runs the file-backed registry store, atomic saving and the private work folder against real
 * files, mostly in a temporary folder of each test's own. Registry tests write through a
 * TRegistryStore and read back through a store object or, with FileBytes, as raw bytes, so both
 * the answers and the file format are held. The save tests compare the target's bytes and then
 * list its folder, hidden entries included, so that a leftover temporary file shows up. A file
 * size limit confined to an inner block plays the full disk; the checks after the block run
 * without it.
 */
#include "platform/AtomicFile.h"
#include "platform/RegistryStore.h"
#include "platform/WorkFolder.h"
#include "support/FileSizeLimit.h"
#include "support/FolderEntries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

TEST(RegistryStore, WritesAndReadsBackUnderTheKeyPath) {
  QTemporaryDir dir;
  // The folder "sub" does not exist yet, so the first write has to make it.
  TRegistryStore store(dir.filePath("sub/registry.ini"));
  const QString key = QString::fromUtf8("Software\\北京岱栎软件\\泓卷阅藏系统TORVA2005\\样刊");
  EXPECT_FALSE(store.ReadString(key, QString::fromUtf8("参数文件")).has_value());
  ASSERT_TRUE(store.WriteString(key, QString::fromUtf8("参数文件"), "/data/TORVA.CFG"));
  // A second store object on the same file must find the value, which proves that it reached the
  // disk.
  EXPECT_EQ(TRegistryStore(store.FileName()).ReadString(key, QString::fromUtf8("参数文件")),
            QString("/data/TORVA.CFG"));
}

// A file that cannot be opened gives the same empty result as an empty file, so compare against
// bytes that are not empty.
QByteArray FileBytes(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct StoreCase {
  const char* keyPath;
  const char* valueName;
  const char* text;
};

// Names and texts holding the characters the file's lines are made of read back as written.
TEST(RegistryStore, AnyTextReadsBackAsWritten) {
  const StoreCase cases[] = {
      {"Software\\A", "v", "plain"},
      {"Software\\A", "empty", ""},
      {"Software\\A", "a=b", "x=y=z"},
      {"Software\\A", "lines", "one\r\ntwo\nthree"},
      {"Software\\A", "[section]", "[not a section]"},
      {"Software\\A", "percent", "100% %41 %zz %"},
      {"Software\\[B]", "v", "  blanks kept  "},
      {"Software\\北京\\样刊", "参数文件", "/数据/TORVA.CFG"},
  };
  QTemporaryDir dir;
  TRegistryStore store(dir.filePath("registry.ini"));
  const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
  // Everything is written before anything is read. The first six cases share one key path, so a
  // text that breaks the file's lines would damage its neighbours and show here.
  for (const auto& c : cases)
    ASSERT_TRUE(store.WriteString(text(c.keyPath), text(c.valueName), text(c.text))) << c.valueName;
  // The empty text must come back as a value that is present, unlike the missing name and the
  // missing key path checked below.
  for (const auto& c : cases)
    EXPECT_EQ(store.ReadString(text(c.keyPath), text(c.valueName)), text(c.text)) << c.valueName;
  EXPECT_FALSE(store.ReadString("Software\\A", "missing").has_value());
  EXPECT_FALSE(store.ReadString("Software\\C", "v").has_value());
}

TEST(RegistryStore, ValueIsReplacedAndKeyPathsMatchWithoutTrailingSeparator) {
  QTemporaryDir dir;
  TRegistryStore store(dir.filePath("registry.ini"));
  ASSERT_TRUE(store.WriteString("Software\\A\\", "v", "first"));
  ASSERT_TRUE(store.WriteString("Software/A", "v", "second"));
  EXPECT_EQ(store.ReadString("Software\\A", "v"), QString("second"));
  // The raw bytes show one section and one value: the trailing separator was dropped, "/" was
  // taken as "\", and the second write replaced the first.
  EXPECT_EQ(FileBytes(store.FileName()), "[Software\\A]\nv=second\n");
}

TEST(RegistryStore, DamagedStoreGivesWhatItCanAndSavesAgain) {
  QTemporaryDir dir;
  const QString name = dir.filePath("registry.ini");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const char damaged[] = "v=before any section\n[\n[Software\\A]\nno equals sign\r\nv=ok\r\n\0\xff=\xfe\n[";
  // The text has a zero byte in the middle, so its length comes from the array; the 1 taken off is
  // the closing zero.
  file.write(damaged, sizeof damaged - 1);
  file.close();
  TRegistryStore store(name);
  EXPECT_EQ(store.ReadString("Software\\A", "v"), QString("ok"));
  ASSERT_TRUE(store.WriteString("Software\\A", "w", "new"));
  // The save rewrites a damaged file, and the value that could still be read must survive that.
  EXPECT_EQ(store.ReadString("Software\\A", "v"), QString("ok"));
  EXPECT_EQ(store.ReadString("Software\\A", "w"), QString("new"));
}

// A full disk lets the save write part of the store only: the save fails and the store on disk is
// the one before it, byte for byte, with no temporary file beside it.
TEST(RegistryStore, SaveOnAFullDiskFailsAndKeepsTheOldStore) {
  QTemporaryDir dir;
  TRegistryStore store(dir.filePath("registry.ini"));
  ASSERT_TRUE(store.WriteString("Software\\A", "v", "before"));
  const QByteArray before = FileBytes(store.FileName());
  {
    // The old store takes 22 bytes, so the limit is 122: room to begin the new file but not for a
    // text of 4096 characters.
    fixtures::TFileSizeLimit disk(static_cast<rlim_t>(before.size() + 100));
    EXPECT_FALSE(store.WriteString("Software\\A", "v", QString(4096, QLatin1Char('x'))));
    EXPECT_FALSE(store.WriteString("Software\\A", "w", QString(4096, QLatin1Char('y'))));
  }
  EXPECT_EQ(FileBytes(store.FileName()), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"registry.ini"});
  // The object whose saves failed must answer with the old value too, not with the text it could
  // not store.
  EXPECT_EQ(store.ReadString("Software\\A", "v"), QString("before"));
}

TEST(SaveFileAtomically, ReplacesTheFileOrLeavesItWhole) {
  QTemporaryDir dir;
  const QString name = dir.filePath("file.bin");
  ASSERT_TRUE(SaveFileAtomically(name, QByteArray("old contents")));
  EXPECT_EQ(FileBytes(name), "old contents");
  {
    fixtures::TFileSizeLimit disk(64);
    // 65 bytes is one over the limit and fails, 64 just fits. The good save comes second, so a
    // failed one must not hinder the next.
    EXPECT_FALSE(SaveFileAtomically(name, QByteArray(65, 'n')));
    EXPECT_TRUE(SaveFileAtomically(name, QByteArray(64, 'f')));
  }
  EXPECT_EQ(FileBytes(name), QByteArray(64, 'f'));
  EXPECT_FALSE(SaveFileAtomically(dir.filePath("no-such-folder/file.bin"), QByteArray("x")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"file.bin"});
}

// A save through a symbolic link replaces the file the link names and leaves the link; in a batch
// the save waits under that file's name, whichever name it is asked for by. The file keeps the
// permissions it had.
TEST(SaveFileAtomically, ThroughALinkReplacesTheFileItNamesAndKeepsItsPermissions) {
  QTemporaryDir dir;
  const QString file = dir.filePath("TORVA.CFG"), link = dir.filePath("link.cfg");
  ASSERT_TRUE(SaveFileAtomically(file, QByteArray("old")));
  // Usual umasks do not yield 0604, so finding it at the end means it was carried over from the
  // replaced file.
  ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0604), 0);
  ASSERT_EQ(symlink("TORVA.CFG", QFile::encodeName(link).constData()), 0);
  {
    TSaveBatch batch;
    ASSERT_TRUE(SaveFileAtomically(link, QByteArray("new")));
    EXPECT_EQ(FileBytes(TSaveBatch::Pending(file)), "new");
    EXPECT_EQ(TSaveBatch::Pending(link), TSaveBatch::Pending(file));
    ASSERT_TRUE(batch.Finish());
  }
  EXPECT_EQ(FileBytes(file), "new");
  ASSERT_TRUE(SaveFileAtomically(link, QByteArray("newer")));
  EXPECT_EQ(FileBytes(file), "newer");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(file).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
  EXPECT_EQ(fixtures::EntriesOf(dir.path()), (QStringList{"TORVA.CFG", "link.cfg"}));
}

TEST(RegistryStore, UnwritableStoreReportsFailure) {
  // No folder can be made under /proc, not even by root, so this fails whoever runs the test.
  TRegistryStore store("/proc/no-such-place/registry.ini");
  EXPECT_FALSE(store.WriteString("Software\\X", "v", "t"));
}

TEST(RegistryStore, ContentTypesOfExtensions) {
  EXPECT_EQ(ContentTypeOfExtension(".pdf"), "application/pdf");
  EXPECT_EQ(ContentTypeOfExtension("htm"), "text/html");
  EXPECT_EQ(ContentTypeOfExtension(""), "");
}

TEST(WorkFolder, IsPrivateAndRemovedWithItsFilesOnly) {
  std::string folder = CreatePrivateWorkFolder();
  ASSERT_FALSE(folder.empty());
  ASSERT_EQ(folder.back(), '/');
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // With a file inside, the folder is not empty, so removing it has to take the contents as well.
  std::ofstream(folder + "PAGE.PDF") << "x";
  RemovePrivateWorkFolder(folder);
  EXPECT_FALSE(fs::exists(folder));
}

TEST(WorkFolder, LeavesAFolderItDidNotMake) {
  QTemporaryDir dir;
  std::string file = dir.filePath("keep.txt").toStdString();
  std::ofstream(file) << "x";
  // The path ends in a slash just like one from CreatePrivateWorkFolder, so its form alone cannot
  // be the reason for leaving it.
  RemovePrivateWorkFolder(dir.path().toStdString() + "/");
  EXPECT_TRUE(fs::exists(file));
}
