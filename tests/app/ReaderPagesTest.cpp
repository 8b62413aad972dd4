// The reader pages of the window on the sample archive: opening items, what the other kinds take
// over from the item opened, links into items, the text zoom, copying and auto-reading.
#include "app/UnitMain.h"
#include "app/ListPage.h"
#include "app/IndexColumn.h"
#include "app/ReaderPages.h"
#include "app/PageImages.h"
#include "app/ItemList.h"
#include "app/PageIndex.h"
#include "app/SettingsCommand.h"

#include "SampleCatalogue.h"

#include "app/ReaderRules.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/ItemKeys.h"
#include "dataaccess/MarkupText.h"
#include "render/forms/Viewor.h"
#include "webout/WebRequest.h"
#include "webout/WebResponse.h"
#include "webout/WebServer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

using app_test::SampleCatalogue;
using platform::Gbk;
using platform::ToQString;

// Adds the group number to the sample. The tests work on shared state such as SystemParam and
// ReadingHistory, so they set the fields they depend on themselves, some before the window is
// built and some just before the step that reads them.
class ReaderPages : public SampleCatalogue {
 protected:
  int32_t Group() const { return InstalledGroups.Items.front().Header.GroupId; }
};

// The first article of the sample whose record lists pictures and page images.
int32_t ArticleWithPicture(TfrmMain& window, int32_t group) {
  // The articles are really opened one after another. On success the article returned is therefore
  // the one on display, with its related items already handed to the other kinds, and the tests
  // build on that. After 60 articles without a match the result is -1.
  for (int32_t n = 0; n < 60; ++n) {
    window.Reader->OpenKindItem(asArticle, group, n, 0);
    const TArticleIndex* index = window.Reader->KindViewer(asArticle)->GetArticleIndex();
    if (index && !index->RelatedPictures.empty() && !index->RelatedFormats.empty()) return n;
  }
  return -1;
}

TEST_F(ReaderPages, OpeningAnArticleShowsItsPageAndHandsItsRelatedItemsToTheOtherKinds) {
  TfrmMain window;
  const int32_t article = ArticleWithPicture(window, Group());
  ASSERT_GE(article, 0);
  // A copy, because the index belongs to the viewer and other items are opened further down.
  const TArticleIndex index = *window.Reader->KindViewer(asArticle)->GetArticleIndex();
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
  EXPECT_EQ(window.Reader->CurrentArticle, article);
  // The kind being read cannot be chosen again from the browse menu.
  EXPECT_FALSE(window.KindView(asArticle)->BrowseMenuItem->isEnabled());
  EXPECT_EQ(window.KindView(asPicture)->ItemNo, index.RelatedPictures.front());
  EXPECT_EQ(window.KindView(asFormat)->ItemNo, index.RelatedFormats.front());
  // An article without tables hands over -1, the number for no current item. The advert is a
  // single number in the index, not a list, so it is compared as it is.
  EXPECT_EQ(window.KindView(asTable)->ItemNo, index.RelatedTables.empty() ? -1 : index.RelatedTables.front());
  EXPECT_EQ(window.KindView(asAdvert)->ItemNo, index.RelatedAdvert);

  // The related picture opens on its page and names the article it belongs to.
  window.Index->CurrentIndexNode = CatalogueTreeOf(DateTreeItem);
  // A picture opens only while the index column has a current node, which is why the date tree is
  // set first. ShowItem() then opens the number the article left in the picture's KindView.
  window.KindView(asPicture)->ShowItem();
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsPicture);
  EXPECT_EQ(window.Reader->CurrentArticle, article);
  EXPECT_EQ(window.KindView(asArticle)->ItemNo, article);  // already the picture's: kept
}

// With auto-hiding on, reading an item hides the index column and the list brings it back; without
// it the column stays as the user left it.
TEST_F(ReaderPages, AutoHidingTakesTheIndexColumnAwayWhileAnItemIsRead) {
  // The round with auto-hiding comes first and ends with the column shown again. The second round
  // needs that, since WindowParts is shared and its bit is checked at the start.
  for (const uint8_t autoHide : {uint8_t{1}, uint8_t{0}}) {
    SystemParam.AutoHideIndex = autoHide;
    TfrmMain window;
    window.show();
    // The shift binds tighter than the &, so this takes the column's bit out of WindowParts. It
    // reads the setting; the visible widget is checked separately through pcTreeList.
    const auto indexShown = [&window] { return (SystemParam.WindowParts >> wpIndexColumn & 1) != 0; };
    ASSERT_TRUE(indexShown());
    ASSERT_GE(ArticleWithPicture(window, Group()), 0);
    EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
    EXPECT_EQ(indexShown(), autoHide == 0) << int(autoHide);
    EXPECT_EQ(window.pcTreeList->isVisible(), autoHide == 0) << int(autoHide);
    // Changing the page by itself must bring the column back, with no further command.
    window.pcViewer->setCurrentWidget(window.tsListView);
    EXPECT_TRUE(indexShown()) << int(autoHide);
    EXPECT_TRUE(window.pcTreeList->isVisible()) << int(autoHide);
  }
}

TEST_F(ReaderPages, TheArticlePageWithoutAnArticleShowsTheListsFirst) {
  TfrmMain window;
  window.show();
  ASSERT_EQ(window.List->ListRows.Kind, asArticle);
  ASSERT_GT(window.List->ListRows.Count, 1);
  // With -1 there is no article to show, so ShowArticleItem() has to fall back on row 0 of the
  // list.
  window.KindView(asArticle)->ItemNo = -1;
  window.Reader->ShowArticleItem();
  const TRowInformation& first = window.List->ListRows.Rows[0];
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(window.Reader->KindViewer(asArticle)->GetItemRef(), (TItemRef{first.GroupId, first.ItemNo}));
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
}

TEST_F(ReaderPages, PicturesTablesAndAdvertsNeedANodeAndEveryKindACurrentItem) {
  TfrmMain window;
  // Without a node the picture is refused, and below it the article is refused for its number -1.
  // In both cases no viewer is made, and the window stays on the list.
  window.Index->CurrentIndexNode = nullptr;
  window.Reader->OpenKindItem(asPicture, Group(), 0, 0);
  EXPECT_EQ(window.KindView(asPicture)->Viewer, nullptr);
  window.Reader->OpenKindItem(asArticle, Group(), -1, 0);
  EXPECT_EQ(window.KindView(asArticle)->Viewer, nullptr);
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsListView);
}

