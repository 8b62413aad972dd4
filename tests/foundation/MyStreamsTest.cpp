/*
 * Pins down the byte-level behaviour of the streams: positions, records, strings, integer lists,
 * whole files, content blocks, resources and single bits. Most tests fill a memory stream with the
 * bytes 0, 1, 2 and so on, run one operation and compare the complete contents and often the
 * position too, so a shifted or lost byte shows at once. File tests work in a temporary folder
 * under GBK names and reopen what they wrote. Memory streams share their byte array with the
 * caller through a shared pointer, and several expectations rest on that sharing.
 */
#include "foundation/MyStreams.h"

#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>

namespace {

using Bytes = std::vector<uint8_t>;

TSharedBytes Shared(Bytes b) { return std::make_shared<Bytes>(std::move(b)); }

// A stream without an array compares as empty here; tests that care about the difference look at
// Data or Size themselves.
Bytes StreamBytes(const TBufferStream& s) { return s.Data ? *s.Data : Bytes{}; }

// Values wrap at 256, so in an array of 300 bytes the one at index 256 is 0 again.
Bytes Numbered(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i);
  return b;
}

// A GBK path inside a temporary folder.
std::string GbkPath(const QTemporaryDir& dir, const char* utf8Name) {
  return platform::FromQString(dir.path()) + "/" + platform::Gbk(utf8Name);
}

}  // namespace

TEST(BufferStream, ReadSeekAndWriteEdges) {
  TBufferStream s(1, Shared(Numbered(10)));
  uint8_t b[4] = {0xEE, 0xEE, 0xEE, 0xEE};

  // Ten bytes less four puts the position at 6, so the read of ten that follows can deliver four.
  EXPECT_EQ(s.Seek(-4, soEnd), 6);
  EXPECT_EQ(s.Read(b, 10), 4);  // only what is left
  EXPECT_EQ(b[0], 6);
  EXPECT_EQ(s.Position(), 10);
  EXPECT_EQ(s.Read(b, 1), 0);  // at the end

  EXPECT_EQ(s.Seek(5, soCurrent), 15);  // beyond the end is allowed
  EXPECT_EQ(s.Read(b, 4), 0);
  EXPECT_EQ(s.Position(), 15);
  EXPECT_EQ(s.Seek(3, 7), 15);  // an unknown origin leaves the position

  // Seek accepts a position before the start and reports it; the refusal comes later, from Read
  // and Write.
  EXPECT_EQ(s.Seek(-3, soBeginning), -3);
  EXPECT_EQ(s.Read(b, 4), 0);  // before the start nothing is read...
  EXPECT_EQ(s.Write(b, 4), 0);  // ...or written

  // The array holds 10 bytes, so writing at 12 first fills 10 and 11 with zeros and ends with 14
  // bytes.
  s.Seek(12, soBeginning);
  const uint8_t two[2] = {0xA1, 0xA2};
  EXPECT_EQ(s.Write(two, 2), 2);  // grows with zeros up to the position
  EXPECT_EQ(StreamBytes(s), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0xA1, 0xA2}));

  // A stream that was given no array behaves like one of length 0.
  TBufferStream absent;
  EXPECT_EQ(absent.Seek(0, soEnd), 0);
  EXPECT_EQ(absent.Size(), 0);
  EXPECT_EQ(absent.Read(b, 1), 0);
}

TEST(BufferStream, SetDataSharesTheArray) {
  TSharedBytes data = Shared(Numbered(4));
  TBufferStream s;
  // The position is moved first so that the 0 below shows SetData rewinding the stream.
  s.Seek(2, soBeginning);
  s.SetData(data);
  EXPECT_EQ(s.Position(), 0);
  const uint8_t x = 0x77;
  s.Write(&x, 1);
  EXPECT_EQ((*data)[0], 0x77);  // the caller sees the write: no copy was made
  // Passing null lets go of the array without touching it: the caller's copy keeps its four bytes.
  s.SetData(nullptr);
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(data->size(), 4u);
}

