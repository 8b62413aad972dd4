// The statistics keyword groups over the search tests' written groups: the items offered, keywords
// taken from the used words, the value list and the tree, removing a group, the working copy and
// its colours.
#include "search/forms/StatWords.h"

#include "PickerTesting.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "search/groups/SearchGroups.h"
#include "search/forms/SelectList.h"
#include "search/forms/SelectTree.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

using namespace pickertest;
using platform::Gbk;

namespace {

using searchtest::kBiaoTi;
using searchtest::kDiQu;
using searchtest::kZuoZhe;

class StatWords : public searchtest::RuleGroupsTest {
 protected:
  static void ChooseItem(TfrmStatWords& form, int item) {
    // findData gives -1 for an item that is not offered, and the check on ChosenItem then reports
    // it. A failed ASSERT leaves only this helper; the calling test goes on.
    form.cbGaiYaoItem->setCurrentIndex(form.cbGaiYaoItem->findData(item));
    ASSERT_EQ(form.ChosenItem(), item);
  }

  // "word/flag" of every keyword, groups by their item, joined by blanks.
  static std::string Describe(const TItemKeyWordList& list) {
    std::string text;
    for (const TItemKeyWords& group : list.Groups) {
      text += (text.empty() ? "" : " ") + std::to_string(group.Item) + ":";
      for (const TWordInfo& word : group.Words) text += word.Word + "/" + std::to_string(word.WholeWord) + ",";
    }
    // The stored count is compared with the real number of groups on each call, so a test that
    // only compares the text also notices a GroupCount that was not kept up to date.
    EXPECT_EQ(list.GroupCount, static_cast<int32_t>(list.Groups.size()));
    return text;
  }

  // The counts stand beside the vectors and are set by hand. Code that adds a group to the result
  // must raise GroupCount and WordCount as well.
  static TItemKeyWordList OneGroup(int item, const char* word, int32_t colour = 0) {
    TItemKeyWordList list;
    list.Groups.push_back(TItemKeyWords{1, static_cast<uint8_t>(item), {TWordInfo{Gbk(word), {}, colour, 0}}});
    list.GroupCount = 1;
    list.WordCount = 1;
    return list;
  }

