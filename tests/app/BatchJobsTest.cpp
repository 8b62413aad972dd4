// The list's batch jobs behind their progress dialog: the sort's order and notes, cancelling and
// closing while a job runs, and saving checked rows of the sample archive as text.
#include "app/BatchJobs.h"
#include "app/Processing.h"
#include "app/UnitMain.h"
#include "app/ItemList.h"

#include "SampleCatalogue.h"
#include "render/ItemContent.h"
#include "render/TextOutput.h"
#include "support/GroupFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>
#include <random>
#include <semaphore>

namespace {

using platform::Gbk;
using platform::ToQString;


TEST(SortCompare, NumberSequences) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Each text is reduced to the numbers in it, and these are compared from left to right:
  // "2003年01月05日" becomes 2003, 1, 5 and comes before 2003, 12, 1 because 1 is less than 12.
  const Case cases[] = {
      {"2003年01月05日", "2003年12月01日", kLess},  // by month before day
      {"2003年12月01日", "2003年1月5日", kGreater},
      {"2003年01月05日", "2003年1月5日", kEqual},   // leading zeros do not count
      {"2003年", "2003年01月", kLess},             // a shorter sequence first
      {"第１２版", "第9版", kGreater},                // full-width digits are numbers
      {"", "无", kEqual},                          // no numbers at all
      {"12字", "9字", kGreater},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> a;
    std::vector<int64_t> b;
    NumberSequence(Gbk(c.a), a);
    NumberSequence(Gbk(c.b), b);
    EXPECT_EQ(CompareNumberSequences(a, b), c.order) << c.a << " : " << c.b;
  }
}

TEST(SortCompare, ColumnsSortByNumbersOrByText) {
  const std::pair<int, bool> cases[] = {{3, true}, {38, true}, {32, true}, {33, true}, {4, true},
                                        {13, false}, {5, false}, {9, false}};
  for (const auto& [item, numbers] : cases) EXPECT_EQ(SortsByNumbers(item), numbers) << item;
}

// Rows whose cell of column 1 holds the given texts, loaded, numbered 1 on.
TRowInfoList RowsOf(const std::vector<std::string>& cells, bool checked = true) {
  TRowInfoList rows;
  for (const std::string& cell : cells) {
    TRowInformation row;
    row.Number = static_cast<int32_t>(rows.Rows.size()) + 1;
    // ItemNo keeps the row's first place, so a test can still tell after a sort which row it was.
    row.ItemNo = row.Number;
    // Values is indexed by column, and the sorts below use column 1, so column 0 stays empty.
    row.Values.resize(2);
    row.Values[1].Text = cell;
    row.Loaded = true;
    row.Checked = checked;
    rows.Rows.push_back(std::move(row));
  }
  // Count is held apart from the vector and must agree with its size.
  rows.Count = static_cast<int32_t>(rows.Rows.size());
  return rows;
}

std::vector<std::string> Cells(const TRowInfoList& rows) {
  std::vector<std::string> cells;
  for (const TRowInformation& row : rows.Rows) cells.push_back(row.Values[1].Text);
  return cells;
}

// Acts on the dialog of the next job as soon as it has started its worker.
class JobHook {
 public:
  // The hook is global and must be set before the job starts. The destructor clears it, as the
  // lambda usually refers to locals of the test that a later job would find gone.
  explicit JobHook(std::function<void(TfrmProcessing&)> act) { ProcessingStartedHook = std::move(act); }
  ~JobHook() { ProcessingStartedHook = nullptr; }
};

TEST(SortJob, DatesSortByTheirNumbersAndTheNoteNamesTheOrder) {
  struct Case {
    uint8_t ascending;
    std::vector<const char*> expected;
    const char* note;
  };
  const Case cases[] = {
      {1, {"2003年01月05日", "2003年12月01日", "2004年02月01日"}, "正在对“日期”按升序排行："},
      {0, {"2004年02月01日", "2003年12月01日", "2003年01月05日"}, "正在对“日期”按降序排行："},
  };
  for (const Case& c : cases) {
    // The list is built anew for each case, in an order that is neither ascending nor descending,
    // so leaving the rows alone would fail both.
    TRowInfoList rows = RowsOf({Gbk("2003年12月01日"), Gbk("2004年02月01日"), Gbk("2003年01月05日")});
    QString note;
    QString caption;
    JobHook hook([&](TfrmProcessing& form) {
      note = form.lblNote->text();
      caption = form.windowTitle();
    });
    // The call returns once the job is over, with 1 for a completed one. The note and caption were
    // copied in the hook, while the dialog was there. The rows are loaded already, so no loader is
    // given.
    EXPECT_EQ(RunSortJob(1, gyRiQi, c.ascending, nullptr, rows), 1);
    std::vector<std::string> expected;
    for (const char* text : c.expected) expected.push_back(Gbk(text));
    EXPECT_EQ(Cells(rows), expected);
    EXPECT_EQ(note, ToQString(Gbk(c.note)));
    EXPECT_EQ(caption, ToQString(Gbk("排行……")));
  }
}

