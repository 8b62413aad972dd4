#pragma once
// Shared by the fuzz targets of the old-edition converters: the input is cut into the edition's
// files (each but the last preceded by its u16 length), written into a scratch folder, and the
// edition's converter reads every article with its pictures and tables into a new group that is
// never finished.

#include "production/ConvertBase.h"

#include "foundation/StructureSettings.h"

#include <QGuiApplication>

#include <sched.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TFuzzOldEdition {
 public:
  TFuzzOldEdition() {
    // Every input writes a dozen files and folders and removes them again: in memory where the
    // system offers a file system there, which is many times faster than a disk.
    std::error_code error;
    std::string pattern = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm/torva-old-fuzz-XXXXXX"
                                                                           : "/tmp/torva-old-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    root_ = std::string(made) + "/";
    std::filesystem::create_directories(root_ + "work");
    SystemParam.WorkDir = root_ + "work/";
  }
  ~TFuzzOldEdition() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

  // Writes the files (UTF-8 names relative to the source folder) from the input and converts them.
  void Run(const uint8_t* data, size_t size, const std::vector<std::string>& files, uint16_t edition,
           TKindSet kinds, const TUpgraderClass& cls) {
    std::error_code error;
    std::filesystem::remove_all(root_ + "source", error);
    std::filesystem::remove_all(root_ + "output", error);
    for (size_t k = 0; k < files.size(); ++k) {
      size_t length = size;
      if (k + 1 < files.size()) {
        length = size >= 2 ? size_t(data[0] | data[1] << 8) : 0;
        data += size >= 2 ? 2 : size;
        size -= size >= 2 ? 2 : size;
        if (length > size) length = size;
      }
      const std::filesystem::path path = std::filesystem::path(root_ + "source") / files[k];
      std::filesystem::create_directories(path.parent_path(), error);
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(length));
      data += length;
      size -= length;
    }
    // The group is never finished: neither compression nor dictionaries are of use here.
    TGroupProperties properties;
    properties.Compress = 0;
    properties.MakeDictionary = 0;
    auto upgrader =
        cls.Create(edition, kinds, &properties, root_ + "source/", root_ + "output/", TakeMakerSettings());
    if (!upgrader) return;
    const int32_t articles = upgrader->GetItemCount(0);
    for (int32_t i = 0; i < articles && i < 64; ++i) upgrader->ConvertArticle(i);
  }

 private:
  std::string root_;
};

inline int InitialiseOldEditionFuzz(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // One core, as the fuzz script runs a target per core: the writer then starts the fewest
  // encoder threads for every input.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu() >= 0 ? sched_getcpu() : 0, &one);
  sched_setaffinity(0, sizeof one, &one);
  // Never destroyed: tearing the application down in the exit handlers crashes inside Qt.
  new QGuiApplication(*argc, *argv);
  SetDefaultSystemParam(SystemParam);
  return 0;
}
