// A full-text condition over a group written by the data-group writer agrees with a scan of the
// texts the group was made from: for every operator between its terms, and with the titles and
// the authors searched together with the text.
#include "search/groups/WrittenGroups.h"
#include "search/Searching.h"
#include "search/SeleLogic.h"

#include "platform/GbkText.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using platform::Gbk;
using namespace searchtest;

namespace {

const char* const kCharacters[] = {"新", "闻", "报", "中", "国", "文", "a", "b"};
const char* const kAuthors[] = {"新闻", "报中", "中国文", "a新", "国", "闻报闻"};

std::string RandomText(std::mt19937& random, size_t least, size_t spread) {
  std::string text;
  for (size_t n = least + random() % spread; n > 0; --n) text += Gbk(kCharacters[random() % std::size(kCharacters)]);
  return text;
}

TTestGroup RandomGroup() {
  std::mt19937 random(20240611);
  TTestGroup group;
  group.Name = Gbk("丙报");
  for (int n = 0; n < 150; ++n) {
    TTestItem item;
    item.Title = RandomText(random, 3, 8);
    item.Body = RandomText(random, 20, 80);
    item.Date = PackDate(2006, 1 + n % 12, 1 + n % 28);
    for (size_t a = random() % 3, first = random() % std::size(kAuthors); a > 0; --a)
      item.Authors.push_back(Gbk(kAuthors[(first + a) % std::size(kAuthors)]));
    group.Articles.push_back(item);
  }
  return group;
}

const TTestGroup& Group() {
  static const TTestGroup group = RandomGroup();
  return group;
}

const TWrittenGroups& Written() {
  static const TWrittenGroups groups({Group()});
  return groups;
}

size_t CharLength(const std::string& text, size_t i) { return static_cast<uint8_t>(text[i]) >= 0x81 ? 2 : 1; }

// Every place where the phrase stands, overlapping ones included: what the dictionaries count.
int Places(const std::string& text, const std::string& phrase) {
  int count = 0;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) count += text.compare(i, phrase.size(), phrase) == 0;
  return count;
}

// The matches in a list value, each looked for after the one before.
int ValueMatches(const std::string& value, const std::string& phrase) {
  int count = 0;
  for (size_t i = 0; i < value.size();) {
    if (value.compare(i, phrase.size(), phrase) == 0) {
      ++count;
      i += phrase.size();
    } else {
      i += CharLength(value, i);
    }
  }
  return count;
}

struct TEntry {
  bool Selected = true;
  int Count = 0;
};

// One term's set joins the running one by the term's operator.
void Join(uint8_t op, TEntry term, TEntry& running) {
  if (op == loAndNot || op == loOrNot || op == loXorNot) term = {!term.Selected, 0};
  running.Count += term.Count;
  if (op == loAnd || op == loAndNot) running.Selected = running.Selected && term.Selected;
  if (op == loOr || op == loOrNot) running.Selected = running.Selected || term.Selected;
  if (op == loXor || op == loXorNot) running.Selected = running.Selected != term.Selected;
}

// The terms over one field of one article, the field's matches given by matches(phrase).
template <typename Matches>
TEntry Fold(const TStrSearchList& terms, Matches matches) {
  TEntry entry;
  for (const TStrSearch& term : terms) {
    const int n = matches(term.Text);
    Join(term.Operator, TEntry{n > 0, n}, entry);
  }
  return entry;
}

