// The search page of the reading window over the sample archive: the condition panel built for a
// kind, the searches it runs (counted by a stand-in for the engine), the stored searches in the
// result tree and the scope list.
#include "app/SearchServices.h"
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/SearchPanel.h"

#include "SampleCatalogue.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/ParamFiles.h"
#include "support/GroupFixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>

using platform::FormText;

namespace {

using app_test::SampleCatalogue;
using platform::Gbk;
using platform::ToQString;

// An ended search as the engine hands it over.
class TEndedSearch : public TFinishedSearch {
 public:
  // Where the query lives depends on the outcome: with a result node it moves into that node,
  // without one it stays in query_. Query() looks in the matching place.
  TEndedSearch(std::unique_ptr<TSearchList> query, TIndexTreeNode* node, uint8_t status)
      : query_(std::move(query)), node_(node), status_(status) {
    if (node_) node_->Search = std::move(query_);
  }
  // A node that the completion did not take is still owned here and goes with the search.
  ~TEndedSearch() override { FreeTreeNode(node_); }
  uint8_t Status() const override { return status_; }
  TSearchList* Query() const override { return node_ ? node_->Search.get() : query_.get(); }
  TIndexTreeNode* ResultNode() const override { return node_; }
  // Taking the node passes on its ownership, and the query inside goes with it. Clearing node_
  // keeps the destructor from freeing what the caller now holds.
  TIndexTreeNode* TakeResultNode() override { return std::exchange(node_, nullptr); }
  // Gives the query of a search that found nothing. With a result node it returns null, because
  // the constructor has already moved the query into the node.
  std::unique_ptr<TSearchList> TakeQuery() override { return std::move(query_); }

 private:
  std::unique_ptr<TSearchList> query_;
  TIndexTreeNode* node_;
  uint8_t status_;
};

// The program's services, except that a search is counted and ends at once with the first item of
// the first group as its hit; date ranges are recorded as well as added.
class TCountingSearch : public TSearchServices {
 public:
  // Takes over the services it wraps; calls that need the program's real parsing or wording are
  // passed on to them.
  explicit TCountingSearch(std::unique_ptr<TSearchServices> inner) : inner_(std::move(inner)) {}
  // Counts the searches that reached the engine. A repeated search answered from the stored
  // results leaves it unchanged, which is how the tests tell the two apart.
  int Started = 0;
  uint8_t EndStatus = 0;  // how the next searches end
  bool Hits = true;       // whether they find anything
  // Holds just the kind and the conditions of the latest query; its groups and other fields are
  // not copied.
  TSearchList LastQuery;
  // Not owned, and compared by address to see which stored result a search was confined to.
  TIndexTreeNode* LastScope = nullptr;
  std::vector<std::pair<std::string, std::string>> DateRanges;

