// The word-pair editor: which rows it stores, and what it asks.
#include "app/LibraryData.h"
#include "app/WordPairs.h"
#include "foundation/Chinese.h"
#include "platform/GbkText.h"

#include "support/GlobalsGuard.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using platform::Gbk;

namespace {

// Drives the word-pair editor from inside its own event loop. A test sets WordPairs and the
// answers for the message boxes, queues a callback here, and then calls EditChineseWordList, which
// runs the callback once the editor is up. The callback fills the grid and clicks buttons;
// afterwards the test checks the returned code, the recorded boxes and WordPairs. The callback
// must be queued before the editor is opened, and it has to end by closing the editor so that the
// call returns.
void PairsWhenShown(std::function<void(TfrmEditChinList&)> act) {
  QTimer::singleShot(0, [act] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && widget->objectName() == "frmEditChinList")
        return act(static_cast<TfrmEditChinList&>(*widget));
    ADD_FAILURE() << "the editor is not shown";
  });
}

// Appends rows until the index exists, so a test can fill any row of a short list. Column 0 holds
// the row number, which is why the texts go into columns 1 and 2.
void SetPair(TfrmEditChinList& form, int row, const char* simplified, const char* traditional) {
  while (form.WordRows <= row) form.btnAppendClick();
  form.sgChineseList->setCurrentCell(row, 1);
  form.sgChineseList->item(row, 1)->setText(QString::fromUtf8(simplified));
  form.sgChineseList->setCurrentCell(row, 2);
  form.sgChineseList->item(row, 2)->setText(QString::fromUtf8(traditional));
}

struct PairCase {
  const char* Simplified;
  const char* Traditional;
  TWordPairFault Fault;
};
// Lengths are compared in GBK bytes: "发" against "發髮" is 2 against 4 and fails, while "发" against
// "fa" is 2 against 2 and passes. When both texts are empty, the simplified one is reported. Two
// tests use this table, and IgnoredRowsAreLeftOutAndTheOthersStored needs the unequal pair to stay
// the first invalid row, because it compares expected[0] with that message.
const PairCase kPairCases[] = {
    {"发", "發", wpValid},                // one double-byte character each
    {"发", "發髮", wpUnequalLength},      // one against two
    {"ab", "AB", wpValid},                // two ASCII letters each
    {"发", "fa", wpValid},                // both two bytes
    {"", "發", wpNoSimplified},
    {"发", "", wpNoTraditional},
    {"", "", wpNoSimplified},
};

TEST(WordPairRows, ValidationTable) {
  for (const PairCase& c : kPairCases)
    EXPECT_EQ(CheckWordPair(Gbk(c.Simplified), Gbk(c.Traditional)), c.Fault) << c.Simplified << "|" << c.Traditional;
  // Both texts have the same length, so the limit alone decides: 255 bytes pass and 256 do not.
  EXPECT_EQ(CheckWordPair(std::string(256, 'a'), std::string(256, 'b')), wpTooLong);
  EXPECT_EQ(CheckWordPair(std::string(255, 'a'), std::string(255, 'b')), wpValid);
}

class WordPairEditor : public testing::Test {
 protected:
  TGlobalsGuard globals_;
  TMessageRecorder boxes_;
};

// The single empty row raises no message here because nothing was edited; the code 5 tells this
// apart from a stored list (1) and an abandoned one (2).
TEST_F(WordPairEditor, AnEmptyListShowsOneNumberedRowAndOkWithoutTouchingGivesFive) {
  WordPairs.Clear();
  PairsWhenShown([](TfrmEditChinList& form) {
    EXPECT_EQ(form.sgChineseList->rowCount(), 1);
    EXPECT_EQ(form.sgChineseList->item(0, 0)->text(), "1");
    form.btnOkay->click();
  });
  EXPECT_EQ(EditChineseWordList(), 5);
  EXPECT_TRUE(boxes_.Boxes.empty());
}

