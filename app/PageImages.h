#pragma once
// The page images of the reader: a page as a picture in its viewer (JPG view) or as its PDF in a
// browser (PDF view), the local server that answers the browser and the article links inside the
// PDF, the articles of the page in a menu, going to a page by its number, and the articles menu of
// the list's thumbnails.

#include "foundation/CountedLists.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWebEngineView;
class TfrmMain;
class TTORVAViewor;
class TWebRequest;
class TWebResponse;
class TWebServer;

class TPageImages : public QObject {
  Q_OBJECT

 public:
  explicit TPageImages(TfrmMain& window);

  // The page-image kind's display routine.
  void ShowPageImageItem();
  void ShowJpgPage();
  void ShowPdfPage();
  void btnJPGFormatClick();
  void btnPDFFormatClick();
  // The texts of the page tools for the page shown.
  void ShowPageTexts();
  void edtGotoPageDblClick();
  // Chooses among several pages of one number; returns the index chosen or -1. Tests replace it.
  std::function<int(const std::vector<std::string>& pages, int current)> OnSelectPageImage;
  void LocateArticleInPDFormat();
  void webFormatDocumentComplete();
  // True until the page browser has completed its first document.
  bool BrowserPending = true;

  // The local server, started on first use; its address is LocalHost.
  void StartLocalServer(TTORVAViewor& viewer, std::string& localHost);
  // The local server's handler: a plain file name of the work folder is answered with the file;
  // anything else is an article link, opened in the page image's group.
  void ServeLocalRequest(TWebRequest& request, TWebResponse& response);
  std::string LocalHost;

  // The articles of a page, of a thumbnail's item, in their menus.
  void ArticlesInPageMenu(const TIntegerList& articles);
  void FillArticlesMenu(QMenu* menu, const TIntegerList& articles, bool pageMenu);
  void pmThumbnailPopup();
  void miThumbnailArticleClick(QAction* item);

 private:
  TfrmMain& Window;
  void AddPageImageHistoryEntry();
  // The page PDF written as name in the work folder, its links made to name the server's port, in
  // the browser.
  void ShowPdfFile(const std::string& name);
  QWebEngineView* PageBrowser();
  QWebEngineView* pageBrowser_ = nullptr;
  TWebServer* LocalServer = nullptr;
};
