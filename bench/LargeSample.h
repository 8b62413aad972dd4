#pragma once
// The large sample archive that the benchmarks share: a generated year of a daily paper (about
// 100,000 articles), written once into $TORVA_SAMPLE_LARGE (default: torva-sample-large in the
// temporary folder) and reused by later runs. Writing it draws tables and glyphs, which needs the
// application object (QGuiApplication) to exist.

#include "tools/SampleArchive.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string LargeSampleFolder() {
  const char* folder = std::getenv("TORVA_SAMPLE_LARGE");
  if (folder && *folder) return std::string(folder) + "/";
  return QDir::tempPath().toStdString() + "/torva-sample-large/";
}

// The archive's folder, written first when it holds no group yet.
inline const std::string& LargeArchive() {
  static const std::string folder = [] {
    const std::string path = LargeSampleFolder();
    if (!std::filesystem::exists(path + "LIST.CNT")) {
      std::fprintf(stderr, "writing the large sample archive into %s\n", path.c_str());
      samples::TArchiveCounts counts;
      std::string error;
      if (!samples::WriteSampleArchive(path, samples::LargeArchive(), samples::LoadFortunePassages(), counts,
                                       error))
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return path;
  }();
  return folder;
}
