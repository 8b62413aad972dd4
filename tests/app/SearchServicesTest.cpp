// The search services the windows call: a test's own in place of the program's, and the program's
// condition boxes.
#include "app/SearchServices.h"

#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>

namespace {

using platform::Gbk;

// Counts the searches started and answers every other request with a fixed value, so Started tells
// a test which implementation SearchServices() reached. StartSearch drops the list, the node and
// the completion it is given, so a caller that waits for the completion would never hear back.
class TRecordingSearch : public TSearchServices {
 public:
  int Started = 0;
  void StartSearch(std::unique_ptr<TSearchList>, TIndexTreeNode*, TSearchCompletion) override { ++Started; }
  int32_t SearchMatchTotal(const TFinishedSearch&) override { return 0; }
  void DescribeSearch(int32_t, int32_t, int32_t, const TSearchList&, TSectionList&) override {}
  std::unique_ptr<TStrSearchList> ParseQueryText(const std::string&) override { return nullptr; }
  void RememberSearchWords(int, const TSearchTerms&) override {}
  void AddComboCondition(QComboBox*, uint8_t, TSearchList&) override {}
  void AddDateRangeCondition(const std::string&, const std::string&, int, uint8_t, TSearchList&) override {}
  bool ParseListTerms(const TTextStrList*, const std::string&, TLogicList&, TByteList*, TIntegerList&,
                      TTextStrList&) override {
    return false;
  }
  std::string FormatListTerms(const TTextStrList*, const TIntegerList&, const TTextStrList&, const TLogicList&,
                              const TByteList*, TSummaryItemType) override {
    return {};
  }
  // The choosers and dialogs here return 5, which cannot be mistaken for the 2 that the last two
  // tests expect from a cancelled form.
  int SelectListItems(TTextStrList&, const TSelectListParam&, TIntegerList&, TLogicList*, TByteList*) override {
    return 5;
  }
  int SelectTreeItems(TIndexTreeNode*, const TSelectTreeParam&, TTextStrList&, TLogicList&) override { return 5; }
  int SelectCalendarDate(const std::string&, int, uint16_t&, uint8_t&, uint8_t&) override { return 5; }
  int SelectSearchWords(TArticleState, int, std::string&) override { return 5; }
  int SelectCustomGlyph(int&) override { return 5; }
  int ShowSearchDialog(TArticleState, std::unique_ptr<TSearchList>&, int&, bool&) override { return 5; }
  int ShowKeywordStatistics(TArticleState, TItemKeyWordList&) override { return 5; }
  int EditRelatedWords(THistoryTarget&) override { return 5; }
};

TEST(SearchServices, ATestsServicesStandInUntilTheProgramsComeBack) {
  auto* fake = new TRecordingSearch;
  // Ownership moves into the services holder. The raw pointer is kept only to read Started and to
  // compare addresses.
  SetSearchServices(std::unique_ptr<TSearchServices>(fake));
  SearchServices().StartSearch(std::make_unique<TSearchList>(), nullptr, nullptr);
  EXPECT_EQ(fake->Started, 1);
  // Null puts the program's services back and hands over the replaced object. Holding it in
  // previous keeps fake alive for the comparison and frees it when the test ends.
  const std::unique_ptr<TSearchServices> previous = SetSearchServices(nullptr);
  EXPECT_EQ(previous.get(), fake);
  EXPECT_EQ(dynamic_cast<TRecordingSearch*>(&SearchServices()), nullptr);
}

TEST(SearchServices, ConditionBoxBecomesAConditionAndEmpties) {
  SetDefaultSystemParam(SystemParam);
  CurrentScript = csSimplified;
  QComboBox combo;
  combo.setEditable(true);
  // The box carries its item number in the Tag property: 13 set here comes out as Item 13 of the
  // condition.
  combo.setProperty("Tag", 13);  // 标题, free text
  combo.setCurrentText(platform::ToQString(Gbk("经济+发展")));
  TSearchList query;
  SearchServices().AddComboCondition(&combo, 0, query);
  ASSERT_EQ(query.Conditions.size(), 1u);
  EXPECT_EQ(query.Conditions[0].Item, 13);
  const auto* terms = std::get_if<TStrSearchList>(&query.Conditions[0].Terms);
  ASSERT_NE(terms, nullptr);
  // The plus sign splits the typed text, so one box gives one condition with two terms.
  ASSERT_EQ(terms->size(), 2u);
  EXPECT_EQ((*terms)[0].Text, Gbk("经济"));
  EXPECT_TRUE(combo.currentText().isEmpty());

  // A box without terms adds nothing and keeps its text.
  combo.setCurrentText(QStringLiteral("   "));
  // The same query is passed again, so a size that stays at 1 shows that the blank text added no
  // second condition.
  SearchServices().AddComboCondition(&combo, 0, query);
  EXPECT_EQ(query.Conditions.size(), 1u);
  EXPECT_FALSE(combo.currentText().isEmpty());
}

TEST(SearchServices, TheGlyphPickerOpensAndCancelsToNoCharacter) {
  // The picker blocks in its own event loop, so the closing has to be queued before the call. The
  // timer fires once that loop runs.
  QTimer::singleShot(0, [] {
    if (QWidget* form = QApplication::activeModalWidget()) form->close();
  });
  // Starts at a value other than -1, so the check below shows that cancelling really wrote the
  // result.
  int glyph = 7;
  EXPECT_EQ(SearchServices().SelectCustomGlyph(glyph), 2);
  EXPECT_EQ(glyph, -1);
}

TEST(SearchServices, TheSearchFormAbandonedChangesNothing) {
  QTimer::singleShot(0, [] {
    if (QWidget* form = QApplication::activeModalWidget()) form->close();
  });
  std::unique_ptr<TSearchList> query;
  // Scope and query go in by reference. A cancelled form has to hand back the 3 and the empty
  // pointer it was given.
  int scope = 3;
  bool nothing = false;
  EXPECT_EQ(SearchServices().ShowSearchDialog(asArticle, query, scope, nothing), 2);
  EXPECT_EQ(query, nullptr);
  EXPECT_EQ(scope, 3);
}

}  // namespace
