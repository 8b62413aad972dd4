// Building the catalogue at start-up: generated groups of 10,000 articles each (a year of a daily
// in groups of 36 days, about eleven index entries per article), merged from the groups and written
// to the cache, and read back from the cache by the next start. Reported per build, for ten groups
// and, from the cache, for a hundred (the argument).
#include "dataaccess/Catalogue.h"
#include "dataaccess/CatalogueCache.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"

#include "support/CatalogueFixture.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kArticlesPerGroup = 10000;

// The groups, written once for the whole run, and a program folder for the cache.
struct TInstalledArchive {
  std::vector<std::unique_ptr<fixtures::TScratchFolder>> folders;
  fixtures::TScratchFolder program;
  TDataGroupList groups;

  explicit TInstalledArchive(int count) {
    for (int i = 0; i < count; ++i) {
      const fixtures::TGroup2005Builder builder = fixtures::GeneratedCatalogueGroup(i, kArticlesPerGroup);
      folders.push_back(std::make_unique<fixtures::TScratchFolder>());
      builder.WriteTo(*folders.back());
      TDataGroupInfo group;
      const fixtures::THeaderFields& h = builder.Header();
      group.Header = {h.FormatYear, h.MinorVersion, h.UnitCode, h.ProductCode, h.GroupId};
      group.Available = 1;
      group.Name = "group" + std::to_string(i);
      group.Folder = folders.back()->Path();
      groups.Items.push_back(group);
    }
  }

  TInitDataOptions Options() const { return {program.Path() + "TORVA.DAT", 3, 9}; }
  void RemoveCache() const { QFile::remove(QString::fromStdString(Options().CacheFileName)); }
};

// The archive of `count` groups, made at its first use.
const TInstalledArchive& Archive(int64_t count) {
  static std::map<int64_t, std::unique_ptr<TInstalledArchive>> archives;
  std::unique_ptr<TInstalledArchive>& archive = archives[count];
  if (!archive) archive = std::make_unique<TInstalledArchive>(int(count));
  return *archive;
}

void Report(benchmark::State& state) {
  int64_t values = 0;
  for (const auto& list : CatalogueValueLists)
    if (list) values += static_cast<int64_t>(list->size());
  state.counters["values"] = static_cast<double>(values);
}

void BuildFromTheGroups(benchmark::State& state) {
  const TInstalledArchive& archive = Archive(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    archive.RemoveCache();
    InstalledGroups = archive.groups;
    state.ResumeTiming();
    BuildCatalogue(archive.Options());
  }
  Report(state);
}

void BuildFromTheCache(benchmark::State& state) {
  const TInstalledArchive& archive = Archive(state.range(0));
  InstalledGroups = archive.groups;
  archive.RemoveCache();
  BuildCatalogue(archive.Options());
  for (auto _ : state) {
    InstalledGroups = archive.groups;
    BuildCatalogue(archive.Options());
  }
  Report(state);
}

void ReadTheCacheOnly(benchmark::State& state) {
  const TInstalledArchive& archive = Archive(state.range(0));
  InstalledGroups = archive.groups;
  archive.RemoveCache();
  BuildCatalogue(archive.Options());
  for (auto _ : state) {
    ClearCatalogueFields({});
    benchmark::DoNotOptimize(LoadCatalogueCache(archive.Options().CacheFileName, 9));
  }
  Report(state);
}

void WriteTheCacheOnly(benchmark::State& state) {
  const TInstalledArchive& archive = Archive(state.range(0));
  InstalledGroups = archive.groups;
  archive.RemoveCache();
  BuildCatalogue(archive.Options());
  TDataTagList tags;
  for (const TDataGroupInfo& group : archive.groups.Items) tags.push_back({group.Name, group.Header.GroupId});
  for (auto _ : state)
    benchmark::DoNotOptimize(SaveCatalogueCache(archive.Options().CacheFileName, tags, 9));
  state.counters["bytes"] = static_cast<double>(QFile(QString::fromStdString(archive.Options().CacheFileName)).size());
}

}  // namespace

BENCHMARK(BuildFromTheGroups)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BuildFromTheCache)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadTheCacheOnly)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteTheCacheOnly)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
