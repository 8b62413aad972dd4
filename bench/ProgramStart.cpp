// From process start to the reading window painted: the program is started as a process with
// TORVA_QUIT_WHEN_PAINTED=1, which ends it right after the window's first paint, and timed from
// the fork to its exit; its peak resident memory comes from the kernel's account of the child.
// Two archives: the sample archive (one group, 240 articles), and ten generated groups of 10,000
// articles each with the catalogue cache that the first start writes. Offscreen, so that no
// display is needed.
//
// Each archive gets a program folder of its own, with a copy of the program (its folder is where
// it reads TORVA.INI and keeps TORVA.DAT) and a TORVA.INI that lists the groups.
//
// With its front page (TORVA_QUIT_WHEN_PAINTED=2) the program reports the steady clock when the
// page has loaded, when its 阅读 command is given and when the reading window has painted: the
// way from the fork to the front page, and from the command to the painted window, are timed apart.
#include "dataaccess/DataInfo.h"
#include "foundation/ParamFiles.h"
#include "tools/SampleArchive.h"

#include "support/CatalogueFixture.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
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

// One run of the program: seconds from fork to exit, the child's peak memory in kilobytes, and the
// steady-clock times (nanoseconds) of the steps it reported, by name.
struct TRun {
  std::chrono::steady_clock::time_point Forked;
  double Seconds = 0;
  long PeakKb = 0;
  std::map<std::string, long long> Steps;

  double SecondsBetween(long long from, long long to) const { return static_cast<double>(to - from) * 1e-9; }
  double SecondsTo(const std::string& step) const {
    const long long forked = std::chrono::nanoseconds(Forked.time_since_epoch()).count();
    return SecondsBetween(forked, Steps.at(step));
  }
};

bool RunOnce(const TProgramFolder& folder, const char* mode, TRun& run) {
  const std::string program = folder.program.Path() + "torva";
  int output[2];
  if (pipe(output) != 0) return false;
  run.Forked = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(output[1]);
    setenv("TORVA_QUIT_WHEN_PAINTED", mode, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output[1]);
  run.Steps.clear();
  if (FILE* lines = fdopen(output[0], "r")) {
    char step[32];
    long long at = 0;
    while (std::fscanf(lines, "%31s %lld", step, &at) == 2) run.Steps[step] = at;
    std::fclose(lines);
  } else {
    close(output[0]);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return false;
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.Forked).count();
  run.PeakKb = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Times each run by `measure`; a run that fails, or lacks a step the measure reads, ends the benchmark.
template <typename TMeasure>
void Measure(benchmark::State& state, const TProgramFolder& folder, const char* mode, TMeasure measure) {
  TRun run;
  auto timed = [&]() -> std::optional<double> {
    if (!RunOnce(folder, mode, run)) return std::nullopt;
    try {
      return measure(run);
    } catch (const std::out_of_range&) {
      return std::nullopt;
    }
  };
  if (!timed()) state.SkipWithError("the program did not start and end cleanly");  // warms the caches
  for (auto _ : state) {
    const std::optional<double> seconds = timed();
    if (!seconds) {
      state.SkipWithError("the program did not start and end cleanly");
      break;
    }
    state.SetIterationTime(*seconds);
  }
  state.counters["peak_MB"] = static_cast<double>(run.PeakKb) / 1024.0;
}

double WholeRun(const TRun& run) { return run.Seconds; }

void SampleArchiveToPaintedWindow(benchmark::State& state) { Measure(state, SampleProgram(), "1", WholeRun); }
void TenGroupsWithCacheToPaintedWindow(benchmark::State& state) { Measure(state, TenGroupsProgram(), "1", WholeRun); }
void SampleArchiveStartToFrontPage(benchmark::State& state) {
  Measure(state, SampleProgram(), "2", [](const TRun& run) { return run.SecondsTo("front"); });
}
void SampleArchiveReadCommandToPaintedWindow(benchmark::State& state) {
  Measure(state, SampleProgram(), "2",
          [](const TRun& run) { return run.SecondsBetween(run.Steps.at("read"), run.Steps.at("painted")); });
}

BENCHMARK(SampleArchiveToPaintedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(TenGroupsWithCacheToPaintedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(SampleArchiveStartToFrontPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(SampleArchiveReadCommandToPaintedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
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
