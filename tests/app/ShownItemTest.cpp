// The shown item's commands of the reading window on the sample archive: saving the article read
// in each file type (compared with reviewed files in tests/data/app/saveas; TORVA_UPDATE_GOLDEN=1
// writes them anew for review), a save that cannot be written, printing and previewing with and
// without a printer, a page's PDF on paper, and filing items under custom topics.
#include "app/CustomTopics.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/ListPage.h"
#include "app/ReaderPages.h"
#include "app/RunModal.h"
#include "app/ShownItemCommands.h"
#include "app/ShownItemOutput.h"
#include "app/UnitMain.h"

#include "ModalDialogs.h"
#include "SampleCatalogue.h"

#include "app/BatchJobs.h"
#include "render/ItemContent.h"
#include "render/forms/PrintDialog.h"
#include "render/forms/PrintPreview.h"
#include "render/forms/PrintPrinter.h"
#include "render/forms/Viewor.h"
#include "search/forms/SelectList.h"
#include "support/SmallDisk.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

using app_test::SampleCatalogue;
using app_test::WhenModalOpens;
using platform::Gbk;
using platform::ToQString;

// A file that cannot be opened gives an empty array, just like an empty one; ExpectGolden depends
// on this to notice a missing reviewed file.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tests open an article through the window, arrange the answer to the coming dialog, then trigger
// the command and check the files, boxes or topics left behind.
class ShownItem : public SampleCatalogue {
 protected:
  // At least one group must be installed, since front() on an empty list is undefined.
  int32_t Group() const { return InstalledGroups.Items.front().Header.GroupId; }

  // The first article of the sample with a picture, open on its reader page.
  int32_t OpenArticleWithPicture(TfrmMain& window) {
    // The returned number is also the item's number within the group, which the filing test
    // compares with the stored one. The search stops at the first match, so that article stays
    // open; after 60 items without one the result is -1, which callers rule out by asserting at
    // least 0.
    for (int32_t n = 0; n < 60; ++n) {
      window.Reader->OpenKindItem(asArticle, Group(), n, 0);
      const TArticleIndex* index = window.Reader->KindViewer(asArticle)->GetArticleIndex();
      if (index && !index->RelatedPictures.empty()) return n;
    }
    return -1;
  }

  // Answers the next save dialog with path under the filter of its extension; gives the title.
  static void AnswerSaveDialog(const QString& path, QString* title) {
    // Must be called before the command is triggered, because the modal dialog holds the caller
    // until it is answered. The title is written through the captured pointer, so its string has
    // to outlive the dialog.
    WhenModalOpens<QFileDialog>([path, title](QFileDialog& dialog) {
      if (title) *title = dialog.windowTitle();
      // The space or closing bracket required after the extension stops a shorter one matching a
      // longer one: htm is found in "*.htm)" but not in "*.html)".
      const QRegularExpression pattern("\\*\\." + QFileInfo(path).suffix() + "[ )]");
      for (const QString& filter : dialog.nameFilters())
        if (filter.contains(pattern)) {
          // The first matching filter wins; with no match the dialog keeps the filter it opened
          // with.
          dialog.selectNameFilter(filter);
          break;
        }
      app_test::AcceptFileName(dialog, path);
    });
  }

  // The file with the scratch folder and the group's id put as placeholders (record files name
  // their pictures by full path, pages by the group's folder).
  QByteArray Normalised(const QString& path, const QString& folder) const {
    QByteArray bytes = ReadBytes(path);
    // The scratch folder has a new random name on every run, so its path could never match a
    // stored file. It is replaced in the platform's own spelling here and with backslashes below,
    // as the saved files may hold either form.
    bytes.replace(QDir::toNativeSeparators(folder).toLocal8Bit(), "<folder>");
    bytes.replace(QString(folder).replace('/', '\\').toLocal8Bit(), "<folder>");
    // The id is sought as eight upper-case hexadecimal digits, so 26 would be found as 0000001A.
    // The unsigned cast keeps a negative id from being written with a minus sign.
    bytes.replace(QByteArray::number(static_cast<uint32_t>(Group()), 16).rightJustified(8, '0').toUpper(), "<group>");
    return bytes;
  }

