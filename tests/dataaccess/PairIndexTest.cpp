// The pair index of a dictionary volume: which pairs it lists where, how a list is read from its
// checkpoints, damaged index files, and where the index is kept.
#include "dataaccess/Data2005.h"
#include "dataaccess/PairIndex.h"
#include "platform/GbkText.h"

#include "support/GlobalsGuard.h"
#include "support/Group2005Fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <random>

using platform::Gbk;
using namespace fixtures;
using namespace pairindex;

namespace {

constexpr uint8_t kTitleField = 2, kBodyField = 5;

uint32_t At(uint8_t field, uint32_t position) { return uint32_t{field} << 24 | position; }

// A dictionary volume written from texts, and its pair index.
class PairIndexFile : public testing::Test {
 protected:
  void Build(const std::vector<TFieldText>& texts, uint32_t blockBytes = 1) {
    folder_.Write("ARTI000.DIC", DictionaryFile(TGroup2005Builder(13, kGoldenGroupId).Header(),
                                                TextPostings(texts, true)).Data());
    BuildAgain(blockBytes, 1);
  }
  // The index of the dictionary written last.
  void BuildAgain(uint32_t blockBytes, unsigned threads) {
    const std::string dictionary = folder_.Path() + "ARTI000.DIC";
    const std::atomic<bool> stop{false};
    const std::optional<TKey> key = DictionaryKey(dictionary);
    ASSERT_TRUE(key);
    ASSERT_TRUE(BuildPairIndex(dictionary, IndexPath(), *key, blockBytes, stop, threads));
    file_ = std::make_unique<TMappedFile>(IndexPath());
    ASSERT_TRUE(index_.Open(file_->Bytes(), true));
    EXPECT_EQ(index_.Key(), *key);
  }
  std::string IndexPath() const { return folder_.Path() + "index.pairs"; }

  // "record:position,position;..." of a pair's list, or "none".
  std::string List(uint16_t first, uint16_t second) const {
    const std::optional<TPairList> list = index_.Pair(first, second);
    if (!list) return "none";
    TPairListReader reader(*list);
    std::string text;
    uint32_t record = 0;
    std::vector<uint32_t> positions;
    while (reader.Next(record, positions)) {
      text += (text.empty() ? "" : ";") + std::to_string(record) + ":";
      for (size_t i = 0; i < positions.size(); ++i)
        text += (i ? "," : "") + std::to_string(positions[i] >> 24) + "/" + std::to_string(positions[i] & 0xFFFFFF);
    }
    return text;
  }

  TScratchFolder folder_;
  std::unique_ptr<TMappedFile> file_;
  TPairIndex index_;
};

}  // namespace

TEST_F(PairIndexFile, ListsWhereCommonCharactersFollowEachOther) {
  Build({{0, kBodyField, "abab"}, {1, kTitleField, "ab"}, {1, kBodyField, "ba"}, {2, kBodyField, "a b"}, {3, kBodyField, Gbk("中文a")}});
  const uint16_t zhong = 0xD6D0, wen = 0xCEC4;  // 中文
  const struct {
    uint16_t first, second;
    std::string list;
  } cases[] = {
      {'a', 'b', "0:5/0,5/2;1:2/0"},  // field by field; a blank between them is no pair
      {'b', 'a', "0:5/1;1:5/0"},
      {'a', 'a', "none"},
      {zhong, wen, "3:5/0"},  // wide characters take two positions
      {wen, 'a', "3:5/2"},
  };
  for (const auto& c : cases) EXPECT_EQ(List(c.first, c.second), c.list) << c.first << " " << c.second;
}

TEST_F(PairIndexFile, OnlyCommonCharactersArePaired) {
  std::vector<TFieldText> texts;
  for (uint32_t n = 0; n < 400; ++n) texts.push_back({n, kBodyField, n % 100 == 0 ? "xyab" : "ab"});
  // a and b stand in every record, x and y in four: their blocks are far smaller.
  Build(texts, 1000);
  EXPECT_TRUE(index_.Covers('a'));
  EXPECT_FALSE(index_.Covers('x'));
  EXPECT_EQ(List('x', 'y'), "none");
  EXPECT_EQ(List('y', 'a'), "none");
  EXPECT_NE(List('a', 'b'), "none");
}

