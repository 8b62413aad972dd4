// Adding a data group: what the source and target checks say, registering in place, copying and
// converting on the worker, a stop that installs nothing, and the data manager taking the new
// group or giving the list back on Cancel.
#include "production/forms/AppendData.h"

#include "production/oldeditions/OldEditionFolders.h"

#include "support/DataGlobalsGuard.h"
#include "support/Group2005Fixture.h"
#include "support/GroupFixtures.h"
#include "support/MessageRecorder.h"

#include "dataaccess/Data2005.h"
#include "foundation/StructureSettings.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"
#include "production/forms/DataManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

// Gives the last part of a path. Trailing slashes go first, so "/tmp/ab/" yields "ab" and not an
// empty name. In a path without a slash the search returns npos, and npos + 1 wraps to 0, which
// keeps the whole string.
std::string Folder(const std::string& path) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name.substr(name.find_last_of('/') + 1);
}

// Starts each test with an empty list of installed groups, a scratch work folder and an undamaged
// 2005 group in group_. Tests that need installed groups add them with Install.
class AppendData : public ::testing::Test {
 protected:
  void SetUp() override {
    InstalledGroups = TDataGroupList();
    for (int feature : {LanZhouPaperFeature, ChengChuanPaperFeature, QingYuMagazineFeature})
      EditionFeatures.Include(feature);
    SystemParam.WorkDir = work_.Path();
    fixtures::GoldenGroup2005(13).WriteTo(group_);
  }

  static void EnterSource(TfrmAppendData& form, const std::string& folder) {
    form.edtSourcePath->setText(ToQString(folder));
    // Calls the exit handler directly, so the source is checked without a real change of focus.
    // Message boxes come up inside this call, so their answers have to be queued before it.
    form.edtSourcePathExit();
  }
  static void WaitForEnd(TfrmAppendData& form) {
    // Tag is set while the worker runs and null once it has ended. The wait keeps handling events
    // for up to 20 seconds, and a timeout leaves just this helper, not the test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Tag; }, 20000));
  }
  void Install(const std::string& folder, uint8_t inUse) {
    TDataGroupInfo group;
    // The check also fills Header and FileMask of the new entry, so it has to come before the
    // entry is put in the list. A damaged folder stops here and is not listed.
    ASSERT_EQ(CheckDataGroupFolder(folder, group.Header, group.FileMask, -1), gckUsable);
    group.Folder = folder;
    group.Available = 1;
    group.InUse = inUse;
    InstalledGroups.Items.push_back(group);
  }

  // Declared first and therefore destroyed last, after the recorder and the scratch folders are
  // gone.
  TDataGlobalsGuard guard_;
  TMessageRecorder boxes_;
  fixtures::TScratchFolder work_, group_, target_;
};

// Overwrites bytes of a file of the folder.
void Patch(const fixtures::TScratchFolder& folder, const std::string& name, size_t offset, std::string_view bytes) {
  std::string file = folder.Read(name);
  // As many bytes go out as come in, so the file keeps its length as long as the patch lies inside
  // it. An offset past the end throws. A literal passed as bytes must hold no zero byte, where the
  // view would end.
  file.replace(offset, bytes.size(), bytes);
  folder.Write(name, file);
}

struct TSourceCase {
  const char* name;
  std::function<void(const fixtures::TScratchFolder& folder)> damage;
  uint8_t installedInUse;  // 255: not installed
  const char* status;
};

