// The related-word editor: its results, storing with Retry and Ignore, deleting rows, import and
// export.
#include "search/forms/RelatedWords.h"

#include "support/GlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "support/MessageRecorder.h"
#include "foundation/MsgDlg.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QTableWidget>

namespace {

using platform::Gbk;
using platform::ToQString;

// Drives the related-word editor through its grid and checks what reaches the global RelatedWords
// list. SetUp fills that list with two groups before a test makes the form, which shows them as
// rows: column 1 is the source word, column 2 the related words, column 3 the excluded ones. Type
// edits a cell, done stores or abandons the edits, and boxes_ answers the questions asked
// meanwhile.
class RelatedWordsEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    RelatedWords = {{Gbk("电脑"), {Gbk("计算机")}, {}}, {Gbk("足球"), {}, {Gbk("美式")}}};
  }
  void TearDown() override { RelatedWords.clear(); }
  // The cell must already hold an item, since item() gives null for a position without one.
  void Type(TfrmEditRelated& form, int row, int column, const char* text) {
    form.sgRelatedWords->setCurrentCell(row, column);
    form.sgRelatedWords->item(row, column)->setText(ToQString(Gbk(text)));
  }
  TMessageRecorder boxes_;
};

TEST_F(RelatedWordsEditor, OkWithoutAChangeGivesFiveAndStoresNothing) {
  TfrmEditRelated form;
  EXPECT_EQ(form.sgRelatedWords->rowCount(), 2);
  form.done(1);
  EXPECT_EQ(form.result(), 5);
  EXPECT_EQ(RelatedWords.size(), 2u);
}

TEST_F(RelatedWordsEditor, EditedCellsAreStoredAsWordLists) {
  TfrmEditRelated form;
  // Both the ASCII and the full-width semicolon separate words, and empty pieces are dropped, so
  // this text gives two words.
  Type(form, 0, 2, "计算机;；微机;");
  EXPECT_TRUE(form.Changed);
  form.done(1);
  EXPECT_EQ(form.result(), 1);
  ASSERT_EQ(RelatedWords.size(), 2u);
  EXPECT_EQ(RelatedWords[0].Related, (TTextStrList{Gbk("计算机"), Gbk("微机")}));
}

TEST_F(RelatedWordsEditor, DeletingTheOnlyRowThenOkReportsTheEmptySourceWord) {
  RelatedWords.resize(1);
  TfrmEditRelated form;
  form.show();
  // Used up in order: Yes to the deletion, Retry at the first OK, Ignore at the second.
  boxes_.Answers = {mrYes, mrRetry, mrIgnore};
  form.sgRelatedWords->setCurrentCell(0, 1);
  form.btnDeleteClick();
  // Deleting the last row leaves a blank one, whose empty source word is what OK then complains
  // about.
  EXPECT_EQ(form.sgRelatedWords->rowCount(), 1);
  EXPECT_EQ(form.sgRelatedWords->item(0, 1)->text(), QString());
  form.done(1);  // Retry: nothing stored, the editor stays
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(RelatedWords.size(), 1u);
  form.done(1);  // Ignore: the row is dropped
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(RelatedWords.empty());
  ASSERT_EQ(boxes_.Boxes.size(), 3u);
  EXPECT_EQ(boxes_.Boxes[0].Text, Gbk("您确定要删除“电脑”及其所有关联词（组）吗？"));
  EXPECT_EQ(boxes_.Boxes[1].Text, Gbk("关联词组的“原词”不能为空"));
}

TEST_F(RelatedWordsEditor, AbandoningChangesAsksAndNoKeepsTheEditorOpen) {
  TfrmEditRelated form;
  form.show();
  Type(form, 1, 1, "篮球");
  boxes_.Answers = {mrNo, mrYes};
  form.done(2);
  EXPECT_TRUE(form.isVisible());
  form.done(2);
  EXPECT_EQ(form.result(), 2);
  // The edit to 篮球 stayed in the grid; the list keeps its old word.
  EXPECT_EQ(RelatedWords[1].Source, Gbk("足球"));
}

TEST_F(RelatedWordsEditor, AFailedImportLeavesTheGroupsAndAnExportCommitsTheGrid) {
  fixtures::TScratchFolder folder;
  folder.Write("bad.dic", "not a word list");
  TfrmEditRelated form;
  const TRelatedWordList before = RelatedWords;
  form.ImportFile(folder.Path() + "bad.dic");
  EXPECT_EQ(RelatedWords, before);

  form.btnAppendClick();
  Type(form, 2, 1, "围棋");
  Type(form, 2, 3, "五子棋");
  ASSERT_TRUE(form.ExportFile(folder.Path() + "words.dic"));
  ASSERT_EQ(RelatedWords.size(), 3u);
  // Emptied first, so the three groups checked next can only come from the exported file.
  RelatedWords.clear();
  form.ImportFile(folder.Path() + "words.dic");
  ASSERT_EQ(RelatedWords.size(), 3u);
  EXPECT_EQ(RelatedWords[2].Excluded, TTextStrList{Gbk("五子棋")});
  EXPECT_EQ(form.sgRelatedWords->rowCount(), 3);
}

}  // namespace
