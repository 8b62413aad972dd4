#pragma once
// A file system of its own, a few hundred kilobytes large (tmpfs), mounted on a scratch folder
// while it lives, so that a test can fill a disk and see what a writer does then. Mounting needs the
// right to mount; where it is missing Mounted() is false and Why() says so, for the test to skip.

#include "support/GroupFixtures.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>

namespace webouttest {

class TSmallDisk {
 public:
  explicit TSmallDisk(int kilobytes) {
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (mount("tmpfs", folder_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
      mounted_ = true;
    else
      why_ = std::string("no small file system can be mounted here (") + std::strerror(errno) + ")";
  }
  ~TSmallDisk() {
    if (mounted_) umount2(folder_.Path().c_str(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  // The mount point, with a trailing separator.
  std::string Path() const { return folder_.Path(); }

  // Takes all the room but `leftBytes` with a file of its own; Free gives the room back.
  void Fill(size_t leftBytes) {
    std::ofstream filler(Path() + ".filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) filler.flush();
    filler.close();
    const uintmax_t size = std::filesystem::file_size(Path() + ".filler");
    const uintmax_t left = (leftBytes + 4095) / 4096 * 4096;
    std::filesystem::resize_file(Path() + ".filler", size > left ? size - left : 0);
  }
  void Free() { std::filesystem::remove(Path() + ".filler"); }

 private:
  fixtures::TScratchFolder folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace webouttest