TEST_F(AppendData, ASourceThatIsNoUsableGroupIsRefusedWithItsCheckResult) {
  // The first four cases damage the files. The last two leave them whole and differ just in the
  // InUse value of the entry made for the folder.
  const TSourceCase cases[] = {
      {"no list file", [](auto& f) { fs::remove(f.Path() + "LIST.CNT"); }, 255, "不能被打开或读取"},
      {"another unit code", [](auto& f) { Patch(f, "LIST.CNT", 4, "\x01\x02\x03\x04"); }, 255, "不属于本系统"},
      {"a file of another group", [](auto& f) { Patch(f, "ARTICLE.IDX", 12, "\x01\x02\x03\x04"); }, 255,
       "不属于同一个版本"},
      {"no index files",
       [](auto& f) {
         for (const char* index : {"ARTICLE.IDX", "PICTURE.IDX", "TABLES.IDX", "ADVERT.IDX", "FORMAT.IDX"})
           fs::remove(f.Path() + index);
       },
       255, "不存在或者不完整"},
      {"installed, not in use", [](auto&) {}, 0, "已经安装到本系统"},
      {"installed and in use", [](auto&) {}, 1, "本系统正在使用"},
  };
  for (const auto& c : cases) {
    // Entries of the round before would otherwise stay in the global list.
    InstalledGroups.Items.clear();
    fixtures::TScratchFolder source;
    fixtures::GoldenGroup2005(13).WriteTo(source);
    c.damage(source);
    // Comes after the damage, and Install asserts a usable group, so a case can either damage the
    // files or install them, not both.
    if (c.installedInUse != 255) Install(source.Path(), c.installedInUse);
    TfrmAppendData form;
    TMessageRecorder boxes;
    EnterSource(form, source.Path());
    ASSERT_EQ(boxes.Boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("路径“") + source.Path() + Gbk("”下的数据文件") + Gbk(c.status) + Gbk("。"))
        << c.name;
    EXPECT_EQ(boxes.Boxes[0].Kind, mtError) << c.name;
    EXPECT_FALSE(form.btnStart->isEnabled()) << c.name;
    EXPECT_FALSE(form.gbDataInfo->isEnabled()) << c.name;
    // The folders of the two installed cases have a readable header, so -1 shows that a refused
    // source leaves nothing of it in the form.
    EXPECT_EQ(form.SourceHeader.GroupId, -1) << c.name;
  }
}

TEST_F(AppendData, AUsableSourceShowsItsDatesContentsAndFolderName) {
  TfrmAppendData form;
  EnterSource(form, group_.Path());
  EXPECT_TRUE(boxes_.Boxes.empty());
  EXPECT_TRUE(form.gbDataInfo->isEnabled());
  // A second reader on the same folder supplies the expected dates, so the test holds no dates of
  // its own.
  TData2005 reader;
  reader.Open(group_.Path());
  EXPECT_EQ(FromQString(form.edtStartDate->text()), reader.GetFirstDate());
  EXPECT_EQ(FromQString(form.edtEndDate->text()), reader.GetLastDate());
  // Two empty texts would satisfy both comparisons above.
  EXPECT_FALSE(form.edtStartDate->text().isEmpty());
  EXPECT_EQ(FromQString(form.edtContents->text()), DescribeDataFiles(form.PrevData.Contents));
  EXPECT_EQ(form.edtName->text().toStdString(), Folder(group_.Path()));
  EXPECT_TRUE(form.btnStart->isEnabled());  // registered where it lies
  form.ckCopyToTarget->click();
  EXPECT_FALSE(form.btnStart->isEnabled());  // a copy needs a target
}

TEST_F(AppendData, AnOldEditionIsOfferedForConversion) {
  fixtures::TScratchFolder disk;
  oldfix::BuildMagazineDisk(disk.Path());
  {
    TfrmAppendData form;
    form.edtName->setFocus();
    EnterSource(form, disk.Path());
    ASSERT_EQ(boxes_.Boxes.size(), 1u);
    EXPECT_EQ(boxes_.Boxes[0].Text,
              Gbk("路径“") + disk.Path() +
                  Gbk("”下存放的可能是《青羽杂志》1973年第1期到1984年第12期的数据，如果您能够确定并且需要使用，请选择“确定”，"
                      "否则请选择“放弃”。如果您选择“确定”，请设置“目标数据路径”，系统将自动升级该数据，并保存到该路径下。"));
    EXPECT_EQ(boxes_.Boxes[0].Kind, mtWarning);
    // An old edition cannot be registered where it lies, so copying is switched on and locked, and
    // start stays off until a target path is entered.
    EXPECT_TRUE(form.ckCopyToTarget->isChecked());
    EXPECT_FALSE(form.ckCopyToTarget->isEnabled());
    EXPECT_TRUE(form.btnProperties->isEnabled());
    EXPECT_EQ(FromQString(form.edtName->text()), Gbk("青羽杂志"));
    EXPECT_EQ(FromQString(form.edtStartDate->text()), Gbk("1973年第1期"));
    EXPECT_EQ(FromQString(form.edtEndDate->text()), Gbk("1984年第12期"));
    // The new group gets the article dictionary the properties ask for.
    EXPECT_EQ(form.PrevData.Contents, 0x801B | 0x0004);
    // 0x1B is 11011 in binary and 0x04 fills its gap, so 0x801B with the dictionary bit becomes
    // 0x801F.
    EXPECT_EQ(FromQString(form.edtContents->text()), DescribeDataFiles(0x801F));
    EXPECT_FALSE(form.btnStart->isEnabled());
    form.edtTargetPath->setText(ToQString(target_.Path()));
    EXPECT_TRUE(form.btnStart->isEnabled());
  }
  {
    // Queued before the source is entered. The block above queued no answer and the conversion was
    // taken as agreed; here the same question is refused, and nothing of the edition may stay in
    // the form.
    boxes_.Answers = {mrCancel};
    TfrmAppendData form;
    EnterSource(form, disk.Path());
    EXPECT_EQ(form.PrevData.Year, 0);
    EXPECT_FALSE(form.btnStart->isEnabled());
  }
}