TEST(BufferStream, RecordCounts) {
  TBufferStream s(4, Shared(Numbered(10)));
  // 10 / 4 counts two whole records; the two bytes left over are not a record but stay in the
  // array.
  EXPECT_EQ(s.GetRecordCount(), 2);
  // Three records need 12 bytes, so two zeros are added behind the existing ten.
  ASSERT_TRUE(s.SetRecordCount(3));
  EXPECT_EQ(StreamBytes(s), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0}));
  ASSERT_TRUE(s.SetRecordCount(0));
  EXPECT_EQ(s.Data, nullptr);  // released
  uint8_t rec[8];
  EXPECT_FALSE(s.ReadRecords(rec, 1));
  // Writing to a stream whose array was released creates a new one: 2 records of 4 bytes give a
  // size of 8.
  EXPECT_TRUE(s.WriteRecords(rec, 2));
  EXPECT_EQ(s.Size(), 8);
}

TEST(BufferStream, MoveRecords) {
  struct Case { const char* name; int32_t recordSize; size_t count; int64_t from, to; Bytes after; };
  const Case cases[] = {
      {"close (5, 3)", 1, 10, 5, 3, {0, 1, 2, 5, 6, 7, 8, 9}},
      {"open (3, 5)", 1, 10, 3, 5, {0, 1, 2, 3, 4, 3, 4, 5, 6, 7, 8, 9}},
      {"same", 1, 10, 4, 4, Numbered(10)},
      {"from at the end", 1, 10, 10, 2, Numbered(10)},
      {"close to 0", 1, 4, 2, 0, {2, 3}},
      {"records of 2: close (1, 0)", 2, 6, 1, 0, {2, 3, 4, 5}},
      {"records of 2: open (0, 1)", 2, 4, 0, 1, {0, 1, 0, 1, 2, 3}},
  };
  // Moving down closes a gap and shrinks the data by from - to records; moving up opens one and
  // grows it by to - from. The opened gap keeps its old bytes: after (3, 5) the values 3 and 4
  // stand twice. When from lies at the end nothing is cut off, so (10, 2) leaves ten bytes.
  for (const auto& c : cases) {
    TBufferStream s(c.recordSize, Shared(Numbered(c.count)));
    EXPECT_TRUE(s.MoveRecords(c.from, c.to)) << c.name;
    EXPECT_EQ(StreamBytes(s), c.after) << c.name;
  }
  TBufferStream s(1, Shared(Numbered(10)));
  EXPECT_FALSE(s.MoveRecords(-1, 2));
  EXPECT_FALSE(s.MoveRecords(2, -1));
}

TEST(BufferStream, StringForm) {
  struct Case { const char* name; Bytes stored; int32_t minLength; std::string before;
                bool ok; std::string text; int64_t position; };
  const Case cases[] = {
      {"empty", {0, 0, 0, 0}, 0, "old", true, "", 4},
      {"ab", {2, 0, 0, 0, 'a', 'b'}, 0, "", true, "ab", 6},
      {"ab padded to 5", {2, 0, 0, 0, 'a', 'b'}, 5, "", true, "ab   ", 6},
      {"empty padded to 2", {0, 0, 0, 0}, 2, "x", true, "  ", 4},
      {"negative length keeps the text", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0, "old", true, "old", 4},
      {"length past the end", {3, 0, 0, 0, 'a', 'b'}, 0, "old", false, "", 4},
      {"huge length", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, 0, "old", false, "", 4},
      {"length cut short", {2, 0}, 0, "old", false, "", 2},
  };
  // A string is a 32-bit little-endian byte count followed by the text. A negative count is
  // accepted and leaves the caller's text alone, while a count larger than the rest clears it and
  // fails with the position just behind the count. Padding with spaces changes the text handed
  // out, not the number of bytes consumed.
  for (const auto& c : cases) {
    TBufferStream s(1, Shared(c.stored));
    std::string text = c.before;
    EXPECT_EQ(s.ReadString(text, c.minLength), c.ok) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(s.Position(), c.position) << c.name;
  }
}

