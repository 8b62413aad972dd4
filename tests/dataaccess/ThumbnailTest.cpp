// Thumbnails of pictures, tables and page images: the stored one first, then the settings' mode;
// the fitting into the 84 x 120 box; the working bitmap of a table; the cache of made ones.
#include "dataaccess/Data2005.h"
#include "dataaccess/ThumbnailCache.h"
#include "foundation/StructureSettings.h"

#include "support/DataGlobalsGuard.h"
#include "support/MediaGroupFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace fixtures;

namespace {

constexpr int32_t kThumbnailGroupId = 0x51A7B00C;

QImage Solid(int width, int height, QRgb colour = qRgb(10, 20, 30)) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Stands for the renderer's table drawing: it reports the size it is given and every drawing it
// is asked for, and draws a black bar as high as it says it drew.
class TFakeTablePainter : public TTablePainter {
 public:
  bool Drawable = true;
  double Width = 100, Height = 50;
  int32_t DrawnHeight = 200;  // what each drawing returns

  struct TDrawing {
    QSize Bitmap;
    QPoint Origin;
    double Scale = 0;
    size_t BlockSize = 0;
  };
  mutable std::vector<TDrawing> Drawings;

  bool TableSize(std::span<const uint8_t>, double& width, double& height) const override {
    width = Width;
    height = Height;
    return Drawable;
  }
  int32_t DrawTable(QImage& bitmap, QPoint origin, double pixelsPerUnit,
                    std::span<const uint8_t> block) const override {
    Drawings.push_back({bitmap.size(), origin, pixelsPerUnit, block.size()});
    if (DrawnHeight > 0) {
      QPainter painter(&bitmap);
      painter.fillRect(QRect(origin, QSize(10, DrawnHeight)), Qt::black);
    }
    return DrawnHeight;
  }
};

// Keeps the settings these tests change and the installed table painter, and empties the cache.
class ThumbnailTest : public testing::Test {
 protected:
  void SetUp() override {
    TableThumbnailPainter = &painter_;
    MadeThumbnails().Clear();
  }
  void TearDown() override {
    MadeThumbnails().Clear();
  }

  // Writes the group and opens a reader on it.
  TData2005& Open(const TGroup2005Builder& group) {
    group.WriteTo(folder_);
    reader_.Open(folder_.Path());
    return reader_;
  }

  bool Make(TArticleState kind, int32_t n, uint8_t mode, QImage& graphic) {
    SystemParam.ThumbnailMode = mode;
    return reader_.MakeThumbnail(kind, n, graphic);
  }

  TFakeTablePainter painter_;
  TScratchFolder folder_;
  TData2005 reader_;

 private:
  TDataGlobalsGuard globals_;
};

}  // namespace

TEST(FitThumbnail, KeepsSmallGraphicsAndScalesLargeOnesIntoTheBox) {
  const struct {
    QSize graphic, thumbnail;
  } cases[] = {
      {{60, 80}, {60, 80}},     // fits: kept as it is
      {{84, 120}, {84, 120}},   // exactly the box
      {{168, 120}, {84, 60}},   // too wide
      {{84, 240}, {42, 120}},   // too high
      {{100, 50}, {84, 42}},
      {{436, 226}, {84, 44}},   // a table's working bitmap: d = 84 / 436, 226 d = 43.5
      {{1000, 10}, {84, 1}},
      {{10, 1000}, {1, 120}},
  };
  for (const auto& c : cases) {
    const QImage fitted = FitThumbnail(Solid(c.graphic.width(), c.graphic.height()));
    EXPECT_EQ(fitted.size(), c.thumbnail) << c.graphic.width() << "x" << c.graphic.height();
  }
  EXPECT_TRUE(FitThumbnail(QImage()).isNull());
}

TEST_F(ThumbnailTest, StoredThumbnailComesFirstInEveryMode) {
  TGroup2005Builder group = MediaGroup2005(kThumbnailGroupId);
  AddPicture(group, {SampleBitmap(60, 80), SampleBitmap(2, 3)});
  AddTable(group, {TableBlockOfSize(100, 50), SampleJpeg(4, 4)});
  TMediaPage page;
  page.Picture = SampleJpeg(200, 300);
  page.Thumbnail = SampleJpeg(5, 7);
  AddPage(group, page);
  Open(group);
  const struct {
    TArticleState kind;
    QSize stored;
  } items[] = {{asPicture, {2, 3}}, {asTable, {4, 4}}, {asFormat, {5, 7}}};
  for (const auto& item : items)
    for (uint8_t mode = 0; mode <= 3; ++mode) {
      QImage graphic;
      EXPECT_TRUE(Make(item.kind, 0, mode, graphic)) << int(item.kind) << " mode " << int(mode);
      EXPECT_EQ(graphic.size(), item.stored) << int(item.kind) << " mode " << int(mode);
    }
  EXPECT_TRUE(painter_.Drawings.empty());
  EXPECT_EQ(MadeThumbnails().Count(), 0u);
}

