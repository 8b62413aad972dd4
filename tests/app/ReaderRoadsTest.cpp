// The roads into the reader pages as a user takes them on the sample archive: an article opened from
// a zone of a page image or from a link of a page PDF ends like one opened from the list (its kind
// listed, the status line and the page index about it); the pages of kinds the article has nothing
// of are not offered; the page tools stay inside the reader area at any window width.
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/ListPage.h"
#include "app/ListView.h"
#include "app/PageImages.h"
#include "app/PageIndex.h"
#include "app/ReaderPages.h"

#include "SampleCatalogue.h"

#include "dataaccess/DataServer.h"
#include "dataaccess/MarkupText.h"
#include "render/forms/Viewor.h"
#include "support/LoopbackClient.h"
#include "webout/WebServer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using platform::Gbk;
using platform::ToQString;

class ReaderRoads : public app_test::SampleCatalogue {
 protected:
  void SetUp() override {
    SampleCatalogue::SetUp();
    if (IsSkipped()) return;
    SystemParam.ListStyle = 1;
    SystemParam.PdfPageImages = 0;
    SystemParam.WorkDir = work_.Path();
    ReadingHistory.Clear();
  }
  void TearDown() override { ReadingHistory.Clear(); }

  // A window on the sample's first date node, listing its articles.
  std::unique_ptr<TfrmMain> OpenWindow(int width = 1280, int height = 900) {
    auto window = std::make_unique<TfrmMain>();
    window->resize(width, height);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->List->ListRows.Kind, asArticle);
    return window;
  }

  // A click or a double click on a point of a control, given to the window as the window system
  // gives it.
  static void ClickAt(TfrmMain& window, QWidget* control, QPoint at, bool twice) {
    const QPoint point = control->mapTo(&window, at);
    if (twice)
      QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    else
      QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
  }
  // A click on a cell of the list's row, or a double click that opens the row.
  static void ClickRow(TfrmMain& window, int row, bool twice) {
    QTableView* grid = window.List->sgListView;
    const QModelIndex cell = window.List->ListModel->index(row, 1);
    grid->scrollTo(cell);
    ClickAt(window, grid->viewport(), grid->visualRect(cell).center(), twice);
  }

  // A click on a reader tab, as the mouse gives it.
  static void ClickTab(TfrmMain& window, QWidget* page) {
    QTabBar* tabs = window.pcViewer->tabBar();
    const int index = window.pcViewer->indexOf(page);
    ASSERT_TRUE(tabs->isTabVisible(index));
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
  }

  // The mouse brought over an article area of the page image shown, then a double click there.
  static void DoubleClickArea(TTORVAViewor& viewer, const TFocus& area) {
    viewer.SetScrollPosition(std::max(0, area.Top - 20));
    const QPoint centre((area.Left + area.Right) / 2, (area.Top + std::min(area.Bottom, area.Top + 40)) / 2);
    const QPointF at = viewer.mapFromGlobal(viewer.ViewerToScreen(centre));
    QMouseEvent move(QEvent::MouseMove, at, viewer.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &move);
    ClickAt(*static_cast<TfrmMain*>(viewer.window()), &viewer, at.toPoint(), true);
  }

  // The status line as the list writes it for the article's row.
  static std::pair<QString, QString> RowStatus(TfrmMain& window, int32_t article) {
    const TItemList& list = *window.List;
    for (int row = 0; row < list.ListRows.Count; ++row)
      if (list.ListRows.Rows[row].ItemNo == article) {
        window.ListPage->ShowRowStatus(row);
        return {window.StatusPanels[1]->text(), window.StatusPanels[2]->text()};
      }
    return {};
  }

  // The page index lists the page's articles: the one read as text, the others as links.
  static void ExpectPageIndexOf(TfrmMain& window, int32_t article) {
    const TArticleIndex* record = window.Reader->KindViewer(asArticle)->GetArticleIndex();
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->RelatedFormats.empty());
    TPageIndex& index = *window.PageIndex;
    EXPECT_TRUE(index.pnlFormatIndex->isVisible());
    EXPECT_EQ(index.PageIndexItem, record->RelatedFormats.front());
    int links = 0;
    for (const TFocus& zone : index.PageIndexViewer->GetFocusList()) {
      links += zone.Kind == 2;
      EXPECT_FALSE(zone.Kind == 2 && zone.Number == article) << "the article read is no link";
    }
    EXPECT_GT(links, 0);
  }

  fixtures::TScratchFolder work_;
};

