// Phrase lookups over the dictionaries of a written group find exactly the records whose text holds
// the phrase: the dictionaries are read by a decoder of the file format and compared with a plain
// scan of the texts the group was made from.
#include "DicDecoder.h"
#include "MakerSample.h"

#include "support/GroupFixtures.h"
#include "dataaccess/Data2005Format.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QDir>

#include <random>

using platform::Gbk;

namespace {

// One character of a text as a reader sees it: a GBK or ASCII character, a blank (ASCII or
// full-width) or a self-made character.
struct TToken {
  std::string Bytes;   // as it stands in the query
  uint16_t Code = 0;   // 0 for blanks
  uint32_t Width = 1;  // positions it takes
};

constexpr uint32_t kHalfWidth = 3;
constexpr uint32_t kFullWidth = 2;

std::vector<TToken> Alphabet() {
  std::vector<TToken> tokens;
  for (const char* word : {"新", "闻", "报", "纸", "经", "济", "文", "化", "中", "国"}) {
    const std::string gbk = Gbk(word);
    tokens.push_back({gbk, uint16_t(uint8_t(gbk[0]) << 8 | uint8_t(gbk[1])), 2});
  }
  for (char c : std::string("abAB1"))
    tokens.push_back({std::string(1, c), uint16_t(uint8_t(c)), 1});
  tokens.push_back({" ", 0, 1});
  tokens.push_back({Gbk("　"), 0, 2});
  for (uint32_t k = 0; k < kHalfWidth + kFullWidth; ++k)
    tokens.push_back({"\x01" + std::to_string(k) + "\x01",
                      uint16_t(k < kHalfWidth ? 256 + k : 4352 + k - kHalfWidth), k < kHalfWidth ? 1u : 2u});
  return tokens;
}

// A paragraph: its tokens, and its marked-up text in which some of them stand inside a link or
// follow a button, whose numbers are no text.
struct TParagraphText {
  std::vector<TToken> Tokens;
  std::string Text;
  // position -> code of the token there; before minor 8 self-made characters take no position
  std::map<uint32_t, uint16_t> Codes, OldCodes;
};

TParagraphText RandomParagraph(std::mt19937& random, const std::vector<TToken>& alphabet) {
  TParagraphText paragraph;
  const size_t length = 3 + random() % 40;
  for (size_t i = 0; i < length; ++i) {
    const TToken& token = alphabet[random() % alphabet.size()];
    paragraph.Tokens.push_back(token);
    switch (random() % 12) {
      case 0:
        paragraph.Text += "\x03\x10" + token.Bytes + "\x10" + std::to_string(random() % 100) + "\x10";
        break;
      case 1:
        paragraph.Text += "\x04" "17\x04" + token.Bytes;
        break;
      case 2:
        paragraph.Text += "\x02" + token.Bytes;
        break;
      default:
        paragraph.Text += token.Bytes;
    }
  }
  uint32_t position = 0, oldPosition = 0;
  for (const TToken& token : paragraph.Tokens) {
    paragraph.Codes[position] = token.Code;
    position += token.Width;
    if (token.Bytes[0] == '\x01') continue;
    paragraph.OldCodes[oldPosition] = token.Code;
    oldPosition += token.Width;
  }
  return paragraph;
}

struct TRecordText {
  std::vector<TParagraphText> Title;
  std::vector<TParagraphText> Body;
};

// Every coded character of the phrase at its offset from the first one, and the phrase lines up
// at a start position of a paragraph when each of them stands there.
bool Holds(const TParagraphText& paragraph, const std::vector<TToken>& phrase, bool glyphsIndexed) {
  const std::map<uint32_t, uint16_t>& at = glyphsIndexed ? paragraph.Codes : paragraph.OldCodes;
  for (const auto& [start, code] : at) {
    if (code == 0) continue;
    uint32_t offset = start;
    bool all = true;
    for (const TToken& token : phrase) {
      if (token.Code != 0) {
        const auto found = at.find(offset);
        if (found == at.end() || found->second != token.Code) {
          all = false;
          break;
        }
      }
      offset += token.Width;
    }
    if (all) return true;
  }
  return false;
}

std::string Concat(const std::vector<TToken>& phrase) {
  std::string text;
  for (const TToken& token : phrase) text += token.Bytes;
  return text;
}

TSectionItem Item(const std::string& text) { return makertest::ParagraphItem(text); }

class DictionaryLookup : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(DictionaryLookup, PhrasesFindExactlyTheRecordsThatHoldThem) {
  const uint16_t minor = uint16_t(GetParam());
  std::mt19937 random(20050307 + minor);
  const std::vector<TToken> alphabet = Alphabet();
  fixtures::TScratchFolder output;

