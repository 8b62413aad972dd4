// Feeds arbitrary bytes to the converter of the newspaper from 2002: its article index, picture
// store, list files, texts and index blocks. Input: the files in this order, each but the last
// preceded by its u16 length.
#include "FuzzOldEdition.h"

#include "production/Cobalt2002.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return InitialiseOldEditionFuzz(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzOldEdition folder;
  folder.Run(data, size,
             {"IDX2002/MAIN.IDX", "DAT2002/TUBIAO.IDX", "DAT2002/TUBIAO.CNT", "IDX2002/FENLEI.SI", "IDX2002/LANMU.SI", "DAT2002/MAIN.CNT", "IDX2002/INDEX.CNT"}, 2002, 7, TCobalt2002::Class);
  return 0;
}