// Each invalid row of the table is reported with its text and, ignored, left out; the valid rows
// are stored in grid order and the invalid ones stay in the grid.
TEST_F(WordPairEditor, IgnoredRowsAreLeftOutAndTheOthersStored) {
  WordPairs.Clear();
  // One answer for each row, more than the four invalid rows use up.
  boxes_.Answers.assign(std::size(kPairCases), mrIgnore);
  PairsWhenShown([](TfrmEditChinList& form) {
    for (int row = 0; row < static_cast<int>(std::size(kPairCases)); ++row)
      SetPair(form, row, kPairCases[row].Simplified, kPairCases[row].Traditional);
    form.btnOkay->click();
  });
  EXPECT_EQ(EditChineseWordList(), 1);
  std::vector<std::string> stored, messages, expected;
  for (const TChineseInfo& pair : WordPairs.Items()) stored.push_back(pair.Simplified + "=" + pair.Traditional);
  std::vector<std::string> valid;
  for (const PairCase& c : kPairCases) {
    if (c.Fault == wpValid) valid.push_back(Gbk(c.Simplified) + "=" + Gbk(c.Traditional));
    else expected.push_back(WordPairFaultText(c.Fault) + Gbk("。"));
  }
  for (const TMessageBoxRecord& box : boxes_.Boxes) {
    messages.push_back(box.Text);
    EXPECT_EQ(box.Buttons, mbRetry | mbIgnore);
  }
  EXPECT_EQ(stored, valid);
  EXPECT_EQ(messages, expected);
  EXPECT_EQ(expected[0], Gbk("汉字词表的“简体”和“繁体”必须等长。"));
}

// Row 1 pairs 2 bytes with 4, so the first click on OK raises the box. After the correction to "乾"
// the second click needs no answer and stores both rows.
TEST_F(WordPairEditor, RetryKeepsTheEditorOpenAndStoresNothing) {
  WordPairs.Assign({{2, Gbk("发"), Gbk("發")}});
  boxes_.Answers = {mrRetry};
  PairsWhenShown([](TfrmEditChinList& form) {
    SetPair(form, 1, "干", "乾幹");
    form.btnOkay->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.sgChineseList->currentRow(), 1);
    form.sgChineseList->item(1, 2)->setText(QStringLiteral("乾"));
    form.btnOkay->click();
  });
  EXPECT_EQ(EditChineseWordList(), 1);
  EXPECT_EQ(WordPairs.Count(), 2);
}

// The first answer confirms the deletion, the second ignores the empty row that is left. WordRows
// drops to 0 while the grid still shows one row, and OK then stores an empty list with code 1.
TEST_F(WordPairEditor, DeletingTheOnlyRowLeavesAnEmptyRowThatOkReports) {
  WordPairs.Assign({{2, Gbk("发"), Gbk("發")}});
  boxes_.Answers = {mrYes, mrIgnore};
  PairsWhenShown([](TfrmEditChinList& form) {
    form.btnDeleteClick();
    EXPECT_EQ(form.WordRows, 0);
    EXPECT_EQ(form.sgChineseList->rowCount(), 1);
    EXPECT_EQ(form.sgChineseList->item(0, 0)->text(), "1");
    form.btnOkay->click();
  });
  EXPECT_EQ(EditChineseWordList(), 1);
  ASSERT_EQ(boxes_.Boxes.size(), 2u);
  EXPECT_EQ(boxes_.Boxes[0].Text, Gbk("您确定要删除“发”及其关联的汉字（词组）吗？"));
  EXPECT_EQ(boxes_.Boxes[1].Text, Gbk("汉字词表的“简体”不能为空。"));
  EXPECT_EQ(WordPairs.Count(), 0);
}

TEST_F(WordPairEditor, AbandoningAChangeAsksFirst) {
  WordPairs.Assign({{2, Gbk("发"), Gbk("發")}});
  boxes_.Answers = {mrNo, mrYes};
  PairsWhenShown([](TfrmEditChinList& form) {
    SetPair(form, 0, "干", "乾");
    form.btnCancel->click();
    EXPECT_TRUE(form.isVisible());  // No keeps it open
    form.btnCancel->click();
  });
  EXPECT_EQ(EditChineseWordList(), 2);
  EXPECT_EQ(boxes_.Boxes[0].Text, Gbk("您已经修改了汉字词表的内容，您确定要放弃这些修改吗？"));
  EXPECT_EQ(WordPairs[0].Simplified, Gbk("发"));  // the grid's edits were discarded
}

}  // namespace
