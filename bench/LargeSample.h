#pragma once
// The large sample archive that the full-text benchmarks share (a generated year of a daily
// paper: about 100,000 articles), the phrases they look for and how they report times.
//
// The archive is written once into $TORVA_SAMPLE_LARGE (default: torva-sample-large in the
// temporary folder) and reused by later runs. Writing it draws tables and glyphs, which needs the
// application object (QGuiApplication) to exist.

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/InitData.h"
#include "tools/SampleArchive.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace largesample {

inline std::string ArchiveFolder() {
  const char* folder = std::getenv("TORVA_SAMPLE_LARGE");
  if (folder && *folder) return std::string(folder) + "/";
  return QDir::tempPath().toStdString() + "/torva-sample-large/";
}

// The archive's folder, written first when it holds no group.
inline const std::string& LargeArchive() {
  static const std::string folder = [] {
    const std::string path = ArchiveFolder();
    if (!std::filesystem::exists(path + "LIST.CNT")) {
      std::fprintf(stderr, "writing the large sample archive into %s\n", path.c_str());
      samples::TArchiveCounts counts;
      std::string error;
      if (!samples::WriteSampleArchive(path, samples::LargeArchive(), samples::LoadFortunePassages(),
                                       counts, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return path;
  }();
  return folder;
}

// The archive as the one installed group, its catalogue built through a cache file of the given
// name in the temporary folder; once per run. Returns the group's id.
inline int32_t InstallLargeArchive(const std::string& cacheName) {
  static const int32_t id = [&cacheName] {
    TDataGroupInfo group;
    group.Folder = LargeArchive();
    group.Name = "large";
    CheckDataGroupFolder(group.Folder, group.Header, group.FileMask, -1);
    group.Available = 1;
    group.InUse = 1;
    InstalledGroups.Items = {group};
    TInitDataOptions options;
    options.CacheFileName = QDir::tempPath().toStdString() + "/" + cacheName;
    BuildCatalogue(options);
    return group.Header.GroupId;
  }();
  return id;
}

// A GB2312 Chinese character (not a symbol) at byte i.
inline bool IsHanzi(const std::string& text, size_t i) {
  return i + 1 < text.size() && static_cast<uint8_t>(text[i]) >= 0xB0 &&
         static_cast<uint8_t>(text[i]) <= 0xF7 && static_cast<uint8_t>(text[i + 1]) >= 0xA1;
}

// The byte offsets at which the characters of a GBK text start (a byte of 0x81 or more leads a
// two-byte character; a lone lead byte at the end is a character of its own).
inline std::vector<size_t> CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += static_cast<uint8_t>(text[i]) >= 0x81 ? 2 : 1) starts.push_back(i);
  return starts;
}

// Runs of 2 to 4 whole Chinese characters (the lengths in turn) from the bodies of randomly chosen
// articles, each cut at character starts, so that every one stands in the archive.
inline std::vector<std::string> SamplePhrases(TDataServer& reader, size_t count, uint32_t seed = 20240517) {
  std::mt19937 random(seed);
  const int32_t articles = reader.GetRecordCount(asArticle);
  std::vector<std::string> phrases;
  TContentSections content;
  while (phrases.size() < count && articles > 0) {
    if (!reader.LoadArticleContent(int32_t(random() % uint32_t(articles)), content, nullptr)) break;
    std::vector<std::string> texts;
    for (const auto& item : content[1])
      if (const auto* paragraph = item.Record<TParagraphSection>()) texts.push_back(paragraph->Text);
    for (auto& list : content) ClearSectionList(list);
    if (texts.empty()) continue;
    const std::string& text = texts[random() % texts.size()];
    const std::vector<size_t> starts = CharacterStarts(text);
    const size_t characters = 2 + phrases.size() % 3;
    for (int attempt = 0; attempt < 20 && !starts.empty(); ++attempt) {
      const size_t at = starts[random() % starts.size()];
      size_t end = at;
      while (end < at + 2 * characters && IsHanzi(text, end)) end += 2;
      if (end == at + 2 * characters) {
        phrases.push_back(text.substr(at, end - at));
        break;
      }
    }
  }
  return phrases;
}

inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

}  // namespace largesample
