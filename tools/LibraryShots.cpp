// torva_library_shots PROGRAM_FOLDER SHOTS_FOLDER: starts as the program does from PROGRAM_FOLDER
// (its TORVA.INI names the data groups) and shows the reading window over the whole screen; then,
// as a reader would, with a screenshot of each step:
//   - opens an article that carries an annotation button and sets a bookmark on it while reading;
//   - leaves it, opens the history manager (library-manager.png), the bookmark editor from it
//     (library-bookmarks.png), renames the bookmark (library-bookmark-renamed.png) and opens it,
//     which closes both dialogs and shows the article again (library-bookmark-opened.png);
//   - adds a note to the article (note-append.png), shows the list with its 批注 column
//     (note-list-column.png) and the notes manager with the note (note-manager.png);
//   - activates the article's annotation button: the note viewer (note-viewer.png);
//   - opens the about box (about-box.png), closed by a click on its movie;
//   - opens the HTML window on a page of the program folder (html-window.png) and follows the
//     page's CLOSE link, which closes it.
// Run it on a display, or under xvfb-run. Exit code 1 when a step did not happen.
#include "app/AboutBox.h"
#include "app/ArticleNotes.h"
#include "app/HtmlWindow.h"
#include "app/ItemList.h"
#include "app/LibraryData.h"
#include "app/LibraryManager.h"
#include "app/ListEditors.h"
#include "app/ListPage.h"
#include "app/ReaderPages.h"
#include "app/Splash.h"
#include "app/UnitMain.h"
#include "tools/ProgramShots.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/MsgDlg.h"
#include "platform/GbkText.h"
#include "render/forms/Viewor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineView>

#include <cstdio>
#include <deque>

using platform::Gbk;

namespace {

QWidget* ShownWindow(const char* name) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->objectName() == name) return widget;
  return nullptr;
}

// Runs act on the window named name once it has been shown for a while (a browser needs seconds).
void WhenShown(const char* name, std::function<void(QWidget&)> act, int delay = 1200) {
  QTimer::singleShot(delay, [name, act] {
    if (QWidget* window = ShownWindow(name)) act(*window);
    else std::fprintf(stderr, "FAIL: %s was not shown\n", name);
  });
}

void Click(QWidget& window, const char* button) {
  if (auto* found = window.findChild<QPushButton*>(button)) found->click();
}

// The zone of an annotation button in the article shown, or -1.
int AnnotationZone(TTORVAViewor& viewer) {
  const TFocusList& zones = viewer.GetFocusList();
  if (!SetCurrentGroup(viewer.GetItemRef().GroupId)) return -1;
  const std::vector<TArticleLink>& links = CurrentDataServer()->GetArticleLinks();
  for (int zone = 0; zone < static_cast<int>(zones.size()); ++zone)
    if (zones[zone].Kind == 2 && zones[zone].Number >= 0 && zones[zone].Number < static_cast<int>(links.size()) &&
        links[zones[zone].Number].LinkType == 3)
      return zone;
  return -1;
}

