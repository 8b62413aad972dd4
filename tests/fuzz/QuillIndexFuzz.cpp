// Feeds arbitrary bytes to the converter of the magazine disk: its article index, glyph file,
// picture store, column lists, strings and texts. Input: the files in this order, each but the last
// preceded by its u16 length.
#include "FuzzOldEdition.h"

#include "production/QuillUpgrader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return InitialiseOldEditionFuzz(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzOldEdition folder;
  folder.Run(data, size,
             {"MAIN.IDX", "FONT.DAT", "DISK2/CHATU.IDX", "DISK2/CHATU.CNT", "LANMU.SI", "栏目列表.TXT", "GAIYAO.CNT", "DISK2/MAIN.CNT"}, 2, 3, TQuillUpgrader::Class);
  return 0;
}
