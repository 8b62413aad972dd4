// The search engine over groups written by the data-group writer (SearchGroups.h lists them):
// which items each kind of condition selects and how often each counts, conditions on items that a
// group or the whole catalogue lacks, searches within an earlier result, stops, and the merge of
// the earlier conditions into the new search; searches one after another on the search engine's
// thread, stopped or not.
#include "search/groups/SearchGroups.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "platform/GbkText.h"
#include "search/SeleLogic.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

using platform::Gbk;
using namespace searchtest;

namespace {

struct TNodeOwner {
  TIndexTreeNode* Node = nullptr;
  ~TNodeOwner() { FreeTreeNodes(Node); }
};

// The hits of one search as "group:item=count ...".
std::string Hits(std::unique_ptr<TSearchList> search, TIndexTreeNode* scope = nullptr,
                 TArticleState kind = asArticle) {
  TNodeOwner result{RunToEnd(search, scope)};
  return DescribeHits(result.Node, RuleGroups(), kind);
}

// The selected items of one group: "0 1 2".
std::string ItemsOfGroup(const TIndexTreeNode* node, size_t group) {
  std::string items;
  if (!node || !node->Items) return items;
  for (size_t e = 0; e < node->Items->Items.size(); ++e) {
    if (node->Items->GroupIds[e] != RuleGroups().Id(group)) continue;
    for (int32_t n : node->Items->Items[e].Kinds[asArticle]) items += (items.empty() ? "" : " ") + std::to_string(n);
  }
  return items;
}

struct TTermCase {
  const char* what;
  int item;
  const char* text;
  const char* hits;
  TArticleState kind = asArticle;
};

class SearchEngine : public RuleGroupsTest {};

TEST_F(SearchEngine, EachTermHitsAndCountsByItsItemsType) {
  const TTermCase cases[] = {
      // Trees: the first node that begins with the value and its whole subtree, + 1 per node.
      {"tree value with its subtree", kDiQu, "J", "0:0=1 0:1=1 0:2=1 0:3=2"},
      {"tree value of a later sibling", kDiQu, "JX", "0:4=1"},
      {"tree range up to a subtree", kDiQu, "J1~JX", "0:1=1 0:2=1 0:3=2 0:4=1"},
      {"tree values joined by OR", kDiQu, "J1+K", "0:1=1 0:3=1 0:5=1 0:6=1 0:7=1 0:8=1 0:9=1"},
      {"tree value nothing begins with", kDiQu, "Q", "none"},
      {"coded tree compares codes", kFenLei, "A", "0:0=1 0:1=1 0:2=1"},
      {"coded tree subtree", kFenLei, "B", "0:3=1 0:4=1"},
      {"coded tree range", kFenLei, "A2~B", "0:2=1 0:3=1 0:4=1"},
      {"tree of adverts", kDiQu, "J", "0:0=1", asAdvert},
      // Dates: + 1 per node whose date lies in the range; a month of a group that dates by month
      // stands for the whole month.
      {"date of a month", kRiQi, "2004/1", "0:0=1 0:1=1 1:0=1"},
      {"date of a year", kRiQi, "2004", "0:0=1 0:1=1 0:2=1 0:3=1 1:0=1 1:1=1 1:2=1 1:3=1 1:4=1"},
      {"date range within months", kRiQi, "2004/1/2~2004/2/10", "0:1=1 0:2=1"},
      {"single day", kRiQi, "2005/6/1", "0:5=1 0:6=1 0:7=1 0:8=1 0:9=1"},
      // Numbers: + 1 per value from Low to High; a prefix letter is part of the key.
      {"number", kBanHao, "3", "0:2=1 0:3=1 1:2=1"},
      {"number range counts each value", kBanHao, "3~4", "0:2=1 0:3=2 1:2=1 1:3=1"},
      {"number without letter", kBanHao, "2", "0:1=1 1:1=1"},
      {"number with letter", kBanHao, "B2", "0:4=1"},
      {"number range given backwards", kBanHao, "5~4", "0:3=1 0:5=1 0:6=1 0:7=1 0:8=1 0:9=1 1:3=1 1:4=1"},
      // Value lists: + the number of matches in the value, or 1 for a whole word.
      {"value list counts matches", kZuoZhe, "北", "0:0=2 0:1=1"},
      {"value list whole word", kZuoZhe, "@北", "0:1=1"},
      {"value list whole word of a longer value", kZuoZhe, "@北京北站", "0:0=1"},
      {"value list with a wildcard blank", kZuoZhe, "北　北", "0:0=1"},
      {"value list OR adds counts", kZuoZhe, "张三+李四", "0:3=2 0:4=1"},
      {"value list AND NOT", kZuoZhe, "张三-李四", "0:4=1"},
      // Measures: 1 for a number in the range.
      {"measure range", kZiShu, "200~400", "0:1=1 0:2=1 0:3=1"},
      {"measure value", kZiShu, "30", "1:2=1"},
      // Free text: the places the dictionaries hold.
      {"title", kBiaoTi, "经济", "0:0=1 0:3=1 1:0=1"},
      {"full text counts every place", 0, "经济", "0:0=2 1:0=1"},
      {"full text AND NOT", 0, "经济-发展", "1:0=1"},
  };
  for (const TTermCase& c : cases)
    EXPECT_EQ(Hits(MakeSearch(c.kind, {Condition(loAnd, c.item, Gbk(c.text))}), nullptr, c.kind), c.hits) << c.what;
}

TEST_F(SearchEngine, NoConditionsSelectsEveryItemOfEveryGroupWithoutMatches) {
  auto search = MakeSearch(asArticle, {});
  TNodeOwner result{RunToEnd(search)};
  ASSERT_TRUE(result.Node);
  EXPECT_EQ(result.Node->Items->Totals[asArticle], 15);
  EXPECT_EQ(ItemsOfGroup(result.Node, 0), "0 1 2 3 4 5 6 7 8 9");
  EXPECT_EQ(ItemsOfGroup(result.Node, 1), "0 1 2 3 4");
  EXPECT_EQ(SearchMatchTotal(result.Node), 0);
  EXPECT_EQ(result.Node->Search->Kind, asArticle) << "the node holds the search";
  EXPECT_FALSE(search);
}

TEST_F(SearchEngine, GroupsAreSearchedAsTheListNamesThem) {
  auto search = MakeSearch(asArticle, {Condition(loAnd, 0, Gbk("经济"))});
  search->Groups = {RuleGroups().Id(1)};
  EXPECT_EQ(Hits(std::move(search)), "1:0=1");
  auto unknown = MakeSearch(asArticle, {});
  unknown->Groups = {12345};
  EXPECT_EQ(Hits(std::move(unknown)), "none");
  InstalledGroups.Items[0].InUse = 0;
  EXPECT_EQ(Hits(MakeSearch(asArticle, {Condition(loAnd, 0, Gbk("经济"))})), "1:0=1") << "a group not in use";
}

// The search keeps its readers from one search to the next, but not past a change of the group.
TEST_F(SearchEngine, AGroupIsReadAfreshWhenItsFolderChanges) {
  auto titles = [] { return MakeSearch(asArticle, {Condition(loAnd, kBiaoTi, Gbk("经济"))}); };
  EXPECT_EQ(Hits(titles()), "0:0=1 0:3=1 1:0=1");
  EXPECT_EQ(Hits(titles()), "0:0=1 0:3=1 1:0=1");
  InstalledGroups.Items[0].Folder = InstalledGroups.Items[1].Folder;
  EXPECT_EQ(Hits(titles()), "0:0=1 1:0=1") << "the first entry reads the second group's texts now";
}

TEST_F(SearchEngine, NothingFoundLeavesTheSearchWithTheCaller) {
  auto search = MakeSearch(asArticle, {Condition(loAnd, kZuoZhe, Gbk("王五"))});
  EXPECT_EQ(RunToEnd(search), nullptr);
  ASSERT_TRUE(search);
  EXPECT_EQ(search->Conditions.size(), 1u);
}

TEST_F(SearchEngine, ConditionsCombineByTheirOperators) {
  struct TCase {
    uint8_t op;
    const char* hits;
  };
  // 作者 张三 (3, 4) with 版号 3~4 (2, 3 twice).
  const TCase cases[] = {
      {loAnd, "0:3=3"},
      {loOr, "0:2=1 0:3=3 0:4=1"},
      {loXor, "0:2=1 0:4=1"},
      {loAndNot, "0:4=1"},
      {loOrNot, "0:0=0 0:1=0 0:3=1 0:4=1 0:5=0 0:6=0 0:7=0 0:8=0 0:9=0"},
      {loXorNot, "0:0=0 0:1=0 0:3=1 0:5=0 0:6=0 0:7=0 0:8=0 0:9=0"},
      {loRange, "0:3=1 0:4=1"},
      {loWholeWord, "0:3=1 0:4=1"},
  };
  for (const TCase& c : cases) {
    auto search = MakeSearch(asArticle, {Condition(loAnd, kZuoZhe, Gbk("张三")), Condition(c.op, kBanHao, "3~4")});
    search->Groups = {RuleGroups().Id(0)};
    EXPECT_EQ(Hits(std::move(search)), c.hits) << "operator " << int(c.op);
  }
}

// A condition on an item that a group has no values of gives that group a set without hits; one
// on an item the whole catalogue lacks (or a measure the group has no numbers of) gives an empty
// set, which clears under AND and changes nothing under OR and XOR, negated or not.
TEST_F(SearchEngine, ConditionsOnAnItemAGroupLacksFollowTheirOperator) {
  struct TCase {
    int item;
    const char* text;
    uint8_t op;
    const char* secondGroup;
  };
  const char* all = "0 1 2 3 4";
  const TCase cases[] = {
      {kZuoZhe, "张三", loAnd, ""},     {kZuoZhe, "张三", loOr, all},     {kZuoZhe, "张三", loXor, all},
      {kZuoZhe, "张三", loAndNot, all}, {kZuoZhe, "张三", loOrNot, all},  {kZuoZhe, "张三", loXorNot, ""},
      {kDiQu, "J", loAnd, ""},          {kDiQu, "J", loAndNot, all},      {kDiQu, "J", loXorNot, ""},
      {kZhuanKan, "x", loAnd, ""},      {kZhuanKan, "x", loOr, all},      {kZhuanKan, "x", loXor, all},
      {kZhuanKan, "x", loAndNot, ""},   {kZhuanKan, "x", loOrNot, all},   {kZhuanKan, "x", loXorNot, all},
      {kPiPei, "1", loAnd, ""},         {kPiPei, "1", loOr, all},         {kPiPei, "1", loXor, all},
      {kPiPei, "1", loAndNot, ""},      {kPiPei, "1", loOrNot, all},      {kPiPei, "1", loXorNot, all},
  };
  for (const TCase& c : cases) {
    auto search = MakeSearch(asArticle, {Condition(loAnd, kZiShu, "0~100000"), Condition(c.op, c.item, Gbk(c.text))});
    TNodeOwner result{RunToEnd(search)};
    EXPECT_EQ(ItemsOfGroup(result.Node, 1), c.secondGroup) << "item " << c.item << ", operator " << int(c.op);
  }
}

TEST_F(SearchEngine, FullTextConditionAlsoSearchesTheItemsChosenForIt) {
  auto search = MakeSearch(asArticle, {Condition(loAnd, 0, Gbk("新闻"))});
  EXPECT_EQ(Hits(MakeSearch(asArticle, {Condition(loAnd, 0, Gbk("新闻"))})), "0:3=1 1:1=1 1:2=1 1:3=1 1:4=1");
  search->FullTextItems.Include(kBiaoTi);
  search->FullTextItems.Include(kZuoZhe);
  // 科技新闻 and 经济新闻 by their titles, each of 乙报 by its title as well as its text.
  EXPECT_EQ(Hits(std::move(search)), "0:2=1 0:3=2 1:1=2 1:2=2 1:3=2 1:4=2");

  auto authors = MakeSearch(asArticle, {Condition(loAnd, 0, Gbk("北"))});
  authors->FullTextItems.Include(kZuoZhe);
  EXPECT_EQ(Hits(std::move(authors)), "0:0=2 0:1=1") << "the authors' matches";
  auto dates = MakeSearch(asArticle, {Condition(loAnd, 0, "2004/2")});
  dates->FullTextItems.Include(kRiQi);
  EXPECT_EQ(Hits(std::move(dates)), "0:2=1 1:1=1") << "the text read as a date";
}

TEST_F(SearchEngine, FullTextItemsOnlyJoinTheFullTextCondition) {
  auto search = MakeSearch(asArticle, {Condition(loAnd, kBiaoTi, Gbk("体育"))});
  search->FullTextItems.Include(kZuoZhe);
  EXPECT_EQ(Hits(std::move(search)), "0:4=1");
}

TEST_F(SearchEngine, SearchWithinAResultOfTheSameKindKeepsItsCounts) {
  auto first = MakeSearch(asArticle, {Condition(loAnd, kZuoZhe, Gbk("张三+李四"))});
  TNodeOwner earlier{RunToEnd(first)};
  ASSERT_EQ(DescribeHits(earlier.Node, RuleGroups(), asArticle), "0:3=2 0:4=1");

  EXPECT_EQ(Hits(MakeSearch(asArticle, {Condition(loAnd, kBanHao, "3~4")}), earlier.Node), "0:3=4");
  // OR brings in items from outside the scope, here of a group the scope has none of.
  EXPECT_EQ(Hits(MakeSearch(asArticle, {Condition(loOr, kBanHao, "1")}), earlier.Node),
            "0:0=1 0:3=2 0:4=1 1:0=1");
  // Without conditions a search takes every item, scope or not.
  auto none = MakeSearch(asArticle, {});
  TNodeOwner all{RunToEnd(none, earlier.Node)};
  EXPECT_EQ(all.Node->Items->Totals[asArticle], 15);
}

TEST_F(SearchEngine, SearchWithinAResultOfAnotherKindStartsFromItsItemsOfTheKind) {
  auto adverts = MakeSearch(asAdvert, {Condition(loAnd, kDiQu, "J")});
  TNodeOwner earlier{RunToEnd(adverts)};
  ASSERT_EQ(DescribeHits(earlier.Node, RuleGroups(), asAdvert), "0:0=1");
  EXPECT_EQ(Hits(MakeSearch(asArticle, {Condition(loAnd, kZiShu, "0~1000")}), earlier.Node), "none");

  // A result of another kind that does list articles lends each of them one match.
  earlier.Node->Items->Items[0].Kinds[asArticle] = {1, 2};
  EXPECT_EQ(Hits(MakeSearch(asArticle, {Condition(loAnd, kZiShu, "0~1000")}), earlier.Node), "0:1=2 0:2=2");
}

TEST_F(SearchEngine, TheEarlierConditionsAreMergedInFront) {
  auto first = MakeSearch(asArticle, {Condition(loAnd, kZuoZhe, Gbk("张三+李四")), Condition(loAnd, kZiShu, "0~1000")});
  TNodeOwner earlier{RunToEnd(first)};
  ASSERT_TRUE(earlier.Node);

  auto second = MakeSearch(asArticle, {Condition(loAnd, kBanHao, "3~4"), Condition(loOr, kZuoZhe, Gbk("张三"))});
  TNodeOwner result{RunToEnd(second, earlier.Node)};
  ASSERT_TRUE(result.Node);
  const TSearchList& merged = *result.Node->Search;
  ASSERT_EQ(merged.Conditions.size(), 3u);
  EXPECT_EQ(merged.Conditions[0].Item, kBanHao);
  // The earlier 作者 terms stand before the new one; the condition keeps its own operator.
  EXPECT_EQ(merged.Conditions[1].Item, kZuoZhe);
  EXPECT_EQ(merged.Conditions[1].Operator, loOr);
  const auto& authors = std::get<TListSearchList>(merged.Conditions[1].Terms);
  ASSERT_EQ(authors.size(), 3u);
  EXPECT_EQ(authors[0].Text, Gbk("张三"));
  EXPECT_EQ(authors[1].Text, Gbk("李四"));
  EXPECT_EQ(authors[1].Operator, loOr);
  EXPECT_EQ(authors[2].Text, Gbk("张三"));
  EXPECT_EQ(merged.Conditions[2].Item, kZiShu);
  // The earlier search is left as it was.
  EXPECT_EQ(std::get<TListSearchList>(earlier.Node->Search->Conditions[0].Terms).size(), 2u);
}

TEST_F(SearchEngine, ElapsedTimeIsSetOnTheNodesSearch) {
  auto search = MakeSearch(asArticle, {Condition(loAnd, 0, Gbk("经济"))});
  search->ElapsedMs = 123456;
  TNodeOwner result{RunToEnd(search)};
  ASSERT_TRUE(result.Node);
  EXPECT_LT(result.Node->Search->ElapsedMs, 60000u);
}

TEST_F(SearchEngine, AStopKeepsTheGroupsSearchedCompletely) {
  struct TCase {
    const char* what;
    int conditions;
    const char* hits;
  };
  // The stop comes with the first progress report: after the first group's only condition, or
  // after the first of its two.
  const TCase cases[] = {{"between groups", 1, "0:0=1 0:1=1 0:2=1 0:3=1 0:4=1 0:5=1 0:6=1 0:7=1 0:8=1 0:9=1"},
                         {"within a group", 2, "none"}};
  for (const TCase& c : cases) {
    std::vector<TSearchCondition> conditions;
    for (int k = 0; k < c.conditions; ++k) conditions.push_back(Condition(loAnd, kZiShu, "0~1000"));
    auto search = MakeSearch(asArticle, std::move(conditions));
    const TSearchSnapshot snapshot = TakeSearchSnapshot(*search);
    std::atomic<uint8_t> status{0};
    int reports = 0;
    TNodeOwner result{RunSearch(search, nullptr, snapshot, status, [&](int32_t maximum, int32_t position) {
      EXPECT_EQ(maximum, 2 * c.conditions);
      EXPECT_EQ(position, ++reports);
      status = TTORVAThread::tsCancelled;
    })};
    EXPECT_EQ(reports, 1) << c.what;
    EXPECT_EQ(DescribeHits(result.Node, RuleGroups(), asArticle), c.hits) << c.what;
  }
}

TEST_F(SearchEngine, ProgressIsReportedPerGroupAndCondition) {
  auto search = MakeSearch(asArticle, {Condition(loAnd, kZiShu, "0~1000"), Condition(loOr, 0, Gbk("经济"))});
  const TSearchSnapshot snapshot = TakeSearchSnapshot(*search);
  std::atomic<uint8_t> status{0};
  std::vector<int32_t> positions;
  TNodeOwner result{RunSearch(search, nullptr, snapshot, status, [&](int32_t maximum, int32_t position) {
    EXPECT_EQ(maximum, 4);
    positions.push_back(position);
  })};
  EXPECT_EQ(positions, (std::vector<int32_t>{1, 2, 3, 4}));
  auto none = MakeSearch(asArticle, {});
  const TSearchSnapshot plain = TakeSearchSnapshot(*none);
  positions.clear();
  TNodeOwner all{RunSearch(none, nullptr, plain, status, [&](int32_t maximum, int32_t position) {
    EXPECT_EQ(maximum, 2);
    positions.push_back(position);
  })};
  EXPECT_EQ(positions, (std::vector<int32_t>{1, 2}));
}

// ---- The search engine's thread, kept from one search to the next ----

struct TWorkerRun {
  int Terminations = 0;
  uint8_t Status = 255;
  std::string Hits;
};

// Hands the search to the search engine's thread as the progress window does (twice: the second
// call does nothing) and runs this thread's events until the completion hook and the worker's
// deletion. With stopFirst the worker is stopped before it is handed over; with stopAtProgress
// at its first progress report.
TWorkerRun RunOnSearchWorker(std::unique_ptr<TSearchList> search, bool stopFirst = false,
                             bool stopAtProgress = false) {
  TWorkerRun run;
  TSearchSnapshot snapshot = TakeSearchSnapshot(*search);
  auto* thread = new TSearchThread(std::move(search), nullptr, std::move(snapshot));
  if (stopAtProgress) thread->OnProgress = [](TSearchThread* sender, int32_t, int32_t) { sender->Cancel(); };
  thread->OnTerminate = [&run](TTORVAThread* sender) {
    ++run.Terminations;
    run.Status = sender->Status;
    run.Hits = DescribeHits(static_cast<TSearchThread*>(sender)->ResultNode(), RuleGroups(), asArticle);
  };
  if (stopFirst) thread->Cancel();
  thread->StartOnSearchWorker();
  thread->StartOnSearchWorker();
  while (!run.Terminations) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  return run;
}

TEST_F(SearchEngine, ConsecutiveSearchesOnTheSearchThreadFindWhatTheCallingThreadFinds) {
  const std::vector<std::function<std::unique_ptr<TSearchList>()>> searches = {
      [] { return MakeSearch(asArticle, {Condition(loAnd, 0, Gbk("经济"))}); },
      [] { return MakeSearch(asArticle, {Condition(loAnd, kZiShu, "0~1000"), Condition(loOr, 0, Gbk("经济"))}); },
      [] { return MakeSearch(asArticle, {Condition(loAnd, kZuoZhe, Gbk("张三+李四"))}); },
      [] { return MakeSearch(asArticle, {Condition(loAnd, kZuoZhe, Gbk("王五"))}); },
  };
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < searches.size(); ++i) {
      auto inlineSearch = searches[i]();
      TNodeOwner expected{RunToEnd(inlineSearch)};
      const TWorkerRun run = RunOnSearchWorker(searches[i]());
      EXPECT_EQ(run.Terminations, 1) << "search " << i << ", round " << round;
      EXPECT_EQ(run.Status, TTORVAThread::tsNormal) << "search " << i << ", round " << round;
      EXPECT_EQ(run.Hits, DescribeHits(expected.Node, RuleGroups(), asArticle)) << "search " << i << ", round " << round;
    }
  }
}

