// Full-text lookup over hand-built dictionary files: phrases chained by position, blanks as
// positions, fields kept apart, variants, operators, several volumes, old character codes and
// damaged files.
#include "dataaccess/Data2005.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "support/GlobalsGuard.h"
#include "support/Group2005Fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using platform::Gbk;
using namespace fixtures;

namespace {

// The group's bytes of the indexed fields (the golden tag bytes).
constexpr uint8_t kLeadTitle = 1, kTitle = 2, kPrologue = 4, kBody = 5;

// "record:count" of every selected entry.
std::string Selected(const TSearchResults& results) {
  std::string text;
  for (size_t i = 0; i < results.size(); ++i)
    if (results[i].Selected)
      text += (text.empty() ? "" : ",") + std::to_string(i) + ":" + std::to_string(results[i].Count);
  return text;
}

TStrSearchList Terms(const std::vector<std::pair<uint8_t, std::string>>& terms) {
  TStrSearchList list;
  for (const auto& [op, text] : terms) list.push_back(TStrSearch{op, text, 0, 0});
  return list;
}

// A group of `records` articles whose dictionary volumes are written from texts.
class DictionaryGroup : public testing::Test {
 protected:
  void Write(int minor, int records, const std::vector<std::vector<TFieldText>>& volumes) {
    TGroup2005Builder group(minor, kGoldenGroupId);
    group.SettingsLine = std::string(25, ',');
    group.TagBytes = GoldenTagBytes(minor);
    group.HalfGlyphs = {std::string(16, '\x11'), std::string(16, '\x22')};
    group.FullGlyphs = {std::string(32, '\x33')};
    for (int n = 0; n < records; ++n) {
      TBytes record;
      record.Zeros(40);
      group.AddRecord(0, record);
    }
    group.WriteTo(folder_);
    for (size_t v = 0; v < volumes.size(); ++v)
      folder_.Write("ARTI00" + std::to_string(v) + ".DIC",
                    DictionaryFile(group.Header(), TextPostings(volumes[v], minor >= 8)).Data());
    reader_.Open(folder_.Path());
  }

  // Has the worker make the pair indexes of the group's volumes ready for lookups with this block
  // size.
  void ReadyPairIndexes(uint32_t blockBytes) {
    TFullTextOptions options;
    options.PairIndexBlockBytes = blockBytes;
    Search(0, Terms({{0, "a"}}), options);
    pairindex::WaitForPairIndexes();
  }

  // What the lookup reports goes to reports_.
  std::string Search(int item, const TStrSearchList& terms, TFullTextOptions options = {}) {
    TSearchResults results;
    options.Report = [this](const std::string& message) { reports_.push_back(message); };
    reader_.SearchItemKind(item, asArticle, terms, options, results);
    EXPECT_EQ(results.size(), size_t(reader_.GetRecordCount(asArticle)));
    return Selected(results);
  }

  TGlobalsGuard globals_;
  TScratchFolder folder_;
  TData2005 reader_;
  std::vector<std::string> reports_;
};

const std::vector<TFieldText> kTexts = {
    {0, kTitle, Gbk("AB中文")},
    {0, kBody, Gbk("中文报纸 abc")},
    {1, kTitle, Gbk("报纸")},
    {1, kBody, "ab x y"},
    {2, kBody, Gbk("中 文 中　文")},
    {2, kPrologue, Gbk("中文")},
    {3, kLeadTitle, Gbk("中")},
    {3, kBody, Gbk("文ＡＢ")},
};

}  // namespace

