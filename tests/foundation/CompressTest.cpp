/*
 * Exercises the storage layer from the bottom up: file headers, packed time stamps, XOR
 * scrambling, zlib compression, content blocks that choose between the last two, and pictures
 * loaded from such blocks. A block is written from a payload buffer, which is emptied by the
 * write, and is located either by a size stored in front of it or by an entry holding offset and
 * size. The sign of the size tells the form: positive for compressed, negative for scrambled.
 * Streams keep one position for reading and writing, so tests seek back before reading what they
 * wrote. Size and range errors return false, while damaged compressed data raises an exception.
 */
#include "foundation/Compress.h"

#include "foundation/FileFormats.h"
#include "foundation/MyStreams.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QImage>

#include <climits>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

// The output of mt19937 is fixed by the C++ standard, so a given seed and length yield the same
// bytes on every platform and in every call.
Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(gen());
  return b;
}

// Ignores the stream position and returns the whole content. Data is null in a stream that holds
// nothing, which counts as empty.
Bytes AllBytes(const TBufferStream& s) { return s.Data ? *s.Data : Bytes{}; }

// Leaves the position at the end of the payload. WriteContentBlock takes the whole buffer
// regardless, but a test that reads from the result must seek to the start first.
TBufferStream PayloadBuffer(const Bytes& payload) {
  TBufferStream b;
  if (!payload.empty()) b.WriteBuffer(payload.data(), int64_t(payload.size()));
  return b;
}

// A stream whose writes always fail.
class TReadOnlyBuffer : public TBufferStream {
public:
  // Reporting 0 bytes written is how the stream signals failure.
  int64_t Write(const void*, int64_t) override { return 0; }
};

}  // namespace

TEST(FileHeader, IsWrittenFieldByFieldLittleEndian) {
  TBufferStream s;
  ASSERT_TRUE(WriteFileHeader(s, kBuiltInFileHeader));
  // Low bytes come first: 2005 is 0x07D5, 13 is 0x000D and 200501 is 0x00030F35, followed by 1 and
  // -1. Writing field by field keeps struct padding and host byte order out of the file.
  const Bytes expected = {0xD5, 0x07, 0x0D, 0x00, 0x35, 0x0F, 0x03, 0x00,
                          0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(AllBytes(s), expected);
  s.Seek(0, soBeginning);
  TDataFileHeader read;
  ASSERT_TRUE(ReadFileHeader(s, read));
  EXPECT_EQ(read, kBuiltInFileHeader);
}

TEST(FileHeader, ShortStreamIsNoHeader) {
  TBufferStream s;
  // One byte less than the 16 a header needs.
  const Bytes fifteen(15, 0);
  s.WriteBuffer(fifteen.data(), 15);
  s.Seek(0, soBeginning);
  TDataFileHeader h;
  EXPECT_FALSE(ReadFileHeader(s, h));
}

TEST(FileHeader, ProgramHeaderStartsAsBuiltIn) {
  // The parentheses around the braced value are needed because the macro would otherwise split it
  // at its commas.
  EXPECT_EQ(ProgramFileHeader, (TDataFileHeader{2005, 13, 200501, 1, -1}));
}

TEST(FileHeader, AcceptanceByYearAndMinorVersion) {
  struct Case { uint16_t year, minor; bool acceptable; };
  // The year decides first: any earlier year is accepted with whatever minor version, any later
  // one refused. Only within 2005 does the minor version count, up to and including 13.
  const Case cases[] = {
      {2005, 13, true}, {2005, 0, true},    {2005, 14, false}, {2006, 0, false},
      {2004, 999, true}, {2004, 0, true},   {2003, 65535, true}, {0, 0, true},
  };
  for (const auto& c : cases) {
    TDataFileHeader h = kBuiltInFileHeader;
    h.FormatYear = c.year;
    h.MinorVersion = c.minor;
    EXPECT_EQ(HeaderAcceptable(h), c.acceptable) << c.year << "/" << c.minor;
  }
}

TEST(FileHeader, SameFileHeaderLooseAndStrict) {
  struct Case { const char* name; TDataFileHeader b; bool loose, strict; };
  const TDataFileHeader a{2005, 12, 200501, 1, 0x1234};
  // The loose comparison looks only at the unit, here 200501, and requires both headers to be
  // acceptable; the strict one also requires every other field to be equal.
  const Case cases[] = {
      {"identical", a, true, true},
      {"minor differs", {2005, 11, 200501, 1, 0x1234}, true, false},
      {"product differs", {2005, 12, 200501, 2, 0x1234}, true, false},
      {"group differs", {2005, 12, 200501, 1, -1}, true, false},
      {"year differs", {2004, 12, 200501, 1, 0x1234}, true, false},
      {"unit differs", {2005, 12, 200502, 1, 0x1234}, false, false},
      {"b too new", {2005, 14, 200501, 1, 0x1234}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFileHeader(a, c.b, false), c.loose) << c.name;
    EXPECT_EQ(SameFileHeader(a, c.b, true), c.strict) << c.name;
  }
  const TDataFileHeader tooNew{2005, 14, 200501, 1, 0x1234};
  // Even a header compared with itself fails when its version is too new.
  EXPECT_FALSE(SameFileHeader(tooNew, tooNew, false));
}

TEST(PackedStamp, Arithmetic) {
  struct Case { const char* when; int32_t stamp; };
  // The date part is (year - 2000) * 512 + month * 32 + day, shifted left by 17; hours are shifted
  // by 12, minutes by 6, and seconds added. For the first case the date part is 2048 + 96 + 5 =
  // 2149, so the stamp is 281673728 + 40960 + 1280 + 30 = 281715998. In 2032 the date part reaches
  // 16417, which no longer fits in 31 bits after the shift.
  const Case cases[] = {
      {"2004-03-05T10:20:30", 281715998},
      {"2000-01-01T00:00:00", 33 << 17},
      {"2005-12-31T23:59:59", static_cast<int32_t>(((5u * 512 + 12 * 32 + 31) << 17) +
                                                   (23u << 12) + (59u << 6) + 59u)},
      // From 2032 the stamp wraps into the negative numbers.
      {"2032-01-01T00:00:00", -2143158272},
  };
  for (const auto& c : cases) {
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(c.when), Qt::ISODate);
    ASSERT_TRUE(t.isValid()) << c.when;
    EXPECT_EQ(PackedStamp(t), c.stamp) << c.when;
  }
}