  // A failed ASSERT returns from this function alone, so the calling loop goes on to its next file
  // type.
  static void ExpectGolden(const QByteArray& actual, const QString& name) {
    const QString path = QStringLiteral(TORVA_TEST_DATA "/app/saveas/") + name;
    if (qEnvironmentVariableIsSet("TORVA_UPDATE_GOLDEN")) {
      QDir().mkpath(QFileInfo(path).absolutePath());
      // Declared inside the block so that it is closed, and its bytes written out, before the same
      // path is read back for the comparison.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(actual);
    }
    const QByteArray expected = ReadBytes(path);
    // An empty reviewed file counts as missing, so an empty save can never pass as a match.
    ASSERT_FALSE(expected.isEmpty()) << "no reviewed file " << path.toStdString();
    EXPECT_EQ(actual, expected) << name.toStdString();
  }
};

// ---- Saving --------------------------------------------------------------------------------------

TEST_F(ShownItem, SavesTheArticleReadInEachFileTypeExactly) {
  EditionFeatures.Include(33);  // the two record formats are offered
  EditionFeatures.Include(34);
  TfrmMain window;
  window.show();
  ASSERT_GE(OpenArticleWithPicture(window), 0);
  QTemporaryDir folder;
  struct SaveCase {
    const char* Extension;
    QAction* Item;
  };
  // One command saves three of the types, told apart by the filter that AnswerSaveDialog picks
  // from the extension; the web page has a command of its own.
  for (const SaveCase& c : {SaveCase{"txt", window.miSaveAs}, SaveCase{"htm", window.miWZCopy},
                            SaveCase{"qpx", window.miSaveAs}, SaveCase{"wvr", window.miSaveAs}}) {
    // The shown folder is not created here, so finding the file afterwards also proves that the
    // folder was made on the way.
    const QString path = folder.filePath(QStringLiteral("shown/article.") + c.Extension);
    QString title;
    AnswerSaveDialog(path, &title);
    // A fresh recorder for each type keeps a box raised by one save from being counted against the
    // next.
    TMessageRecorder boxes;
    c.Item->trigger();
    EXPECT_TRUE(boxes.Boxes.empty()) << c.Extension;
    EXPECT_EQ(title, ToQString(Gbk("将当前") + ItemKindTable[asArticle].Name + Gbk("保存到文件")));
    ASSERT_TRUE(QFileInfo::exists(path)) << c.Extension;
    ExpectGolden(Normalised(path, folder.path()), QStringLiteral("article.") + c.Extension);
  }
  // Plain text is two lines: the summary block, then the content (its first line the title's).
  const QByteArray text = ReadBytes(folder.filePath("shown/article.txt"));
  EXPECT_TRUE(text.endsWith("\r\n"));
  // The page's pictures lie in its files folder.
  EXPECT_FALSE(QDir(folder.filePath("shown/article.FILES/Picture")).isEmpty());
}

TEST_F(ShownItem, ASaveThatCannotBeWrittenLeavesNoFileAndSaysSo) {
  TfrmMain window;
  window.show();
  ASSERT_GE(OpenArticleWithPicture(window), 0);
  QTemporaryDir folder;
  // A regular file where the folder should be.
  const QString blocker = folder.filePath("blocker");
  // The temporary creates an empty file and closes it at the end of the statement. No path below a
  // regular file can be created, whatever rights the test runs with.
  QFile(blocker).open(QIODevice::WriteOnly);
  const QString path = blocker + "/article.txt";
  AnswerSaveDialog(path, nullptr);
  TMessageRecorder boxes;
  window.btnSaveAs->click();
  EXPECT_FALSE(QFileInfo::exists(path));
  // Asserted rather than expected, because the lines below index the first box.
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("无法保存文件：") + platform::FromQString(path));
  EXPECT_EQ(boxes.Boxes[0].Kind, mtError);
}