TEST(BufferStream, WriteStringPadsFirst) {
  TBufferStream s;
  EXPECT_TRUE(s.WriteString(""));
  EXPECT_EQ(StreamBytes(s), (Bytes{0, 0, 0, 0}));
  TBufferStream p;
  EXPECT_TRUE(p.WriteString("ab", 5));
  // The stored count is 5, the padded length, so a later read without a minimum returns the spaces
  // as well.
  EXPECT_EQ(StreamBytes(p), (Bytes{5, 0, 0, 0, 'a', 'b', ' ', ' ', ' '}));
  TBufferStream g;
  const std::string gbk = platform::Gbk("文章");
  // The count is in bytes, so the two GBK characters are stored with a length of 4.
  EXPECT_TRUE(g.WriteString(gbk));
  g.Seek(0, soBeginning);
  std::string back;
  EXPECT_TRUE(g.ReadString(back));
  EXPECT_EQ(back, gbk);
}

TEST(BufferStream, IntegerListForm) {
  struct Case { const char* name; Bytes stored; bool ok; TIntegerList list; };
  const Case cases[] = {
      {"empty", {0, 0, 0, 0}, true, {}},
      {"two", {2, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}, true, {1, -2}},
      {"ends after the count", {2, 0, 0, 0}, false, {}},
      {"one value short", {2, 0, 0, 0, 1, 0, 0, 0, 5}, false, {}},
      {"huge count", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}, false, {}},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, false, {}},
      {"count cut short", {1}, false, {}},
  };
  for (const auto& c : cases) {
    TBufferStream s(1, Shared(c.stored));
    // The list starts filled so that a refused read is seen to empty it; even the value that was
    // present in "one value short" is not kept.
    TIntegerList list = {9, 9, 9};
    EXPECT_EQ(s.ReadIntegerList(list), c.ok) << c.name;
    EXPECT_EQ(list, c.list) << c.name;
  }
  TBufferStream w;
  EXPECT_TRUE(w.WriteIntegerList({}));
  EXPECT_TRUE(w.WriteIntegerList({7, INT32_MIN, INT32_MAX}));
  // The first four zeros are the empty list. Then come the count 3 and the values, with INT32_MIN
  // as 00 00 00 80, lowest byte first.
  EXPECT_EQ(StreamBytes(w), (Bytes{0, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0x80,
                                0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST(BufferStream, SaveAndLoadFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string name = GbkPath(dir, "参数.cfg");

  TBufferStream empty;
  // Saving a stream without data fails before a file appears under the name.
  EXPECT_FALSE(empty.SaveToFile(name, btNone));
  EXPECT_FALSE(QFile::exists(platform::ToQString(name)));

  const Bytes payload = Numbered(300);
  for (TByteTransform t : {btNone, btCompress, btScramble}) {
    TBufferStream s(1, Shared(payload));
    ASSERT_TRUE(s.SaveToFile(name, t)) << int(t);
    // Reading with btNone shows the raw file: the transformed payload with no header around it.
    EXPECT_EQ(LoadFileBytes(name, btNone), TransformBytes(payload, t)) << int(t);
    TBufferStream back;
    // Compressing needs its own opposite, whereas scrambling a second time restores the bytes, so
    // btScramble undoes itself.
    const TByteTransform inverse = t == btCompress ? btDecompress : t;
    ASSERT_TRUE(back.LoadFromFile(name, inverse)) << int(t);
    EXPECT_EQ(StreamBytes(back), payload) << int(t);
    EXPECT_EQ(back.Position(), 0);
  }
  // Replacing the file leaves nothing else behind in the folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

  TBufferStream s(1, Shared(payload));
  EXPECT_FALSE(s.SaveToFile(GbkPath(dir, "missing/folder.cfg"), btNone));

  EXPECT_TRUE(LoadFileBytes(GbkPath(dir, "none.cfg"), btNone).empty());
  QFile blank(dir.filePath(QStringLiteral("blank.cfg")));
  ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
  blank.close();
  // An empty file yields no bytes even when decompression is asked for.
  EXPECT_TRUE(LoadFileBytes(GbkPath(dir, "blank.cfg"), btDecompress).empty());
  // The stream starts with 300 bytes, so the size of 0 afterwards shows that a failed load drops
  // the earlier contents.
  TBufferStream none(1, Shared(payload));
  EXPECT_FALSE(none.LoadFromFile(GbkPath(dir, "blank.cfg"), btNone));
  EXPECT_EQ(none.Size(), 0);
}

TEST(BufferStream, LoadFromStream) {
  struct Case { const char* name; int64_t start, position, size; bool ok; Bytes data; int64_t sourceAfter; };
  const Case cases[] = {
      {"from where it stands to the end", 6, -1, 0, true, {6, 7, 8, 9}, 10},
      {"positioned, sized", 0, 2, 3, true, {2, 3, 4}, 5},
      {"size past the end", 0, 8, 3, false, {}, 8},
      {"at the end", 0, 10, 0, false, {}, 10},
      {"beyond the end", 0, 12, 1, false, {}, 12},
  };
  // Position -1 means "from where the source stands" and size 0 means "to the end": starting at 6,
  // that takes 6 to 9. A failed load still leaves the source at the requested position and empties
  // the destination, which held one byte before.
  for (const auto& c : cases) {
    TBufferStream source(1, Shared(Numbered(10)));
    source.Seek(c.start, soBeginning);
    TBufferStream s(1, Shared({1}));
    EXPECT_EQ(s.LoadFromStream(source, c.position, c.size, btNone), c.ok) << c.name;
    EXPECT_EQ(StreamBytes(s), c.data) << c.name;
    EXPECT_EQ(source.Position(), c.sourceAfter) << c.name;
  }
}

TEST(RecordStream, WritesAndReadsRecords) {
  QTemporaryDir dir;
  const std::string name = GbkPath(dir, "文章.idx");
  {
    // The inner scope closes the writer, so the file is complete before it is opened for reading.
    TRecordStream s(name, fmCreate, 4);
    const Bytes rec = Numbered(12);
    EXPECT_TRUE(s.WriteRecords(rec.data(), 3));
    EXPECT_EQ(s.GetRecordCount(), 3);
  }
  EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromUtf8("文章.idx"))));
  TRecordStream r(name, fmOpenRead, 4);
  EXPECT_EQ(r.GetRecordCount(), 3);
  // Record 1 of 4 bytes starts at byte 4, so two records cover bytes 4 to 11.
  EXPECT_TRUE(r.SeekRecord(1));
  uint8_t rec[8];
  EXPECT_TRUE(r.ReadRecords(rec, 2));
  EXPECT_EQ(rec[0], 4);
  EXPECT_EQ(rec[7], 11);
  EXPECT_TRUE(r.SeekRecord(2));
  EXPECT_FALSE(r.ReadRecords(rec, 2));  // only one left
  EXPECT_FALSE(r.WriteRecords(rec, 1));  // opened for reading

  TRecordStream rw(name, fmOpenReadWrite, 4);
  rw.Seek(0, soEnd);
  // One 32-bit value is exactly one record of 4 bytes, which raises the count from 3 to 4.
  EXPECT_TRUE(rw.WriteI32(-1));
  EXPECT_EQ(rw.GetRecordCount(), 4);
}