// The reader's way through bookmarks, notes, the about box and the HTML window.
int UseLibrary(char** argv) {
  const QString shots = ShotsFolder(argv[2]);
  std::deque<std::string> inputs = {Gbk("样刊书签"), Gbk("编者按文章")};
  SetMessageResponder([&inputs](TMessageBoxRecord& box) {
    if (box.InputBox && !inputs.empty()) {
      box.Value = inputs.front();
      inputs.pop_front();
    }
    return MessageButtonResult(DefaultMessageButton(box.Buttons));
  });

  TfrmMain window;
  OpenReadingWindow(window);

  // An article with an annotation button, read and bookmarked.
  window.tvRiQiArticle->setCurrentItem(window.tvRiQiArticle->topLevelItem(0));
  Settle(20);
  int zone = -1;
  for (int row = 0; row < window.List->ListRows.Count && zone < 0; ++row) {
    window.ListPage->OpenListRow(row);
    Settle(8);
    if (TTORVAViewor* viewer = window.KindViews[asArticle].Viewer) zone = AnnotationZone(*viewer);
  }
  if (zone < 0) return Fail("no article with an annotation button");
  TKindView& article = window.KindViews[asArticle];
  const int32_t groupId = article.GroupId, itemNo = article.ItemNo;
  window.miSetBookmark->trigger();
  if (Bookmarks.Count() != 1) return Fail("no bookmark set while reading");

  // Away from it, then back through the manager and the bookmark editor.
  window.pcViewer->setCurrentWidget(window.tsListView);
  Settle(10);
  WhenShown("frmHistoryManager", [&shots](QWidget& manager) {
    SaveWindow(manager, shots + "library-manager.png");
    auto& form = static_cast<TfrmHistoryManager&>(manager);
    form.sgHistoryItems->setCurrentCell(hcBookmarks, 1);
    form.SelectCell(hcBookmarks, 1);
    WhenShown("frmEditMark", [&shots](QWidget& editor) {
      SaveWindow(editor, shots + "library-bookmarks.png");
      Click(editor, "btnRename");
      Settle(20);
      SaveWindow(editor, shots + "library-bookmark-renamed.png");
      Click(editor, "btnView");
    });
    Click(manager, "btnView");
  });
  window.miHistory->trigger();
  Settle(40);
  if (Bookmarks.Items[0].Name != Gbk("编者按文章")) return Fail("the bookmark was not renamed");
  if (window.pcViewer->currentWidget() != window.tsArticle || article.ItemNo != itemNo)
    return Fail("the bookmark did not open its article");
  SaveScreen(shots + "library-bookmark-opened.png");

  // A note on the article, in the list's 批注 column and in the notes manager.
  WhenShown("frmAppendNote", [&shots](QWidget& form) {
    form.findChild<QPlainTextEdit*>("memNewNote")->insertPlainText(QStringLiteral("这篇编者按值得再读一遍。\n下周与同事讨论。"));
    Settle(10);
    SaveWindow(form, shots + "note-append.png");
    Click(form, "btnOkay");
  });
  window.miAppendNote->trigger();
  if (!FindNotedItem(groupId, asArticle, itemNo)) return Fail("no note added");
  window.pcViewer->setCurrentWidget(window.tsListView);
  Settle(30);
  QScrollBar* across = window.List->sgListView->horizontalScrollBar();
  across->setValue(across->maximum());
  Settle(10);
  SaveScreen(shots + "note-list-column.png");
  WhenShown("frmEditNotes", [&shots](QWidget& form) {
    SaveWindow(form, shots + "note-manager.png");
    Click(form, "btnClose");
  });
  THistoryTarget target;
  EditArticleNotes(target);

  // The annotation behind the article's button, in the note viewer.
  window.ListPage->OpenListRow(window.KindViews[asArticle].ListRow);
  Settle(20);
  bool viewerShown = false;
  WhenShown("frmNoteViewer", [&shots, &viewerShown](QWidget& viewer) {
    SaveWindow(viewer, shots + "note-viewer.png");
    viewerShown = true;
    viewer.close();
  });
  window.Reader->ViewerFocusDblClick(*window.KindViews[asArticle].Viewer, zone);
  if (!viewerShown) return Fail("the note viewer did not show");

  // The about box, closed by a click on its movie.
  bool aboutShown = false, aboutStuck = false;
  WhenShown("frmAbout", [&shots, &aboutShown, &aboutStuck](QWidget& about) {
    SaveWindow(about, shots + "about-box.png");
    aboutShown = true;
    if (auto* movie = about.findChild<QWebEngineView*>()) movie->page()->runJavaScript("document.querySelector('a').click()");
    QTimer::singleShot(3000, &about, [&about, &aboutStuck] {
      aboutStuck = about.isVisible();
      about.close();
    });
  }, 3000);
  ShowAboutBox();
  if (!aboutShown) return Fail("the about box did not show");
  if (aboutStuck) return Fail("a click on the about box's movie did not close it");

  // The HTML window on a page of the program folder, closed by the page's CLOSE link.
  const QString pages = FolderArgument(argv[1]) + "/library-shots";
  QDir().mkpath(pages);
  QFile page(pages + "/page.htm");
  if (!page.open(QIODevice::WriteOnly)) return Fail("no page written");
  page.write(QStringLiteral("<html><head><meta charset='utf-8'></head><body style='font-family:sans-serif;margin:40px'>"
                            "<h1>样刊日报 · 网页</h1><p>这是版本附带的本地网页，显示在网页浏览器窗口中。</p>"
                            "<p><a id='close' href='close'>关闭窗口 (CLOSE)</a></p></body></html>")
                 .toUtf8());
  page.close();
  bool htmlShown = false;
  WhenShown("frmHTMLWindow", [&shots, &htmlShown](QWidget& html) {
    SaveScreen(shots + "html-window.png");
    htmlShown = true;
    html.findChild<QWebEngineView*>("webBrowser")->page()->runJavaScript("document.getElementById('close').click()");
    QTimer::singleShot(3000, &html, [&html] {
      if (html.isVisible()) {
        std::fprintf(stderr, "FAIL: the CLOSE link did not close the window\n");
        html.close();
      }
    });
  }, 3000);
  const int htmlResult = ShowHtmlWindow("library-shots/", Gbk("样刊网页，page.htm"));
  QDir(pages).removeRecursively();
  if (!htmlShown || htmlResult != 1) return Fail("the HTML window did not close through its CLOSE link");

  window.hide();
  SetMessageResponder(nullptr);
  EndAsProgram();
  std::printf("PASS: bookmark set, found, renamed and opened; note added, listed and managed; note viewer, about box, HTML window\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER SHOTS_FOLDER", [argv] { return UseLibrary(argv); });
}
