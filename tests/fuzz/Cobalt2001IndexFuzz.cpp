// Feeds arbitrary bytes to the converter of the 2001 newspaper: its article index, picture store,
// texts and index blocks. Input: the files in this order, each but the last preceded by its u16
// length.
#include "FuzzOldEdition.h"

#include "production/Cobalt2001.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return InitialiseOldEditionFuzz(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzOldEdition folder;
  folder.Run(data, size,
             {"IDX2001/MAIN.IDX", "DAT2001/TUBIAO.IDX", "DAT2001/TUBIAO.CNT", "DAT2001/MAIN.CNT", "IDX2001/INDEX.CNT"}, 2001, 7, TCobalt2001::Class);
  return 0;
}
