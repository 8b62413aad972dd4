// The reader pages of the window on the sample archive: opening items, what the other kinds take
// over from the item opened, links into items, the text zoom, copying and auto-reading.
#include "app/UnitMain.h"

#include "SampleCatalogue.h"

#include "app/ReaderRules.h"
#include "render/forms/Viewor.h"
#include "webout/WebRequest.h"
#include "webout/WebResponse.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

namespace {

using app_test::SampleCatalogue;
using platform::Gbk;
using platform::ToQString;

class ReaderPages : public SampleCatalogue {
 protected:
  int32_t Group() const { return InstalledGroups.Items.front().Header.GroupId; }
};

// The first article of the sample whose record lists pictures and page images.
int32_t ArticleWithPicture(TfrmMain& window, int32_t group) {
  for (int32_t n = 0; n < 60; ++n) {
    window.OpenKindItem(asArticle, group, n, 0);
    const TArticleIndex* index = window.KindViewer(asArticle)->GetArticleIndex();
    if (index && !index->RelatedPictures.empty() && !index->RelatedFormats.empty()) return n;
  }
  return -1;
}

TEST_F(ReaderPages, OpeningAnArticleShowsItsPageAndHandsItsRelatedItemsToTheOtherKinds) {
  TfrmMain window;
  const int32_t article = ArticleWithPicture(window, Group());
  ASSERT_GE(article, 0);
  const TArticleIndex index = *window.KindViewer(asArticle)->GetArticleIndex();
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
  EXPECT_EQ(window.CurrentArticle, article);
  EXPECT_FALSE(window.KindView(asArticle)->BrowseMenuItem->isEnabled());
  EXPECT_EQ(window.KindView(asPicture)->ItemNo, index.RelatedPictures.front());
  EXPECT_EQ(window.KindView(asFormat)->ItemNo, index.RelatedFormats.front());
  EXPECT_EQ(window.KindView(asTable)->ItemNo, index.RelatedTables.empty() ? -1 : index.RelatedTables.front());
  EXPECT_EQ(window.KindView(asAdvert)->ItemNo, index.RelatedAdvert);

  // The related picture opens on its page and names the article it belongs to.
  window.CurrentIndexNode = CatalogueTreeOf(DateTreeItem);
  window.KindView(asPicture)->ShowItem();
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsPicture);
  EXPECT_EQ(window.CurrentArticle, article);
  EXPECT_EQ(window.KindView(asArticle)->ItemNo, article);  // already the picture's: kept
}

TEST_F(ReaderPages, PicturesTablesAndAdvertsNeedANodeAndEveryKindACurrentItem) {
  TfrmMain window;
  window.CurrentIndexNode = nullptr;
  window.OpenKindItem(asPicture, Group(), 0, 0);
  EXPECT_EQ(window.KindView(asPicture)->Viewer, nullptr);
  window.OpenKindItem(asArticle, Group(), -1, 0);
  EXPECT_EQ(window.KindView(asArticle)->Viewer, nullptr);
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsListView);
}

TEST_F(ReaderPages, APageImageOpensAtTheCurrentArticlesArea) {
  TfrmMain window;
  const int32_t article = ArticleWithPicture(window, Group());
  ASSERT_GE(article, 0);
  window.resize(1000, 700);
  SystemParam.PdfPageImages = 0;
  window.KindView(asFormat)->ShowItem();
  TTORVAViewor* viewer = window.KindViewer(asFormat);
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsFormat);
  ASSERT_NE(viewer->GetFormatIndex(), nullptr);
  EXPECT_EQ(window.CurrentArticle, article);
  EXPECT_EQ(window.KindView(asArticle)->ItemNo, article);
  EXPECT_FALSE(window.btnJPGFormat->isEnabled());
  EXPECT_TRUE(window.webFormat->isHidden());
}

