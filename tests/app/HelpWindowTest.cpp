// The help the program carries and its window: a topic for every topic a window opens, the history
// with its back and forward menus, the previous and next topic of the contents, links, printing,
// the topic chooser,
// and the interface thread's reader put back however the window goes, while a worker reads through
// its own.
#include "app/Helper.h"

#include "app/RunModal.h"
#include "dataaccess/StartupConfig.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"
#include "render/forms/PrintDialog.h"
#include "render/forms/PrintPrinter.h"
#include "render/forms/Viewor.h"

#include "support/DataGlobalsGuard.h"
#include "support/InstalledArticleGroup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <thread>

using platform::FormText;
using platform::Gbk;

namespace {

// Keys are GBK bytes, so failure messages pass them through a QString and print them as UTF-8.
QString Utf8Of(const std::string& gbk) { return platform::ToQString(gbk); }

// Gathers the key of each row in HelpTopicTable, adds the main window's own, and follows each key
// from its index to its loaded text. A successful load is not enough: section 1 must also hold
// something, or a window would open on an empty page.
TEST(HelpData, HasATopicWithContentForEveryTopicThatAWindowOpens) {
  TDataHelp help;
  help.Open("/program");
  // Damage holds the text of what went wrong in opening. Stopping here gives that reason instead
  // of a failure for each key.
  ASSERT_TRUE(help.Damage.empty()) << platform::ToQString(help.Damage).toStdString();
  std::vector<std::string> keys;
  for (const THelpTopicName& row : HelpTopicTable) keys.push_back(HelpTopicKey(row.Topic));
  keys.push_back(Gbk("信息浏览"));  // the main window's topic unless the edition names another
  for (const std::string& key : keys) {
    const int32_t topic = help.IndexOfTopic(key);
    // A negative index means the key is unknown. The assertion ends the test before such an index
    // reaches LoadArticleContent.
    ASSERT_GE(topic, 0) << Utf8Of(key).toStdString();
    TContentSections sections;
    EXPECT_TRUE(help.LoadArticleContent(topic, sections, nullptr)) << Utf8Of(key).toStdString();
    EXPECT_FALSE(sections[1].empty()) << Utf8Of(key).toStdString();
  }
}

// guard_ is a member, so it is built before the test body and outlives each window that is local
// to that body.
class HelpWindowTest : public ::testing::Test {
 protected:
  TDataGlobalsGuard guard_;

  // Looks the key up through the window's own reader, so the tests do not depend on topic numbers.
  // An unknown key gives a negative index.
  static int32_t Topic(TfrmTORVAHelp& window, const char* key) { return window.Help().IndexOfTopic(Gbk(key)); }
  // Returns the texts from top to bottom with their & mnemonics, so a comparison checks order and
  // numbering together.
  static QStringList Captions(QMenu* menu) {
    QStringList captions;
    for (QAction* item : menu->actions()) captions << item->text();
    return captions;
  }
};

// Visits A, B and C, which leaves the position at 2. The back menu counts outward from there, so B
// is entry 0 and A is entry 1, and nothing lies ahead.
TEST_F(HelpWindowTest, BackMenuKeepsTheHistoryAndOffersWhatFollowsForward) {
  TfrmTORVAHelp window(nullptr);
  const int32_t a = Topic(window, "打印输出"), b = Topic(window, "打印预览"), c = Topic(window, "图表浏览");
  for (int32_t topic : {a, b, c}) window.ShowTopic(topic);
  EXPECT_EQ(Captions(window.pmBackward), (QStringList{"&0" + FormText("打印预览"), "&1" + FormText("打印输出")}));
  EXPECT_TRUE(window.pmForward->actions().isEmpty());
  EXPECT_FALSE(window.btnForward->isEnabled());

  // Entry 1 goes back two visits in one step, from position 2 to 0. The history keeps all three
  // visits and just the position moves, so B and C now appear in the forward menu, nearest first.
  window.pmBackward->actions()[1]->trigger();  // back to A
  ASSERT_EQ(window.History.size(), 3u);
  EXPECT_EQ(window.History[0].Topic, a);
  EXPECT_EQ(window.History[2].Topic, c);
  EXPECT_EQ(window.HistoryPosition, 0);
  EXPECT_EQ(window.CurrentTopic, a);
  EXPECT_EQ(Captions(window.pmForward), (QStringList{"&0" + FormText("打印预览"), "&1" + FormText("图表浏览")}));
  // Forward entries take Shift+Alt with their digit and backward entries take Alt alone, so the
  // two menus do not compete for the same keys.
  EXPECT_EQ(window.miForward->actions()[0]->shortcut(), QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_0));
  // The tip quotes the caption of the nearest forward entry as it stands in the menu, including
  // its &0.
  EXPECT_EQ(window.btnForward->toolTip(), FormText("前进到“") + "&0" + FormText("打印预览”"));
  EXPECT_FALSE(window.btnBackward->isEnabled());