TEST(PackedStamp, NowIsTheStampOfTheCurrentTime) {
  const int32_t before = PackedStamp(QDateTime::currentDateTime());
  const int32_t now = PackedNow();
  const int32_t after = PackedStamp(QDateTime::currentDateTime());
  // The clock may move to the next second between the calls, so either neighbour is accepted.
  EXPECT_TRUE(now == before || now == after);
}

TEST(XorScramble, KeyRuleIsFrozen) {
  struct Case { size_t length; uint8_t key; };
  // The key is the length modulo 256, with 0xFF in place of 0, since XOR with 0 would change
  // nothing. 300 gives 44, while 256 and 512 give 0xFF. Stored blocks carry no key, so a different
  // rule would make existing scrambled data unreadable.
  const Case cases[] = {{0, 0xFF}, {1, 1}, {2, 2}, {255, 255}, {256, 0xFF},
                        {257, 1}, {300, 44}, {512, 0xFF}, {65537, 1}};
  for (const auto& c : cases) EXPECT_EQ(ScrambleKey(c.length), c.key) << c.length;
}

TEST(XorScramble, ChangesEveryByteAndIsItsOwnInverse) {
  // The range passes 256, 512, 768 and 1024, where the key is replaced by 0xFF. Scrambling keeps
  // the length, so a second pass derives the same key and restores the input.
  for (size_t n = 1; n <= 1030; ++n) {
    const Bytes in = RandomBytes(n, uint32_t(n));
    const Bytes out = XorScramble(in);
    ASSERT_EQ(out.size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_NE(out[i], in[i]) << "length " << n << " byte " << i;
    ASSERT_EQ(XorScramble(out), in) << n;
  }
  EXPECT_TRUE(XorScramble(Bytes{}).empty());
}

TEST(Compression, IsAZlibStreamAtLevelNine) {
  const Bytes text(1000, 'a');
  const Bytes z = CompressBytes(text);
  ASSERT_GE(z.size(), 2u);
  EXPECT_EQ(z[0], 0x78);
  EXPECT_EQ(z[1], 0xDA);  // best compression
  EXPECT_EQ(DecompressBytes(z), text);
  // Compressing nothing still yields a valid zlib stream, which unpacks to nothing. Zero bytes
  // given to DecompressBytes are an error instead, as the "empty" case of the next test shows.
  EXPECT_EQ(DecompressBytes(CompressBytes(Bytes{})), Bytes{});
}

TEST(Compression, DamagedDataRaisesDecompressionError) {
  const Bytes text = [] {
    Bytes t;
    for (int i = 0; i < 5000; ++i) t.push_back(uint8_t("the quick brown fox "[i % 20]));
    return t;
  }();
  const Bytes good = CompressBytes(text);
  Bytes flipped = good;
  // Starting at 2 leaves the zlib header intact, so the error has to be found in the compressed
  // data itself.
  for (size_t i = 2; i < flipped.size(); i += 3) flipped[i] ^= 0x5A;
  const Bytes cut(good.begin(), good.begin() + long(good.size() / 2));
  // Bit 0x20 of the second byte announces a preset dictionary, and the next four bytes identify
  // it. zlib answers this with a request for the dictionary, not with a negative error code, so it
  // needs its own handling.
  const Bytes presetDictionary = {0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00};
  struct Case { const char* name; Bytes data; };
  const Case cases[] = {{"flipped", flipped},
                        {"cut short", cut},
                        {"not zlib", Bytes{'h', 'e', 'l', 'l', 'o'}},
                        {"empty", Bytes{}},
                        {"preset dictionary", presetDictionary}};
  for (const auto& c : cases) {
    try {
      DecompressBytes(c.data);
      // Reached only when nothing was thrown; without it a silent success would pass the test.
      ADD_FAILURE() << c.name << " decompressed";
    } catch (const EDecompressionError& e) {
      EXPECT_EQ(std::string(e.what()), platform::Gbk("解压缩数据错误")) << c.name;
    }
  }
}

TEST(Compression, MessagesAreTheSystemsOwn) {
  EXPECT_EQ(std::string(ECompressionError().what()), platform::Gbk("压缩数据错误！"));
  // Binding to the base class checks that code catching EZLibError still gets the message of the
  // derived type.
  const EZLibError& base = EDecompressionError();
  EXPECT_EQ(std::string(base.what()), platform::Gbk("解压缩数据错误"));
}

TEST(Compression, OutputBeyondTheLimitFails) {
  struct Case { size_t length, limit; bool fits; };
  // The limit is inclusive: 1000 bytes fit into 1000 and 1001 do not. An empty result fits even a
  // limit of 0.
  const Case cases[] = {
      {1000, 1000, true},  {1001, 1000, false}, {0, 0, true},      {1, 0, false},
      {1 << 20, 1 << 20, true}, {(1 << 20) + 1, 1 << 20, false}, {300, 255, false},
  };
  for (const auto& c : cases) {
    const Bytes z = CompressBytes(Bytes(c.length, 0));
    if (c.fits) {
      EXPECT_EQ(DecompressBytes(z, c.limit).size(), c.length) << c.length << " " << c.limit;
    } else {
      EXPECT_THROW(DecompressBytes(z, c.limit), EDecompressionError) << c.length << " " << c.limit;
    }
  }
  EXPECT_EQ(kMaxDecompressedSize, size_t{256} << 20);
}

TEST(Transform, AppliesTheNumberedTransform) {
  const Bytes data = RandomBytes(50, 7);
  EXPECT_EQ(TransformBytes(data, btNone), data);
  // Numbers without a transform of their own, here 4 and 255, hand the data back unchanged, just
  // like btNone.
  EXPECT_EQ(TransformBytes(data, TByteTransform(4)), data);
  EXPECT_EQ(TransformBytes(data, TByteTransform(255)), data);
  EXPECT_EQ(TransformBytes(data, btScramble), XorScramble(data));
  EXPECT_EQ(TransformBytes(TransformBytes(data, btCompress), btDecompress), data);
}

TEST(ContentBlock, EmptyPrefixedBlockIsFourZeroBytes) {
  TBufferStream out;
  TBufferStream payload;
  ASSERT_TRUE(WriteContentBlock(out, nullptr, payload));
  EXPECT_EQ(AllBytes(out), (Bytes{0, 0, 0, 0}));

  out.Seek(0, soBeginning);
  // The three old bytes must disappear: reading an empty prefixed block succeeds and clears the
  // target buffer. Only the 4 size bytes are consumed.
  TBufferStream read = PayloadBuffer({1, 2, 3});
  EXPECT_TRUE(ReadContentBlock(out, nullptr, read));
  EXPECT_EQ(read.Size(), 0);
  EXPECT_EQ(out.Position(), 4);
}

TEST(ContentBlock, OneBytePayloadIsStoredScrambled) {
  TBufferStream out;
  TBufferStream payload = PayloadBuffer({0x41});
  ASSERT_TRUE(WriteContentBlock(out, nullptr, payload));
  EXPECT_EQ(AllBytes(out), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x40}));  // n = -1, 0x41 ^ 1

  out.Seek(0, soBeginning);
  TBufferStream read;
  ASSERT_TRUE(ReadContentBlock(out, nullptr, read));
  EXPECT_EQ(AllBytes(read), Bytes{0x41});
  // The buffer comes back rewound, so a caller can read the payload at once.
  EXPECT_EQ(read.Position(), 0);
}