// From the page image's zone, the article opens as if chosen in its list: the articles are listed,
// the status line names the article by its row, and the page index lists the page's articles.
TEST_F(ReaderRoads, AnArticleOpenedFromAPageImageZoneIsListedNamedAndIndexed) {
  auto window = OpenWindow();
  ClickRow(*window, 0, false);
  ClickTab(*window, window->tsFormat);
  ASSERT_EQ(window->pcViewer->currentWidget(), window->tsFormat);
  ASSERT_EQ(window->Index->CurrentKind(), asFormat);
  TTORVAViewor& page = *window->Reader->KindViewer(asFormat);
  const TFormatIndex* record = page.GetFormatIndex();
  ASSERT_NE(record, nullptr);
  const QString pageStatus = window->StatusPanels[2]->text();

  // An area further down the page than the first, so that no earlier state can pass for it.
  const TFocusList& zones = page.GetFocusList();
  const auto area = std::find_if(zones.rbegin(), zones.rend(), [](const TFocus& zone) { return zone.Kind == 3; });
  ASSERT_NE(area, zones.rend());
  const int32_t article = area->Number;
  DoubleClickArea(page, *area);

  ASSERT_EQ(window->pcViewer->currentWidget(), window->tsArticle);
  EXPECT_EQ(window->Reader->KindViewer(asArticle)->GetItemRef().ItemNumber, article);
  EXPECT_EQ(window->Index->CurrentKind(), asArticle);
  const auto shown = std::pair{window->StatusPanels[1]->text(), window->StatusPanels[2]->text()};
  EXPECT_NE(shown.second, pageStatus);
  EXPECT_EQ(shown, RowStatus(*window, article));
  ExpectPageIndexOf(*window, article);
}

// A click on an article inside the page PDF comes back through the local server; the article opens
// as from the page image's zone.
TEST_F(ReaderRoads, AnArticleOpenedFromAPagePdfLinkIsListedNamedAndIndexed) {
  SystemParam.PdfPageImages = 1;
  SystemParam.HighlightStyle = 0;
  auto window = OpenWindow();
  ClickRow(*window, 0, false);
  ClickTab(*window, window->tsFormat);
  ASSERT_EQ(window->Index->CurrentKind(), asFormat);
  const TFormatIndex* record = window->Reader->KindViewer(asFormat)->GetFormatIndex();
  ASSERT_NE(record, nullptr);
  ASSERT_FALSE(window->Images->LocalHost.empty());
  ASSERT_GE(record->Areas.size(), 2u);
  const int32_t article = record->Areas.back().ArticleNo;

  const QUrl host(ToQString(window->Images->LocalHost));
  const int port = host.port(80);
  const int browser = fixtures::ConnectLoopback(port, 0, 10);
  ASSERT_GE(browser, 0);
  ASSERT_TRUE(fixtures::SendAll(browser, "GET /a/" + std::to_string(article) + " HTTP/1.0\r\nHost: " +
                                             std::string(LoopbackHost) + ":" + std::to_string(port) + "\r\n\r\n"));
  const bool opened =
      QTest::qWaitFor([&] { return window->pcViewer->currentWidget() == window->tsArticle; }, 10000);
  close(browser);
  ASSERT_TRUE(opened);

  EXPECT_EQ(window->Reader->KindViewer(asArticle)->GetItemRef().ItemNumber, article);
  EXPECT_EQ(window->Index->CurrentKind(), asArticle);
  const auto shown = std::pair{window->StatusPanels[1]->text(), window->StatusPanels[2]->text()};
  EXPECT_EQ(shown, RowStatus(*window, article));
  ExpectPageIndexOf(*window, article);
}

