// Damaged copies of the golden 2004 and 2003 groups: counts, sizes and offsets past the end are
// refused (or, where a count is only a limit, read as the good group reads); every read of a cut
// file or of one with flipped bytes is refused or gives what the good group gives, without a crash
// or a hang (run these under the sanitizer build too).
#include "dataaccess/Data2003.h"
#include "dataaccess/Data2004.h"
#include "foundation/StructureSettings.h"

#include "support/Group2003Fixture.h"
#include "support/Group2004Fixture.h"
#include "support/GlobalsGuard.h"
#include "support/RefusedOrGood.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>

using namespace fixtures;

namespace {

using TFiles = std::map<std::string, std::string>;

void PatchInt32(std::string& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char((uint32_t(value) >> (8 * i)) & 0xFF);
}

std::string ContentKinds(const TContentSections& sections) {
  std::string kinds;
  for (const auto& list : sections) {
    kinds += "|";
    for (const auto& item : list) kinds += std::to_string(int(item.Kind)) + ",";
  }
  return kinds;
}

// What one read gives: empty when it fails.
using TRead = std::function<std::string(TDataServer&)>;

std::string ArticleOf(TDataServer& reader, int32_t n) {
  TArticleIndex index;
  TTitleSections titles;
  if (!reader.ReadArticleIndex(n, index, titles)) {
    EXPECT_TRUE(index.BanHao.empty() && index.ZiShu == 0 && titles[1].empty()) << "output left behind";
    return "";
  }
  return std::to_string(index.RiQi) + "/" + std::to_string(index.BanHao.size()) + "/" +
         (titles[1].empty() ? "" : titles[1][0].Text);
}

std::string ContentOf(TDataServer& reader, int32_t n) {
  TContentSections sections;
  TIndexTreeNode* catalogue = nullptr;
  const bool read = reader.LoadArticleContent(n, sections, &catalogue);
  const std::string kinds = ContentKinds(sections);
  const bool treeLeft = catalogue != nullptr;
  FreeTreeNodes(catalogue);
  for (auto& list : sections) ClearSectionList(list);
  if (!read) {
    EXPECT_EQ(kinds, "|||") << "sections left behind";
    EXPECT_FALSE(treeLeft) << "catalogue left behind";
    return "";
  }
  return kinds;
}

std::string PictureOf(TDataServer& reader, int32_t n) {
  TPictureIndex index;
  TTitleSections titles;
  TSectionList caption;
  const bool read = reader.ReadPictureIndex(n, index, titles, &caption);
  const size_t items = caption.size();
  ClearSectionList(caption);
  if (!read) {
    EXPECT_EQ(items, 0u) << "caption left behind";
    return "";
  }
  return std::to_string(index.ZuoZhe.size()) + "/" + std::to_string(items) + "/" + std::to_string(index.Width);
}

std::string PageOf(TDataServer& reader, int32_t n) {
  TFormatIndex index;
  if (!reader.ReadFormatIndex(n, index)) return "";
  return index.Name + "/" + std::to_string(index.RelatedArticles.size());
}

std::string CountOf(TDataServer& reader, TArticleState kind) {
  const int32_t count = reader.GetRecordCount(kind);
  return count == 0 ? "" : std::to_string(count);
}

std::string ListOf(TDataServer& reader, int item) {
  const TItemIndexStrings* list = reader.GetValueList(item);
  return list ? std::to_string(list->size()) : "";
}

std::string TreeOf(TDataServer& reader, int item) {
  const TIndexTreeNode* tree = reader.GetIndexTree(item);
  return tree ? tree->Caption : "";
}

struct TDamage {
  const char* Name;
  const char* File;
  std::function<void(std::string&)> Patch;
  TRead Read;
  bool Refused;  // otherwise: read as the good group reads it
};

// Runs every damage against a reader of `group` opened on the damaged copy.
template <typename Reader>
void CheckDamages(const TFiles& good, const std::vector<TDamage>& damages, uint16_t fileMask = 0) {
  TScratchFolder goodFolder;
  for (const auto& [name, bytes] : good) goodFolder.Write(name, bytes);
  for (const TDamage& damage : damages) {
    Reader goodReader;
    goodReader.Open(goodFolder.Path());
    goodReader.FileMask = fileMask;
    const std::string expected = damage.Read(goodReader);
    ASSERT_FALSE(expected.empty()) << damage.Name << ": the good group must read";

    TScratchFolder folder;
    for (const auto& [name, bytes] : good) {
      std::string copy = bytes;
      if (name == damage.File) damage.Patch(copy);
      folder.Write(name, copy);
    }
    Reader reader;
    reader.Open(folder.Path());
    reader.FileMask = fileMask;
    EXPECT_EQ(damage.Read(reader), damage.Refused ? "" : expected) << damage.Name;
    ExpectRefusedOrGood(RecordEverything(goodReader), RecordEverything(reader), reader, damage.File,
                        damage.Name);
  }
}

std::function<void(std::string&)> SetI32(size_t at, int32_t value) {
  return [at, value](std::string& bytes) { PatchInt32(bytes, at, value); };
}

std::function<void(std::string&)> SetU16(size_t at, uint16_t value) {
  return [at, value](std::string& bytes) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
  };
}