TEST_F(ShownItem, AWebPageOnAFullDiskLeavesNoPage) {
  fixtures::TSmallDisk disk(256 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  TfrmMain window;
  window.show();
  ASSERT_GE(OpenArticleWithPicture(window), 0);
  TShownItem item;
  const TItemRef ref = window.Reader->KindViewer(asArticle)->GetItemRef();
  // The group is made current first, since the load that follows is given only a kind and an item
  // number.
  ASSERT_TRUE(SetCurrentGroup(ref.GroupId));
  ASSERT_TRUE(LoadShownItem(asArticle, ref.ItemNumber, nullptr, item));
  // The disk is filled only after the item has been loaded, so the shortage meets the save alone.
  disk.FillLeaving(0);
  const std::string page = disk.Path() + "/article.htm";
  EXPECT_FALSE(SaveItemAs(page, kSaveHtml, asArticle, item.Summary, item.Content));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(page)));
  disk.MakeRoom();
  // The same call with the same arguments now succeeds, which pins the earlier failure on the lack
  // of room.
  EXPECT_TRUE(SaveItemAs(page, kSaveHtml, asArticle, item.Summary, item.Content));
  EXPECT_GT(QFileInfo(QString::fromStdString(page)).size(), 0);
}

// ---- Printing ------------------------------------------------------------------------------------

TEST_F(ShownItem, WithoutAPrinterPrintingAndPreviewingSaySoAndPrintNothing) {
  TfrmMain window;
  window.show();
  ASSERT_GE(OpenArticleWithPicture(window), 0);
  // The printer check is replaced, so the result does not depend on the printers of the machine
  // running the test.
  window.Shown->PrinterPresent = [] { return false; };
  const std::string noPrint = Gbk("您必须先安装打印机然后才能打印。");
  struct Case {
    QAction* Item;
    std::string Text;
  };
  for (const Case& c : {Case{window.miPrint, noPrint}, Case{window.miWZPrint, noPrint},
                        Case{window.miPreview, Gbk("您必须先安装打印机然后才能预览打印效果。")}}) {
    TMessageRecorder boxes;
    c.Item->trigger();
    ASSERT_EQ(boxes.Boxes.size(), 1u) << c.Text;
    EXPECT_EQ(boxes.Boxes[0].Text, c.Text);
    EXPECT_EQ(boxes.Boxes[0].Kind, mtError);
  }
  // The list page's print asks first, too.
  window.pcViewer->setCurrentWidget(window.tsListView);
  TMessageRecorder boxes;
  window.btnPrint->click();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, noPrint);
}

// Sends the program's shared printer to a PDF in a scratch folder for as long as the object lives,
// so tests can count the printed pages.
class PdfPrinter {
 public:
  PdfPrinter() : printer_(ProgramPrinter()) {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(folder_.filePath("printed.pdf"));
  }
  // The printer is held by reference and outlives this object, so the file name is cleared here,
  // before the scratch folder is removed with the members.
  ~PdfPrinter() { printer_.setOutputFileName(QString()); }
  int Pages() const {
    QPdfDocument document;
    // A file that is missing or cannot be loaded counts as 0 pages, which is how a cancelled print
    // shows.
    return document.load(folder_.filePath("printed.pdf")) == QPdfDocument::Error::None ? document.pageCount() : 0;
  }
  QString DocName() const { return printer_.docName(); }

 private:
  QTemporaryDir folder_;
  QPrinter& printer_;
};

TEST_F(ShownItem, PrintsTheItemReadOnThePrinterAfterTheDialogAndNothingWhenCancelled) {
  TfrmMain window;
  window.show();
  ASSERT_GE(OpenArticleWithPicture(window), 0);
  window.Shown->PrinterPresent = [] { return true; };
  {
    // The block ends this redirection before the second one sets its own file name on the same
    // printer. The second starts with an empty folder, so its pages can only come from the print
    // that was started.
    PdfPrinter printer;
    WhenModalOpens<TfrmPrintDlg>([](TfrmPrintDlg& dialog) { dialog.btnExitPrint->click(); });
    window.btnPrint->click();
    EXPECT_EQ(printer.Pages(), 0);
  }
  PdfPrinter printer;
  WhenModalOpens<TfrmPrintDlg>([](TfrmPrintDlg& dialog) { dialog.btnStartPrint->click(); });
  TMessageRecorder boxes;
  window.miWZPrint->trigger();
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_GE(printer.Pages(), 1);
  EXPECT_EQ(printer.DocName(), ToQString(window.ItemFileName));
}

