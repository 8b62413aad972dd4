// The text editor's find, replace, file reading and closing rules, offscreen.
#include "search/forms/EditText.h"

#include "support/GroupFixtures.h"
#include "support/MessageRecorder.h"
#include "foundation/MsgDlg.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

using platform::Gbk;

class EditText : public ::testing::Test {
 protected:
  // Each test gets its own form, started afresh with an empty second argument.
  void SetUp() override { form_.Start(QStringLiteral("t"), QString()); }
  void SetText(const QString& text) {
    form_.memText->setPlainText(text);
    form_.memText->moveCursor(QTextCursor::Start);
  }

  TfrmEditText form_;
};

TEST_F(EditText, ReplaceAllEndsAndLeavesTheCaretAtTheStart) {
  SetText(QStringLiteral("a b a"));
  form_.rdReplace->edtFindText->setText(QStringLiteral("a"));
  // The replacement contains the searched text, so a search that resumed inside the inserted
  // letters would never finish. It has to go on behind them.
  form_.rdReplace->edtReplaceText->setText(QStringLiteral("aa"));
  form_.ReplaceText(true);
  EXPECT_EQ(form_.memText->toPlainText(), QStringLiteral("aa b aa"));
  EXPECT_EQ(form_.memText->textCursor().position(), 0);

  SetText(QStringLiteral("xyz"));
  // Starting from the end makes the final position 0 meaningful: the caret moves to the start even
  // when nothing was replaced.
  form_.memText->moveCursor(QTextCursor::End);
  form_.ReplaceText(true);  // nothing to replace
  EXPECT_EQ(form_.memText->toPlainText(), QStringLiteral("xyz"));
  EXPECT_EQ(form_.memText->textCursor().position(), 0);
}

TEST_F(EditText, FindSelectsTheMatchAndReportsWhenNothingIsLeft) {
  // Created before the searches, so that the message is recorded and its text can be checked.
  TMessageRecorder boxes;
  SetText(QString::fromUtf8("关联 词组 关联"));
  form_.fdFindText->edtFindText->setText(QString::fromUtf8("关联"));
  form_.fdFindTextFind(*form_.fdFindText);
  form_.fdFindTextFind(*form_.fdFindText);
  // The second call goes on behind the first match at 0 and reaches the one at 6, after two words
  // of two characters and two spaces.
  EXPECT_EQ(form_.memText->textCursor().selectionStart(), 6);
  EXPECT_EQ(form_.memText->textCursor().selectedText(), QString::fromUtf8("关联"));
  EXPECT_TRUE(boxes.Boxes.empty());
  // With the last match selected nothing follows, and the search reports that instead of starting
  // again from the top.
  form_.fdFindTextFind(*form_.fdFindText);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("没有找到：关联"));
}

TEST_F(EditText, OpeningFindTakesTheSelectionAndResetsTheOptions) {
  SetText(QStringLiteral("one two"));
  QTextCursor cursor = form_.memText->textCursor();
  cursor.setPosition(4);
  // Keeping the anchor at 4 while moving to 7 selects "two".
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  form_.memText->setTextCursor(cursor);
  // Both options are moved off their defaults first, otherwise the checks on the request could not
  // show a reset.
  form_.fdFindText->chkMatchCase->setChecked(true);
  form_.fdFindText->rbUp->setChecked(true);
  form_.miFindTextClick(*form_.fdFindText);
  EXPECT_EQ(form_.fdFindText->edtFindText->text(), QStringLiteral("two"));
  EXPECT_FALSE(form_.memText->textCursor().hasSelection());
  const TFindRequest request = form_.fdFindText->Request();
  EXPECT_TRUE(request.Down);
  EXPECT_FALSE(request.MatchCase);
  form_.fdFindText->close();
}

TEST_F(EditText, CaretPositionIsTheHint) {
  SetText(QString::fromUtf8("第一行\n第二行"));
  QTextCursor cursor = form_.memText->textCursor();
  // The second line begins at 4, since the line break counts as one position. Position 6 has two
  // characters before it on that line, and columns count from one, so the hint says column 3.
  cursor.setPosition(6);
  form_.memText->setTextCursor(cursor);
  EXPECT_EQ(form_.memText->toolTip(), QString::fromUtf8("第2行第3列"));
}

TEST_F(EditText, FileLinesAreAddedOrTakeThePlaceOfTheText) {
  fixtures::TScratchFolder folder;
  folder.Write("words.txt", Gbk("甲\r\n乙\r\n"));
  SetText(QStringLiteral("x"));
  ASSERT_TRUE(form_.ReadTextFile(folder.Path() + "words.txt", true));
  // Adding puts a line break between the old text and the first line of the file, and CRLF becomes
  // a single \n in the editor.
  EXPECT_EQ(form_.memText->toPlainText(), QString::fromUtf8("x\n甲\n乙\n"));
  ASSERT_TRUE(form_.ReadTextFile(folder.Path() + "words.txt", false));
  EXPECT_EQ(form_.memText->toPlainText(), QString::fromUtf8("甲\n乙\n"));
  // A file that cannot be read must be noticed before the text is replaced, as the next check
  // finds the old text whole.
  EXPECT_FALSE(form_.ReadTextFile(folder.Path() + "missing.txt", false));
  EXPECT_EQ(form_.memText->toPlainText(), QString::fromUtf8("甲\n乙\n"));
}

TEST_F(EditText, AbandoningAnEditedTextAsksFirst) {
  TMessageRecorder boxes;
  // Given out in order: No answers the first question, Yes the second.
  boxes.Answers = {mrNo, mrYes};
  form_.show();
  form_.done(2);  // unchanged: closes at once
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_EQ(form_.result(), 2);

  form_.show();
  // Changes the text after the form is shown again, so that closing with the same done(2) as
  // before now leads to a question.
  form_.memText->insertPlainText(QStringLiteral("edited"));
  form_.done(2);
  EXPECT_TRUE(form_.isVisible()) << "No keeps the editor open";
  form_.done(2);
  EXPECT_FALSE(form_.isVisible());
  // One question for each attempt to leave the edited text, and none from the unchanged close at
  // the start.
  ASSERT_EQ(boxes.Boxes.size(), 2u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("您确信要放弃本次修改吗？"));
}

}  // namespace
