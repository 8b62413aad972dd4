// The open and save dialogs, answered in the test through the real Qt dialog.
#include "dataaccess/forms/FileDialogs.h"
#include "platform/GbkText.h"

#include "support/GroupFixtures.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

using fixtures::TScratchFolder;
using platform::Gbk;

namespace {

// What the dialog offered, and how the test answers it.
struct TDialogAnswer {
  int FilterIndex = 1;  // 1-based
  QString Name;         // typed into the dialog; empty cancels
  QStringList Offered;  // filled with the dialog's filter list
  QString Title;
  bool Shown = false;
};

// Answers the next modal file dialog as soon as it shows.
void Answer(TDialogAnswer& answer) {
  auto* timer = new QTimer;
  timer->setInterval(0);
  QObject::connect(timer, &QTimer::timeout, [&answer, timer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    timer->stop();
    timer->deleteLater();
    answer.Shown = true;
    answer.Offered = dialog->nameFilters();
    answer.Title = dialog->windowTitle();
    if (answer.Name.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->selectNameFilter(answer.Offered.value(answer.FilterIndex - 1));
    dialog->selectFile(answer.Name);
    static_cast<QDialog*>(dialog)->accept();  // the file dialog's own checks run
  });
  timer->start();
}

QString Local(const std::string& gbkPath) {
  return QString::fromStdString(platform::GbkPathToLocal(gbkPath));
}

}  // namespace

TEST(AddFilterExtension, AppendsTheChosenEntrysExtensionUnlessTheNameHasAnOfferedOne) {
  // "縷" ends in the byte of "|": the filter must be split by characters, not bytes.
  const std::string filter =
      Gbk("文本 (*.txt)|*.txt|网页縷 (*.htm;*.html)|*.htm;*.html|所有文件(*.*)|*.*");
  struct Case {
    int index;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {1, "report", "report.txt"},
      {1, "report.TXT", "report.TXT"},    // compared in lower case
      {1, "dir.d/report", "dir.d/report.txt"},  // a dot in a folder name is no extension
      {2, "page.html", "page.html"},      // the second pattern of the entry
      {2, "page.txt", "page.txt"},        // another entry's type, typed by the user, is kept
      {1, "page.HTML", "page.HTML"},
      {1, "report.v2", "report.v2.txt"},  // an extension no entry offers is no type
      {3, "report", "report"},            // the all-files entry appends nothing
      {0, "report", "report"},            // outside the filter
      {4, "report", "report"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddFilterExtension(c.index, filter, c.name), c.expected) << c.index << " " << c.name;
}

TEST(SelectOpenFile, LeadingEntryOfAllTypesAddsItsFirstExtension) {
  TScratchFolder folder;
  folder.Write("notes.htm", "<html></html>");
  TDialogAnswer answer{1, Local(folder.Path() + "notes"), {}, {}, false};
  Answer(answer);
  std::string name = folder.Path() + "start";
  const TFileFormatInfo* row =
      SelectOpenFile(Gbk("打开网页"), FormatBit(7) | FormatBit(11), name);
  ASSERT_TRUE(answer.Shown);
  EXPECT_EQ(answer.Title, QStringLiteral("打开网页"));
  EXPECT_EQ(answer.Offered,
            (QStringList{QStringLiteral("所有 (*.htm *.html *.txt)"), QStringLiteral("网页 (*.htm)"),
                         QStringLiteral("网页 (*.html)"), QStringLiteral("文本 (*.txt)"),
                         QStringLiteral("所有文件 (*.*)")}));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Code, 7);
  EXPECT_EQ(name, folder.Path() + "notes.htm");
}

TEST(SelectOpenFile, MissingFileIsReportedWithItsFullName) {
  TScratchFolder folder;
  TMessageRecorder boxes;
  TDialogAnswer answer{1, Local(folder.Path() + "absent"), {}, {}, false};  // one type: no leading entry
  Answer(answer);
  std::string name;
  EXPECT_EQ(SelectOpenFile(Gbk("打开"), FormatBit(11), name), nullptr);
  EXPECT_TRUE(name.empty());
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("文件") + folder.Path() + "absent.txt" +
                                     Gbk("不存在，请确定提供的文件路径和文件名称的正确性。"));
  EXPECT_EQ(boxes.Boxes[0].Kind, mtError);
  EXPECT_EQ(boxes.Boxes[0].Buttons, mbOK);
}