TEST_F(PairIndexFile, ListsAreReadFromTheirCheckpoints) {
  std::vector<TFieldText> texts;
  for (uint32_t n = 0; n < 100; ++n) texts.push_back({n * 3, kBodyField, std::string(1 + n % 3, 'a') + "b"});
  Build(texts);
  const std::optional<TPairList> list = index_.Pair('a', 'b');
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Checkpoints.Size(), 2u);  // records 0 and 64 of the list
  const struct {
    uint32_t towards;
    uint32_t first;  // record read next
  } cases[] = {{0, 0}, {191, 0}, {192, 192}, {299, 192}, {1000, 192}};
  for (const auto& c : cases) {
    TPairListReader reader(*list);
    reader.SkipTowards(c.towards);
    uint32_t record = 0;
    std::vector<uint32_t> positions;
    ASSERT_TRUE(reader.Next(record, positions)) << c.towards;
    EXPECT_EQ(record, c.first) << c.towards;
    EXPECT_EQ(positions, (std::vector<uint32_t>{At(kBodyField, record / 3 % 3)})) << c.towards;
  }
}

// The threads share a pass out by records and join their lists again: the file must come out the
// same, with lists that cross from one thread's records into the next one's at any place.
TEST_F(PairIndexFile, TheFileIsTheSameWhateverTheNumberOfThreads) {
  std::mt19937 random(7);
  std::vector<TFieldText> texts;
  const std::string letters[] = {"a", "b", "c", Gbk("中"), Gbk("文")};
  for (uint32_t n = 0; n < 2000; n += 1 + random() % 3) {
    std::string text;
    for (uint32_t i = 0, length = 2 + random() % 12; i < length; ++i) text += letters[random() % 5];
    texts.push_back({n, static_cast<uint8_t>(n % 7 == 0 ? 9 : kBodyField), text});
  }
  Build(texts);
  const std::string single = folder_.Read("index.pairs");
  for (const unsigned threads : {2u, 3u, 4u, 7u}) {
    BuildAgain(1, threads);
    const std::string bytes = folder_.Read("index.pairs");
    EXPECT_TRUE(bytes == single) << threads << " threads";
  }
  EXPECT_GT(index_.BlockCheckpoints('a').Size(), 8u);  // enough records for every thread
}

TEST_F(PairIndexFile, DamagedFilesAreRefusedOrReadWithinTheirBytes) {
  Build({{0, kBodyField, "abab"}, {1, kBodyField, "ba"}, {2, kBodyField, "abc"}});
  const std::string good = folder_.Read("index.pairs");
  auto changed = [&](size_t at, char byte) {
    std::string bytes = good;
    bytes[at] = byte;
    return bytes;
  };
  const std::string cases[] = {
      good.substr(0, 39),                   // no whole header
      good.substr(0, good.size() - 1),      // tables cut short
      changed(0, 'X'),                      // not an index
      changed(40, char(good[40] ^ 0x55)),   // a list changed: the checksum disagrees
      changed(32, char(0xFF)),              // more codes than the file holds
      changed(good.size() - 9, char(0x7F)), // a list far beyond the file
      good + std::string(16, '\0'),         // bytes the tables do not account for
  };
  for (const std::string& bytes : cases) {
    std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    TPairIndex index;
    EXPECT_FALSE(index.Open(view, true)) << bytes.size();
    // Unchecked, whatever the file claims stays within its bytes.
    if (index.Open(view, false))
      for (const uint16_t first : {'a', 'b', 'c'})
        for (const uint16_t second : {'a', 'b', 'c'})
          if (const auto list = index.Pair(first, second)) {
            TPairListReader reader(*list);
            uint32_t record = 0;
            std::vector<uint32_t> positions;
            while (reader.Next(record, positions)) {}
          }
  }
}

// The index is made by the worker on the first lookup, in the user's cache folder and never beside
// the group; a rewritten dictionary is looked up without the old index and gets a new one.
TEST(PairIndexLookup, KeptInTheCacheFolderAndFollowsTheDictionary) {
  TGlobalsGuard globals;
  TScratchFolder folder;
  TGroup2005Builder group(13, kGoldenGroupId);
  group.SettingsLine = std::string(25, ',');
  group.TagBytes = GoldenTagBytes(13);
  for (int n = 0; n < 3; ++n) {
    TBytes record;
    record.Zeros(40);
    group.AddRecord(0, record);
  }
  group.WriteTo(folder);
  const QStringList groupFiles = QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files);
  TData2005 reader;
  TFullTextOptions options;
  options.PairIndexBlockBytes = 1;
  const auto search = [&](const std::string& term) {
    TSearchResults results;
    reader.SearchItemKind(0, asArticle, {TStrSearch{0, term, 0, 0}}, options, results);
    std::string selected;
    for (size_t i = 0; i < results.size(); ++i)
      if (results[i].Selected) selected += std::to_string(i) + ":" + std::to_string(results[i].Count) + " ";
    return selected;
  };
  const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/pairs", "*.pairs");
  const qsizetype indexes = cache.entryList(QDir::Files).size();
  const struct {
    std::vector<TFieldText> texts;
    const char* ab;
  } volumes[] = {
      {{{0, kBodyField, "ab"}, {2, kBodyField, "abab"}}, "0:1 2:2 "},
      {{{1, kBodyField, "ab ab"}}, "1:2 "},
  };
  for (const auto& volume : volumes) {
    folder.Write("ARTI000.DIC", DictionaryFile(group.Header(), TextPostings(volume.texts, true)).Data());
    reader.Clear(true);
    reader.Open(folder.Path());
    EXPECT_EQ(search("ab"), volume.ab);  // before the index is ready
    WaitForPairIndexes();
    EXPECT_EQ(search("ab"), volume.ab);
    EXPECT_EQ(cache.entryList(QDir::Files).size(), indexes + 1);
  }
  QStringList now = QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files);
  now.removeAll("ARTI000.DIC");
  EXPECT_EQ(now, groupFiles);
}