// A null box means that no message may appear. Otherwise box is the part of the text after the
// path.
struct TTargetCase {
  const char* name;
  int kind;  // 0 none, 1 an empty folder, 2 a usable group, 3 installed, 4 in use
  std::deque<int> answers;
  const char* box;
  bool startEnabled;
};

TEST_F(AppendData, ATargetHoldingAGroupIsOverwrittenOnlyWhenAllowedAndNeverWhenInUse) {
  fixtures::TScratchFolder empty, loose, installed, used;
  fixtures::GoldenGroup2005(6).WriteTo(loose);
  fixtures::GoldenGroup2005(7).WriteTo(installed);
  fixtures::GoldenGroup2005(8).WriteTo(used);
  Install(installed.Path(), 0);
  Install(used.Path(), 1);
  // Indexed by the kind of a case, so the order has to match the numbers listed at that field:
  // paths[3] is the installed group.
  const std::string paths[] = {"", empty.Path(), loose.Path(), installed.Path(), used.Path()};
  const char* overwrite = "”下已经有本系统可以使用的数据。单击“确定”用新的数据覆盖该数据，单击“放弃”重新选择路径。";
  // The usable group comes twice with opposite answers, which shows that the start button follows
  // the answer and not just the folder.
  const TTargetCase cases[] = {
      {"no path", 0, {}, nullptr, false},
      {"an empty folder", 1, {}, nullptr, true},
      {"a usable group, overwritten", 2, {mrOk}, overwrite, true},
      {"a usable group, chosen again", 2, {mrCancel}, overwrite, false},
      {"an installed group, overwritten", 3, {mrOk}, overwrite, true},
      {"a group in use", 4, {}, "”下已经有本系统正在使用的数据，所以新的数据不能存放到该目录中。", false},
  };
  for (const auto& c : cases) {
    TfrmAppendData form;
    EnterSource(form, group_.Path());
    form.ckCopyToTarget->click();
    // A line edit reports a change only if its text differs. The field starts empty, so the case
    // with no path would change nothing without this step. The recorder is created afterwards and
    // sees just the boxes of the real path.
    form.edtTargetPath->setText("x");
    TMessageRecorder boxes;
    boxes.Answers = c.answers;
    form.edtTargetPath->setText(ToQString(paths[c.kind]));
    ASSERT_EQ(boxes.Boxes.size(), c.box ? 1u : 0u) << c.name;
    if (c.box) {
      EXPECT_EQ(boxes.Boxes[0].Text, Gbk("路径“") + paths[c.kind] + Gbk(c.box)) << c.name;
    }
    EXPECT_EQ(form.btnStart->isEnabled(), c.startEnabled) << c.name;
    // Switching the copy off and on must bring back the same state, so a target that was refused
    // stays refused.
    form.ckCopyToTarget->click();
    form.ckCopyToTarget->click();
    EXPECT_EQ(form.btnStart->isEnabled(), c.startEnabled) << c.name << " (switched off and on)";
  }
}

struct TRegisterCase {
  const char* name;  // the name field (UTF-8), with blanks around it
  bool useNow;
  const char* registered;
};