TEST_F(ThumbnailTest, WithoutStoredThumbnailTheModeDecides) {
  TGroup2005Builder group = MediaGroup2005(kThumbnailGroupId);
  AddPicture(group, {SampleBitmap(60, 80), ""});
  Open(group);
  SystemParam.ThumbColor = 0x00336699;  // blue 0x33, green 0x66, red 0x99
  SystemParam.ThumbPicture.reset();
  const struct {
    uint8_t mode;
    bool thumbPicture;
    bool made;
    QSize size;
  } cases[] = {
      {0, false, false, {0, 0}},
      {1, false, true, {84, 120}},
      {2, false, true, {60, 80}},   // the picture itself, small enough to keep its size
      {3, false, false, {0, 0}},        // no thumbnail picture in the settings
      {3, true, true, {84, 60}},    // the settings' 168 x 120 picture, fitted
  };
  for (const auto& c : cases) {
    SystemParam.ThumbPicture = c.thumbPicture ? std::make_shared<QImage>(Solid(168, 120)) : nullptr;
    QImage graphic;
    EXPECT_EQ(Make(asPicture, 0, c.mode, graphic), c.made) << "mode " << int(c.mode);
    EXPECT_EQ(graphic.size(), c.size) << "mode " << int(c.mode);
  }
}

TEST_F(ThumbnailTest, ColourBoxLeavesOutItsRightAndBottomEdge) {
  TGroup2005Builder group = MediaGroup2005(kThumbnailGroupId);
  AddPicture(group, {SampleBitmap(4, 4), ""});
  Open(group);
  SystemParam.ThumbColor = 0x00336699;
  QImage box;
  ASSERT_TRUE(Make(asPicture, 0, 1, box));
  const QRgb colour = qRgb(0x99, 0x66, 0x33);
  EXPECT_EQ(box.pixel(0, 0), colour);
  EXPECT_EQ(box.pixel(82, 118), colour);
  EXPECT_EQ(box.pixel(83, 60), qRgb(255, 255, 255));
  EXPECT_EQ(box.pixel(40, 119), qRgb(255, 255, 255));
}

TEST_F(ThumbnailTest, MadeFromEachKindsOwnMedia) {
  TGroup2005Builder group = MediaGroup2005(kThumbnailGroupId);
  AddPicture(group, {SampleBitmap(300, 200), ""});
  AddPicture(group, {"not a picture", ""});
  AddTable(group, {TableBlockOfSize(100, 50), ""});
  TMediaPage page;
  page.Picture = SampleJpeg(400, 600);
  AddPage(group, page);
  AddPage(group, TMediaPage{});  // no page picture
  Open(group);
  const struct {
    TArticleState kind;
    int32_t n;
    bool made;
    QSize size;
  } cases[] = {
      {asPicture, 0, true, {84, 56}},
      {asPicture, 1, false, {0, 0}},   // cannot be decoded
      {asPicture, 9, false, {0, 0}},   // no such record
      {asTable, 0, true, {84, 42}},
      {asFormat, 0, true, {80, 120}},
      {asFormat, 1, false, {0, 0}},
      {asArticle, 0, false, {0, 0}},   // articles and adverts have no thumbnail
      {asAdvert, 0, false, {0, 0}},
  };
  for (const auto& c : cases) {
    QImage graphic;
    EXPECT_EQ(Make(c.kind, c.n, 2, graphic), c.made) << int(c.kind) << "/" << c.n;
    EXPECT_EQ(graphic.size(), c.size) << int(c.kind) << "/" << c.n;
  }
}

TEST_F(ThumbnailTest, TableIsDrawnFiveTimesTheFittingScaleThenCutAndFitted) {
  TGroup2005Builder group = MediaGroup2005(kThumbnailGroupId);
  const std::string block = TableBlockOfSize(100, 50);
  AddTable(group, {block, ""});
  Open(group);
  const struct {
    const char* name;
    double width, height;
    int32_t drawn;
    std::vector<QSize> bitmaps;  // the working bitmaps drawn on, in order
    QSize thumbnail;
  } cases[] = {
      // d = min(120 / 50, 84 / 100) = 0.84, scale 4.2: 420 + 16 by 210 + 16; cut to 200 + 16.
      {"wide", 100, 50, 200, {{436, 226}}, {84, 42}},
      // d = min(120 / 300, 84 / 60) = 0.4, scale 2: 136 by 616, cut to 300 + 16, fitted by 120 / 316.
      {"high", 60, 300, 300, {{136, 616}}, {52, 120}},
      // Drawn below its stored height: drawn again on a bitmap that holds it all.
      {"taller than stored", 100, 50, 400, {{436, 226}, {436, 416}}, {84, 80}},
      {"nothing drawn", 100, 50, -1, {{436, 226}}, {0, 0}},
      {"damaged beyond any bitmap", 100, 50, 100000, {{436, 226}}, {0, 0}},
      {"no width", 0, 50, 200, {}, {0, 0}},
  };
  for (const auto& c : cases) {
    MadeThumbnails().Clear();
    painter_.Width = c.width;
    painter_.Height = c.height;
    painter_.DrawnHeight = c.drawn;
    painter_.Drawings.clear();
    QImage graphic;
    EXPECT_EQ(Make(asTable, 0, 2, graphic), !c.thumbnail.isEmpty()) << c.name;
    EXPECT_EQ(graphic.size(), c.thumbnail) << c.name;
    ASSERT_EQ(painter_.Drawings.size(), c.bitmaps.size()) << c.name;
    for (size_t i = 0; i < c.bitmaps.size(); ++i) {
      const auto& drawing = painter_.Drawings[i];
      EXPECT_EQ(drawing.Bitmap, c.bitmaps[i]) << c.name;
      EXPECT_EQ(drawing.Origin, QPoint(8, 8)) << c.name;
      EXPECT_DOUBLE_EQ(drawing.Scale, 5 * std::min(120 / c.height, 84 / c.width)) << c.name;
      EXPECT_EQ(drawing.BlockSize, block.size()) << c.name;
    }
  }
}

