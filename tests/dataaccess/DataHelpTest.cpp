// The help reader over help data written by the help-data tool's writer: topics, index, contents,
// links and includes; and damaged help, which is refused or read as far as it is whole, never past
// its end.
#include "dataaccess/DataHelp.h"

#include "platform/GbkText.h"
#include "tools/HelpData.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using platform::Gbk;

namespace {

// Two chapters: 开始 (topic 0) with 系统启动 and 信息浏览 (1, 2), 检索 (3) with 检索条件 (4). A
// chapter's topic links to its topics; 系统启动 links to 检索条件 and includes the named entry 按键;
// 检索条件 includes an entry that does not exist, then has an item of kind 8.
THelpData SmallHelp() {
  // ParseHelpSource fills the topic list in source order, chapters included, so Topics[4] below is
  // 检索条件, the fifth "%" or "#" line. The tests count on these numbers; a topic added before it
  // would shift them.
  THelpData data;
  data.RootCaption = Gbk("系统帮助");
  std::string error;
  const char* source =
      "% 开始\n"
      "# 系统启动\n"
      "启动后见[[检索|检索条件]]。\n"
      "<<按键>>\n"
      "# 信息浏览\n"
      "## 阅读\n"
      "列表与正文。\n"
      "% 检索\n"
      "# 检索条件\n"
      "填写条件。\n"
      "@ 按键\n"
      "回车等于确定。\n";
  EXPECT_TRUE(ParseHelpSource(source, "small.txt", data, error)) << error;
  EXPECT_TRUE(CheckHelpReferences(data, error)) << error;
  // Both items are pushed after CheckHelpReferences has run, so the include of the missing entry
  // 没有 is not seen by that check and reaches the written file.
  data.Topics[4].Items.push_back(THelpItem{7, 0, Gbk("没有"), 0});
  data.Topics[4].Items.push_back(THelpItem{8, 0, {}, 0});
  return data;
}

// The opener keeps its own copy of the bytes and hands out a stream over a fresh copy at each
// call, so a second open starts from the same data. The counter is held by pointer and must
// outlive the opener.
TDataHelp::TSourceOpener BytesOpener(TByteList bytes, int* opened = nullptr) {
  return [bytes = std::move(bytes), opened]() -> std::unique_ptr<TStream> {
    if (opened) ++*opened;
    return std::make_unique<TBufferStream>(1, std::make_shared<std::vector<uint8_t>>(bytes));
  };
}

// Joins the kind numbers of the sections in their order, so "09" means a section of kind 0
// followed by one of kind 9. The digits have no separator, which keeps them readable only while
// kinds have one digit.
std::string HelpSectionKinds(const TSectionList& list) {
  std::string kinds;
  for (const auto& item : list) kinds += std::to_string(int(item.Kind));
  return kinds;
}

TEST(DataHelp, ReadsTopicsIndexContentsAndLinks) {
  int opened = 0;
  TDataHelp help(BytesOpener(WriteHelpData(SmallHelp()), &opened));
  help.Open("/program");
  help.Open("/program");
  EXPECT_EQ(opened, 1) << "the same folder is not read again";
  EXPECT_TRUE(help.Damage.empty());
  ASSERT_EQ(help.GetRecordCount(asArticle), 5);
  EXPECT_EQ(help.IndexOfTopic(Gbk("信息浏览")), 2);
  // The trailing space makes it another name: topics are found by their exact bytes, with no
  // trimming.
  EXPECT_EQ(help.IndexOfTopic(Gbk("系统启动 ")), -1);
  EXPECT_EQ(help.GetGroupHeader().GroupId, -1);

  TArticleIndex index;
  TTitleSections titles;
  ASSERT_TRUE(help.ReadArticleIndex(4, index, titles));
  ASSERT_EQ(titles[1].size(), 1u);
  EXPECT_EQ(titles[1][0].Text, Gbk("检索条件"));

  const TItemIndexStrings* keywords = help.GetValueList(gyGuanJC);
  ASSERT_TRUE(keywords);
  ASSERT_EQ(keywords->size(), 5u);
  EXPECT_EQ((*keywords)[2].Text, Gbk("信息浏览"));
  // The keyword's position in the list and the topic number it refers to are separate values; here
  // both are 2, as the keywords stand in topic order at this place.
  EXPECT_EQ((*keywords)[2].Items->Items[0].Kinds[asArticle], TIntegerList{2});

  // Root, two chapters, the topics under them.
  TIndexTreeNode* root = help.GetIndexTree(gyFenLei);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Caption, Gbk("系统帮助"));
  ASSERT_TRUE(root->FirstChild && root->FirstChild->Next);
  const TIndexTreeNode* start = root->FirstChild;
  EXPECT_EQ(start->Caption, Gbk("开始"));
  ASSERT_TRUE(start->FirstChild && start->FirstChild->Next);
  // A tree node carries the number of the topic it stands for. The chapter 开始 is topic 0 itself,
  // and its second child is topic 2, so chapters can be opened like other topics.
  EXPECT_EQ(start->Items->Items[0].Kinds[asArticle], TIntegerList{0});
  EXPECT_EQ(start->FirstChild->Next->Items->Items[0].Kinds[asArticle], TIntegerList{2});
  EXPECT_EQ(root->FirstChild->Next->FirstChild->Caption, Gbk("检索条件"));