  // One step forward moves the position from 0 to 1, which is B, without appending to the history.
  window.btnForward->click();
  EXPECT_EQ(window.CurrentTopic, b);
  EXPECT_EQ(window.History.size(), 3u) << "a visited topic is not added again";
}

// Of twelve visits, eleven lie behind the current one, but each back menu stops at ten, one for
// each digit from 0 to 9. The oldest visit stays in History without a menu entry.
TEST_F(HelpWindowTest, BackMenuListsTheTenNearestVisits) {
  TfrmTORVAHelp window(nullptr);
  for (int32_t topic = 0; topic < 12; ++topic) window.ShowTopic(topic);
  EXPECT_EQ(window.History.size(), 12u);
  EXPECT_EQ(window.pmBackward->actions().size(), 10);
  EXPECT_EQ(window.miBackward->actions().size(), 10);
  EXPECT_EQ(window.miBackward->actions()[9]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_9));
}

TEST_F(HelpWindowTest, NeighboursFollowTheContents) {
  TfrmTORVAHelp window(nullptr);
  // The first topic of a chapter has no previous sibling: its chapter's own topic comes before it.
  window.ShowTopic(Topic(window, "检索条件"));
  EXPECT_EQ(window.PreviousTopic, Topic(window, "检索"));
  EXPECT_EQ(window.NextTopic, Topic(window, "列表项目"));
  // One step forward and two back: 列表项目, then 检索条件 again, then the chapter's own topic 检索.
  window.btnNextTopic->click();
  EXPECT_EQ(window.CurrentTopic, Topic(window, "列表项目"));
  window.btnPrevTopic->click();
  window.btnPrevTopic->click();
  EXPECT_EQ(window.CurrentTopic, Topic(window, "检索"));
  // The very first topic has nothing before it.
  window.ShowTopic(0);
  // -1 stands for no neighbour, and the button's state follows it.
  EXPECT_EQ(window.PreviousTopic, -1);
  EXPECT_FALSE(window.btnPrevTopic->isEnabled());
  EXPECT_TRUE(window.btnNextTopic->isEnabled());
}

// The failed lookup is passed on as the start topic. The window must still open and close
// normally, with no current topic, no visit recorded and nothing to print.
TEST_F(HelpWindowTest, AnUnknownKeyOpensOnNothing) {
  TfrmTORVAHelp window(nullptr);
  window.StartTopic = window.Help().IndexOfTopic(Gbk("没有这个主题"));
  // runModal blocks until the window closes, so the click is queued first and delivered by the
  // modal event loop.
  QTimer::singleShot(0, &window, [&window] { window.btnClose->click(); });
  EXPECT_EQ(runModal(&window), 1);
  EXPECT_EQ(window.CurrentTopic, -1);
  EXPECT_TRUE(window.History.empty());
  EXPECT_FALSE(window.btnPrint->isEnabled());
}