  // Runs the whole search inside the call: the completion is called before it returns, so a test
  // can check the outcome straight after the click on the start button.
  void StartSearch(std::unique_ptr<TSearchList> query, TIndexTreeNode* scope, TSearchCompletion completion) override {
    ++Started;
    LastScope = scope;
    // What the tests want to see is copied now, because the query is handed on below and may be
    // stored or destroyed by the completion.
    LastQuery.Kind = query->Kind;
    LastQuery.Conditions.clear();
    for (const TSearchCondition& condition : query->Conditions) LastQuery.Conditions.push_back(condition);
    TIndexTreeNode* node = nullptr;
    if (Hits) {
      // The smallest consistent result: one group entry with item 0, one hit for it and a total of
      // 1 for the kind searched.
      node = NewTreeNode(true);
      AddItemIndex(*node->Items, InstalledGroups.Items.front().Header.GroupId, nullptr);
      node->Items->Items[0].Kinds[query->Kind].push_back(0);
      node->Items->Items[0].Hits.push_back(1);
      node->Items->Totals[query->Kind] = 1;
    }
    // This has to follow the last use of query, which is moved from here. The ended search lives
    // on the stack, so whatever the completion does not take from it is freed on return.
    TEndedSearch ended(std::move(query), node, EndStatus);
    if (completion) completion(ended);
  }
  // Agrees with the single hit that StartSearch puts into a result.
  int32_t SearchMatchTotal(const TFinishedSearch&) override { return 1; }
  void DescribeSearch(int32_t number, int32_t hits, int32_t matches, const TSearchList& query,
                      TSectionList& description) override {
    // Left to the wrapped services, so the descriptions and the numbers in their captions are
    // those of the program.
    inner_->DescribeSearch(number, hits, matches, query, description);
  }
  std::unique_ptr<TStrSearchList> ParseQueryText(const std::string& text) override {
    return inner_->ParseQueryText(text);
  }
  void RememberSearchWords(int item, const TSearchTerms& terms) override { inner_->RememberSearchWords(item, terms); }
  void AddComboCondition(QComboBox* combo, uint8_t op, TSearchList& query) override {
    inner_->AddComboCondition(combo, op, query);
  }
  void AddDateRangeCondition(const std::string& start, const std::string& end, int item, uint8_t op,
                             TSearchList& query) override {
    // The range is noted as the panel gives it, before it becomes a condition. Passing it on keeps
    // the query complete, so a narrowed date row still counts as a condition.
    DateRanges.emplace_back(start, end);
    inner_->AddDateRangeCondition(start, end, item, op, query);
  }
  bool ParseListTerms(const TTextStrList* list, const std::string& text, TLogicList& operators, TByteList* whole,
                      TIntegerList& indexes, TTextStrList& texts) override {
    return inner_->ParseListTerms(list, text, operators, whole, indexes, texts);
  }
  std::string FormatListTerms(const TTextStrList* list, const TIntegerList& indexes, const TTextStrList& texts,
                              const TLogicList& operators, const TByteList* whole, TSummaryItemType type) override {
    return inner_->FormatListTerms(list, indexes, texts, operators, whole, type);
  }
  int SelectListItems(TTextStrList&, const TSelectListParam&, TIntegerList&, TLogicList*, TByteList*) override {
    // This and the other dialog services below answer at once with 2, open no window and leave
    // their output arguments as they were, so no test can hang in a modal loop.
    return 2;
  }
  int SelectTreeItems(TIndexTreeNode*, const TSelectTreeParam&, TTextStrList&, TLogicList&) override { return 2; }
  int SelectCalendarDate(const std::string&, int, uint16_t&, uint8_t&, uint8_t&) override { return 2; }
  int SelectSearchWords(TArticleState, int, std::string&) override { return 2; }
  int SelectCustomGlyph(int&) override { return 2; }
  int ShowSearchDialog(TArticleState, std::unique_ptr<TSearchList>&, int&, bool&) override { return 2; }
  int ShowKeywordStatistics(TArticleState, TItemKeyWordList&) override { return 2; }
  int EditRelatedWords(THistoryTarget&) override { return 2; }

 private:
  std::unique_ptr<TSearchServices> inner_;
};

// Gives each test an empty result tree, empty word lists and the counting services. The stored
// searches and the words are globals that outlive a window, so they are cleared before and after a
// test.
class SearchPanel : public SampleCatalogue {
 protected:
  void SetUp() override {
    SampleCatalogue::SetUp();
    if (IsSkipped()) return;
    FreeTreeNodes(SearchResultTree);
    for (TGYItemWords& words : ItemWords) words.clear();
    SearchServices();  // the program's own, wrapped below
    counting_ = new TCountingSearch(SetSearchServices(nullptr));
    // Ownership goes to the global slot. The fixture keeps a plain pointer, which is good until
    // TearDown empties the slot.
    SetSearchServices(std::unique_ptr<TSearchServices>(counting_));
  }
  void TearDown() override {
    SetSearchServices(nullptr);
    FreeTreeNodes(SearchResultTree);
    for (TGYItemWords& words : ItemWords) words.clear();
  }

  static QComboBox* Combo(TfrmMain& window, const char* name) { return window.findChild<QComboBox*>(name); }