TEST(SelectOpenFile, CancelKeepsTheNameAndAMaskOfNoFormatOffersEvery) {
  TDialogAnswer answer{1, QString(), {}, {}, false};
  Answer(answer);
  std::string name = "keep.txt";
  EXPECT_EQ(SelectOpenFile(Gbk("打开"), 0, name), nullptr);
  EXPECT_EQ(name, "keep.txt");
  ASSERT_TRUE(answer.Shown);
  EXPECT_EQ(answer.Offered.size(), FileFormats().Count() + 2);
  EXPECT_TRUE(answer.Offered.front().startsWith(QStringLiteral("所有 (")));
  EXPECT_EQ(answer.Offered.back(), QStringLiteral("所有文件 (*.*)"));
}

TEST(SelectSaveFile, NewFileGetsTheFilterExtensionWithoutAQuestion) {
  TScratchFolder folder;
  TMessageRecorder boxes;
  TDialogAnswer answer{2, Local(folder.Path() + "report"), {}, {}, false};
  Answer(answer);
  std::string name;
  const TFileFormatInfo* row = SelectSaveFile(Gbk("保存"), FormatBit(7) | FormatBit(11), name);
  // No leading entry of all types and no all-files entry: the caller's mask unchanged.
  EXPECT_EQ(answer.Offered, (QStringList{QStringLiteral("网页 (*.htm)"), QStringLiteral("网页 (*.html)"),
                                         QStringLiteral("文本 (*.txt)")}));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Code, 7);
  EXPECT_EQ(name, folder.Path() + "report.html");
  EXPECT_TRUE(boxes.Boxes.empty());
}

TEST(SelectSaveFile, TypedExtensionOfAnOfferedTypeChoosesThatType) {
  // The parameter files (数据 *.dat, 系统参数 *.cfg) and the bookmark files (数据 *.dat, 阅读书签 *.bmk),
  // with the first entry selected in the dialog.
  struct Case {
    uint32_t mask;
    const char* typed;
    const char* saved;
    int code;
  };
  const Case cases[] = {
      {FormatBit(15) | FormatBit(16), "TORVA.CFG", "TORVA.CFG", 16},
      {FormatBit(15) | FormatBit(16), "torva.cfg", "torva.cfg", 16},
      {FormatBit(15) | FormatBit(16), "TORVA", "TORVA.dat", 15},
      {FormatBit(15) | FormatBit(18), "TORVA.BMK", "TORVA.BMK", 18},
      {FormatBit(15) | FormatBit(18), "TORVA.DAT", "TORVA.DAT", 15},
      {FormatBit(15) | FormatBit(18), "TORVA.CFG", "TORVA.CFG.dat", 15},  // not offered here
  };
  TScratchFolder folder;
  for (const Case& c : cases) {
    TMessageRecorder boxes;
    TDialogAnswer answer{1, Local(folder.Path() + c.typed), {}, {}, false};
    Answer(answer);
    std::string name;
    const TFileFormatInfo* row = SelectSaveFile(Gbk("保存"), c.mask, name);
    ASSERT_NE(row, nullptr) << c.typed;
    EXPECT_EQ(row->Code, c.code) << c.typed;
    EXPECT_EQ(name, folder.Path() + c.saved);
    EXPECT_TRUE(boxes.Boxes.empty());
  }
}

TEST(SelectSaveFile, OverwriteNeedsConfirmationAndClearsReadOnly) {
  TScratchFolder folder;
  folder.Write("report.txt", "old");
  const QString path = Local(folder.Path() + "report.txt");
  QFile::setPermissions(path, QFile::ReadOwner);
  {
    TMessageRecorder boxes;
    boxes.Answers = {mrNo};
    TDialogAnswer answer{1, Local(folder.Path() + "report"), {}, {}, false};
    Answer(answer);
    std::string name = "x";
    EXPECT_EQ(SelectSaveFile(Gbk("保存"), FormatBit(11), name), nullptr);
    EXPECT_TRUE(name.empty());
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text,
              Gbk("文件") + folder.Path() + "report.txt" + Gbk("已经存在，要覆盖吗？"));
    EXPECT_EQ(boxes.Boxes[0].Kind, mtWarning);
    EXPECT_EQ(boxes.Boxes[0].Buttons, mbYes | mbNo);
    EXPECT_FALSE(QFile::permissions(path) & QFile::WriteOwner);
  }
  TMessageRecorder boxes;
  boxes.Answers = {mrYes};
  TDialogAnswer answer{1, Local(folder.Path() + "report.txt"), {}, {}, false};
  Answer(answer);
  std::string name;
  const TFileFormatInfo* row = SelectSaveFile(Gbk("保存"), FormatBit(11), name);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Code, 11);
  EXPECT_EQ(name, folder.Path() + "report.txt");
  EXPECT_TRUE(QFile::permissions(path) & QFile::WriteOwner);
}