TEST_F(ShownItem, ThePreviewPrintsWhenTheUserPrintsFromIt) {
  TfrmMain window;
  window.show();
  ASSERT_GE(OpenArticleWithPicture(window), 0);
  window.Shown->PrinterPresent = [] { return true; };
  PdfPrinter printer;
  WhenModalOpens<TfrmPreview>([](TfrmPreview& preview) { preview.btnPrintOut->click(); });
  window.miPreview->trigger();
  EXPECT_GE(printer.Pages(), 1);
}

TEST_F(ShownItem, APagesPdfGoesOnPaperPageByPage) {
  QTemporaryDir folder;
  const QString source = folder.filePath("page.pdf");
  {
    // Leaving the block destroys the painter and then the writer, which completes the PDF before
    // it is read. One newPage between the two texts makes the two pages expected below.
    QPdfWriter writer(source);
    QPainter painter(&writer);
    painter.drawText(100, 100, "one");
    writer.newPage();
    painter.drawText(100, 100, "two");
  }
  PdfPrinter printer;
  EXPECT_TRUE(PrintPdfPages(ProgramPrinter(), platform::FromQString(source)));
  EXPECT_EQ(printer.Pages(), 2);
  // A source that does not exist is reported by the return value.
  EXPECT_FALSE(PrintPdfPages(ProgramPrinter(), platform::FromQString(folder.filePath("missing.pdf"))));
}

// ---- Custom topics -------------------------------------------------------------------------------

// In the picker the user types a new topic, adds it and chooses it; or chooses the first topic.
void ChooseNewTopic(const char* name) {
  WhenModalOpens<TfrmSelectList>([name](TfrmSelectList& picker) {
    picker.edtUnSelected->setText(QString::fromUtf8(name));
    // No row is chosen between adding and moving, unlike in ChooseFirstTopic, so the added topic
    // has to be the current one at that point.
    picker.btnAppend->click();
    picker.btnMoveRight->click();
    picker.btnOKay->click();
  });
}
void ChooseFirstTopic() {
  WhenModalOpens<TfrmSelectList>([](TfrmSelectList& picker) {
    picker.lbUnSelected->setCurrentRow(0);
    picker.btnMoveRight->click();
    picker.btnOKay->click();
  });
}

TEST_F(ShownItem, TheItemReadIsFiledUnderANewTopicOnce) {
  // The topics are global and outlast a test; clearing them here and at the end lets index 0 mean
  // the topic added below.
  CustomTopics.Clear();
  TfrmMain window;
  window.show();
  const int32_t article = OpenArticleWithPicture(window);
  ASSERT_GE(article, 0);
  ChooseNewTopic("读书笔记");
  window.miMainCustom->trigger();
  ASSERT_EQ(CustomTopics.Count(), 1);
  ASSERT_EQ(CustomTopics.Usage.size(), 1u);
  EXPECT_EQ(CustomTopics.Topics[0].Text, Gbk("读书笔记"));
  // A borrowed pointer, read again after the second filing, so the topic must keep the same list
  // object between the two. It is not to be used after the final Clear.
  const TItemIndexList* set = CustomTopics.Topics[0].Items.get();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GroupIds, TIntegerList{Group()});
  EXPECT_EQ(set->Items[0].Kinds[asArticle], TIntegerList{article});
  EXPECT_EQ(set->Totals[asArticle], 1);
  // The count is remembered rather than assumed, so the later check is only about the increase of
  // one.
  const int32_t uses = CustomTopics.Usage[0].UseCount;

  // Filed again under the same topic: still once, one more use.
  ChooseFirstTopic();
  window.miMainCustom->trigger();
  EXPECT_EQ(set->Items[0].Kinds[asArticle], TIntegerList{article});
  EXPECT_EQ(set->Totals[asArticle], 1);
  EXPECT_EQ(CustomTopics.Usage[0].UseCount, uses + 1);
  CustomTopics.Clear();
}

