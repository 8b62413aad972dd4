// torva_window_shots PROGRAM_FOLDER SHOT.png: starts as the program does from PROGRAM_FOLDER (its
// TORVA.INI names the data groups), shows the reading window over the whole screen and saves the
// screen as SHOT; then switches the window to traditional script (功能 > 文字 > 繁体) and saves
// the screen again as SHOT with "-traditional" before its extension; then, in simplified script,
// the date node's pictures as thumbnails ("-pictures") and the first column node's list
// ("-columns"); then reads the first article of the first group that has a picture ("-article") and
// the page image it lies on ("-page"), that page as a PDF ("-pdf"), and clicks the link of the
// page's last article inside the PDF ("-pdf-click"): the exit code is 3 when that article did not
// open; last the page again, opened at that article's area ("-pdf-located"). Run it on a display,
// or under xvfb-run.
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ReaderPages.h"
#include "app/PageImages.h"
#include "app/ItemList.h"
#include "tools/ProgramShots.h"

#include "dataaccess/DataInfo.h"
#include "render/forms/Viewor.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>

#include <cstdio>

namespace {

// Clicks the lower part of the page in the PDF view, where the link of the page's last article
// lies, and tells whether that article opened on the article page.
bool ClickPageLink(TfrmMain& window) {
  const TFormatIndex* page = window.Reader->KindViewer(asFormat)->GetFormatIndex();
  auto* browser = window.webFormat->findChild<QWebEngineView*>();
  QWidget* surface = browser ? browser->focusProxy() : nullptr;
  if (!page || page->RelatedArticles.empty() || !surface) {
    std::fprintf(stderr, "FAIL: no page PDF to click\n");
    return false;
  }
  const int32_t expected = page->RelatedArticles.back();
  const QPoint at(surface->width() * 2 / 3, surface->height() * 3 / 4);
  for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(surface->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(surface, &event);
    Settle(4);
  }
  Settle(120);
  const int32_t shown = window.Reader->KindViewer(asArticle)->GetItemRef().ItemNumber;
  const bool opened = window.pcViewer->currentWidget() == window.tsArticle && shown == expected;
  std::fprintf(stderr, "%s: the page's link to article %d %s (article page %s, article %d shown)\n",
               opened ? "PASS" : "FAIL", expected, opened ? "opened it" : "did not open it",
               window.pcViewer->currentWidget() == window.tsArticle ? "current" : "not current", shown);
  return opened;
}

// The reading window's views, each saved as a screenshot named after shotFile with its own suffix.
int ShootViews(const QString& shotFile) {
  const QFileInfo shot(shotFile);
  const auto named = [&shot](const char* suffix) {
    return shot.path() + "/" + shot.completeBaseName() + suffix + "." + shot.suffix();
  };
  TfrmMain window;
  OpenReadingWindow(window);
  SaveScreen(shotFile);
  window.miFanTiFont->trigger();
  Settle(20);
  SaveScreen(named("-traditional"));
  window.miJianTiFont->trigger();
  // The pictures of the same date node as a grid of thumbnails, then the first column node's list.
  window.Index->miDateIndexClick(asPicture);
  Settle(20);
  SaveScreen(named("-pictures"));
  window.Index->miDateIndexClick(asArticle);
  window.pcTreeList->setCurrentWidget(window.tsTreeItem);
  QTreeWidget* columns = window.KindView(asArticle)->ColumnTree;
  for (int top = 0; columns && top < columns->topLevelItemCount(); ++top) {
    QTreeWidgetItem* node = columns->topLevelItem(top);
    columns->setCurrentItem(node);
    if (window.Index->CurrentTreeNode && window.List->ListRows.Count > 0) break;
  }
  Settle(20);
  SaveScreen(named("-columns"));
  window.pcTreeList->setCurrentWidget(window.tsDateList);
  const int32_t group = InstalledGroups.Items.empty() ? 0 : InstalledGroups.Items.front().Header.GroupId;
  for (int32_t n = 0; n < 100; ++n) {
    window.Reader->OpenKindItem(asArticle, group, n, 0);
    const TArticleIndex* index = window.Reader->KindViewer(asArticle)->GetArticleIndex();
    if (index && !index->RelatedPictures.empty() && !index->RelatedFormats.empty()) break;
  }
  Settle(20);
  SaveScreen(named("-article"));
  SystemParam.PdfPageImages = 0;
  window.KindView(asFormat)->ShowItem();
  Settle(20);
  SaveScreen(named("-page"));
  window.Images->btnPDFFormatClick();
  Settle(420);  // the PDF viewer loads in its own process
  SaveScreen(named("-pdf"));
  const bool linkOpened = ClickPageLink(window);
  Settle(20);
  SaveScreen(named("-pdf-click"));
  // The page again, then opened at the area of the article just read.
  window.KindView(asFormat)->ShowItem();
  Settle(200);
  window.Images->LocateArticleInPDFormat();
  Settle(200);
  SaveScreen(named("-pdf-located"));
  window.hide();
  EndAsProgram();
  return linkOpened ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER SHOT.png", [argv] { return ShootViews(QString::fromLocal8Bit(argv[2])); });
}