TEST_F(ReaderPages, APageImageOpensAtTheCurrentArticlesArea) {
  TfrmMain window;
  const int32_t article = ArticleWithPicture(window, Group());
  ASSERT_GE(article, 0);
  window.resize(1000, 700);
  SystemParam.PdfPageImages = 0;
  // Opens the page number that the article handed over.
  window.KindView(asFormat)->ShowItem();
  TTORVAViewor* viewer = window.Reader->KindViewer(asFormat);
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsFormat);
  ASSERT_NE(viewer->GetFormatIndex(), nullptr);
  // Opening the page leaves the article current, so going back to the article tab leads to the
  // same one.
  EXPECT_EQ(window.Reader->CurrentArticle, article);
  EXPECT_EQ(window.KindView(asArticle)->ItemNo, article);
  // The button of the view already shown is off, and the browser pane for PDF stays hidden.
  EXPECT_FALSE(window.btnJPGFormat->isEnabled());
  EXPECT_TRUE(window.webFormat->isHidden());
}

TEST_F(ReaderPages, ZoomStopsAtFourHundredAndTenPercentWithItsControls) {
  TfrmMain window;
  // One step below the top: 3.9 plus a step of 0.1 gives 4.0, and the second click further down
  // must leave it there.
  SystemParam.TextScale = 3.9f;
  window.Reader->btnZoomInClick();
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 4.0f);
  EXPECT_EQ(window.edtShowScale->text(), QStringLiteral("400 %"));
  // The buttons and the menu items pair up crosswise. At the top btnZoomOut goes off together with
  // miTextZoomIn, and at the bottom btnZoomIn together with miTextZoomOut. Changing one pair by
  // its name alone would break these checks.
  EXPECT_FALSE(window.btnZoomOut->isEnabled());
  EXPECT_FALSE(window.miTextZoomIn->isEnabled());
  EXPECT_TRUE(window.btnZoomIn->isEnabled());
  EXPECT_TRUE(window.miTextZoomOut->isEnabled());
  window.Reader->btnZoomInClick();
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 4.0f);

  // The scale is written directly, so the controls still show the old state until the next click
  // brings it from 0.2 to 0.1 and updates them.
  SystemParam.TextScale = 0.2f;
  window.Reader->btnZoomOutClick();
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 0.1f);
  EXPECT_EQ(window.edtShowScale->displayText(), QStringLiteral(" 10 %"));
  EXPECT_TRUE(window.btnZoomOut->isEnabled());
  EXPECT_FALSE(window.btnZoomIn->isEnabled());
  EXPECT_FALSE(window.miTextZoomOut->isEnabled());

  window.Reader->miActualSizeClick();
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 1.0f);
  EXPECT_TRUE(window.btnZoomOut->isEnabled() && window.btnZoomIn->isEnabled());
}

TEST_F(ReaderPages, TypedScaleOutOfRangeGivesTheRangeMessageAndRestoresTheEdit) {
  TfrmMain window;
  SystemParam.TextScale = 1.0f;
  // One value on either side of the range: 5 is below 10 and 401 above 400.
  for (const char* typed : {"5", "401"}) {
    // A new recorder in each round, so that the count of 1 belongs to this value alone.
    TMessageRecorder boxes;
    window.edtShowScale->setText(QString::fromLatin1(typed));
    window.Reader->edtShowScaleDblClick();
    ASSERT_EQ(boxes.Boxes.size(), 1u) << typed;
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("文本的放缩比例应该在10％到400％之间。"));
    EXPECT_FLOAT_EQ(SystemParam.TextScale, 1.0f);
    // Just the digits are compared, whatever follows them in the box.
    EXPECT_EQ(window.edtShowScale->text().left(3), QStringLiteral("100")) << typed;
  }
  TMessageRecorder none;
  // The typed percent sign is accepted: 150 % becomes a scale of 1.5.
  window.edtShowScale->setText(QStringLiteral("150 %"));
  window.Reader->edtShowScaleDblClick();
  EXPECT_TRUE(none.Boxes.empty());
  EXPECT_FLOAT_EQ(SystemParam.TextScale, 1.5f);
}

// The first article of the sample with at least two headings, and the caption of its second.
int32_t ArticleWithHeadings(TfrmMain& window, int32_t group, std::string& second) {
  // Opens article after article until the catalogue's first entry has a neighbour on the same
  // level. That article stays open when the function returns; without a match in 240 articles the
  // result is -1 and second is left unchanged.
  for (int32_t n = 0; n < 240; ++n) {
    window.Reader->OpenKindItem(asArticle, group, n, 0);
    const TIndexTreeNode* first = window.Reader->KindViewer(asArticle)->Catalogue();
    if (first && first->Next) {
      second = first->Next->Caption;
      return n;
    }
  }
  return -1;
}

TEST_F(ReaderPages, PathLinkOpensTheItemAndScrollsToItsHeading) {
  TfrmMain window;
  // The window is kept low so that the text is taller than the viewer and there is something to
  // scroll.
  window.resize(900, 400);
  window.show();
  std::string heading;
  const int32_t article = ArticleWithHeadings(window, Group(), heading);
  ASSERT_GE(article, 0);
  window.Reader->OpenKindItem(asArticle, Group(), article == 0 ? 1 : 0, 0);  // another item is shown first

  // The path ends in the item number, and the heading follows after a comma, as in x\a\7,heading
  // for article 7.
  window.Reader->FollowArticleLink(2, asArticle, 0, "x\\a\\" + std::to_string(article) + "," + heading);
  TTORVAViewor* viewer = window.Reader->KindViewer(asArticle);
  EXPECT_EQ(viewer->GetItemRef().ItemNumber, article);
  // Looks for the top of the second heading as laid out. Slots without a list are skipped, and
  // index goes up only for catalogue sections, so the match at index 1 is the second of them. With
  // fewer than two, top stays -1 and the check below fails.
  int top = -1, index = 0;
  for (TSectionList* list : viewer->GetContentSections()) {
    if (!list) continue;
    for (TSectionItem& item : *list)
      if (const auto* record = item.Record<TCatalogSection>(); record && index++ == 1) top = record->Top;
  }
  ASSERT_GT(top, 0);
  // A heading close to the end cannot be brought to the top of the viewer, so the expected
  // position is limited to the scroll bar's maximum.
  EXPECT_EQ(viewer->ScrollPosition(), std::min(top, viewer->VertScrollBar()->maximum()));
  EXPECT_GT(viewer->ScrollPosition(), 0);
}