std::function<void(std::string&)> ZeroBytes(size_t at, size_t count) {
  return [at, count](std::string& bytes) { bytes.replace(at, count, std::string(count, '\0')); };
}

// The i32 at `at` of a file.
int32_t I32At(const std::string& bytes, size_t at) {
  int32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

// A body or property block of a 2004 or 2003 content file stored scrambled: its payload is
// patched in place (the scramble key depends only on the length).
std::function<void(std::string&)> InScrambledBlock(const TFiles& files, const char* index, size_t entryAt,
                                                   size_t at, int32_t value) {
  const int32_t offset = I32At(files.at(index), entryAt);
  const int32_t size = I32At(files.at(index), entryAt + 4);
  return [offset, size, at, value](std::string& bytes) {
    EXPECT_LT(size, 0) << "the fixture's block must be scrambled";
    const uint8_t key = ScrambleKey(size_t(-size));
    std::string payload = bytes.substr(size_t(offset), size_t(-size));
    for (char& c : payload) c = char(uint8_t(c) ^ key);
    PatchInt32(payload, at, value);
    for (char& c : payload) c = char(uint8_t(c) ^ key);
    bytes.replace(size_t(offset), payload.size(), payload);
  };
}

std::vector<size_t> OlderCutPoints(size_t size) {
  std::vector<size_t> cuts;
  for (size_t i = 0; i < size && i < 40; ++i) cuts.push_back(i);
  for (size_t i = 40; i < size; i += std::max<size_t>(size / 24, 1)) cuts.push_back(i);
  for (size_t i = size > 16 ? size - 16 : 0; i < size; ++i) cuts.push_back(i);
  return cuts;
}

// What every read of the group gives, with one file replaced (none: the group as it is).
template <typename Reader>
TReadResults ReadWith(const TFiles& files, uint16_t fileMask, const std::string& name = {},
                      const std::string& bytes = {}) {
  TScratchFolder folder;
  for (const auto& [file, content] : files) folder.Write(file, file == name ? bytes : content);
  Reader reader;
  reader.Open(folder.Path());
  reader.FileMask = fileMask;
  return RecordEverything(reader);
}

// Every cut of every file, and files with bytes flipped, are refused or read as the good group
// reads them.
template <typename Reader>
void CutAndFlip(const TFiles& files, uint16_t fileMask, uint32_t seed) {
  TGlobalsGuard globals;
  TScratchFolder work;
  SystemParam.WorkDir = work.Path();
  const TReadResults good = ReadWith<Reader>(files, fileMask);
  const Reader names;
  for (const auto& [name, bytes] : files)
    for (size_t cut : OlderCutPoints(bytes.size()))
      ExpectRefusedOrGood(good, ReadWith<Reader>(files, fileMask, name, bytes.substr(0, cut)), names,
                          name, "cut at " + std::to_string(cut));
  std::mt19937 random(seed);
  std::vector<std::string> fileNames;
  for (const auto& [name, bytes] : files) fileNames.push_back(name);
  for (int variant = 0; variant < 300; ++variant) {
    const std::string& name = fileNames[random() % fileNames.size()];
    std::string bytes = files.at(name);
    const int flips = 1 + int(random() % 3);
    std::string damage = "flipped";
    for (int i = 0; i < flips; ++i) {
      const size_t at = random() % bytes.size();
      bytes[at] ^= char(1 + random() % 255);
      damage += " " + std::to_string(at);
    }
    ExpectRefusedOrGood(good, ReadWith<Reader>(files, fileMask, name, bytes), names, name, damage,
                        THeld::OtherKinds);
  }
}

constexpr size_t kRecords = 24;  // first record of a 2004 index file
constexpr size_t kRecords2003 = 16;

}  // namespace

