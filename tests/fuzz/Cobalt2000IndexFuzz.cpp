// Feeds arbitrary bytes to the converter of the 1999-2000 newspaper: its article index, glyph file,
// picture store and texts. Input: the files in this order, each but the last preceded by its u16
// length.
#include "FuzzOldEdition.h"

#include "production/Cobalt2000.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return InitialiseOldEditionFuzz(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzOldEdition folder;
  folder.Run(data, size,
             {"MAIN.IDX", "FONT.DAT", "DATA.IDX", "DATA.CNT", "MAIN.CNT"}, 2000, 7, TCobalt2000::Class);
  return 0;
}