  // Moves the unchosen value shown as text to the chosen side of the list picker.
  static void ChooseValue(QWidget* picker, const char* text) {
    auto* unchosen = Find<QListWidget>(picker, "lbUnSelected");
    const auto rows = unchosen->findItems(platform::ToQString(Gbk(text)), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << text;
    // The button moves the current row, so the row has to be made current first. The check above
    // ensures that exactly one row carries the text.
    unchosen->setCurrentItem(rows[0]);
    Click(picker, "btnMoveRight");
  }
};

TEST_F(StatWords, OffersTreesValueListsAndFullTextAndListsOnlyWhatHasValues) {
  TfrmStatWords form(nullptr, TItemKeyWordList{});
  form.SetKind(asArticle);
  EXPECT_EQ(GbkOf(form.windowTitle()), Gbk("选择统计词组"));
  EXPECT_GE(form.cbGaiYaoItem->findData(kBiaoTi), 0);
  EXPECT_GE(form.cbGaiYaoItem->findData(kZuoZhe), 0);
  EXPECT_GE(form.cbGaiYaoItem->findData(kDiQu), 0);
  // findData returns -1 for a missing entry, so a negative result means that the item is not
  // offered.
  EXPECT_LT(form.cbGaiYaoItem->findData(searchtest::kRiQi), 0);
  EXPECT_LT(form.cbGaiYaoItem->findData(searchtest::kBanHao), 0);
  EXPECT_EQ(form.cbGaiYaoItem->currentIndex(), 0);
  ChooseItem(form, kBiaoTi);
  EXPECT_FALSE(form.btnItemList->isEnabled());
  ChooseItem(form, kZuoZhe);
  EXPECT_TRUE(form.btnItemList->isEnabled());
  // The grid keeps one row even for an empty list. A row count of one therefore does not tell an
  // empty list from a single keyword.
  EXPECT_EQ(form.sgSeriesColors->rowCount(), 1);
}

TEST_F(StatWords, AUsedWordWithAnOperatorBecomesTwoKeywordsThatAreNotPreselectedLater) {
  ItemWords[kBiaoTi] = {TGYItemWord{Gbk("经济+新闻"), {}, nullptr}};
  TfrmStatWords form(nullptr, TItemKeyWordList{});
  form.SetKind(asArticle);
  ChooseItem(form, kBiaoTi);
  WhenModal([](QWidget* picker) {
    EXPECT_EQ(GbkOf(picker->windowTitle()), Gbk("为“标题”选择统计词组"));
    ChooseValue(picker, "经济+新闻");
    Click(picker, "btnOKay");
  });
  form.btnHistoriesClick();
  // The plus sign splits the one used word into two keywords of the same item, both with flag 0.
  // WordCount counts the keywords, so it is 2, while the used word itself is counted as used once.
  EXPECT_EQ(Describe(form.Keywords()), Gbk("13:经济/0,新闻/0,"));
  EXPECT_EQ(form.Keywords().WordCount, 2);
  EXPECT_EQ(form.sgSeriesColors->rowCount(), 2);
  // Row 1 is the second keyword. Column 1 holds the item's name, column 2 the word and column 3
  // its colour; the two texts start with a blank.
  EXPECT_EQ(GbkOf(form.sgSeriesColors->item(1, 2)->text()), Gbk(" 新闻"));
  EXPECT_EQ(GbkOf(form.sgSeriesColors->item(1, 1)->text()), Gbk(" 标题"));
  EXPECT_EQ(ItemWords[kBiaoTi][0].Usage.UseCount, 1);

  // The start value -1 shows whether the picker opened at all. Capturing by reference works
  // because the handler runs inside btnHistoriesClick, while this variable still exists.
  int preselected = -1;
  WhenModal([&preselected](QWidget* picker) {
    preselected = Find<QListWidget>(picker, "lbSelected")->count();
    Click(picker, "btnCancel");
  });
  form.btnHistoriesClick();
  // The picker offers the whole used word "经济+新闻", which equals neither keyword, so nothing is
  // marked as chosen. Cancel must then leave both keywords in place.
  EXPECT_EQ(preselected, 0);
  EXPECT_EQ(Describe(form.Keywords()), Gbk("13:经济/0,新闻/0,"));
}

TEST_F(StatWords, ChoosingNothingRemovesTheItemsGroupAndItsRows) {
  TItemKeyWordList list = OneGroup(kBiaoTi, "经济");
  list.Groups.push_back(OneGroup(kZuoZhe, "北").Groups[0]);
  // The second group came without its counts, so both totals are corrected here to fit two groups
  // of one word.
  list.GroupCount = 2;
  list.WordCount = 2;
  ItemWords[kBiaoTi] = {TGYItemWord{Gbk("经济"), {}, nullptr}};
  TfrmStatWords form(nullptr, list);
  form.SetKind(asArticle);
  ChooseItem(form, kBiaoTi);
  WhenModal([](QWidget* picker) {
    // Here the used word and the keyword are the same text, so it starts on the chosen side.
    // Moving it back and pressing OK is how a user drops an item's group.
    EXPECT_EQ(Find<QListWidget>(picker, "lbSelected")->count(), 1);
    Click(picker, "btnAllLeft");
    Click(picker, "btnOKay");
  });
  form.btnHistoriesClick();
  EXPECT_EQ(Describe(form.Keywords()), Gbk("16:北/0,"));
  EXPECT_EQ(form.Keywords().WordCount, 1);
  EXPECT_EQ(form.sgSeriesColors->rowCount(), 1);
  // The removed keyword was in row 0, so the author's keyword must have moved up from row 1.
  EXPECT_EQ(GbkOf(form.sgSeriesColors->item(0, 2)->text()), Gbk(" 北"));
}

TEST_F(StatWords, RelatedWordsNeverAddKeywords) {
  // Both word lists related to 经济 are filled and the setting is on, so an expansion would show up
  // as extra keywords. The setting itself must still be 1 after the picker has closed.
  RelatedWords = {TRelatedWord{Gbk("经济"), {Gbk("体育")}, {Gbk("金融")}}};
  SystemParam.UseRelatedWords = 1;
  ItemWords[kBiaoTi] = {TGYItemWord{Gbk("经济"), {}, nullptr}};
  TfrmStatWords form(nullptr, TItemKeyWordList{});
  form.SetKind(asArticle);
  ChooseItem(form, kBiaoTi);
  WhenModal([](QWidget* picker) {
    ChooseValue(picker, "经济");
    Click(picker, "btnOKay");
  });
  form.btnHistoriesClick();
  RelatedWords.clear();
  EXPECT_EQ(Describe(form.Keywords()), Gbk("13:经济/0,"));
  EXPECT_EQ(SystemParam.UseRelatedWords, 1);
}

TEST_F(StatWords, ValuesOfAListAreWholeValuesUnlessUnmarked) {
  TfrmStatWords form(nullptr, TItemKeyWordList{});
  form.SetKind(asArticle);
  ChooseItem(form, kZuoZhe);
  WhenModal([](QWidget* picker) {
    ChooseValue(picker, "北");
    ChooseValue(picker, "张三");
    // Chosen values keep the order in which they were moved, so item 1 is 张三. Clearing its mark
    // gives flag 0, while 北 keeps the default mark and gets 1.
    Find<QListWidget>(picker, "lbSelected")->item(1)->setCheckState(Qt::Unchecked);
    Click(picker, "btnOKay");
  });
  form.btnItemListClick();
  EXPECT_EQ(Describe(form.Keywords()), Gbk("16:北/1,张三/0,"));
  // Only the chosen values reach the used words, not the whole list.
  EXPECT_EQ(ItemWords[kZuoZhe].size(), 2u);
}

TEST_F(StatWords, NodesOfATreeAreWholeValues) {
  // The group starts with flag 0 and is preselected in the tree. After OK it comes back with flag
  // 1, so nodes that were already chosen are marked as whole values too, and the new node follows
  // them.
  TfrmStatWords form(nullptr, OneGroup(kDiQu, "K 科技"));
  form.SetKind(asArticle);
  ChooseItem(form, kDiQu);
  WhenModal([](QWidget* picker) {
    EXPECT_EQ(Find<QListWidget>(picker, "lbSelected")->count(), 1);
    auto* tree = Find<QTreeWidget>(picker, "tvUnSelected");
    tree->setCurrentItem(tree->topLevelItem(0));
    Click(picker, "btnMoveRight");
    Click(picker, "btnOKay");
  });
  form.btnItemListClick();
  EXPECT_EQ(Describe(form.Keywords()), Gbk("21:K 科技/1,J 经济/1,"));
  // Index 0 means that the newly chosen node stands at the head of the item's used words.
  EXPECT_EQ(IndexOfItemWord(kDiQu, Gbk("J 经济")), 0);
}

TEST_F(StatWords, CancelKeepsTheCallersListAndOkTakesTheGridsColours) {
  TItemKeyWordList list = OneGroup(kBiaoTi, "经济", 5);
  auto recolour = [](const char* button) {
    // The button name is captured by value, because the handler runs after recolour has returned
    // and its parameter is gone.
    WhenModal([button](QWidget* form) {
      Find<QTableWidget>(form, "sgSeriesColors")->item(0, 3)->setData(Qt::UserRole, 0x123456);
      Click(form, button);
    });
  };
  // Both runs make the same edit in the grid. Cancel must leave the caller's colour at 5, and OK
  // must copy 0x123456 into it without touching the word.
  recolour("btnCancel");
  EXPECT_EQ(SelectStatWords(asArticle, list), 2);
  EXPECT_EQ(list.Groups[0].Words[0].Colour, 5);
  recolour("btnOKay");
  EXPECT_EQ(SelectStatWords(asArticle, list), 1);
  EXPECT_EQ(list.Groups[0].Words[0].Colour, 0x123456);
  EXPECT_EQ(Describe(list), Gbk("13:经济/0,"));
}

}  // namespace