TEST_F(DictionaryGroup, PhrasesChainByPosition) {
  Write(13, 5, {kTexts});
  const struct {
    int item;
    std::vector<std::pair<uint8_t, std::string>> terms;
    bool ignoreCase, ignoreWidth;
    const char* selected;
  } cases[] = {
      {0, {{0, Gbk("中文")}}, false, false, "0:1,2:1"},
      {13, {{0, Gbk("中文")}}, false, false, "0:1"},
      {38, {{0, Gbk("中文")}}, false, false, "0:2,2:1"},  // the lead title's 中 and the body's 文 stay apart
      {0, {{0, Gbk("中 文")}}, false, false, "2:1"},      // a blank is one position
      {0, {{0, Gbk("中　文")}}, false, false, "2:1"},     // a full-width blank two
      {0, {{0, Gbk(" 中文 ")}}, false, false, "0:1,2:1"},
      {0, {{0, Gbk("中纸")}}, false, false, ""},
      {0, {{0, Gbk("中鱼")}}, false, false, ""},          // a second character no text has
      {0, {{0, Gbk("鱼")}}, false, false, ""},
      {13, {{0, "AB"}}, false, false, "0:1"},
      {13, {{0, "ab"}}, false, false, ""},
      {13, {{0, "ab"}}, true, false, "0:1"},
      {0, {{0, "ab"}}, false, false, "0:1,1:1"},
      {0, {{0, "AB"}}, false, true, "3:1"},
      {0, {{0, "AB"}}, false, false, ""},
      {0, {{0, Gbk("中文")}, {3, Gbk("报纸")}}, false, false, "2:1"},
      {0, {{3, Gbk("报纸")}}, false, false, "1:0,2:0,3:0,4:0"},
      {0, {{0, Gbk("报纸")}, {1, "abc"}}, false, false, "0:2"},
      {0, {{0, Gbk("报纸")}, {2, "ab"}}, false, false, "1:1"},
      {12, {{0, Gbk("中")}}, false, false, "3:1"},
      {14, {{0, Gbk("中")}}, false, false, ""},
      {16, {{0, Gbk("中")}}, false, false, ""},           // an item without text fields
  };
  // Without the pair index, then with one that holds every pair of characters.
  for (const uint32_t pairBlockBytes : {0u, 1u}) {
    if (pairBlockBytes > 0) ReadyPairIndexes(pairBlockBytes);
    for (const auto& c : cases) {
      TFullTextOptions options;
      options.IgnoreCase = c.ignoreCase;
      options.IgnoreWidth = c.ignoreWidth;
      options.PairIndexBlockBytes = pairBlockBytes;
      EXPECT_EQ(Search(c.item, Terms(c.terms), options), c.selected)
          << "item " << c.item << ": " << c.terms[0].second << ", pairs " << pairBlockBytes;
    }
  }
}

// Positions run on past 65,535 in the high byte of a segment: a phrase that stands across that
// step, or right before or after it, is found like any other, with the pair index and without.
TEST_F(DictionaryGroup, PhraseAcrossTheHighByteOfItsPositions) {
  const auto after = [](size_t filler) { return std::string(filler, 'x') + "ab"; };
  Write(13, 5,
        {{{0, kBody, after(65535)},      // across 65,535 and 65,536
          {1, kBody, "ab" + Gbk("ａ")},  // a full-width variant of a, for the search by width
          {2, kBody, after(65534)},      // ends at 65,535
          {3, kBody, after(65536)},      // starts at 65,536
          {4, kBody, after(131071)}}});  // across the second step
  const struct {
    const char* term;
    bool ignoreWidth;  // a and ａ differ in width: the characters are chained one by one
    const char* selected;
  } cases[] = {
      {"ab", false, "0:1,1:1,2:1,3:1,4:1"},
      {"xab", false, "0:1,2:1,3:1,4:1"},
      {"ab", true, "0:1,1:1,2:1,3:1,4:1"},
      {"xab", true, "0:1,2:1,3:1,4:1"},
  };
  for (const uint32_t pairBlockBytes : {0u, 1u}) {
    if (pairBlockBytes > 0) ReadyPairIndexes(pairBlockBytes);
    for (const auto& c : cases) {
      TFullTextOptions options;
      options.IgnoreWidth = c.ignoreWidth;
      options.PairIndexBlockBytes = pairBlockBytes;
      EXPECT_EQ(Search(0, Terms({{0, c.term}}), options), c.selected)
          << c.term << ", width " << c.ignoreWidth << ", pairs " << pairBlockBytes;
    }
  }
}

