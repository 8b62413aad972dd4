#pragma once
// Data groups for the search tests, written by the program's data-group writer from a plain
// description of their items, installed and merged into the catalogue as the program does at
// start-up.
//
// Every group seeds the same two category trees:
//   地区 (a tree)        J 经济 > J1 经济政策, J2 经济新闻;  JX 经济学;  K 科技
//   分类 (a coded tree)  A 政治 > A1 时政, A2 法律;  B 经济 > B1 金融

#include "dataaccess/DataServer.h"
#include "foundation/StructureTrees.h"
#include "support/GroupFixtures.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace searchtest {

// Summary-item rows the groups fill or the tests search.
enum : int {
  kRiQi = 3, kBanHao = 4, kZhuanKan = 6, kFenLei = 10, kBiaoTi = 13, kZuoZhe = 16, kDiQu = 21,
  kMianJi = 31, kZiShu = 32, kPiPei = 33
};

struct TTestItem {
  std::string Title;                 // 标题
  std::string Body;                  // one paragraph of body text
  std::string DiQu;                  // codes of the 地区 tree, joined by full-width blanks
  std::string FenLei;                // codes of the 分类 tree (articles only)
  TPackedDate Date = 0;              // 日期
  std::vector<int32_t> Pages;        // 版号, as number keys
  std::vector<std::string> Authors;  // 作者 (articles only)
  int32_t Words = 0;                 // 字数
  int32_t Area = 0;                  // 面积 (adverts only): 1 a whole page, n a 1/n page
};

struct TTestGroup {
  std::string Name;
  std::vector<TTestItem> Articles;
  std::vector<TTestItem> Adverts;
  bool DaysInDates = true;  // the group dates by day; otherwise by month
};

// The groups, each written once into a folder of its own with an id of its own.
class TWrittenGroups {
 public:
  explicit TWrittenGroups(const std::vector<TTestGroup>& groups);
  ~TWrittenGroups();

  int32_t Id(size_t group) const { return ids_[group]; }
  size_t Count() const { return ids_.size(); }
  // Installs the groups, in use, in their order and builds the catalogue over them.
  void Install() const;

 private:
  std::vector<std::unique_ptr<fixtures::TScratchFolder>> folders_;
  std::unique_ptr<fixtures::TScratchFolder> program_;
  std::vector<TTestGroup> groups_;
  std::vector<int32_t> ids_;
};

// Puts back what installing and searching changed: the installed groups, the catalogue, the
// edition's date levels, the settings and the used words.
void ResetSearchState();

// The items of a result node: "group:item=count" per hit, groups by their index in the written
// groups, joined by blanks; "none" for no node.
std::string DescribeHits(const TIndexTreeNode* node, const TWrittenGroups& groups, TArticleState kind);

}  // namespace searchtest
