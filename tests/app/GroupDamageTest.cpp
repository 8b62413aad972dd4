// A damaged data group as a user meets it: the reading window lists and shows what can be read,
// and one box names the group, however many rows and pages fail.
#include "app/GroupDamage.h"
#include "app/ItemList.h"
#include "app/UnitMain.h"

#include "SampleCatalogue.h"
#include "dataaccess/DataServer.h"

#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>

namespace {

using platform::Gbk;

// The sample group with its article volumes cut after their headers: the list's rows are there,
// the summaries and texts of the articles are not.
class GroupDamage : public app_test::SampleCatalogue {
 public:
  static void SetUpTestSuite() {
    SampleCatalogue::SetUpTestSuite();
    if (!archive_) return;
    damaged_ = std::make_unique<fixtures::TScratchFolder>();
    const QDir source(QString::fromStdString(archive_->Path()));
    for (const QString& name : source.entryList(QDir::Files)) {
      const QString target = QString::fromStdString(damaged_->Path()) + name;
      ASSERT_TRUE(QFile::copy(source.filePath(name), target));
      if (name.startsWith("ARTI") && name.endsWith(".CNT")) {
        QFile volume(target);
        ASSERT_TRUE(volume.resize(16));
      }
    }
  }
  static void TearDownTestSuite() {
    damaged_.reset();
    SampleCatalogue::TearDownTestSuite();
  }

 protected:
  void SetUp() override {
    InstallGroupDamageReport();
    SampleCatalogue::SetUp();
    SystemParam.ListStyle = 1;
    CatalogueItems = {13, 3, 4, 5, 32};  // 标题 first
  }
  void TearDown() override { GroupDamageReport = nullptr; }
  std::string GroupFolder() const override { return damaged_->Path(); }

  TMessageRecorder boxes_;
  static inline std::unique_ptr<fixtures::TScratchFolder> damaged_;
};

TEST_F(GroupDamage, OneBoxNamesTheGroupWhateverTheListAndPagesFailToRead) {
  TfrmMain window;
  window.resize(1000, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTableView& grid = *window.List->sgListView;
  ASSERT_GE(window.List->ListRows.Count, 10);
  // Down the whole list, each row painted and shown as a page.
  grid.setFocus();
  for (int row = 0; row < window.List->ListRows.Count; ++row) {
    QTest::keyClick(&grid, Qt::Key_Down);
    QCoreApplication::processEvents();
  }
  QTest::keyClick(&grid, Qt::Key_Home);
  QTest::keyClick(&grid, Qt::Key_Return);
  QCoreApplication::processEvents();
  int unread = 0;
  for (int row = 0; row < window.List->ListRows.Count; ++row)
    unread += window.List->ListModel->index(row, 1).data().toString().isEmpty() ? 1 : 0;
  EXPECT_EQ(unread, window.List->ListRows.Count) << "no article summary can be read";
  ASSERT_EQ(boxes_.Boxes.size(), 1u);
  EXPECT_EQ(boxes_.Boxes[0].Kind, mtError);
  EXPECT_EQ(boxes_.Boxes[0].Text, Gbk("数据组“样刊日报”的数据已经损坏，其中的部分内容不能读出。"));
}

}  // namespace
