// Notes on items: appending, the manager's removal cascade, and what happens to the notes of a
// data group that is uninstalled.
#include "app/ArticleNotes.h"
#include "app/LibraryCommands.h"
#include "app/LibraryData.h"
#include "platform/GbkText.h"

#include "SampleCatalogue.h"
#include "support/DataGlobalsGuard.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using platform::Gbk;

namespace {

// Call this before the function that opens the window: that function blocks, and the timer fires
// in its event loop. The window is found by its object name among the visible top-level ones, and
// a missing window is reported as a failure.
void NotesWhenShown(const char* name, std::function<void(QWidget&)> act) {
  // The lambda copies both arguments because it runs after this function has returned. Only the
  // pointer of name is copied, so pass a string literal.
  QTimer::singleShot(0, [name, act] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && widget->objectName() == name) return act(*widget);
    ADD_FAILURE() << name << " is not shown";
  });
}

// The button must exist under that object name, since findChild gives null for an unknown one.
void NotesClick(QWidget& window, const char* button) { window.findChild<QPushButton*>(button)->click(); }

TEST(ArticleNoteData, ACharacterCountIsTheByteLengthHalved) {
  EXPECT_EQ(NoteCharCount(Gbk("五个汉字啊") + "a"), 5);  // 5 double-byte + 1 ASCII
  // Three double-byte characters are 6 bytes, halved to 3. The two line ends would add 4 more
  // bytes and give 5, so they are left out of the count.
  EXPECT_EQ(NoteCharCount(Gbk("一二") + "\r\n" + Gbk("三") + "\r\n"), 3);
  EXPECT_EQ(NoteCharCount(""), 0);
}

TEST(ArticleNoteData, RemovingTheLastNoteTakesItsItemGroupAndAll) {
  TGlobalsGuard guard;
  ArticleNotes.clear();
  // Group 1 gets item 10 with two notes and item 11 with one, group 2 a single picture note. Each
  // removal below then empties one level more, and its result names the highest level that went.
  AppendNote(1, asArticle, 10, "a", 0, 0);
  AppendNote(1, asArticle, 10, "b", 0, 0);
  AppendNote(1, asArticle, 11, "c", 0, 0);
  AppendNote(2, asPicture, 5, "d", 0, 0);
  // AppendNote ends the text with a line end of its own.
  EXPECT_EQ(ArticleNotes[0].Kinds[asArticle][0].Notes[1].Text, "b\r\n");
  // The arguments are positions, not numbers: group 0, kind, item 0 and note 0. Item 10 still has
  // its second note, so only a note goes.
  EXPECT_EQ(RemoveNotes(0, asArticle, 0, 0), nrNote);
  EXPECT_EQ(ArticleNotes[0].Kinds[asArticle][0].Notes.front().Text, "b\r\n");
  // This was the last note of item 10, so the item goes as well and item 11 moves up to position
  // 0.
  EXPECT_EQ(RemoveNotes(0, asArticle, 0, 0), nrItem);
  EXPECT_EQ(ArticleNotes[0].Kinds[asArticle].front().ItemNo, 11);
  // A note position of -1 takes all the notes of the item. Item 11 was the last one in group 1, so
  // the group goes too and group 2 moves to position 0.
  EXPECT_EQ(RemoveNotes(0, asArticle, 0, -1), nrGroup);
  ASSERT_EQ(ArticleNotes.size(), 1u);
  EXPECT_EQ(ArticleNotes[0].GroupId, 2);
  EXPECT_EQ(RemoveNotes(0, asPicture, 0, 0), nrAll);
  EXPECT_TRUE(ArticleNotes.empty());
}

TEST(ArticleNoteData, NotesOfAnUninstalledGroupGoAndTheUserIsTold) {
  TDataGlobalsGuard guard;
  TMessageRecorder boxes;
  // Only 0x12345678 is installed, which leaves the two notes of 0x0BADCAFE without a group.
  InstalledGroups = TDataGroupList();
  TDataGroupInfo group;
  group.Header.GroupId = 0x12345678;
  InstalledGroups.Items.push_back(group);
  ArticleNotes.clear();
  AppendNote(0x12345678, asArticle, 1, "kept", 0, 0);
  AppendNote(0x0BADCAFE, asArticle, 1, "a", 0, 0);
  AppendNote(0x0BADCAFE, asTable, 2, "b", 0, 0);
  ForgetNotesOfUninstalledGroups();
  ASSERT_EQ(ArticleNotes.size(), 1u);
  EXPECT_EQ(ArticleNotes[0].GroupId, 0x12345678);
  // One box reports both dropped notes, although they belong to different kinds.
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("已卸载的数据组的2条文章批注已被一并删除。"));
  ForgetNotesOfUninstalledGroups();  // nothing more to drop: no box
  EXPECT_EQ(boxes.Boxes.size(), 1u);
}

