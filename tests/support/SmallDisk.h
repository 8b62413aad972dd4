#pragma once
// A small file system of its own (a tmpfs), mounted in a scratch folder for as long as the object
// lives, which a test fills up to see what a full disk does. Mounting needs the right to mount (root
// in CI); where it is refused, Mounted is false and Reason says why, for the test's skip message.

#include "support/GroupFixtures.h"

#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixtures {

class TSmallDisk {
public:
  explicit TSmallDisk(int64_t bytes) : path_(scratch_.Path() + "disk") {
    if (geteuid() != 0) {
      reason_ = "mounting a small file system needs root";
      return;
    }
    ::mkdir(path_.c_str(), 0700);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      reason_ = std::string("a small file system cannot be mounted here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~TSmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }
  // Where it is mounted, without a trailing "/".
  const std::string& Path() const { return path_; }

  // Takes all but `left` bytes of the free space with a file of its own.
  void FillLeaving(int64_t left) {
    const int64_t free = QStorageInfo(QString::fromStdString(path_)).bytesAvailable();
    std::ofstream(FillerPath(), std::ios::binary) << std::string(size_t(std::max<int64_t>(free - left, 0)), 'f');
  }
  // Gives the filler's space back.
  void MakeRoom() { ::unlink(FillerPath().c_str()); }

private:
  std::string FillerPath() const { return path_ + "/.filler"; }

  TScratchFolder scratch_;
  std::string path_;
  std::string reason_;
  bool mounted_ = false;
};

}  // namespace fixtures
