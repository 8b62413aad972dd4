// Feeds arbitrary bytes to the 2005 reader as one kind's index file and its first content volume,
// and reads every record of the kind with its property block, content, pictures, page files and
// thumbnails (also those made from the item: tables are drawn by the renderer's painter).
// Input: u8 kind, u32 length n of the index file, n bytes of it, then the volume.
#include "FuzzGroupFolder.h"
#include "tests/support/ReadEverything.h"

#include "dataaccess/Data2005Format.h"
#include "render/TableThumbnail.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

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
  static int lastKind = -1;
  if (size < 5) return 0;
  const int kind = data[0] % ItemKindCount;
  const size_t length = data[1] | data[2] << 8 | data[3] << 16 | size_t(data[4]) << 24;
  data += 5;
  size -= 5;
  const size_t indexSize = length < size ? length : size;
  if (lastKind >= 0 && lastKind != kind) {
    // Only one kind's files at a time: remove the previous kind's by writing them empty.
    folder.Write(std::string(data2005::kFileNamePatterns[data2005::IndexFileId(lastKind)]), data, 0);
  }
  lastKind = kind;
  folder.Write(std::string(data2005::kFileNamePatterns[data2005::IndexFileId(kind)]), data, indexSize);
  folder.Write(data2005::VolumeFileName(data2005::kFileNamePatterns[data2005::ContentFileId(kind)], 0),
               data + indexSize, size - indexSize);
  TData2005 reader;
  reader.Open(folder.Path());
  ReadEverything(reader);
  return 0;
}
