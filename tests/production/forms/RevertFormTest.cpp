/*
 * Exercises the dialog that converts stored data back to text files: its seven output paths, the
 * button for choosing groups, and complete runs. Path and button tests work on an unshown form
 * with a made-up base folder. The run test writes a real group, supplies the rows through the
 * form's Fill hook, and takes one form through a stop, a full run and a refused close. Each of
 * those stages relies on the state the one before left behind.
 */
#include "production/forms/RevertForm.h"

#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "support/InstalledArticleGroup.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <filesystem>

using platform::Gbk;
using platform::ToQString;

namespace {

using F = TfrmRevert2Text;

// Returns the path fields in the order of PathEdits, so a single comparison covers both the fields
// that moved and those that had to stay.
std::vector<std::string> PathTexts(const TfrmRevert2Text& form) {
  std::vector<std::string> texts;
  for (const QLineEdit* edit : form.PathEdits) texts.push_back(edit->text().toStdString());
  return texts;
}

TEST(RevertForm, AChosenFolderMovesOnlyTheFieldsStillAtTheirDefaults) {
  TfrmRevert2Text form(nullptr, "/base");
  EXPECT_EQ(PathTexts(form), (std::vector<std::string>{"/base/文本", "/base/插图", "/base/表格", "/base/版图",
                                                       "/base/列表", "/base/TORVA.INI", "/base/RIVIRA.QVF"}));
  // The parent of the chosen folder becomes the new base: choosing /d/out/txt moves the other six
  // fields from /base to /d/out.
  form.FolderChosen(F::pfText, "/d/out/txt");
  EXPECT_EQ(PathTexts(form), (std::vector<std::string>{"/d/out/txt", "/d/out/插图", "/d/out/表格", "/d/out/版图",
                                                       "/d/out/列表", "/d/out/TORVA.INI", "/d/out/RIVIRA.QVF"}));
  // The text field was chosen earlier and stays at /d/out/txt. The five fields still at their
  // defaults follow to /e, and the chosen path keeps its trailing slash.
  form.FolderChosen(F::pfPicture, "/e/pics/");
  EXPECT_EQ(PathTexts(form), (std::vector<std::string>{"/d/out/txt", "/e/pics/", "/e/表格", "/e/版图", "/e/列表",
                                                       "/e/TORVA.INI", "/e/RIVIRA.QVF"}));
}

TEST(RevertForm, TheGroupButtonNeedsTheGroupChoiceAndTwoGroupsInUse) {
  TDataGlobalsGuard globals;
  InstalledGroups.Items.assign(3, TDataGroupInfo{});
  InstalledGroups.Items[1].InUse = 0;
  InstalledGroups.Items[2].InUse = 0;
  // Each case names a radio button by member pointer, because a new form is built for every case
  // and no button exists yet when the table is written.
  const struct {
    int inUse;
    QRadioButton* TfrmRevert2Text::*choice;
    bool enabled;
  } cases[] = {{1, &F::rbDataGroups, false}, {1, &F::rbAllRows, false},     {2, &F::rbDataGroups, true},
               {2, &F::rbAllRows, false},    {2, &F::rbCheckedRows, false}};
  for (const auto& c : cases) {
    // Group 0 keeps its default state and group 2 stays off, so switching group 1 gives the one or
    // two groups in use that the case asks for.
    InstalledGroups.Items[1].InUse = c.inUse > 1;
    TfrmRevert2Text form(nullptr, "/base");
    form.ChooseGroups = [](TIntegerList&) { return true; };
    (form.*c.choice)->setChecked(true);
    form.UpdateDataGroupsButton();
    EXPECT_EQ(form.btnDataGroups->isEnabled(), c.enabled) << c.inUse << " " << (form.*c.choice)->objectName().toStdString();
  }
}

// Handles events until Tag is zero again, giving up after 20 seconds. The worker's reports need
// this thread, so a plain sleep would not let the run finish.
void WaitForEnd(TfrmRevert2Text& form) { ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Tag; }, 20000)); }

// The listed rows are written; a stop leaves the dialog ready to start again with the same
// settings; neither end says anything.
TEST(RevertForm, AStoppedRunCanStartAgain) {
  TDataGlobalsGuard globals;
  InstalledGroups.Items.clear();
  fixtures::TScratchFolder work, source, out;
  SystemParam.WorkDir = work.Path();
  const int32_t id = fixtures::WriteInstalledArticleGroup(source.Path(), 3);
  const std::string ini = out.Path() + "TORVA.INI";

  TfrmRevert2Text form(nullptr, out.Path());
  bool checkedOnly = false;
  // Lists articles 0 and 2 of the group and leaves out 1, so that the output can show that only
  // listed rows are written. It also records which choice the form passed on.
  form.Fill = [&](bool checked, TItemIndexList& items) {
    checkedOnly = checked;
    TItemIndex entry;
    entry.Kinds[asArticle] = {0, 2};
    AddItemIndex(items, id, &entry);
  };
  form.rbCheckedRows->setChecked(true);
  TMessageRecorder boxes;
  boxes.Answers = {mrYes};
  form.show();
  form.btnStart->click();
  // Fill has already run when click returns, so its flag can be checked before any waiting.
  EXPECT_TRUE(checkedOnly);
  EXPECT_FALSE(form.btnCancel->isEnabled());
  EXPECT_FALSE(form.gbParams->isEnabled());
  // The worker waits for this thread at its first report: the stop lands before the run ends.
  form.btnBreakClick();
  WaitForEnd(form);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("您确定要终止正在进行的转换工作吗？"));
  // No INI file may exist after the stop; the second run creates it, which tells the two runs
  // apart.
  EXPECT_FALSE(std::filesystem::exists(ini));
  EXPECT_TRUE(form.btnStart->isEnabled());
  EXPECT_TRUE(form.gbParams->isEnabled());
  EXPECT_TRUE(form.btnCancel->isEnabled());
  EXPECT_FALSE(form.btnBreak->isEnabled());

  form.btnStart->click();
  WaitForEnd(form);
  // Still only the question from the first run: a completed run raises no box of its own.
  EXPECT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(ini));
  EXPECT_TRUE(std::filesystem::exists(out.Path() + "文本/2005/200501/20050101/200501010001.TXT"));
  EXPECT_TRUE(std::filesystem::exists(out.Path() + "文本/2005/200501/20050103/200501030002.TXT"));
  // The folder for January 2nd would belong to the article that Fill left out.
  EXPECT_FALSE(std::filesystem::exists(out.Path() + "文本/2005/200501/20050102"));
  EXPECT_EQ(form.edtFileCount->text(), QString::number(form.FileCount));
  // At least the two text files and the INI file must have been counted.
  EXPECT_GE(form.FileCount, 3);

  // Closing while a worker runs is refused.
  form.btnStart->click();
  form.close();
  EXPECT_TRUE(form.isVisible());
  // The run has to end before Cancel is clicked, since Cancel is disabled while a worker runs and
  // a click on a disabled button does nothing.
  WaitForEnd(form);
  EXPECT_EQ(boxes.Boxes.back().Text, Gbk("转换工作正在进行，请等待其完成或者先终止再关闭本窗口。"));
  form.btnCancel->click();
  EXPECT_EQ(form.result(), 2);
}

}  // namespace
