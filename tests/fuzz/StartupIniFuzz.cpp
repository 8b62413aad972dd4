// Feeds arbitrary bytes as the edition resource and as TORVA.INI to the start-up's readers of
// them: every value is split, numbered and looked up, and nothing may crash or overflow.
#include "dataaccess/StartupConfig.h"
#include "foundation/Compress.h"
#include "foundation/GbkIniFile.h"
#include "foundation/StructureTables.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetSummaryItemTable();
  ResetItemKindTable();
  EditionFeatures = DefaultEditionFeatures();
  ProgramFileHeader = kBuiltInFileHeader;
  SetDefaultStartupSettings();
  ProgramDir = "/nonexistent/";

  TGbkIniFile ini;
  ini.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  bool pdfReaderCheck = true;
  ReadEditionSettings(ini, pdfReaderCheck);
  ReadProgramSettings(ini);
  DropMissingMusic();
  for (const auto& row : SummaryItemTable)
    if (row.ColumnWidth < 0) __builtin_trap();
  return 0;
}
