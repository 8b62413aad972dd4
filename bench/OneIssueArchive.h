// One issue of the sample daily for the item benchmarks: written once into a folder, then installed
// as the only data group and made current on the calling thread.
#pragma once

#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "foundation/StructureSettings.h"
#include "tools/SampleArchive.h"

#include <cstdio>
#include <string>

namespace oneissue {

// Writes one issue whose articles hold about articleBytes of text each; false, with the reason on
// stderr, when it cannot be written.
inline bool WriteArchive(const std::string& folder, size_t articleBytes) {
  samples::TArchivePlan plan = samples::SmallArchive();
  plan.Issues = 1;
  plan.ArticleBytes = articleBytes;
  samples::TArchiveCounts counts;
  std::string error;
  if (samples::WriteSampleArchive(folder, plan, samples::LoadFortunePassages(), counts, error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

// Installs the group in folder as the only one, with fresh settings, the work folder and a catalogue
// built there, and makes it current; false when it cannot be opened.
inline bool InstallArchive(const std::string& folder, const std::string& work) {
  InitializeSettings();
  SystemParam.WorkDir = work;
  TDataGroupInfo group;
  // The sample is written alike every time, so an entry with its id may be installed already; it
  // is replaced here all the same.
  const int check = CheckDataGroupFolder(folder, group.Header, group.FileMask, -1);
  if (check != gckUsable && check != gckInstalled && check != gckInUse) return false;
  group.Folder = folder;
  group.Available = 1;
  InstalledGroups.Items = {group};
  BuildCatalogue(TInitDataOptions{work + "TORVA.DAT", 3, 9});
  return SetCurrentGroup(group.Header.GroupId);
}

}  // namespace oneissue