TEST_F(AppendData, WithoutCopyTheSourceIsRegisteredWhereItLies) {
  // Blanks around a name are dropped, and a name of blanks alone is registered as an empty one
  // instead of stopping the registration.
  const TRegisterCase cases[] = {{"  样刊  ", true, "样刊"}, {"   ", false, ""}};
  for (const auto& c : cases) {
    // Both rounds use the same folder; left in the list, it would be refused in the second as
    // already installed.
    InstalledGroups.Items.clear();
    TfrmAppendData form;
    EnterSource(form, group_.Path());
    form.edtName->setText(ToQString(Gbk(c.name)));
    form.ckUseNow->setChecked(c.useNow);
    form.btnStart->click();
    // Checked without waiting: registering in place starts no worker, so the form is done when the
    // click returns.
    EXPECT_EQ(form.Tag, nullptr) << c.name;
    EXPECT_EQ(form.result(), 1) << c.name;
    ASSERT_EQ(InstalledGroups.Count(), 1) << c.name;
    const TDataGroupInfo& group = InstalledGroups.Items[0];
    EXPECT_EQ(group.Folder, group_.Path()) << c.name;
    EXPECT_EQ(group.Name, Gbk(c.registered)) << c.name;
    EXPECT_EQ(group.InUse, c.useNow) << c.name;
    EXPECT_EQ(group.Available, 1) << c.name;
    EXPECT_EQ(group.Header.GroupId, fixtures::kGoldenGroupId) << c.name;
    EXPECT_EQ(group.FirstDate, FromQString(form.edtStartDate->text())) << c.name;
  }
}

TEST_F(AppendData, ACopyIsRegisteredInTheTarget) {
  // A subfolder that does not exist yet, given without a final slash. The registered folder is
  // expected with the slash added.
  const std::string target = target_.Path() + "copy";
  TfrmAppendData form;
  EnterSource(form, group_.Path());
  form.ckCopyToTarget->click();
  form.edtTargetPath->setText(ToQString(target));
  form.show();
  form.btnStart->click();
  // Read right after the click and before the wait, because these two buttons describe the running
  // state.
  EXPECT_FALSE(form.btnCancel->isEnabled());
  EXPECT_TRUE(form.btnBreak->isEnabled());
  WaitForEnd(form);
  EXPECT_EQ(form.result(), 1);
  EXPECT_TRUE(boxes_.Boxes.empty());
  ASSERT_EQ(InstalledGroups.Count(), 1);
  EXPECT_EQ(InstalledGroups.Items[0].Folder, target + "/");
  EXPECT_EQ(InstalledGroups.Items[0].Header.GroupId, fixtures::kGoldenGroupId);
  EXPECT_EQ(target_.Read("copy/LIST.CNT"), group_.Read("LIST.CNT"));
}

TEST_F(AppendData, AConvertedEditionIsRegisteredUnderItsName) {
  fixtures::TScratchFolder disk;
  oldfix::BuildMagazineDisk(disk.Path());
  TfrmAppendData form;
  EnterSource(form, disk.Path());
  // The copy box is not clicked here, as an old edition has already switched it on. The name field
  // is left alone too, so the registered name is the one the edition gave.
  form.edtTargetPath->setText(ToQString(target_.Path()));
  form.show();
  form.btnStart->click();
  WaitForEnd(form);
  EXPECT_EQ(form.result(), 1);
  ASSERT_EQ(InstalledGroups.Count(), 1);
  const TDataGroupInfo& group = InstalledGroups.Items[0];
  EXPECT_EQ(group.Name, Gbk("青羽杂志"));
  EXPECT_EQ(group.Folder, target_.Path());
  EXPECT_EQ(group.FirstDate, Gbk("1973年第1期"));
  TData2005 reader;
  reader.Open(target_.Path());
  EXPECT_EQ(reader.GetRecordCount(asArticle), 2);  // the article of 1970 lies outside the disk
}

struct TStopCase {
  const char* name;
  bool convert;
  const char* word;
  bool listFileLeft;
};