  const auto& links = help.GetArticleLinks();
  // 开始 gives two links and 检索 one; the fourth is the [[检索|检索条件]] written in the text of 系统启动.
  ASSERT_EQ(links.size(), 4u);  // three from the chapters' topics
  EXPECT_EQ(links[1].LinkType, 2);
  EXPECT_EQ(links[1].Text, Gbk("检索条件"));
}

TEST(DataHelp, IncludesNamedEntriesThroughTheHandler) {
  TDataHelp help(BytesOpener(WriteHelpData(SmallHelp())));
  help.Open("/program");
  TContentSections sections;
  ASSERT_TRUE(help.LoadArticleContent(1, sections, nullptr));
  EXPECT_EQ(HelpSectionKinds(sections[1]), "0") << "without a handler an include adds nothing";

  // The handler asks the same reader for the named entry, so LoadTopicByName runs while
  // LoadArticleContent is still at work on the topic. The reader must bear this nested call
  // without losing its place.
  help.Include = [&help](const std::string& name) {
    TSectionList included;
    help.LoadTopicByName(name, included);
    return included;
  };
  // The same sections object is passed again. The load has to replace what it held: appending to
  // the earlier "0" would give "000" instead of "00".
  ASSERT_TRUE(help.LoadArticleContent(1, sections, nullptr));
  ASSERT_EQ(HelpSectionKinds(sections[1]), "00");
  // The link in the source text does not become a section of its own; it stays inside the
  // paragraph as a kMarkLink mark.
  EXPECT_NE(sections[1][0].Record<TParagraphSection>()->Text.find(char(kMarkLink)), std::string::npos);
  EXPECT_EQ(sections[1][1].Record<TParagraphSection>()->Text, Gbk("回车等于确定。"));
  // An include of nothing is left out; kind 8 is kept and never drawn.
  ASSERT_TRUE(help.LoadArticleContent(4, sections, nullptr));
  // The paragraph gives 0, the include of 没有 gives nothing, and the item of kind 8 comes out as a
  // section of kind 9. Item kinds in the file and section kinds are thus not the same numbers.
  EXPECT_EQ(HelpSectionKinds(sections[1]), "09");
  ASSERT_TRUE(help.LoadArticleContent(2, sections, nullptr));
  // The "##" line becomes a section of kind 1, the text after it one of kind 0.
  EXPECT_EQ(HelpSectionKinds(sections[1]), "10");
}

