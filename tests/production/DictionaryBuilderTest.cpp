/*
 * Checks how texts become a full-text dictionary, down to single bytes. A text passes through
 * IndexText or TItemTexts into a TDictionary, which holds one item's occurrences and turns them
 * into posting records. A TVolumeDictionary gathers those records item by item, and its Write puts
 * out a directory followed by the records. The text tests decode the records or compare them with
 * literal bytes; the volume tests build the same items by different routes and require identical
 * files. The helpers add items in ascending record order, and the finished file is checked for
 * that order.
 */
#include "production/DictionaryBuilder.h"

#include "foundation/MyStreams.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <random>
#include <thread>
#include <utility>
#include <vector>

using platform::Gbk;

namespace {

using TOccurrences = std::map<uint16_t, std::vector<std::pair<int, uint32_t>>>;  // code -> (field, pos)

// Reads a little-endian number of width bytes: 03 01 gives 0x0103 = 259. Access goes through at(),
// so a count that runs past the end throws instead of reading foreign memory.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint32_t(b.at(at + i)) << (8 * i);
  return v;
}

// The item's posting record of each code.
std::map<uint16_t, std::vector<uint8_t>> Records(TDictionary& dictionary, uint32_t record) {
  std::map<uint16_t, std::vector<uint8_t>> records;
  // The callback is told the size and returns the memory to be filled, so the vector is resized
  // before its address is given out. Map elements do not move when further codes are inserted,
  // which keeps earlier buffers in place.
  dictionary.ForEachPosting(record, [&](uint16_t code, size_t size) {
    auto& bytes = records[code];
    bytes.resize(size);
    return bytes.data();
  });
  return records;
}

// Decodes the item's posting records as the lookup reads them.
TOccurrences Postings(TDictionary& dictionary, uint32_t record = 7) {
  TOccurrences result;
  for (const auto& [code, bytes] : Records(dictionary, record)) {
    EXPECT_EQ(Le(bytes, 0, 4), record);
    // A posting record is a 4-byte record number, a 2-byte segment count and then the segments.
    // Each segment has a field byte, the high part of its positions, a 2-byte count and that many
    // 2-byte low parts.
    const uint32_t segments = Le(bytes, 4, 2);
    size_t p = 6;
    for (uint32_t s = 0; s < segments; ++s) {
      const int field = bytes.at(p);
      const uint32_t high = bytes.at(p + 1), n = Le(bytes, p + 2, 2);
      p += 4;
      for (uint32_t k = 0; k < n; ++k, p += 2) result[code].emplace_back(field, high << 16 | Le(bytes, p, 2));
    }
    // The segments must use up the record exactly; bytes left over would mean that a count and the
    // data disagree.
    EXPECT_EQ(p, bytes.size());
  }
  return result;
}

TOccurrences Indexed(const std::string& text, TCharCoding coding, uint32_t* end = nullptr) {
  TDictionary dictionary;
  uint32_t position = 0;
  // IndexText moves position past the text and a gap of 10, which keeps phrases from matching
  // across two texts. "ab" takes positions 0 and 1 and leaves 12.
  IndexText(dictionary, text, position, dfBody, coding);
  if (end) *end = position;
  return Postings(dictionary);
}

std::vector<std::pair<int, uint32_t>> At(std::initializer_list<uint32_t> positions) {
  std::vector<std::pair<int, uint32_t>> v;
  for (uint32_t p : positions) v.emplace_back(dfBody, p);
  return v;
}

}  // namespace