TEST(ContentBlock, ScrambledWhenCompressionDoesNotShrink) {
  // Random bytes gain nothing from compression, so the block keeps its length: 4 size bytes plus
  // 300 scrambled ones.
  const Bytes payload = RandomBytes(300, 42);
  TBufferStream out;
  TBufferStream buffer = PayloadBuffer(payload);
  ASSERT_TRUE(WriteContentBlock(out, nullptr, buffer));
  const Bytes bytes = AllBytes(out);
  ASSERT_EQ(bytes.size(), 304u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0xD4, 0xFE, 0xFF, 0xFF}));  // -300
  for (size_t i = 0; i < payload.size(); ++i)
    ASSERT_EQ(bytes[4 + i], payload[i] ^ 44) << i;  // key: 300 mod 256
}

TEST(ContentBlock, CompressedWhenThatIsSmaller) {
  const Bytes payload(1000, 'x');
  TBufferStream out;
  TBufferStream buffer = PayloadBuffer(payload);
  ASSERT_TRUE(WriteContentBlock(out, nullptr, buffer));
  out.Seek(0, soBeginning);
  int32_t n;
  ASSERT_TRUE(out.ReadI32(n));
  EXPECT_GT(n, 0);
  // The prefix counts the stored bytes after it, not the 1000 of the original payload, and that
  // length is recorded nowhere else in the block.
  EXPECT_EQ(n, out.Size() - 4);
  const Bytes all = AllBytes(out);
  const Bytes stored(all.begin() + 4, all.end());
  EXPECT_EQ(DecompressBytes(stored), payload);
}