// A generated volume of 300 articles over characters of very different frequency (a, b and 中 in
// every text many times, 文 often, c once or twice, x in every tenth text; each body starts with y and
// ends with c, so that some phrases would run from one article into the next). Whatever the pair
// index's cover reads first (a pair of common characters, or the block of a rare one), a phrase is
// found exactly where and as often as the texts hold it, with the index and without it.
TEST_F(DictionaryGroup, PairIndexFindsWhatTheTextsHold) {
  const std::vector<std::string> common = {"a", "b", Gbk("中"), Gbk("文"), "c"};
  const std::vector<uint32_t> weights = {30, 25, 20, 8, 1};
  std::mt19937 random(7);
  const auto draw = [&](size_t count, bool withX) {
    std::vector<std::string> text;
    while (text.size() < count) {
      uint32_t pick = random() % 84;
      if (withX && pick < 3) {
        text.push_back("x");
        continue;
      }
      size_t i = 0;
      while (pick >= weights[i]) pick -= weights[i++];
      text.push_back(common[i]);
    }
    return text;
  };
  constexpr uint32_t kRecords = 300;
  // Per record, the texts of the fields the full text covers, as characters.
  std::vector<std::vector<std::vector<std::string>>> indexed(kRecords);
  std::vector<TFieldText> texts;
  const auto add = [&](uint32_t record, uint8_t field, std::vector<std::string> text) {
    std::string joined;
    for (const std::string& character : text) joined += character;
    texts.push_back({record, field, joined});
    if (field != kTitle) indexed[record].push_back(std::move(text));
  };
  for (uint32_t n = 0; n < kRecords; ++n) {
    std::vector<std::string> body = draw(100, n % 10 == 0);
    body.insert(body.begin(), "y");
    body.push_back("c");
    add(n, kBody, body);
    if (n % 3 == 0) add(n, kPrologue, draw(20, false));
    if (n % 4 == 0) add(n, kTitle, {"a", "b", "x"});
  }
  Write(13, int(kRecords), {texts});
  // "record:count" of where the texts hold the phrase (its characters), counting every start.
  const auto held = [&](const std::vector<std::string>& phrase) {
    std::string selected;
    for (uint32_t n = 0; n < kRecords; ++n) {
      int count = 0;
      for (const auto& text : indexed[n])
        for (size_t at = 0; at + phrase.size() <= text.size(); ++at)
          count += std::equal(phrase.begin(), phrase.end(), text.begin() + std::ptrdiff_t(at));
      if (count > 0) selected += (selected.empty() ? "" : ",") + std::to_string(n) + ":" + std::to_string(count);
    }
    return selected;
  };
  const std::string zhong = Gbk("中"), wen = Gbk("文");
  const std::vector<std::vector<std::string>> phrases = {
      {"a", "b"}, {"b", "a"}, {"a", "a"}, {"a", "a", "a"}, {"a", "b", "a", "b"},  // common, repeated
      {"a", zhong}, {zhong, wen}, {zhong, zhong, zhong}, {wen, "a"}, {wen, wen, wen},
      {"a", "c"}, {"c", "a"}, {"a", "c", "b"}, {"a", "b", "c", "a"},  // with a rarer character
      {"x"}, {"x", "a"}, {"a", "x"}, {"a", "x", "b"}, {"x", "a", "b", "x"}, {"a", "b", zhong, "x"},  // with a rare one
      {"c", "y"}, {"c", "y", "a"}, {"y", "a"}, {"a", "b", "x"},  // across articles, or mostly in titles
      {"x", "x", "x", "x"},
  };
  ReadyPairIndexes(6000);  // a, b, 中 and 文 are the common characters (blocks of 8 KB and more)
  int found = 0;
  for (const auto& phrase : phrases) {
    std::string text;
    for (const std::string& character : phrase) text += character;
    const std::string expected = held(phrase);
    found += !expected.empty();
    for (const uint32_t pairBlockBytes : {0u, 6000u}) {
      TFullTextOptions options;
      options.PairIndexBlockBytes = pairBlockBytes;
      EXPECT_EQ(Search(0, Terms({{0, text}}), options), expected) << text << ", pairs " << pairBlockBytes;
    }
  }
  EXPECT_GT(found, 20);
}

TEST_F(DictionaryGroup, NegatedTermHoldsOverTheUnionOfVolumes) {
  // X stands in record 0 of the first volume and record 3 of the second; each volume indexes
  // only its own records.
  Write(13, 5, {{{0, kBody, "X"}, {1, kBody, "Y"}}, {{2, kBody, "Y"}, {3, kBody, "XY"}}, {{4, kBody, "Y"}}});
  EXPECT_EQ(Search(0, Terms({{0, "X"}})), "0:1,3:1");
  EXPECT_EQ(Search(0, Terms({{0, "Y"}})), "1:1,2:1,3:1,4:1");
  EXPECT_EQ(Search(0, Terms({{3, "X"}})), "1:0,2:0,4:0");
  EXPECT_EQ(Search(0, Terms({{0, "Y"}, {3, "X"}})), "1:1,2:1,4:1");
  // One file alone combines its own terms.
  TSearchResults results;
  reader_.SearchDictionaryFile(folder_.Path() + "ARTI001.DIC", 0, asArticle, Terms({{0, "Y"}, {3, "X"}}), {},
                               results);
  EXPECT_EQ(Selected(results), "2:1");
}

