// Damaged copies of the golden 2005 groups: cut files, flipped bytes, counts and sizes past the
// end. Every read is refused or gives what the good group gives; none may crash, hang or allocate
// what a count claims before checking it (run these under the sanitizer build too).
#include "dataaccess/Data2005.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "support/GlobalsGuard.h"
#include "support/Group2005Fixture.h"
#include "support/RefusedOrGood.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

using namespace fixtures;
using platform::Gbk;

namespace {

// A group folder whose files can be damaged one at a time and put back.
class DamagedGroup {
 public:
  // Keeps its own copy of the files, writes them out and records what an undamaged read gives. The
  // work folder is set before that read, because loading content can write region files there.
  // globals_ is declared first and so is destroyed after both folders.
  explicit DamagedGroup(const TGroup2005Builder& group) : files_(group.Files()) {
    for (const auto& [name, bytes] : files_) folder_.Write(name, bytes);
    SystemParam.WorkDir = work_.Path();
    // Assigned here and not in the initializer list: good_ is declared before folder_, so at that
    // point there is no folder to read from.
    good_ = ReadGood();
  }

  const std::map<std::string, std::string>& Files() const { return files_; }

  // Reads everything with one file replaced and holds it against the good group, then puts the
  // file back.
  void ReadWith(const std::string& name, const std::string& bytes, const std::string& damage,
               THeld rule = THeld::Everything) {
    folder_.Write(name, bytes);
    // A fresh reader for each damage: a reader keeps the record it read last, so a reused one
    // could answer from before the file was replaced.
    TData2005 reader;
    reader.Open(folder_.Path());
    ExpectRefusedOrGood(good_, RecordEverything(reader), reader, name, damage, rule);
    // Without this the next call would read a group with two damaged files. A name the group does
    // not have throws here.
    folder_.Write(name, files_.at(name));
  }

  std::string Path() const { return folder_.Path(); }

 private:
  TReadResults ReadGood() const {
    TData2005 reader;
    reader.Open(folder_.Path());
    return RecordEverything(reader);
  }

  TGlobalsGuard globals_;
  std::map<std::string, std::string> files_;
  TReadResults good_;
  TScratchFolder folder_;
  TScratchFolder work_;
};

// Lengths to cut a file of `size` bytes to, each shorter than the file; an empty file gives none.
// Some lengths come up twice: size 10 gives 0 to 9 from the first loop and again from the last.
std::vector<size_t> CutPoints(size_t size) {
  std::vector<size_t> cuts;
  // Every cut inside the header, the counts and the first record; a spread over the rest; every
  // cut of the last bytes, where the list file keeps its settings block.
  for (size_t i = 0; i < size && i < 40; ++i) cuts.push_back(i);
  // With 1000 bytes the step is 1000 / 24 = 41, so the cuts are 40, 81, 122 and so on, 24 of them.
  for (size_t i = 40; i < size; i += std::max<size_t>(size / 24, 1)) cuts.push_back(i);
  // The size is tested first because size_t is unsigned: 10 - 16 would wrap to a huge start and
  // the loop would not run.
  for (size_t i = size > 16 ? size - 16 : 0; i < size; ++i) cuts.push_back(i);
  return cuts;
}

// Stores the value low byte first. The cast to uint32_t makes the shifts work on the bit pattern:
// -1 becomes FF FF FF FF and INT32_MIN becomes 00 00 00 80. The caller keeps at + 4 within
// `bytes`.
void PatchI32(std::string& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
}

TBytes Lists(int count) {
  TBytes bytes;
  for (int i = 0; i < count; ++i) bytes.IntList({});
  return bytes;
}

// A group of one article whose body block is `body` (minor 13).
TGroup2005Builder OneArticle(const std::string& body, TBlockForm form = TBlockForm::Scrambled) {
  TGroup2005Builder g(13, kGoldenGroupId);
  g.SettingsLine = std::string(25, ',');
  g.TagBytes = GoldenTagBytes(13);
  TGroupFile& volume = g.Volume(0, 0);
  const TEntry bodyBlock = volume.AddBlock(body, form);
  TBytes property;
  // The property block has to be well formed, so that `body` alone decides whether a read fails:
  // two strings, three title lists, two numbers and 15 integer lists, as many as ArticleRecord in
  // Data2005Test checks for minor 13.
  property.Str("").Str("").Raw(StoredParagraphs({}).Data()).Raw(StoredParagraphs({}).Data());
  property.Raw(StoredParagraphs({}).Data()).I32(0).I32(0).Raw(Lists(15).Data());
  const TEntry propertyBlock = volume.AddBlock(property.Data(), form);
  TBytes record;
  // Needs the entries AddBlock returned, so both blocks are added first. Within the record the
  // volume is at 4, the property entry at 8 and 12 and the body entry at 16 and 20; the index
  // cases below patch these same places.
  record.I32(2005).U16(0).U16(0).I32(propertyBlock.Offset).I32(propertyBlock.Size);
  record.I32(bodyBlock.Offset).I32(bodyBlock.Size).I32(0).I32(0).I32(0).I32(-1);
  g.AddRecord(0, record);
  return g;
}

}  // namespace