  TCountingSearch* counting_ = nullptr;
};

// The panel on its own, with its hooks recorded: what it tells the window about a search, a
// repeated search and a rebuilt result tree.
TEST_F(SearchPanel, ThePaneTellsTheWindowThroughItsHooksOnly) {
  // Declared before the panel, so the parent widget outlives it. No main window exists in this
  // test; whatever the panel needs from one has to come through the hooks.
  QWidget owner;
  TSearchPanel panel(&owner);
  std::vector<std::string> calls;
  std::vector<int> outcomes;
  std::vector<QTreeWidgetItem*> reopened;
  int widened = 0;
  TSearchPanel::THooks& hooks = panel.Hooks;
  // The hooks that are asked for something answer as a window with nothing open: no viewer, page
  // kind -1 and no listed node.
  hooks.CurrentViewer = [] { return nullptr; };
  hooks.ReaderPageKind = [] { return -1; };
  hooks.StopAutoScroll = [&] { calls.push_back("stop"); };
  hooks.ShowSearchPage = [&] { calls.push_back("page"); };
  hooks.ResultNodeChanged = [&](QTreeWidgetItem* node) { reopened.push_back(node); };
  hooks.SetOutcome = [&](int outcome) { outcomes.push_back(outcome); };
  hooks.ResultTreeRebuilding = [&] { calls.push_back("rebuilding"); };
  hooks.ResultTreeEmptied = [&] { calls.push_back("emptied"); };
  hooks.StoredSearchesChanged = [&](bool any) { calls.push_back(any ? "stored" : "none stored"); };
  hooks.WidenColumn = [&](int change) { widened += change; };
  hooks.ListedNode = []() -> const TIndexTreeNode* { return nullptr; };
  hooks.ListedKind = [] { return asArticle; };

  // Building for pictures first makes the next build a real change of kind, so the width noted
  // afterwards covers both.
  panel.BuildConditionPanel(asPicture);
  EXPECT_EQ(panel.PanelKind(), asPicture);
  panel.BuildConditionPanel(asArticle);
  ASSERT_FALSE(panel.ConditionRows.empty());
  const int firstWidth = widened;
  panel.BuildConditionPanel(asArticle);
  EXPECT_EQ(widened, firstWidth) << "a second build widens the column no further";

  auto* title = panel.tsSearch->findChild<QComboBox*>("cbBiaoTi");
  ASSERT_NE(title, nullptr);
  title->setCurrentText(FormText("经济"));
  panel.btnStartSearch->click();
  ASSERT_EQ(counting_->Started, 1);
  ASSERT_EQ(panel.tvSearch->topLevelItemCount(), 1);
  EXPECT_EQ(panel.tvSearch->currentItem(), panel.tvSearch->topLevelItem(0));
  // The order matters here: scrolling stops before the search, and the page is shown after the
  // result is stored. Outcomes and reopened nodes go to lists of their own and so do not appear
  // among these calls.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop", "stored", "page"}));
  EXPECT_EQ(outcomes, std::vector<int>{1});
  EXPECT_TRUE(panel.ckSearchScope->isEnabled());

  // The same search again: the stored result is opened again through the window, not searched.
  calls.clear();
  outcomes.clear();
  // The text is entered again because the first search emptied the combo; otherwise this would be
  // a search without conditions, not the same one.
  title->setCurrentText(FormText("经济"));
  panel.btnStartSearch->click();
  EXPECT_EQ(counting_->Started, 1);
  EXPECT_EQ(outcomes, std::vector<int>{1});
  EXPECT_EQ(reopened, std::vector<QTreeWidgetItem*>{panel.tvSearch->topLevelItem(0)});

  // A rebuild without stored searches tells the window the tree is empty.
  calls.clear();
  // The nodes are freed behind the panel's back, and the rebuild has to notice it. The window
  // hears of the rebuild first and of the empty tree last, when the rows are gone.
  FreeTreeNodes(SearchResultTree);
  panel.RebuildResultTree();
  EXPECT_EQ(calls, (std::vector<std::string>{"rebuilding", "none stored", "emptied"}));
  EXPECT_EQ(panel.tvSearch->topLevelItemCount(), 0);
  EXPECT_EQ(panel.cbSearchScope->count(), 0);
}

TEST_F(SearchPanel, TheSecondOfTwoEqualSearchesSelectsTheFirstResult) {
  TfrmMain window;
  window.show();
  QComboBox* title = Combo(window, "cbBiaoTi");
  ASSERT_NE(title, nullptr);
  title->setCurrentText(FormText("经济"));
  window.Search->btnStartSearch->click();
  ASSERT_EQ(counting_->Started, 1);
  ASSERT_EQ(window.Search->tvSearch->topLevelItemCount(), 1);
  QTreeWidgetItem* first = window.Search->tvSearch->topLevelItem(0);
  EXPECT_EQ(SearchResultTree->FirstChild->Caption, Gbk("第1次检索(文章)"));
  EXPECT_EQ(window.Search->cbSearchScope->itemText(0), FormText("第1次检索结果"));
  // Slot 38 of the word lists has one entry for each stored search, the newest at the front. Link
  // ties the entry to its row in the result tree.
  EXPECT_EQ(ItemWords[38].front().Link, first);
  EXPECT_TRUE(title->currentText().isEmpty());  // the search took the text

  // The page and Tag are moved away from what the first search left, so the checks below can pass
  // only if the repeated search sets them again.
  window.pcTreeList->setCurrentIndex(0);
  window.Tag = -1;
  title->setCurrentText(FormText("经济"));
  window.Search->btnStartSearch->click();
  EXPECT_EQ(counting_->Started, 1);
  EXPECT_EQ(window.Search->tvSearch->topLevelItemCount(), 1);
  EXPECT_EQ(window.Search->tvSearch->currentItem(), first);
  EXPECT_EQ(window.Index->CurrentTreeNode, first);
  EXPECT_EQ(window.Tag, 1);

  // Another text is another search, numbered after the scope list's entries.
  title->setCurrentText(FormText("金融"));
  window.Search->btnStartSearch->click();
  EXPECT_EQ(counting_->Started, 2);
  ASSERT_EQ(window.Search->tvSearch->topLevelItemCount(), 2);
  // The two lists run in opposite directions: the scope list has the newest search at index 0,
  // while the tree appends it, here as row 1.
  EXPECT_EQ(window.Search->cbSearchScope->itemText(0), FormText("第2次检索结果"));
  EXPECT_EQ(window.Search->tvSearch->currentItem(), window.Search->tvSearch->topLevelItem(1));
}

TEST_F(SearchPanel, EmptyPanelRules) {
  struct Case {
    const char* name;
    bool storedUnconditional;  // a stored search without conditions of the kind exists
    const char* titleText;     // typed into 标题
    // The last three fields are what is expected after the click: searches that reached the
    // engine, the window's Tag, and whether a message box came up.
    int started;
    int tag;
    bool box;
  };
  const Case cases[] = {
      {"nothing filled, nothing stored: every item is searched", false, "", 1, 1, false},
      {"nothing filled, stored: the stored search is shown", true, "", 0, 1, false},
      {"filled without a condition: nothing to search", false, "   ", 0, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case must not see the searches of the one before. The first leaves an unconditional search
    // behind, and the entries in slot 38 link to tree rows of a window that is already gone.
    FreeTreeNodes(SearchResultTree);
    ItemWords[38].clear();
    counting_->Started = 0;
    TfrmMain window;
    window.show();
    if (c.storedUnconditional) {
      window.Search->btnStartSearch->click();  // stores the unconditional search
      ASSERT_EQ(counting_->Started, 1);
      counting_->Started = 0;
      // Nothing is selected now, so a current item after the tested click can only come from
      // showing the stored search again.
      window.Search->tvSearch->setCurrentItem(nullptr);
    }
    // Recording starts after the preparing click, so the boxes counted below belong to the tested
    // click. Tag starts at 0, which differs from both expected values, 1 and -1.
    TMessageRecorder boxes;
    window.Tag = 0;
    Combo(window, "cbBiaoTi")->setCurrentText(FormText(c.titleText));
    window.Search->btnStartSearch->click();
    EXPECT_EQ(counting_->Started, c.started);
    EXPECT_EQ(window.Tag, c.tag);
    ASSERT_EQ(boxes.Boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(boxes.Boxes[0].Text, Gbk("没有符合检索条件的文章！"));
    }
    if (c.storedUnconditional) {
      ASSERT_NE(window.Search->tvSearch->currentItem(), nullptr);
      EXPECT_EQ(window.pcTreeList->currentWidget(), window.Search->tsSearch);
    }
    // An empty panel must reach the engine as a query without conditions, which stands for every
    // item of the kind.
    if (c.started == 1) {
      EXPECT_TRUE(counting_->LastQuery.Conditions.empty());
    }
  }
}

TEST_F(SearchPanel, ASearchThatEndsWithoutResultSaysWhy) {
  struct Case {
    uint8_t status;
    bool hits;
    const char* box;
    TMessageKind kind;
  };
  const Case cases[] = {
      {1, true, "检索时发生错误，没有检索结果！", mtError},
      {2, true, "检索时被终止，没有检索结果！", mtError},
      {0, false, "没有符合检索条件的文章！", mtInformation},
  };
  for (const Case& c : cases) {
    counting_->EndStatus = c.status;
    counting_->Hits = c.hits;
    TfrmMain window;
    window.show();
    TMessageRecorder boxes;
    window.Tag = 0;
    Combo(window, "cbBiaoTi")->setCurrentText(FormText("经济"));
    window.Search->btnStartSearch->click();
    ASSERT_EQ(boxes.Boxes.size(), 1u) << c.box;
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk(c.box));
    EXPECT_EQ(boxes.Boxes[0].Kind, c.kind);
    EXPECT_EQ(window.Tag, -1);
    EXPECT_EQ(window.Search->tvSearch->topLevelItemCount(), 0);
    // The tree root may not have been created at all; that counts as having nothing stored.
    EXPECT_EQ(SearchResultTree ? SearchResultTree->FirstChild : nullptr, nullptr);
  }
}

TEST_F(SearchPanel, DateRowNarrowedInItsDaysGivesFullDatesAndResets) {
  // The features are read while the window is built, so they have to be set before it.
  EditionFeatures.Include(MonthLevelFeature);
  EditionFeatures.Include(DayLevelFeature);
  TfrmMain window;
  window.show();
  QComboBox* startDay = Combo(window, "cbRiQiStartDay");
  QComboBox* endDay = Combo(window, "cbRiQiLastDay");
  ASSERT_NE(startDay, nullptr);
  ASSERT_NE(endDay, nullptr);
  ASSERT_GE(startDay->count(), 2);
  // Moving the first day from index 0 to 1 is the smallest narrowing: the year, the month and the
  // whole end line keep their defaults.
  startDay->setCurrentIndex(1);
  // The expected start is the first year and first month with the second day, joined as the combos
  // show them. The expected end below takes the last entry of each of its three combos.
  const std::string from = platform::FromQString(Combo(window, "cbRiQiStartYear")->itemText(0) +
                                                 Combo(window, "cbRiQiStartMonth")->itemText(0) + startDay->itemText(1));
  QComboBox* endYear = Combo(window, "cbRiQiLastYear");
  QComboBox* endMonth = Combo(window, "cbRiQiLastMonth");
  const std::string to = platform::FromQString(endYear->itemText(endYear->count() - 1) +
                                               endMonth->itemText(endMonth->count() - 1) +
                                               endDay->itemText(endDay->count() - 1));
  window.Search->btnStartSearch->click();
  ASSERT_EQ(counting_->DateRanges.size(), 1u);
  EXPECT_EQ(counting_->DateRanges[0].first, from);
  EXPECT_EQ(counting_->DateRanges[0].second, to);
  // After the search the row is back at its whole range: the start at its first entry, the end at
  // its last. The second click below depends on this reset.
  EXPECT_EQ(startDay->currentIndex(), 0);
  EXPECT_EQ(endDay->currentIndex(), endDay->count() - 1);

  // A row left at its whole range gives no condition.
  counting_->DateRanges.clear();
  window.Search->btnStartSearch->click();
  EXPECT_TRUE(counting_->DateRanges.empty());
}

// The combos that are not wanted are not created at all, rather than hidden, so looking them up by
// name gives null. The window need not be shown for that.
TEST_F(SearchPanel, DatesWithoutMonthsHaveOneYearComboALine) {
  EditionFeatures.Exclude(MonthLevelFeature);
  EditionFeatures.Exclude(DayLevelFeature);
  TfrmMain window;
  for (const char* name : {"cbRiQiStartYear", "cbRiQiLastYear"}) EXPECT_NE(Combo(window, name), nullptr) << name;
  for (const char* name : {"cbRiQiStartMonth", "cbRiQiStartDay", "cbRiQiLastMonth", "cbRiQiLastDay"})
    EXPECT_EQ(Combo(window, name), nullptr) << name;
  QWidget* row = window.findChild<QWidget*>("pnlRiQi");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->height(), 46);
  const QPushButton* last = window.findChild<QPushButton*>("btnRiQiLast");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text(), FormText("到"));
  EXPECT_EQ(last->property("Tag").toInt(), -3);
}

