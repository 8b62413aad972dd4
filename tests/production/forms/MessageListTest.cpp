// The message list of a job: rows numbered from 1, live rows while a worker adds messages, the
// worker's own handlers kept and given back, and the list saved as text.
#include "production/forms/MessageList.h"

#include "platform/GbkText.h"
#include "support/GroupFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>

#include <semaphore>

namespace {

using platform::Gbk;
using platform::ToQString;

// Adds one message each time the test lets it go; ends after `count` of them.
class TMessagingWorker : public TTORVAThread {
 public:
  explicit TMessagingWorker(int count) : count_(count) {}
  std::counting_semaphore<16> Next{0};

 protected:
  void Execute() override {
    for (int i = 0; i < count_; ++i) {
      Next.acquire();
      AddMessage("late " + std::to_string(i + 1));
    }
    Next.acquire();  // the end, when the test says so
  }

 private:
  int count_;
};

// Runs the event loop until done() holds (or a generous limit passes).
template <typename Done>
bool PumpUntil(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

std::string Cell(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? platform::FromQString(item->text()) : std::string("<none>");
}

TEST(MessageList, NewMessagesAppearWhileTheWindowIsOpenAndTheJobStillHearsThem) {
  TTextStrList messages = {"one", "two", "three"};
  auto* worker = new TMessagingWorker(2);
  worker->Messages = &messages;
  int jobHeard = 0;
  int jobFinished = 0;
  worker->OnMessage = [&](TTORVAThread*, TTextStrList&) { ++jobHeard; };
  worker->OnTerminate = [&](TTORVAThread*) { ++jobFinished; };
  worker->start();
  {
    TfrmErrorMessages form;
    form.Watch(worker);
    form.show();
    QTableWidget* grid = form.sgMessages;
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(Cell(grid, 0, 0), Gbk(" 序号"));
    EXPECT_EQ(Cell(grid, 0, 1), Gbk(" 信息内容"));
    EXPECT_EQ(Cell(grid, 3, 0), " 3");
    EXPECT_EQ(Cell(grid, 3, 1), " three");
    worker->Next.release(2);
    ASSERT_TRUE(PumpUntil([&] { return grid->rowCount() == 6; }));
    EXPECT_EQ(Cell(grid, 4, 0), " 4");
    EXPECT_EQ(Cell(grid, 5, 0), " 5");
    EXPECT_EQ(Cell(grid, 5, 1), " late 2");
    EXPECT_EQ(grid->currentRow(), 5);
    EXPECT_EQ(jobHeard, 2);

    worker->Next.release();
    ASSERT_TRUE(PumpUntil([&] { return jobFinished > 0; }));
  }
  // Closing after the worker ended touches no hook of it.
  QCoreApplication::processEvents();
  EXPECT_EQ(jobFinished, 1);
}

TEST(MessageList, ClosingBeforeTheWorkerEndsGivesItsHandlersBack) {
  TTextStrList messages;
  auto* worker = new TMessagingWorker(1);
  worker->Messages = &messages;
  int jobHeard = 0;
  int jobFinished = 0;
  worker->OnMessage = [&](TTORVAThread*, TTextStrList&) { ++jobHeard; };
  worker->OnTerminate = [&](TTORVAThread*) { ++jobFinished; };
  worker->start();
  {
    TfrmErrorMessages form;
    form.Watch(worker);
    form.show();
    EXPECT_EQ(form.sgMessages->rowCount(), 1);
  }
  worker->Next.release(2);
  ASSERT_TRUE(PumpUntil([&] { return jobFinished > 0; }));
  EXPECT_EQ(jobHeard, 1);
  EXPECT_EQ(messages.size(), 1u);
}

TEST(MessageList, AListIsSavedOneMessageALine) {
  struct Case {
    TTextStrList messages;
    const char* bytes;
  };
  const Case cases[] = {{{}, ""}, {{"a", "b c"}, "a\r\nb c\r\n"}};
  fixtures::TScratchFolder folder;
  for (const Case& c : cases) {
    TfrmErrorMessages form;
    form.ShowList(&c.messages);
    form.show();
    EXPECT_EQ(form.sgMessages->rowCount(), static_cast<int>(c.messages.size()) + 1);
    const std::string path = folder.Path() + "Messages.txt";
    ASSERT_TRUE(form.SaveMessages(path));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), c.bytes);
  }
}

}  // namespace
