// The print engine: pages, headers and footers, items sharing pages or starting them, the preview's
// stacked pages, tiled prints, and failures of the target.

#include "render/PrintEngine.h"

#include "PrintFixture.h"
#include "TableFixtures.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "support/GroupFixtures.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QRect>

#include <thread>

namespace {

using platform::Gbk;
using namespace print_fixture;

constexpr int kPageWidth = 500, kPageHeight = 700;
// Left, top, right and bottom in page pixels. The middle of the area is at x = 250, which the
// alignment tests use to tell left from right.
const TPrintArea kArea{40, 50, 460, 650};

// The print settings are global, so they are put back to their defaults before and after each
// test; otherwise a header or background set by one test would show up in the next.
class PrintEngine : public ::testing::Test {
 protected:
  void SetUp() override { SetDefaultSystemParam(SystemParam); }
  void TearDown() override { SetDefaultSystemParam(SystemParam); }
};

bool Dark(QRgb pixel) { return qGray(pixel) < 128; }

// The horizontal extent of dark pixels in the rows y1..y2-1 of a page; (-1, -1) when none.
std::pair<int, int> InkColumns(const QImage& page, int y1, int y2) {
  // The row range is clipped to the page, but columns are scanned over the full page width, so ink
  // that strays into the margins widens the result too.
  int first = -1, last = -1;
  for (int y = std::max(0, y1); y < std::min(y2, page.height()); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (Dark(page.pixel(x, y))) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
  return {first, last};
}

// Rows of a page holding a dark line across the area's whole width.
std::vector<int> RuleRows(const QImage& page, const TPrintArea& area) {
  // A row counts only if each pixel from Left to Right - 1 is dark; the inner loop stops at the
  // first light one. A rule two pixels thick would give two entries.
  std::vector<int> rows;
  for (int y = 0; y < page.height(); ++y) {
    bool rule = true;
    for (int x = area.Left; x < area.Right && rule; ++x) rule = Dark(page.pixel(x, y));
    if (rule) rows.push_back(y);
  }
  return rows;
}

// Prints the items as one job and returns its page count. The call stands before "&& fine" so that
// later items and End still run after a failure; End has to run because the image target hands out
// its pages only then. The last argument of PrintItem is false for the first item and true for
// those that follow.
int PrintItems(TPrintTarget& target, std::vector<std::pair<TGaiYaoSections, TContentSections*>>& items,
               bool* ok = nullptr) {
  TPrintJob job(target, kArea, 1);
  QPoint origin;
  bool fine = job.Begin("job", origin);
  for (size_t i = 0; i < items.size(); ++i)
    fine = job.PrintItem(origin, items[i].first, items[i].second, asArticle, i > 0) && fine;
  fine = job.End() && fine;
  if (ok) *ok = fine;
  return job.Pages();
}

}  // namespace

TEST_F(PrintEngine, FooterPositionFollowsPageParity) {
  SystemParam.HeaderText = "";
  SystemParam.FooterText = Gbk("第&P页");
  struct Case {
    uint8_t position;
    bool rightOnPage1, rightOnPage2;
  };
  // Position 0 is right on both pages and 2 left on both; 3 is right on odd pages and 4 right on
  // even ones.
  const Case cases[] = {{0, true, true}, {2, false, false}, {3, true, false}, {4, false, true}};
  for (const Case& c : cases) {
    SystemParam.FooterAlign = c.position;
    TImagePages pages(kPageWidth, kPageHeight);
    // Two items with content give two pages, one odd and one even.
    TContentSections first = Body(1), second = Body(1);
    std::vector<std::pair<TGaiYaoSections, TContentSections*>> items;
    items.emplace_back(Summary(Gbk("甲")), &first);
    items.emplace_back(Summary(Gbk("乙")), &second);
    ASSERT_EQ(PrintItems(pages, items), 2);
    ASSERT_EQ(pages.Pages.size(), 2u);
    const bool expected[] = {c.rightOnPage1, c.rightOnPage2};
    for (int p = 0; p < 2; ++p) {
      // Only the lowest 40 rows of the area, 610 to 649, are searched, which is where the footer
      // stands.
      const auto [first, last] = InkColumns(*pages.Pages[p], kArea.Bottom - 40, kArea.Bottom);
      // Needed before the side is checked: with no ink both values are -1, and -1 would pass as
      // "left of the middle".
      ASSERT_GE(first, 0) << "position " << int(c.position) << " page " << p + 1;
      if (expected[p]) {
        EXPECT_GT(first, (kArea.Left + kArea.Right) / 2) << "position " << int(c.position) << " page " << p + 1;
        EXPECT_LE(last, kArea.Right);
      } else {
        EXPECT_LT(last, (kArea.Left + kArea.Right) / 2) << "position " << int(c.position) << " page " << p + 1;
        EXPECT_GE(first, kArea.Left);
      }
    }
  }
}

TEST_F(PrintEngine, HeaderPositionFollowsItsOwnPageParity) {
  SystemParam.HeaderText = "&P";
  SystemParam.FooterText = "";
  SystemParam.HeaderAlign = 3;  // right on odd pages, left on even ones
  TImagePages pages(kPageWidth, kPageHeight);
  TContentSections first = Body(1), second = Body(1);
  std::vector<std::pair<TGaiYaoSections, TContentSections*>> items;
  items.emplace_back(Summary(Gbk("甲")), &first);
  items.emplace_back(Summary(Gbk("乙")), &second);
  PrintItems(pages, items);
  ASSERT_EQ(pages.Pages.size(), 2u);
  // The top 15 rows of the area hold the header's text and leave the item below out of the
  // measurement.
  const auto page1 = InkColumns(*pages.Pages[0], kArea.Top, kArea.Top + 15);
  const auto page2 = InkColumns(*pages.Pages[1], kArea.Top, kArea.Top + 15);
  EXPECT_GT(page1.first, (kArea.Left + kArea.Right) / 2);
  EXPECT_LT(page2.second, (kArea.Left + kArea.Right) / 2);
  // The rule under the header spans the area.
  EXPECT_FALSE(RuleRows(*pages.Pages[0], kArea).empty());
}

TEST_F(PrintEngine, ItemsWithoutContentSharePagesSeparatedByRules) {
  SystemParam.HeaderText = "";
  SystemParam.FooterText = "";
  TImagePages pages(kPageWidth, kPageHeight);
  std::vector<std::pair<TGaiYaoSections, TContentSections*>> items;
  // A null pointer and an empty set of sections must both count as an item without content.
  TContentSections empty;
  items.emplace_back(Summary(Gbk("第一条"), Gbk("作者甲")), nullptr);
  items.emplace_back(Summary(Gbk("第二条"), Gbk("作者乙")), &empty);
  items.emplace_back(Summary(Gbk("第三条"), Gbk("作者丙")), nullptr);
  EXPECT_EQ(PrintItems(pages, items), 1);
  ASSERT_EQ(pages.Pages.size(), 1u);
  // Three items have two gaps between them, so two rules; one before the first or after the last
  // would make it more.
  EXPECT_EQ(RuleRows(*pages.Pages[0], kArea).size(), 2u);

  // An item with content after them starts a page of its own.
  TContentSections body = Body(1);
  // The three short items fill page 1 as before, and the fourth goes to page 2 although page 1
  // still has room.
  items.emplace_back(Summary(Gbk("第四条")), &body);
  TImagePages more(kPageWidth, kPageHeight);
  EXPECT_EQ(PrintItems(more, items), 2);
  EXPECT_EQ(more.Pages.size(), 2u);
}

// A printer turns font sizes into pixels at its own resolution: the summary's names must be
// measured there too, or a name is drawn wider than the room left for it and runs under its value.
TEST_F(PrintEngine, SummaryNamesKeepClearOfTheirValuesAtPrinterResolution) {
  SystemParam.HeaderText = "";
  SystemParam.FooterText = "";
  // 288 / 96 = 3, so the page and the area are three times those of the other tests, and the job's
  // factor is -3, negative for printing.
  constexpr int kDpi = 288;
  const TPrintArea area{120, 150, 1380, 1950};
  TImagePages pages(1500, 2100, 0, kDpi);
  TPrintJob job(pages, area, -static_cast<float>(kDpi) / 96);
  QPoint origin;
  ASSERT_TRUE(job.Begin("job", origin));
  ASSERT_TRUE(job.PrintItem(origin, Summary(Gbk("标题")), nullptr, asArticle, false));
  ASSERT_TRUE(job.End());
  ASSERT_FALSE(pages.Pages.empty());
  const QImage& page = *pages.Pages[0];
  // The name is drawn in blue, the value in black; a short title fits beside its name on this page.
  auto blue = [](QRgb p) { return qBlue(p) > 160 && qRed(p) < 120 && qGreen(p) < 120; };
  // The second condition is what keeps the name out: pure blue has a grey value of only 255 x 5 /
  // 32 = 39 and would pass as dark, but its blue and red differ by 255. Black text, even with
  // smoothed edges, has nearly equal channels.
  auto black = [](QRgb p) { return qGray(p) < 128 && std::abs(qBlue(p) - qRed(p)) < 40; };
  // Both start as null rectangles and grow by union with single pixels, ending as the bounding box
  // of each colour.
  QRect name, value;
  for (int y = 0; y < area.Top + 400; ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb pixel = page.pixel(x, y);
      if (blue(pixel)) name |= QRect(x, y, 1, 1);
      if (black(pixel)) value |= QRect(x, y, 1, 1);
    }
  // An empty box would make the comparisons below meaningless, so both colours must have been
  // found.
  ASSERT_FALSE(name.isEmpty());
  ASSERT_FALSE(value.isEmpty());
  EXPECT_LT(name.right(), value.left());
  // Checking the columns alone would also accept a value wrapped to the next line; the value has
  // to begin above the lower edge of the name.
  EXPECT_LT(value.top(), name.bottom()) << "the value stays on the name's line";
}

TEST_F(PrintEngine, ItemsWithoutContentBreakThePageWhenFull) {
  SystemParam.HeaderText = "";
  SystemParam.FooterText = Gbk("第&P页");
  TImagePages pages(kPageWidth, kPageHeight);
  std::vector<std::pair<TGaiYaoSections, TContentSections*>> items;
  // Forty summaries are more than one page holds. As none has content, page changes can come only
  // from running out of room.
  for (int i = 0; i < 40; ++i) items.emplace_back(Summary(Gbk("条目") + std::to_string(i), Gbk("作者")), nullptr);
  const int printed = PrintItems(pages, items);
  EXPECT_GT(printed, 1);
  // The job's count must match the pages that the target really received.
  EXPECT_EQ(static_cast<int>(pages.Pages.size()), printed);
}

TEST_F(PrintEngine, ThreeItemsToPdfNumberTheirPages) {
  fixtures::TScratchFolder folder;
  const std::string path = folder.Path() + "three.pdf";
  SystemParam.HeaderText = Gbk("页眉&U·第&P页");
  SystemParam.FooterText = Gbk("第&P页");
  TPdfPrintTarget pdf(path, 210, 297, 150);
  const QSize page = pdf.PageSize();
  // Millimetres to pixels at 150 dpi: 210 / 25.4 x 150 = 1240.2 and 297 / 25.4 x 150 = 1753.9,
  // rounded to 1240 x 1754.
  ASSERT_EQ(page, QSize(1240, 1754));
  const TPrintArea area{page.width() / 10, page.height() / 20, page.width() * 9 / 10, page.height() * 19 / 20};
  // The factor is the target's resolution over the screen's 96 dpi, 150 / 96 = 1.5625, negative
  // for printing. It has to match the resolution given to the PDF target, or text would come out
  // at the wrong size.
  TPrintJob job(pdf, area, -150.0f / 96);
  QPoint origin;
  ASSERT_TRUE(job.Begin(Gbk("三条"), origin));
  TContentSections bodies[3] = {Body(3), Body(2), Body(4)};
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(job.PrintItem(origin, Summary(Gbk("文章") + std::to_string(i + 1)), &bodies[i], asArticle, i > 0));
  // The job must be ended before the file is read by the PDF tools.
  ASSERT_TRUE(job.End());
  EXPECT_EQ(job.Pages(), 3);
  ASSERT_EQ(PdfPageCount(path), 3);
  for (int k = 1; k <= 3; ++k) {
    // Text extraction can put spaces between glyphs, so they are removed before searching. The
    // expected strings therefore contain none of their own.
    const QString text = PdfPageText(path, k).remove(' ');
    EXPECT_TRUE(text.contains(QString("第%1页").arg(k))) << k << ": " << text.toStdString();
    EXPECT_TRUE(text.contains(QString("页眉") + platform::ToQString(ProductTitle) + QString("·第%1页").arg(k)))
        << "a header shows the page it heads; page " << k << ": " << text.toStdString();
    EXPECT_TRUE(text.contains(QString("文章%1").arg(k))) << k;
  }
}

TEST_F(PrintEngine, LongItemBreaksPagesLineByLine) {
  fixtures::TScratchFolder folder;
  const std::string path = folder.Path() + "long.pdf";
  SystemParam.FooterText = Gbk("第&P页");
  TPdfPrintTarget pdf(path, 148, 210, 96);
  const QSize page = pdf.PageSize();
  const TPrintArea area{30, 30, page.width() - 30, page.height() - 30};
  TPrintJob job(pdf, area, -1);
  QPoint origin;
  ASSERT_TRUE(job.Begin("long", origin));
  // One item of 40 paragraphs cannot fit on a page of this size, so the breaks have to fall inside
  // the item.
  TContentSections body = Body(40);
  ASSERT_TRUE(job.PrintItem(origin, Summary(Gbk("长文")), &body, asArticle, false));
  ASSERT_TRUE(job.End());
  ASSERT_GT(job.Pages(), 2);
  // The job's own count is compared with the one read from the file, and then the footer of each
  // page with its number; a page skipped or counted twice would show in either.
  ASSERT_EQ(PdfPageCount(path), job.Pages());
  for (int k = 1; k <= job.Pages(); ++k)
    EXPECT_TRUE(PdfPageText(path, k).remove(' ').contains(QString("第%1页").arg(k))) << k;
}

TEST_F(PrintEngine, TargetThatCannotStartAPageFailsTheJob) {
  // The target counts page 1 from BeginDocument on, so failing at page 2 means that the very first
  // NewPage call fails.
  TImagePages pages(kPageWidth, kPageHeight, /*failAt=*/2);
  TContentSections first = Body(1), second = Body(1), third = Body(1);
  TPrintJob job(pages, kArea, 1);
  QPoint origin;
  ASSERT_TRUE(job.Begin("job", origin));
  // This item goes onto the page that Begin opened and needs no new one.
  EXPECT_TRUE(job.PrintItem(origin, Summary("a"), &first, asArticle, false));
  EXPECT_FALSE(job.PrintItem(origin, Summary("b"), &second, asArticle, true));
  EXPECT_TRUE(job.Failed());
  // A failed job stays failed: a later item is refused as well, and End reports false although the
  // target itself closes without an error.
  EXPECT_FALSE(job.PrintItem(origin, Summary("c"), &third, asArticle, true));
  EXPECT_FALSE(job.End());
  EXPECT_TRUE(pages.Ended) << "the document is closed all the same";
  EXPECT_EQ(pages.Pages.size(), 1u);
}

TEST_F(PrintEngine, PdfThatCannotBeWrittenFailsAndLeavesNoFile) {
  fixtures::TScratchFolder folder;
  // The folder "missing" is not created, so the file cannot be opened and the job fails as early
  // as Begin. The calls after it must still return false and must not create anything.
  const std::string path = folder.Path() + "missing/out.pdf";
  TPdfPrintTarget pdf(path, 210, 297, 96);
  TPrintJob job(pdf, kArea, -1);
  QPoint origin;
  EXPECT_FALSE(job.Begin("job", origin));
  TContentSections body = Body(1);
  EXPECT_FALSE(job.PrintItem(origin, Summary("a"), &body, asArticle, false));
  EXPECT_FALSE(job.End());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(PrintEngine, PdfOnAFullDiskFailsAndKeepsTheEarlierFile) {
  fixtures::TScratchFolder folder;
  const std::string path = folder.Path() + "out.pdf";
  const QString localPath = QString::fromStdString(path);
  {
    QFile earlier(localPath);
    // The earlier file is written and closed in its own scope before the print begins and before
    // the size limit applies.
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
  }
  TPdfPrintTarget pdf(path, 210, 297, 96);
  TPrintJob job(pdf, kArea, -1);
  QPoint origin;
  TContentSections body = Body(3);
  bool printed = false;
  {
    // The limit holds only within this block, so that the check afterwards runs under normal
    // conditions. It does not matter which of the three steps notices the failed write, as long as
    // one returns false.
    fixtures::TFileSizeLimit full(512);
    printed = job.Begin("job", origin) && job.PrintItem(origin, Summary("a"), &body, asArticle, false) && job.End();
  }
  EXPECT_FALSE(printed);
  QFile kept(localPath);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The contents are compared, not just the file's existence: a print that failed halfway must not
  // have truncated or replaced the file.
  EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
}

TEST_F(PrintEngine, JobOnAWorkerThreadReportsItsOutcome) {
  fixtures::TScratchFolder folder;
  const std::string path = folder.Path() + "worker.pdf";
  bool printed = false, failed = true;
  // The target, the job and the bodies are all created and used on the worker. It only stores its
  // outcome in the captured variables, which are checked after join, when no other thread touches
  // them.
  std::thread worker([&] {
    TPdfPrintTarget pdf(path, 148, 210, 96);
    TContentSections body = Body(3);
    TPrintJob job(pdf, kArea, -1);
    QPoint origin;
    printed = job.Begin("worker", origin) && job.PrintItem(origin, Summary("a"), &body, asArticle, false) && job.End();
    // The second job meets a target that fails at page 2. Each call stands before "&& ok" so that
    // End runs after the failure; the outcome counts only if the job reported it and the document
    // was closed as well.
    TImagePages broken(kPageWidth, kPageHeight, 2);
    TContentSections first = Body(1), second = Body(1);
    TPrintJob failing(broken, kArea, 1);
    bool ok = failing.Begin("worker", origin);
    ok = failing.PrintItem(origin, Summary("a"), &first, asArticle, false) && ok;
    ok = failing.PrintItem(origin, Summary("b"), &second, asArticle, true) && ok;
    ok = failing.End() && ok;
    failed = !ok && broken.Ended;
  });
  worker.join();
  EXPECT_TRUE(printed);
  // The three short paragraphs fit on one page.
  EXPECT_EQ(PdfPageCount(path), 1);
  EXPECT_TRUE(failed);
}

// ---- The preview ----------------------------------------------------------------------------------

TEST_F(PrintEngine, PreviewChunksAgreeOnTheTotal) {
  SystemParam.FooterText = Gbk("第&P页");
  // A preview bitmap holds five pages stacked from top to bottom, so page k of a chunk begins at
  // row k x 400.
  constexpr int pageWidth = 283, pageHeight = 400;
  const TPrintArea area{14, 20, 269, 380};
  TContentSections body = Body(200);
  const TGaiYaoSections values = Summary(Gbk("预览"));
  QImage first = NewCanvasImage(pageWidth, 5 * pageHeight);
  // Black marks what has not been painted: a page that is drawn turns white first, and an unused
  // one stays black.
  first.fill(Qt::black);
  const int total = RenderPreviewPages(area, pageWidth, pageHeight, 0, 0.3f, &values, &body, asArticle, first);
  ASSERT_GT(total, 5) << "the item fills more than one chunk";
  QImage second = NewCanvasImage(pageWidth, 5 * pageHeight);
  second.fill(Qt::black);
  // The chunk starts at page index 5, counted from 0. The total has to be that of the whole item,
  // not of this chunk, or the caller would see the page count change while leafing through.
  EXPECT_EQ(RenderPreviewPages(area, pageWidth, pageHeight, 5, 0.3f, &values, &body, asArticle, second), total);
  // Every page of a chunk is white paper; the second chunk's pages past the last stay as they were.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(first.pixelColor(1, k * pageHeight + 1), QColor(Qt::white)) << k;
  // With a total of 8, for example, pages 6 to 8 fill the first three places and row 3 x 400 + 1
  // is still black. The pixel checked lies in the margin, where no text can darken it.
  for (int k = 0; k < std::min(5, total - 5); ++k)
    EXPECT_EQ(second.pixelColor(1, k * pageHeight + 1), QColor(Qt::white)) << k;
  // With ten pages or more the second chunk is full and has no unused place to look at.
  if (total - 5 < 5) {
    EXPECT_EQ(second.pixelColor(1, (total - 5) * pageHeight + 1), QColor(Qt::black));
  }
}

TEST_F(PrintEngine, BackgroundSmallerThanTheAreaIsCentredAtItsOwnSize) {
  SystemParam.HeaderText = "";
  SystemParam.FooterText = "";
  auto picture = std::make_shared<QImage>(40, 20, QImage::Format_RGB32);
  picture->fill(QColor(0, 200, 0));
  SystemParam.PrintBackPicture = picture;
  // The area is 200 x 300. Centring 40 x 20 in it puts the left edge at 20 + (200 - 40) / 2 = 100
  // and the top at 30 + (300 - 20) / 2 = 170, so the last column is 139 and the last row 189.
  const TPrintArea area{20, 30, 220, 330};
  QImage bitmap = NewCanvasImage(240, 5 * 360);
  const TGaiYaoSections none;
  RenderPreviewPages(area, 240, 360, 0, 1, &none, nullptr, asArticle, bitmap);
  // The bounds start inverted, so that the first matching pixel sets all four; if none matches,
  // the expectations below fail.
  int left = bitmap.width(), right = -1, top = bitmap.height(), bottom = -1;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 240; ++x)
      if (bitmap.pixelColor(x, y) == QColor(0, 200, 0)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_EQ(left, 100);
  EXPECT_EQ(right, 139);
  EXPECT_EQ(top, 170);
  EXPECT_EQ(bottom, 189);
}

TEST_F(PrintEngine, BackgroundLargerThanTheAreaShrinksToFit) {
  SystemParam.HeaderText = "";
  SystemParam.FooterText = "";
  auto picture = std::make_shared<QImage>(400, 100, QImage::Format_RGB32);
  picture->fill(QColor(0, 0, 200));
  SystemParam.PrintBackPicture = picture;
  const TPrintArea area{20, 30, 220, 330};
  QImage bitmap = NewCanvasImage(240, 360);
  const TGaiYaoSections none;
  RenderPreviewPages(area, 240, 360, 0, 1, &none, nullptr, asArticle, bitmap);
  int columns = 0;
  // Row 180 runs through the middle of the area, (30 + 330) / 2. The whole page width is counted,
  // so a picture spilling into the margins would give more than the area's 200 columns.
  for (int x = 0; x < 240; ++x) columns += bitmap.pixelColor(x, 180) == QColor(0, 0, 200);
  EXPECT_EQ(columns, 200);
}

// ---- Tiled prints -------------------------------------------------------------------------------

TEST_F(PrintEngine, BitmapTilesOverlapAcrossPages) {
  SystemParam.HeaderText = "";
  SystemParam.FooterText = "";
  QImage picture(500, 250, QImage::Format_RGB32);
  picture.fill(QColor(200, 0, 0));
  // Each strip starts 200 - 12 = 188 pixels after the one before, at 0, 188 and 376. The third has
  // 500 - 376 = 124 pixels left, so its last red column on the page is 10 + 123. The height of 250
  // fits into one row.
  const TPrintArea area{10, 10, 210, 310};  // 200 x 300: three columns of one row at overlap 12
  TImagePages pages(220, 320);
  EXPECT_TRUE(PrintBitmapTiled(pages, area, 1, picture, "tiles", nullptr, 1));
  EXPECT_EQ(pages.Pages.size(), 3u);
  EXPECT_EQ(pages.Title, "tiles");
  EXPECT_EQ(pages.Pages[0]->pixelColor(209, 20), QColor(200, 0, 0));
  EXPECT_EQ(pages.Pages[2]->pixelColor(10 + 123, 20), QColor(200, 0, 0));
  EXPECT_EQ(pages.Pages[2]->pixelColor(10 + 125, 20), QColor(Qt::white));
}

TEST_F(PrintEngine, TiledPrintsWithoutRoomEnd) {
  SystemParam.HeaderText = Gbk("很高的页眉");
  SystemParam.FooterText = Gbk("第&P页");
  QImage picture(300, 300, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const std::vector<uint8_t> table =
      TTableBlockBuilder(1, 22, 5).Code(0x02).Row(3, {{10}, {10}}).Cell("a").Cell("b").End(0x12).Bytes;
  // In each of these areas no strip can make progress, so the print has to give up with false
  // instead of adding pages forever; the limit of two pages checks that. The document must be
  // closed even so.
  const TPrintArea cases[] = {
      {10, 10, 210, 30},   // lower than header and footer
      {10, 10, 10, 300},   // no width
      {10, 300, 210, 10},  // upside down
  };
  for (const TPrintArea& area : cases) {
    TImagePages bitmapPages(220, 320), tablePages(220, 320);
    EXPECT_FALSE(PrintBitmapTiled(bitmapPages, area, 1, picture, "p", nullptr, 1)) << area.Right << "," << area.Bottom;
    EXPECT_FALSE(PrintTableTiled(tablePages, area, 1, table, "t", nullptr, 9)) << area.Right << "," << area.Bottom;
    EXPECT_TRUE(bitmapPages.Ended);
    EXPECT_LE(bitmapPages.Pages.size(), 2u);
    EXPECT_LE(tablePages.Pages.size(), 2u);
  }
}

TEST_F(PrintEngine, TableTilesCoverTheTable) {
  SystemParam.HeaderText = "";
  SystemParam.FooterText = "";
  const std::vector<uint8_t> table =
      TTableBlockBuilder(1, 22, 5).Code(0x02).Row(3, {{10}, {10}}).Cell("a").Cell("b").End(0x12).Bytes;
  const TPrintArea area{10, 10, 110, 310};
  TImagePages pages(120, 320);
  // 22 units at 9 pixels: 198 pixels in strips of 100 overlapping by 12.
  EXPECT_TRUE(PrintTableTiled(pages, area, 1, table, "t", nullptr, 9));
  // The strips begin at 0, 88 and 176, and the third one carries the remaining 22 pixels.
  EXPECT_EQ(pages.Pages.size(), 3u);
  // Bytes that do not form a table block must be turned down with false.
  EXPECT_FALSE(PrintTableTiled(pages, area, 1, std::vector<uint8_t>{0xFF}, "t", nullptr, 9));
}
