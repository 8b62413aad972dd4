/*
 * Drives the export and merge dialog from its captions to a finished or stopped run. The first two
 * tests only build the form and read its widgets. The last one writes a small installed group,
 * hands the form a collector naming that group's articles, and starts real runs, waiting on the
 * form's Tag for each to end. Message boxes are answered from a queue, which must be filled before
 * the step that raises them.
 */
#include "production/forms/DeriveForm.h"

#include "dataaccess/Data2005.h"
#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "support/InstalledArticleGroup.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>

#include <filesystem>
#include <utility>

using platform::Gbk;
using platform::ToQString;

namespace {

// Makes a collector that ignores its first argument, empties the list it is given and adds one
// entry for group id. With 3 articles the entry holds indexes 0, 1 and 2. Both values are captured
// by copy, so the collector can outlive this call.
TDeriveCollector WholeGroup(int32_t id, int articles) {
  return [id, articles](int, TItemIndexList& list) {
    ClearItemIndexList(list);
    TItemIndex entry;
    for (int i = 0; i < articles; ++i) entry.Kinds[asArticle].push_back(i);
    AddItemIndex(list, id, &entry);
  };
}

// One mode with the texts it should show. exportSwitches tells whether the export parameter box
// should be left unhidden.
struct TModeCase {
  int mode;
  const char* title;
  bool exportSwitches;
  const char* progressTitle;
};

TEST(DeriveForm, TheModeNamesTheWindowAndHidesTheSwitchesOfMerge) {
  const TModeCase cases[] = {{dmExport, "导出系统数据", true, "导出进度"}, {dmMerge, "合并系统数据", false, "合并进度"}};
  for (const auto& c : cases) {
    TfrmDerive form(nullptr);
    form.SetKind(asPicture);
    form.SetMode(c.mode);
    EXPECT_EQ(form.windowTitle(), ToQString(Gbk(c.title))) << c.mode;
    EXPECT_EQ(form.gbProgress->title(), ToQString(Gbk(c.progressTitle))) << c.mode;
    // isHidden reports the widget's own setting, so it works although the form is never shown.
    EXPECT_EQ(!form.gbExportParam->isHidden(), c.exportSwitches) << c.mode;
    // The caption is expected to be the same in both modes; only the window title, the progress
    // title and the switches differ.
    EXPECT_EQ(form.ckAllArticles->text(), ToQString(Gbk("&A导出全部") + ItemKindTable[asPicture].Name));
    EXPECT_FALSE(form.btnStart->isEnabled());
    EXPECT_TRUE(form.ckAllArticles->isChecked());
    EXPECT_FALSE(form.ckRelatedArticles->isEnabled());
  }
}

// One target path with the replies queued for its questions, the number of boxes it should raise
// and whether Start ends up enabled.
struct TPathCase {
  const char* name;
  std::string path;
  std::deque<int> answers;
  size_t boxes;
  bool startEnabled;
};

TEST(DeriveForm, TheTargetFolderIsCheckedBeforeStartIsOffered) {
  TDataGlobalsGuard globals;
  InstalledGroups.Items.clear();
  fixtures::TScratchFolder installed, loose, empty;
  // The order matters: the pop_back below takes the last entry off the list, so the group meant to
  // stay installed has to be written first.
  fixtures::WriteInstalledArticleGroup(installed.Path(), 1);
  fixtures::WriteInstalledArticleGroup(loose.Path(), 1);
  InstalledGroups.Items.pop_back();  // a usable group that is not installed
  const TPathCase cases[] = {
      {"empty path", "", {}, 0, false},
      {"empty folder", empty.Path(), {}, 0, true},
      {"usable group, overwrite", loose.Path(), {mrOk}, 1, true},
      {"usable group, choose again", loose.Path(), {mrCancel}, 1, false},
      {"group in use", installed.Path(), {}, 1, false},
  };
  for (const auto& c : cases) {
    TfrmDerive form(nullptr);
    // A line edit signals a change only when its text differs. Starting from "x" makes the empty
    // path a real change too, and the recorder is made afterwards so that it counts only the boxes
    // of the path under test.
    form.edtOutPath->setText("x");
    TMessageRecorder boxes;
    boxes.Answers = c.answers;
    form.edtOutPath->setText(QString::fromStdString(c.path));
    EXPECT_EQ(boxes.Boxes.size(), c.boxes) << c.name;
    EXPECT_EQ(form.btnStart->isEnabled(), c.startEnabled) << c.name;
  }
}

// Runs the event loop until Tag drops to zero, for at most 20 seconds. A failed ASSERT here leaves
// only this helper, so the calling test carries on with its own checks.
void WaitForEnd(TfrmDerive& form) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Tag; }, 20000));
}

TEST(DeriveForm, ARunReportsSuccessAndAStopLeavesTheTargetAlone) {
  TDataGlobalsGuard globals;
  InstalledGroups.Items.clear();
  fixtures::TScratchFolder work, source, parent;
  SystemParam.WorkDir = work.Path();
  const int32_t id = fixtures::WriteInstalledArticleGroup(source.Path(), 3);
  // The folder is named but not created, so finding it later shows that a run made it.
  const std::string output = parent.Path() + "out";

  {
    TfrmDerive form(nullptr);
    form.Collector = WholeGroup(id, 3);
    form.edtOutPath->setText(QString::fromStdString(output));
    TMessageRecorder boxes;
    form.show();
    form.btnStart->click();
    EXPECT_FALSE(form.btnCancel->isEnabled());
    EXPECT_TRUE(form.btnBreak->isEnabled());
    WaitForEnd(form);
    EXPECT_EQ(form.result(), 1);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("指定数据已经被全部正确地导出到“") + output + Gbk("”目录下。"));
    // Opening the result and counting its records proves that the three collected articles were
    // written, beyond what the success message claims.
    TData2005 reader;
    reader.Open(output + "/");
    EXPECT_EQ(reader.GetRecordCount(asArticle), 3);
  }
  // The first run's output has to go, or the check at the end that a stopped run leaves no folder
  // could not hold.
  std::filesystem::remove_all(output);
  {
    TfrmDerive form(nullptr);
    form.Collector = WholeGroup(id, 3);
    // The stop is asked for when the worker's first progress reaches the dialog.
    bool asked = false;
    // The progress value may change many times, but exchange lets only the first change through.
    // The flag is set before the stop is requested, so a change arriving while the question is
    // open does not ask again.
    QObject::connect(form.pbProgress, &QProgressBar::valueChanged, &form, [&form, &asked] {
      if (!std::exchange(asked, true)) form.btnBreakClick();
    });
    form.edtOutPath->setText(QString::fromStdString(output));
    TMessageRecorder boxes;
    boxes.Answers = {mrYes};
    form.show();
    form.btnStart->click();
    WaitForEnd(form);
    // A stopped run closes the dialog with 3, where the completed one gave 1. The two boxes are
    // the question, answered with Yes, and the closing report.
    EXPECT_EQ(form.result(), 3);
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("您确信要终止正在进行的导出工作吗？"));
    EXPECT_EQ(boxes.Boxes[1].Text, Gbk("在导出数据时被终止，“") + output + Gbk("”下的数据可能不完整。"));
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

}  // namespace
