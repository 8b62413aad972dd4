#pragma once
// Two small groups written by the data-group writer for the tests of the search engine and of the
// description, and a way to run a search over them on the calling thread.
//
// 甲报 (group 0, dates by day), ten articles and two adverts:
//   article  title     body          地区    分类  日期        版号   作者              字数
//   0        经济改革  经济发展经济  J       A     2004-01-01  1      北京北站          100
//   1        金融市场  金融          J1      A1    2004-01-02  2      北                200
//   2        科技新闻  科技          J2      A2    2004-02-10  3      南京              300
//   3        经济新闻  新闻          J1 J2   B     2004-03-15  3, 4   张三, 李四        400
//   4        体育      体育          JX      B1    2005-01-01  B2     张三              500
//   5 to 9   其他      其他          K             2005-06-01  5                        600
//   advert 0 广告经济, 地区 J, 2004-01-01, 版号 1, 字数 50; advert 1 广告, 地区 K, 2004-05-05
// 乙报 (group 1, dates by month), five articles without 地区, 分类 or 作者:
//   article n (0 to 4): title and body 经济 for article 0 and 新闻 for the others, 2004-(n+1),
//   版号 n + 1, 字数 10 (n + 1)

#include "search/groups/WrittenGroups.h"
#include "search/Searching.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace searchtest {

// Written once per test program.
const TWrittenGroups& RuleGroups();

// A condition on item from query text, parsed as the item's type is (as the search forms do).
TSearchCondition Condition(uint8_t op, int item, const std::string& text);

// A search of kind with conditions, over every group unless groups are named.
std::unique_ptr<TSearchList> MakeSearch(TArticleState kind, std::vector<TSearchCondition> conditions);

// Runs search to its end on the calling thread; the node (or none) is the caller's.
TIndexTreeNode* RunToEnd(std::unique_ptr<TSearchList>& search, TIndexTreeNode* scope = nullptr);

class RuleGroupsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TDataGlobalsGuard globals_;
};

}  // namespace searchtest
