// torva_sample small|large FOLDER: writes a sample archive (one data group) into FOLDER from the
// Chinese texts of the fortunes-zh package.
#include "tools/SampleArchive.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Passed to WriteSampleArchive as its progress callback; it writes to stderr, so stdout carries
// just the closing summary.
void ShowProgress(int issue, int issues) {
  // Being static, the terminal check runs on the first call and its answer is kept for later ones.
  static const bool terminal = isatty(fileno(stderr)) != 0;
  std::fputs(samples::ProgressText(issue, issues, terminal).c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // The count is tested first, so argv[1] is not compared unless both arguments are present.
  if (argc != 3 || (std::strcmp(argv[1], "small") != 0 && std::strcmp(argv[1], "large") != 0)) {
    std::fprintf(stderr, "usage: %s small|large FOLDER\n", argv[0]);
    return 2;
  }
  // Pictures and page files are drawn without a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Must come after the platform variable is set, because Qt chooses its platform plugin in this
  // constructor.
  QGuiApplication app(argc, argv);
  std::vector<samples::TPassage> passages = samples::LoadFortunePassages();
  if (passages.empty()) {
    std::fprintf(stderr, "no sample text: install the package fortunes-zh (scripts/setup does)\n");
    return 1;
  }
  const bool large = std::strcmp(argv[1], "large") == 0;
  samples::TArchiveCounts counts;
  std::string error;
  // The passages are moved from here, so don't read them afterwards.
  if (!samples::WriteSampleArchive(argv[2], large ? samples::LargeArchive() : samples::SmallArchive(),
                                   std::move(passages), counts, error, &ShowProgress)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Megabytes are decimal: 2,500,000 bytes print as 2.5.
  std::printf("%d articles, %d pictures, %d tables, %d adverts, %d pages, %.1f MB of text in %s\n",
              counts.Articles, counts.Pictures, counts.Tables, counts.Adverts, counts.Pages,
              double(counts.TextBytes) / 1e6, argv[2]);
  return 0;
}