TEST_F(SearchPanel, AKindWithoutPageNumbersGetsNoPageNumberRow) {
  // 版号 (row 4) is offered only while the catalogue holds page numbers with items of the kind.
  struct Case {
    bool withValues;
    bool row;
  };
  // Taking the value list out of the catalogue stands for a catalogue without page numbers. The
  // pointer stays null in the first case, and nothing is put back then.
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    std::unique_ptr<TItemIndexStrings> kept;
    if (!c.withValues) kept = std::move(CatalogueValueLists[3]);
    {
      // The inner block destroys the window before the list is returned, so no window lives
      // through the change.
      TfrmMain window;
      EXPECT_EQ(window.findChild<QWidget*>("pnlBanHao") != nullptr, c.row) << c.withValues;
      // The title row is there in both cases, so an absent page number row cannot be due to a
      // panel that was not built.
      EXPECT_EQ(window.findChild<QWidget*>("pnlBiaoTi") != nullptr, true);
    }
    if (kept) CatalogueValueLists[3] = std::move(kept);
  }
}

TEST_F(SearchPanel, RowsComeValuedFirstThenMeasuresAndTextsThenTheFullText) {
  TfrmMain window;
  ASSERT_FALSE(window.Search->ConditionRows.empty());
  std::vector<int> items;
  for (QWidget* row : window.Search->ConditionRows) items.push_back(row->property("Tag").toInt());
  // Gives the group a row belongs to: 0 for the types from sitTree to sitValueList, 1 for the
  // other types, 2 for item 0, the full text. Item 0 is tested first, so its place does not depend
  // on its type.
  auto pass = [](int item) {
    const TSummaryItemType type = SummaryItemTable[item].ItemType;
    return item == 0 ? 2 : type >= sitTree && type <= sitValueList ? 0 : 1;
  };
  for (size_t i = 1; i < items.size(); ++i) {
    // Neighbours are compared: the group may not go down, and within a group the item numbers must
    // rise. Items 3 and 5 of one group pass in that order; 5 before 3, or 3 twice, fails.
    EXPECT_LE(pass(items[i - 1]), pass(items[i])) << items[i - 1] << " before " << items[i];
    if (pass(items[i - 1]) == pass(items[i])) {
      EXPECT_LT(items[i - 1], items[i]);
    }
  }
  EXPECT_EQ(window.Search->pnlSearchCtrls->property("Tag").toInt(), asArticle);
  // In Qt bottom() is top + height - 1, so the added 1 gives the first pixel below the row. A last
  // row at y 100 with height 46 has bottom 145, and the button is expected at 146 + 2 + 4 = 152.
  EXPECT_EQ(window.Search->btnStartSearch->y(), window.Search->ConditionRows.back()->geometry().bottom() + 1 + 2 + 4);
}