TEST_F(SearchEngine, AStoppedSearchOnTheSearchThreadLeavesTheNextOneAlone) {
  const auto wordCounts = [] { return MakeSearch(asArticle, {Condition(loAnd, kZiShu, "0~1000")}); };
  const std::string firstGroup = "0:0=1 0:1=1 0:2=1 0:3=1 0:4=1 0:5=1 0:6=1 0:7=1 0:8=1 0:9=1";
  const std::string bothGroups = firstGroup + " 1:0=1 1:1=1 1:2=1 1:3=1 1:4=1";
  struct TCase {
    const char* what;
    bool stopFirst, stopAtProgress;
    std::string hits;
  };
  const TCase cases[] = {{"stopped before it was handed over", true, false, "none"},
                         {"stopped after the first group", false, true, firstGroup}};
  for (const TCase& c : cases) {
    const TWorkerRun stopped = RunOnSearchWorker(wordCounts(), c.stopFirst, c.stopAtProgress);
    EXPECT_EQ(stopped.Terminations, 1) << c.what;
    EXPECT_EQ(stopped.Status, TTORVAThread::tsCancelled) << c.what;
    EXPECT_EQ(stopped.Hits, c.hits) << c.what;
    const TWorkerRun next = RunOnSearchWorker(wordCounts());
    EXPECT_EQ(next.Status, TTORVAThread::tsNormal) << c.what;
    EXPECT_EQ(next.Hits, bothGroups) << c.what;
  }
}

