// The publishing dialog: its controls before, during and after a run, and how it reports the end.

#include "webout/forms/WebSiteForm.h"

#include "dataaccess/StartupConfig.h"
#include "platform/GbkText.h"
#include "search/groups/SearchGroups.h"
#include "support/GroupFixtures.h"
#include "support/MessageRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::Gbk;
using platform::ToQString;

// The base fixture prepares the groups a form picks up when it is built, so a test that needs
// particular CatalogueItems sets them before it creates the form.
class WebSiteFormTest : public searchtest::RuleGroupsTest {};

TEST_F(WebSiteFormTest, StartsIdleWithTheStartButtonOff) {
  TfrmWebSite form(nullptr);
  EXPECT_FALSE(form.btnStart->isEnabled());
  EXPECT_FALSE(form.btnBreak->isEnabled());
  EXPECT_FALSE(form.btnMessages->isEnabled());
  EXPECT_FALSE(form.gbProgress->isEnabled());
  EXPECT_FALSE(form.btnDataGroups->isEnabled()) << "no group chooser is installed";
  EXPECT_TRUE(form.edtBaseAddr->text().startsWith("http://"));
  EXPECT_TRUE(form.edtBaseAddr->text().endsWith("/torva2005"));
  // A new form already holds both groups of the fixture, without the chooser being opened.
  EXPECT_EQ(form.DataGroups.size(), 2u);
  EXPECT_EQ(form.edtSeconds->text(), ToQString(Gbk("00时00分00秒")));
}

TEST_F(WebSiteFormTest, AFolderOrAddressTypedTurnsTheStartButtonOn) {
  TfrmWebSite form(nullptr);
  QTest::keyClicks(form.edtTargetPath, "/tmp/site");
  EXPECT_TRUE(form.btnStart->isEnabled());
  // The address still has its initial value here, so emptying the folder alone turns the button
  // off again.
  form.edtTargetPath->clear();
  EXPECT_FALSE(form.btnStart->isEnabled());
  // The folder is empty at this point: a changed address is enough by itself.
  form.edtBaseAddr->setText("http://example.org/a");
  EXPECT_TRUE(form.btnStart->isEnabled());
}

TEST_F(WebSiteFormTest, TheEndOfARunNamesFolderAndAddresses) {
  TfrmWebSite form(nullptr);
  form.edtTargetPath->setText("/srv/site");
  form.edtBaseAddr->setText("http://example.org/a");
  // The first argument tells how the run ended: 0 gives the success text, 2 the text for a stopped
  // run. The address passed in ends with a slash, and Default.htm is joined straight to it, while
  // the address shown first is the one typed in the edit.
  EXPECT_EQ(form.FinishedText(0, "http://example.org/a/"),
            Gbk("数据发布顺利完成，请将路径“/srv/site”发布到网络地址“http://example.org/a”，并通过地址“"
                "http://example.org/a/Default.htm”访问这些数据。"));
  EXPECT_EQ(form.FinishedText(2, "http://example.org/a/"),
            Gbk("数据发布时被终止，路径“/srv/site”下的数据不完整，可能无法正常使用。"));
}

TEST_F(WebSiteFormTest, ARunWritesTheSiteAndReportsSuccess) {
  CatalogueItems = {13, 3};
  fixtures::TScratchFolder target;
  TMessageRecorder boxes;
  TfrmWebSite form(nullptr);
  form.edtTargetPath->setText(ToQString(target.Path()));
  form.edtBaseAddr->setText("http://127.0.0.1:8080/");
  form.show();
  // The click returns while the job is still going, which is why the running state can be checked
  // next.
  QTest::mouseClick(form.btnStart, Qt::LeftButton);
  EXPECT_FALSE(form.gbParams->isEnabled());
  EXPECT_TRUE(form.btnBreak->isEnabled());
  // Tag is non-null while a worker runs. The form learns of the end through the event loop, so the
  // wait has to process events; after 60 seconds it gives up and the check on Tag fails.
  QElapsedTimer clock;
  clock.start();
  while (form.Tag && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // One more pass handles events still queued when Tag became null.
  QCoreApplication::processEvents();
  ASSERT_EQ(form.Tag, nullptr);
  EXPECT_TRUE(form.gbParams->isEnabled());
  EXPECT_FALSE(form.btnBreak->isEnabled());
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Kind, mtInformation);
  // The typed address already ends with a slash, and the message must not show a second one before
  // Default.htm.
  EXPECT_NE(boxes.Boxes[0].Text.find("http://127.0.0.1:8080/Default.htm"), std::string::npos);
  EXPECT_GT(form.FileCount, 20);
  EXPECT_EQ(form.edtFileCount->text().toInt(), form.FileCount);
  // Without a template folder the program's own templates are used.
  EXPECT_TRUE(QDir(ToQString(target.Path())).exists("Default.htm"));
  EXPECT_TRUE(QDir(ToQString(target.Path())).exists("Images/Images/Site.js"));
}

TEST_F(WebSiteFormTest, ClosingWhileAWorkerRunsIsRefused) {
  TMessageRecorder boxes;
  TfrmWebSite form(nullptr);
  form.show();
  // A worker that is not running yet stands for one that runs.
  TWebSiteThread worker;
  form.Tag = &worker;
  EXPECT_FALSE(form.close());
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("您必须等待数据发布任务完成或终止后才能关闭本窗口。"));
  // The worker is declared after the form and so destroyed before it; without this reset the form
  // would be left pointing at a dead object, and the next close would be refused too.
  form.Tag = nullptr;
  EXPECT_TRUE(form.close());
}

}  // namespace