TEST_F(HelpWindowTest, LinksOpenTheirTopics) {
  TfrmTORVAHelp window(nullptr);
  window.show();
  QCoreApplication::processEvents();
  window.ShowTopic(Topic(window, "系统启动"));
  const TFocusList& zones = window.viewer->GetFocusList();
  // Kind 2 marks the zones that are links. The handler takes a position in the zone list, which is
  // why the iterator is turned into an index.
  const auto link = std::find_if(zones.begin(), zones.end(), [](const TFocus& z) { return z.Kind == 2; });
  ASSERT_NE(link, zones.end());
  window.viewer->OnFocusDblClick(*window.viewer, static_cast<int>(link - zones.begin()));
  EXPECT_EQ(window.CurrentTopic, Topic(window, "信息浏览"));
}

TEST_F(HelpWindowTest, PrintsTheShownTopicThroughThePrintEngine) {
  QTemporaryDir folder;
  // The printer is a shared object taken by reference, so its file name is cleared at the end;
  // otherwise later printing would aim at a folder that is gone.
  QPrinter& printer = ProgramPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = folder.filePath("topic.pdf");
  printer.setOutputFileName(pdf);
  TfrmTORVAHelp window(nullptr);
  window.ShowTopic(Topic(window, "打印输出"));
  // The click on btnPrint runs a modal print dialog, so the click that starts printing must be
  // queued beforehand.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<TfrmPrintDlg*>(QApplication::activeModalWidget())) dialog->btnStartPrint->click();
  });
  window.btnPrint->click();
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  printer.setOutputFileName(QString());
}

TEST_F(HelpWindowTest, TopicChooserFindsByBeginningOrPinyinInitials) {
  TDataHelp help;
  help.Open("/program");
  TfrmHelpTopic chooser(nullptr, help);
  chooser.SelectTopic(help.IndexOfTopic(Gbk("打印预览")));
  EXPECT_EQ(chooser.ChosenTopic(), help.IndexOfTopic(Gbk("打印预览")));
  chooser.pcHelpTopic->setCurrentWidget(chooser.tsTopicTree);
  // 系统帮助 (the root, xtbz) comes before 系统启动 (xtqd).
  QTest::keyClicks(chooser.edtNodeName, "xt");
  EXPECT_EQ(chooser.tvHelpTopic->currentItem()->text(0), FormText("系统帮助"));
  // The root is found by its initials but is no topic that can be chosen, so there is no chosen
  // topic and OK stays disabled.
  EXPECT_EQ(chooser.ChosenTopic(), -1);
  EXPECT_FALSE(chooser.btnOKay->isEnabled());
  // The third letter narrows xt to xtq, which rules out xtbz and leaves 系统启动.
  QTest::keyClick(chooser.edtNodeName, 'q');
  EXPECT_EQ(chooser.tvHelpTopic->currentItem()->text(0), FormText("系统启动"));
  EXPECT_EQ(chooser.ChosenTopic(), help.IndexOfTopic(Gbk("系统启动")));
  chooser.pcHelpTopic->setCurrentWidget(chooser.tsTopicList);
  chooser.edtItemName->setText(FormText("打印"));
  EXPECT_TRUE(chooser.lbHelpTopic->currentItem()->text().startsWith(FormText("打印")));
}

// ---- The interface thread's reader ---------------------------------------------------------------

class HelpReaderRestoreTest : public HelpWindowTest {
 protected:
  // Opens a small group on this thread and remembers its reader and key, the state that each test
  // expects back once the help window has gone.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    groupId_ = fixtures::WriteInstalledArticleGroup(platform::FromQString(folder_.path()) + "/", 3);
    ASSERT_TRUE(SetCurrentGroup(groupId_));
    reader_ = CurrentDataServer();
    key_ = CurrentGroupKey();
  }
  // Call this after the window is destroyed. Besides comparing the pointer and key, it reads the
  // header, so the restored reader must still answer for the right group.
  void ExpectRestored(const char* path) {
    EXPECT_EQ(CurrentDataServer(), reader_) << path;
    EXPECT_EQ(CurrentGroupKey(), key_) << path;
    EXPECT_EQ(CurrentDataServer()->GetGroupHeader().GroupId, groupId_) << path;
    EXPECT_FALSE(HelpWindowOpen) << path;
  }

  QTemporaryDir folder_;
  int32_t groupId_ = 0;
  // Borrowed and compared by address; the fixture does not delete it.
  TDataServer* reader_ = nullptr;
  TGroupKey key_;
};