TEST(OlderFormatsDamage, CountsSizesAndOffsetsOf2004Groups) {
  const TFiles good = GoldenGroup2004().Files();
  const size_t list = good.at("LIST.CNT").size();
  const std::vector<TDamage> damages = {
      {"huge record count", "ARTICLE.IDX", SetI32(16, INT32_MAX), [](auto& r) { return CountOf(r, asArticle); }, true},
      {"negative record count", "ARTICLE.IDX", SetI32(16, -1), [](auto& r) { return CountOf(r, asArticle); }, true},
      {"huge deleted count", "ARTICLE.IDX", SetI32(20, 0x10000000), [](auto& r) { return CountOf(r, asArticle); }, true},
      {"deleted count of -2^31", "ARTICLE.IDX", SetI32(20, INT32_MIN), [](auto& r) { return CountOf(r, asArticle); }, true},
      {"property offset past the end", "ARTICLE.IDX", SetI32(kRecords + 6, 0x7FFFFFF0),
       [](auto& r) { return ArticleOf(r, 0); }, true},
      {"property size of -2^31", "ARTICLE.IDX", SetI32(kRecords + 10, INT32_MIN),
       [](auto& r) { return ArticleOf(r, 0); }, true},
      {"body size past the end", "ARTICLE.IDX", SetI32(kRecords + 18, -0x7FFFFFF0),
       [](auto& r) { return ContentOf(r, 0); }, true},
      {"picture volume that does not exist", "PICTURE.IDX", SetU16(kRecords + 27, 9999),
       [](auto& r) { return PictureOf(r, 0); }, true},
      {"settings size of -2^31", "LIST.CNT", SetI32(16, INT32_MIN), [](auto& r) { return ListOf(r, 1); }, true},
      {"settings size past the file", "LIST.CNT", SetI32(16, int32_t(list)),
       [](auto& r) { return TreeOf(r, 3); }, true},
      // A list file whose header names no 2004 group is no list file of this group.
      {"list header zeroed: its value lists", "LIST.CNT", ZeroBytes(0, 16), [](auto& r) { return ListOf(r, 1); }, true},
      {"list header zeroed: its trees", "LIST.CNT", ZeroBytes(0, 16), [](auto& r) { return TreeOf(r, 3); }, true},
      // The second article's body is stored scrambled: its three counts lie at 0, 4 and 8.
      {"list count of -2^31", "ARTICLE.CNT",
       InScrambledBlock(good, "ARTICLE.IDX", kRecords + 38 + 14, 4, INT32_MIN),
       [](auto& r) { return ContentOf(r, 1); }, true},
      {"list count past the block: read to its end", "ARTICLE.CNT",
       InScrambledBlock(good, "ARTICLE.IDX", kRecords + 38 + 14, 8, INT32_MAX),
       [](auto& r) { return ContentOf(r, 1); }, false},
      // Its property block (scrambled too): the 分类 text's length, then the lead title's count.
      {"text length past the block", "ARTICLE.CNT",
       InScrambledBlock(good, "ARTICLE.IDX", kRecords + 38 + 6, 0, 0x7FFFFFFF),
       [](auto& r) { return ArticleOf(r, 1); }, true},
      {"paragraph count past the block", "ARTICLE.CNT",
       InScrambledBlock(good, "ARTICLE.IDX", kRecords + 38 + 6, 4, 0x40000000),
       [](auto& r) { return ArticleOf(r, 1); }, true},
  };
  CheckDamages<TData2004>(good, damages);
}

