// Feeds arbitrary bytes to the 2004 reader as one kind's index file and the content file (or the
// volume) its first record names, and reads every record of the kind with its property block,
// content, pictures, page files and thumbnails (also those made from the item: tables are drawn
// by the renderer's painter). Input: u8 kind, u32 length n of the index file, n bytes of it, then
// the content file.
#include "FuzzGroupFolder.h"
#include "tests/support/ReadEverything.h"

#include "dataaccess/Data2004.h"
#include "foundation/Tools.h"
#include "render/TableThumbnail.h"

#include <QGuiApplication>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// Where a record keeps the number of its volume (pictures and page images), and the record sizes.
constexpr std::array<int, 5> kVolumeOffsets = {-1, 27, -1, -1, 2};
constexpr std::array<size_t, 5> kRecordSizes = {38, 75, 76, 46, 55};
constexpr size_t kFirstRecord = 24;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: tearing the application down in the exit handlers crashes inside Qt.
  new QGuiApplication(*argc, *argv);
  SetDefaultSystemParam(SystemParam);
  InstallTableThumbnailPainter();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TFuzzGroupFolder folder;
  if (size < 5) return 0;
  const int kind = data[0] % ItemKindCount;
  const size_t length = data[1] | data[2] << 8 | data[3] << 16 | size_t(data[4]) << 24;
  data += 5;
  size -= 5;
  const size_t indexSize = length < size ? length : size;
  int volume = 0;
  const int at = kVolumeOffsets[kind];
  if (at >= 0 && indexSize >= kFirstRecord + kRecordSizes[kind])
    volume = data[kFirstRecord + at] | data[kFirstRecord + at + 1] << 8;
  folder.Clear();
  folder.Write(TData2004::FileNamePattern(3 * kind), data, indexSize);
  folder.Write(FormatReplace(TData2004::FileNamePattern(3 * kind + 1), {int64_t{volume}}, ' ', '0'),
               data + indexSize, size - indexSize);
  TData2004 reader;
  reader.Open(folder.Path());
  ReadEverything(reader);
  return 0;
}
