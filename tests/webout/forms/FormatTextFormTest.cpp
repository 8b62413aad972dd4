// The formatted-text dialog: its controls before, during and after a run and the limits it hands
// the worker; the page-image chooser's choice.

#include "webout/forms/FormatTextForm.h"
#include "webout/forms/SelectFormatForm.h"

#include "dataaccess/StartupConfig.h"
#include "platform/GbkText.h"
#include "search/groups/SearchGroups.h"
#include "support/GroupFixtures.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

using platform::Gbk;
using platform::ToQString;

// The user's documents lie in a scratch home of the test's own.
class FormatTextFormTest : public searchtest::RuleGroupsTest {
 protected:
  // The old values are saved before they are replaced. Qt looks for the documents folder through
  // the user-dirs file under XDG_CONFIG_HOME and otherwise takes Documents under HOME, so both
  // must point into the scratch folder.
  void SetUp() override {
    RuleGroupsTest::SetUp();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) saved_.emplace_back(name, qgetenv(name));
    qputenv("HOME", QByteArray::fromStdString(home_.Path()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home_.Path() + ".config"));
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) qputenv(name, value);
    // The hooks are global, and a test that sets one would otherwise pass it on to the next.
    FormatTextFormHooks = TFormatTextFormHooks();
    RuleGroupsTest::TearDown();
  }
  // The default output folder of the dialog, under the documents of the scratch home (GBK).
  std::string Output() const { return home_.Path() + "Documents/TORVA/" + Gbk("格式文本/"); }

  // Presses the start button and waits for the run, when one starts, to end.
  static void RunToEnd(TfrmFormatText& form) {
    // The form keeps its worker in Tag while a run is on. If the click is refused, Tag stays null
    // and the loop ends at once. After 60 seconds the wait is given up with Tag still set, which
    // is why callers check that it is null.
    QTest::mouseClick(form.btnOKay, Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while (form.Tag && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // One more round delivers events still queued when the worker ended.
    QCoreApplication::processEvents();
  }

  fixtures::TScratchFolder home_;

 private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

// The text files under folder, with their bytes.
std::map<QString, QByteArray> FilesUnder(const std::string& folder) {
  // A folder that does not exist gives an empty map, which lets a test check that nothing was
  // written.
  std::map<QString, QByteArray> files;
  for (QDirIterator it(ToQString(folder), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly)) files[it.filePath()] = file.readAll();
  }
  return files;
}

TEST_F(FormatTextFormTest, StartsOnPageSplitWithTheLimitFieldsOff) {
  TfrmFormatText form(nullptr);
  // Split 2 is by page and data style 1 is the catalogue. The disabled fields and the page
  // template checked below follow from these two defaults.
  EXPECT_EQ(form.FileBreak(), 2);
  EXPECT_EQ(form.DataStyle(), 1);
  EXPECT_FALSE(form.edtMaxLines->isEnabled());
  EXPECT_FALSE(form.edtMaxBytes->isEnabled());
  EXPECT_FALSE(form.btnDataGroups->isEnabled());
  EXPECT_FALSE(form.btnBreak->isEnabled());
  EXPECT_FALSE(form.gbProgress->isEnabled());
  EXPECT_TRUE(form.ckIgnoreFilePath->isChecked());
  EXPECT_EQ(form.edtTemplateFile->text(), ToQString(Output() + Gbk("模板/版面.txt")));
  EXPECT_EQ(form.edtTextPath->text(), ToQString(Output() + Gbk("文本")));
  EXPECT_EQ(form.edtPicturePath->text(), ToQString(Output() + Gbk("图片")));
  EXPECT_EQ(form.edtLayoutPath->text(), ToQString(Output() + Gbk("版式")));
  EXPECT_EQ(form.MaxLines(), 1024);
  // 2 megabytes of 1024 × 1024 bytes each.
  EXPECT_EQ(form.MaxBytes(), 2097152);
  EXPECT_EQ(form.DataGroups.size(), 2u);
}

TEST_F(FormatTextFormTest, EachLimitFieldFollowsItsSplit) {
  TfrmFormatText form(nullptr);
  // Each row holds the split, whether the line limit is enabled and whether the byte limit is.
  // Only split 4 uses the line limit and only split 5 the byte limit; every other split listed
  // turns both off.
  const std::tuple<int, bool, bool> cases[] = {{4, true, false}, {5, false, true}, {0, false, false}, {3, false, false}};
  for (const auto& [split, lines, bytes] : cases) {
    QTest::mouseClick(form.rgFileBreak->findChild<QRadioButton*>("rgFileBreak" + QString::number(split)), Qt::LeftButton);
    EXPECT_EQ(form.FileBreak(), split);
    EXPECT_EQ(form.edtMaxLines->isEnabled(), lines) << split;
    EXPECT_EQ(form.lblMaxLines->isEnabled(), lines) << split;
    EXPECT_EQ(form.edtMaxBytes->isEnabled(), bytes) << split;
  }
}

TEST_F(FormatTextFormTest, SizeLimitsCountMegabytesAndStayWithin32Bits) {
  TfrmFormatText form(nullptr);
  // The leading spaces and the unit are part of the field's text and must not disturb the number.
  // 4096 megabytes are 4294967296 bytes, which would wrap to 0 in 32 bits, so the result is held
  // at INT32_MAX. An empty field counts as 0.
  const std::pair<const char*, int32_t> cases[] = {
      {"      2 兆字节", 2097152}, {"", 0}, {"   4096 兆字节", INT32_MAX}, {"9999999 兆字节", INT32_MAX}};
  for (const auto& [text, bytes] : cases) {
    form.edtMaxBytes->setText(ToQString(Gbk(text)));
    EXPECT_EQ(form.MaxBytes(), bytes) << text;
  }
  form.edtMaxLines->setText("");
  EXPECT_EQ(form.MaxLines(), 0);
}

TEST_F(FormatTextFormTest, TheDataGroupButtonNeedsTheGroupChoiceAndTwoGroups) {
  FormatTextFormHooks.ChooseGroups = [](TIntegerList&) { return true; };
  TfrmFormatText form(nullptr);
  EXPECT_FALSE(form.btnDataGroups->isEnabled()) << "the catalogue is chosen at first";
  QTest::mouseClick(form.rgDataStyle->findChild<QRadioButton*>("rgDataStyle0"), Qt::LeftButton);
  EXPECT_TRUE(form.btnDataGroups->isEnabled());
  QTest::mouseClick(form.rgDataStyle->findChild<QRadioButton*>("rgDataStyle2"), Qt::LeftButton);
  EXPECT_FALSE(form.btnDataGroups->isEnabled());
}

TEST_F(FormatTextFormTest, ARunWritesAFilePerArticleAndCountsThem) {
  fixtures::TScratchFolder folder;
  folder.Write("Brief.txt", "<#GYItem Style=RiQi> <#GYItem Style=BiaoTi>");
  FormatTextFormHooks.ChooseGroups = [](TIntegerList&) { return true; };
  TMessageRecorder boxes;
  TfrmFormatText form(nullptr);
  form.edtTemplateFile->setText(ToQString(folder.Path() + "Brief.txt"));
  form.edtTextPath->setText(ToQString(folder.Path() + "text"));
  form.SetDataStyle(0);
  form.SetFileBreak(3);
  form.show();
  // The click is made here and not through RunToEnd, because the controls must be checked before
  // any event is processed. At this point the run has begun and its end cannot have reached the
  // form yet.
  QTest::mouseClick(form.btnOKay, Qt::LeftButton);
  EXPECT_FALSE(form.gbParams->isEnabled());
  EXPECT_TRUE(form.btnBreak->isEnabled());
  EXPECT_FALSE(form.btnClose->isEnabled());
  QElapsedTimer clock;
  clock.start();
  while (form.Tag && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();
  // A timeout leaves Tag set. Stopping here keeps the later counts from being taken from an
  // unfinished run.
  ASSERT_EQ(form.Tag, nullptr);
  EXPECT_TRUE(boxes.Boxes.empty()) << "the end of a run is not announced";
  EXPECT_TRUE(form.gbParams->isEnabled());
  EXPECT_TRUE(form.gbProgress->isEnabled());
  EXPECT_TRUE(form.btnDataGroups->isEnabled());
  int files = 0;
  for (QDirIterator it(ToQString(folder.Path() + "text"), QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
    ++files;
  EXPECT_EQ(files, 15) << "ten and five articles of the two groups";
  EXPECT_EQ(form.edtFileCount->text(), "15");
  EXPECT_TRUE(form.Messages.empty());
}

TEST_F(FormatTextFormTest, WithItsDefaultsARunWritesReadableTextUnderTheDocuments) {
  FormatTextFormHooks.ChooseGroups = [](TIntegerList&) { return true; };
  TMessageRecorder boxes;
  TfrmFormatText form(nullptr);
  form.show();
  QTest::mouseClick(form.rgDataStyle->findChild<QRadioButton*>("rgDataStyle0"), Qt::LeftButton);
  QTest::mouseClick(form.rgFileBreak->findChild<QRadioButton*>("rgFileBreak3"), Qt::LeftButton);
  EXPECT_EQ(form.edtTemplateFile->text(), ToQString(Output() + Gbk("模板/文章.txt")))
      << "the shipped template follows the split to articles";
  RunToEnd(form);
  ASSERT_EQ(form.Tag, nullptr);
  EXPECT_TRUE(boxes.Boxes.empty());
  // Messages are in GBK, so the first one is converted to make a failure readable.
  EXPECT_TRUE(form.Messages.empty()) << platform::GbkToUtf8(form.Messages.empty() ? "" : form.Messages[0]).value_or("?");
  const auto templates = FilesUnder(Output() + Gbk("模板"));
  // The run uses only the article template, but both must have been placed in the folder.
  EXPECT_EQ(templates.size(), 2u) << "both shipped templates are there for the user to change";
  const auto texts = FilesUnder(Output() + Gbk("文本"));
  ASSERT_EQ(texts.size(), 15u) << "a file per article";
  // The articles are joined, so the checks need not know which file holds which text.
  std::string all;
  for (const auto& [name, bytes] : texts) all += bytes.toStdString();
  EXPECT_NE(all.find(Gbk("标　　题：经济改革")), std::string::npos);
  EXPECT_NE(all.find(Gbk("经济发展经济")), std::string::npos) << "the body";
  EXPECT_EQ(all.find("<#"), std::string::npos) << "every tag expanded";
}

TEST_F(FormatTextFormTest, AShippedTemplateFollowsTheSplitUntilTheUserNamesAnother) {
  TfrmFormatText form(nullptr);
  form.show();
  // Clicks the split's radio button and returns the template field as it stands afterwards.
  const auto choose = [&](int split) {
    QTest::mouseClick(form.rgFileBreak->findChild<QRadioButton*>("rgFileBreak" + QString::number(split)), Qt::LeftButton);
    return form.edtTemplateFile->text();
  };
  EXPECT_EQ(choose(0), ToQString(Output() + Gbk("模板/文章.txt")));
  EXPECT_EQ(choose(2), ToQString(Output() + Gbk("模板/版面.txt")));
  // Emptied first, because keyClicks inserts at the cursor and would otherwise add to the shipped
  // name.
  form.edtTemplateFile->clear();
  QTest::keyClicks(form.edtTemplateFile, "/srv/mine.xml");
  EXPECT_EQ(choose(3), "/srv/mine.xml");
}

TEST_F(FormatTextFormTest, AMissingTemplateIsNamedAtOnceAndNothingRuns) {
  TMessageRecorder boxes;
  TfrmFormatText form(nullptr);
  form.show();
  const std::string missing = home_.Path() + "Layout.xml";
  form.edtTemplateFile->setText(ToQString(missing));
  // The run is refused within the click, so this returns without waiting.
  RunToEnd(form);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Kind, mtError);
  EXPECT_NE(boxes.Boxes[0].Text.find(missing), std::string::npos);
  EXPECT_EQ(form.Tag, nullptr);
  EXPECT_TRUE(form.gbParams->isEnabled());
  EXPECT_TRUE(form.btnOKay->isEnabled());
  EXPECT_FALSE(form.btnBreak->isEnabled());
  // The refusal comes before any output: not even the shipped templates are put in place.
  EXPECT_TRUE(FilesUnder(Output()).empty());
}

TEST_F(FormatTextFormTest, AShippedTemplateThatCannotBeWrittenIsNamed) {
  QFile blocker(ToQString(home_.Path() + "Documents"));  // a file where the documents folder would be
  // Opening for writing is what creates the blocking file. The folders below "Documents" then
  // cannot be made, and the default page template cannot be written.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TMessageRecorder boxes;
  TfrmFormatText form(nullptr);
  form.show();
  RunToEnd(form);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_NE(boxes.Boxes[0].Text.find(Gbk("模板/版面.txt")), std::string::npos);
  EXPECT_EQ(form.Tag, nullptr);
}

TEST_F(FormatTextFormTest, ClosingWhileAWorkerRunsIsRefused) {
  TMessageRecorder boxes;
  TfrmFormatText form(nullptr);
  auto* worker = new TthdFormatText;  // never started: stands for a running one
  form.Tag = worker;
  // During a run the button is disabled, and click() does nothing on a disabled button. It is
  // enabled by hand to reach the form's own refusal.
  form.btnClose->setEnabled(true);
  form.btnClose->click();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("转换工作正在进行，请等待其完成或者先终止再关闭本窗口。"));
  // Cleared before the worker is deleted, so the form is not left with a dangling pointer when it
  // is destroyed.
  form.Tag = nullptr;
  delete worker;
}

// ---- The page-image chooser ----------------------------------------------------------------------

// Runs the chooser and acts on it once it is up.
int Choose(int index, const std::function<void(TfrmSelectFormat&)>& act) {
  // SelectPageImage returns only when its dialog is closed, so the action has to be queued
  // beforehand. The timer fires inside the dialog's own event loop, finds the visible form and
  // acts on it.
  QTimer::singleShot(0, [act] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TfrmSelectFormat*>(widget); form && form->isVisible()) act(*form);
  });
  return SelectPageImage({Gbk("2023年1月1日第1版"), Gbk("2023年1月2日第1版"), Gbk("2023年1月3日第1版")}, index);
}

