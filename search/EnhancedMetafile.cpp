#include "search/EnhancedMetafile.h"

#include <QtEndian>

#include <cstdint>

namespace {

constexpr uint32_t kHeaderRecord = 1;
constexpr uint32_t kStretchDibRecord = 81;
constexpr uint32_t kEndRecord = 14;
constexpr uint32_t kHeaderSize = 108;
constexpr uint32_t kStretchDibFixedSize = 80;
constexpr uint32_t kBitmapInfoSize = 40;
constexpr uint32_t kEndSize = 20;
constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kSourceCopy = 0x00CC0020;

class TRecordWriter {
 public:
  explicit TRecordWriter(QByteArray& bytes) : bytes_(bytes) {}
  void U32(uint32_t value) {
    char data[4];
    qToLittleEndian(value, data);
    bytes_.append(data, 4);
  }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void U16(uint16_t value) {
    char data[2];
    qToLittleEndian(value, data);
    bytes_.append(data, 2);
  }
  void Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    I32(left);
    I32(top);
    I32(right);
    I32(bottom);
  }

 private:
  QByteArray& bytes_;
};

}  // namespace

QByteArray EnhancedMetafileBytes(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const int32_t width = image.width();
  const int32_t height = image.height();
  const uint32_t bits = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
  const uint32_t dibSize = kStretchDibFixedSize + kBitmapInfoSize + bits;
  const uint32_t total = kHeaderSize + dibSize + kEndSize;
  // Sizes at 96 pixels per inch: hundredths of millimetres, millimetres and micrometres.
  const auto hundredthsMm = [](int32_t pixels) { return static_cast<int32_t>(pixels * 2540LL / 96); };

  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(total));
  TRecordWriter out(bytes);
  out.U32(kHeaderRecord);
  out.U32(kHeaderSize);
  out.Rect(0, 0, width - 1, height - 1);
  out.Rect(0, 0, hundredthsMm(width) - 1, hundredthsMm(height) - 1);
  out.U32(kSignature);
  out.U32(0x10000);  // version
  out.U32(total);
  out.U32(3);  // records
  out.U16(1);  // handles: the reserved one
  out.U16(0);
  out.U32(0);  // no description
  out.U32(0);
  out.U32(0);  // no palette
  out.I32(width);  // the reference device: the picture itself
  out.I32(height);
  out.I32(hundredthsMm(width) / 100);
  out.I32(hundredthsMm(height) / 100);
  out.U32(0);  // no pixel format, no OpenGL
  out.U32(0);
  out.U32(0);
  out.I32(hundredthsMm(width) * 10);
  out.I32(hundredthsMm(height) * 10);

  out.U32(kStretchDibRecord);
  out.U32(dibSize);
  out.Rect(0, 0, width - 1, height - 1);
  out.I32(0);  // destination and source corners, source size
  out.I32(0);
  out.I32(0);
  out.I32(0);
  out.I32(width);
  out.I32(height);
  out.U32(kStretchDibFixedSize);  // bitmap info offset and size, bits offset and size
  out.U32(kBitmapInfoSize);
  out.U32(kStretchDibFixedSize + kBitmapInfoSize);
  out.U32(bits);
  out.U32(0);  // RGB colours
  out.U32(kSourceCopy);
  out.I32(width);
  out.I32(height);
  out.U32(kBitmapInfoSize);  // BITMAPINFOHEADER, bottom-up rows
  out.I32(width);
  out.I32(height);
  out.U16(1);
  out.U16(32);
  out.U32(0);  // uncompressed
  out.U32(bits);
  out.I32(3780);  // 96 pixels per inch in pixels per metre
  out.I32(3780);
  out.U32(0);
  out.U32(0);
  for (int32_t y = height - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int32_t x = 0; x < width; ++x) out.U32(row[x] & 0x00FFFFFF);  // BGRx, as the bitmap stores it
  }

  out.U32(kEndRecord);
  out.U32(kEndSize);
  out.U32(0);  // no palette entries
  out.U32(16);
  out.U32(kEndSize);
  return bytes;
}