TEST_F(ReaderPages, PathLinkToAMissingItemNamesTheKind) {
  TfrmMain window;
  TMessageRecorder boxes;
  // The first path has no number at its end, and the second has a b where the article path in the
  // test above has an a. Both calls return false and give one box each.
  EXPECT_FALSE(window.Reader->OpenItemByPath("x\\a\\", asArticle, Group()));
  EXPECT_FALSE(window.Reader->OpenItemByPath("x\\b\\12", asArticle, Group()));
  ASSERT_EQ(boxes.Boxes.size(), 2u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("数据库中没有该") + ItemKindTable[asArticle].Name + Gbk("的信息。"));
}

TEST_F(ReaderPages, CopyInTraditionalDisplayPutsSimplifiedTextOnTheClipboard) {
  TfrmMain window;
  window.resize(900, 600);
  // Switches the whole program to traditional characters, so the last line has to switch it back.
  window.btnFanTiFontClick();
  window.Reader->OpenKindItem(asArticle, Group(), 0, 0);
  // Selecting has to be turned on before the whole text can be selected.
  window.Reader->btnTextSelectClick();
  window.Reader->miSelectAllClick();
  const std::string selected = window.Reader->KindViewer(asArticle)->SelectedText();
  ASSERT_FALSE(selected.empty());
  EXPECT_TRUE(window.miBlockCopy->isEnabled());
  // Without this, text left from an earlier copy could pass for the new one.
  QApplication::clipboard()->clear();
  window.Reader->miBlockCopyClick();
  const QString copied = QApplication::clipboard()->text();
  // The selection holds the text as displayed; copying converts it back to simplified. The next
  // check makes sure that the conversion changed something, which it would not if the text had
  // been simplified all along.
  EXPECT_EQ(copied, ToQString(TraditionalToSimplified(selected)));
  EXPECT_NE(copied, ToQString(selected));  // the shown text was traditional
  window.btnJianTiFontClick();
}

TEST_F(ReaderPages, EachAutoReadingSpeedSetsEveryViewersStepAndTheTrackBar) {
  TfrmMain window;
  window.Reader->OpenKindItem(asArticle, Group(), 0, 0);
  const QList<QAction*> speeds = window.miAutoScroll->actions();
  // Action 0 stops the reading, and actions 1 to 9 are the speeds, so the index of an action is
  // also its place on the track bar.
  ASSERT_EQ(speeds.size(), 10);
  for (int position = 1; position <= 9; ++position) {
    // Position 5 is the middle with step 0 and an interval of 500. Position 1 gives step -4 and
    // 900, position 9 gives step 4 and 100, so a higher position reads faster.
    const int step = position - 5;
    window.Reader->miAutoScrollClick(speeds[position]);
    EXPECT_EQ(window.tkbAutoScroll->value(), position);
    EXPECT_EQ(window.Reader->KindViewer(asArticle)->AutoReadInterval(), 500 - 100 * step) << position;
    EXPECT_TRUE(window.Reader->KindViewer(asArticle)->AutoScroll());
    EXPECT_TRUE(speeds[position]->isChecked());
    // The pop-up menu has the same order and must carry the same mark.
    EXPECT_TRUE(window.pmAutoScroll->actions().at(position)->isChecked());
    EXPECT_FALSE(speeds[0]->isChecked());
  }
  window.Reader->miStopScrollClick();
  EXPECT_EQ(window.tkbAutoScroll->value(), 0);
  EXPECT_FALSE(window.Reader->KindViewer(asArticle)->AutoScroll());
  EXPECT_TRUE(speeds[0]->isChecked());

  window.Reader->btnAutoScrollClick();  // 正常
  EXPECT_EQ(window.tkbAutoScroll->value(), 5);
  EXPECT_EQ(window.Reader->KindViewer(asArticle)->AutoReadInterval(), 500);
  // Moving the track bar is enough to stop the reading; no command is given.
  window.tkbAutoScroll->setValue(0);
  EXPECT_FALSE(window.Reader->KindViewer(asArticle)->AutoScroll());
  EXPECT_EQ(window.tkbAutoScroll->toolTip(), ToQString(Gbk("自动播放：停止")));
}

