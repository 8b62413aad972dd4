// The reader's full-text lookup over groups written by the data-group writer agrees with a
// brute-force scan of the texts the groups were made from: which articles a phrase selects and how
// often it stands in each, for the full text and for the titles, with and without the case and
// width switches, across several dictionary volumes, and for a negated term. Long fields, whose
// positions pass 65,535, have a table of their own: random texts would reach that step only by
// chance.
#include "MakerSample.h"

#include "dataaccess/Data2005.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"
#include "support/GroupFixtures.h"

#include <gtest/gtest.h>

#include <QDir>

#include <array>
#include <map>
#include <random>

using platform::Gbk;

namespace {

constexpr int kHalfGlyphs = 2;
constexpr int kFullGlyphs = 2;

// One character of a text as it stands in the dictionary: its text, the positions it takes, and
// whether it is indexed (blanks are not, and self-made characters only from minor version 8).
struct TAgreementToken {
  std::string Text;
  int Width = 1;
  bool Blank = false;
  int Glyph = -1;  // self-made character number (half-width first)
};

std::vector<TAgreementToken> AgreementAlphabet() {
  std::vector<TAgreementToken> tokens;
  for (const char* c : {"新", "闻", "报", "纸", "中", "国", "文", "化", "Ａ", "ａ", "Ｂ", "～"})
    tokens.push_back({Gbk(c), 2});
  for (const char* c : {"a", "b", "A", "B", "1", "~"}) tokens.push_back({c, 1});
  tokens.push_back({" ", 1, true});
  tokens.push_back({Gbk("　"), 2, true});
  for (int k = 0; k < kHalfGlyphs + kFullGlyphs; ++k)
    tokens.push_back({"\x01" + std::to_string(k) + "\x01", k < kHalfGlyphs ? 1 : 2, false, k});
  return tokens;
}

// A paragraph: its tokens, and its marked-up text in which some tokens are bold or stand inside
// a link (marks take no position, a link's target is no text).
struct TAgreementParagraph {
  std::vector<TAgreementToken> Tokens;
  std::string Text;
  // The indexed characters by position, with and without self-made characters.
  std::array<std::map<int, const TAgreementToken*>, 2> At;
};

void Place(TAgreementParagraph& paragraph) {
  for (const bool glyphs : {false, true}) {
    int position = 0;
    for (const TAgreementToken& token : paragraph.Tokens) {
      if (token.Glyph >= 0 && !glyphs) continue;
      if (!token.Blank) paragraph.At[glyphs][position] = &token;
      position += token.Width;
    }
  }
}

TAgreementParagraph RandomAgreementParagraph(std::mt19937& random, const std::vector<TAgreementToken>& alphabet) {
  TAgreementParagraph paragraph;
  const size_t length = 5 + random() % 60;
  for (size_t i = 0; i < length; ++i) {
    const TAgreementToken& token = alphabet[random() % alphabet.size()];
    paragraph.Tokens.push_back(token);
    switch (random() % 10) {
      case 0:
        paragraph.Text += "\x03\x10" + token.Text + "\x10" + std::to_string(random() % 50) + "\x10";
        break;
      case 1:
        paragraph.Text += "\x02" + token.Text + "\x02";
        break;
      default:
        paragraph.Text += token.Text;
    }
  }
  Place(paragraph);
  return paragraph;
}

struct TArticleText {
  std::vector<TAgreementParagraph> Title, Body;
};

// A character as the lookup compares it under the switches.
std::string Folded(const std::string& text, bool ignoreCase, bool ignoreWidth) {
  static const std::string wideTilde = Gbk("～");
  std::string t = text;
  if (ignoreWidth && t.size() == 2 && uint8_t(t[0]) == 0xA3) t = std::string(1, char(uint8_t(t[1]) - 0x80));
  if (ignoreWidth && t == wideTilde) t = "~";
  if (ignoreCase && t.size() == 1 && t[0] >= 'A' && t[0] <= 'Z') t[0] = char(t[0] + 32);
  if (ignoreCase && t.size() == 2 && uint8_t(t[0]) == 0xA3 && uint8_t(t[1]) >= 0xC1 && uint8_t(t[1]) <= 0xDA)
    t[1] = char(uint8_t(t[1]) + 0x20);
  return t;
}

// How many times the phrase stands in the paragraph: at every indexed character, each indexed
// character of the phrase must follow at its place, a blank of the phrase being as many
// positions as it is wide, whatever stands there.
int Occurrences(const TAgreementParagraph& paragraph, const std::vector<TAgreementToken>& phrase, bool glyphs,
                bool ignoreCase, bool ignoreWidth) {
  const std::map<int, const TAgreementToken*>& at = paragraph.At[glyphs];
  int count = 0;
  for (const auto& [start, first] : at) {
    int p = start;
    bool holds = true;
    for (const TAgreementToken& token : phrase) {
      if (token.Blank) {
        p += token.Width;
        continue;
      }
      const auto found = at.find(p);
      if (found == at.end() ||
          Folded(found->second->Text, ignoreCase, ignoreWidth) != Folded(token.Text, ignoreCase, ignoreWidth)) {
        holds = false;
        break;
      }
      p += found->second->Width;
    }
    count += holds;
  }
  return count;
}

// A phrase as a search term: self-made characters in the query form, by their bitmaps.
std::string Term(const std::vector<TAgreementToken>& phrase) {
  static const char digits[] = "0123456789ABCDEF";
  std::string term;
  for (const TAgreementToken& token : phrase) {
    if (token.Glyph < 0) {
      term += token.Text;
      continue;
    }
    std::string hex;
    auto add = [&](auto bitmap) {
      for (uint8_t b : bitmap) hex += std::string{digits[b >> 4], digits[b & 15]};
    };
    if (token.Glyph < kHalfGlyphs) add(makertest::HalfGlyph(token.Glyph));
    else add(makertest::FullGlyph(token.Glyph - kHalfGlyphs));
    term += "\x01\x10" + std::to_string(token.Glyph) + "\x10" + hex + "\x10";
  }
  return term;
}

class WrittenGroupLookup : public ::testing::TestWithParam<int> {};

// A first lookup starts the build of the group's pair index; the lookups after it use the index.
void BuildPairIndex(TData2005& reader, const TFullTextOptions& options) {
  TSearchResults results;
  reader.SearchItemKind(0, asArticle, {TStrSearch{0, "a", 0, 0}}, options, results);
  pairindex::WaitForPairIndexes();
}

}  // namespace