TEST(Data2005Damage, CutFilesAreRefusedOrReadAsTheGoodGroup) {
  // The default rule holds the whole result against the good group: a cut takes bytes away but
  // changes none, so whatever can still be read has to be equal.
  for (int minor : {13, 5}) {
    DamagedGroup group(GoldenGroup2005(minor));
    for (const auto& [name, bytes] : group.Files())
      for (size_t cut : CutPoints(bytes.size()))
        group.ReadWith(name, bytes.substr(0, cut), "minor " + std::to_string(minor) + ", cut at " + std::to_string(cut));
  }
}

TEST(Data2005Damage, FlippedBytesLeaveOtherKindsAndTheGroupsTablesAlone) {
  // A fixed seed repeats the same damage on each run, so a failure can be reproduced. The
  // generator runs on from minor 13 to minor 5: changing the draws of the first changes the damage
  // of the second.
  std::mt19937 random(20050513);
  for (int minor : {13, 5}) {
    DamagedGroup group(GoldenGroup2005(minor));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : group.Files()) names.push_back(name);
    for (int variant = 0; variant < 400; ++variant) {
      const std::string& name = names[random() % names.size()];
      std::string bytes = group.Files().at(name);
      const int flips = 1 + int(random() % 3);
      std::string damage = "minor " + std::to_string(minor) + ", flipped";
      for (int i = 0; i < flips; ++i) {
        const size_t at = random() % bytes.size();
        // The mask is 1 to 255 and not 0, so each flip changes its byte. Two flips can still hit
        // the same place and, with equal masks, cancel.
        bytes[at] ^= char(1 + random() % 255);
        damage += " " + std::to_string(at);
      }
      // The looser rule is needed because a flip can leave a well-formed file with another value
      // in it, such as a changed word count, which no reader can tell from a good one.
      group.ReadWith(name, bytes, damage, THeld::OtherKinds);
    }
  }
}

TEST(Data2005Damage, IndexCountsAndEntriesPastTheEndAreRefused) {
  DamagedGroup group(GoldenGroup2005(13));
  const std::string index = group.Files().at("ARTICLE.IDX");
  struct Case { const char* name; size_t at; int32_t value; };
  // Offset 16 is the record count, 20 the deleted count and 24 the first record. A negative size
  // marks a scrambled block, so the sign alone refuses nothing and the magnitude has to be
  // checked; INT32_MIN has no positive counterpart in 32 bits. An offset of 0x7FFFFFF0 plus a size
  // of 16 or more overflows a signed 32-bit sum.
  const Case cases[] = {
      {"huge record count", 16, INT32_MAX},       {"negative record count", 16, -1},
      {"huge deleted count", 20, 0x10000000},      {"negative deleted count", 20, INT32_MIN},
      {"property offset past the end", 24 + 8, 0x7FFFFFF0},
      {"property size past the end", 24 + 12, 0x7FFFFFF0},
      {"property size of -2^31", 24 + 12, INT32_MIN},
      {"body size past the end", 24 + 20, -0x7FFFFFF0},
      {"volume that does not exist", 24 + 4, 0x0000FFFF},
  };
  for (const auto& c : cases) {
    std::string bytes = index;
    if (c.at == 24 + 4) {
      // Only the two bytes of the 16-bit volume are set: writing four would also overwrite the
      // 16-bit field after it.
      bytes[c.at] = char(0xFF);
      bytes[c.at + 1] = char(0xFF);
    } else {
      PatchI32(bytes, c.at, c.value);
    }
    group.ReadWith("ARTICLE.IDX", bytes, c.name);
  }
  // And one of each checked directly.
  std::string bytes = index;
  PatchI32(bytes, 16, INT32_MAX);
  TScratchFolder folder;
  for (const auto& [name, file] : group.Files()) folder.Write(name, name == "ARTICLE.IDX" ? bytes : file);
  TData2005 reader;
  reader.Open(folder.Path());
  EXPECT_EQ(reader.GetRecordCount(asArticle), 0);
  EXPECT_EQ(reader.GetRecordCount(asPicture), 1);
  // The quantities were stored for the articles too: without them no kind may take another's.
  for (const TIntegerList& values : *reader.GetNumberArrays(32)) EXPECT_TRUE(values.empty());
}