TEST_F(ReaderPages, LocalRequestsServeOnlyPlainFilesOfTheWorkFolder) {
  // Declared before the window, so the folder is removed after the window is gone.
  fixtures::TScratchFolder work;
  SystemParam.WorkDir = work.Path();
  // The name is written in small letters on purpose: the request for PAGE.PDF has to find it all
  // the same.
  QFile file(ToQString(work.Path() + "page.pdf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4");
  file.close();
  TfrmMain window;
  // A name that is no plain file of the folder is never served: without an extension it is taken
  // as a link that names nothing (its box), with one it is not found and opens nothing.
  struct Case {
    // The name asked for, whether a file is sent back, the status of the response and the number
    // of message boxes shown.
    const char* document;
    bool served;
    int status;
    size_t boxes;
  };
  // Just the first name is a plain file of the folder. The two dots have no extension and count as
  // a link, so the status stays 200 and a box appears. A parent folder, a drive, a subfolder and a
  // name that does not exist each give 404 and no box.
  const Case cases[] = {
      {"PAGE.PDF", true, 200, 0},    {"..", false, 200, 1},          {"..\\PAGE.PDF", false, 404, 0},
      {"C:PAGE.PDF", false, 404, 0}, {"X/PAGE.PDF", false, 404, 0}, {"FAVICON.ICO", false, 404, 0},
  };
  for (const Case& c : cases) {
    TMessageRecorder boxes;
    TWebRequest request;
    request.Path = "/";
    request.Document = c.document;
    TWebResponse response(request);
    window.Images->ServeLocalRequest(request, response);
    // A content stream in the response is the sign that a file was sent.
    EXPECT_EQ(response.ContentStream() != nullptr, c.served) << c.document;
    EXPECT_EQ(response.StatusCode, c.status) << c.document;
    EXPECT_EQ(boxes.Boxes.size(), c.boxes) << c.document;
  }
}

TEST_F(ReaderPages, ALinkRequestOpensTheArticleInThePageImagesGroup) {
  TfrmMain window;
  // The request carries a kind and a number but no group, so the group is taken from the page
  // images' KindView.
  window.KindView(asFormat)->GroupId = Group();
  TWebRequest request;
  request.Path = "/a/";
  request.Document = "12";
  TWebResponse response(request);
  window.Images->ServeLocalRequest(request, response);
  // A link opens its item in the window and sends no content back.
  EXPECT_EQ(response.ContentStream(), nullptr);
  EXPECT_EQ(window.Reader->KindViewer(asArticle)->GetItemRef(), (TItemRef{Group(), 12}));
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
}

// A link or a local request naming an article its group does not have says so and leaves the
// article being read and the history as they were.
TEST_F(ReaderPages, ALinkToAMissingArticleKeepsTheArticleAndTheHistory) {
  TfrmMain window;
  window.Reader->OpenKindItem(asArticle, Group(), 12, 0);
  // Taken after article 12 is open, so its own history entry is already counted.
  const int entries = ReadingHistory.Count();
  const int current = ReadingHistory.CurrentIndex;
  window.KindView(asFormat)->GroupId = Group();
  TMessageRecorder boxes;
  TWebRequest request;
  request.Path = "/a/";
  request.Document = "99999";
  TWebResponse response(request);
  window.Images->ServeLocalRequest(request, response);
  // The same missing number by the second way in, a link within the text. It must give the same
  // message, hence two boxes in all.
  window.Reader->FollowArticleLink(1, asArticle, 99999, "");
  ASSERT_EQ(boxes.Boxes.size(), 2u);
  for (const auto& box : boxes.Boxes) EXPECT_EQ(box.Text, Gbk("数据库中没有该文章的信息。"));
  EXPECT_EQ(window.KindView(asArticle)->ItemNo, 12);
  EXPECT_EQ(window.Reader->KindViewer(asArticle)->GetItemRef(), (TItemRef{Group(), 12}));
  EXPECT_EQ(ReadingHistory.Count(), entries);
  EXPECT_EQ(ReadingHistory.CurrentIndex, current);
}

// The first zone of a kind in what a viewer shows, -1 none.
int ZoneOfKind(TTORVAViewor& viewer, uint8_t kind) {
  // Goes through the zones in the viewer's order, so the lowest index wins. The tests below pass
  // kind 1 to get a picture.
  const TFocusList& zones = viewer.GetFocusList();
  for (size_t zone = 0; zone < zones.size(); ++zone)
    if (zones[zone].Kind == kind) return static_cast<int>(zone);
  return -1;
}

// Keeps what one call of the picture viewer's hook was given. The picture and the table are
// reduced to whether there is one and to its size, so nothing of the caller's data is held after
// the call.
struct TViewerCall {
  int Mode = -1;
  bool HasPicture = false;
  size_t TableBytes = 0;
  std::string Title;
};

TEST_F(ReaderPages, APictureInTheTextOpensThePictureViewerTitledByItsKey) {
  TfrmMain window;
  window.resize(1000, 900);
  window.show();
  const int32_t article = ArticleWithPicture(window, Group());
  ASSERT_GE(article, 0);
  TTORVAViewor* viewer = window.Reader->KindViewer(asArticle);
  const int zone = ZoneOfKind(*viewer, 1);
  ASSERT_GE(zone, 0) << "the article's picture is drawn in its text";
  std::vector<TViewerCall> calls;
  // Records what the double click hands over. The hook must be set before the click, and calls has
  // to live as long as the hook can run.
  window.Reader->OnShowPictureViewer = [&calls](int mode, const QImage& picture, const std::vector<uint8_t>& table,
                                        const std::string& title, const TGaiYaoSections* values) {
    calls.push_back({mode, !picture.isNull(), table.size(), title});
    EXPECT_NE(values, nullptr);
  };
  window.Reader->ViewerFocusDblClick(*viewer, zone);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Mode, 0);
  EXPECT_TRUE(calls[0].HasPicture);
  // The article's key, then ".T" and the picture's two-place number.
  ASSERT_EQ(calls[0].Title.size(), window.Reader->ItemKey.size() + 4);
  // The last two characters of the key are left out of the comparison. The title is four
  // characters longer than the key: .T and two more for the number.
  EXPECT_EQ(calls[0].Title.substr(0, window.Reader->ItemKey.size() - 2), window.Reader->ItemKey.substr(0, window.Reader->ItemKey.size() - 2));
  EXPECT_EQ(calls[0].Title.substr(calls[0].Title.size() - 4, 2), ".T");
}

TEST_F(ReaderPages, MagnifierLivesFromEnteringAShrunkPictureToLeavingIt) {
  // Both settings are in place before the window is built, so the article is laid out with its
  // pictures already shrunk.
  SystemParam.ZoomPicture = 1;
  SystemParam.PictureScale = 0.3f;  // pictures drawn at well under their own size
  TfrmMain window;
  window.resize(1000, 900);
  window.show();
  ASSERT_GE(ArticleWithPicture(window, Group()), 0);
  TTORVAViewor* viewer = window.Reader->KindViewer(asArticle);
  const int zone = ZoneOfKind(*viewer, 1);
  ASSERT_GE(zone, 0);
  // Entering the picture creates the magnifier, moving over it shows the magnifier, and leaving
  // removes it, so the pointer is null outside a picture.
  window.Reader->ViewerFocusMouseEnter(*viewer, zone);
  ASSERT_NE(window.Reader->Magnifier, nullptr);
  const TFocus& focus = viewer->GetFocusList()[zone];
  // The middle of the zone, which is surely inside the picture.
  window.Reader->ViewerFocusMouseMove(*viewer, zone, (focus.Left + focus.Right) / 2, (focus.Top + focus.Bottom) / 2);
  EXPECT_FALSE(window.Reader->Magnifier->isHidden());
  window.Reader->ViewerFocusMouseout();
  EXPECT_EQ(window.Reader->Magnifier, nullptr);

  // With the setting off, entering the same picture must create nothing.
  SystemParam.ZoomPicture = 0;
  window.Reader->ViewerFocusMouseEnter(*viewer, zone);
  EXPECT_EQ(window.Reader->Magnifier, nullptr);
}

// A menu action, the scales before it, the picture scale after it and whether both fixed-width
// items are then ticked. A negative scale stands for fixed width, and its size keeps the scale to
// go back to.
struct ElementCase {
  const char* Action;
  float TextTableBefore, PictureBefore;
  float PictureAfter;
  bool PictureMarks;
};