TEST_F(AppendData, AStopInstallsNothingAndTheRunningDialogCannotBeClosed) {
  fixtures::TScratchFolder disk;
  oldfix::BuildMagazineDisk(disk.Path());
  const TStopCase cases[] = {{"copy", false, "复制", false}, {"conversion", true, "升级", true}};
  for (const auto& c : cases) {
    fixtures::TScratchFolder target;
    TMessageRecorder boxes;
    TfrmAppendData form;
    if (c.convert) {
      EnterSource(form, disk.Path());
    } else {
      EnterSource(form, group_.Path());
      form.ckCopyToTarget->click();
    }
    form.edtTargetPath->setText(ToQString(target.Path()));
    // Entering the old edition has already brought up its own question. Dropping it makes the
    // three boxes below start at index 0 in both cases.
    boxes.Boxes.clear();
    // The first answer goes to the refusal to close, the second to the question whether to stop.
    // The closing message gets no queued answer.
    boxes.Answers = {mrOk, mrYes};
    // At the worker's first file: the close box, then 终止.
    bool asked = false;
    QObject::connect(form.edtCurrentFile, &QLineEdit::textChanged, &form, [&] {
      // Lets the body run once, though the field changes again with later files. The flag is set
      // before the calls below, so a change that arrives while their boxes are up returns at once.
      if (std::exchange(asked, true)) return;
      form.close();
      form.btnBreakClick();
    });
    form.show();
    form.btnStart->click();
    WaitForEnd(form);
    EXPECT_EQ(form.result(), 2) << c.name;
    ASSERT_EQ(boxes.Boxes.size(), 3u) << c.name;
    const std::string word = Gbk(c.word);
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("系统正在") + word + Gbk("数据文件，请先终止") + word + Gbk("或者等待") + word +
                                       Gbk("完成后再关闭本窗口。"))
        << c.name;
    EXPECT_EQ(boxes.Boxes[1].Text, Gbk("您确信要终止") + word + Gbk("数据吗？")) << c.name;
    EXPECT_EQ(boxes.Boxes[2].Text, Gbk("复制文件时被终止，数据没有被安装到本系统。")) << c.name;
    EXPECT_EQ(InstalledGroups.Count(), 0) << c.name;
    EXPECT_EQ(fs::exists(target.Path() + "LIST.CNT"), c.listFileLeft) << c.name;
  }
}

// Runs the data manager's 添加 with the add-data dialog registering `folder` where it lies.
void AppendThroughManager(TfrmDataManager& manager, const std::string& folder) {
  // Queued before the click below, which opens the modal dialog and returns after it has closed.
  // The timer fires inside the dialog's own event loop and finds it as the active modal widget.
  // The folder is captured by value because the call comes later.
  QTimer::singleShot(0, [folder] {
    auto* form = qobject_cast<TfrmAppendData*>(QApplication::activeModalWidget());
    if (!form) return;
    form->edtSourcePath->setText(ToQString(folder));
    form->edtSourcePathExit();
    // Registering in place ends the dialog within this click, which lets btnAppendClick return to
    // the test.
    form->btnStart->click();
  });
  manager.btnAppendClick();
}

TEST_F(AppendData, TheManagerShowsTheAddedGroupAndCancelTakesItBack) {
  fixtures::TScratchFolder second;
  fixtures::GoldenGroup2005(6).WriteTo(second);
  // The manager is closed with 2 for Cancel and with 1 to keep the change.
  for (const int closing : {2, 1}) {
    InstalledGroups.Items.clear();
    // Comes before the manager is built, so that Cancel has a list of one group to go back to.
    Install(group_.Path(), 1);
    TfrmDataManager manager;
    AppendThroughManager(manager, second.Path());
    ASSERT_EQ(InstalledGroups.Count(), 2) << closing;
    EXPECT_TRUE(manager.Changed);
    EXPECT_EQ(manager.sgDataInfo->rowCount(), 2);
    // Rows count from 0, so the added group is both the last row and the selected one.
    EXPECT_EQ(manager.sgDataInfo->currentRow(), 1);
    EXPECT_EQ(manager.sgDataInfo->item(1, 6)->text(), ToQString(" " + second.Path()));
    EXPECT_TRUE(manager.btnMerge->isEnabled());
    manager.done(closing);
    EXPECT_EQ(manager.result(), closing);
    // Two groups stay after closing with 1; closing with 2 drops the added one and leaves the
    // first.
    EXPECT_EQ(InstalledGroups.Count(), closing == 1 ? 2 : 1) << closing;
  }
}

}  // namespace