TEST(DataHelp, OffersNoPagesAdvertsOrOtherListsAndNoResourceMeansNoTopics) {
  TDataHelp help(BytesOpener(WriteHelpData(SmallHelp())));
  help.Open("/program");
  EXPECT_EQ(help.GetRecordCount(asFormat), 0);
  EXPECT_EQ(help.GetRecordCount(asAdvert), 0);
  TFormatIndex page;
  EXPECT_FALSE(help.ReadFormatIndex(0, page));
  TContentSections sections;
  EXPECT_FALSE(help.LoadAdvertContent(0, sections, nullptr));
  // The five topics are numbered 0 to 4, so 5 is the first number past the end.
  EXPECT_FALSE(help.LoadArticleContent(5, sections, nullptr));
  EXPECT_FALSE(help.GetValueList(gyZuoZhe));
  EXPECT_FALSE(help.GetIndexTree(gyRiQi));

  // An opener may return null. The reader then stays usable and answers as a help with no topics,
  // so callers need no separate test for a missing help file.
  TDataHelp none([] { return std::unique_ptr<TStream>(); });
  none.Open("/program");
  EXPECT_EQ(none.GetRecordCount(asArticle), 0);
  EXPECT_EQ(none.IndexOfTopic(Gbk("系统启动")), -1);
}

// ---- Damage -------------------------------------------------------------------------------------

void PutI32(TByteList& bytes, size_t at, int32_t value) {
  // Writes the value low byte first. The cast to unsigned makes the shifts well defined for
  // negative values: INT32_MIN becomes 00 00 00 80. There is no bounds check, so the caller must
  // have four bytes from `at` on.
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(uint32_t(value) >> (8 * i));
}

// A help file taken apart where its frame lets it: its settings block decoded, new blocks
// appended, the settings block written again at the end.
struct THelpFile {
  TByteList Bytes;
  // Where the settings block now in force lies in Bytes; Settings() decodes from here, so it must
  // be kept in step with the size field at byte 16.
  TBlockEntry settings;

  // The header holds only the size of the settings block, at bytes 16 to 19, low byte first. The
  // block's place follows from its being the last in the file: with 1000 bytes and a size of -200
  // it begins at 800. A negative size counts by its absolute value.
  explicit THelpFile(TByteList bytes) : Bytes(std::move(bytes)) {
    int32_t length = 0;
    for (int i = 3; i >= 0; --i) length = int32_t(uint32_t(length) << 8 | Bytes[16 + i]);
    settings = {int32_t(Bytes.size()) - std::abs(length), length};
  }
  TByteList Settings() {
    TBufferStream file(1, std::make_shared<std::vector<uint8_t>>(Bytes));
    TBufferStream block;
    EXPECT_TRUE(ReadContentBlock(file, &settings, block));
    TByteList payload(size_t(block.Size()));
    block.ReadBuffer(payload.data(), block.Size());
    return payload;
  }
  // Adds a block at the end of the file and returns its offset and size as WriteContentBlock sets
  // them. The stream works on a copy, so the result is read back into Bytes. After this the
  // settings block is no longer last, and the file is whole again only once SetSettings has run.
  TBlockEntry Append(const TByteList& payload) {
    TBufferStream file(1, std::make_shared<std::vector<uint8_t>>(Bytes));
    file.Seek(0, soEnd);
    TBufferStream block(1, std::make_shared<std::vector<uint8_t>>(payload));
    TBlockEntry entry;
    WriteContentBlock(file, &entry, block);
    Bytes.resize(size_t(file.Size()));
    file.SetPosition(0);
    file.ReadBuffer(Bytes.data(), file.Size());
    return entry;
  }
  // Appends a new settings block and puts its size in the header. The old block stays in the file
  // as bytes nothing points to. This has to be the last append, because readers find the block by
  // counting back from the end.
  void SetSettings(const TByteList& payload) {
    settings = Append(payload);
    PutI32(Bytes, 16, settings.Size);
  }
  // Block entry i of the settings (0 links, 1 contents, 2 topics, 3 pictures, 4 tables, 5 named),
  // to a block appended first when payload is given.
  void SetEntry(int i, TBlockEntry entry, const TByteList* payload = nullptr) {
    // This local payload hides the member of the same name, which SetSettings updates below.
    TByteList settings = Settings();
    if (payload) entry = Append(*payload);
    // The entries begin after the first four bytes, eight bytes each, offset before size. For the
    // topic list, i = 2, the offset is at 20 and the size at 24. The payload must reach that far,
    // as PutI32 does not check.
    PutI32(settings, 4 + 8 * i, entry.Offset);
    PutI32(settings, 8 + 8 * i, entry.Size);
    SetSettings(settings);
  }
  void SetList(int i, const TByteList& payload) { SetEntry(i, {}, &payload); }
};