TEST_F(ReaderPages, ZoomStopsAtFourHundredAndTenPercentWithItsControls) {
  TfrmMain window;
  SystemParam.TextScale = 3.9f;
  window.btnZoomInClick();
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 4.0f);
  EXPECT_EQ(window.edtShowScale->text(), QStringLiteral("400 %"));
  EXPECT_FALSE(window.btnZoomOut->isEnabled());
  EXPECT_FALSE(window.miTextZoomIn->isEnabled());
  EXPECT_TRUE(window.btnZoomIn->isEnabled());
  EXPECT_TRUE(window.miTextZoomOut->isEnabled());
  window.btnZoomInClick();
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 4.0f);

  SystemParam.TextScale = 0.2f;
  window.btnZoomOutClick();
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 0.1f);
  EXPECT_EQ(window.edtShowScale->text(), QStringLiteral(" 10 %"));
  EXPECT_TRUE(window.btnZoomOut->isEnabled());
  EXPECT_FALSE(window.btnZoomIn->isEnabled());
  EXPECT_FALSE(window.miTextZoomOut->isEnabled());

  window.miActualSizeClick();
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 1.0f);
  EXPECT_TRUE(window.btnZoomOut->isEnabled() && window.btnZoomIn->isEnabled());
}

TEST_F(ReaderPages, TypedScaleOutOfRangeGivesTheRangeMessageAndRestoresTheEdit) {
  TfrmMain window;
  SystemParam.TextScale = 1.0f;
  for (const char* typed : {"5", "401"}) {
    TMessageRecorder boxes;
    window.edtShowScale->setText(QString::fromLatin1(typed));
    window.edtShowScaleDblClick();
    ASSERT_EQ(boxes.Boxes.size(), 1u) << typed;
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("文本的放缩比例应该在10％到400％之间。"));
    EXPECT_FLOAT_EQ(SystemParam.TextScale, 1.0f);
    EXPECT_EQ(window.edtShowScale->text().left(3), QStringLiteral("100")) << typed;
  }
  TMessageRecorder none;
  window.edtShowScale->setText(QStringLiteral("150 %"));
  window.edtShowScaleDblClick();
  EXPECT_TRUE(none.Boxes.empty());
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 1.5f);
}

// The first article of the sample with at least two headings, and the caption of its second.
int32_t ArticleWithHeadings(TfrmMain& window, int32_t group, std::string& second) {
  for (int32_t n = 0; n < 240; ++n) {
    window.OpenKindItem(asArticle, group, n, 0);
    const TIndexTreeNode* first = window.KindViewer(asArticle)->Catalogue();
    if (first && first->Next) {
      second = first->Next->Caption;
      return n;
    }
  }
  return -1;
}

TEST_F(ReaderPages, PathLinkOpensTheItemAndScrollsToItsHeading) {
  TfrmMain window;
  window.resize(900, 400);
  window.show();
  std::string heading;
  const int32_t article = ArticleWithHeadings(window, Group(), heading);
  ASSERT_GE(article, 0);
  window.OpenKindItem(asArticle, Group(), article == 0 ? 1 : 0, 0);  // another item is shown first

  window.FollowArticleLink(2, asArticle, 0, "x\\a\\" + std::to_string(article) + "," + heading);
  TTORVAViewor* viewer = window.KindViewer(asArticle);
  EXPECT_EQ(viewer->GetItemRef().ItemNumber, article);
  int top = -1, index = 0;
  for (TSectionList* list : viewer->GetContentSections()) {
    if (!list) continue;
    for (TSectionItem& item : *list)
      if (const auto* record = item.Record<TCatalogSection>(); record && index++ == 1) top = record->Top;
  }
  ASSERT_GT(top, 0);
  EXPECT_EQ(viewer->ScrollPosition(), std::min(top, viewer->VertScrollBar()->maximum()));
  EXPECT_GT(viewer->ScrollPosition(), 0);
}

TEST_F(ReaderPages, PathLinkToAMissingItemNamesTheKind) {
  TfrmMain window;
  TMessageRecorder boxes;
  window.OpenItemByPath("x\\a\\", asArticle);
  window.OpenItemByPath("x\\b\\12", asArticle);
  ASSERT_EQ(boxes.Boxes.size(), 2u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("数据库中没有该") + ItemKindTable[asArticle].Name + Gbk("的信息。"));
}

