// The panes of the reading window driven through their own interfaces on the sample archive: the
// index column's kinds, step captions and bookmarks, the reader pages' tabs, the page images'
// articles menu.
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/PageImages.h"
#include "app/ReaderPages.h"

#include "SampleCatalogue.h"

#include "dataaccess/DataInfo.h"
#include "foundation/forms/FormSetup.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using app_test::SampleCatalogue;
using platform::Gbk;

// Bookmarks and ReadingHistory are shared by the whole process, so they are emptied before and
// after the test body; entries left by one test would otherwise change the menu counts the next
// one checks. Both helpers read the first installed group, so they need the base SetUp to have
// installed the sample.
class Panes : public SampleCatalogue {
 protected:
  void SetUp() override {
    SampleCatalogue::SetUp();
    // A skip inside the base SetUp returns from that function alone, so it has to be asked for
    // again before going on.
    if (IsSkipped()) return;
    ReadingHistory.Clear();
    Bookmarks.Clear();
  }
  void TearDown() override {
    ReadingHistory.Clear();
    Bookmarks.Clear();
  }
  int32_t Group() const { return InstalledGroups.Items.front().Header.GroupId; }
  // A bookmark of an article of the sample's group.
  TBookMark ArticleMark(int32_t item) const {
    // Position and usage keep their defaults, so a use count above zero later on can come from
    // opening the mark.
    TBookMark mark;
    mark.Name = Gbk("第") + std::to_string(item) + Gbk("篇");
    mark.Kind = asArticle;
    mark.GroupId = Group();
    mark.ItemNo = item;
    return mark;
  }
};

TEST_F(Panes, IndexColumnDateIndexOfAKindListsThatKindAndNamesTheStepsByItsMeasure) {
  TfrmMain window;
  window.show();
  window.Index->miDateIndexClick(asPicture);
  EXPECT_EQ(window.Index->SearchState, asPicture);
  EXPECT_EQ(window.Index->CurrentKind(), asPicture);
  // The cast gives both sides of the comparison the same pointer type.
  EXPECT_EQ(window.stDateTrees->currentWidget(), static_cast<QWidget*>(window.KindView(asPicture)->DateTree));
  EXPECT_TRUE(window.KindView(asPicture)->DateMenuItem->isChecked());
  EXPECT_FALSE(window.KindView(asArticle)->DateMenuItem->isChecked());
  // The captions are put together from the kind's row in ItemKindTable: the button gets 下 and the
  // measure word, its tip 浏览第一, the measure word and the kind's name. ShownInScript puts the
  // expected text into the script on display.
  window.Index->UpdateStepCaptions();
  EXPECT_EQ(window.btnNextArticle->text(), ShownInScript(Gbk("下") + ItemKindTable[asPicture].Measure));
  EXPECT_EQ(window.btnFirstArticle->toolTip(),
            ShownInScript(Gbk("浏览第一") + ItemKindTable[asPicture].Measure + ItemKindTable[asPicture].Name));
}

TEST_F(Panes, IndexColumnBookmarksOfInstalledGroupsFillTheMenuAndOpenTheirItem) {
  TfrmMain window;
  window.show();
  const TBookMark mark = ArticleMark(3);
  TBookMark elsewhere = mark;
  elsewhere.Name = Gbk("别处");
  elsewhere.GroupId = Group() + 1000;  // no installed group has it
  // The list is filled directly, so the menu has to be built by hand afterwards. Of the two marks
  // the one whose group is installed gets an action, hence the size of 1.
  Bookmarks.Items = {mark, elsewhere};
  window.Index->BuildBookmarkMenus();
  ASSERT_EQ(window.miLocateBookmark->actions().size(), 1);
  EXPECT_TRUE(window.miEditBookmark->isEnabled());
  window.miLocateBookmark->actions().front()->trigger();
  EXPECT_EQ(window.KindView(asArticle)->ItemNo, 3);
  EXPECT_EQ(window.Reader->KindViewer(asArticle)->GetItemRef().ItemNumber, 3);
  EXPECT_GT(Bookmarks.Items[0].Usage.UseCount, 0);
}

// A group switched off in the data manager stays installed and readable, but its entries are left
// out of the menus and lead nowhere until it is used again.
TEST_F(Panes, IndexColumnEntriesOfAGroupOutOfUseAreLeftOutAndDoNotOpen) {
  TfrmMain window;
  window.show();
  Bookmarks.Items = {ArticleMark(3)};
  ReadingHistory.Items = {ArticleMark(3), ArticleMark(4)};
  // With the second of two entries current, the one for item 3 lies behind it. It is the single
  // backward entry expected once the group is in use again.
  ReadingHistory.CurrentIndex = 1;
  TDataGroupInfo& group = InstalledGroups.Items.front();
  ASSERT_NE(group.Available, 0);
  // Available stays as it was; InUse alone takes the group out of the menus.
  group.InUse = 0;
  window.Index->BuildBookmarkMenus();
  window.Index->BuildHistoryMenus();
  const int32_t shown = window.KindView(asArticle)->ItemNo;
  const bool opened = window.Index->GoToEntry(Bookmarks.Items[0]);
  // The flag goes back before the checks, and the results needed from the switched-off state are
  // already held in locals or in the menus. InstalledGroups outlives the test, so the change must
  // not stay behind.
  group.InUse = 1;
  EXPECT_TRUE(window.miLocateBookmark->actions().isEmpty());
  EXPECT_TRUE(window.pmBackward->actions().isEmpty());
  EXPECT_FALSE(window.miBackward->isEnabled());
  EXPECT_FALSE(opened);
  EXPECT_EQ(window.KindView(asArticle)->ItemNo, shown);
  window.Index->BuildBookmarkMenus();
  window.Index->BuildHistoryMenus();
  EXPECT_EQ(window.miLocateBookmark->actions().size(), 1);
  EXPECT_EQ(window.pmBackward->actions().size(), 1);
}

TEST_F(Panes, ReaderPagesAKindsTabListsThatKindAndShowsItsCurrentItem) {
  TfrmMain window;
  window.show();
  ASSERT_EQ(window.Index->CurrentKind(), asArticle);
  TKindView& pictures = *window.KindView(asPicture);
  // The kind's place is set by hand; showing the tab must open this item 1 and leave the number
  // alone.
  pictures.GroupId = Group();
  pictures.ItemNo = 1;
  window.Reader->tsKindShow(asPicture);
  EXPECT_EQ(window.Index->CurrentKind(), asPicture);
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsPicture);
  EXPECT_EQ(window.Reader->KindViewer(asPicture)->GetItemRef().ItemNumber, 1);
  EXPECT_EQ(pictures.ItemNo, 1);
}

TEST_F(Panes, PageImagesArticlesOfThePageFillItsMenuAndOpenTheArticleChosen) {
  // In this view the reader's own viewer holds the page, so its format index can be read below.
  SystemParam.PdfPageImages = 0;
  TfrmMain window;
  window.show();
  window.Reader->OpenKindItem(asFormat, Group(), 0, 0);
  const TFormatIndex* page = window.Reader->KindViewer(asFormat)->GetFormatIndex();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->RelatedArticles.empty());
  ASSERT_EQ(window.pmArticles->actions().size(), static_cast<qsizetype>(page->RelatedArticles.size()));
  EXPECT_TRUE(window.btnArticles->isEnabled());
  // The last action is taken because the menu follows the order of RelatedArticles, so its article
  // is the list's last.
  window.pmArticles->actions().back()->trigger();
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
  EXPECT_EQ(window.KindView(asArticle)->ItemNo, page->RelatedArticles.back());
}

}  // namespace