TEST(DictionaryText, CodesAndPositionsFollowTheLookupsCounting) {
  struct Case {
    const char* name;
    std::string text;
    TCharCoding coding;
    TOccurrences expected;
    uint32_t end;
  };
  const std::string zhongWen = Gbk("中文");
  // The coding pair is the minor version and the number of half-width glyphs. Glyph 12 with 20
  // half-width ones has code 256 + 12 = 268 and takes one position; with 5 it is full-width number
  // 7, code 4352 + 7, and takes two. The literals are split after an escape such as \x01 because
  // the digits that follow would otherwise be read as part of it.
  const Case cases[] = {
      {"ascii", "ab", {13, 0}, {{0x61, At({0})}, {0x62, At({1})}}, 12},
      {"gbk, lead byte first", zhongWen, {13, 0}, {{0xD6D0, At({0})}, {0xCEC4, At({2})}}, 14},
      {"gbk, old byte order", zhongWen, {7, 0}, {{0xD0D6, At({0})}, {0xC4CE, At({2})}}, 14},
      {"ascii blank takes one", "a b", {13, 0}, {{0x61, At({0})}, {0x62, At({2})}}, 13},
      {"full-width blank takes two", Gbk("中　文"), {13, 0}, {{0xD6D0, At({0})}, {0xCEC4, At({4})}}, 16},
      {"half-width glyph steps one", "\x01" "12\x01" "a", {8, 20}, {{268, At({0})}, {0x61, At({1})}}, 12},
      {"full-width glyph numbered after the half-width ones", "\x01" "12\x01" "a", {8, 5},
       {{4352 + 7, At({0})}, {0x61, At({2})}}, 13},
      {"glyphs not indexed before minor 8", "\x01" "12\x01" "a", {7, 20}, {{0x61, At({0})}}, 11},
      {"link target is no text", "\x03\x10" "ab\x10" "12\x10" "c", {13, 0},
       {{0x61, At({0})}, {0x62, At({1})}, {0x63, At({2})}}, 13},
      {"button number is no text", "\x04" "7\x04" "x", {13, 0}, {{0x78, At({0})}}, 11},
      {"repeated character", "aXa", {13, 0}, {{0x58, At({1})}, {0x61, At({0, 2})}}, 13},
      {"control bytes take no position", "a\x02" "b", {13, 0}, {{0x61, At({0})}, {0x62, At({1})}}, 12},
  };
  for (const auto& c : cases) {
    uint32_t end = 0;
    EXPECT_EQ(Indexed(c.text, c.coding, &end), c.expected) << c.name;
    EXPECT_EQ(end, c.end) << c.name;
  }
}

TEST(DictionaryText, SegmentsFollowFieldAndHighByte) {
  TDictionary dictionary;
  uint32_t position = 0;
  IndexText(dictionary, "a", position, dfTitle, {});
  position = 5;
  IndexText(dictionary, "a", position, dfBody, {});
  // Positions are set by hand between the calls to reach chosen segments. 65539 splits into high
  // part 1 and low part 3, so it cannot share a segment with position 5 of the same field.
  position = 65536 + 3;
  IndexText(dictionary, "a", position, dfBody, {});
  const std::vector<uint8_t> bytes = Records(dictionary, 1).at(0x61);
  // Three segments: (2, 0) [0], (5, 0) [5], (5, 1) [3].
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 3, 0,  2, 0, 1, 0, 0, 0,
                                         5, 0, 1, 0, 5, 0,  5, 1, 1, 0, 3, 0};
  EXPECT_EQ(bytes, expected);
}

TEST(DictionaryText, OverfullSegmentContinuesInASecondOne) {
  TDictionary dictionary;
  uint32_t position = 0;
  // Positions 0 to 65535 all have high part 0 and would fit one segment, but its 2-byte count ends
  // at 65535. The last occurrence therefore opens a second segment with the same field and high
  // part.
  IndexText(dictionary, std::string(65536, 'a'), position, dfBody, {});
  const std::vector<uint8_t> bytes = Records(dictionary, 0).at(0x61);
  ASSERT_EQ(Le(bytes, 4, 2), 2u);
  EXPECT_EQ(Le(bytes, 8, 2), 65535u);
  const size_t second = 6 + 4 + 2 * 65535;
  EXPECT_EQ(bytes[second], dfBody);
  EXPECT_EQ(bytes[second + 1], 0);
  EXPECT_EQ(Le(bytes, second + 2, 2), 1u);
  EXPECT_EQ(Le(bytes, second + 4, 2), 65535u);
}