TEST_F(ThumbnailTest, TableWithoutPainterOrSizeGetsNone) {
  TGroup2005Builder group = MediaGroup2005(kThumbnailGroupId);
  AddTable(group, {TableBlockOfSize(100, 50), ""});
  Open(group);
  QImage graphic;
  painter_.Drawable = false;
  EXPECT_FALSE(Make(asTable, 0, 2, graphic));
  TableThumbnailPainter = nullptr;
  EXPECT_FALSE(Make(asTable, 0, 2, graphic));
  EXPECT_TRUE(graphic.isNull());
}

TEST_F(ThumbnailTest, MadeThumbnailIsKeptPerGroupAndItem) {
  TGroup2005Builder group = MediaGroup2005(kThumbnailGroupId);
  AddTable(group, {TableBlockOfSize(100, 50), ""});
  AddTable(group, {TableBlockOfSize(100, 50), ""});
  Open(group);
  QImage first, again, other;
  ASSERT_TRUE(Make(asTable, 0, 2, first));
  ASSERT_TRUE(Make(asTable, 0, 2, again));
  EXPECT_EQ(painter_.Drawings.size(), 1u);  // the second came from the cache
  EXPECT_EQ(again.cacheKey(), first.cacheKey());
  ASSERT_TRUE(Make(asTable, 1, 2, other));
  EXPECT_EQ(painter_.Drawings.size(), 2u);
  EXPECT_EQ(MadeThumbnails().Count(), 2u);
  EXPECT_EQ(MadeThumbnails().Bytes(), first.sizeInBytes() + other.sizeInBytes());

  // Another group's table 0 is its own.
  TScratchFolder otherFolder;
  TGroup2005Builder otherGroup = MediaGroup2005(kThumbnailGroupId + 1);
  AddTable(otherGroup, {TableBlockOfSize(100, 50), ""});
  otherGroup.WriteTo(otherFolder);
  TData2005 otherReader;
  otherReader.Open(otherFolder.Path());
  ASSERT_TRUE(otherReader.MakeThumbnail(asTable, 0, other));
  EXPECT_EQ(painter_.Drawings.size(), 3u);

  // Other modes neither use nor fill the cache.
  QImage box;
  ASSERT_TRUE(Make(asTable, 0, 1, box));
  EXPECT_EQ(box.size(), QSize(84, 120));
  EXPECT_EQ(MadeThumbnails().Count(), 3u);
}

TEST(ThumbnailCache, LeastRecentlyAskedForGoFirstWhenFull) {
  const QImage thumbnail = Solid(10, 10);
  const int64_t size = thumbnail.sizeInBytes();
  TThumbnailCache cache(3 * size);
  auto key = [](int32_t n) { return TThumbnailKey{7, 1, n}; };
  for (int32_t n = 0; n < 3; ++n) cache.Add(key(n), thumbnail);
  QImage found;
  ASSERT_TRUE(cache.Find(key(0), found));  // 0 is now the most recent
  cache.Add(key(3), thumbnail);             // 1 goes
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_EQ(cache.Bytes(), 3 * size);
  EXPECT_TRUE(cache.Find(key(0), found));
  EXPECT_FALSE(cache.Find(key(1), found));
  EXPECT_TRUE(cache.Find(key(2), found));
  EXPECT_TRUE(cache.Find(key(3), found));

  cache.Add(key(2), Solid(5, 5));  // replaced, counted once
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_EQ(cache.Bytes(), 2 * size + Solid(5, 5).sizeInBytes());
  ASSERT_TRUE(cache.Find(key(2), found));
  EXPECT_EQ(found.size(), QSize(5, 5));

  cache.Add(key(9), Solid(100, 100));  // larger than the whole cache: not kept, nothing dropped
  cache.Add(key(8), QImage());
  EXPECT_EQ(cache.Count(), 3u);
  EXPECT_FALSE(cache.Find(key(9), found));
  EXPECT_FALSE(cache.Find(TThumbnailKey{8, 1, 0}, found));  // another group's item 0

  cache.Clear();
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.Bytes(), 0);
}