TEST(ContentBlock, RoundTripsInBothForms) {
  struct Content { const char* name; Bytes (*make)(size_t n); };
  const Content contents[] = {
      {"random", [](size_t n) { return RandomBytes(n, uint32_t(n) * 31 + 1); }},
      {"zeros", [](size_t n) { return Bytes(n, 0); }},
      {"text", [](size_t n) {
         Bytes b(n);
         for (size_t i = 0; i < n; ++i) b[i] = uint8_t("abcab cbcab\r\n"[i % 13]);
         return b;
       }},
  };
  const size_t lengths[] = {0, 1, 2, 3, 7, 15, 16, 17, 31, 100, 255, 256, 257, 300, 1000, 4096,
                            65535, 65536};
  for (const auto& content : contents) {
    // Prefixed: every length written one after the other into one stream, then read in order.
    TBufferStream prefixed;
    std::vector<TBlockEntry> entries;
    TBufferStream indexed;
    WriteFileHeader(indexed, kBuiltInFileHeader);  // offset 0 is never a block
    for (size_t n : lengths) {
      TBufferStream a = PayloadBuffer(content.make(n));
      ASSERT_TRUE(WriteContentBlock(prefixed, nullptr, a)) << content.name << " " << n;
      EXPECT_EQ(a.Size(), 0);
      // The first write emptied its buffer, so the indexed write needs a fresh one.
      TBufferStream b = PayloadBuffer(content.make(n));
      TBlockEntry entry;
      const int64_t before = indexed.Position();
      ASSERT_TRUE(WriteContentBlock(indexed, &entry, b)) << content.name << " " << n;
      EXPECT_EQ(entry.Offset, before);
      // The magnitude of entry.Size is the number of bytes written, with no prefix in the indexed
      // stream. Widening before the negation keeps the arithmetic valid for any 32-bit size.
      EXPECT_EQ(indexed.Position() - before, entry.Size < 0 ? -int64_t(entry.Size) : entry.Size);
      if (n == 0) {
        EXPECT_EQ(entry.Size, 0);
      } else if (std::string(content.name) == "random") {
        EXPECT_EQ(entry.Size, -int32_t(n));  // random bytes never shrink
      } else if (std::string(content.name) == "zeros" && n >= 100) {
        EXPECT_GT(entry.Size, 0);
      }
      entries.push_back(entry);
    }
    prefixed.Seek(0, soBeginning);
    for (size_t i = 0; i < std::size(lengths); ++i) {
      const size_t n = lengths[i];
      const Bytes expected = content.make(n);
      TBufferStream read;
      // There is no seek between reads, so each one must leave the stream exactly at the start of
      // the next block. The indexed read finds its place through the entry.
      ASSERT_TRUE(ReadContentBlock(prefixed, nullptr, read)) << content.name << " " << n;
      EXPECT_EQ(AllBytes(read), expected) << content.name << " " << n;
      TBufferStream readIndexed;
      // An indexed block of size 0 is a failure, unlike an empty prefixed block.
      EXPECT_EQ(ReadContentBlock(indexed, &entries[i], readIndexed), n > 0)
          << content.name << " " << n;
      // For n = 0 the indexed read has failed, and the untouched empty buffer equals the empty
      // expectation.
      EXPECT_EQ(AllBytes(readIndexed), expected) << content.name << " " << n;
    }
    EXPECT_EQ(prefixed.Position(), prefixed.Size());
  }
}