TEST(SortJob, TextColumnsSortByBytesAndEveryRowStays) {
  // A fixed seed gives the same cells in every run. Only seven different texts are spread over 500
  // rows, so the sort meets many equal ones.
  std::mt19937 random(7);
  std::vector<std::string> cells;
  for (int i = 0; i < 500; ++i) cells.push_back(std::string(1, static_cast<char>('a' + random() % 7)) + "x");
  TRowInfoList rows = RowsOf(cells);
  ASSERT_EQ(RunSortJob(1, gyBiaoTi, 1, nullptr, rows), 1);
  // Equal cells cannot be told apart, so this comparison does not depend on the order the job
  // leaves them in.
  std::vector<std::string> sorted = cells;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Cells(rows), sorted);
  std::vector<int32_t> numbers;
  for (const TRowInformation& row : rows.Rows) numbers.push_back(row.ItemNo);
  std::sort(numbers.begin(), numbers.end());
  for (int i = 0; i < 500; ++i) EXPECT_EQ(numbers[i], i + 1);  // no row lost or doubled by the swaps
}

TEST(SortJob, WithoutCheckedRowsEveryRowIsStillSorted) {
  TRowInfoList rows = RowsOf({"c", "a", "b"}, false);
  EXPECT_EQ(RunSortJob(1, gyBiaoTi, 1, nullptr, rows), 1);
  EXPECT_EQ(Cells(rows), (std::vector<std::string>{"a", "b", "c"}));
  // This second job object is never started; it only shows what total would be counted for the
  // same rows.
  TSortThread counted;
  counted.SetItems(&rows);
  EXPECT_EQ(counted.GetTotal(), 0);  // the progress counts checked rows only
}

TEST(SortJob, UnloadedRowsAreLoadedOnTheWorker) {
  TRowInfoList rows = RowsOf({"", "", ""});
  for (TRowInformation& row : rows.Rows) row.Loaded = false;
  const std::vector<std::string> texts = {"b", "c", "a"};
  std::atomic<int> loads{0};
  std::atomic<bool> onWorker{true};
  // The text is looked up by ItemNo and not by position, because the sort may have moved a row
  // before it is loaded. Item 1 gets "b", 2 gets "c" and 3 gets "a".
  auto load = [&](int row) {
    // Once a single load has come from the interface thread the flag stays false, whatever later
    // loads do.
    onWorker = onWorker && QThread::currentThread() != QCoreApplication::instance()->thread();
    ++loads;
    rows.Rows[row].Values[1].Text = texts[rows.Rows[row].ItemNo - 1];
    rows.Rows[row].Loaded = true;
  };
  ASSERT_EQ(RunSortJob(1, gyBiaoTi, 1, load, rows), 1);
  EXPECT_EQ(Cells(rows), (std::vector<std::string>{"a", "b", "c"}));
  // Each row is loaded once, however often it is compared.
  EXPECT_EQ(loads, 3);
  EXPECT_TRUE(onWorker);
}

// A loader that holds the worker at its first load until the test lets it go, so that the dialog
// can be acted on while the job surely runs.
struct HeldLoader {
  // It starts at 0, so the first acquire blocks until the test calls release.
  std::binary_semaphore Release{0};
  std::atomic<int> Loads{0};
  void operator()(TRowInfoList& rows, int row) {
    // The counter's old value is tested, so only the first load waits and a single release is
    // enough for the whole job.
    if (Loads++ == 0) Release.acquire();
    rows.Rows[row].Loaded = true;
  }
};

TEST(ProgressDialog, ClosingWhileTheJobRunsIsRefused) {
  TRowInfoList rows = RowsOf({"b", "a"});
  for (TRowInformation& row : rows.Rows) row.Loaded = false;
  HeldLoader held;
  TMessageRecorder boxes;
  bool visibleAfterClose = false;
  JobHook hook([&](TfrmProcessing& form) {
    // The worker is held at this point, so the close surely meets a running job. The visibility is
    // read before the release, because the dialog may go as soon as the job ends.
    form.close();
    visibleAfterClose = form.isVisible();
    held.Release.release();
  });
  // A lambda passes held by reference, since its semaphore makes it impossible to copy, and adds
  // the rows that its call needs.
  EXPECT_EQ(RunSortJob(1, gyBiaoTi, 1, [&](int row) { held(rows, row); }, rows), 1);
  EXPECT_TRUE(visibleAfterClose);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("系统排行。请等待工作完成或者单击“取消”终止。"));
  EXPECT_EQ(boxes.Boxes[0].Kind, mtWarning);
}

