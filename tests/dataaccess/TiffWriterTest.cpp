// The TIFF writer: exact bytes of a small bitmap, pixel formats, and a real TIFF reader.
#include "dataaccess/TiffWriter.h"

#include "support/GroupFixtures.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using fixtures::TBytes;
using fixtures::TScratchFolder;

namespace {

// One directory entry: u16 tag, u16 type, u32 count, u32 value.
void Entry(TBytes& bytes, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  // A 16-bit value belongs in the first two bytes of the four-byte field, and a little-endian U32
  // puts it there, so one call serves short values and offsets alike.
  bytes.U16(tag).U16(type).U32(count).U32(value);
}

// Pixel data starts at byte 249 in these files. A shorter file gives an empty string, so the
// comparison fails with a message where substr alone would throw.
std::string RgbOf(const std::string& file) { return file.size() >= 249 ? file.substr(249) : ""; }

}  // namespace

// The expected file is assembled in file order: header, two texts, directory, the values too long
// for an entry, pixels. The size checks on the way prove the offsets that the entries carry as
// plain numbers.
TEST(TiffWriter, TwoByOneBitmapMatchesTheLayoutByteForByte) {
  QImage image(2, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(10, 20, 30));
  image.setPixel(1, 0, qRgb(40, 50, 60));
  TScratchFolder folder;
  ASSERT_TRUE(SaveBitmapAsTiff(image, folder.Path() + "two.tif"));

  TBytes expected;
  // The directory offset 65 is the 8-byte header plus the texts with their closing zeros, 13 and
  // 44 bytes.
  expected.Raw("II").U16(42).U32(65);
  expected.Raw("BJ DailiSoft").U8(0);
  expected.Raw("TORVA Archive Reader, ver. 2005 for Windows").U8(0);
  ASSERT_EQ(expected.Size(), 65u);
  // Two bytes of count, 13 entries of 12 bytes and the four-byte end mark make 162, so the values
  // outside the directory begin at 65 + 162 = 227.
  expected.U16(13);
  Entry(expected, 256, 3, 1, 2);
  Entry(expected, 257, 3, 1, 1);
  // Three 16-bit values need six bytes and do not fit in the entry, so it holds their offset: 243,
  // behind the two 8-byte fractions at 227 and 235.
  Entry(expected, 258, 3, 3, 243);
  Entry(expected, 259, 3, 1, 1);
  Entry(expected, 262, 3, 1, 2);
  Entry(expected, 273, 4, 1, 249);
  Entry(expected, 277, 3, 1, 3);
  Entry(expected, 282, 5, 1, 227);
  Entry(expected, 283, 5, 1, 235);
  Entry(expected, 284, 3, 1, 1);
  Entry(expected, 296, 3, 1, 3);
  Entry(expected, 305, 2, 43, 21);
  Entry(expected, 315, 2, 12, 8);
  expected.U32(0);
  // The fractions 20/2 and 10/1 both give 10, per centimetre by the unit 3 in entry 296.
  expected.U32(20).U32(2).U32(10).U32(1);
  expected.U16(8).U16(8).U16(8);
  ASSERT_EQ(expected.Size(), 249u);
  expected.Raw(std::string("\x0A\x14\x1E\x28\x32\x3C", 6));

  const std::string written = folder.Read("two.tif");
  EXPECT_EQ(written.size(), 255u);
  EXPECT_EQ(written, expected.Data());
}

TEST(TiffWriter, EveryPixelFormatGivesRedGreenBlue) {
  struct Case {
    const char* name;
    QImage image;
    std::string rgb;
  };
  QImage rgb555(2, 1, QImage::Format_RGB555);
  // Five bits widen to eight by repeating their top bits: 31 gives 255, 16 gives 128 + 4 = 0x84, 1
  // gives 8.
  reinterpret_cast<uint16_t*>(rgb555.scanLine(0))[0] = uint16_t(31 << 10 | 16 << 5 | 1);
  reinterpret_cast<uint16_t*>(rgb555.scanLine(0))[1] = uint16_t(0);
  QImage grey(2, 1, QImage::Format_Grayscale8);
  grey.scanLine(0)[0] = 7;
  grey.scanLine(0)[1] = 200;
  QImage indexed(2, 1, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50)});
  // The indexes run against the palette order, so writing raw indexes or ignoring the palette
  // would show.
  indexed.scanLine(0)[0] = 1;
  indexed.scanLine(0)[1] = 0;
  QImage bgr(2, 1, QImage::Format_BGR888);
  bgr.setPixel(0, 0, qRgb(9, 8, 7));
  bgr.setPixel(1, 0, qRgb(6, 5, 4));
  QImage argb(2, 1, QImage::Format_ARGB32);
  argb.setPixel(0, 0, qRgba(90, 80, 70, 0));  // the fourth byte is not used
  argb.setPixel(1, 0, qRgba(1, 2, 3, 255));
  QImage mono(2, 1, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mono.setPixel(0, 0, 1);
  mono.setPixel(1, 0, 0);
  const Case cases[] = {
      {"RGB555", rgb555, std::string("\xFF\x84\x08\x00\x00\x00", 6)},
      {"Grayscale8", grey, std::string("\x07\x07\x07\xC8\xC8\xC8", 6)},
      {"Indexed8 by its palette", indexed, std::string("\xC8\x64\x32\x01\x02\x03", 6)},
      {"BGR888", bgr, std::string("\x09\x08\x07\x06\x05\x04", 6)},
      {"ARGB32", argb, std::string("\x5A\x50\x46\x01\x02\x03", 6)},
      {"Mono by its palette", mono, std::string("\xFF\xFF\xFF\x00\x00\x00", 6)},
  };
  TScratchFolder folder;
  for (const Case& c : cases) {
    ASSERT_TRUE(SaveBitmapAsTiff(c.image, folder.Path() + "p.tif")) << c.name;
    EXPECT_EQ(RgbOf(folder.Read("p.tif")), c.rgb) << c.name;
  }
}

TEST(TiffWriter, FailuresKeepTheOldFile) {
  TScratchFolder folder;
  EXPECT_FALSE(SaveBitmapAsTiff(QImage(), folder.Path() + "empty.tif"));
  EXPECT_FALSE(SaveBitmapAsTiff(QImage(2, 2, QImage::Format_RGB32), folder.Path() + "no/such.tif"));
  folder.Write("kept.tif", "old");
  // The refusal must come before the target is emptied; otherwise "old" would be lost.
  EXPECT_FALSE(SaveBitmapAsTiff(QImage(), folder.Path() + "kept.tif"));
  EXPECT_EQ(folder.Read("kept.tif"), "old");
}

TEST(TiffWriter, ARealTiffReaderOpensTheFile) {
  const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
  if (identify.isEmpty()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  QImage image(3, 2, QImage::Format_RGB888);
  image.fill(qRgb(0, 0, 0));
  // The marked pixel is the last one. QImage pads the 9-byte rows to 12, and padding copied into
  // the file would shift the second row, so the reader would find black here.
  image.setPixel(2, 1, qRgb(250, 128, 5));
  TScratchFolder folder;
  ASSERT_TRUE(SaveBitmapAsTiff(image, folder.Path() + "real.tif"));

  QProcess process;
  process.start(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h %[pixel:p{2,1}]"),
                           QString::fromStdString(folder.Path() + "real.tif")});
  ASSERT_TRUE(process.waitForFinished());
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QStringLiteral("TIFF 3 2 srgb(250,128,5)"));
}