TEST_F(ReaderPages, CopyInTraditionalDisplayPutsSimplifiedTextOnTheClipboard) {
  TfrmMain window;
  window.resize(900, 600);
  window.btnFanTiFontClick();
  window.OpenKindItem(asArticle, Group(), 0, 0);
  window.btnTextSelectClick();
  window.miSelectAllClick();
  const std::string selected = window.KindViewer(asArticle)->SelectedText();
  ASSERT_FALSE(selected.empty());
  EXPECT_TRUE(window.miBlockCopy->isEnabled());
  QApplication::clipboard()->clear();
  window.miBlockCopyClick();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_EQ(copied, ToQString(TraditionalToSimplified(selected)));
  EXPECT_NE(copied, ToQString(selected));  // the shown text was traditional
  window.btnJianTiFontClick();
}

TEST_F(ReaderPages, EachAutoReadingSpeedSetsEveryViewersStepAndTheTrackBar) {
  TfrmMain window;
  window.OpenKindItem(asArticle, Group(), 0, 0);
  const QList<QAction*> speeds = window.miAutoScroll->actions();
  ASSERT_EQ(speeds.size(), 10);
  for (int position = 1; position <= 9; ++position) {
    const int step = position - 5;
    window.miAutoScrollClick(speeds[position]);
    EXPECT_EQ(window.tkbAutoScroll->value(), position);
    EXPECT_EQ(window.KindViewer(asArticle)->AutoReadInterval(), 500 - 100 * step) << position;
    EXPECT_TRUE(window.KindViewer(asArticle)->AutoScroll());
    EXPECT_TRUE(speeds[position]->isChecked());
    EXPECT_TRUE(window.pmAutoScroll->actions().at(position)->isChecked());
    EXPECT_FALSE(speeds[0]->isChecked());
  }
  window.miStopScrollClick();
  EXPECT_EQ(window.tkbAutoScroll->value(), 0);
  EXPECT_FALSE(window.KindViewer(asArticle)->AutoScroll());
  EXPECT_TRUE(speeds[0]->isChecked());

  window.btnAutoScrollClick();  // 正常
  EXPECT_EQ(window.tkbAutoScroll->value(), 5);
  EXPECT_EQ(window.KindViewer(asArticle)->AutoReadInterval(), 500);
  window.tkbAutoScroll->setValue(0);
  EXPECT_FALSE(window.KindViewer(asArticle)->AutoScroll());
  EXPECT_EQ(window.tkbAutoScroll->toolTip(), ToQString(Gbk("自动播放：停止")));
}

TEST_F(ReaderPages, LocalRequestsServeOnlyPlainFilesOfTheWorkFolder) {
  fixtures::TScratchFolder work;
  SystemParam.WorkDir = work.Path();
  QFile file(ToQString(work.Path() + "page.pdf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4");
  file.close();
  TfrmMain window;
  for (const char* document : {"PAGE.PDF", "..", "..\\PAGE.PDF", "C:PAGE.PDF", "X/PAGE.PDF"}) {
    TMessageRecorder boxes;
    TWebRequest request;
    request.Path = "/";
    request.Document = document;
    TWebResponse response(request);
    window.ServeLocalRequest(request, response);
    const bool plain = std::string(document) == "PAGE.PDF";
    EXPECT_EQ(response.ContentStream() != nullptr, plain) << document;
    EXPECT_EQ(boxes.Boxes.size(), plain ? 0u : 1u) << document;  // taken as a link that names nothing
  }
}

TEST_F(ReaderPages, ALinkRequestOpensTheArticleInThePageImagesGroup) {
  TfrmMain window;
  window.KindView(asFormat)->GroupId = Group();
  TWebRequest request;
  request.Path = "/a/";
  request.Document = "12";
  TWebResponse response(request);
  window.ServeLocalRequest(request, response);
  EXPECT_EQ(response.ContentStream(), nullptr);
  EXPECT_EQ(window.KindViewer(asArticle)->GetItemRef(), (TItemRef{Group(), 12}));
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
}

}  // namespace