TEST(MergeSearchCondition, JoinsTheConditionOnTheSameItemOrAppendsOne) {
  auto source = [] {
    TSearchCondition c;
    c.Operator = loOr;
    c.Item = kZuoZhe;
    c.Terms = TListSearchList{TListSearch{loAnd, "a", 0, 0, 1}, TListSearch{loOr, "b", 0, 0, 1}};
    return c;
  };
  auto texts = [](const TSearchCondition& c) {
    std::string joined;
    for (const TListSearch& t : std::get<TListSearchList>(c.Terms)) joined += t.Text;
    return joined;
  };

  std::unique_ptr<TSearchList> list;
  TSearchCondition first = source();
  MergeSearchCondition(first, true, false, list);
  ASSERT_TRUE(list) << "a list is made when there is none";
  ASSERT_EQ(list->Conditions.size(), 1u);
  EXPECT_EQ(list->Conditions[0].Operator, loOr);
  EXPECT_EQ(texts(list->Conditions[0]), "ab");
  EXPECT_EQ(texts(first), "ab") << "the source is kept";

  TSearchCondition behind = source();
  std::get<TListSearchList>(behind.Terms)[0].Text = "c";
  behind.Operator = loAndNot;
  MergeSearchCondition(behind, false, true, list);
  ASSERT_EQ(list->Conditions.size(), 1u);
  EXPECT_EQ(texts(list->Conditions[0]), "abcb");
  EXPECT_EQ(list->Conditions[0].Operator, loOr) << "the found condition keeps its operator";
  EXPECT_TRUE(std::holds_alternative<std::monostate>(behind.Terms)) << "the source's terms are released";

  TSearchCondition front = source();
  std::get<TListSearchList>(front.Terms)[0].Text = "d";
  MergeSearchCondition(front, true, false, list);
  EXPECT_EQ(texts(list->Conditions[0]), "dbabcb");

  TSearchCondition other;
  other.Operator = loXor;
  other.Item = kZiShu;
  other.Terms = TNumSearchList{TNumSearch{loAnd, 1, 2, 0, 1}};
  MergeSearchCondition(other, true, false, list);
  ASSERT_EQ(list->Conditions.size(), 2u);
  EXPECT_EQ(list->Conditions[1].Item, kZiShu);
  EXPECT_EQ(list->Conditions[1].Operator, loXor);
}

TEST(SearchMatchTotal, AddsTheCountsOfEveryGroup) {
  EXPECT_EQ(SearchMatchTotal(static_cast<const TIndexTreeNode*>(nullptr)), 0);
  TNodeOwner node{NewTreeNode(true)};
  EXPECT_EQ(SearchMatchTotal(node.Node), 0);
  TItemIndex first, second;
  first.Kinds[asArticle] = {1, 4};
  first.Hits = {2, 3};
  second.Kinds[asArticle] = {0};
  second.Hits = {5};
  AddItemIndex(*node.Node->Items, 7, &first);
  AddItemIndex(*node.Node->Items, 8, &second);
  EXPECT_EQ(SearchMatchTotal(node.Node), 10);
}

}  // namespace