TEST(ProgressDialog, CancelAskedAndConfirmedEndsTheJobWithTwo) {
  struct Case {
    int answer;
    int result;
  };
  for (const Case c : {Case{mrNo, 1}, Case{mrYes, 2}}) {
    std::vector<std::string> cells;
    // The numbers run from 1000 down to 801, so the rows are not in order yet and the sort has
    // work to do.
    for (int i = 0; i < 200; ++i) cells.push_back(std::to_string(1000 - i));
    TRowInfoList rows = RowsOf(cells);
    for (TRowInformation& row : rows.Rows) row.Loaded = false;
    HeldLoader held;
    TMessageRecorder boxes;
    // The recorder gives this answer to the question, so the click in the hook needs no user.
    boxes.Answers = {c.answer};
    JobHook hook([&](TfrmProcessing& form) {
      // The question is asked and answered within the click. The worker is released only after
      // that, so with mrYes the cancel is in place before the first load ends.
      form.btnCancel->click();
      held.Release.release();
    });
    EXPECT_EQ(RunSortJob(1, gyBiaoTi, 1, [&](int row) { held(rows, row); }, rows), c.result) << c.answer;
    ASSERT_FALSE(boxes.Boxes.empty());
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("您确定要终止正在进行的工作吗？"));
    // Cancelled or not, every row is still there once.
    std::vector<std::string> after = Cells(rows);
    std::sort(after.begin(), after.end());
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(after, cells);
  }
}

// Saving checked rows of the sample archive.
class SaveJob : public app_test::SampleCatalogue {
 protected:
  // The sample's first articles as rows, the first `checked` of them checked.
  TRowInfoList ArticleRows(int count, int checked) {
    TRowInfoList rows;
    rows.Kind = asArticle;
    for (int n = 0; n < count; ++n) {
      TRowInformation row;
      row.GroupId = InstalledGroups.Items.front().Header.GroupId;
      // The item numbers repeat after 100, so a list of 2000 rows needs only the first hundred
      // articles.
      row.ItemNo = n % 100;
      row.Checked = n < checked;
      rows.Rows.push_back(row);
    }
    rows.Count = count;
    return rows;
  }
  static std::string Summary(int32_t item) {
    // LoadShownItem is given a kind and an item number but no group, so the group is made the
    // current one first.
    SetCurrentGroup(InstalledGroups.Items.front().Header.GroupId);
    TShownItem shown;
    EXPECT_TRUE(LoadShownItem(asArticle, item, nullptr, shown));
    std::string text;
    // The expected text comes from SummaryToText, so the test checks how the job puts summaries
    // together and not their wording.
    SummaryToText(asArticle, shown.Summary, text);
    return text;
  }
  static std::string FileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // Sets a missing file apart from an empty one, which would give an empty string.
    if (!file.open(QIODevice::ReadOnly)) return "<none>";
    return file.readAll().toStdString();
  }
};

TEST_F(SaveJob, TextWithoutContentHoldsSummariesAndRules) {
  SystemParam.BatchContent = 0;
  fixtures::TScratchFolder folder;
  const std::string path = folder.Path() + "out/batch.txt";  // the folder is made
  TRowInfoList rows = ArticleRows(3, 2);
  // The gap at row 1 shows that the job goes by the check marks and not by the first rows.
  rows.Rows[1].Checked = false;  // rows 0 and 2 are saved
  rows.Rows[2].Checked = true;
  ASSERT_EQ(RunCopyJob(path, kSaveText, nullptr, rows), 1);
  // Each saved item is its summary, a line end and a line of 80 dashes, and the last item gets the
  // dashes too.
  const std::string rule = std::string(80, '-') + "\r\n";
  const std::string expected = Summary(0) + "\r\n" + rule + Summary(2) + "\r\n" + rule;
  // With an empty summary the comparison below could pass without any article text in the file.
  EXPECT_FALSE(Summary(0).empty());
  EXPECT_EQ(FileBytes(path), expected);
}