TEST_P(WrittenGroupLookup, PhrasesAgreeWithAScanOfTheTexts) {
  const uint16_t minor = uint16_t(GetParam());
  std::mt19937 random(20240601 + minor);
  const std::vector<TAgreementToken> alphabet = AgreementAlphabet();
  fixtures::TScratchFolder output;

  std::vector<TArticleText> articles;
  {
    TDataMaker maker(KindBit(asArticle));
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    maker.SetDataMinor(minor);
    maker.SetMaxFileSize(1048576);
    for (int k = 0; k < kHalfGlyphs; ++k) maker.AddDBCChar(makertest::HalfGlyph(k));
    for (int k = 0; k < kFullGlyphs; ++k) maker.AddSBCChar(makertest::FullGlyph(k));
    for (int n = 0; n < 300; ++n) {
      TArticleText article;
      TArticleIndex index;
      TTitleSections titles;
      article.Title.push_back(RandomAgreementParagraph(random, alphabet));
      titles[1].push_back(makertest::Paragraph(article.Title[0].Text));
      TContentSections content;
      for (int p = 0; p < 3; ++p) {
        article.Body.push_back(RandomAgreementParagraph(random, alphabet));
        content[p == 0 ? 0 : 1].push_back(makertest::ParagraphItem(article.Body.back().Text));
      }
      // Filler that no phrase can hold (its letters are not in the alphabet) fills the volumes.
      std::string filler;
      for (int i = 0; i < 7000; ++i) filler += char('C' + random() % 24);
      content[2].push_back(makertest::ParagraphItem(filler));
      TTableImageList tables;
      ASSERT_TRUE(maker.AddArticle(index, titles, content[0], content[1], content[2], tables));
      articles.push_back(std::move(article));
    }
    ASSERT_TRUE(maker.WriteListFile());
    ASSERT_TRUE(maker.FinishKind(asArticle));
  }
  ASSERT_GE(QDir(QString::fromStdString(output.Path())).entryList({"ARTI*.DIC"}, QDir::Files).size(), 2);

  TData2005 reader;
  reader.Open(output.Path());
  ASSERT_EQ(reader.GetRecordCount(asArticle), int32_t(articles.size()));
  const bool glyphs = minor >= 8;

  // Phrases taken from the texts, a few random ones, each under one of the four switch settings.
  std::vector<std::vector<TAgreementToken>> phrases;
  for (int i = 0; i < 300; ++i) {
    std::vector<TAgreementToken> phrase;
    if (i % 6 == 5) {
      for (int k = 0; k < 3; ++k) phrase.push_back(alphabet[random() % alphabet.size()]);
    } else {
      const TArticleText& article = articles[random() % articles.size()];
      const TAgreementParagraph& paragraph = i % 3 == 0 ? article.Title[0] : article.Body[random() % 3];
      const size_t length = std::min<size_t>(2 + random() % 3, paragraph.Tokens.size());
      const size_t start = random() % (paragraph.Tokens.size() - length + 1);
      phrase.assign(paragraph.Tokens.begin() + long(start), paragraph.Tokens.begin() + long(start + length));
    }
    // Blanks at either end take no place, and a group that does not index self-made characters
    // skips them in a term too.
    if (!glyphs) std::erase_if(phrase, [](const TAgreementToken& t) { return t.Glyph >= 0; });
    while (!phrase.empty() && phrase.front().Blank) phrase.erase(phrase.begin());
    while (!phrase.empty() && phrase.back().Blank) phrase.pop_back();
    phrases.push_back(std::move(phrase));
  }

  // Without the pair index, then with one that holds every pair of characters.
  for (const uint32_t pairBlockBytes : {0u, 1u}) {
    TFullTextOptions pairs;
    pairs.PairIndexBlockBytes = pairBlockBytes;
    if (pairBlockBytes > 0) BuildPairIndex(reader, pairs);
    int withMatches = 0;
    for (size_t i = 0; i < phrases.size(); ++i) {
      const std::vector<TAgreementToken>& phrase = phrases[i];
      if (phrase.empty()) continue;
      const bool ignoreCase = i % 4 == 1 || i % 4 == 3, ignoreWidth = i % 4 >= 2;
      TFullTextOptions options = pairs;
      options.IgnoreCase = ignoreCase;
      options.IgnoreWidth = ignoreWidth;

      // The full text, the titles, every field.
      for (const int item : {0, 13, 38}) {
        TSearchResults results;
        reader.SearchItemKind(item, asArticle, {TStrSearch{0, Term(phrase), 0, 0}}, options, results);
        ASSERT_EQ(results.size(), articles.size());
        bool any = false;
        std::string differences;
        for (size_t n = 0; n < articles.size(); ++n) {
          int expected = 0;
          if (item != 13)
            for (const auto& paragraph : articles[n].Body)
              expected += Occurrences(paragraph, phrase, glyphs, ignoreCase, ignoreWidth);
          if (item != 0)
            for (const auto& paragraph : articles[n].Title)
              expected += Occurrences(paragraph, phrase, glyphs, ignoreCase, ignoreWidth);
          any = any || expected > 0;
          if (results[n].Selected != (expected > 0 ? 1 : 0) || results[n].Count != expected)
            differences += " " + std::to_string(n) + ":" + std::to_string(results[n].Count) + "/" +
                           std::to_string(expected);
        }
        EXPECT_EQ(differences, "") << "item " << item << ", case " << ignoreCase << ", width " << ignoreWidth
                                   << ", pairs " << pairBlockBytes << ": "
                                   << *platform::GbkToUtf8(StripMarkup(Term(phrase)));
        withMatches += any;
      }
    }
    EXPECT_GT(withMatches, 375);

    // A negated term never selects an article that holds it in any volume.
    const std::string word = Gbk("新闻"), other = Gbk("中国");
    TSearchResults results;
    reader.SearchItemKind(0, asArticle, {TStrSearch{0, other, 0, 0}, TStrSearch{3, word, 0, 0}}, pairs, results);
    const std::vector<TAgreementToken> wordTokens = {alphabet[0], alphabet[1]}, otherTokens = {alphabet[4], alphabet[5]};
    for (size_t n = 0; n < articles.size(); ++n) {
      int hasWord = 0, hasOther = 0;
      for (const auto& paragraph : articles[n].Body) {
        hasWord += Occurrences(paragraph, wordTokens, glyphs, false, false);
        hasOther += Occurrences(paragraph, otherTokens, glyphs, false, false);
      }
      EXPECT_EQ(results[n].Selected, hasOther > 0 && hasWord == 0 ? 1 : 0) << "article " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Minors, WrittenGroupLookup, ::testing::Values(7, 13));

namespace {

// A phrase in a long body, after `before` positions of filler.
struct TLongFieldCase {
  const char* name;
  uint32_t before;     // positions of the field before the phrase
  std::string text;    // what follows them
  std::string phrase;  // looked for; found once, in this article only
};

}  // namespace

// Positions past 65,535 go into the high byte of their segment: a phrase is found on either side
// of each step of the high byte and across it, with the pair index and without.
TEST(WrittenLongFieldLookup, PhrasesStandAcrossTheHighByteOfTheirPositions) {
  const std::string zhong = Gbk("中"), wen = Gbk("文");
  const TLongFieldCase cases[] = {
      {"ends at 65,535", 65534, "ab", "ab"},
      {"across 65,535 and 65,536", 65535, "ab", "ab"},
      {"starts at 65,536", 65536, "ab", "ab"},
      {"three characters across the step", 65534, "abc", "abc"},
      {"filler before the phrase", 65535, "ab", "xab"},
      {"a double-byte character across the step", 65535, zhong + wen, zhong + wen},
      {"a blank across the step", 65535, "a b", "a b"},
      {"across 131,071 and 131,072", 131071, "ab", "ab"},
      {"in a later paragraph", 65535 - 11, std::string("\n") + "xab", "ab"},
  };
  fixtures::TScratchFolder output;
  {
    TDataMaker maker(KindBit(asArticle));
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    maker.SetDataMinor(13);
    for (const TLongFieldCase& c : cases) {
      TArticleIndex index;
      TTitleSections titles;
      TSectionList prologue, body, epilogue;
      // A line break starts a second paragraph, ten positions on (the writer's gap between them).
      const size_t paragraphBreak = c.text.find('\n');
      if (paragraphBreak == std::string::npos) {
        body.push_back(makertest::ParagraphItem(std::string(c.before, 'x') + c.text));
      } else {
        body.push_back(makertest::ParagraphItem(std::string(c.before, 'x')));
        body.push_back(makertest::ParagraphItem(c.text.substr(paragraphBreak + 1)));
      }
      TTableImageList tables;
      ASSERT_TRUE(maker.AddArticle(index, titles, prologue, body, epilogue, tables));
    }
    ASSERT_TRUE(maker.WriteListFile());
    ASSERT_TRUE(maker.FinishKind(asArticle));
  }
  TData2005 reader;
  reader.Open(output.Path());
  for (const uint32_t pairBlockBytes : {0u, 1u}) {
    TFullTextOptions options;
    options.PairIndexBlockBytes = pairBlockBytes;
    if (pairBlockBytes > 0) BuildPairIndex(reader, options);
    for (size_t n = 0; n < std::size(cases); ++n) {
      TSearchResults results;
      reader.SearchItemKind(0, asArticle, {TStrSearch{0, cases[n].phrase, 0, 0}}, options, results);
      ASSERT_EQ(results.size(), std::size(cases));
      EXPECT_EQ(results[n].Selected, 1) << cases[n].name << ", pairs " << pairBlockBytes;
      EXPECT_EQ(results[n].Count, 1) << cases[n].name << ", pairs " << pairBlockBytes;
    }
  }
}
