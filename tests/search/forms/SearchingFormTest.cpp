// The progress window of a search: it runs the worker, follows its progress, stops it after
// asking, refuses to close while it runs, and hands the worker to the done callback once.
#include "search/forms/SearchingForm.h"
#include "search/groups/SearchGroups.h"

#include "platform/GbkText.h"
#include "search/SeleLogic.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using platform::Gbk;
using platform::ToQString;
using namespace searchtest;

namespace {

// What the done callback saw.
struct TDone {
  int Calls = 0;
  uint8_t Status = 255;
  std::string Hits;
  bool HadSearch = false;
  // Owned here once Recorder has taken it from the thread. The destructor frees it, also when a
  // failed assertion ends the test early.
  TIndexTreeNode* Node = nullptr;
  ~TDone() { FreeTreeNodes(Node); }
};

// Describes the hits before taking the node, since taking it removes it from the thread. The
// recorder keeps a reference to `done`, which must therefore outlive the search.
TSearchDone Recorder(TDone& done) {
  return [&done](TSearchThread* thread) {
    ++done.Calls;
    done.Status = thread->Status;
    done.HadSearch = thread->Search() != nullptr;
    done.Hits = DescribeHits(thread->ResultNode(), RuleGroups(), asArticle);
    done.Node = thread->TakeResultNode();
  };
}

// A search over both groups, one condition each: the first progress report comes after the first
// group.
std::unique_ptr<TSearchList> WordCountSearch() {
  // The wide range gives ten hits in the first group and five in the second, so the hit strings
  // below show how far a search got.
  return MakeSearch(asArticle, {Condition(loAnd, kZiShu, "0~1000")});
}

// The number before the colon is the group: a search stopped after the first group has no entry
// starting with 1.
const char* const kFirstGroupHits = "0:0=1 0:1=1 0:2=1 0:3=1 0:4=1 0:5=1 0:6=1 0:7=1 0:8=1 0:9=1";
const char* const kBothGroupsHits =
    "0:0=1 0:1=1 0:2=1 0:3=1 0:4=1 0:5=1 0:6=1 0:7=1 0:8=1 0:9=1 1:0=1 1:1=1 1:2=1 1:3=1 1:4=1";

class SearchingForm : public RuleGroupsTest {
 protected:
  // Runs the search behind the form; at the first progress report `step` acts on the form (the
  // worker waits meanwhile).
  int Run(TfrmSearching& form, std::unique_ptr<TSearchList> search, TDone& done,
          std::function<void()> step) {
    // The step runs once, at the first value above 0. The flag is set before the step is called,
    // because a step that opens a box or processes events could let a further report in.
    bool stepped = false;
    QObject::connect(form.pbProgress, &QProgressBar::valueChanged, &form, [&](int value) {
      if (value <= 0 || stepped) return;
      stepped = true;
      // An empty std::function would throw when called.
      if (step) step();
    });
    // Should anything hang, the worker is stopped.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Tag is the running worker and is null once the search has ended, hence the check.
    QObject::connect(&watchdog, &QTimer::timeout, [&form] {
      if (form.Tag) form.Tag->Cancel();
    });
    watchdog.start(30000);
    const int result = form.Run(std::move(search), nullptr, Recorder(done));
    // A single-shot timer is inactive once it has fired, so an active one proves that the search
    // was not cancelled from here.
    EXPECT_TRUE(watchdog.isActive()) << "the search did not end by itself";
    // Objects given to deleteLater go only when their deferred delete event is handled. No event
    // loop runs in the test after this point, so those events are delivered by hand while the form
    // still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
  }
};

TEST_F(SearchingForm, IsBuiltAsTheProgramShowsIt) {
  TfrmSearching form(nullptr);
  EXPECT_EQ(form.windowTitle(), ToQString(Gbk("正在检索……")));
  EXPECT_EQ(form.findChild<QProgressBar*>("pbProgress"), form.pbProgress);
  EXPECT_EQ(form.pbProgress->toolTip(), ToQString(Gbk("检索进度")));
  EXPECT_EQ(form.findChild<QPushButton*>("btnStopSearch"), form.btnStopSearch);
  EXPECT_EQ(form.btnStopSearch->text(), ToQString(Gbk("&K终止")));
  EXPECT_EQ(form.btnStopSearch->toolTip(), ToQString(Gbk("终止正在进行的检索")));
  EXPECT_EQ(form.tmCloseWindow->interval(), 1000);
  EXPECT_FALSE(form.tmCloseWindow->isActive());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(SearchingForm, AStopAskedAndConfirmedHandsOverWhatWasFoundOnce) {
  TMessageRecorder boxes;
  boxes.Answers = {mrYes};
  TfrmSearching form(nullptr);
  TDone done;
  // The click falls into the first progress report, while the worker waits. The stop therefore
  // always comes after exactly one group, which makes the hits predictable.
  Run(form, WordCountSearch(), done, [&form] { QTest::mouseClick(form.btnStopSearch, Qt::LeftButton); });
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("您确定要终止本次检索吗？"));
  EXPECT_EQ(boxes.Boxes[0].Kind, mtConfirmation);
  EXPECT_EQ(boxes.Boxes[0].Buttons, mbYes | mbNo);
  // A stopped search still reports through the callback, and only once.
  EXPECT_EQ(done.Calls, 1);
  EXPECT_EQ(done.Status, TTORVAThread::tsCancelled);
  EXPECT_EQ(done.Hits, kFirstGroupHits) << "the group searched before the stop";
  EXPECT_TRUE(done.HadSearch);
  ASSERT_TRUE(done.Node);
  EXPECT_EQ(done.Node->Search->Kind, asArticle);
  EXPECT_FALSE(form.isVisible());
  // After a confirmed stop the button stays disabled; the next test shows that it is enabled again
  // after No.
  EXPECT_FALSE(form.btnStopSearch->isEnabled());
  EXPECT_FALSE(form.Tag);
}

TEST_F(SearchingForm, AStopNotConfirmedLetsTheSearchEnd) {
  TMessageRecorder boxes;
  boxes.Answers = {mrNo};
  TfrmSearching form(nullptr);
  TDone done;
  // Noted inside the step, because by the time Run returns the search is over.
  bool enabledAfterNo = false;
  Run(form, WordCountSearch(), done, [&] {
    QTest::mouseClick(form.btnStopSearch, Qt::LeftButton);
    enabledAfterNo = form.btnStopSearch->isEnabled();
  });
  EXPECT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(enabledAfterNo);
  EXPECT_EQ(done.Calls, 1);
  EXPECT_EQ(done.Status, TTORVAThread::tsNormal);
  EXPECT_EQ(done.Hits, kBothGroupsHits);
}

TEST_F(SearchingForm, RefusesToCloseWhileTheSearchRuns) {
  TMessageRecorder boxes;
  TfrmSearching form(nullptr);
  TDone done;
  bool visibleAfterClose = false;
  Run(form, WordCountSearch(), done, [&] {
    form.close();
    QTest::keyClick(&form, Qt::Key_Escape);
    visibleAfterClose = form.isVisible();
  });
  // One box for close() and one for Escape: both ways of closing are refused with the same
  // message.
  ASSERT_EQ(boxes.Boxes.size(), 2u);
  for (const TMessageBoxRecord& box : boxes.Boxes) {
    EXPECT_EQ(box.Text, Gbk("正在进行检索时不能关闭本窗口，请等待检索完成或先终止检索。"));
    EXPECT_EQ(box.Kind, mtError);
    EXPECT_EQ(box.Buttons, mbOK);
  }
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_EQ(done.Calls, 1);
  EXPECT_EQ(done.Hits, kBothGroupsHits);
  EXPECT_FALSE(form.isVisible()) << "the window closes once the search has ended";
}

TEST_F(SearchingForm, NothingFoundLeavesTheSearchToTheCallback) {
  TfrmSearching form(nullptr);
  bool called = false;
  form.Run(MakeSearch(asArticle, {Condition(loAnd, kZuoZhe, Gbk("王五"))}), nullptr, [&](TSearchThread* thread) {
    called = true;
    // No hits means no result node at all, rather than an empty one.
    EXPECT_EQ(thread->ResultNode(), nullptr);
    EXPECT_EQ(SearchMatchTotal(thread), 0);
    // The callback can take the search out of the thread and own it, for example to let the user
    // change it.
    std::unique_ptr<TSearchList> search = thread->TakeSearch();
    // A failed ASSERT leaves only this lambda; the test body goes on after Run.
    ASSERT_TRUE(search);
    EXPECT_EQ(search->Conditions.size(), 1u);
  });
  EXPECT_TRUE(called);
}

TEST_F(SearchingForm, StartSearchRunsModallyWithinAScope) {
  // The result of this first search becomes the scope of the second one.
  auto first = MakeSearch(asArticle, {Condition(loAnd, kZuoZhe, Gbk("张三+李四"))});
  TIndexTreeNode* scope = RunToEnd(first);
  ASSERT_TRUE(scope);
  int calls = 0;
  // Starts at -1, so a callback that never ran cannot pass for a total.
  int32_t total = -1;
  // Returns after the search has ended and the callback has run, so the counters can be checked
  // straight away.
  StartSearch(MakeSearch(asArticle, {Condition(loAnd, kBanHao, "3~4")}), scope, [&](TSearchThread* thread) {
    ++calls;
    total = SearchMatchTotal(thread);
    EXPECT_EQ(DescribeHits(thread->ResultNode(), RuleGroups(), asArticle), "0:3=4");
  });
  // This test does without the fixture's Run, so it delivers the deferred deletes itself.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(total, 4);
  // StartSearch leaves the scope node with the caller, who frees it after the search.
  FreeTreeNodes(scope);
}

}  // namespace
