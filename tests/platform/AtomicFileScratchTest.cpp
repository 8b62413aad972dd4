// What a save or a job killed half-way leaves behind is removed at the next save; what a process
// still running works on stays.
#include "platform/AtomicFile.h"

#include "support/FolderEntries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// A child process that starts a save of `path`, writes part of it and then waits, holding its
// temporary file, until it is killed.
pid_t StartSaveAndWait(const QString& path) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  std::fflush(nullptr);  // nothing buffered twice
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    TAtomicFile file(path);
    const char bytes[] = "half of the settings";
    const bool written = file.Write(bytes, sizeof bytes);
    const char state = written ? 'w' : 'f';
    if (write(ready[1], &state, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char state = 0;
  const bool started = read(ready[0], &state, 1) == 1 && state == 'w';
  close(ready[0]);
  return started ? child : -1;
}

void Kill(pid_t child) {
  if (child <= 0) return;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// Kills the child when the test ends, whatever way it ends.
struct TChild {
  pid_t Pid;
  ~TChild() { Kill(Pid); }
};

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(StaleScratch, ASaveKilledHalfWayLeavesNothingAfterTheNextSaveAndAnotherInstancesSaveStays) {
  QTemporaryDir dir;
  const QString settings = dir.filePath("TORVA.CFG");
  TChild runningChild{StartSaveAndWait(dir.filePath("OTHER.CFG"))};
  const pid_t running = runningChild.Pid;
  ASSERT_GT(running, 0);
  const pid_t killed = StartSaveAndWait(settings);
  ASSERT_GT(killed, 0);
  Kill(killed);
  const QString stale = ".TORVA.CFG.part@" + QString::number(killed) + ".";
  const QString live = ".OTHER.CFG.part@" + QString::number(running) + ".";
  ASSERT_EQ(fixtures::EntriesOf(dir.path()).size(), 2);
  ASSERT_TRUE(fixtures::EntriesOf(dir.path())[0].startsWith(live));
  ASSERT_TRUE(fixtures::EntriesOf(dir.path())[1].startsWith(stale));

  // This process has not saved into the folder yet: its first save there looks for leftovers.
  ASSERT_TRUE(SaveFileAtomically(settings, QByteArray("saved whole")));
  QStringList names = fixtures::EntriesOf(dir.path());
  ASSERT_EQ(names.size(), 2) << names.join(' ').toStdString();
  EXPECT_TRUE(names[0].startsWith(live)) << "the save of a running instance stays";
  EXPECT_EQ(names[1], "TORVA.CFG");

  Kill(std::exchange(runningChild.Pid, 0));
  EXPECT_EQ(RemoveStaleScratch(dir.path()), 1);
  EXPECT_EQ(fixtures::EntriesOf(dir.path()), QStringList{"TORVA.CFG"});
}

TEST(StaleScratch, OnlyEntriesOfTheScratchFormWhoseOwnerIsGoneAreRemoved) {
  QTemporaryDir dir;
  const QString dead = QString::number(EndedProcess());
  const QString living = QString::number(getppid());  // alive, and holding no lock
  const auto make = [&dir](const QString& name, bool folder) {
    if (folder) {
      QDir(dir.path()).mkpath(name + "/TEMP");
      std::ofstream((dir.filePath(name) + "/LIST.CNT").toStdString()) << "x";
    } else {
      std::ofstream(dir.filePath(name).toStdString()) << "x";
    }
  };
  const struct {
    QString name;
    bool folder;
    bool removed;
  } entries[] = {
      {".TORVA.CFG.part@" + dead + ".k3j2h1", false, true},
      {".out.export@" + dead + ".5F3A2B1C", true, true},
      {".writing@" + dead + ".5F3A2B1C", true, true},
      {".copy@" + dead + ".Ab12Cd", true, true},
      {".TORVA.CFG.part@" + living + ".k3j2h1", false, false},
      {".out.export@" + living + ".5F3A2B1C", true, false},
      {".TORVA.CFG.k3j2h1", false, false},               // no owner in the name
      {"TORVA.CFG.part@" + dead + ".k3j2h1", false, false},  // not hidden
      {".notes.draft@" + dead + ".k3j2h1", false, false},    // not a word of ours
      {".TORVA.CFG.part@" + dead + ".k3j2h1.bak", false, false},
  };
  QStringList kept;
  for (const auto& entry : entries) {
    make(entry.name, entry.folder);
    if (!entry.removed) kept << entry.name;
  }
  kept.sort();
  // A leftover of a dead owner that something still holds (a process of another name space).
  const QString held = ".held.part@" + dead + ".zz9";
  make(held, false);
  const TScratchLock lock(dir.filePath(held));
  ASSERT_TRUE(lock.Held());
  kept << held;
  kept.sort();

  EXPECT_EQ(RemoveStaleScratch(dir.path()), 4);
  EXPECT_EQ(fixtures::EntriesOf(dir.path()), kept);
}

// Nothing can be left in a folder this process has just made, so its first save does not look
// there; a folder that was there already is still swept at its first save.
TEST(StaleScratch, AFolderJustMadeIsNotSweptAndOneThatWasThereIs) {
  QTemporaryDir dir;
  const QString made = dir.filePath("made/inner"), found = dir.filePath("found");
  ASSERT_TRUE(QDir().mkpath(found));
  ASSERT_TRUE(MakeFolders(made));
  ASSERT_TRUE(MakeFolders(found));
  const QString stale = ".page.htm.part@" + QString::number(EndedProcess()) + ".k3j2h1";
  for (const QString& folder : {made, found}) {
    std::ofstream((folder + "/" + stale).toStdString()) << "x";
    ASSERT_TRUE(SaveFileAtomically(folder + "/page.htm", QByteArray("page")));
  }
  EXPECT_EQ(fixtures::EntriesOf(made), (QStringList{stale, "page.htm"}));
  EXPECT_EQ(fixtures::EntriesOf(found), QStringList{"page.htm"});
}

// The process id in the names is asked for once; a child made by fork after that still names its
// temporary files with its own id, or a sweep would take them for this process's.
TEST(StaleScratch, AChildProcessNamesItsTemporaryFilesWithItsOwnId) {
  QTemporaryDir dir;
  ASSERT_TRUE(SaveFileAtomically(dir.filePath("parent.cfg"), QByteArray("saved before the fork")));
  TChild child{StartSaveAndWait(dir.filePath("child.cfg"))};
  ASSERT_GT(child.Pid, 0);
  const QStringList names = fixtures::EntriesOf(dir.path());
  ASSERT_EQ(names.size(), 2);
  EXPECT_TRUE(names[0].startsWith(".child.cfg.part@" + QString::number(child.Pid) + ".")) << names[0].toStdString();
}

}  // namespace