TEST(ContentBlock, IndexedWriteStoresNoSize) {
  TBufferStream out;
  const Bytes head = {9, 9, 9};
  out.WriteBuffer(head.data(), 3);
  TBufferStream payload = PayloadBuffer({1, 2});
  TBlockEntry entry;
  ASSERT_TRUE(WriteContentBlock(out, &entry, payload));
  // The block starts at offset 3, after the existing bytes, and -2 says two scrambled bytes. Their
  // key is 2, so 1 and 2 are stored as 3 and 0.
  EXPECT_EQ(entry, (TBlockEntry{3, -2}));
  EXPECT_EQ(AllBytes(out), (Bytes{9, 9, 9, 1 ^ 2, 2 ^ 2}));
}

TEST(ContentBlock, BufferIsEmptiedEvenWhenTheWriteFails) {
  TReadOnlyBuffer out;
  TBufferStream payload = PayloadBuffer(RandomBytes(40, 1));
  EXPECT_FALSE(WriteContentBlock(out, nullptr, payload));
  // The payload is gone after a failed write too, so a caller that wants to try again must build
  // it anew.
  EXPECT_EQ(payload.Size(), 0);
  EXPECT_EQ(payload.Data, nullptr);
  EXPECT_EQ(payload.Position(), 0);
}

TEST(ContentBlock, DamagedSizesFailWithoutReading) {
  TBufferStream file;
  WriteFileHeader(file, kBuiltInFileHeader);
  const Bytes ten(10, 7);
  file.WriteBuffer(ten.data(), 10);  // 26 bytes in all
  struct Case { const char* name; TBlockEntry entry; };
  // The file ends at 26, so from offset 16 a size of 10 just fits and 11 does not, with either
  // sign. INT32_MIN has no positive counterpart in 32 bits, so its magnitude has to be computed in
  // a wider type before it is compared.
  const Case cases[] = {
      {"offset 0", {0, 5}},
      {"size 0", {16, 0}},
      {"negative offset", {-1, 5}},
      {"size past the end", {16, 11}},
      {"negative size past the end", {16, -11}},
      {"offset past the end", {27, 1}},
      {"size INT32_MIN", {16, INT32_MIN}},
      {"size INT32_MAX", {16, INT32_MAX}},
  };
  for (const auto& c : cases) {
    TBufferStream read;
    EXPECT_FALSE(ReadContentBlock(file, &c.entry, read)) << c.name;
    EXPECT_EQ(read.Size(), 0) << c.name;
  }
  const TBlockEntry fits{16, -10};
  TBufferStream read;
  // Scrambled data carries no checksum, so ten arbitrary bytes that lie within the file count as a
  // good block.
  EXPECT_TRUE(ReadContentBlock(file, &fits, read));
  EXPECT_EQ(read.Size(), 10);
}

