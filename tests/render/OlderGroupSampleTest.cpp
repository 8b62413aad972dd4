// An article of the golden 2004 group drawn as a reader page draws it: its titles, its body
// paragraphs with a search's hits, its self-made character taken from the group, and its picture.
// The picture is written to the build folder (render-sample-2004-article.png); a reviewed copy is
// kept as tests/render/samples/article-2004.png. Glyph shapes change with font versions, so only
// colours are checked here.
#include "dataaccess/DataInfo.h"
#include "render/DrawText.h"

#include "support/DataGlobalsGuard.h"
#include "support/Group2004Fixture.h"

#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QDir>

using platform::Gbk;
using namespace fixtures;

namespace {

// Counts exact matches only, so blended edge pixels of glyphs are left out; the expected counts
// are low minimums.
int CountPixels(const QImage& image, const QColor& color) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == color;
  return n;
}

class OlderGroupSample : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSystemParam(SystemParam);
    // Set after the defaults, so that they cannot overwrite it.
    SystemParam.WorkDir = work_.Path();
    context_.SetDrawScale(1);
    GoldenGroup2004().WriteTo(folder_);
    TDataGroupInfo group;
    group.Header = TDataFileHeader{2004, 3, 200501, 1, kGolden2004GroupId};
    group.Folder = folder_.Path();
    group.FileMask = 0x8003;
    InstalledGroups.Items = {group};
    // The group's files are on disk and its entry is in InstalledGroups by now. A failure here
    // skips the test body, which relies on a current data server.
    ASSERT_TRUE(SetCurrentGroup(kGolden2004GroupId));
  }
  // Declared first, so it is built before SetUp changes the globals and destroyed after the
  // folders and the context are gone.
  TDataGlobalsGuard globals_;
  TScratchFolder folder_;
  TScratchFolder work_;
  TDrawContext context_;
};

}  // namespace

TEST_F(OlderGroupSample, ArticleWithHitsAndItsPicture) {
  TDataServer& reader = *CurrentDataServer();
  TArticleIndex index;
  TGaiYaoSections texts;
  TContentSections content;
  ASSERT_TRUE(reader.LoadArticleFields(0, &index, &texts));
  ASSERT_TRUE(reader.LoadArticleContent(0, content, nullptr));
  TGaiYaoItemValues ids;
  reader.GetArticleValueIds(index, ids);
  TSearchList search;
  search.Conditions.push_back(TSearchCondition{0, TStrSearchList{{0, Gbk("中文报纸"), 0, 1}}, 0});
  search.FullTextItems.Include(13);
  // 13 is the title's item number, the one drawn in the large font below; the first condition has
  // 0 in that place.
  search.Conditions.push_back(TSearchCondition{0, TStrSearchList{{0, Gbk("标题"), 0, 1}}, 13});
  MarkAllSearchTerms(&search);
  // Has to run before the drawing: it puts the hits into the texts and content that the paragraph
  // calls read.
  reader.MarkContentHits(ids, &search, &texts, &content[0], &content[1], &content[2]);
  SystemParam.HighlightStyle = 2;

  TFontRecord titleFont, bodyFont, subtitleFont;
  InitFontRecord(titleFont, 22, Gbk("黑体"));
  InitFontRecord(subtitleFont, 15, Gbk("宋体"));
  InitFontRecord(bodyFont, 16, Gbk("宋体"));
  constexpr int kWidth = 520;
  // Leaves 20 pixels of margin on both sides of the 520 wide column, matching the x of the
  // starting point.
  QImage image = NewCanvasImage(kWidth + 40, 450);
  {
    TImageCanvas canvas(image);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    QPoint point(20, 16);
    // Item numbers count from 1 and texts from 0, hence row - 1.
    for (const auto& [row, font] : {std::pair{12, &subtitleFont}, {13, &titleFont}, {14, &subtitleFont}})
      for (const TParagraphSection& paragraph : texts[row - 1])
        DrawParagraphCentred(context_, canvas, kWidth, 0, 0, paragraph, *font, nullptr, point);
    point.ry() += 12;
    for (const TSectionList* list : {&content[0], &content[1], &content[2]}) {
      for (const TSectionItem& item : *list) {
        // Record gives null for another kind of section, so a section that is none of the three is
        // passed over without moving the point.
        if (const auto* paragraph = item.Record<TParagraphSection>()) {
          DrawParagraphLeft(context_, canvas, item.Kind == skSubtitle ? 0 : 4, kWidth, 0, 0, *paragraph,
                            &bodyFont, nullptr, point);
        } else if (const auto* heading = item.Record<TCatalogSection>()) {
          DrawParagraphLeft(context_, canvas, 0, kWidth, 0, 0, heading->Paragraph, &subtitleFont, nullptr, point);
        } else if (const auto* picture = item.Record<TPictureSection>()) {
          QImage graphic;
          ASSERT_TRUE(reader.GetPictureImage(picture->PictureNo, graphic));
          // The stored size is multiplied by 12 to get pixels: a stored width of 20 gives 240,
          // placed at 20 + (520 - 240) / 2 = 160.
          const int width = 12 * picture->StoredWidth, height = 12 * picture->StoredHeight;
          const int left = 20 + (kWidth - width) / 2;  // centred (style 1)
          canvas.StretchDraw(left, point.y() + 4, left + width, point.y() + 4 + height, graphic);
          // The picture starts 4 pixels below the point; adding 8 to its height leaves the same 4
          // under it before the caption.
          point.ry() += height + 8;
          for (const TSectionItem& line : picture->Caption)
            if (const auto* caption = line.Record<TParagraphSection>())
              DrawParagraphCentred(context_, canvas, kWidth, 0, 0, *caption, subtitleFont, nullptr, point);
        }
      }
    }
    // Text or a picture below row 450 would fall outside the image and be missing from the counts.
    EXPECT_LT(point.y(), 450);
  }
  image.save(QDir::current().filePath("render-sample-2004-article.png"));
  for (auto& list : content) ClearSectionList(list);

  EXPECT_GT(CountPixels(image, QColor(255, 0, 0)), 200) << "hit backgrounds in the title and the body";
  EXPECT_GT(CountPixels(image, QColor(0, 0, 0)), 500) << "text";
  EXPECT_GT(CountPixels(image, QColor(0, 0, 200)), 100) << "the picture's blue";
}