TEST(Data2005Damage, ListFileSizesAndCountsPastTheEndAreRefused) {
  const TGroup2005Builder golden = GoldenGroup2005(13);
  DamagedGroup group(golden);
  const std::string list = group.Files().at("LIST.CNT");
  for (int32_t length : {INT32_MIN, INT32_MAX, -INT32_MAX, int32_t(list.size()), -int32_t(list.size()), 0}) {
    std::string bytes = list;
    PatchI32(bytes, 16, length);
    group.ReadWith("LIST.CNT", bytes, "settings size " + std::to_string(length));
  }

  // Settings blocks whose counts claim more than the block holds.
  struct Case { const char* name; std::string settings; };
  TBytes glyphs;
  // 65535 glyphs of 16 bytes and as many of 32 would take about 3 MB; the block holds just these
  // four bytes.
  glyphs.U16(0xFFFF).U16(0xFFFF);
  TBytes directory;
  directory.U16(0).U16(0).I32(INT32_MAX);
  TBytes negative;
  // A negative count passes a test for "too large" alone, and turned into an unsigned size it
  // would be huge.
  negative.U16(0).U16(0).I32(-5);
  const Case cases[] = {{"glyph counts", glyphs.Data()},
                        {"directory count", directory.Data()},
                        {"negative directory count", negative.Data()}};
  for (const auto& c : cases) {
    TGroup2005Builder g(13, kGoldenGroupId);
    TGroupFile& file = g.ListFile();
    TBytes settings;
    settings.Raw(c.settings);
    // Added last, because the settings block lies at the end of the file and only its size is
    // stored, at offset 16.
    const TEntry trailer = file.AddBlock(settings.Data(), TBlockForm::Scrambled);
    file.PatchI32(16, trailer.Size);
    TScratchFolder folder;
    folder.Write("LIST.CNT", file.Data());
    TData2005 reader;
    reader.Open(folder.Path());
    ReadEverything(reader);
    EXPECT_TRUE(reader.ListDirectory.empty()) << c.name;
    EXPECT_TRUE(reader.HalfGlyphs.empty()) << c.name;
  }
}

TEST(Data2005Damage, ListSectionsWithCountsPastTheEnd) {
  TBytes links;
  links.I32(INT32_MAX).U8(4).Str("x");
  TBytes buttons;
  // 0x40000000 entries of 4 bytes already make 2^32, which is 0 in 32 bits: a product computed
  // that way would seem to fit.
  buttons.I32(0x40000000);
  TBytes value;
  value.U16(0xFFFF).I32(1).Raw("ab");
  TBytes list;
  list.U16(1).I32(1).Raw("a").I32(INT32_MAX);
  TBytes deepTree;  // every node the first child of the one before
  for (int i = 0; i < 5000; ++i) deepTree.U8(2).U8(1).U16(1).Raw("x").Raw(Lists(5).Data());
  TBytes words;
  words.I32(1);  // one value where the groups' records need more
  TGroup2005Builder g(13, kGoldenGroupId);
  g.SettingsLine = std::string(25, ',');
  g.TagBytes = GoldenTagBytes(13);
  g.AddListSection(0xFFFF, links.Data());
  g.AddListSection(0xFFFE, buttons.Data());
  g.AddListSection(1, value.Data());
  g.AddListSection(4, list.Data());
  g.AddListSection(15, deepTree.Data(), TBlockForm::Compressed);
  g.AddListSection(18, words.Data());
  TBytes record;
  record.I32(2005).U16(0).U16(0).I32(-1).I32(0).I32(-1).I32(0).I32(0).I32(0).I32(0).I32(-1);
  g.AddRecord(0, record);
  // The second article makes the single stored word count one value short.
  g.AddRecord(0, record);
  TScratchFolder folder;
  g.WriteTo(folder);
  TData2005 reader;
  reader.Open(folder.Path());
  EXPECT_EQ(reader.ListDirectory.size(), 6u);
  EXPECT_TRUE(reader.GetArticleLinks().empty());
  EXPECT_TRUE(reader.GetButtonInfos().empty());
  EXPECT_EQ(reader.GetValueList(1), nullptr);
  EXPECT_EQ(reader.GetValueList(16), nullptr);
  EXPECT_EQ(reader.GetIndexTree(3), nullptr);  // deeper than any level a byte can name
  EXPECT_TRUE((*reader.GetNumberArrays(32))[asArticle].empty());
  ReadEverything(reader);
}