namespace {

// A dictionary and its index, made ready by the worker.
class CheckedIndex : public testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("ARTI000.DIC", DictionaryFile(TGroup2005Builder(13, kGoldenGroupId).Header(),
                                                TextPostings({{0, kBodyField, "ab"}, {2, kBodyField, "abab"}}, true))
                                     .Data());
    const std::string dictionary = folder_.Path() + "ARTI000.DIC";
    request_ = {dictionary, folder_.Path() + "index.pairs", *DictionaryKey(dictionary), 1};
    EXPECT_FALSE(PairIndexReady(request_));  // built on the worker
    WaitForPairIndexes();
    ASSERT_TRUE(PairIndexReady(request_));
    built_ = folder_.Read("index.pairs");
  }

  // Changes a byte of the index in place and puts its time of change back.
  void Damage(size_t at) const {
    const std::filesystem::path path = request_.IndexPath;
    const auto changed = std::filesystem::last_write_time(path);
    std::string bytes = built_;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    QFile file(QString::fromStdString(request_.IndexPath));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    file.close();
    std::filesystem::last_write_time(path, changed);
  }

  TScratchFolder folder_;
  TPairIndexRequest request_;
  std::string built_;
};

}  // namespace

// Which changes to an index, or to the record of its check, make it be checked whole again before
// it is used; the record alone decides when a run first asks for an index.
TEST_F(CheckedIndex, OnlyTheFileThatWasCheckedIsTrustedWithoutAWholeCheck) {
  EXPECT_TRUE(PairIndexCheckedBefore(request_));
  const std::string record = folder_.Read("index.pairs.checked");
  const size_t tables = built_.size() - 16;  // in the pair table
  const struct {
    const char* what;
    bool fileChanged;  // else a file checked in this run stays trusted
    std::function<void()> change;
  } cases[] = {
      {"a list byte, time of change kept", true, [&] { Damage(41); }},
      {"a table byte, time of change kept", true, [&] { Damage(tables); }},
      {"the same bytes in a new file", true, [&] {
         std::filesystem::remove(request_.IndexPath);
         folder_.Write("index.pairs", built_);
       }},
      {"no record", false, [&] { std::filesystem::remove(request_.IndexPath + ".checked"); }},
      {"a record of other tables", false, [&] {
         std::string other = record;
         other.back() = static_cast<char>(other.back() ^ 0x01);
         folder_.Write("index.pairs.checked", other);
       }},
  };
  for (const auto& c : cases) {
    folder_.Write("index.pairs", built_);
    PairIndexReady(request_);  // a changed file: the worker checks it whole and records it
    WaitForPairIndexes();
    ASSERT_TRUE(PairIndexReady(request_)) << c.what;
    ASSERT_TRUE(PairIndexCheckedBefore(request_)) << c.what;
    c.change();
    EXPECT_FALSE(PairIndexCheckedBefore(request_)) << c.what;
    EXPECT_EQ(PairIndexReady(request_), !c.fileChanged) << c.what;
    WaitForPairIndexes();
    EXPECT_TRUE(PairIndexReady(request_)) << c.what;
    EXPECT_TRUE(folder_.Read("index.pairs") == built_) << c.what;
  }
  TPairIndexRequest rewritten = request_;
  rewritten.Key.Changed += 1;  // the dictionary as it is now is another one
  EXPECT_FALSE(PairIndexCheckedBefore(rewritten));
}