TEST(OlderFormatsDamage, SettingsBlockSectionsPastTheEnd) {
  // The first section nothing reads claims more than the block holds: the directory behind it
  // cannot be found, and nothing is read from it.
  for (int32_t size : {INT32_MAX, 0x10000}) {
    TGroup2004Builder group = GoldenGroup2004(TBlockForm::Scrambled);
    TBytes skipped;
    skipped.I32(size).Raw("abc").I32(-1);
    group.AfterGlyphs = skipped.Data();
    TScratchFolder folder;
    group.WriteTo(folder);
    TData2004 reader;
    reader.Open(folder.Path());
    EXPECT_TRUE(reader.ListDirectory.empty()) << size;
    EXPECT_EQ(reader.GetValueList(1), nullptr) << size;
    EXPECT_EQ(reader.TagCodes[66], 0) << size;
    ReadEverything(reader);
  }
}

TEST(OlderFormatsDamage, CountsSizesAndOffsetsOf2003Groups) {
  const TFiles good = GoldenGroup2003().Files();
  const std::vector<TDamage> damages = {
      {"property offset past the end", "MAIN.IDX", SetI32(kRecords2003 + 20, 0x7FFFFFF0),
       [](auto& r) { return ArticleOf(r, 0); }, true},
      {"content size of -2^31", "MAIN.IDX", SetI32(kRecords2003 + 32, INT32_MIN),
       [](auto& r) { return ContentOf(r, 0); }, true},
      {"section count past the block: read to its end", "MAIN.IDX", SetI32(kRecords2003 + 12, INT32_MAX),
       [](auto& r) { return ContentOf(r, 0); }, false},
      {"negative section count: nothing of it", "MAIN.IDX", SetI32(kRecords2003 + 36 + 8, INT32_MIN),
       [](auto& r) { return ContentOf(r, 1); }, false},
      {"author count past the block", "PICT.IDX", SetI32(kRecords2003 + 29 + 21, -1),
       [](auto& r) { return PictureOf(r, 1); }, true},
      {"caption count past the block: read to its end", "PICT.IDX", SetI32(kRecords2003 + 29 + 25, -1),
       [](auto& r) { return PictureOf(r, 1); }, false},
      // The stored table (picture 0) without its data: its own values read, and a content that
      // shows it leaves it out rather than draw it at no size.
      {"table data past the end", "PICT.IDX", SetI32(kRecords2003 + 1, 0x7FFFFFF0),
       [](auto& r) { return PictureOf(r, 0); }, false},
      // A picture's size is its stored data's: without the data it has none.
      {"picture data past the end", "PICT.IDX", SetI32(kRecords2003 + 29 + 1, 0x7FFFFFF0),
       [](auto& r) { return PictureOf(r, 1); }, true},
      {"article count past the block", "FORMAT.IDX", SetI32(kRecords2003 + 8, 0x40000000),
       [](auto& r) { return PageOf(r, 0); }, true},
      {"page volume that does not exist", "FORMAT.IDX", SetU16(kRecords2003 + 2, 9999),
       [](auto& r) { return PageOf(r, 0); }, true},
      // LIST.CNT: one glyph of 16 bytes, then the first block's size word.
      {"first list block past the file", "LIST.CNT", SetI32(16 + 4 + 16, 0x7FFFFFFF),
       [](auto& r) { return ListOf(r, 1); }, true},
      {"first list block of -2^31", "LIST.CNT", SetI32(16 + 4 + 16, INT32_MIN),
       [](auto& r) { return ListOf(r, 16); }, true},
      {"glyph counts past the file", "LIST.CNT", SetI32(16, -1), [](auto& r) { return ListOf(r, 1); }, true},
      {"tree block past the file", "TREE.IDX", SetI32(16, 0x7FFFFFFF), [](auto& r) { return TreeOf(r, 3); }, true},
  };
  CheckDamages<TData2003>(good, damages, 0x8003);
}

TEST(OlderFormatsDamage, CutAndFlippedFilesAreRefusedOrReadAsTheGoodGroup) {
  CutAndFlip<TData2004>(GoldenGroup2004().Files(), 0, 20040001);
  CutAndFlip<TData2003>(GoldenGroup2003().Files(), 0x8003, 20030001);
}