TEST(ContentBlock, PrefixedBlockRunningPastTheEndFails) {
  struct Case { const char* name; Bytes bytes; };
  // The size is checked against what is left in the stream before anything is read. 9C FF FF FF is
  // -100, which asks for 100 scrambled bytes where 3 remain. A prefix shorter than 4 bytes fails
  // as well, unlike a complete prefix of zero.
  const Case cases[] = {
      {"size 100, 3 bytes", {100, 0, 0, 0, 1, 2, 3}},
      {"size -100, 3 bytes", {0x9C, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
      {"size INT32_MIN", {0, 0, 0, 0x80, 1, 2, 3}},
      {"size cut short", {1, 0}},
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    TBufferStream s = PayloadBuffer(c.bytes);
    s.Seek(0, soBeginning);
    TBufferStream read;
    EXPECT_FALSE(ReadContentBlock(s, nullptr, read)) << c.name;
    EXPECT_EQ(read.Size(), 0) << c.name;
  }
}

TEST(ContentBlock, DamagedZlibBlockRaisesDecompressionError) {
  TBufferStream s;
  TBufferStream payload = PayloadBuffer(Bytes(500, 'q'));
  // The 4 size bytes and the 2-byte zlib header come first, so bytes 6 and 7 are the start of the
  // compressed data. The size stays correct, and the fault only shows during decompression, hence
  // an exception and not a false result.
  ASSERT_TRUE(WriteContentBlock(s, nullptr, payload));
  (*s.Data)[6] ^= 0xFF;
  (*s.Data)[7] ^= 0xFF;
  s.Seek(0, soBeginning);
  TBufferStream read;
  EXPECT_THROW(ReadContentBlock(s, nullptr, read), EDecompressionError);
}

namespace {

// The bytes of a picture as its file would hold them.
Bytes PictureFile(const QImage& image, const char* format) {
  QByteArray data;
  QBuffer device(&data);
  device.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&device, format)) << format;
  return Bytes(data.begin(), data.end());
}

}  // namespace

TEST(GraphicBlock, LoadsThePictureClassOfTheFormatCode) {
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(Qt::red);
  struct Case { const char* name; uint8_t code; const char* format; };
  const Case cases[] = {{"jpeg", 2, "JPG"}, {"bitmap", 1, "BMP"}, {"icon", 5, "ICO"}};
  for (const auto& c : cases) {
    TBufferStream file;
    WriteFileHeader(file, kBuiltInFileHeader);
    TBufferStream block = PayloadBuffer(PictureFile(image, c.format));
    TBlockEntry entry;
    ASSERT_TRUE(WriteContentBlock(file, &entry, block)) << c.name;
    // Starts as a 2 by 2 image, so the size check proves that it was replaced.
    QImage loaded(2, 2, QImage::Format_RGB32);
    EXPECT_TRUE(LoadGraphicBlock(&file, entry, c.code, loaded)) << c.name;
    EXPECT_EQ(loaded.size(), QSize(24, 16)) << c.name;
  }
}

TEST(GraphicBlock, EdgeCases) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  TBufferStream file;
  WriteFileHeader(file, kBuiltInFileHeader);
  TBufferStream block = PayloadBuffer(PictureFile(image, "JPG"));
  TBlockEntry jpeg;
  ASSERT_TRUE(WriteContentBlock(file, &jpeg, block));
  // Random bytes make a block that reads back without error but is no picture, which separates a
  // decoding failure from a block failure.
  TBufferStream garbage = PayloadBuffer(RandomBytes(64, 3));
  TBlockEntry damaged;
  ASSERT_TRUE(WriteContentBlock(file, &damaged, garbage));

  struct Case { const char* name; bool withStream; TBlockEntry entry; uint8_t code; bool result; };
  // True also covers having nothing to load: no stream, a zero offset or size, or a code the
  // format table lacks. False means the table knows the code but no picture came out. An existing
  // image is cleared in both situations, so callers must test the image itself, not only the
  // result.
  const Case cases[] = {
      {"offset 0", true, {0, jpeg.Size}, 2, true},
      {"size 0", true, {jpeg.Offset, 0}, 2, true},
      {"no stream", false, jpeg, 2, true},
      {"no row for the code", true, jpeg, 99, true},
      {"metafile has no reader", true, jpeg, 3, false},
      {"row without a picture class", true, jpeg, 7, false},
      {"not a picture", true, damaged, 2, false},
      {"block past the end", true, {jpeg.Offset, 100000}, 2, false},
  };
  for (const auto& c : cases) {
    QImage loaded(2, 2, QImage::Format_RGB32);
    EXPECT_EQ(LoadGraphicBlock(c.withStream ? &file : nullptr, c.entry, c.code, loaded), c.result)
        << c.name;
    EXPECT_TRUE(loaded.isNull()) << c.name;
  }
}
