// Feeds arbitrary bytes to the 2003 reader as a group's LIST.CNT and TREE.IDX and asks for every
// value list and tree. Input: u32 length n of the list file, n bytes of it, then the tree file.
#include "FuzzGroupFolder.h"
#include "tests/support/ReadEverything.h"

#include "dataaccess/Data2003.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TFuzzGroupFolder folder;
  if (size < 4) return 0;
  const size_t length = data[0] | data[1] << 8 | data[2] << 16 | size_t(data[3]) << 24;
  data += 4;
  size -= 4;
  const size_t listSize = length < size ? length : size;
  folder.Clear();
  folder.Write("LIST.CNT", data, listSize);
  folder.Write(TData2003::TreeFileName(), data + listSize, size - listSize);
  TData2003 reader;
  reader.Open(folder.Path());
  ReadEverything(reader);
  return 0;
}