namespace {

const std::string& Word(uint32_t n) {
  // The words mix Chinese text, ASCII and both kinds of blank. The worker threads call this
  // function too; a local static is initialised once even when several threads arrive together.
  static const std::string words[] = {Gbk("新闻"), Gbk("中文报纸"), "abc", Gbk("经济　文化"), "x y"};
  return words[n % 5];
}

// An item's texts: a title, then a few body texts, each field from position 0.
void IndexItemTexts(TDictionary& dictionary, uint32_t record) {
  uint32_t position = 0;
  IndexText(dictionary, Word(record + 3), position, dfTitle, {});
  // The body starts again at 0, while its texts share one running position. Record 9 gets 9 % 7 +
  // 1 = 3 body texts.
  position = 0;
  for (uint32_t k = 0; k <= record % 7; ++k)
    IndexText(dictionary, Word(record + k) + std::to_string(record), position, dfBody, {});
}

// Builds the same item as IndexItemTexts, with StartField in place of setting the position to 0.
// The two must change together, or the comparison of threaded and direct files fails.
TItemTexts ItemTexts(uint32_t record) {
  TItemTexts texts;
  texts.StartField();
  texts.Add(Word(record + 3), dfTitle);
  texts.StartField();
  for (uint32_t k = 0; k <= record % 7; ++k) texts.Add(Word(record + k) + std::to_string(record), dfBody);
  return texts;
}

constexpr uint32_t kItems = 300;

// The items' posting records made from their texts on several threads at once, each thread
// with a dictionary of its own, as the writer's compression threads make them.
std::vector<std::vector<uint8_t>> PostingsMadeOnThreads() {
  // The vector has its full size before any thread starts. Thread t writes slots t, t + 4, t + 8
  // and so on, so no slot is shared and no lock is needed.
  std::vector<std::vector<uint8_t>> postings(kItems);
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 4; ++t)
    threads.emplace_back([&postings, t] {
      // One dictionary serves many items, which works because AppendPostings leaves it empty for
      // the next one.
      TDictionary dictionary;
      for (uint32_t record = t; record < kItems; record += 4) {
        ItemTexts(record).IndexInto(dictionary, {});
        dictionary.AppendPostings(record, postings[record]);
      }
    });
  // The threads hold a reference to the local vector, so they must end before it is returned.
  for (std::thread& thread : threads) thread.join();
  return postings;
}

// Indexes a few hundred items with varied text into a volume and writes its dictionary after a
// 16-byte stand-in header. With madeOnThreads the items come as ready posting records.
std::vector<uint8_t> WriteVolume(size_t memoryLimit, const std::string& scratch, bool madeOnThreads = false) {
  TVolumeDictionary volume(scratch, "run");
  volume.SetMemoryLimit(memoryLimit);
  std::vector<std::vector<uint8_t>> made = madeOnThreads ? PostingsMadeOnThreads() : std::vector<std::vector<uint8_t>>();
  for (uint32_t record = 0; record < kItems; ++record) {
    if (madeOnThreads) {
      EXPECT_TRUE(volume.AddPostings(made[record]));
      // AddPostings takes over the contents and leaves the buffer empty, just as AddItem empties
      // the dictionary it is given.
      EXPECT_TRUE(made[record].empty());
      continue;
    }
    TDictionary dictionary;
    IndexItemTexts(dictionary, record);
    EXPECT_TRUE(volume.AddItem(record, dictionary));
    EXPECT_TRUE(dictionary.Empty());
  }
  TBufferStream out;
  // Offsets in the directory count from the start of the file, so 16 bytes must come first. The
  // entry count then lies at 16 and the directory at 18.
  const std::vector<uint8_t> header(16, 0xEE);
  out.WriteBuffer(header.data(), 16);
  EXPECT_TRUE(volume.Write(out));
  EXPECT_TRUE(volume.Empty());
  return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
}

}  // namespace