TEST_F(ReaderPages, ElementScaleMenusStepFitAndRestoreTheirOwnScale) {
  TfrmMain window;
  // The width command turns the sign round: 1.5 becomes -1.5 and -1.5 becomes 1.5. Zooming drops
  // the sign, so the tick goes too, and it stops at 4.0 and 0.1. Actual size gives 1.0 whatever
  // was set before.
  const ElementCase cases[] = {
      {"miPictureZoomIn", 1.0f, 1.0f, 1.1f, false},
      {"miPictureZoomOut", 1.0f, 1.0f, 0.9f, false},
      {"miPictureZoomIn", 1.0f, -4.0f, 4.0f, false},  // fixed width cleared, already at the top
      {"miPictureZoomOut", 1.0f, 0.1f, 0.1f, false},
      {"miPictureWidth", 1.0f, 1.5f, -1.5f, true},
      {"miPictureWidth", 1.0f, -1.5f, 1.5f, false},
      {"miPictureActualSize", 1.0f, -2.0f, 1.0f, false},
  };
  for (const ElementCase& c : cases) {
    // Both scales are set afresh for each case, so the cases do not depend on their order.
    SystemParam.PictureScale = c.PictureBefore;
    SystemParam.TextTableScale = c.TextTableBefore;
    auto* action = window.findChild<QAction*>(c.Action);
    ASSERT_NE(action, nullptr) << c.Action;
    action->trigger();
    EXPECT_FLOAT_EQ(SystemParam.PictureScale, c.PictureAfter) << c.Action << " from " << c.PictureBefore;
    EXPECT_EQ(window.miPictureWidth->isChecked(), c.PictureMarks) << c.Action;
    EXPECT_EQ(window.pmiPictureWidth->isChecked(), c.PictureMarks) << c.Action;
    EXPECT_FLOAT_EQ(SystemParam.TextTableScale, c.TextTableBefore) << "another element's scale stays";
  }
  SystemParam.LineTableScale = 1.0f;
  // The YX items work on LineTableScale and the WX items on TextTableScale.
  window.findChild<QAction*>("miYXZoomIn")->trigger();
  EXPECT_FLOAT_EQ(SystemParam.LineTableScale, 1.1f);
  // The last case left this scale at 1.0, so one trigger of the pop-up item makes it negative, and
  // the tick must show in the main menu too.
  window.pmiWXWidth->trigger();
  EXPECT_LT(SystemParam.TextTableScale, 0.0f);
  EXPECT_TRUE(window.miWXWidth->isChecked());
}

TEST_F(ReaderPages, TransparencyAndFormatSectionMenusTurnTheirSettingRound) {
  TfrmMain window;
  SystemParam.Transparent = 0;
  // The main menu's item and its pop-up twin turn the same setting round. Each is triggered once
  // and the tick is read from the other, which shows that they stay in step.
  window.miTransparent->trigger();
  EXPECT_EQ(SystemParam.Transparent, 1);
  EXPECT_TRUE(window.pmiTransparent->isChecked());
  window.pmiTransparent->trigger();
  EXPECT_EQ(SystemParam.Transparent, 0);
  EXPECT_FALSE(window.miTransparent->isChecked());

  // The starting value is not fixed, so the test checks that it changed. The two items exclude
  // each other, with miPureText ticked while the setting is not zero.
  const uint8_t before = SystemParam.FormatTextFirst;
  window.miFormatFile->trigger();
  EXPECT_NE(SystemParam.FormatTextFirst, before);
  EXPECT_EQ(window.miPureText->isChecked(), SystemParam.FormatTextFirst != 0);
  EXPECT_NE(window.miPureText->isChecked(), window.miFormatFile->isChecked());
}

TEST_F(ReaderPages, OpeningAnItemMakesItTheHistorysCurrentEntryOnce) {
  // Emptied before the window is built, so that the exact counts and indexes below hold.
  ReadingHistory.Clear();
  TfrmMain window;
  window.Reader->OpenKindItem(asArticle, Group(), 3, 0);
  window.Reader->OpenKindItem(asArticle, Group(), 4, 0);
  // Article 3 is in the list already, so the third opening adds nothing and moves the current
  // index from 1 back to 0. The list stays 3, 4.
  window.Reader->OpenKindItem(asArticle, Group(), 3, 0);
  ASSERT_EQ(ReadingHistory.Count(), 2);
  EXPECT_EQ(ReadingHistory.CurrentIndex, 0);
  const TBookMark& entry = ReadingHistory.Items[0];
  EXPECT_EQ(entry.Kind, asArticle);
  EXPECT_EQ(entry.GroupId, Group());
  EXPECT_EQ(entry.ItemNo, 3);
  // An entry made by a viewer has position -1; the entry of a page in the PDF view has 0, as a
  // later test shows.
  EXPECT_EQ(entry.Position, -1);
  EXPECT_FALSE(entry.Name.empty());
  EXPECT_EQ(entry.Name.find('\x03'), std::string::npos) << "the name is plain text";
  // Forward now leads to the other article.
  ASSERT_EQ(window.pmForward->actions().size(), 1);
  // Goes from index 0 to index 1, which is article 4.
  window.Index->miForwardClick();
  EXPECT_EQ(window.Reader->KindViewer(asArticle)->GetItemRef().ItemNumber, 4);
  ReadingHistory.Clear();
}

TEST_F(ReaderPages, ItemKeysFindTheirItemsAndOtherKeysFindNothing) {
  TfrmMain window;
  int found = 0;
  // Tries every third article from 0 to 39, which makes 14 of them.
  for (int32_t article = 0; article < 40; article += 3) {
    window.Reader->OpenKindItem(asArticle, Group(), article, 0);
    const std::string key = window.Reader->ItemKey;
    ASSERT_FALSE(key.empty()) << article;
    EXPECT_EQ(window.ItemFileName, key);
    // CurrentDataServer() answers for the group chosen last, so the group is set before each use.
    ASSERT_TRUE(SetCurrentGroup(Group()));
    const int32_t item = FindItemByKey(*CurrentDataServer(), key, asArticle);
    // The key names the first article of its day and page that the catalogue files under its
    // 条号: the article itself, or one before it on the same page.
    ASSERT_GE(item, 0) << key;
    EXPECT_LE(item, article) << key;
    window.Reader->OpenKindItem(asArticle, Group(), item, 0);
    // The item found may be an earlier article of the same page, and then the keys can differ in
    // their last two characters. The rest must agree.
    EXPECT_EQ(window.Reader->ItemKey.substr(0, key.size() - 2), key.substr(0, key.size() - 2));
    found += item == article;
  }
  // More than half of the 14 keys must lead back to exactly their own article; the others may stop
  // at an earlier one.
  EXPECT_GT(found, 7);
  ASSERT_TRUE(SetCurrentGroup(Group()));
  const std::string known = window.Reader->ItemKey;
  // In turn: an empty key, one too short, the first four characters of a real one, a real one
  // ending in an unused 99, one with another date in its first eight characters, and a real one
  // with two zero bytes added.
  for (const std::string& key : {std::string(), std::string("abc"), known.substr(0, 4), known.substr(0, known.size() - 2) + "99",
                                 std::string("19990101") + known.substr(8), known + std::string(2, '\0')}) {
    const int32_t item = FindItemByKey(*CurrentDataServer(), key, asArticle);
    // The padded key is the only one of this length, so the length is enough to pick out the one
    // that must be found.
    if (key.size() == known.size() + 2) {
      EXPECT_GE(item, 0) << "trailing zero bytes are ignored";
    } else {
      EXPECT_EQ(item, -1) << key;
    }
  }
}

