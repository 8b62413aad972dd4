// The data manager: its cells and question, the buttons a list allows, renaming, options, and
// Cancel giving the list back.
#include "production/forms/DataManager.h"

#include "support/DataGlobalsGuard.h"
#include "support/MessageRecorder.h"
#include "foundation/MsgDlg.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

namespace {

using platform::Gbk;

// Builds one list entry. Name and dates are converted to GBK while the folder stays as given, and
// the entry counts as available and, unless told otherwise, in use. The mask 0x0007 is what
// CellsAndTheUninstallQuestion expects to read as articles with index, content and search.
TDataGroupInfo Group(const char* name, const char* folder, uint8_t inUse = 1) {
  TDataGroupInfo group;
  group.Name = Gbk(name);
  group.Folder = folder;
  group.InUse = inUse;
  group.Available = 1;
  group.FirstDate = Gbk("2023年1月1日");
  group.LastDate = Gbk("2023年12月31日");
  group.FileMask = 0x0007;
  return group;
}

class DataManager : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp runs, so guard_ already exists when the global
  // list is overwritten here. Entry 1 starts switched off, and the folders are meant not to exist,
  // which the uninstall and switch-on tests rely on.
  void SetUp() override {
    InstalledGroups.Items = {Group("日报", "/nowhere/a/"), Group("晚报", "/nowhere/b/", 0), Group("<未命名>", "/nowhere/c/")};
    InstalledGroups.ListGroupNames = 1;
  }
  TDataGlobalsGuard guard_;
  TMessageRecorder boxes_;
};

TEST_F(DataManager, CellsAndTheUninstallQuestion) {
  const TDataGroupInfo unnamed = Group("<未命名>", "/d/");
  const std::array<std::string, 7> cells = DataGroupCells(3, unnamed, false);
  EXPECT_EQ(cells[0], " 3");
  EXPECT_EQ(cells[1], Gbk(" 是"));
  EXPECT_EQ(cells[2], " ");
  EXPECT_EQ(cells[5], Gbk(" 文章(索引、内容、检索)"));
  TDataGroupInfo invalid = unnamed;
  invalid.Available = 0;
  EXPECT_EQ(DataGroupCells(1, invalid, false)[1], Gbk(" 是"));  // as the list says
  EXPECT_EQ(DataGroupCells(1, invalid, true)[1], Gbk(" 否"));   // once its folder counts

  EXPECT_EQ(UninstallQuestion(Group("日报", "/d/")),
            Gbk("您确信要从系统中卸载保存在“/d/”目录下、名称为“日报”、日期范围在“2023年1月1日”到“2023年12月31日”之间的数据吗？"));
  // With the name unset and the last date blank, both the name and the date clauses drop out and
  // the question keeps only the folder.
  TDataGroupInfo bare = unnamed;
  bare.LastDate = " ";
  EXPECT_EQ(UninstallQuestion(bare), Gbk("您确信要从系统中卸载保存在“/d/”目录下的数据吗？"));
}

TEST_F(DataManager, OneGroupCannotBeUninstalledSwitchedOffOrMerged) {
  // The list is cut before the form is built, because the buttons are read straight after
  // construction with no group selected by the test.
  InstalledGroups.Items.resize(1);
  TfrmDataManager form;
  EXPECT_FALSE(form.btnRemove->isEnabled());
  EXPECT_FALSE(form.btnDisable->isEnabled());
  EXPECT_FALSE(form.btnMerge->isEnabled());
  EXPECT_FALSE(form.btnMoveUp->isEnabled());
  EXPECT_FALSE(form.btnMoveDown->isEnabled());
}

TEST_F(DataManager, RenamingToBlanksStoresUnnamedAndShowsAnEmptyCell) {
  TfrmDataManager form;
  form.SelectGroup(0);
  // The three blanks are the reply given to the name prompt. The record and the grid differ on
  // purpose: the record gets the unnamed marker, the cell a single space.
  boxes_.Inputs = {"   "};
  form.btnRenameClick();
  EXPECT_EQ(InstalledGroups.Items[0].Name, Gbk("<未命名>"));
  EXPECT_EQ(form.sgDataInfo->item(0, 2)->text(), QStringLiteral(" "));
  EXPECT_TRUE(form.Changed);
}

TEST_F(DataManager, AnOptionToggledBackIsNoChange) {
  TfrmDataManager form;
  form.ckDescendingYears->setChecked(true);
  form.ckDescendingYears->setChecked(false);
  // Closing with 1 ends as 5 when the options are back where they began. The second form leaves
  // the option on, so its 1 stands and the global list takes the setting.
  form.done(1);
  EXPECT_EQ(form.result(), 5);
  TfrmDataManager second;
  second.ckDescendingYears->setChecked(true);
  second.done(1);
  EXPECT_EQ(second.result(), 1);
  EXPECT_EQ(InstalledGroups.DescendingYears, 1);
}

TEST_F(DataManager, CancelAfterUninstallingAndReorderingGivesTheListBack) {
  const std::vector<TDataGroupInfo> before = InstalledGroups.Items;
  TfrmDataManager form;
  form.SelectGroup(0);  // its folder is gone: no question
  form.btnRemoveClick();
  EXPECT_TRUE(boxes_.Boxes.empty());
  ASSERT_EQ(InstalledGroups.Count(), 2);
  EXPECT_EQ(form.sgDataInfo->rowCount(), 2);
  // After the removal the rows are b and c, so row 1 is c. Moving it by -1 puts c first, and its
  // number cell must then read 1 rather than keep the old 2.
  form.SelectGroup(1);
  form.MoveGroup(-1);
  EXPECT_EQ(InstalledGroups.Items[0].Folder, "/nowhere/c/");
  EXPECT_EQ(form.sgDataInfo->item(0, 6)->text(), QStringLiteral(" /nowhere/c/"));
  EXPECT_EQ(form.sgDataInfo->item(0, 0)->text(), QStringLiteral(" 1"));
  // Closing with 2 must undo both the removal and the move, so the folders are compared in order
  // with the copy taken before the form existed.
  form.done(2);
  EXPECT_EQ(form.result(), 2);
  ASSERT_EQ(InstalledGroups.Count(), 3);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(InstalledGroups.Items[i].Folder, before[i].Folder);
}

TEST_F(DataManager, SwitchingOnAGroupWhoseFolderFailsItsCheckChangesNothing) {
  TfrmDataManager form;
  form.SelectGroup(1);
  // The form is never shown, so isVisible would be false whatever the button's state. isVisibleTo
  // asks whether it would appear along with the form.
  ASSERT_TRUE(form.btnEnable->isVisibleTo(&form));
  form.btnEnableClick();
  ASSERT_EQ(boxes_.Boxes.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the message and leaves its remainder open.
  EXPECT_EQ(boxes_.Boxes[0].Text.rfind(Gbk("路径“/nowhere/b/”下的数据文件"), 0), 0u);
  EXPECT_EQ(InstalledGroups.Items[1].InUse, 0);
  EXPECT_FALSE(form.Changed);
  form.SelectGroup(0);
  form.btnEnableClick();  // a group in use is switched off
  EXPECT_EQ(InstalledGroups.Items[0].InUse, 0);
  EXPECT_TRUE(form.Changed);
}

}  // namespace