TEST_F(SearchPanel, BuildingThePanelAgainNeverWidensTheIndexColumn) {
  TfrmMain window;
  window.resize(1000, 700);
  window.show();
  // The values are taken after the window is shown, when the first build has done its widening.
  const int minimum = window.pcTreeList->minimumWidth();
  const int conditions = window.Search->miConditions->actions().size();
  const int rows = static_cast<int>(window.Search->ConditionRows.size());
  // Several builds are made so that a change added by each of them would pile up. The menu actions
  // and the rows are counted too, because a build that did not remove the old ones would double
  // them.
  for (int build = 0; build < 3; ++build) window.Search->BuildConditionPanel(asArticle);
  EXPECT_EQ(window.pcTreeList->minimumWidth(), minimum);
  EXPECT_EQ(window.Search->miConditions->actions().size(), conditions);
  EXPECT_EQ(static_cast<int>(window.Search->ConditionRows.size()), rows);
}

TEST_F(SearchPanel, ReadingStoredSearchesRenumbersThemAndSelectsTheLast) {
  {
    // The first window just produces three stored searches. Their nodes hang on the global tree
    // and survive the window.
    TfrmMain window;
    window.show();
    for (const char* text : {"经济", "金融", "改革"}) {
      Combo(window, "cbBiaoTi")->setCurrentText(FormText(text));
      window.Search->btnStartSearch->click();
    }
    ASSERT_EQ(window.Search->tvSearch->topLevelItemCount(), 3);
  }
  fixtures::TScratchFolder folder;
  const std::string path = folder.Path() + "stored.sch";
  ASSERT_TRUE(SaveSearchResultsFile(path));
  // The first search goes: the two left keep their numbers 2 and 3 until the file brings the first
  // back behind them.
  FreeTreeNode(SearchResultTree->FirstChild);
  // These entries link to rows of the first window's tree, which went with it.
  ItemWords[38].clear();
  TfrmMain window;
  window.show();
  // Loading changes the stored nodes alone. The file has all three searches, but the two still
  // open are not added again, so the list ends with three, in the order 2, 3, 1.
  ASSERT_TRUE(LoadSearchResultsFile(path));
  window.Search->RebuildResultTree();
  ASSERT_EQ(window.Search->tvSearch->topLevelItemCount(), 3);
  int n = 1;
  // The rebuild numbers by position, so the old 2, 3, 1 become 1, 2, 3. The number appears both in
  // the node's caption and in the caption of the table that opens its description, and the two
  // have to agree.
  for (TIndexTreeNode* node = SearchResultTree->FirstChild; node; node = node->Next, ++n) {
    EXPECT_EQ(node->Caption, Gbk("第") + std::to_string(n) + Gbk("次检索(文章)"));
    const auto* table = node->Description.empty() ? nullptr : node->Description.front().Record<TTextTableSection>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Caption.Paragraphs.front().Text, Gbk("第") + std::to_string(n) + Gbk("次检索"));
  }
  ASSERT_EQ(window.Search->cbSearchScope->count(), 3);
  EXPECT_EQ(window.Search->cbSearchScope->itemText(0), FormText("第3次检索结果"));
  EXPECT_EQ(window.Search->cbSearchScope->itemText(2), FormText("第1次检索结果"));
  ASSERT_EQ(ItemWords[38].size(), 3u);
  // The word entries run from newest to oldest like the scope list, so the last of the three,
  // index 2, belongs to the first row of the tree.
  EXPECT_EQ(ItemWords[38][2].Link, window.Search->tvSearch->topLevelItem(0));
  EXPECT_EQ(window.Search->tvSearch->currentItem(), window.Search->tvSearch->topLevelItem(2));
  EXPECT_EQ(window.pcTreeList->currentWidget(), window.Search->tsSearch);
  EXPECT_TRUE(window.Search->ckSearchScope->isEnabled());
}