TEST(RecordStream, OpenFailureThrows) {
  QTemporaryDir dir;
  EXPECT_THROW(TRecordStream(GbkPath(dir, "none.idx"), fmOpenRead, 1), EFOpenError);
  EXPECT_THROW(TRecordStream(GbkPath(dir, "none.idx"), fmOpenReadWrite, 1), EFOpenError);
  // Opening for reading and writing must not create the file it failed to find.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.idx"))));
  // fmCreate makes the file but not the folder it should lie in.
  EXPECT_THROW(TRecordStream(GbkPath(dir, "no/folder.idx"), fmCreate, 1), EFOpenError);
}

TEST(RecordStream, CarriesContentBlocks) {
  QTemporaryDir dir;
  const std::string name = GbkPath(dir, "blocks.cnt");
  TBlockEntry entry;
  {
    TRecordStream s(name, fmCreate, 1);
    ASSERT_TRUE(WriteFileHeader(s, ProgramFileHeader));
    TBufferStream a(1, Shared(Bytes(2000, 'z')));
    // A null entry means the block is written, and later read, at the current position; the second
    // block fills entry and is found again through it.
    ASSERT_TRUE(WriteContentBlock(s, nullptr, a));
    TBufferStream b(1, Shared(Numbered(77)));
    ASSERT_TRUE(WriteContentBlock(s, &entry, b));
  }
  TRecordStream s(name, fmOpenRead, 1);
  TDataFileHeader header;
  ASSERT_TRUE(ReadFileHeader(s, header));
  EXPECT_EQ(header, ProgramFileHeader);
  TBufferStream a;
  ASSERT_TRUE(ReadContentBlock(s, nullptr, a));
  EXPECT_EQ(StreamBytes(a), Bytes(2000, 'z'));
  TBufferStream b;
  ASSERT_TRUE(ReadContentBlock(s, &entry, b));
  EXPECT_EQ(StreamBytes(b), Numbered(77));
  // One byte more than the file holds.
  const TBlockEntry pastEnd{entry.Offset, entry.Size < 0 ? entry.Size - 1 : entry.Size + 1};
  EXPECT_FALSE(ReadContentBlock(s, &pastEnd, b));
}

