// The large sample archive (bench/LargeSample.h: a year of a daily paper, about 100,000 articles)
// published as a static web site with the program's own templates, beside reading the same items
// alone. Reported: pages per second, the files and bytes written, and the seconds of the whole run
// and of the reading alone. The site goes to a temporary folder (TORVA_SITE_FOLDER to choose one),
// which is removed afterwards.
#include "bench/LargeSample.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "render/ItemContent.h"
#include "webout/WebSite.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>

namespace {

using largesample::LargeArchive;

struct TInstalled {
  QTemporaryDir Work;
  bool Ok = false;
};

// The archive installed as the only group, its catalogue built, the edition's default settings.
TInstalled& Install() {
  static TInstalled installed = [] {
    TInstalled result;
    InitializeSettings();
    SetDefaultStartupSettings();
    SystemParam.WorkDir = AddPathDelimiter(platform::FromQString(result.Work.path()));
    SystemParam.PdfPageImages = 1;
    TDataGroupInfo group;
    const std::string folder = LargeArchive();
    if (CheckDataGroupFolder(folder, group.Header, group.FileMask, -1) != gckUsable) return result;
    group.Folder = folder;
    group.Name = platform::Gbk("样刊日报");
    group.Available = 1;
    InstalledGroups.Items = {group};
    BuildCatalogue(TInitDataOptions{SystemParam.WorkDir + "TORVA.DAT", 3, 9});
    result.Ok = true;
    return result;
  }();
  return installed;
}

uint64_t FolderBytes(const std::filesystem::path& folder, int64_t& files) {
  uint64_t bytes = 0;
  files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) {
      bytes += entry.file_size();
      ++files;
    }
  return bytes;
}

void PublishSite(benchmark::State& state) {
  if (!Install().Ok) {
    state.SkipWithError("no sample archive");
    return;
  }
  const QByteArray chosen = qgetenv("TORVA_SITE_FOLDER");
  QTemporaryDir temporary;
  const std::string target = chosen.isEmpty() ? temporary.path().toStdString() : chosen.toStdString();
  for (auto _ : state) {
    TWebSiteJob job;
    job.SetTargetPath(target);
    job.SetBaseAddress("http://127.0.0.1/torva2005/");
    int64_t pages = 0;
    job.OnCurrentFile = [&](const std::string&) { ++pages; };
    const auto start = std::chrono::steady_clock::now();
    job.Execute();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int64_t files = 0;
    const uint64_t bytes = FolderBytes(target, files);
    state.counters["seconds"] = seconds;
    state.counters["pages"] = double(pages);
    state.counters["pages_per_s"] = double(pages) / seconds;
    state.counters["files"] = double(files);
    state.counters["total_MB"] = double(bytes) / 1e6;
  }
}

// Every item of every kind read as a content page reads it, without writing anything.
void ReadItemsAlone(benchmark::State& state) {
  if (!Install().Ok || !SetCurrentGroup(InstalledGroups.Items.front().Header.GroupId)) {
    state.SkipWithError("no sample archive");
    return;
  }
  TDataServer* reader = CurrentDataServer();
  for (auto _ : state) {
    int64_t items = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < ItemKindCount; ++k)
      for (int32_t n = 0, count = reader->GetRecordCount(TArticleState(k)); n < count; ++n) {
        TShownItem item;
        if (LoadShownItem(TArticleState(k), n, nullptr, item)) ++items;
      }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["seconds"] = seconds;
    state.counters["items"] = double(items);
    state.counters["items_per_s"] = double(items) / seconds;
  }
}

}  // namespace

BENCHMARK(ReadItemsAlone)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(PublishSite)->Iterations(1)->Unit(benchmark::kSecond);

// Writing the sample archive and the site's pictures needs the application's fonts.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