TEST_F(DictionaryGroup, SelfMadeCharactersFromMinorVersionEight) {
  const std::string glyph = "\x01\x10" "5\x10" + std::string(16, '2') + std::string(16, '2') + "\x10";
  const std::vector<TFieldText> texts = {{0, kBody, Gbk("中") + "\x01" "1\x01" + Gbk("文")}, {1, kBody, Gbk("中文")}};
  Write(13, 2, {texts});
  EXPECT_EQ(Search(0, Terms({{0, Gbk("中") + glyph + Gbk("文")}})), "0:1");  // found by its bitmap
  const std::string unknown = "\x01\x10" "0\x10" + std::string(32, '9') + "\x10";
  EXPECT_EQ(Search(0, Terms({{0, Gbk("中") + unknown + Gbk("文")}})), "");

  // Before minor version 8 a self-made character has no code and takes no place.
  reader_.Clear(true);
  Write(7, 2, {{{0, kBody, Gbk("中文")}, {1, kBody, Gbk("文中")}}});
  EXPECT_EQ(Search(0, Terms({{0, Gbk("中文")}})), "0:1");
  EXPECT_EQ(Search(0, Terms({{0, Gbk("中") + glyph + Gbk("文")}})), "0:1");
}

TEST_F(DictionaryGroup, DamagedFilesGiveWhatTheyHold) {
  Write(13, 3, {{{0, kBody, "ab"}, {2, kBody, "ab"}}});
  const std::string good = folder_.Read("ARTI000.DIC");
  auto withU32 = [&](size_t at, uint32_t value) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  const size_t firstPosting = 18 + 2 * 10;  // codes 'a' and 'b'
  const struct {
    std::string bytes;
    const char* selected;
  } cases[] = {
      {good, "0:1,2:1"},
      {good.substr(0, 17), ""},                           // no directory
      {good.substr(0, 30), ""},                           // directory cut short
      {withU32(20, 0xFFFFFF00), ""},                      // a block far beyond the file
      {withU32(24, 0x7FFFFFFF), ""},                      // a block running past the end
      {withU32(firstPosting, 7), "2:1"},                  // a record the kind does not have
      {withU32(34, 2 * 12 - 3), "0:1"},                   // b's block ends inside its second posting
  };
  for (const auto& c : cases) {
    folder_.Write("ARTI000.DIC", c.bytes);
    // Rewritten within one tick of the file system's clock and at the same size, a file would
    // look unchanged to the reader that keeps it open.
    reader_.Clear(true);
    reader_.Open(folder_.Path());
    EXPECT_EQ(Search(0, Terms({{0, "ab"}})), c.selected) << c.bytes.size();
  }
}

// A worker's lookup follows the switches of its own search list, whatever the settings say while
// it runs.
TEST_F(DictionaryGroup, SwitchesComeFromTheSearchListNotTheSettings) {
  Write(13, 5, {kTexts});
  TSearchList search;
  for (const bool listIgnoresCase : {true, false}) {
    search.IgnoreCase = listIgnoresCase;
    SystemParam.IgnoreCase = !listIgnoresCase;
    EXPECT_EQ(Search(13, Terms({{0, "ab"}}), FullTextOptionsOf(search)), listIgnoresCase ? "0:1" : "");
  }
  search.IgnoreCase = 0;
  search.IgnoreWidth = 1;
  SystemParam.IgnoreWidth = 0;
  EXPECT_EQ(Search(0, Terms({{0, "AB"}}), FullTextOptionsOf(search)), "3:1");
}