TEST(DictionaryVolume, FileIsOrderedAndCompleteWithOrWithoutSpilling) {
  QTemporaryDir scratch;
  const std::vector<uint8_t> inMemory = WriteVolume(size_t(1) << 30, scratch.path().toStdString());
  // With 512 bytes allowed, the 300 items overflow the memory limit and go through run files,
  // whereas 1 GB keeps them in memory. Both ways must give the same bytes.
  const std::vector<uint8_t> spilled = WriteVolume(512, scratch.path().toStdString());
  EXPECT_EQ(inMemory, spilled);
  EXPECT_TRUE(QDir(scratch.path()).isEmpty()) << "run files are removed";

  const uint32_t entries = Le(inMemory, 16, 2);
  ASSERT_GT(entries, 10u);
  uint64_t total = 18 + 10 * entries;
  // A directory entry has 10 bytes: code, offset and length. With 11 entries the first record
  // would start at 18 + 110 = 128. Each offset must equal the end of the previous entry's records,
  // so gaps and overlaps both fail.
  uint32_t previousCode = 0, expectedOffset = 18 + 10 * entries;
  for (uint32_t e = 0; e < entries; ++e) {
    const uint32_t code = Le(inMemory, 18 + 10 * e, 2);
    EXPECT_GT(code, previousCode);
    EXPECT_EQ(Le(inMemory, 20 + 10 * e, 4), expectedOffset);
    const uint32_t length = Le(inMemory, 24 + 10 * e, 4);
    // Records of a code ascend.
    uint32_t previousRecord = 0;
    for (size_t p = expectedOffset; p < expectedOffset + length;) {
      const uint32_t record = Le(inMemory, p, 4);
      // The first record of a code is exempt because record number 0 is valid and is not greater
      // than the starting value.
      EXPECT_TRUE(p == expectedOffset || record > previousRecord);
      previousRecord = record;
      const uint32_t segments = Le(inMemory, p + 4, 2);
      p += 6;
      for (uint32_t s = 0; s < segments; ++s) p += 4 + 2 * Le(inMemory, p + 2, 2);
    }
    previousCode = code;
    expectedOffset += length;
    total += length;
  }
  EXPECT_EQ(total, inMemory.size());
}

TEST(DictionaryVolume, RecordsMadeOnOtherThreadsGiveTheSameFile) {
  QTemporaryDir scratch;
  const std::string folder = scratch.path().toStdString();
  const std::vector<uint8_t> expected = WriteVolume(size_t(1) << 30, folder);
  EXPECT_EQ(WriteVolume(size_t(1) << 30, folder, true), expected);
  EXPECT_EQ(WriteVolume(512, folder, true), expected) << "spilled";
}

// Items whose postings fill several of the log's 4 MB blocks: the records that come ready made go
// into the log whole, block by block, and must land where records taken one by one land.
TEST(DictionaryVolume, ReadyRecordsAcrossLogBlocksGiveTheSameFile) {
  QTemporaryDir scratch;
  const std::string folder = scratch.path().toStdString();
  std::mt19937 random(3);
  std::vector<std::string> texts(140);
  for (std::string& text : texts)
    for (int i = 0; i < 30000; ++i) {
      // Lead bytes run from B0 to BF and trail bytes from A1 to FE, which gives up to 16 * 94 =
      // 1504 codes spread over the log.
      text += char(0xB0 + random() % 16);
      text += char(0xA1 + random() % 94);
    }
  const auto write = [&](bool ready) {
    TVolumeDictionary volume(folder, "run");
    for (uint32_t record = 0; record < texts.size(); ++record) {
      TDictionary dictionary;
      uint32_t position = 0;
      IndexText(dictionary, texts[record], position, dfBody, {});
      if (ready) {
        std::vector<uint8_t> postings;
        dictionary.AppendPostings(record, postings);
        EXPECT_TRUE(volume.AddPostings(postings));
      } else {
        EXPECT_TRUE(volume.AddItem(record, dictionary));
      }
    }
    TBufferStream out;
    EXPECT_TRUE(volume.Write(out));
    return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
  };
  const std::vector<uint8_t> oneByOne = write(false);
  // 140 texts of 30000 characters need 2 bytes per position, 8400000 bytes in all, just above 8 MB
  // = 8388608. This makes sure the data really spans more than two blocks.
  ASSERT_GT(oneByOne.size(), size_t(8) << 20);
  EXPECT_EQ(write(true), oneByOne);
}

TEST(DictionaryVolume, EmptyVolumeHasNoEntries) {
  QTemporaryDir scratch;
  TVolumeDictionary volume(scratch.path().toStdString(), "run");
  TDictionary dictionary;
  // An item without text is accepted but adds nothing, so the volume still counts as empty.
  EXPECT_TRUE(volume.AddItem(0, dictionary));
  EXPECT_TRUE(volume.Empty());
}
