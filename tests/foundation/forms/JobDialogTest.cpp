// The run every job dialog shares: the controls a run switches and gives back, the time shown in
// the display script, 终止 asking first, closing refused while the worker runs.
#include "foundation/forms/JobDialog.h"

#include "foundation/Chinese.h"
#include "foundation/TorvaThread.h"
#include "platform/GbkText.h"
#include "support/GlobalsGuard.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

using platform::Gbk;
using platform::ToQString;

namespace {

// Works until it is asked to stop.
class TWaitingWorker : public TTORVAThread {
 protected:
  void Execute() override {
    while (!Terminated()) msleep(5);
  }
};

class TSampleJobDialog : public TJobDialog {
 public:
  TSampleJobDialog() : TJobDialog(nullptr) {
    gbProgress->setEnabled(false);
    btnBreak->setEnabled(false);
    SetJobControls({gbParams, gbProgress, edtSeconds, btnStart, btnBreak, btnCancel, btnHelp, btnMessages});
  }

  void Start() { StartJob(new TWaitingWorker, Messages); }

  QGroupBox* gbParams = new QGroupBox(this);
  QGroupBox* gbProgress = new QGroupBox(this);
  QLineEdit* edtSeconds = new QLineEdit(gbProgress);
  QPushButton* btnStart = new QPushButton(this);
  QPushButton* btnBreak = new QPushButton(this);
  QPushButton* btnCancel = new QPushButton(this);
  QPushButton* btnHelp = new QPushButton(this);
  QPushButton* btnMessages = new QPushButton(this);
  TTextStrList Messages{"left from the last run"};
  int Finished = 0;
  bool TagClearedAtEnd = false;

 protected:
  std::string BreakQuestion() const override { return "stop?"; }
  std::string BusyCloseText() const override { return "still running"; }
  void JobFinished(TTORVAThread*) override {
    ++Finished;
    TagClearedAtEnd = Tag == nullptr;
  }
};

void ExpectRunning(const TSampleJobDialog& form, bool running) {
  EXPECT_EQ(form.gbParams->isEnabled(), !running);
  EXPECT_EQ(form.gbProgress->isEnabled(), running);
  EXPECT_EQ(form.btnStart->isEnabled(), !running);
  EXPECT_EQ(form.btnCancel->isEnabled(), !running);
  EXPECT_EQ(form.btnBreak->isEnabled(), running);
  EXPECT_EQ(form.tmTimer->isActive(), running);
}

TEST(JobDialog, ARunSwitchesTheControlsAndTheEndGivesThemBack) {
  TGlobalsGuard globals;
  TMessageRecorder boxes;
  boxes.Answers = {mrNo, mrYes};
  TSampleJobDialog form;
  form.show();
  form.Start();
  ASSERT_NE(form.Tag, nullptr);
  ExpectRunning(form, true);
  EXPECT_TRUE(form.Messages.empty()) << "a run starts with an empty message list";

  // No: the worker goes on; yes: it is asked to stop and 终止 goes off at once.
  form.btnBreak->click();
  EXPECT_NE(form.Tag, nullptr);
  EXPECT_TRUE(form.btnBreak->isEnabled());
  form.btnBreak->click();
  EXPECT_FALSE(form.btnBreak->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Tag; }, 20000));
  ASSERT_EQ(boxes.Boxes.size(), 2u);
  EXPECT_EQ(boxes.Boxes[0].Text, "stop?");
  ExpectRunning(form, false);
  EXPECT_EQ(form.Finished, 1);
  EXPECT_TRUE(form.TagClearedAtEnd);
}

TEST(JobDialog, ClosingIsRefusedWhileTheWorkerRunsAndLeavesWithTwoAfter) {
  TMessageRecorder boxes;
  TSampleJobDialog form;
  form.show();
  TWaitingWorker worker;  // never started: stands for a running one
  form.Tag = &worker;
  EXPECT_FALSE(form.close());
  form.btnCancel->click();
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(boxes.Boxes.size(), 2u);
  EXPECT_EQ(boxes.Boxes[1].Text, "still running");
  form.Tag = nullptr;
  form.btnCancel->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), TJobDialog::kResultClosed);
}

// The time counts from zero in the display script, as the form's other texts are shown.
TEST(JobDialog, TheTimeTakenIsShownInTheDisplayScript) {
  TGlobalsGuard globals;
  WordPairs.Assign({{2, Gbk("时"), Gbk("時")}});
  CurrentScript = csTraditional;
  TMessageRecorder boxes;
  TSampleJobDialog form;
  form.Seconds = 99;
  form.Start();
  EXPECT_EQ(form.edtSeconds->text(), ToQString(Gbk("00時00分00秒")));
  form.btnBreak->click();  // answered yes by default
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Tag; }, 20000));
}

}  // namespace