TEST(ResourceRecordStream, ReadsTheProgramsResource) {
  TResourceRecordStream s("SAMPLE", "TST", 2);
  // 26 bytes make 13 records of 2, and four of them hold the eight letters compared below.
  EXPECT_EQ(s.Size(), 26);
  EXPECT_EQ(s.GetRecordCount(), 13);
  char head[8];
  ASSERT_TRUE(s.ReadRecords(head, 4));
  EXPECT_EQ(std::string(head, 8), "RESOURCE");
  EXPECT_EQ(s.Write(head, 1), 0);
  EXPECT_THROW(TResourceRecordStream("MISSING", "TST", 1), EResNotFound);
  // The lookup uses name and type together: SAMPLE exists, but not under the type CNT.
  EXPECT_THROW(TResourceRecordStream("SAMPLE", "CNT", 1), EResNotFound);
}

TEST(BitFileStream, ReadsBitsMostSignificantFirst) {
  // The bits are 10100101 11111111. Three give 101 = 5, the next eight cross the byte border as
  // 00101111 = 0x2F, and the last five are ones.
  TBitFileStream s(Bytes{0xA5, 0xFF});
  EXPECT_EQ(s.ReadBits(3), 5);
  EXPECT_EQ(s.ReadBits(8), 0x2F);
  EXPECT_EQ(s.ReadBits(0), 0);
  EXPECT_EQ(s.ReadBits(5), 0x1F);
  EXPECT_EQ(s.ReadBits(4), 0);  // past the end: zero bits, no read out of bounds
  EXPECT_EQ(s.ReadBits(16), 0);

  TBitFileStream sixteen(Bytes{0x12, 0x34, 0x56});
  // Sixteen bits is the widest read used here. It leaves 0x56 = 01010110, which is then taken as
  // 0101, 0 and 110.
  EXPECT_EQ(sixteen.ReadBits(16), 0x1234);
  EXPECT_EQ(sixteen.ReadBits(4), 0x5);
  EXPECT_EQ(sixteen.ReadBits(1), 0);
  EXPECT_EQ(sixteen.ReadBits(3), 0x6);

  TBitFileStream empty(Bytes{});
  EXPECT_EQ(empty.ReadBits(8), 0);
}
