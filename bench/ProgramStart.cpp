// From process start to the reading window painted: the program is started as a process with
// TORVA_QUIT_WHEN_PAINTED=1, which ends it right after the window's first paint, and timed from
// the fork to its exit; its peak resident memory comes from the kernel's account of the child.
// Two archives: the sample archive (one group, 240 articles), and ten generated groups of 10,000
// articles each with the catalogue cache that the first start writes. Offscreen, so that no
// display is needed.
//
// Each archive gets a program folder of its own, with a copy of the program (its folder is where
// it reads TORVA.INI and keeps TORVA.DAT) and a TORVA.INI that lists the groups.
#include "dataaccess/DataInfo.h"
#include "foundation/ParamFiles.h"
#include "tools/SampleArchive.h"

#include "support/CatalogueFixture.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct TProgramFolder {
  fixtures::TScratchFolder program;
  std::vector<std::unique_ptr<fixtures::TScratchFolder>> groups;

  // The program copied in, and the groups listed in its TORVA.INI.
  void Install() {
    const QString copy = QString::fromStdString(program.Path() + "torva");
    QFile::remove(copy);
    if (!QFile::copy(TORVA_PROGRAM, copy)) std::abort();
    TDataGroupListRecord list;
    for (size_t i = 0; i < groups.size(); ++i) list.Groups.push_back({groups[i]->Path(), "group" + std::to_string(i), 1});
    if (!SaveDataGroupList(program.Path() + "TORVA.INI", list)) std::abort();
  }
};

// Written on first use; removed with their folders when the benchmark program ends.
const TProgramFolder& SampleProgram() {
  static TProgramFolder folder;
  if (folder.groups.empty()) {
    folder.groups.push_back(std::make_unique<fixtures::TScratchFolder>());
    samples::TArchiveCounts counts;
    std::string error;
    if (!samples::WriteSampleArchive(folder.groups[0]->Path(), samples::SmallArchive(), samples::LoadFortunePassages(),
                                     counts, error))
      std::abort();
    folder.Install();
  }
  return folder;
}

const TProgramFolder& TenGroupsProgram() {
  static TProgramFolder folder;
  if (folder.groups.empty()) {
    for (int i = 0; i < 10; ++i) {
      folder.groups.push_back(std::make_unique<fixtures::TScratchFolder>());
      fixtures::GeneratedCatalogueGroup(i, 10000).WriteTo(*folder.groups.back());
    }
    folder.Install();
  }
  return folder;
}

// Runs the program once; seconds from fork to exit and the child's peak memory in kilobytes.
bool RunOnce(const TProgramFolder& folder, double& seconds, long& peakKb) {
  const std::string program = folder.program.Path() + "torva";
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setenv("TORVA_QUIT_WHEN_PAINTED", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return false;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  peakKb = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Measure(benchmark::State& state, const TProgramFolder& folder) {
  double seconds = 0;
  long peakKb = 0;
  if (!RunOnce(folder, seconds, peakKb)) state.SkipWithError("the program did not start and end cleanly");
  for (auto _ : state) {
    if (!RunOnce(folder, seconds, peakKb)) {
      state.SkipWithError("the program did not start and end cleanly");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}

void SampleArchiveToPaintedWindow(benchmark::State& state) { Measure(state, SampleProgram()); }
void TenGroupsWithCacheToPaintedWindow(benchmark::State& state) { Measure(state, TenGroupsProgram()); }

BENCHMARK(SampleArchiveToPaintedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(TenGroupsWithCacheToPaintedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // Writing the sample draws its pictures, which needs the application object.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
