// The personal library's manager and list editors: what they return, what they change in place,
// and the files they import and save.
#include "app/LibraryData.h"
#include "app/LibraryManager.h"
#include "app/ListEditors.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "SampleCatalogue.h"
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using platform::Gbk;

namespace {

// The shown top-level window named name, once its modal run has begun.
template <typename T = QWidget>
T* LibShownWindow(const char* name) {
  // Hidden windows of the same name are passed over. The result is null when none is shown or when
  // the window is not a T.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->objectName() == name) return qobject_cast<T*>(widget);
  return nullptr;
}

// Acts on the window named name as soon as it is shown.
void LibWhenShown(const char* name, std::function<void(QWidget&)> act) {
  // The zero timer fires once an event loop runs, normally that of the modal dialog the caller
  // opens next, so call this before opening it. For a dialog inside a dialog, call it again from
  // within act. The lambda copies act but keeps name as a pointer, so pass a literal.
  QTimer::singleShot(0, [name, act] {
    if (QWidget* window = LibShownWindow(name)) act(*window);
  });
}

// A missing button fails the test but returns from this helper alone. The click is synchronous: if
// it opens a modal dialog, this returns after that dialog has closed.
void LibClick(QWidget& window, const char* button) {
  auto* found = window.findChild<QPushButton*>(button);
  ASSERT_NE(found, nullptr) << button;
  found->click();
}

// The first number of Usage is the use count, so each entry starts with three uses and no dates.
TBookMark LibEntry(const char* name, int32_t groupId = 0) {
  TBookMark mark;
  mark.Name = Gbk(name);
  mark.GroupId = groupId;
  mark.Usage = {3, 0, 0};
  return mark;
}

// Stored searches under a fresh root, each with a search of its own.
std::vector<TIndexTreeNode*> LibStoredSearches(int count) {
  // Earlier searches are freed first, so the new chain starts from an empty root. The returned
  // pointers are borrowed from the tree and dangle after the next FreeTreeNodes on it.
  if (SearchResultTree) FreeTreeNodes(SearchResultTree->FirstChild);
  TIndexTreeNode* root = EnsureSearchResultTree();
  std::vector<TIndexTreeNode*> nodes;
  for (int i = 0; i < count; ++i) {
    TIndexTreeNode* node = NewTreeNode(true);
    node->Caption = "S" + std::to_string(i + 1);
    node->Search = std::make_unique<TSearchList>();
    node->Parent = root;
    // The first node hangs from the root's FirstChild, and later ones are linked both ways to the
    // node before them. The move tests rely on Prev and Next agreeing.
    if (nodes.empty()) root->FirstChild = node;
    else {
      nodes.back()->Next = node;
      node->Prev = nodes.back();
    }
    nodes.push_back(node);
  }
  return nodes;
}

// Joins the captions in sibling order with a space after each, so three searches give "S1 S2 S3 "
// with a space at the end.
std::string LibCaptions() {
  std::string captions;
  for (TIndexTreeNode* node : StoredSearches()) captions += node->Caption + " ";
  return captions;
}

class LibraryEditors : public testing::Test {
 protected:
  void TearDown() override {
    // The choosers installed by the tests capture the fixture or locals of the test body, so none
    // may stay installed after the test.
    LibraryFileChooser = nullptr;
    CustomTopics.Clear();
    if (SearchResultTree) FreeTreeNodes(SearchResultTree->FirstChild);
  }
  TDataGlobalsGuard globals_;
  TMessageRecorder boxes_;
  fixtures::TScratchFolder folder_;
};

// ---- The data ------------------------------------------------------------------------------

TEST(LibraryData, DeletingAnEntryKeepsTheCurrentEntryInsideTheList) {
  // Deleting at or before the current index moves it down by one, but not below 0 while entries
  // remain. With three entries and 2 current, deleting 0 gives 1; with 0 current, deleting 0 stays
  // at 0. An emptied list gives -1.
  struct Case {
    int Count, Current, Deleted, Expected;
  };
  const Case cases[] = {
      {3, 2, 0, 1},   // an entry before the current one
      {3, 1, 1, 0},   // the current one: the one before it
      {3, 0, 0, 0},   // the first and current: the new first
      {3, 0, 2, 0},   // one after it
      {1, 0, 0, -1},  // the last entry: none
      {3, 2, 2, 1},   // the current last one
  };
  for (const Case& c : cases) {
    TBookmarkList list;
    for (int i = 0; i < c.Count; ++i) list.Items.push_back(LibEntry("x"));
    list.CurrentIndex = c.Current;
    DeleteListEntry(list, c.Deleted);
    EXPECT_EQ(list.CurrentIndex, c.Expected) << c.Count << " " << c.Current << " " << c.Deleted;
    EXPECT_EQ(list.Count(), c.Count - 1);
  }
}

TEST(LibraryData, MovingAStoredSearchRelinksTheSiblingChain) {
  std::vector<TIndexTreeNode*> nodes = LibStoredSearches(3);
  // Swapping the first node also has to move the root's FirstChild, clear the new head's Prev and
  // repair the Prev of the node after the pair.
  SwapWithNextSearch(nodes[0]);
  EXPECT_EQ(SearchResultTree->FirstChild, nodes[1]);
  EXPECT_EQ(LibCaptions(), "S2 S1 S3 ");
  EXPECT_EQ(nodes[1]->Prev, nullptr);
  EXPECT_EQ(nodes[2]->Prev, nodes[0]);
  // nodes[1] is now the head, so swapping it with its successor restores the first order.
  SwapWithNextSearch(nodes[1]);
  EXPECT_EQ(LibCaptions(), "S1 S2 S3 ");
  SwapWithNextSearch(nodes[2]);  // the last has none after it
  EXPECT_EQ(LibCaptions(), "S1 S2 S3 ");
  // This is a plain TEST without the fixture's TearDown, so it empties the shared tree itself.
  FreeTreeNodes(SearchResultTree->FirstChild);
}

TEST(LibraryData, CountsOfTheSevenCategories) {
  TGlobalsGuard guard;
  ReadingHistory.Items = {LibEntry("a"), LibEntry("b")};
  Bookmarks.Items = {LibEntry("c")};
  // The word groups are globals, so all are emptied before the expected counts are set up.
  for (TGYItemWords& words : ItemWords) words.clear();
  ItemWords[0] = {{Gbk("经济"), {}}, {Gbk("金融"), {}}};
  ItemWords[13] = {{Gbk("改革"), {}}};
  ItemWords[RunningNumberItem] = {{Gbk("第1次检索结果"), {}}};  // the scope list is no word group
  ArticleNotes.clear();
  // Two notes differ in their text alone and are still counted separately, which makes three with
  // the picture note.
  AppendNote(7, asArticle, 1, "a", 0, 0);
  AppendNote(7, asArticle, 1, "b", 0, 0);
  AppendNote(8, asPicture, 2, "c", 0, 0);
  LibStoredSearches(2);
  EXPECT_EQ(CountReadingHistory(), 2);
  EXPECT_EQ(CountBookmarks(), 1);
  // Two words of item 0 and one of item 13 make three; the entry under RunningNumberItem is left
  // out.
  EXPECT_EQ(CountSearchWordGroups(), 3);
  EXPECT_EQ(CountStoredSearches(), 2);
  EXPECT_EQ(CountArticleNotes(), 3);
  FreeTreeNodes(SearchResultTree->FirstChild);
}

// ---- The manager -----------------------------------------------------------------------------

TEST_F(LibraryEditors, ChangesAreReturnedEvenWhenTheManagerIsAbandonedButClearMarksOnlyWithOk) {
  Bookmarks.Items = {LibEntry("甲"), LibEntry("乙")};
  ReadingHistory.Items = {LibEntry("一")};
  // Mark the history for clearing, delete a bookmark in the editor, then abandon the manager.
  LibWhenShown("frmHistoryManager", [](QWidget& manager) {
    auto& form = static_cast<TfrmHistoryManager&>(manager);
    // Column 3 holds the clear mark, and row 0 is the reading history. Row 2, selected next, is
    // the bookmarks.
    form.SelectCell(0, 3);
    form.sgHistoryItems->setCurrentCell(2, 1);
    // Queued before btnView is clicked, because that click does not return until the editor has
    // closed.
    LibWhenShown("frmEditMark", [](QWidget& editor) { LibClick(editor, "btnDelete"); LibClick(editor, "btnClose"); });
    LibClick(manager, "btnView");
    LibClick(manager, "btnCancel");
  });
  // Both sets start with values the manager must overwrite or add to: clearSet has its bits on, so
  // a result of 0 shows that it was written.
  THistorySet clearSet = 0xFF, changedSet = 0;
  THistoryTarget target;
  // 2 is the result of abandoning. The deletion has already happened in the bookmark list, so its
  // bit is reported anyway, while the clear mark on the history is dropped.
  EXPECT_EQ(ManageHistory(clearSet, changedSet, target), 2);
  EXPECT_EQ(changedSet, 1u << hcBookmarks);
  EXPECT_EQ(clearSet, 0u);
  EXPECT_EQ(target.Index, -1);
  EXPECT_EQ(Bookmarks.Count(), 1);
}

// Choosing an entry in the inner list ends the manager as well, with the same result as OK, so the
// marks made before are kept.
TEST_F(LibraryEditors, OpeningAHistoryEntryClosesBothDialogsAndKeepsTheClearMarks) {
  ReadingHistory.Items = {LibEntry("一"), LibEntry("二"), LibEntry("三")};
  Bookmarks.Items = {LibEntry("甲")};
  LibWhenShown("frmHistoryManager", [](QWidget& manager) {
    auto& form = static_cast<TfrmHistoryManager&>(manager);
    form.SelectCell(2, 3);  // bookmarks marked for clearing
    form.sgHistoryItems->setCurrentCell(0, 1);
    LibWhenShown("frmViewHist", [](QWidget& list) {
      auto* grid = list.findChild<QTableWidget*>("sgHistoryList");
      // Row 1 is the second entry, and it comes back as target.Index 1 together with its category.
      grid->selectRow(1);
      LibClick(list, "btnView");
    });
    LibClick(manager, "btnView");
  });
  THistorySet clearSet = 0, changedSet = 0;
  THistoryTarget target;
  EXPECT_EQ(ManageHistory(clearSet, changedSet, target), 1);
  EXPECT_EQ(target.Index, 1);
  EXPECT_EQ(target.Category, hcReadingHistory);
  EXPECT_EQ(clearSet, 1u << hcBookmarks);
  // The history itself was not altered. Its bit is set because the list reports a chosen entry
  // with the same value, 1, as a change.
  EXPECT_EQ(changedSet, 1u << hcReadingHistory);  // an entry chosen counts as 1
}

TEST_F(LibraryEditors, AnEmptyCategoryCannotBeMarkedOrOpened) {
  ReadingHistory.Items.clear();
  Bookmarks.Items = {LibEntry("甲")};
  THistoryTarget target;
  TfrmHistoryManager form(target);
  EXPECT_TRUE(form.btnClear->isEnabled());  // whatever the first row holds
  EXPECT_FALSE(form.btnView->isEnabled());
  // A click on the mark column of an empty category is refused and leaves Clear at 0. Moving to
  // that row also disables btnClear.
  form.SelectCell(0, 3);
  EXPECT_EQ(form.Items[0].Clear, 0);
  EXPECT_FALSE(form.btnClear->isEnabled());
  form.SelectCell(2, 3);
  EXPECT_EQ(form.Items[2].Clear, 1);
  EXPECT_EQ(form.sgHistoryItems->item(2, 3)->text(), platform::FormText(" 是"));
  // ClearMarks sets one bit for each marked category, here the bookmarks alone.
  EXPECT_EQ(form.ClearMarks(), 1u << hcBookmarks);
}

// ---- The list editors ------------------------------------------------------------------------

TEST_F(LibraryEditors, DeletingTheLastBookmarkClosesWithAChange) {
  Bookmarks.Items = {LibEntry("甲")};
  Bookmarks.CurrentIndex = 0;
  // No click on btnClose is queued: the editor must close by itself once the list is empty, or
  // EditBookmarks would not return.
  LibWhenShown("frmEditMark", [](QWidget& editor) { LibClick(editor, "btnDelete"); });
  THistoryTarget target;
  EXPECT_EQ(EditBookmarks(target), 1);
  EXPECT_EQ(Bookmarks.Count(), 0);
  EXPECT_EQ(Bookmarks.CurrentIndex, -1);
  ASSERT_EQ(boxes_.Boxes.size(), 1u);
  EXPECT_EQ(boxes_.Boxes[0].Text, Gbk("您确定要删除名为“甲”的书签吗？"));
}

TEST_F(LibraryEditors, ClosingWithoutAChangeGivesFiveAndNoLeavesEverything) {
  Bookmarks.Items = {LibEntry("甲"), LibEntry("乙")};
  // The answers are used in order, the first for deleting and the second for clearing. After two
  // refusals, Escape closes an unchanged list and gives 5.
  boxes_.Answers = {mrNo, mrNo};
  LibWhenShown("frmEditMark", [](QWidget& editor) {
    LibClick(editor, "btnDelete");
    LibClick(editor, "btnClear");
    QTest::keyClick(&editor, Qt::Key_Escape);
  });
  THistoryTarget target;
  EXPECT_EQ(EditBookmarks(target), 5);
  EXPECT_EQ(Bookmarks.Count(), 2);
}

TEST_F(LibraryEditors, RenamingABookmarkIsAChange) {
  Bookmarks.Items = {LibEntry("甲"), LibEntry("乙")};
  // Stands in for the name typed at the prompt. The prompt is recorded like a message box, which
  // is why its text is found in Boxes[0].
  boxes_.Inputs = {Gbk("丙")};
  LibWhenShown("frmEditMark", [](QWidget& editor) {
    editor.findChild<QTableWidget*>("sgBookmarkList")->selectRow(1);
    LibClick(editor, "btnRename");
    LibClick(editor, "btnClose");
  });
  THistoryTarget target;
  EXPECT_EQ(EditBookmarks(target), 1);
  EXPECT_EQ(Bookmarks.Items[1].Name, Gbk("丙"));
  EXPECT_EQ(boxes_.Boxes[0].Text, Gbk("将书签“乙”更名为："));
}

TEST_F(LibraryEditors, ImportingBookmarksReturnsOneAndCustomTopicsFive) {
  Bookmarks.Items = {LibEntry("甲")};
  ASSERT_TRUE(SaveBookmarksFile(folder_.Path() + "marks.bmk"));
  // Topics and Usage are parallel lists, so a topic needs an entry in both.
  CustomTopics.Topics.push_back({Gbk("专题"), nullptr});
  CustomTopics.Usage.push_back({});
  ASSERT_TRUE(SaveCustomTopicsFile(folder_.Path() + "topics.cst"));
  // Emptied after saving, so the topic counted at the end must have come from the file.
  CustomTopics.Clear();
  LibraryFileChooser = [this](bool, const std::string& title, std::string& file) {
    // One chooser serves both editors and tells them apart by the dialog title.
    file = folder_.Path() + (title == Gbk("从文件读取书签信息") ? "marks.bmk" : "topics.cst");
    return true;
  };
  LibWhenShown("frmEditMark", [](QWidget& editor) { LibClick(editor, "btnImport"); LibClick(editor, "btnClose"); });
  THistoryTarget target;
  EXPECT_EQ(EditBookmarks(target), 1);
  // The file holds the same single bookmark as the list, and importing it leaves one entry, not
  // two.
  EXPECT_EQ(Bookmarks.Count(), 1);
  LibWhenShown("frmEditCustom", [](QWidget& editor) {
    LibClick(editor, "btnImport");
    EXPECT_EQ(editor.findChild<QTableWidget*>("sgCustomList")->rowCount(), 1);
    LibClick(editor, "btnClose");
  });
  // Importing topics gives 5, the value of closing without a change, although the list has grown
  // from none to one. Callers cannot tell from this result that topics were imported.
  EXPECT_EQ(EditCustomTopics(target), 5);
  EXPECT_EQ(CustomTopics.Count(), 1);
  EXPECT_TRUE(boxes_.Boxes.empty());
}

// A damaged, foreign, oversized or missing file is refused with a message naming it, and every
// editor's list stays as it was.
TEST_F(LibraryEditors, ImportsOfBadFilesAreRefusedAndKeepTheLists) {
  Bookmarks.Items = {LibEntry("甲")};
  ASSERT_TRUE(SaveBookmarksFile(folder_.Path() + "good.bmk"));
  QFile good(QString::fromStdString(folder_.Path() + "good.bmk"));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray bytes = good.readAll();
  // Three bytes short at the end: the beginning is intact, so the file is recognised and then
  // refused as damaged.
  folder_.Write("cut.bmk", std::string_view(bytes.constData(), static_cast<size_t>(bytes.size() - 3)));
  std::string damaged(bytes.constData(), static_cast<size_t>(bytes.size()));
  // The first 20 bytes stay as they were, so the file is still taken for one of this system's and
  // fails as damaged, not as foreign.
  for (size_t i = 20; i < damaged.size(); ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
  folder_.Write("damaged.bmk", damaged);
  folder_.Write("foreign.bmk", "PK\x03\x04 not a file of this system, just some bytes");
  {
    QFile big(QString::fromStdString(folder_.Path() + "big.bmk"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is enough for the refusal by size. Resizing gives the length without
    // writing the contents.
    ASSERT_TRUE(big.resize(LibraryFileSizeLimit + 1));  // sparse
  }
  struct Case {
    const char* File;
    const char* Message;  // the end of the message
  };
  const Case cases[] = {{"cut.bmk", "”已经损坏，其中的数据不能读入本系统。"},
                        {"damaged.bmk", "”已经损坏，其中的数据不能读入本系统。"},
                        {"foreign.bmk", "不是由本系统保存的，所以不能读人本系统。"},
                        {"big.bmk", "”太大，不是本系统保存的个人资料文件，所以不能读入本系统。"},
                        {"missing.bmk", "”不能被读取。"}};
  // These names differ from the 甲 in the good file, so even a partial import would show in the
  // list.
  Bookmarks.Items = {LibEntry("乙"), LibEntry("丙")};
  ReadingHistory.Items = {LibEntry("一")};
  // Items is set here, so the check below can tell a kept topic from one rebuilt without its
  // articles.
  CustomTopics.Topics.push_back({Gbk("专题"), std::make_unique<TItemIndexList>()});
  CustomTopics.Usage.push_back({5, 0, 0});
  LibStoredSearches(2);
  for (const Case& c : cases) {
    boxes_.Boxes.clear();
    LibraryFileChooser = [&](bool, const std::string&, std::string& file) {
      file = folder_.Path() + c.File;
      return true;
    };
    THistoryTarget target;
    // The editors are not shown. Their handlers are called directly, so no modal loop or queued
    // click is needed.
    TfrmEditMark marks(target);
    marks.FillGrid();
    marks.btnImportClick();
    TfrmEditCustom topics;
    topics.btnImportClick();
    TfrmEditResult searches;
    searches.btnImportClick();
    EXPECT_EQ(Bookmarks.Count(), 2) << c.File;
    EXPECT_EQ(Bookmarks.Items[1].Name, Gbk("丙")) << c.File;
    EXPECT_FALSE(marks.Modified) << c.File;
    ASSERT_EQ(CustomTopics.Count(), 1) << c.File;
    EXPECT_EQ(CustomTopics.Usage[0].UseCount, 5) << c.File;
    EXPECT_NE(CustomTopics.Topics[0].Items, nullptr) << c.File;
    EXPECT_EQ(LibCaptions(), "S1 S2 ") << c.File;
    // One box from each of the three editors; the record is emptied before each file.
    ASSERT_EQ(boxes_.Boxes.size(), 3u) << c.File;
    for (const TMessageBoxRecord& box : boxes_.Boxes) {
      EXPECT_EQ(box.Kind, mtError) << c.File;
      // Just the end of the message is compared, because the file's name comes before it and is
      // checked on its own.
      EXPECT_NE(box.Text.find(Gbk(c.Message)), std::string::npos) << c.File;
      EXPECT_NE(box.Text.find(c.File), std::string::npos) << c.File;
    }
  }
}

// A save that cannot be written is reported with the form's text.
TEST_F(LibraryEditors, AFailedSaveIsReported) {
  Bookmarks.Items = {LibEntry("甲")};
  folder_.Write("plain", "a regular file, no folder");
  // The path uses a regular file as if it were a folder, so opening it fails whatever rights the
  // user has.
  const std::string underFile = folder_.Path() + "plain/TORVA.BMK";
  LibraryFileChooser = [&](bool, const std::string&, std::string& file) {
    file = underFile;
    return true;
  };
  THistoryTarget target;
  TfrmEditMark marks(target);
  marks.btnSaveClick();
  ASSERT_EQ(boxes_.Boxes.size(), 1u);
  EXPECT_EQ(boxes_.Boxes[0].Text, Gbk("阅读书签数据不能被写入到文件“") + underFile + Gbk("”，可能是磁盘满了或者您没有写入的权限。"));
  EXPECT_EQ(boxes_.Boxes[0].Kind, mtError);
}

// A save into a folder that cannot be written leaves the earlier file as it was.
TEST_F(LibraryEditors, AFailedSaveKeepsTheEarlierFile) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder does not stop the writer";
  Bookmarks.Items = {LibEntry("甲")};
  const std::string locked = folder_.Path() + "locked/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(locked)));
  // The earlier file is written with one bookmark while the folder can still be written to.
  ASSERT_TRUE(SaveBookmarksFile(locked + "TORVA.BMK"));
  // A read-only folder forbids creating, renaming and deleting its entries, but the existing file
  // itself stays writable. Overwriting it in place would therefore succeed and lose the earlier
  // contents.
  QFile::setPermissions(QString::fromStdString(locked), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // The second bookmark makes the two states differ: the file must still give one entry, and two
  // would mean it had been replaced.
  Bookmarks.Items.push_back(LibEntry("乙"));
  LibraryFileChooser = [&](bool, const std::string&, std::string& file) {
    file = locked + "TORVA.BMK";
    return true;
  };
  THistoryTarget target;
  TfrmEditMark marks(target);
  marks.btnSaveClick();
  // Write permission is given back so that the scratch folder can be removed afterwards.
  QFile::setPermissions(QString::fromStdString(locked),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(boxes_.Boxes.size(), 1u);
  // Loading replaces the list in memory, which holds two bookmarks, so the count that follows
  // comes from the file.
  ASSERT_TRUE(LoadBookmarksFile(locked + "TORVA.BMK"));
  EXPECT_EQ(Bookmarks.Count(), 1);
}

TEST_F(LibraryEditors, StoredSearchesMoveAndDeletingOneTellsTheWindowsThatShowIt) {
  std::vector<TIndexTreeNode*> nodes = LibStoredSearches(3);
  // Kept as an address to compare with. The search is gone after the deletion, so the pointer must
  // not be followed.
  const TSearchList* second = nodes[1]->Search.get();
  std::vector<const TSearchList*> forgotten;
  // The listener writes to a local vector, so it is removed below before that vector goes out of
  // scope.
  const int listener = AddSearchFreedListener([&](const TSearchList* search) { forgotten.push_back(search); });
  LibWhenShown("frmEditResult", [](QWidget& window) {
    auto& editor = static_cast<TfrmEditResult&>(window);
    // S3 is selected. The selection moves along with it, so two clicks on btnMoveUp carry it from
    // row 2 to row 0 without selecting it again. The buttons are disabled at the end they point
    // to.
    editor.sgResultList->selectRow(2);
    EXPECT_FALSE(editor.btnMoveDown->isEnabled());
    LibClick(editor, "btnMoveUp");
    LibClick(editor, "btnMoveUp");
    EXPECT_EQ(LibCaptions(), "S3 S1 S2 ");
    EXPECT_FALSE(editor.btnMoveUp->isEnabled());
    LibClick(editor, "btnMoveDown");
    LibClick(editor, "btnMoveDown");
    EXPECT_EQ(LibCaptions(), "S1 S2 S3 ");
    // The order is S1 S2 S3 again, so row 1 is S2, the search whose address was kept.
    editor.sgResultList->selectRow(1);
    LibClick(editor, "btnDelete");
    LibClick(editor, "btnClose");
  });
  THistoryTarget target;
  EXPECT_EQ(EditSearchResults(target), 1);
  RemoveSearchFreedListener(listener);
  EXPECT_EQ(LibCaptions(), "S1 S3 ");
  // Exactly one notice, for the deleted search; moving searches sends none.
  EXPECT_EQ(forgotten, std::vector<const TSearchList*>{second});
  EXPECT_EQ(boxes_.Boxes[0].Text, Gbk("您确定要删除第“2”次检索结果吗？"));
}

// ---- The search-word groups, over the sample's catalogue --------------------------------------

class LibraryWordGroups : public app_test::SampleCatalogue {};

TEST_F(LibraryWordGroups, DeletingAWordKeepsTheOthersOwnDatesAndCounts) {
  TMessageRecorder boxes;
  for (TGYItemWords& words : ItemWords) words.clear();
  // Each word has its own count and dates, so a record that slips to its neighbour can be seen. If
  // just the text of b were removed, c would end up with b's count of 2 instead of its own 7.
  ItemWords[0] = {{"a", {1, 20040101, 20040102}}, {"b", {2, 20040201, 20040202}}, {"c", {7, 20040301, 20040302}}};
  ItemWords[13] = {{"t", {1, 0, 0}}};
  LibWhenShown("frmWordsViewer", [](QWidget& window) {
    auto& editor = static_cast<TfrmWordsViewer&>(window);
    ASSERT_GE(editor.sgItems->rowCount(), 2);
    // The user data of a row holds its item number, which links the row to ItemWords.
    EXPECT_EQ(editor.sgItems->item(0, 0)->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(editor.sgWords->rowCount(), 3);
    editor.sgWords->selectRow(1);
    LibClick(editor, "btnDelete");
    // The number shown for the item follows the deletion at once, before the words are written
    // back.
    EXPECT_EQ(editor.sgItems->item(0, 2)->text(), " 2");
    // Leaving the row stores the edited words in ItemWords[0], so the global list is checked after
    // this selection and not before.
    editor.sgItems->selectRow(1);  // the write-back
    EXPECT_EQ(ItemWords[0].size(), 2u);
    LibClick(editor, "btnClose");
  });
  THistoryTarget target;
  EXPECT_EQ(EditSearchWordGroups(target), 1);
  ASSERT_EQ(ItemWords[0].size(), 2u);
  EXPECT_EQ(ItemWords[0][1].Text, "c");
  EXPECT_EQ(ItemWords[0][1].Usage, (TUsageRecord{7, 20040301, 20040302}));
  // Selecting item 13 and closing on it must leave its own word alone.
  EXPECT_EQ(ItemWords[13].size(), 1u);
}

}  // namespace
