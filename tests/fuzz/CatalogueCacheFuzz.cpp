// Feeds arbitrary bytes to the catalogue cache reader. The harness writes a valid header block (this
// program's header, the default group switches, no groups: it fits an empty group list) and then
// one block per piece of the input, the pieces separated by "||", so that the fuzzer reaches the
// glyph, tree and list records without having to forge the block codec. A file the reader accepts
// is written back, read and written again: both writes must give the same bytes.
#include "FuzzGroupFolder.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/CatalogueCache.h"
#include "dataaccess/DataInfo.h"
#include "foundation/Compress.h"
#include "foundation/MyStreams.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void AddBlock(TBufferStream& file, const uint8_t* data, size_t size) {
  TBufferStream payload(1, std::make_shared<std::vector<uint8_t>>(data, data + size));
  if (!WriteContentBlock(file, nullptr, payload)) __builtin_trap();
}

std::string FileBytes(const std::string& name) {
  const std::vector<uint8_t> bytes = LoadFileBytes(name, btNone);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static const TFuzzGroupFolder folder;

  TBufferStream file;
  TBufferStream header;
  WriteFileHeader(header, ProgramFileHeader);
  header.WriteU8(InstalledGroups.ListGroupNames);
  header.WriteU8(InstalledGroups.CheckDateOverlap);
  header.WriteU8(InstalledGroups.DescendingYears);
  if (!WriteContentBlock(file, nullptr, header)) __builtin_trap();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0;;) {
    const size_t end = std::min(input.find("||", at), input.size());
    AddBlock(file, data + at, end - at);
    if (end == input.size()) break;
    at = end + 2;
  }
  const std::string cache = folder.Path() + "TORVA.DAT";
  if (!file.SaveToFile(cache, btNone)) __builtin_trap();

  if (LoadCatalogueCache(cache, gyLanMu)) {
    const std::string once = folder.Path() + "ONCE.DAT";
    const std::string twice = folder.Path() + "TWICE.DAT";
    if (!SaveCatalogueCache(once, {}, gyLanMu)) __builtin_trap();
    ClearCatalogueFields({});
    if (!LoadCatalogueCache(once, gyLanMu) ||
        !SaveCatalogueCache(twice, {}, gyLanMu) || FileBytes(once) != FileBytes(twice))
      __builtin_trap();
  }
  ClearCatalogueFields({});
  for (auto& fonts : CatalogueGlyphs) fonts.clear();
  return 0;
}
