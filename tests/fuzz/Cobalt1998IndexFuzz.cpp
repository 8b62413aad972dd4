// Feeds arbitrary bytes to the converter of the 1997-1998 newspaper: its article index, inverted
// texts and day-folder pictures. Input: the files in this order, each but the last preceded by its
// u16 length.
#include "FuzzOldEdition.h"

#include "production/Cobalt1998.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return InitialiseOldEditionFuzz(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzOldEdition folder;
  folder.Run(data, size,
             {"MAIN.IDX", "MAIN.CNT", "9812/981225/8C25A01.T01", "9812/981225/8C25B01.B01"}, 1998, 7, TCobalt1998::Class);
  return 0;
}
