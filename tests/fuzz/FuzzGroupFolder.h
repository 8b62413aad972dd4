#pragma once
// A scratch folder for fuzz targets that feed whole data-group files to a reader: made once per
// process, its files replaced for every input.

#include "dataaccess/Data2005.h"
#include "foundation/StructureSettings.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TFuzzGroupFolder {
 public:
  TFuzzGroupFolder() {
    char pattern[] = "/tmp/torva-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    path_ = std::string(made) + "/";
    work_ = path_ + "work/";
    std::filesystem::create_directory(work_);
    SystemParam.WorkDir = work_;
  }
  ~TFuzzGroupFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TFuzzGroupFolder(const TFuzzGroupFolder&) = delete;
  TFuzzGroupFolder& operator=(const TFuzzGroupFolder&) = delete;

  const std::string& Path() const { return path_; }

  // Removes every file of the group (the work folder stays), so that an input meets no file of
  // the one before.
  void Clear() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path_, error))
      if (entry.is_regular_file(error)) std::filesystem::remove(entry.path(), error);
  }

  void Write(const std::string& name, const uint8_t* data, size_t size) const {
    std::ofstream out(path_ + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

 private:
  std::string path_;
  std::string work_;
};