// Stepping from an article with pictures to one without takes the picture page away, and it comes
// back with the next article that has pictures; an open picture page always shows a picture of the
// article read.
TEST_F(ReaderRoads, ThePicturePageIsOfferedOnlyForAnArticleWithPictures) {
  auto window = OpenWindow();
  const TItemList& list = *window->List;
  auto pictures = [&](int row) {
    TArticleIndex record;
    const TRowInformation& information = list.ListRows.Rows[row];
    return SetCurrentGroup(information.GroupId) &&
                   CurrentDataServer()->LoadArticleFields(information.ItemNo, &record, nullptr)
               ? record.RelatedPictures
               : TIntegerList{};
  };
  int with = -1;
  for (int row = 0; row + 1 < list.ListRows.Count && with < 0; ++row)
    if (!pictures(row).empty() && pictures(row + 1).empty()) with = row;
  ASSERT_GE(with, 0) << "the sample has an article with pictures followed by one without";
  const int pictureTab = window->pcViewer->indexOf(window->tsPicture);
  QAction* browsePictures = window->KindView(asPicture)->BrowseMenuItem;

  ClickRow(*window, with, true);
  ASSERT_EQ(window->pcViewer->currentWidget(), window->tsArticle);
  ASSERT_EQ(window->KindView(asArticle)->ItemNo, list.ListRows.Rows[with].ItemNo);
  EXPECT_TRUE(window->pcViewer->isTabVisible(pictureTab));
  EXPECT_TRUE(browsePictures->isEnabled());

  ClickAt(*window, window->btnNextArticle, window->btnNextArticle->rect().center(), false);
  ASSERT_EQ(window->KindView(asArticle)->ItemNo, list.ListRows.Rows[with + 1].ItemNo);
  EXPECT_FALSE(window->pcViewer->isTabVisible(pictureTab));
  EXPECT_FALSE(browsePictures->isEnabled());

  ClickAt(*window, window->btnPrevArticle, window->btnPrevArticle->rect().center(), false);
  ASSERT_EQ(window->KindView(asArticle)->ItemNo, list.ListRows.Rows[with].ItemNo);
  ASSERT_TRUE(window->pcViewer->isTabVisible(pictureTab));
  ClickTab(*window, window->tsPicture);
  EXPECT_EQ(window->pcViewer->currentWidget(), window->tsPicture);
  EXPECT_EQ(window->Reader->KindViewer(asPicture)->GetItemRef().ItemNumber, pictures(with).front());
}

// The page tools lie wholly inside the reader area, each of their controls wholly inside them, and
// the label's text is not cut, whatever the window's width.
TEST_F(ReaderRoads, ThePageToolsStayInsideTheReaderAreaAtEveryWidth) {
  for (const int width : {800, 1024, 1280}) {
    auto window = OpenWindow(width, 700);
    ClickRow(*window, 0, false);
    ClickTab(*window, window->tsFormat);
    ASSERT_EQ(window->pcViewer->currentWidget(), window->tsFormat) << width;
    QWidget* tools = window->pnlFormatTools;
    ASSERT_TRUE(tools->isVisible()) << width;
    const QRect area(window->pcViewer->mapTo(window.get(), QPoint(0, 0)), window->pcViewer->size());
    const QRect placed(tools->mapTo(window.get(), QPoint(0, 0)), tools->size());
    EXPECT_TRUE(area.contains(placed)) << width << ": " << placed.x() << "+" << placed.width() << " in "
                                       << area.x() << "+" << area.width();
    for (QWidget* control : std::initializer_list<QWidget*>{window->btnArticles, window->btnJPGFormat,
                                                             window->btnPDFFormat, window->lblGotoPage,
                                                             window->edtGotoPage}) {
      if (control->isHidden()) continue;
      const QRect inside(control->mapTo(tools, QPoint(0, 0)), control->size());
      EXPECT_TRUE(tools->rect().contains(inside)) << width << " " << control->objectName().toStdString();
    }
    // The number box lies over the label's blanks and leaves its page word uncovered.
    QLabel* label = window->lblGotoPage;
    EXPECT_GE(label->width(), label->sizeHint().width()) << width;
    const QString caption = label->text();
    const int word = label->x() + label->fontMetrics().horizontalAdvance(caption.left(caption.lastIndexOf(' ') + 1));
    EXPECT_LE(window->edtGotoPage->geometry().right(), word) << width;
    EXPECT_GT(window->edtGotoPage->x(), label->x()) << width;
  }
}

}  // namespace
