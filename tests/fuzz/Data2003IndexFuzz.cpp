// Feeds arbitrary bytes to the 2003 reader as one kind's index file and the content file (or the
// volume) its first record names, and reads every record with its property block, content,
// pictures, page files and thumbnails (tables drawn by the renderer's painter); pictures and tables
// share their files, and pages compute their article lists. Input: u8 kind, u32 length n of the
// index file, n bytes of it, then the content file.
#include "FuzzGroupFolder.h"
#include "tests/support/ReadEverything.h"

#include "dataaccess/Data2003.h"
#include "foundation/Tools.h"
#include "render/TableThumbnail.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t kFirstRecord = 16;
constexpr size_t kPageVolumeOffset = 2;
constexpr size_t kPageRecordSize = 42;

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
  if (kind == asFormat && indexSize >= kFirstRecord + kPageRecordSize)
    volume = data[kFirstRecord + kPageVolumeOffset] | data[kFirstRecord + kPageVolumeOffset + 1] << 8;
  folder.Clear();
  const std::string index = TData2003::FileNamePattern(3 * kind);
  if (!index.empty()) {
    folder.Write(index, data, indexSize);
    folder.Write(FormatReplace(TData2003::FileNamePattern(3 * kind + 1), {int64_t{volume}}, ' ', '0'),
                 data + indexSize, size - indexSize);
  }
  TData2003 reader;
  reader.Open(folder.Path());
  reader.FileMask = 0x8003;
  ReadEverything(reader);
  return 0;
}