TByteList I32s(std::initializer_list<int32_t> values) {
  TByteList bytes;
  for (int32_t v : values)
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return bytes;
}

// A topic list of one topic "A" whose content block is `content`.
TByteList OneTopic(TBlockEntry content) {
  // Number of topics, length of the key, the key itself, then offset and size of the content: 4 +
  // 4 + 1 + 8 = 17 bytes.
  TByteList list = I32s({1, 1});
  list.push_back('A');
  const TByteList entry = I32s({content.Offset, content.Size});
  list.insert(list.end(), entry.begin(), entry.end());
  return list;
}

// One way to damage the file and what the reader must still offer. Damage to the settings block
// costs the whole help; damage to one list costs just that list, and damage to a topic's content
// leaves the topic in the list.
struct THelpDamage {
  const char* name;
  std::function<void(THelpFile&)> damage;
  bool refused;    // nothing of the help is offered
  int32_t topics;  // topics offered otherwise
  bool contentOfTopic0;
  bool contents;   // the contents tree reads
  // False also for rows whose damage lies in a topic's content or in the contents tree: it shows
  // when that part is asked for, not when the help is opened.
  bool noted;      // Damage names what was left out when the help was opened
};

// Several rows sit on a limit. Cutting to 18 bytes leaves half of the size field at 16. INT32_MIN
// has no positive counterpart in 32 bits. Offset 20 plus size 0x7FFFFFF0 passes INT32_MAX, so an
// end computed in 32 bits would wrap. Settings cut to 20 bytes hold the entries for links and
// contents but not the one for topics. A count of 0x10000000 stands in a block of 12 bytes, so
// counts must be held against the bytes present before room is made for them.
const THelpDamage kHelpDamages[] = {
    {"whole", [](THelpFile&) {}, false, 5, true, true, false},
    {"cut before the settings size", [](THelpFile& f) { f.Bytes.resize(18); }, true, 0, false, false, true},
    {"settings size 0", [](THelpFile& f) { PutI32(f.Bytes, 16, 0); }, true, 0, false, false, true},
    {"settings size INT32_MIN", [](THelpFile& f) { PutI32(f.Bytes, 16, INT32_MIN); }, true, 0, false, false, true},
    {"settings size past the file", [](THelpFile& f) { PutI32(f.Bytes, 16, int32_t(f.Bytes.size())); }, true, 0, false, false, true},
    {"settings block cut", [](THelpFile& f) { f.Bytes.resize(f.Bytes.size() - 3); }, true, 0, false, false, true},
    {"settings block of garbage", [](THelpFile& f) { for (size_t i = f.Bytes.size() - 8; i < f.Bytes.size(); ++i) f.Bytes[i] ^= 0x5A; }, true, 0, false, false, true},
    {"self-made character count past the block", [](THelpFile& f) { auto s = f.Settings(); s[0] = s[1] = 0xFF; f.SetSettings(s); }, true, 0, false, false, true},
    {"settings block ends in the entries", [](THelpFile& f) { auto s = f.Settings(); s.resize(20); f.SetSettings(s); }, true, 0, false, false, true},
    {"topic list past the end", [](THelpFile& f) { f.SetEntry(2, {int32_t(f.Bytes.size()) + 100, 40}); }, false, 0, false, true, true},
    {"topic list size past the end", [](THelpFile& f) { f.SetEntry(2, {20, 0x7FFFFFF0}); }, false, 0, false, true, true},
    {"topic count beyond the block", [](THelpFile& f) { f.SetList(2, I32s({0x10000000, 1, 'A'})); }, false, 0, false, true, true},
    {"topic count negative", [](THelpFile& f) { f.SetList(2, I32s({-1})); }, false, 0, false, true, true},
    {"topic key longer than the block", [](THelpFile& f) { f.SetList(2, I32s({1, 0x7FFFFFFF, 0, 0})); }, false, 0, false, true, true},
    {"topic content past the end", [](THelpFile& f) { f.SetList(2, OneTopic({int32_t(f.Bytes.size()) + 100000, 16})); }, false, 1, false, true, false},
    {"topic content of negative offset", [](THelpFile& f) { f.SetList(2, OneTopic({-5, 16})); }, false, 1, true, true, false},
    {"section count beyond the block", [](THelpFile& f) { f.SetList(2, OneTopic(f.Append(I32s({0x40000000, 0})))); }, false, 1, false, true, false},
    {"paragraph text past the block", [](THelpFile& f) { auto c = I32s({1}); c.push_back(0); c.push_back(0); auto p = I32s({2, 1, 0x1000}); c.insert(c.end(), p.begin(), p.end()); f.SetList(2, OneTopic(f.Append(c))); }, false, 1, false, true, false},
    {"picture count beyond the block", [](THelpFile& f) { f.SetList(3, I32s({1000, 0})); }, false, 5, true, true, true},
    {"named-entry count beyond the block", [](THelpFile& f) { f.SetList(5, I32s({1000})); }, false, 5, true, true, true},
    {"contents caption past the block", [](THelpFile& f) { f.SetList(1, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 'x'}); }, false, 5, true, false, false},
    {"contents record cut", [](THelpFile& f) { f.SetList(1, {1, 0, 0, 0}); }, false, 5, true, false, false},
};