// A damaged index is never read: lookups find what the dictionary holds while the worker checks it
// and builds it anew.
TEST(PairIndexLookup, ADamagedIndexIsNotUsed) {
  TGlobalsGuard globals;
  TScratchFolder folder;
  TGroup2005Builder group(13, kGoldenGroupId);
  group.SettingsLine = std::string(25, ',');
  group.TagBytes = GoldenTagBytes(13);
  for (int n = 0; n < 4; ++n) {
    TBytes record;
    record.Zeros(40);
    group.AddRecord(0, record);
  }
  group.WriteTo(folder);
  folder.Write("ARTI000.DIC", DictionaryFile(group.Header(), TextPostings({{0, kBodyField, "ab"}, {2, kBodyField, "abab"}}, true)).Data());
  TFullTextOptions options;
  options.PairIndexBlockBytes = 1;
  const auto search = [&] {
    TData2005 reader;
    reader.Open(folder.Path());
    TSearchResults results;
    reader.SearchItemKind(0, asArticle, {TStrSearch{0, "ab", 0, 0}}, options, results);
    std::string selected;
    for (size_t i = 0; i < results.size(); ++i)
      if (results[i].Selected) selected += std::to_string(i) + ":" + std::to_string(results[i].Count) + " ";
    return selected;
  };
  EXPECT_EQ(search(), "0:1 2:2 ");
  WaitForPairIndexes();
  const std::string index = PairIndexPath(kGoldenGroupId, folder.Path() + "ARTI000.DIC");
  QFile file(QString::fromStdString(index));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray good = file.readAll();
  // The first list is that of "ab" (the smallest pair of codes): its first record moves from 0 to 1.
  const TMappedFile mapped(index);
  TPairIndex pairs;
  ASSERT_TRUE(pairs.Open(mapped.Bytes(), true));
  const std::optional<TPairList> ab = pairs.Pair('a', 'b');
  ASSERT_TRUE(ab);
  const qsizetype step = ab->Postings.data() - mapped.Bytes().data();
  ASSERT_EQ(good[step], char{0});
  file.seek(step);
  file.write("\x01", 1);
  file.close();
  EXPECT_EQ(search(), "0:1 2:2 ");
  WaitForPairIndexes();
  EXPECT_EQ(search(), "0:1 2:2 ");
  file.open(QIODevice::ReadOnly);
  EXPECT_EQ(file.readAll(), good);  // built anew
}

// A search whose option says never reads no pair index, not even one that an earlier search of the
// reader attached. The index here lists "ab" in record 1 (it was built from other texts, for this
// dictionary as it is), while the dictionary holds it in record 0: the two answers tell which was
// read.
TEST(PairIndexLookup, NeverMeansNeverOnceAttached) {
  TGlobalsGuard globals;
  TScratchFolder folder, other;
  TGroup2005Builder group(13, kGoldenGroupId);
  group.SettingsLine = std::string(25, ',');
  group.TagBytes = GoldenTagBytes(13);
  for (int n = 0; n < 2; ++n) {
    TBytes record;
    record.Zeros(40);
    group.AddRecord(0, record);
  }
  group.WriteTo(folder);
  // a and b stand apart many times: their blocks are far larger than the list of the pair.
  const std::string apart = "a b a b a b a b a b a b a b a b";
  const std::vector<TFieldText> texts = {{0, kBodyField, "ab " + apart}, {1, kBodyField, apart}};
  folder.Write("ARTI000.DIC", DictionaryFile(group.Header(), TextPostings(texts, true)).Data());
  other.Write("ARTI000.DIC", DictionaryFile(group.Header(), TextPostings({{1, kBodyField, "ab"}}, true)).Data());
  const std::string dictionary = folder.Path() + "ARTI000.DIC", decoy = other.Path() + "ARTI000.DIC";
  const std::optional<TKey> key = DictionaryKey(dictionary), decoyKey = DictionaryKey(decoy);
  ASSERT_TRUE(key && decoyKey);
  const std::atomic<bool> stop{false};
  ASSERT_TRUE(BuildPairIndex(decoy, other.Path() + "index.pairs", *decoyKey, 1, stop));
  // The header names the dictionary it was built from (size and time of change, outside the
  // checksum): this one.
  std::string index = other.Read("index.pairs");
  for (int i = 0; i < 8; ++i) {
    index[12 + i] = char(uint64_t(key->Size) >> (8 * i));
    index[20 + i] = char(uint64_t(key->Changed) >> (8 * i));
  }
  const std::string indexPath = PairIndexPath(key->GroupId, dictionary);
  std::filesystem::create_directories(std::filesystem::path(indexPath).parent_path());
  std::ofstream(indexPath, std::ios::binary) << index;

  TData2005 reader;
  reader.Open(folder.Path());
  const auto search = [&](uint32_t blockBytes) {
    TFullTextOptions options;
    options.PairIndexBlockBytes = blockBytes;
    TSearchResults results;
    reader.SearchItemKind(0, asArticle, {TStrSearch{0, "ab", 0, 0}}, options, results);
    std::string selected;
    for (size_t i = 0; i < results.size(); ++i)
      if (results[i].Selected) selected += std::to_string(i) + " ";
    return selected;
  };
  search(1);
  WaitForPairIndexes();
  EXPECT_EQ(search(1), "1 ");  // the index answers
  EXPECT_EQ(search(0), "0 ");  // the dictionary alone
  EXPECT_EQ(search(1), "1 ");
}