TEST_F(ShownItem, TheTickedRowsAreFiledFromTheList) {
  CustomTopics.Clear();
  SystemParam.ListStyle = 1;  // the first node's list opens with the window
  TfrmMain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(window.pcViewer->currentWidget(), window.tsListView);
  TRowInfoList& rows = window.List->ListRows;
  // Rows 1 and 3 are ticked below, which needs at least rows 0 to 3.
  ASSERT_GE(rows.Count, 4);
  // Every row is assigned, so a tick already present elsewhere is removed.
  for (int row = 0; row < rows.Count; ++row) rows.Rows[row].Checked = row == 1 || row == 3;
  ChooseNewTopic("专题");
  window.miMainCustom->trigger();
  ASSERT_EQ(CustomTopics.Count(), 1);
  const TItemIndexList* set = CustomTopics.Topics[0].Items.get();
  ASSERT_NE(set, nullptr);
  TIntegerList expected = {rows.Rows[1].ItemNo, rows.Rows[3].ItemNo};
  // A topic keeps its item numbers in ascending order, while the list may show its rows in
  // another.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(set->Items[0].Kinds[rows.Kind], expected);
  EXPECT_EQ(set->Totals[rows.Kind], 2);
  CustomTopics.Clear();
}

TEST(CustomTopicFiling, EachItemOncePerTopicWithAGroupEntryPerGroup) {
  CustomTopics.Clear();
  CustomTopics.Topics.push_back(TItemIndexString{"a", nullptr});
  CustomTopics.Topics.push_back(TItemIndexString{"b", nullptr});
  // Usage runs parallel to Topics, one entry at the same index for each, so it is sized to match
  // before filing.
  CustomTopics.Usage.resize(2);
  // The first list holds topic indexes, the pairs are group and item. Items 5 and 2 of group 7 are
  // stored as 2, 5 and item 5 of group 9 on its own; the repeated {7, 5} and the negative {7, -1}
  // add nothing, giving a total of 3.
  FileUnderTopics({1}, asPicture, {{7, 5}, {7, 2}, {9, 5}, {7, 5}, {7, -1}});
  // A topic that was not chosen gets no list at all, not an empty one.
  EXPECT_EQ(CustomTopics.Topics[0].Items, nullptr);
  const TItemIndexList& set = *CustomTopics.Topics[1].Items;
  EXPECT_EQ(set.Tag, 2);
  EXPECT_EQ(set.GroupIds, (TIntegerList{7, 9}));
  EXPECT_EQ(set.Items[0].Kinds[asPicture], (TIntegerList{2, 5}));
  // Items is parallel to GroupIds: entry 1 belongs to group 9.
  EXPECT_EQ(set.Items[1].Kinds[asPicture], TIntegerList{5});
  EXPECT_EQ(set.Totals[asPicture], 3);
  // Five pairs filed in one call count as a single use of the topic.
  EXPECT_EQ(CustomTopics.Usage[1].UseCount, 1);
  EXPECT_EQ(CustomTopics.Usage[0].UseCount, 0);

  // A name typed twice, or already a topic, makes no second topic.
  TTextStrList names = {"a", "b"};
  TTextStrList added;
  AddCustomTopicHook(names, "b", added);
  EXPECT_TRUE(added.empty());
  AddCustomTopicHook(names, "c", added);
  EXPECT_EQ(added, TTextStrList{"c"});
  names.push_back("c");
  // Of the three names, a and b are topics already, so only c is taken over, with a usage entry
  // that starts at 1.
  AdoptAppendedTopics(names);
  EXPECT_EQ(CustomTopics.Count(), 3);
  EXPECT_EQ(CustomTopics.Usage.size(), 3u);
  EXPECT_EQ(CustomTopics.Usage[2].UseCount, 1);
  CustomTopics.Clear();
}

// ---- Dialogs and exit ----------------------------------------------------------------------------

TEST_F(ShownItem, ExitClosesTheWindowWithTwo) {
  TfrmMain window;
  // The click is queued first because runModal does not return until the window closes; the timer
  // fires once its event loop runs. The menu item is then tried on the same window, which must be
  // able to run again.
  QTimer::singleShot(0, &window, [&window] { window.btnExit->click(); });
  EXPECT_EQ(runModal(&window), 2);
  QTimer::singleShot(0, &window, [&window] { window.miExit->trigger(); });
  EXPECT_EQ(runModal(&window), 2);
}

}  // namespace