TEST_F(ReaderPages, APictureNamesItsFilesByTheKeyAndItsNumber) {
  TfrmMain window;
  ASSERT_GE(ArticleWithPicture(window, Group()), 0);
  const std::string key = window.Reader->ItemKey;
  // Without a current node the picture would not open.
  window.Index->CurrentIndexNode = CatalogueTreeOf(DateTreeItem);
  window.KindView(asPicture)->ShowItem();
  ASSERT_NE(window.Reader->KindViewer(asPicture)->GetPictureIndex(), nullptr);
  // The file name is the key with .T and a two-place number, four characters more.
  EXPECT_EQ(window.ItemFileName.size(), window.Reader->ItemKey.size() + 4);
  EXPECT_EQ(window.ItemFileName.substr(window.Reader->ItemKey.size(), 2), ".T");
}

TEST_F(ReaderPages, PageIndexShowsThePageAndItsArticlesWithLinksToTheOthers) {
  // Turns the page index on before the window is built and leaves the other parts as they are.
  SystemParam.WindowParts |= 1u << wpPageIndex;
  TfrmMain window;
  window.resize(1000, 700);
  window.show();
  ASSERT_TRUE(window.miFormatIndex->isEnabled());
  ASSERT_TRUE(window.miFormatIndex->isChecked());
  const int32_t article = ArticleWithPicture(window, Group());
  ASSERT_GE(article, 0);
  EXPECT_FALSE(window.PageIndex->pnlFormatIndex->isHidden());
  ASSERT_NE(window.PageIndex->PageIndexViewer, nullptr);
  // The page picture comes first, then the blank lines, then a paragraph for each article, so at
  // least three sections are needed and the loop starts at 2.
  ASSERT_GE(window.PageIndex->PageIndexBody.size(), 3u);
  EXPECT_EQ(window.PageIndex->PageIndexBody[0].Kind, skPicture);
  EXPECT_EQ(window.PageIndex->PageIndexBody[0].Style, 7);
  EXPECT_EQ(window.PageIndex->PageIndexBody[1].Kind, skBlankLines);
  int links = 0, plain = 0;
  for (size_t i = 2; i < window.PageIndex->PageIndexBody.size(); ++i) {
    const auto* paragraph = window.PageIndex->PageIndexBody[i].Record<TParagraphSection>();
    // Record() gives null for a section of another type, so this also checks that only paragraphs
    // follow.
    ASSERT_NE(paragraph, nullptr);
    (paragraph->Text.find('\x03') != std::string::npos ? links : plain) += 1;
  }
  // The character \x03 in the text marks a link. Just one paragraph lacks it, the one for the
  // article on display.
  EXPECT_EQ(plain, 1) << "the article being read is no link";
  EXPECT_GE(links, 1);
  // The page's articles in the articles menu, with Ctrl+Shift+Alt and their place.
  ASSERT_FALSE(window.pmArticles->actions().isEmpty());
  EXPECT_EQ(window.pmArticles->actions().at(0)->shortcut(),
            QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, Qt::Key_0)));
  // The number is read before the trigger, since opening the article can build this menu anew.
  const int32_t other = window.pmArticles->actions().last()->data().toInt();
  window.pmArticles->actions().last()->trigger();
  EXPECT_EQ(window.Reader->KindViewer(asArticle)->GetItemRef().ItemNumber, other);

  window.miFormatIndexClick();  // off
  // Turning the index off must still hold when an article is opened afterwards.
  window.Reader->OpenKindItem(asArticle, Group(), article, 0);
  EXPECT_TRUE(window.PageIndex->pnlFormatIndex->isHidden());
}

// The page index on its own, fed a reader's viewer: the page of its item with the listed kind's
// items on it, the one read unlinked, and the page's articles handed to the window's menu.
TEST_F(ReaderPages, PageIndexPaneBuildsFromTheViewerItIsGiven) {
  TfrmMain window;
  const int32_t article = ArticleWithPicture(window, Group());
  ASSERT_GE(article, 0);
  TTORVAViewor* reader = window.Reader->KindViewer(asArticle);
  QWidget owner;
  // The pane has no access to the window and asks for everything through its hooks, so they are
  // set before the first BuildPageIndex().
  TPageIndex index(&owner);
  bool wanted = true;
  TIntegerList menuArticles;
  // Refers to the local flag, so the test can switch the pane off later without setting the hook
  // again.
  index.Hooks.Wanted = [&wanted] { return wanted; };
  index.Hooks.CreateViewer = [](QWidget* panel) { return new TTORVAViewor(panel); };
  index.Hooks.ArticlesOnPage = [&menuArticles](const TIntegerList& articles) { menuArticles = articles; };
  index.Hooks.ListedKind = [] { return asArticle; };
  index.Hooks.ReadingItem = [article](TArticleState) { return article; };
  index.Hooks.NodeItems = []() -> const TItemIndexList* { return nullptr; };
  index.Hooks.OpenItem = [](TArticleState, int32_t, int32_t) {};

  index.BuildPageIndex(reader);
  EXPECT_FALSE(index.pnlFormatIndex->isHidden());
  EXPECT_EQ(index.PageIndexGroup, Group());
  // The page chosen is the first of the article's page images.
  EXPECT_EQ(index.PageIndexItem, reader->GetArticleIndex()->RelatedFormats.front());
  ASSERT_GE(index.PageIndexBody.size(), 3u);
  int plain = 0;
  for (size_t i = 2; i < index.PageIndexBody.size(); ++i)
    plain += index.PageIndexBody[i].Record<TParagraphSection>()->Text.find('\x03') == std::string::npos;
  EXPECT_EQ(plain, 1);
  EXPECT_FALSE(menuArticles.empty());
  // The list for the menu includes the article being read, although the pane shows that one
  // without a link.
  EXPECT_NE(std::find(menuArticles.begin(), menuArticles.end(), article), menuArticles.end());

  // Two reasons to hide the pane. In the first round it is not wanted although a viewer is given.
  // In the second it is wanted again, so the first build shows it, and the build without a viewer
  // has to hide it.
  for (TTORVAViewor* viewer : {reader, static_cast<TTORVAViewor*>(nullptr)}) {
    wanted = viewer == nullptr;
    index.BuildPageIndex(reader);
    index.BuildPageIndex(viewer);
    EXPECT_TRUE(index.pnlFormatIndex->isHidden());
  }
}

