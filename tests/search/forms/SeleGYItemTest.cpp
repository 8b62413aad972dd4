// The summary-item chooser over the written groups: the boxes of the items the kind can search,
// placed five to a row; items without a box; what OK, cancel, select-all and default do.
#include "search/forms/SeleGYItem.h"

#include "PickerTesting.h"
#include "search/groups/SearchGroups.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>

using namespace pickertest;
using namespace searchtest;
using platform::Gbk;

namespace {

using SummaryItemChooser = RuleGroupsTest;

TBitSet40 SetOf(std::initializer_list<int> items) {
  TBitSet40 set;
  for (int item : items) set.Include(item);
  return set;
}

// Lists the set in ascending order whatever the order of insertion: SetOf({13, 1}) gives "1 13". A
// failed comparison then names the items.
std::string Items(const TBitSet40& set) {
  std::string text;
  for (int item = 0; item < 40; ++item)
    if (set.Contains(item)) text += (text.empty() ? "" : " ") + std::to_string(item);
  return text;
}

// The shown boxes in tab order: item, caption and place.
std::string ShownBoxes(const TfrmSelectGYItems& form) {
  std::string text;
  for (int item = 1; item <= 37; ++item) {
    const QCheckBox* box = form.ItemBox(item);
    // isHidden rather than !isVisible: the form itself is not shown here, so isVisible would be
    // false for each box.
    if (!box || box->isHidden()) continue;
    text += std::to_string(item) + " " + GbkOf(box->text()) + " " + std::to_string(box->x()) + "," +
            std::to_string(box->y()) + "\n";
  }
  return text;
}

TEST_F(SummaryItemChooser, ShowsTheKindsSearchableItemsFiveToARow) {
  // The written groups give articles dates, pages, classes, titles, authors and regions; 期号 and
  // the rest have no values there.
  TfrmSelectGYItems form(nullptr);
  form.Mode = 3;
  form.ShowItems(asArticle);
  // Boxes stand 88 pixels apart from x = 12 and rows 24 apart from y = 16. The sixth box, item 21,
  // starts the second row: x = 12 again, y = 16 + 24 = 40.
  EXPECT_EQ(ShownBoxes(form), Gbk("3 &R日期 12,16\n"
                                  "4 &B版号 100,16\n"
                                  "10 &C分类 188,16\n"
                                  "13 &T标题 276,16\n"
                                  "16 &Z作者 364,16\n"
                                  "21 &2地区 12,40\n"));
  EXPECT_EQ(Items(form.ShownSet()), "3 4 10 13 16 21");
  // One row needs 41 pixels and the second adds 24, 65 in all.
  EXPECT_EQ(form.gbGaiYaoItemList->height(), 1 * 24 + 41);
  EXPECT_EQ(GbkOf(form.windowTitle()), Gbk("选择") + SummaryItemTable[0].Captions[asArticle] + Gbk("所包含的概要项目"));
  EXPECT_EQ(GbkOf(form.ItemBox(13)->toolTip()), SummaryItemTable[13].Captions[asArticle]);
}

TEST_F(SummaryItemChooser, ItemsWithoutABoxAreNeverInTheSet) {
  for (int item : {7, 17, 22, 23, 28, 29, 30, 31, 32, 33, 34, 35, 37}) EXPECT_EQ(
      TfrmSelectGYItems(nullptr).ItemBox(item), nullptr) << item;
  // Items 7, 17 and 37 have no box, so OK rewrites the set without them and only 13 is left.
  TBitSet40 set = SetOf({7, 13, 17, 37});
  WhenModal([](QWidget* form) { Click(form, "btnOKay"); });
  EXPECT_EQ(SelectSummaryItems(asArticle, 2, SetOf({13}), set), 1);
  EXPECT_EQ(Items(set), "13");
}

// The step acts on the open chooser, then the named button closes it. `after` is the caller's set
// as Items writes it.
struct ItemChooserCase {
  const char* name;
  std::function<void(TfrmSelectGYItems&)> step;
  const char* button;
  int result;
  const char* after;
};

TEST_F(SummaryItemChooser, ResultsAndTheSetGivenBack) {
  // Item 1 (期号) has no values in the written groups: its box stays hidden.
  const ItemChooserCase cases[] = {
      {"OK untouched rewrites and gives 1", [](TfrmSelectGYItems&) {}, "btnOKay", 1, "1 13"},
      {"cancel after a change", [](TfrmSelectGYItems& f) { f.ItemBox(3)->setChecked(true); }, "btnCancel", 2,
       "1 13"},
      {"a box ticked", [](TfrmSelectGYItems& f) { f.ItemBox(3)->setChecked(true); }, "btnOKay", 1, "1 3 13"},
      {"default loaded without closing",
       [](TfrmSelectGYItems& f) {
         // Default ticks the default set, here item 10 alone, and leaves the chooser open; the
         // caller's set changes only with the OK that follows.
         f.btnDefaultClick();
         EXPECT_TRUE(f.isVisible());
       },
       "btnOKay", 1, "10"},
      {"select-all ticks the hidden boxes too",
       [](TfrmSelectGYItems& f) {
         // A failed ASSERT leaves only this lambda, so the button click that closes the dialog
         // still follows.
         ASSERT_TRUE(f.btnSelectAll->isVisible());
         f.btnSelectAllClick(f.btnSelectAll);
       },
       "btnOKay", 1, "1 2 3 4 5 6 8 9 10 11 12 13 14 15 16 18 19 20 21 24 25 26 27 36"},
  };
  for (const ItemChooserCase& c : cases) {
    // Made anew for each case, because the chooser writes its result into it.
    TBitSet40 set = SetOf({1, 13});
    WhenModal([&c](QWidget* form) {
      c.step(*static_cast<TfrmSelectGYItems*>(form));
      Click(form, c.button);
    });
    EXPECT_EQ(SelectSummaryItems(asArticle, 2, SetOf({10}), set), c.result) << c.name;
    // After cancel the set is as it was, although box 3 had been ticked.
    EXPECT_EQ(Items(set), c.after) << c.name;
  }
}

TEST_F(SummaryItemChooser, SelectAllAndClearAllShareOnePlaceAndTickEveryBox) {
  TfrmSelectGYItems form(nullptr);
  form.ShowItems(asArticle);
  // The form is not opened through SelectSummaryItems here, so the test sets which of the two
  // buttons shows.
  form.btnClearAll->hide();
  form.btnSelectAll->show();
  // The button passed in decides the direction: select-all ticks the boxes, clear-all empties
  // them, and each then gives way to the other.
  form.btnSelectAllClick(form.btnSelectAll);
  // All 24 items that have a box, not just the six shown for articles.
  EXPECT_EQ(Items(form.StoreSet()), "1 2 3 4 5 6 8 9 10 11 12 13 14 15 16 18 19 20 21 24 25 26 27 36");
  EXPECT_TRUE(form.btnSelectAll->isHidden());
  EXPECT_FALSE(form.btnClearAll->isHidden());
  form.btnSelectAllClick(form.btnClearAll);
  EXPECT_EQ(Items(form.StoreSet()), "");
  EXPECT_EQ(form.btnSelectAll->pos(), form.btnClearAll->pos());
}

TEST_F(SummaryItemChooser, TheToggleShowsClearAllWhenEveryShownItemIsSet) {
  // Supplies the set of shown items, so the test need not repeat which items the groups offer.
  TfrmSelectGYItems probe(nullptr);
  probe.ShowItems(asArticle);
  struct ToggleCase {
    TBitSet40 set;
    bool clearAll;
  };
  // The full shown set has nothing left to tick, so clear-all appears; item 13 alone leaves five
  // shown boxes unticked.
  const ToggleCase cases[] = {{probe.ShownSet(), true}, {SetOf({13}), false}};
  for (const ToggleCase& c : cases) {
    // Read while the dialog runs, since a button in a closed window is not visible.
    bool clearAllShown = false;
    WhenModal([&clearAllShown](QWidget* form) {
      clearAllShown = Find<QPushButton>(form, "btnClearAll")->isVisible();
      Click(form, "btnCancel");
    });
    TBitSet40 set = c.set;
    SelectSummaryItems(asArticle, 2, TBitSet40(), set);
    EXPECT_EQ(clearAllShown, c.clearAll) << Items(c.set);
  }
}

}  // namespace