TEST_F(HelpReaderRestoreTest, EveryWayOutPutsBackTheReaderThatWasCurrent) {
  struct TWayOut {
    const char* name;
    std::function<void(TfrmTORVAHelp&)> leave;
  };
  const TWayOut ways[] = {
      {"close button", [](TfrmTORVAHelp& w) { w.btnClose->click(); }},
      {"close menu item", [](TfrmTORVAHelp& w) { w.miClose->trigger(); }},
      {"close box", [](TfrmTORVAHelp& w) { w.close(); }},
      {"escape", [](TfrmTORVAHelp& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"a group switched to meanwhile", [this](TfrmTORVAHelp& w) {
         // Asking for the group during help makes its reader current again, and showing a topic
         // then hands the thread back to the help's reader. Closing must still restore reader_.
         ASSERT_TRUE(SetCurrentGroup(groupId_));
         EXPECT_EQ(CurrentDataServer(), reader_) << "the switch reads the group asked for";
         w.ShowTopic(1);
         EXPECT_EQ(CurrentDataServer(), &w.Help()) << "the next topic is read through the help again";
         w.close();
       }},
  };
  for (const TWayOut& way : ways) {
    {
      // The inner scope destroys the window before ExpectRestored looks at the globals.
      TfrmTORVAHelp window(nullptr);
      window.StartTopic = 2;
      QTimer::singleShot(0, &window, [&] {
        EXPECT_EQ(CurrentDataServer(), &window.Help()) << way.name;
        EXPECT_EQ(window.CurrentTopic, 2) << way.name;
        EXPECT_TRUE(HelpWindowOpen);
        EXPECT_FALSE(HelpUsable()) << "no second help window from a dialog";
        way.leave(window);
      });
      runModal(&window);
    }
    ExpectRestored(way.name);
  }
}

TEST_F(HelpReaderRestoreTest, AWorkerKeepsItsOwnReaderWhileTheWindowIsOpen) {
  // The worker reports through atomics, and the main thread checks them with the test macros after
  // the join.
  std::atomic<bool> stop{false}, started{false}, wrongReader{false};
  std::atomic<int> reads{0};
  std::thread worker([&] {
    if (!SetCurrentGroup(groupId_)) wrongReader = true;
    TDataServer* own = CurrentDataServer();
    started = true;
    while (!stop) {
      TArticleIndex index;
      TTitleSections titles;
      // Each article has its number in its title, so read 4 must give 标题1. Text from another
      // reader would show up here even if the pointer still matched.
      if (CurrentDataServer() != own || !own->ReadArticleIndex(reads % 3, index, titles) ||
          titles[1].empty() || titles[1][0].Text != Gbk("标题") + std::to_string(reads % 3))
        wrongReader = true;
      ++reads;
    }
    CloseCurrentGroup();
  });
  while (!started) std::this_thread::yield();
  {
    TfrmTORVAHelp window(nullptr);
    window.StartTopic = 0;
    QTimer::singleShot(0, &window, [&] {
      for (int32_t topic = 0; topic < 10; ++topic) window.ShowTopic(topic);
      window.close();
    });
    runModal(&window);
  }
  // Ten more reads after the window has closed show that closing it did not disturb the worker's
  // reader either.
  const int readsBefore = reads;
  while (reads < readsBefore + 10) std::this_thread::yield();
  stop = true;
  // The worker uses this function's locals by reference, so it must end before they do and before
  // its result is judged.
  worker.join();
  EXPECT_FALSE(wrongReader);
  ExpectRestored("with a worker");
}

}  // namespace