TEST(Data2005Damage, SectionListsWithCountsPastTheEndOrWithoutEnd) {
  struct Case { const char* name; std::string body; };
  TBytes hugeList;
  hugeList.I32(INT32_MAX);
  TBytes hugeParagraphs;
  // A body is a row of section lists, each a count followed by its sections, so I32(0).I32(1) is
  // an empty first list and one section in the second. Kind 2 is a text table; its caption has
  // attribute 0 and then the paragraph count that claims too much.
  hugeParagraphs.I32(0).I32(1).U8(2).U8(0).I32(0).I32(INT32_MAX);
  TBytes hugeColumns;
  hugeColumns.I32(0).I32(1).U8(2).U8(0).I32(0).I32(0).I32(INT32_MAX).I32(1);
  TBytes hugeText;
  hugeText.I32(0).I32(1).U8(0).U8(0).F32(1).F32(1).I32(INT32_MAX);
  TBytes nestedRegions;  // regions inside regions, far deeper than any real content
  nestedRegions.I32(0);
  const int depth = 40;
  for (int i = 0; i < depth; ++i) nestedRegions.I32(1).U8(8).U8(0).I32(0).I32(0).Str("").Str("").Raw(std::string(16, '\0'));
  nestedRegions.I32(0);
  TBytes headingStyles;  // styles that climb below the first level
  headingStyles.I32(0).I32(4);
  // In the golden group style 2 is a root heading, so 0 and 1 lie below the first level and 255
  // far beyond it. Odd styles are no damage: four headings are kept and a catalogue is built.
  for (uint8_t style : {uint8_t(5), uint8_t(0), uint8_t(255), uint8_t(1)})
    headingStyles.U8(5).U8(style).F32(1).F32(1).Str("h");
  headingStyles.I32(0);
  const Case cases[] = {{"list count", hugeList.Data()},
                        {"paragraph count", hugeParagraphs.Data()},
                        {"column count", hugeColumns.Data()},
                        {"text length", hugeText.Data()},
                        {"nested regions", nestedRegions.Data()},
                        {"heading styles", headingStyles.Data()}};
  for (const auto& c : cases) {
    TScratchFolder folder;
    OneArticle(c.body).WriteTo(folder);
    TData2005 reader;
    reader.Open(folder.Path());
    TContentSections sections;
    TIndexTreeNode* catalogue = nullptr;
    const bool read = reader.LoadArticleContent(0, sections, &catalogue);
    if (std::string(c.name) == "heading styles") {
      EXPECT_TRUE(read);
      ASSERT_NE(catalogue, nullptr);
      EXPECT_EQ(sections[1].size(), 4u);
    } else {
      // Refusal covers the whole article: no section list is left half filled and no catalogue is
      // handed over.
      EXPECT_FALSE(read) << c.name;
      EXPECT_EQ(catalogue, nullptr) << c.name;
      for (const auto& list : sections) EXPECT_TRUE(list.empty()) << c.name;
    }
    FreeTreeNodes(catalogue);
    for (auto& list : sections) ClearSectionList(list);
  }
}

TEST(Data2005Damage, OnlyDamageIsToldAndOnceForAReader) {
  std::vector<std::pair<int32_t, std::string>> told;
  // Set before the group is built, because DamagedGroup's constructor already reads everything
  // once. The hook refers to the local `told`, so it has to be cleared before the test ends.
  GroupDamageReport = [&told](int32_t groupId, const std::string& folder) { told.emplace_back(groupId, folder); };
  DamagedGroup group(GoldenGroup2005(13));  // reads every item, block and table of the good group
  EXPECT_TRUE(told.empty()) << "absent blocks and empty entries are no damage";
  for (const auto& [name, bytes] : group.Files()) {
    if (name.rfind("ARTI", 0) != 0 || name.find(".CNT") == std::string::npos) continue;
    told.clear();
    // 16 bytes keep the header but no block. However many reads then fail in the one reader
    // ReadWith opens, a single report is expected.
    group.ReadWith(name, bytes.substr(0, 16), "cut after its header");
    ASSERT_EQ(told.size(), 1u) << name;
    EXPECT_EQ(told[0].first, kGoldenGroupId);
    EXPECT_EQ(told[0].second, group.Path());
  }
  told.clear();
  const std::string& index = group.Files().at("ARTICLE.IDX");
  group.ReadWith("ARTICLE.IDX", index.substr(0, index.size() - 1), "one byte short");
  EXPECT_EQ(told.size(), 1u) << "an index whose records run past its end";
  GroupDamageReport = nullptr;
}