class ArticleNotesDialogs : public app_test::SampleCatalogue {
 protected:
  int32_t GroupId() const { return InstalledGroups.Items[0].Header.GroupId; }
  TMessageRecorder boxes_;
};

TEST_F(ArticleNotesDialogs, AppendingCreatesTheEntriesAndTheNextCallListsTheNote) {
  ArticleNotes.clear();
  NotesWhenShown("frmAppendNote", [](QWidget& form) { NotesClick(form, "btnOkay"); });
  // OK with nothing typed returns 5 and creates no entry, unlike the 1 for a stored note.
  EXPECT_EQ(AppendArticleNote(asArticle, GroupId(), 3), 5);  // untouched
  EXPECT_TRUE(ArticleNotes.empty());
  NotesWhenShown("frmAppendNote", [](QWidget& form) {
    form.findChild<QPlainTextEdit*>("memNewNote")->insertPlainText(QStringLiteral("值得一读\n第二行"));
    NotesClick(form, "btnOkay");
  });
  EXPECT_EQ(AppendArticleNote(asArticle, GroupId(), 3), 1);
  TArticleNoteInfo* item = FindNotedItem(GroupId(), asArticle, 3);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->Notes.size(), 1u);
  // The line break typed as "\n" is stored as "\r\n", and the last line gets one too. The count
  // below is 4 + 3 = 7, without the line ends.
  EXPECT_EQ(item->Notes[0].Text, Gbk("值得一读") + "\r\n" + Gbk("第二行") + "\r\n");
  EXPECT_EQ(item->Notes[0].CharCount, 7);
  QString listed;
  NotesWhenShown("frmAppendNote", [&listed](QWidget& form) {
    // The text is read while the form is open and checked after the call has returned.
    listed = form.findChild<QPlainTextEdit*>("memExisting")->toPlainText();
    NotesClick(form, "btnCancel");
  });
  EXPECT_EQ(AppendArticleNote(asArticle, GroupId(), 3), 2);
  const QStringList lines = listed.split('\n');
  // A heading that ends in a colon, then the two lines of the note; a line end left after the last
  // one would make a fourth entry.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].endsWith(':')) << lines[0].toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("值得一读"));
}

TEST_F(ArticleNotesDialogs, DeletingTheOnlyNoteClosesTheManagerAndEmptiesTheNotes) {
  ArticleNotes.clear();
  AppendNote(GroupId(), asArticle, 2, "only", 0, 0);
  NotesWhenShown("frmEditNotes", [](QWidget& window) {
    auto& form = static_cast<TfrmEditNotes&>(window);
    EXPECT_EQ(form.cbDataGroups->itemText(0), QStringLiteral("样刊日报"));
    EXPECT_FALSE(form.sgArticleList->item(0, 1)->text().trimmed().isEmpty());  // the item's title
    EXPECT_EQ(form.memArticleNote->toPlainText().trimmed(), QStringLiteral("only"));
    NotesClick(form, "btnDelete");
  });
  THistoryTarget target;
  // No click on a close button is queued: the call returns only because the manager closes itself
  // once its last note is gone.
  EXPECT_EQ(EditArticleNotes(target), 1);
  EXPECT_TRUE(ArticleNotes.empty());
  EXPECT_EQ(target.Index, -1);
}

TEST_F(ArticleNotesDialogs, ClearingAnItemReturnsOneAndAnUninstalledGroupIsUnnamed) {
  ArticleNotes.clear();
  // Appended first so that the group that is not installed stands at index 0 of the box and the
  // sample group at index 1.
  AppendNote(0x0BADCAFE, asArticle, 2, "gone", 0, 0);
  AppendNote(GroupId(), asArticle, 2, "a", 0, 0);
  AppendNote(GroupId(), asArticle, 2, "b", 0, 0);
  NotesWhenShown("frmEditNotes", [](QWidget& window) {
    auto& form = static_cast<TfrmEditNotes&>(window);
    EXPECT_EQ(form.cbDataGroups->itemText(0), QStringLiteral("<未命名>"));
    form.cbDataGroups->setCurrentIndex(1);
    EXPECT_EQ(form.sgNoteList->rowCount(), 2);
    NotesClick(form, "btnClear");
    EXPECT_EQ(form.cbDataGroups->count(), 1);  // the group went with its last item
    // The notes of the other group remain, so the manager stays open and has to be closed by a
    // click.
    NotesClick(form, "btnClose");
  });
  THistoryTarget target;
  EXPECT_EQ(EditArticleNotes(target), 1);
  ASSERT_EQ(ArticleNotes.size(), 1u);
  EXPECT_EQ(ArticleNotes[0].GroupId, 0x0BADCAFE);
  EXPECT_EQ(boxes_.Boxes.back().Text, Gbk("您确定要删除当前文章的所有批注信息吗？"));
}

}  // namespace