  // Enough text for three content volumes at the smallest size limit.
  std::vector<TRecordText> records;
  {
    TDataMaker maker(KindBit(asArticle));
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    maker.SetDataMinor(minor);
    maker.SetMaxFileSize(1048576);
    for (uint32_t k = 0; k < kHalfWidth; ++k) maker.AddDBCChar(makertest::HalfGlyph(int(k)));
    for (uint32_t k = 0; k < kFullWidth; ++k) maker.AddSBCChar(makertest::FullGlyph(int(k)));
    for (int n = 0; n < 600; ++n) {
      TRecordText record;
      record.Title.push_back(RandomParagraph(random, alphabet));
      // Filler of letters that no phrase holds makes the volumes grow quickly.
      std::string filler;
      for (int i = 0; i < 4000; ++i) filler += char('C' + random() % 24);
      TArticleIndex index;
      TTitleSections titles;
      titles[1].push_back(makertest::Paragraph(record.Title[0].Text));
      TContentSections content;
      for (int p = 0; p < 3; ++p) {
        record.Body.push_back(RandomParagraph(random, alphabet));
        content[1].push_back(Item(record.Body.back().Text));
      }
      content[2].push_back(Item("\x1B\x10" + filler + "\x10"));
      TTableImageList tables;
      ASSERT_TRUE(maker.AddArticle(index, titles, content[0], content[1], content[2], tables));
      records.push_back(std::move(record));
    }
    ASSERT_TRUE(maker.WriteListFile());
    ASSERT_TRUE(maker.FinishKind(asArticle));
  }
  std::vector<dictest::TDicFile> volumes;
  for (const QString& name : QDir(QString::fromStdString(output.Path())).entryList({"ARTI*.DIC"}, QDir::Files)) {
    auto dic = dictest::ReadDic(output.Path() + name.toStdString());
    ASSERT_TRUE(dic) << name.toStdString();
    volumes.push_back(std::move(*dic));
  }
  ASSERT_GE(volumes.size(), 3u);

  // Phrases taken from the texts, and random ones.
  std::vector<std::vector<TToken>> phrases;
  for (int i = 0; i < 150; ++i) {
    const TRecordText& record = records[random() % records.size()];
    const TParagraphText& paragraph = i % 3 == 0 ? record.Title[0] : record.Body[random() % 3];
    const size_t length = std::min<size_t>(2 + random() % 3, paragraph.Tokens.size());
    const size_t start = random() % (paragraph.Tokens.size() - length + 1);
    phrases.emplace_back(paragraph.Tokens.begin() + long(start), paragraph.Tokens.begin() + long(start + length));
  }
  for (int i = 0; i < 50; ++i) {
    std::vector<TToken> phrase;
    for (int k = 0; k < 3; ++k) phrase.push_back(alphabet[random() % alphabet.size()]);
    phrases.push_back(phrase);
  }

  const std::set<uint32_t> titleFields{1, 2, 3}, bodyFields{4, 5, 6};
  int matchedSome = 0;
  for (auto phrase : phrases) {
    while (!phrase.empty() && phrase.front().Code == 0) phrase.erase(phrase.begin());
    while (!phrase.empty() && phrase.back().Code == 0) phrase.pop_back();
    if (phrase.empty()) continue;
    bool glyph = false;
    for (const TToken& token : phrase) glyph = glyph || token.Bytes[0] == '\x01';
    if (glyph && minor < 8) continue;  // self-made characters are indexed from minor 8 on
    for (const bool inTitle : {true, false}) {
      std::set<uint32_t> expected;
      for (uint32_t r = 0; r < records.size(); ++r)
        for (const TParagraphText& paragraph : inTitle ? records[r].Title : records[r].Body)
          if (Holds(paragraph, phrase, minor >= 8)) expected.insert(r);
      std::set<uint32_t> found;
      for (const auto& dic : volumes) {
        const auto hits = dictest::FindPhrase(dic, Concat(phrase), kHalfWidth, inTitle ? titleFields : bodyFields,
                                              minor >= 8);
        found.insert(hits.begin(), hits.end());
      }
      EXPECT_EQ(found, expected) << (inTitle ? "title: " : "body: ") << *platform::GbkToUtf8(Concat(phrase));
      matchedSome += expected.empty() ? 0 : 1;
    }
  }
  EXPECT_GT(matchedSome, 100);
}

INSTANTIATE_TEST_SUITE_P(Minors, DictionaryLookup, ::testing::Values(7, 8, 13));