// A volume that cannot be read, or that is not there beside its content volume, is told once;
// the search goes on with the volumes that remain.
TEST_F(DictionaryGroup, DamagedOrMissingVolumeIsReportedOnce) {
  Write(13, 4, {{{0, kBody, "X"}}, {{1, kBody, "X"}}});
  const std::string header = folder_.Read("ARTI000.DIC").substr(0, 16);
  folder_.Write("ARTI001.DIC", folder_.Read("ARTI001.DIC").substr(0, 30));  // its block cut off
  folder_.Write("ARTI003.DIC", header + std::string(2, '\0'));            // whole, lists nothing
  for (const char* volume : {"ARTI000.CNT", "ARTI001.CNT", "ARTI002.CNT", "ARTI003.CNT"})
    folder_.Write(volume, header);
  // Pictures may have volumes without text, and so without a dictionary.
  folder_.Write("PICT000.CNT", header);
  reader_.Clear(true);
  reader_.Open(folder_.Path());

  EXPECT_EQ(Search(0, Terms({{0, "X"}})), "0:1");
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_NE(reports_[0].find("ARTI001.DIC"), std::string::npos);
  EXPECT_NE(reports_[0].find(Gbk("已损坏")), std::string::npos);
  EXPECT_NE(reports_[1].find("ARTI002.DIC"), std::string::npos);
  EXPECT_NE(reports_[1].find(Gbk("缺失")), std::string::npos);
  EXPECT_EQ(Search(0, Terms({{0, "X"}})), "0:1");
  EXPECT_EQ(reports_.size(), 2u);

  TSearchResults results;
  reader_.SearchItemKind(0, asPicture, Terms({{0, "X"}}),
                         TFullTextOptions{false, false, [&](const std::string& m) { reports_.push_back(m); }},
                         results);
  EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(DictionaryGroup, SegmentsCarryTheFixedFieldCodes) {
  Write(13, 1, {});
  fixtures::TBytes posting;
  posting.U32(9).U16(4);
  posting.U8(kTitle).U8(0).U16(1).U16(3);
  posting.U8(kBody).U8(1).U16(2).U16(4).U16(5);
  posting.U8(0x30).U8(0).U16(0);
  posting.U8(kLeadTitle).U8(0).U16(1).U16(7);
  const std::string& bytes = posting.Data();
  std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  size_t position = 0;
  TDictionarySegments segments;
  ASSERT_TRUE(reader_.DecodeSegments(view, position, segments));
  EXPECT_EQ(position, bytes.size());
  ASSERT_EQ(segments.size(), 4u);
  EXPECT_EQ(segments[0].FieldCode, TagTable[6].Code);
  EXPECT_EQ(segments[1].FieldCode, TagTable[33].Code);
  EXPECT_EQ(segments[1].HighByte, 1);
  EXPECT_EQ(segments[1].Positions, (std::vector<uint16_t>{4, 5}));
  EXPECT_EQ(segments[2].FieldCode, TagTable[35].Code);  // a byte of no text field
  EXPECT_EQ(segments[3].FieldCode, TagTable[5].Code);

  TSearchData data;
  position = 0;
  ASSERT_TRUE(reader_.DecodePostings(13, view, position, data));
  EXPECT_EQ(data.RecordNumber, 9u);
  EXPECT_EQ(data.Positions, (std::vector<uint32_t>{2u << 24 | 3, 1u << 24 | 7}));
  position = 0;
  EXPECT_FALSE(reader_.DecodePostings(0, view.first(bytes.size() - 1), position, data));
  EXPECT_EQ(data.Positions, (std::vector<uint32_t>{5u << 24 | 1u << 16 | 4, 5u << 24 | 1u << 16 | 5}));
}

TEST(DictionarySegments, StaySortedByFieldThenHighByte) {
  const struct {
    std::vector<std::pair<uint8_t, uint8_t>> before;
    uint8_t field, high;
    int index;
  } cases[] = {
      {{{5, 1}, {6, 0}}, 5, 0, 0},
      {{{5, 1}, {6, 0}}, 5, 1, 0},
      {{{5, 1}, {6, 0}}, 5, 2, 1},
      {{{5, 1}, {6, 0}}, 7, 0, 2},
      {{}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    TDictionarySegments segments;
    for (const auto& [field, high] : c.before) segments.push_back({field, high, {1}});
    EXPECT_EQ(AddSegmentPosition(c.field, c.high, 9, segments), c.index);
    EXPECT_EQ(segments[size_t(c.index)].FieldCode, c.field);
    EXPECT_EQ(segments[size_t(c.index)].Positions.back(), 9);
    EXPECT_TRUE(std::is_sorted(segments.begin(), segments.end(), [](const auto& a, const auto& b) {
      return std::pair(a.FieldCode, a.HighByte) < std::pair(b.FieldCode, b.HighByte);
    }));
  }
}

TEST_F(DictionaryGroup, ARewrittenOrAddedVolumeIsReadAgain) {
  Write(13, 3, {{{0, kBody, "ab"}}});
  EXPECT_EQ(Search(0, Terms({{0, "ab"}})), "0:1");
  TGroup2005Builder group(13, kGoldenGroupId);
  folder_.Write("ARTI000.DIC", DictionaryFile(group.Header(), TextPostings({{1, kBody, "ab ab"}}, true)).Data());
  EXPECT_EQ(Search(0, Terms({{0, "ab"}})), "1:2");
  folder_.Write("ARTI001.DIC", DictionaryFile(group.Header(), TextPostings({{2, kBody, "xab"}}, true)).Data());
  EXPECT_EQ(Search(0, Terms({{0, "ab"}})), "1:2,2:1");
}