TEST_F(SearchPanel, AnOlderScopeEntrySearchesWithinItsResult) {
  TfrmMain window;
  window.show();
  // Remembers the result node of each search, so the scope handed to the engine can be compared by
  // identity later.
  TIndexTreeNode* scopes[2] = {};
  for (int i = 0; i < 2; ++i) {
    Combo(window, "cbBiaoTi")->setCurrentText(FormText(i == 0 ? "经济" : "金融"));
    window.Search->btnStartSearch->click();
    scopes[i] = TreeNodeOfItem(window.Search->tvSearch->topLevelItem(i));
  }
  ASSERT_EQ(window.Search->cbSearchScope->count(), 2);
  // The scope list can be chosen from once this box is ticked; the box itself became available
  // with the first stored result.
  window.Search->ckSearchScope->click();
  EXPECT_TRUE(window.Search->cbSearchScope->isEnabled());
  // The newest is at index 0, so index 1 is the first search. Using the list index as a tree row
  // would pick the second search, scopes[1], instead.
  window.Search->cbSearchScope->setCurrentIndex(1);  // 第1次检索结果
  Combo(window, "cbBiaoTi")->setCurrentText(FormText("改革"));
  window.Search->btnStartSearch->click();
  EXPECT_EQ(counting_->Started, 3);
  EXPECT_EQ(counting_->LastScope, scopes[0]);
  // A search within a result is stored and numbered like any other and goes to the front of the
  // list.
  EXPECT_EQ(window.Search->cbSearchScope->itemText(0), FormText("第3次检索结果"));
}

}  // namespace
