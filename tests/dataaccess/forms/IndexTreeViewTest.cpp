// Catalogue tree levels shown in a tree view: which nodes show, their captions and images.
#include "dataaccess/forms/IndexTreeView.h"

#include "dataaccess/Catalogue.h"
#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"

#include "../CatalogueDump.h"
#include "../CatalogueGroups.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

using platform::Gbk;
using namespace catalogue_test;

namespace {

// Each test builds a small tree from text lines, fills the view from one level of it and checks
// the items. The two settings start switched off, so empty nodes stay hidden and captions carry no
// count unless a test asks for them.
class IndexTreeView : public testing::Test {
 protected:
  void SetUp() override {
    ResetCatalogueState();
    groups_.Install();
    SystemParam.ShowEmptyNodes = 0;
    SystemParam.ShowItemCount = 0;
  }
  void TearDown() override {
    FreeTreeNodes(tree_);
    ResetCatalogueState();
  }

  // A tree whose items are articles of the first group (article 3 has no content).
  TIndexTreeNode* Tree(std::vector<std::string> lines) {
    const std::string id = std::to_string(groups_.FirstId());
    for (std::string& line : lines) {
      // Puts the group's id before the item list: "下|1,3" becomes "下|ID:1,3". A line without a bar
      // is a node with no items of its own and stays as it is.
      const size_t bar = line.find('|');
      if (bar != std::string::npos) line.insert(bar + 1, id + ":");
    }
    FreeTreeNodes(tree_);
    tree_ = BuildTree(lines);
    return tree_;
  }

  std::vector<std::string> TopTexts() const {
    std::vector<std::string> texts;
    for (int i = 0; i < view_.topLevelItemCount(); ++i)
      texts.push_back(view_.topLevelItem(i)->text(0).toStdString());
    return texts;
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  TDataGlobalsGuard globals_;
  TwoInstalledGroups groups_;
  // Owned by the fixture: freed before the next tree is built and in TearDown.
  TIndexTreeNode* tree_ = nullptr;
  QTreeWidget view_;
};

}  // namespace

TEST_F(IndexTreeView, NodesShowWhenTheyOrTheirDescendantsHaveContent) {
  // Article 3 is empty, so "无" is hidden, while "上" has no items itself and shows because article
  // 1 below it has content.
  Tree({"有|0", "无|3", "上", "  下|1,3", "空"});
  EXPECT_EQ(FillTreeNodes(asArticle, tree_, &view_, nullptr, 0), 2);
  EXPECT_EQ(TopTexts(), (std::vector<std::string>{"有", "上"}));
  EXPECT_EQ(TreeNodeOfItem(view_.topLevelItem(1)), tree_->Next->Next);

  // Starts from an empty view, so that index 2 below is the level's third node, "上".
  view_.clear();
  SystemParam.ShowEmptyNodes = 1;
  EXPECT_EQ(FillTreeNodes(asArticle, tree_, &view_, nullptr, 0), 4);

  // One level at a time: the children go below the item the caller names.
  QTreeWidgetItem* parent = view_.topLevelItem(2);
  EXPECT_EQ(FillTreeNodes(asArticle, TreeNodeOfItem(parent)->FirstChild, &view_, parent, 0), 1);
  EXPECT_EQ(parent->child(0)->text(0).toStdString(), "下");
}

TEST_F(IndexTreeView, AtMostTheGivenNumberOfNodesIsAdded) {
  Tree({"a|0", "b|0", "c|0", "d|0", "e|0", "f|0", "g|0"});
  // The last argument caps the nodes added; the 0 passed in the other tests sets no cap.
  EXPECT_EQ(FillTreeNodes(asArticle, tree_, &view_, nullptr, 5), 5);
  EXPECT_EQ(view_.topLevelItemCount(), 5);
}

TEST_F(IndexTreeView, CaptionsCountTheirItemsAndAreCutToAHundredBytes) {
  std::string longCaption;
  for (int i = 0; i < 60; ++i) longCaption += "中";
  Tree({"日|0,1", longCaption + "|0"});
  SystemParam.ShowItemCount = 1;
  ASSERT_EQ(FillTreeNodes(asArticle, tree_, &view_, nullptr, 0), 2);
  EXPECT_EQ(view_.topLevelItem(0)->text(0).toStdString(), "日(2篇)");
  const std::string cut = platform::FromQString(view_.topLevelItem(1)->text(0));
  EXPECT_LE(cut.size(), 100u);
  // The limit counts GBK bytes, two for each "中": 48 of them and the dots make 99, and a 49th
  // would make 101. The 3 is the character's length in UTF-8. The item count at the end is cut
  // away too.
  EXPECT_EQ(cut, platform::Gbk(longCaption.substr(0, 48 * 3) + "..."));  // never half a character
}

TEST_F(IndexTreeView, NodeKindsChooseImagesAndGroupNamesGoToTheTop) {
  Tree({"甲报", "  2004|0", "乙报", "  2005|1"});
  tree_->Kind = RootNodeKind;
  tree_->Next->Kind = RootNodeKind;
  QTreeWidgetItem outer;
  // Group-name nodes go to the top even when a parent is given.
  EXPECT_EQ(FillTreeNodes(asArticle, tree_, &view_, &outer, 0), 2);
  EXPECT_EQ(outer.childCount(), 0);
  ASSERT_EQ(view_.topLevelItemCount(), 2);
  // Group-name nodes take images 1 and 2; the ordinary node below takes 5 and 6 and does go under
  // the given parent.
  EXPECT_EQ(view_.topLevelItem(0)->data(0, ImageIndexRole).toInt(), 1);
  EXPECT_EQ(view_.topLevelItem(0)->data(0, SelectedImageIndexRole).toInt(), 2);

  QTreeWidgetItem* group = view_.topLevelItem(0);
  FillTreeNodes(asArticle, tree_->FirstChild, &view_, group, 0);
  EXPECT_EQ(group->child(0)->data(0, ImageIndexRole).toInt(), 5);
  EXPECT_EQ(group->child(0)->data(0, SelectedImageIndexRole).toInt(), 6);
}

TEST_F(IndexTreeView, AStoredSearchCountsTheKindItSearched) {
  Tree({"查询|0"});
  // Article 0 has content and the caller asks for articles, yet the search's own kind decides, so
  // the node counts as empty and is hidden.
  tree_->Search = std::make_unique<TSearchList>();
  tree_->Search->Kind = asPicture;
  EXPECT_EQ(FillTreeNodes(asArticle, tree_, &view_, nullptr, 0), 0);  // it found no pictures
}
