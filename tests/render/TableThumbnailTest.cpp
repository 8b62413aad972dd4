// A table's thumbnail made by a data reader with this library's table drawing installed.
#include "render/TableThumbnail.h"

#include "TableFixtures.h"
#include "dataaccess/Data2005.h"
#include "dataaccess/ThumbnailCache.h"
#include "foundation/StructureSettings.h"

#include "support/DataGlobalsGuard.h"
#include "support/MediaGroupFixture.h"

#include <gtest/gtest.h>

namespace {

class TableThumbnail : public testing::Test {
 protected:
  void SetUp() override {
    SystemParam.TableLineColor = 0x0000FF;
    SystemParam.TableLineWidth = 1;
    SystemParam.BackColor = 0xFFFFFF;
    SystemParam.ThumbnailMode = 2;
    MadeThumbnails().Clear();
    InstallTableThumbnailPainter();
  }
  void TearDown() override {
    MadeThumbnails().Clear();
  }

 private:
  TDataGlobalsGuard globals_;
};

// The rows across which a red rule runs. Scaling down averages a one-pixel rule with the white
// around it, so a rule shows as a red tint over most of a row.
std::vector<int> ThumbnailRuleRows(const QImage& image) {
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    int tinted = 0;
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > c.green() + 20 && c.green() == c.blue()) ++tinted;
    }
    if (tinted > image.width() / 2) rows.push_back(y);
  }
  return rows;
}

}  // namespace

TEST_F(TableThumbnail, StoredTableIsDrawnAndFittedIntoTheBox) {
  // 20 units wide, two rows of 3 and 2 units under a 9-unit stored height: fitted by 84 / 22 and
  // drawn at five times that, 436 pixels wide, then scaled to the box's width.
  const auto block = TTableBlockBuilder(2, 22, 9)
                         .Code(0x02)
                         .Row(3, {{10, 1, 1, 0}, {10, 1, 1, 0}}, 1, 1)
                         .Codes({0x06, 0x06})
                         .Row(2, {}, 1)
                         .End(0x12, 1)
                         .Bytes;
  fixtures::TScratchFolder folder;
  fixtures::TGroup2005Builder group = fixtures::MediaGroup2005(0x7AB1E000);
  fixtures::AddTable(group, {std::string(block.begin(), block.end()), ""});
  group.WriteTo(folder);
  TData2005 reader;
  reader.Open(folder.Path());

  QImage thumbnail;
  ASSERT_TRUE(reader.MakeThumbnail(asTable, 0, thumbnail));
  EXPECT_EQ(thumbnail.width(), 84);
  // Five units of rows at 5 x 84 / 22 pixels each, with 16 pixels of margin, scaled by 84 / 436.
  EXPECT_NEAR(thumbnail.height(), (5 * 5 * 84.0 / 22 + 16) * 84 / 436, 2);
  // The top, middle and bottom rules survive the scaling.
  const std::vector<int> rules = ThumbnailRuleRows(thumbnail);
  ASSERT_GE(rules.size(), 3u);
  EXPECT_LE(rules.front(), 3);
  EXPECT_GE(rules.back(), thumbnail.height() - 4);
}
