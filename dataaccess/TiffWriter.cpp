#include "dataaccess/TiffWriter.h"

#include "platform/AtomicFile.h"
#include "platform/GbkText.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// The file, little-endian, built in memory and written in one piece:
//
//   offset  size     content
//   0       2        "II"
//   2       2        42
//   4       4        65, the offset of the directory
//   8       13       Artist text, 12 bytes and a zero byte
//   21      44       Software text, 43 bytes and a zero byte
//   65      2        13, the number of directory entries
//   67      156      13 entries: u16 tag, u16 type, u32 count, u32 value or offset
//   223     4        0: no further directory
//   227     8        XResolution: u32 width x 10, u32 width
//   235     8        YResolution: u32 height x 10, u32 height
//   243     6        BitsPerSample: three u16 8
//   249     w x h x 3  pixels, rows from the top, red, green, blue, no row padding
//
// Short values lie in the 32-bit value field as 32-bit numbers. There is no StripByteCounts and
// no RowsPerStrip entry; readers compute the strip from the image size.
constexpr std::string_view kArtist = "BJ DailiSoft";
constexpr std::string_view kSoftware = "TORVA Archive Reader, ver. 2005 for Windows";
static_assert(kArtist.size() == 12 && kSoftware.size() == 43);

constexpr uint32_t kArtistOffset = 8;
constexpr uint32_t kSoftwareOffset = 21;
constexpr uint32_t kDirectoryOffset = 65;
constexpr uint32_t kXResolutionOffset = 227;
constexpr uint32_t kYResolutionOffset = 235;
constexpr uint32_t kBitsOffset = 243;
constexpr uint32_t kPixelOffset = 249;

constexpr uint16_t kText = 2, kShort = 3, kLong = 4, kRational = 5;

void PutU16(std::vector<uint8_t>& file, size_t at, uint16_t value) {
  file[at] = static_cast<uint8_t>(value);
  file[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutHeader(std::vector<uint8_t>& file, uint32_t width, uint32_t height) {
  file[0] = 'I';
  file[1] = 'I';
  PutU16(file, 2, 42);
  PutU32(file, 4, kDirectoryOffset);
  std::memcpy(&file[kArtistOffset], kArtist.data(), kArtist.size());
  std::memcpy(&file[kSoftwareOffset], kSoftware.data(), kSoftware.size());

  struct Entry {
    uint16_t Tag, Type;
    uint32_t Count, Value;
  };
  const std::array<Entry, 13> entries = {{
      {256, kShort, 1, width},                               // ImageWidth
      {257, kShort, 1, height},                              // ImageLength
      {258, kShort, 3, kBitsOffset},                         // BitsPerSample
      {259, kShort, 1, 1},                                   // Compression: none
      {262, kShort, 1, 2},                                   // PhotometricInterpretation: RGB
      {273, kLong, 1, kPixelOffset},                         // StripOffsets
      {277, kShort, 1, 3},                                   // SamplesPerPixel
      {282, kRational, 1, kXResolutionOffset},               // XResolution
      {283, kRational, 1, kYResolutionOffset},               // YResolution
      {284, kShort, 1, 1},                                   // PlanarConfiguration: chunky
      {296, kShort, 1, 3},                                   // ResolutionUnit: centimetre
      {305, kText, uint32_t(kSoftware.size()), kSoftwareOffset},  // Software
      {315, kText, uint32_t(kArtist.size()), kArtistOffset},      // Artist
  }};
  PutU16(file, kDirectoryOffset, static_cast<uint16_t>(entries.size()));
  size_t at = kDirectoryOffset + 2;
  for (const Entry& entry : entries) {
    PutU16(file, at, entry.Tag);
    PutU16(file, at + 2, entry.Type);
    PutU32(file, at + 4, entry.Count);
    PutU32(file, at + 8, entry.Value);
    at += 12;
  }
  PutU32(file, at, 0);
  PutU32(file, kXResolutionOffset, width * 10);
  PutU32(file, kXResolutionOffset + 4, width);
  PutU32(file, kYResolutionOffset, height * 10);
  PutU32(file, kYResolutionOffset + 4, height);
  for (int i = 0; i < 3; ++i) PutU16(file, kBitsOffset + 2 * i, 8);
}

// 5 bits widened to 8, so that full intensity stays full.
uint8_t Widen5(unsigned value) { return static_cast<uint8_t>((value << 3) | (value >> 2)); }

// Each pixel as red, green, blue. 32-bit pixels give their colour bytes as stored and 16-bit ones
// their three 5-bit fields; grey levels become equal samples. Every other format (paletted
// pictures among them) is taken through its own colours.
void PutPixels(const QImage& image, uint8_t* out) {
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < width; ++x, out += 3) {
      switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: {
          const QRgb pixel = reinterpret_cast<const QRgb*>(line)[x];
          out[0] = static_cast<uint8_t>(qRed(pixel));
          out[1] = static_cast<uint8_t>(qGreen(pixel));
          out[2] = static_cast<uint8_t>(qBlue(pixel));
          break;
        }
        case QImage::Format_RGB888:
          std::memcpy(out, line + 3 * x, 3);
          break;
        case QImage::Format_BGR888:
          out[0] = line[3 * x + 2];
          out[1] = line[3 * x + 1];
          out[2] = line[3 * x];
          break;
        case QImage::Format_RGB555: {
          const uint16_t pixel = reinterpret_cast<const uint16_t*>(line)[x];
          out[0] = Widen5((pixel >> 10) & 31);
          out[1] = Widen5((pixel >> 5) & 31);
          out[2] = Widen5(pixel & 31);
          break;
        }
        case QImage::Format_Grayscale8:
          out[0] = out[1] = out[2] = line[x];
          break;
        default:
          break;  // converted by the caller
      }
    }
  }
}

bool DirectFormat(QImage::Format format) {
  switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB555:
    case QImage::Format_Grayscale8:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool SaveBitmapAsTiff(const QImage& bitmap, const std::string& fileName) {
  if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0) return false;
  const uint64_t width = static_cast<uint64_t>(bitmap.width());
  const uint64_t height = static_cast<uint64_t>(bitmap.height());
  const uint64_t size = kPixelOffset + width * height * 3;
  if (size > std::numeric_limits<uint32_t>::max() || width * 10 > std::numeric_limits<uint32_t>::max() ||
      height * 10 > std::numeric_limits<uint32_t>::max())
    return false;

  std::vector<uint8_t> file(static_cast<size_t>(size), 0);
  PutHeader(file, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  if (DirectFormat(bitmap.format()))
    PutPixels(bitmap, &file[kPixelOffset]);
  else
    PutPixels(bitmap.convertToFormat(QImage::Format_RGB32), &file[kPixelOffset]);

  return platform::SaveFileAtomically(QString::fromStdString(platform::GbkPathToLocal(fileName)),
                                      QByteArrayView(file.data(), static_cast<qsizetype>(file.size())));
}