TEST_F(SaveJob, CancelledSaveLeavesTheEarlierFile) {
  fixtures::TScratchFolder folder;
  const std::string path = folder.Path() + "batch.txt";
  {
    // The file is closed at the end of this block, so its bytes are on disk before the job starts.
    QFile earlier(QString::fromStdString(path));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
  }
  // No loader holds the worker here; the many rows keep the job busy long enough for the click to
  // reach it.
  TRowInfoList rows = ArticleRows(2000, 2000);
  TMessageRecorder boxes;
  boxes.Answers = {mrYes};
  JobHook hook([](TfrmProcessing& form) { form.btnCancel->click(); });
  EXPECT_EQ(RunCopyJob(path, kSaveText, nullptr, rows), 2);
  // A cancelled job must leave neither a partial text nor an empty file in place of the old one.
  EXPECT_EQ(FileBytes(path), "earlier");
}

TEST_F(SaveJob, AFileThatCannotBeMadeEndsTheJobWithTwo) {
  fixtures::TScratchFolder folder;
  // An ordinary file stands where the path needs a folder, so the target cannot be created
  // whatever rights the user running the test has.
  const std::string blocker = folder.Path() + "file";
  {
    QFile file(QString::fromStdString(blocker));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  TRowInfoList rows = ArticleRows(2, 2);
  EXPECT_EQ(RunCopyJob(blocker + "/inside.txt", kSaveText, nullptr, rows), 2);
}

TEST_F(SaveJob, CharacterCountSumsTheKindsCountsAndIsZeroWhenCancelled) {
  TItemIndexList items;
  AddItemIndex(items, InstalledGroups.Items.front().Header.GroupId, nullptr);
  // The list of items and the total on the next line are separate fields and have to agree, here
  // at three.
  items.Items[0].Kinds[asArticle] = {0, 1, 2};
  items.Totals[asArticle] = 3;
  // Starting both at -1 makes a result that is never written show up as a failure.
  int32_t total = -1;
  int32_t count = -1;
  ASSERT_EQ(RunSizeJob(asArticle, &items, total, count), 1);
  EXPECT_EQ(count, 3);
  EXPECT_GT(total, 0);

  TMessageRecorder boxes;
  boxes.Answers = {mrYes};
  JobHook hook([](TfrmProcessing& form) { form.btnCancel->click(); });
  // The same article 20000 times makes the job long enough to be cancelled while it runs.
  items.Items[0].Kinds[asArticle].assign(20000, 0);
  items.Totals[asArticle] = 20000;
  EXPECT_EQ(RunSizeJob(asArticle, &items, total, count), 2);
  // A cancelled count gives 0 and not the sum reached so far; the value from the first run must
  // not remain either.
  EXPECT_EQ(total, 0);
}

TEST_F(SaveJob, PaintingTheWindowWhileASortRunsReadsNoRow) {
  // Set before the window is built, so that its list has a column for the item sorted below.
  CatalogueItems = {gyBiaoTi, gyRiQi};
  TfrmMain window;
  window.resize(1000, 700);
  window.show();
  ASSERT_GT(window.List->ListRows.Count, 1);
  // With every row unloaded and its values gone, any painting that reads a row would have to call
  // the loader and be counted.
  for (TRowInformation& row : window.List->ListRows.Rows) {
    row.Loaded = false;
    row.Values.clear();
  }
  std::atomic<int> interfaceLoads{0};
  std::atomic<int> workerLoads{0};
  std::binary_semaphore release{0};
  // Loads are counted by thread. The first one on the worker waits, so the painting in the hook
  // happens in the middle of the sort.
  window.List->OnRowLoad = [&](int) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
      ++interfaceLoads;
    else if (workerLoads++ == 0)
      release.acquire();
  };
  JobHook hook([&](TfrmProcessing&) {
    // grab paints the widget at once, without waiting for a paint event. All painting has to come
    // before the release, while the worker is still held.
    window.List->sgListView->viewport()->grab();
    window.tvRiQiArticle->viewport()->grab();
    QCoreApplication::processEvents();
    release.release();
  });
  ASSERT_GT(window.List->ColumnOfItem(gyBiaoTi), 0);
  window.List->SortListRows(window.List->ColumnOfItem(gyBiaoTi), gyBiaoTi, true);
  EXPECT_EQ(interfaceLoads, 0);
  // Shows that the sort did load rows through this function; otherwise the 0 above would prove
  // nothing.
  EXPECT_GT(workerLoads, 0);
  // The flag must be cleared again by the time the call returns.
  EXPECT_FALSE(window.List->JobRunning);
}

}  // namespace
