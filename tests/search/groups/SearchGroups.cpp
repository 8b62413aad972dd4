/*
 * Builds two small groups of articles and adverts with fixed contents and gives tests the steps
 * for searching them. Condition turns query text into terms for an item, MakeSearch collects such
 * conditions, and RunToEnd takes a snapshot and runs the search on the calling thread. The fixture
 * resets the search state, installs the groups and resets again afterwards. Expected counts in
 * other tests follow from these contents, so a changed title or date changes those counts.
 */
#include "search/groups/SearchGroups.h"

#include "dataaccess/IndexFields.h"
#include "platform/GbkText.h"
#include "search/QueryParser.h"

#include <gtest/gtest.h>

using platform::Gbk;

namespace searchtest {

namespace {

std::vector<TTestGroup> Groups() {
  TTestGroup first;
  first.Name = Gbk("甲报");
  auto article = [](const char* title, const char* body, const char* region, const char* code,
                    TPackedDate date, std::vector<int32_t> pages, std::vector<const char*> authors,
                    int32_t words) {
    TTestItem item;
    item.Title = Gbk(title);
    item.Body = Gbk(body);
    item.DiQu = Gbk(region);
    item.FenLei = code;
    item.Date = date;
    item.Pages = std::move(pages);
    for (const char* author : authors) item.Authors.push_back(Gbk(author));
    item.Words = words;
    return item;
  };
  first.Articles = {
      article("经济改革", "经济发展经济", "J", "A", PackDate(2004, 1, 1), {1}, {"北京北站"}, 100),
      article("金融市场", "金融", "J1", "A1", PackDate(2004, 1, 2), {2}, {"北"}, 200),
      article("科技新闻", "科技", "J2", "A2", PackDate(2004, 2, 10), {3}, {"南京"}, 300),
      article("经济新闻", "新闻", "J1　J2", "B", PackDate(2004, 3, 15), {3, 4}, {"张三", "李四"}, 400),
      article("体育", "体育", "JX", "B1", PackDate(2005, 1, 1), {MakeNumberKey(2, 2)}, {"张三"}, 500)};
  // Five equal articles without authors or 分类 fill up the group; their text contains none of the
  // words used in the others.
  for (int n = 5; n < 10; ++n)
    first.Articles.push_back(article("其他", "其他", "K", "", PackDate(2005, 6, 1), {5}, {}, 600));
  first.Adverts = {article("广告经济", "广告", "J", "", PackDate(2004, 1, 1), {1}, {}, 50),
                   article("广告", "广告", "K", "", PackDate(2004, 5, 5), {2}, {}, 60)};

  TTestGroup second;
  second.Name = Gbk("乙报");
  second.DaysInDates = false;
  for (int n = 0; n < 5; ++n) {
    const char* text = n == 0 ? "经济" : "新闻";
    // Day 0 goes with DaysInDates being off: these dates end at the month. For n = 4 the article
    // is from May 2004, on page 5, with 50 words.
    second.Articles.push_back(article(text, text, "", "", PackDate(2004, n + 1, 0), {n + 1}, {}, 10 * (n + 1)));
  }
  return {first, second};
}

}  // namespace

const TWrittenGroups& RuleGroups() {
  // The groups are written on the first call and kept until the program ends, so the returned
  // reference stays valid across tests.
  static const TWrittenGroups groups(Groups());
  return groups;
}

TSearchCondition Condition(uint8_t op, int item, const std::string& text) {
  const TQuerySyntax syntax = QuerySyntax();
  const auto terms = ParseQueryText(text, syntax);
  // The item indexes the table unchecked and is narrowed to eight bits, so it must be a valid item
  // number.
  return TSearchCondition{op, ParseItemTerms(SummaryItemTable[item].ItemType, terms.get(), GetKeyParser(item), syntax),
                          static_cast<uint8_t>(item)};
}

std::unique_ptr<TSearchList> MakeSearch(TArticleState kind, std::vector<TSearchCondition> conditions) {
  auto search = std::make_unique<TSearchList>();
  search->Kind = kind;
  search->Conditions = std::move(conditions);
  return search;
}

TIndexTreeNode* RunToEnd(std::unique_ptr<TSearchList>& search, TIndexTreeNode* scope) {
  const TSearchSnapshot snapshot = TakeSearchSnapshot(*search);
  std::atomic<uint8_t> status{0};
  TIndexTreeNode* node = RunSearch(search, scope, snapshot, status, {});
  // A status other than zero fails the test, but the node is still returned, so the caller has to
  // deal with it either way.
  EXPECT_EQ(status, 0);
  return node;
}

void RuleGroupsTest::SetUp() {
  // Resetting comes first, because a reset after Install could undo it. Derived fixtures that
  // override SetUp must call this one before their own settings.
  ResetSearchState();
  RuleGroups().Install();
}

void RuleGroupsTest::TearDown() { ResetSearchState(); }

}  // namespace searchtest