TEST_F(ReaderPages, GoingToAPageThatNoListedPageHasNamesTheNumber) {
  TfrmMain window;
  TMessageRecorder boxes;
  // No page listed has this number. The message must repeat it, together with the caption for page
  // images without its markup.
  window.edtGotoPage->setText(QStringLiteral("97"));
  window.Images->edtGotoPageDblClick();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("在当前目录中没有找到") + StripMarkup(SummaryItemCaption(4, asFormat)) + Gbk("为97的版图。"));
}

TEST_F(ReaderPages, AFreedSearchIsForgottenByTheWindow) {
  TfrmMain window;
  TIndexTreeNode* root = EnsureSearchResultTree();
  ASSERT_NE(root, nullptr);
  // The node is put in by hand as the first child, linked in both directions, so that the tree is
  // whole when FreeTreeNode() takes it out again.
  TIndexTreeNode* node = NewTreeNode(false);
  node->Search = std::make_unique<TSearchList>();
  node->Parent = root;
  node->Next = root->FirstChild;
  if (root->FirstChild) root->FirstChild->Prev = node;
  root->FirstChild = node;
  // A bare pointer to a list that the node owns. Once the node is freed it would point at nothing,
  // so freeing has to clear it.
  window.Index->ShownSearchList = node->Search.get();
  window.Reader->OpenKindItem(asPicture, Group(), 0, 0);  // no node: nothing shown, nothing kept
  FreeTreeNode(node);
  EXPECT_EQ(window.Index->ShownSearchList, nullptr);
}

// In the PDF view the page enters the history named as the status bar names it, from its top; in
// the JPG view the viewer's own entry, named by the page's values, is the one the page keeps.
TEST_F(ReaderPages, APageEntersTheHistoryOnceInEitherView) {
  fixtures::TScratchFolder work;
  SystemParam.WorkDir = work.Path();
  ReadingHistory.Clear();
  TfrmMain window;
  const int32_t article = ArticleWithPicture(window, Group());
  ASSERT_GE(article, 0);
  const int32_t page = window.KindView(asFormat)->ItemNo;
  // Searching for the article has already filled the history, so everything below is counted from
  // here.
  const int before = ReadingHistory.Count();
  const std::string status = Gbk("样刊日报2023年1月1日第1版");
  // The text is set by hand so that the entry's name can be recognised as taken from the status
  // bar.
  window.StatusPanels[2]->setText(ToQString(status));

  SystemParam.PdfPageImages = 1;
  window.KindView(asFormat)->ShowItem();
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsFormat);
  ASSERT_EQ(ReadingHistory.Count(), before + 1);
  // The entries are numbered from 0, so the index of the one just added equals the count before
  // it.
  EXPECT_EQ(ReadingHistory.CurrentIndex, before);
  const TBookMark& entry = ReadingHistory.Items.back();
  EXPECT_EQ(entry.Kind, asFormat);
  EXPECT_EQ(entry.GroupId, Group());
  EXPECT_EQ(entry.ItemNo, page);
  EXPECT_EQ(entry.Position, 0);
  EXPECT_EQ(entry.Name, status);
  EXPECT_GT(entry.Usage.UseCount, 0);

  // Article and page are both in the history already. Opening them again moves the current index
  // to the article and back to the page, and the count stays the same.
  window.Reader->OpenKindItem(asArticle, Group(), article, 0);
  window.KindView(asFormat)->ShowItem();
  EXPECT_EQ(ReadingHistory.Count(), before + 1);
  EXPECT_EQ(ReadingHistory.CurrentIndex, before);

  SystemParam.PdfPageImages = 0;
  // Another page, so a new entry is due. Its position of -1 and its different name show that it
  // came from the viewer and not from the status bar.
  window.Reader->OpenKindItem(asFormat, Group(), page + 1, 0);
  ASSERT_EQ(ReadingHistory.Count(), before + 2);
  EXPECT_EQ(ReadingHistory.CurrentIndex, before + 1);
  EXPECT_EQ(ReadingHistory.Items.back().ItemNo, page + 1);
  EXPECT_EQ(ReadingHistory.Items.back().Position, -1);
  EXPECT_NE(ReadingHistory.Items.back().Name, status);
  ReadingHistory.Clear();
}

// The browser shows the page's file; locating the article opens that document again at the
// article's area, or at the item key's destination when the page has no area of it.
TEST_F(ReaderPages, LocatingTheArticleOpensThePdfAtItsAreaOrItsKey) {
  fixtures::TScratchFolder work;
  SystemParam.WorkDir = work.Path();
  TfrmMain window;
  const int32_t article = ArticleWithPicture(window, Group());
  ASSERT_GE(article, 0);
  // Set once the article is open, in time for the page to open in the browser.
  SystemParam.PdfPageImages = 1;
  window.KindView(asFormat)->ShowItem();
  auto* browser = window.webFormat->findChild<QWebEngineView*>();
  ASSERT_NE(browser, nullptr);
  const QUrl file = QUrl::fromLocalFile(ToQString(work.Path() + window.ItemFileName + ".PDF"));
  EXPECT_EQ(browser->page()->requestedUrl(), file);
  const TFormatIndex* page = window.Reader->KindViewer(asFormat)->GetFormatIndex();
  ASSERT_NE(page, nullptr);
  // The sample page must have an area for this article, otherwise the first of the two ways could
  // not be tested.
  const auto area = std::find_if(page->Areas.begin(), page->Areas.end(),
                                 [article](const TArticleRect& rect) { return rect.ArticleNo == article; });
  ASSERT_NE(area, page->Areas.end());

  // Puts the browser back on the bare file, so that the address read next must come from the call.
  browser->setUrl(file);
  // The page's file comes again from the local server, with the place as the fragment.
  const auto requested = [browser] {
    // Host, path and fragment are compared; the scheme and the port are left out.
    const QUrl url = browser->page()->requestedUrl();
    return url.host().toStdString() + url.path().toStdString() + "#" + url.fragment().toStdString();
  };
  const std::string served = std::string(LoopbackHost) + "/" + window.ItemFileName + ".pdf#";
  window.Images->LocateArticleInPDFormat();
  // The fragment gives the zoom and the left and top of the area, as in zoom=100,50,200 for an
  // area starting at 50 and 200.
  EXPECT_EQ(requested(), served + "zoom=100," + std::to_string(area->Left) + "," + std::to_string(area->Top));

  // With no current article no area can match, so the place is named by the item key.
  window.Reader->CurrentArticle = -1;
  window.Images->LocateArticleInPDFormat();
  EXPECT_EQ(requested(), served + "nameddest=" + window.Reader->ItemKey);
}

