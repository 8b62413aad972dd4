#pragma once
// The one way the program replaces a file, so that a save never loses the previous file: what is
// written goes to a temporary file in the target's folder, which Commit flushes to the disk and
// renames over the target. Every write is checked in full: a full disk often takes part of a
// write without an error, and the file layers above the system calls let such a short write pass
// (Qt's save file, for one, reports success for a file cut short while it flushes its buffer).
//
// A process killed during a save leaves its temporary file behind. Such scratch entries (the
// temporary files here, and the folders in which the export and the data-group writer build a
// group) carry the id of the process that owns them in their names, and their owner holds a lock
// on each while it lives, so that what a dead process left can be told from what a running one
// works on and removed (RemoveStaleScratch).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

#include <sys/types.h>

namespace platform {

class TSaveBatch;

class TAtomicFile {
public:
  // Creates the temporary file beside `localPath` (a path in the file system's encoding; a
  // symbolic link is followed to the file it names). IsOpen is false when that fails.
  explicit TAtomicFile(const QString& localPath);
  // Without a successful Commit the temporary file is removed and the target stays as it was.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The system's error number of the first failure, 0 while there was none: ENOSPC when the
  // disk is full.
  int Error() const { return error_; }
  // Writes all `count` bytes at the position and moves past them. False when any of them could
  // not be written; the save has then failed, and Commit will say so.
  bool Write(const void* data, int64_t count);
  // Any position from 0 on; writing beyond the end fills the gap with zeros.
  bool Seek(int64_t position);
  int64_t Position() const { return position_; }
  int64_t Size() const { return size_; }
  // Flushes the file to the disk and renames it over the target. False when this, or any write
  // before it, failed; the target is then as it was and the temporary file is gone. Inside a
  // TSaveBatch of the calling thread the file joins the batch instead: flushed and renamed when
  // the batch finishes.
  bool Commit();

private:
  void Discard();
  bool Failed(int error);
  // Finds the disk of the temporary file once. False when it cannot.
  bool FindDisk();

  QByteArray target_;
  QByteArray temporary_;
  int fd_ = -1;
  int64_t position_ = 0;
  int64_t size_ = 0;
  bool failed_ = false;
  int error_ = 0;
  dev_t disk_ = 0;
  bool diskKnown_ = false;
};

// The saves of one job made durable together: a disk flush per file costs a job of many small
// files several times its processor time. While a batch lives on a thread, the files committed
// there stay written in full under their temporary names; Finish flushes the disks they are on
// once and only then renames them over their targets, in the order they were committed, and
// flushes the disks again for the renames. A batch that is not finished (the job failed on its
// way or threw) removes its temporary files, leaving every target as it was. A batch made while
// one lives on the thread joins it: the outer batch does the work.
class TSaveBatch {
public:
  TSaveBatch();
  ~TSaveBatch();
  TSaveBatch(const TSaveBatch&) = delete;
  TSaveBatch& operator=(const TSaveBatch&) = delete;

  // False when a flush or a rename failed: the job has then failed. When the first flush fails
  // no target is touched. The system's error number of the failure is Error.
  bool Finish();
  int Error() const { return error_; }

  // The file that holds what the calling thread's batch will save at `localPath`, or empty when
  // none is waiting there: what a job has written must read back as written before its batch
  // finishes.
  static QString Pending(const QString& localPath);
  // The same without a look-up on the disk, for a path that is no symbolic link: a save made
  // through a link waits under the name of the file the link names.
  static QString PendingUnderName(const QString& localPath);

  struct TState;  // the saves waiting, known to the saving code alone

  // While it lives, the calling thread's saves are made at once, outside its batch: for files
  // that are renamed or rewritten in place by name right after they are saved.
  class TSaveAtOnce {
  public:
    TSaveAtOnce();
    ~TSaveAtOnce();
    TSaveAtOnce(const TSaveAtOnce&) = delete;
    TSaveAtOnce& operator=(const TSaveAtOnce&) = delete;

  private:
    TState* batch_;
  };

private:
  TState* state_ = nullptr;  // null when joined to an outer batch
  int error_ = 0;
};

// Replaces the file at `localPath` with `bytes` through a TAtomicFile. False when the save failed;
// the previous file is then as it was.
bool SaveFileAtomically(const QString& localPath, QByteArrayView bytes);

// Makes the folder and every missing folder above it; false when it is not there afterwards. A
// folder made here needs no sweep for stale temporary files before the saves into it (nothing can
// be left in it), and a folder this process has made or swept lately is taken to be there without
// a look-up: a save that finds it gone after all fails with ENOENT, and a call after that makes it.
bool MakeFolders(const QString& localFolder);

// The name of a scratch entry of this process: stem + word + "@" + its process id + "." + tail,
// for a word of ScratchWords ("part" temporary files, "export" and "writing" folders where a group
// grows, "copy" folders where a group is copied).
QString ScratchName(const QString& stem, const QString& word, const QString& tail);

// Holds a lock on a scratch file or folder of this process while it lives: the sign, besides the
// process id in the name, that the entry is in use.
class TScratchLock {
public:
  TScratchLock() = default;
  explicit TScratchLock(const QString& localPath);
  ~TScratchLock();
  TScratchLock(TScratchLock&& other) noexcept;
  TScratchLock& operator=(TScratchLock&& other) noexcept;
  bool Held() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// Removes the scratch entries directly inside `localFolder` that no living process owns: only
// names of the scratch form, only when the process in the name is gone and nothing holds the
// entry's lock. The number of entries removed.
int RemoveStaleScratch(const QString& localFolder);

}  // namespace platform