TEST(DataHelp, DamagedHelpIsRefusedOrReadAsFarAsItIsWhole) {
  const TByteList whole = WriteHelpData(SmallHelp());
  for (const THelpDamage& d : kHelpDamages) {
    // Each row starts from a fresh copy of the whole file, so damage does not add up from row to
    // row.
    THelpFile file(whole);
    d.damage(file);
    TDataHelp help(BytesOpener(file.Bytes));
    help.Open("/program");
    // Having no topics is not enough to count as refused: a broken topic list also gives 0, while
    // the contents tree still reads. Hence all three conditions.
    const bool refused = help.GetRecordCount(asArticle) == 0 && !help.GetIndexTree(gyFenLei) &&
                         !help.Damage.empty();
    EXPECT_EQ(refused, d.refused) << d.name;
    EXPECT_EQ(help.GetRecordCount(asArticle), d.topics) << d.name;
    EXPECT_EQ(!help.Damage.empty(), d.noted) << d.name;
    TContentSections sections;
    EXPECT_EQ(help.LoadArticleContent(0, sections, nullptr), d.contentOfTopic0) << d.name;
    EXPECT_EQ(help.GetIndexTree(gyFenLei) != nullptr, d.contents) << d.name;
    // A topic that is counted must also give its index record, even when its content cannot be
    // loaded.
    for (int32_t n = 0; n < help.GetRecordCount(asArticle); ++n) {
      TArticleIndex index;
      TTitleSections titles;
      EXPECT_TRUE(help.ReadArticleIndex(n, index, titles)) << d.name;
    }
    // The results are not compared, as they differ from row to row. Both calls walk the topics and
    // have to return on damaged data too.
    help.GetValueList(gyGuanJC);
    help.GetArticleLinks();
  }
}

}  // namespace