// The list's tools only for a list of more than one row; the text tools wherever a viewer shows
// the item, left of the page tools in the JPG view of a page.
TEST_F(ReaderPages, ToolPanelsFollowThePageAndTheView) {
  fixtures::TScratchFolder work;
  SystemParam.WorkDir = work.Path();
  TfrmMain window;
  window.resize(1000, 700);
  // isVisible() is false for a child of a window that is not shown, so the window has to be shown
  // before the panels are checked.
  window.show();
  ASSERT_GT(window.List->ListRows.Count, 1);
  window.pcViewer->setCurrentWidget(window.tsListView);
  EXPECT_TRUE(window.pnlListTools->isVisible());
  // The list is cut to one row by hand, with Rows and Count kept equal. Nothing tells the window
  // about it, so ShowPageTools() is called to work out the panels again.
  window.List->ListRows.Rows.resize(1);
  window.List->ListRows.Count = 1;
  window.ShowPageTools();
  EXPECT_FALSE(window.pnlListTools->isVisible());

  ASSERT_GE(ArticleWithPicture(window, Group()), 0);
  EXPECT_TRUE(window.pnlTextTools->isVisible());
  EXPECT_FALSE(window.pnlFormatTools->isVisible());
  SystemParam.PdfPageImages = 0;
  window.KindView(asFormat)->ShowItem();
  EXPECT_TRUE(window.pnlTextTools->isVisible());
  EXPECT_TRUE(window.pnlFormatTools->isVisible());
  // QRect::right() is the last column inside the rectangle, so one more is the first column after
  // it: the two panels touch without a gap.
  EXPECT_EQ(window.pnlTextTools->geometry().right() + 1, window.pnlFormatTools->x());
  EXPECT_EQ(window.pnlTextTools->y(), window.pnlFormatTools->y());
  window.Images->btnPDFFormatClick();
  // In the PDF view the browser shows the page and no viewer does, so the text tools and the
  // picture menu have nothing to work on.
  EXPECT_FALSE(window.pnlTextTools->isVisible());
  EXPECT_FALSE(window.miPicture->menuAction()->isEnabled());
  window.Images->btnJPGFormatClick();
  EXPECT_TRUE(window.pnlTextTools->isVisible());
  EXPECT_TRUE(window.miPicture->menuAction()->isEnabled());
}

// The page view changed in the settings while a page is open: the page shows in the new view at
// once (not a blank pane until another page is opened), with that view's menus.
TEST_F(ReaderPages, APageOpenGoesOverToTheViewChosenInTheSettings) {
  fixtures::TScratchFolder work;
  SystemParam.WorkDir = work.Path();
  TfrmMain window;
  ASSERT_GE(ArticleWithPicture(window, Group()), 0);
  SystemParam.PdfPageImages = 0;
  window.KindView(asFormat)->ShowItem();
  // The window is not shown in this test, so isHidden() is asked, which tells whether the widget
  // itself was hidden.
  ASSERT_FALSE(window.Reader->KindViewer(asFormat)->isHidden());

  SystemParam.PdfPageImages = 1;
  // The setting was changed directly; this call makes the open page follow it. Of browser and
  // viewer one must then be shown and the other hidden.
  window.Settings->ApplyDisplayParams(0);
  auto* browser = window.webFormat->findChild<QWebEngineView*>();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->page()->requestedUrl(), QUrl::fromLocalFile(ToQString(work.Path() + window.ItemFileName + ".PDF")));
  EXPECT_FALSE(window.webFormat->isHidden());
  EXPECT_TRUE(window.Reader->KindViewer(asFormat)->isHidden());
  EXPECT_FALSE(window.miPicture->menuAction()->isEnabled());

  SystemParam.PdfPageImages = 0;
  window.Settings->ApplyDisplayParams(0);
  EXPECT_TRUE(window.webFormat->isHidden());
  EXPECT_FALSE(window.Reader->KindViewer(asFormat)->isHidden());
  // The viewer must hold a drawn page again, not just be shown.
  EXPECT_FALSE(window.Reader->KindViewer(asFormat)->Buffer().isNull());
  EXPECT_TRUE(window.miPicture->menuAction()->isEnabled());
}

TEST_F(ReaderPages, SwitchingTheScriptRedrawsTheItemBeingRead) {
  TfrmMain window;
  window.resize(900, 600);
  window.Reader->OpenKindItem(asArticle, Group(), 0, 0);
  // A deep copy, so that drawing the item again cannot touch the picture kept for comparison.
  const QImage simplified = window.Reader->KindViewer(asArticle)->Buffer().copy();
  window.btnFanTiFontClick();
  EXPECT_NE(window.Reader->KindViewer(asArticle)->Buffer(), simplified);
  window.btnJianTiFontClick();
  // The picture must match the first one exactly, and the script is simplified again for later
  // tests.
  EXPECT_EQ(window.Reader->KindViewer(asArticle)->Buffer(), simplified);
}

// A node that carries a description shows it above its list.
TEST_F(ReaderPages, ADescribedNodeShowsItsDescriptionAboveTheList) {
  TfrmMain window;
  window.show();
  ASSERT_NE(window.Index->CurrentIndexNode, nullptr);
  EXPECT_TRUE(window.pnlDescription->isHidden());
  // A local node that the index column will point to, so CurrentIndexNode has to be set to null
  // again before the node goes out of scope.
  TIndexTreeNode described;
  described.Kind = 4;  // the rows of the node shown, borrowed
  described.Items = window.Index->CurrentIndexNode->Items;
  TParagraphSections lines;
  AddParagraphSection(Gbk("检索条件：标题含“春”"), lines);
  TSectionItem line;
  line.Kind = skParagraph;
  // The section is moved out of the list into the item. Kind and Section have to agree, since the
  // kind says what the section holds.
  line.Section = std::make_unique<TParagraphSection>(std::move(lines.front()));
  described.Description.push_back(std::move(line));
  window.Index->CurrentIndexNode = &described;
  window.ListPage->BuildList(-1);
  EXPECT_FALSE(window.pnlDescription->isHidden());
  auto* viewer = window.pnlDescription->findChild<TTORVAViewor*>();
  ASSERT_NE(viewer, nullptr);
  // Addresses are compared: the viewer shows the node's own description and no copy, so the node
  // must outlive what is shown.
  EXPECT_EQ(viewer->GetContentSections()[1], &described.Description);
  // Takes the local node out of use, and the list built without a node must hide the description
  // again.
  window.Index->CurrentIndexNode = nullptr;
  window.ListPage->BuildList(-1);
  EXPECT_TRUE(window.pnlDescription->isHidden());
}

}  // namespace