// orTerms: the terms of a second full-text condition joined by OR, when not empty.
std::string Expected(const TStrSearchList& terms, bool titles, bool authors, const TStrSearchList& orTerms = {}) {
  std::string hits;
  const auto& articles = Group().Articles;
  for (size_t n = 0; n < articles.size(); ++n) {
    const TTestItem& article = articles[n];
    TEntry entry = Fold(terms, [&](const std::string& p) { return Places(article.Body, p); });
    auto orIn = [&](TEntry other) {
      entry.Selected = entry.Selected || other.Selected;
      entry.Count += other.Count;
    };
    if (!orTerms.empty()) orIn(Fold(orTerms, [&](const std::string& p) { return Places(article.Body, p); }));
    if (titles) orIn(Fold(terms, [&](const std::string& p) { return Places(article.Title, p); }));
    if (authors) {
      orIn(Fold(terms, [&](const std::string& p) {
        int sum = 0;
        for (const std::string& author : article.Authors) sum += ValueMatches(author, p);
        return sum;
      }));
    }
    if (entry.Selected) hits += (hits.empty() ? "0:" : " 0:") + std::to_string(n) + "=" + std::to_string(entry.Count);
  }
  return hits.empty() ? "none" : hits;
}

// A phrase of one to three characters, mostly out of a text of the group.
std::string Phrase(std::mt19937& random) {
  const auto& articles = Group().Articles;
  const TTestItem& article = articles[random() % articles.size()];
  const std::string& text = random() % 3 == 0 ? article.Title : article.Body;
  const size_t characters = 1 + random() % 3;
  if (random() % 8 == 0) return RandomText(random, characters, 1);
  size_t start = 0;
  for (size_t skip = random() % 20; skip > 0 && start < text.size(); --skip) start += CharLength(text, start);
  size_t end = start;
  for (size_t k = 0; k < characters && end < text.size(); ++k) end += CharLength(text, end);
  return end > start ? text.substr(start, end - start) : Gbk("新");
}

class FullTextSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSearchState();
    Written().Install();
  }
  void TearDown() override { ResetSearchState(); }

  TDataGlobalsGuard globals_;
};

TEST_F(FullTextSearch, AgreesWithAScanOfTheTextsForEveryOperator) {
  std::mt19937 random(77);
  int withHits = 0;
  for (int i = 0; i < 144; ++i) {
    const uint8_t second = static_cast<uint8_t>(i % 6);
    const uint8_t first = (i / 6) % 2 == 0 ? loAnd : loAndNot;
    const bool titles = (i / 12) % 3 >= 1, authors = (i / 12) % 3 == 2;
    TStrSearchList terms = {TStrSearch{first, Phrase(random), 0, 0}, TStrSearch{second, Phrase(random), 0, 0}};
    // A third term: after an AND it may select again a record that the AND left, with the hits
    // the record counted there, or narrow further what the AND left.
    const uint8_t kThirds[] = {loOr, loAnd, loXor};
    if (i >= 36) terms.push_back(TStrSearch{kThirds[i / 36 - 1], Phrase(random), 0, 0});

    auto search = std::make_unique<TSearchList>();
    search->Kind = asArticle;
    search->Conditions.push_back(TSearchCondition{loAnd, terms, FullTextItem});
    // Now and then a second condition joined by OR, which selects again what the first one left.
    TStrSearchList orTerms;
    if (!titles && i % 4 == 0) {
      orTerms = {TStrSearch{loAnd, Phrase(random), 0, 0}};
      search->Conditions.push_back(TSearchCondition{loOr, orTerms, FullTextItem});
    }
    if (titles) search->FullTextItems.Include(kBiaoTi);
    if (authors) search->FullTextItems.Include(kZuoZhe);
    const TSearchSnapshot snapshot = TakeSearchSnapshot(*search);
    std::atomic<uint8_t> status{0};
    TIndexTreeNode* node = RunSearch(search, nullptr, snapshot, status, {});
    const std::string hits = DescribeHits(node, Written(), asArticle);
    FreeTreeNodes(node);

    const std::string expected = Expected(terms, titles, authors, orTerms);
    withHits += expected != "none";
    EXPECT_EQ(hits, expected) << "terms " << *platform::GbkToUtf8(terms[0].Text) << " (" << int(first) << ") "
                              << *platform::GbkToUtf8(terms[1].Text) << " (" << int(second) << "), "
                              << terms.size() << " terms, " << orTerms.size() << " OR-ed, titles "
                              << titles << ", authors " << authors;
  }
  EXPECT_GT(withHits, 100);
}

}  // namespace