TEST(SelectPageImage, ReturnsTheChosenRowOrMinusOne) {
  // Confirms without touching the list, so the result shows which row the chooser selected by
  // itself.
  const auto ok = [](TfrmSelectFormat& form) { form.btnOKay->click(); };
  struct Case {
    const char* what;
    int index;
    std::function<void(TfrmSelectFormat&)> act;
    int result;
  };
  // Confirming returns the current row and leaving by either way returns -1. A negative start
  // index is taken as 0, so -1 as a result always means that nothing was chosen.
  const Case cases[] = {
      {"a negative index chooses the first", -1, ok, 0},
      {"the given index is chosen", 2, ok, 2},
      {"cancel", 1, [](TfrmSelectFormat& form) { form.btnCancel->click(); }, -1},
      {"the close box", 1, [](TfrmSelectFormat& form) { form.close(); }, -1},
      {"a row chosen and confirmed", 0,
       [](TfrmSelectFormat& form) {
         form.lbFormatList->setCurrentRow(1);
         form.btnOKay->click();
       },
       1},
      {"a double click confirms its row", 0,
       [](TfrmSelectFormat& form) {
         QListWidget* list = form.lbFormatList;
         // The position is taken from the row itself, relative to the list's viewport, so the
         // mouse events must go to the viewport and not to the list. A plain click comes first, as
         // in a real double click.
         const QRect row = list->visualItemRect(list->item(2));
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
       },
       2},
  };
  for (const Case& c : cases) EXPECT_EQ(Choose(c.index, c.act), c.result) << c.what;
}

TEST(SelectPageImage, ButtonsStandBesideTheListAsTheFormGrows) {
  TfrmSelectFormat form(nullptr);
  // Only the height is changed, and the width must stay at 410.
  form.resize(form.width(), 300);
  form.show();
  EXPECT_EQ(form.width(), 410);
  // The buttons keep their distance from the bottom edge. At a height of 300 the first stands at
  // 300 - 16 - 88 = 196, and the next two follow 36 apart, at 232 and 268.
  EXPECT_EQ(form.btnOKay->y(), 300 - 16 - 88);
  EXPECT_EQ(form.btnHelp->y() - form.btnOKay->y(), 36);
  EXPECT_EQ(form.btnCancel->y() - form.btnHelp->y(), 36);
  EXPECT_EQ(form.windowTitle(), ToQString(Gbk("选择版图")));
}

}  // namespace
