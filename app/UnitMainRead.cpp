// The reader pages of the main window: the viewer of each item kind, what opening an item does
// (its related items become the current items of the other kinds), the hot zones of the viewers,
// links between items, the text zoom, selection and copying, going to hits and auto-reading.

#include "app/ReaderKeys.h"
#include "app/ReaderRules.h"
#include "app/UnitMain.h"
#include "app/ItemList.h"
#include "app/PageIndex.h"
#include "app/SearchPanel.h"
#include "app/UrlCache.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/ItemKeys.h"
#include "dataaccess/MarkupText.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/GbkIniFile.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/forms/PictureViewer.h"
#include "render/forms/Viewor.h"
#include "webout/WebServer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace {

using platform::Gbk;
using platform::ToQString;

constexpr int kStopItem = 0;  // index of the stop item in both auto-reading menus

bool Contains(const TIntegerList& list, int32_t n) { return std::find(list.begin(), list.end(), n) != list.end(); }

// Null comes back both for no node and for a node without a stored search.
TSearchList* NodeSearch(TIndexTreeNode* node) { return node ? node->Search.get() : nullptr; }

}  // namespace

// ---- Viewers ----

TTORVAViewor* TfrmMain::KindViewer(int kind) {
  // Makes the viewer on first use and hands out the same one afterwards. Code that must not create
  // one reads the Viewer field instead, as CurrentViewer does.
  TKindView* view = KindView(kind);
  if (!view) return nullptr;
  if (!view->Viewer) {
    TTORVAViewor* viewer = CreatePanelViewer(view->Panel);
    viewer->PopupMenu = pmContent;
    viewer->AfterDisplay = [this](TTORVAViewor& sender) { ViewerAfterDisplay(sender); };
    viewer->OnBlockChanged = [this](TTORVAViewor& sender) { ViewerBlockChanged(sender); };
    viewer->OnNextArticle = [this](TTORVAViewor& sender) { ViewerNextArticle(sender); };
    viewer->OnLocalHostRequest = [this](TTORVAViewor& sender, std::string& host) { StartLocalServer(sender, host); };
    viewer->OnFocusDblClick = [this](TTORVAViewor& sender, int zone) { ViewerFocusDblClick(sender, zone); };
    viewer->OnFocusMouseEnter = [this](TTORVAViewor& sender, int zone) { ViewerFocusMouseEnter(sender, zone); };
    viewer->OnFocusMouseMove = [this](TTORVAViewor& sender, int zone, int x, int y) {
      ViewerFocusMouseMove(sender, zone, x, y);
    };
    viewer->OnFocusMouseout = [this](TTORVAViewor&, int) { ViewerFocusMouseout(); };
    // miAutoScrollClick sets the speed only in the viewers that exist at that moment, so one made
    // while auto-reading is on has to take the speed here.
    if (SpeedItem[0]) viewer->SetScrollStep(SpeedItem[0]->data().toInt());
    view->Viewer = viewer;
  }
  return view->Viewer;
}

// Builds a plain viewer that fills its panel; the caller adds the menu and callbacks. Kind pages,
// the description and the page index all come through here, so they share the margins. The layout
// makes the panel the viewer's parent.
TTORVAViewor* TfrmMain::CreatePanelViewer(QWidget* panel) {
  auto* viewer = new TTORVAViewor(panel);
  viewer->HorzMargin = SystemParam.HorzEdge;
  viewer->VertMargin = SystemParam.VertEdge;
  if (!panel->layout()) {
    auto* fill = new QVBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
  }
  panel->layout()->addWidget(viewer);
  return viewer;
}

TTORVAViewor* TfrmMain::DescriptionViewer() {
  // The viewer is made on first request. ShowTextScale tests the pointer itself, so changing the
  // zoom does not create one.
  if (!descriptionViewer_) descriptionViewer_ = CreatePanelViewer(pnlDescription);
  return descriptionViewer_;
}

bool TfrmMain::NodeDescribed() const { return CurrentIndexNode && !CurrentIndexNode->Description.empty(); }

// Gives null while the current kind has not been shown yet, so callers have to test the result.
TTORVAViewor* TfrmMain::CurrentViewer() {
  TKindView* view = KindView(SearchState);
  return view ? view->Viewer : nullptr;
}

void TfrmMain::ConnectReaderPages() {
  // OpenKindItem and tsKindShow open items through these callbacks, and a kind whose callback is
  // empty opens nothing.
  KindViews[asArticle].ShowItem = [this] { ShowArticleItem(); };
  KindViews[asPicture].ShowItem = [this] { ShowPictureItem(); };
  KindViews[asTable].ShowItem = [this] { ShowTableItem(); };
  KindViews[asAdvert].ShowItem = [this] { ShowAdvertItem(); };
  KindViews[asFormat].ShowItem = [this] { ShowPageImageItem(); };
  OnShowPictureViewer = [](int mode, const QImage& picture, const std::vector<uint8_t>& table,
                           const std::string& title, const TGaiYaoSections* values) {
    ShowPictureViewer(mode, picture, table, title, values);
  };
  ConnectElementCommands();
  AssignReaderKeys(*this);

  TPageIndex::THooks& index = PageIndex->Hooks;
  index.Wanted = [this] { return miFormatIndex->isEnabled() && miFormatIndex->isChecked(); };
  index.CreateViewer = [this](QWidget* panel) {
    TTORVAViewor* viewer = CreatePanelViewer(panel);
    viewer->PopupMenu = pmArticles;
    return viewer;
  };
  index.ArticlesOnPage = [this](const TIntegerList& articles) { ArticlesInPageMenu(articles); };
  index.ListedKind = [this] { return CurrentKind(); };
  index.ReadingItem = [this](TArticleState kind) { return KindView(kind)->ItemNo; };
  // The pointer belongs to the node and is null without one; it changes as soon as another node
  // becomes current.
  index.NodeItems = [this]() -> const TItemIndexList* { return CurrentIndexNode ? CurrentIndexNode->Items : nullptr; };
  // An item opened from the index is selected in the list when the list holds it.
  index.OpenItem = [this](TArticleState kind, int32_t group, int32_t item) {
    OpenKindItem(kind, group, item, NodeHitCount(kind, group, item));
    const TKindView* view = KindView(kind);
    // A cell is selected only when the listed kind was opened and its row is valid; a link into
    // another kind leaves the list's selection alone.
    if (kind == CurrentKind() && List->ValidRow(view->ListRow)) {
      const auto [column, gridRow] = List->ListModel->Geometry().RowToCell(view->ListRow);
      SelectListCell(column, gridRow);
    }
  };

  for (QAction* item : {miTextZoomIn, pmiTextZoomIn}) connect(item, &QAction::triggered, this, &TfrmMain::btnZoomInClick);
  // The two buttons work the other way round from their names: btnZoomOut enlarges and btnZoomIn
  // shrinks. ShowTextScale enables them by the same pairing, so both places must change together.
  connect(btnZoomOut, &QToolButton::clicked, this, &TfrmMain::btnZoomInClick);
  for (QAction* item : {miTextZoomOut, pmiTextZoomOut})
    connect(item, &QAction::triggered, this, &TfrmMain::btnZoomOutClick);
  connect(btnZoomIn, &QToolButton::clicked, this, &TfrmMain::btnZoomOutClick);
  connect(miActualSize, &QAction::triggered, this, &TfrmMain::miActualSizeClick);
  if (auto* item = findChild<QAction*>("pmiTextActualSize"))
    connect(item, &QAction::triggered, this, &TfrmMain::miActualSizeClick);
  connect(edtShowScale, &QLineEdit::returnPressed, this, &TfrmMain::edtShowScaleDblClick);
  connect(miTextSelect, &QAction::triggered, this, &TfrmMain::btnTextSelectClick);
  connect(btnTextSelect, &QToolButton::clicked, this, &TfrmMain::btnTextSelectClick);
  connect(miViewerMove, &QAction::triggered, this, &TfrmMain::btnViewerMoveClick);
  connect(btnViewerMove, &QToolButton::clicked, this, &TfrmMain::btnViewerMoveClick);
  connect(miSelectAll, &QAction::triggered, this, &TfrmMain::miSelectAllClick);
  connect(miBlockCopy, &QAction::triggered, this, &TfrmMain::miBlockCopyClick);
  for (QMenu* menu : {miGotoMatch, pmiGotoMatch}) {
    const QList<QAction*> matches = menu->actions();
    // A menu item's place sets its command: the first to fourth items become tags 1 to 4, which
    // miGotoMatchClick takes as first, previous, next and last hit.
    for (int i = 0; i < matches.size(); ++i)
      connect(matches[i], &QAction::triggered, this, [this, i] { miGotoMatchClick(i + 1); });
  }

  // The context menu of auto-reading repeats the menu bar's speeds; Tag -4 to 4 after the stop item.
  const QList<QAction*> speeds = miAutoScroll->actions();
  // Each speed and its twin get the same index in their menus. Later code picks both by one index,
  // so the order of the two menus must stay alike.
  for (int i = 0; i < speeds.size(); ++i) {
    QAction* twin = pmAutoScroll->addAction(speeds[i]->text());
    for (QAction* item : {speeds[i], twin}) {
      item->setCheckable(true);
      if (i == kStopItem) {
        item->setChecked(true);
        connect(item, &QAction::triggered, this, &TfrmMain::miStopScrollClick);
      } else {
        // Item 1 gets -4, item 5 gets 0 and item 9 gets 4. miAutoScrollClick adds 5 to come back
        // to the menu index. A tag of 0 is a real speed and does not mean stop.
        item->setData(i - 5);
        connect(item, &QAction::triggered, this, [this, item] { miAutoScrollClick(item); });
      }
    }
  }
  connect(btnJPGFormat, &QToolButton::clicked, this, &TfrmMain::btnJPGFormatClick);
  connect(btnPDFFormat, &QToolButton::clicked, this, &TfrmMain::btnPDFFormatClick);
  connect(btnAutoScroll, &QToolButton::clicked, this, &TfrmMain::btnAutoScrollClick);
  connect(tkbAutoScroll, &QSlider::valueChanged, this, &TfrmMain::tkbAutoScrollChange);
  ShowTextScale();
}

// ---- Display routines ----

void TfrmMain::OpenKindItem(TArticleState kind, int32_t groupId, int32_t itemNo, int32_t hitCount) {
  // The view carries the request: group, item and hit count are stored first, and ShowItem then
  // reads them from there.
  TKindView* view = KindView(kind);
  if (!view || !view->ShowItem) return;
  view->GroupId = groupId;
  view->ItemNo = itemNo;
  view->HitCount = hitCount;
  view->ShowItem();
}

void TfrmMain::ShowArticleItem() { ShowKindItem(asArticle); }
void TfrmMain::ShowPictureItem() { ShowKindItem(asPicture); }
void TfrmMain::ShowTableItem() { ShowKindItem(asTable); }
void TfrmMain::ShowAdvertItem() { ShowKindItem(asAdvert); }

void TfrmMain::ShowPageImageItem() {
  TKindView* view = KindView(asFormat);
  if (!view || view->ItemNo < 0) return;
  // The steps to the previous and next item are renewed only when the list itself shows this kind.
  if (CurrentKind() == asFormat) UpdateArticleSteps();
  if (SystemParam.PdfPageImages == 1)
    ShowPdfPage();
  else
    ShowJpgPage();
  // ShowPageTexts and TakeRelatedItems read the page's record from the viewer, so they must follow
  // the JPG or PDF display that loads it.
  ShowPageTexts();
  TakeRelatedItems(asFormat);
  MakeKindPageCurrent(asFormat);
  AddPageImageHistoryEntry();
  // The menus are built last, from a history that already contains this page.
  BuildHistoryMenus();
}

// The page shown becomes the history's current entry; a page read for the first time is appended at
// its top, named by what the status bar says of it.
void TfrmMain::AddPageImageHistoryEntry() {
  const TKindView* view = KindView(asFormat);
  // Kind, group, item and search must all agree, so the same page read under another search gets
  // an entry of its own. A match only moves CurrentIndex and leaves the order of the entries as it
  // was.
  for (int index = 0; index < ReadingHistory.Count(); ++index) {
    const TBookMark& entry = ReadingHistory.Items[index];
    if (entry.Kind == asFormat && entry.GroupId == view->GroupId && entry.ItemNo == view->ItemNo &&
        entry.SearchList == ShownSearchList) {
      ReadingHistory.CurrentIndex = index;
      return;
    }
  }
  TBookMark entry;
  entry.Position = 0;
  entry.Usage.UseCount = 0;
  TouchUsage(entry.Usage);
  entry.Name = platform::FromQString(StatusPanels[2]->text());
  entry.SearchList = const_cast<TSearchList*>(ShownSearchList);
  entry.Kind = asFormat;
  entry.GroupId = view->GroupId;
  entry.ItemNo = view->ItemNo;
  ReadingHistory.Items.push_back(std::move(entry));
  // The index is taken after the append: with three entries before, the new one is number 3.
  ReadingHistory.CurrentIndex = ReadingHistory.Count() - 1;
}

void TfrmMain::ShowJpgPage() {
  webFormat->hide();
  btnPDFFormat->setEnabled(true);
  btnJPGFormat->setEnabled(false);
  TTORVAViewor* viewer = KindViewer(asFormat);
  viewer->show();
  // This loads the page's record as well, so it must come before GetFormatIndex below.
  ShowInViewer(asFormat);
  // The page opens at the area of the article being read.
  const TFormatIndex* page = viewer->GetFormatIndex();
  // The sizes used as divisors are tested here, so a record without them leaves the page where the
  // display put it. CurrentArticle is -1 when no article is being read.
  if (page && CurrentArticle >= 0 && page->PdfHeight > 0 && page->PictureWidth > 0 && page->PictureHeight > 0 &&
      page->PdfWidth > 0) {
    for (const TArticleRect& area : page->Areas)
      if (area.ArticleNo == CurrentArticle) {
        // The area's top is in the units of the PDF height. It is turned into picture pixels and
        // then into the displayed scale. With Top 100, PdfHeight 800, PictureHeight 2400,
        // PictureWidth 1600 and a content width of 800, 100 becomes 300 picture pixels and then
        // scroll position 150. Only the article's first area counts.
        viewer->SetScrollPosition(static_cast<int>(std::lround(double(viewer->ContentExtent().x()) / page->PictureWidth *
                                                               area.Top * (double(page->PictureHeight) / page->PdfHeight))));
        break;
      }
  }
  if (page && SetCurrentGroup(KindView(asFormat)->GroupId)) ItemFileName = PageImageFileName(*CurrentDataServer(), *page);
}

// The page's PDF goes into the work folder and the browser shows it; its article links lead back
// through the local server, so they must name the port the server found. The page-image viewer
// only holds the page's record meanwhile: it lays nothing out.
void TfrmMain::ShowPdfPage() {
  TKindView* view = KindView(asFormat);
  TTORVAViewor* viewer = KindViewer(asFormat);
  // LoadItem fills the viewer with the record that GetFormatIndex, ShowPageTexts and
  // TakeRelatedItems read, although the browser shows the page.
  viewer->LoadItem(asFormat, {view->GroupId, view->ItemNo}, const_cast<TSearchList*>(ShownSearchList));
  viewer->hide();
  webFormat->show();
  btnJPGFormat->setEnabled(true);
  btnPDFFormat->setEnabled(false);
  // The name stays empty when the group cannot be set, the viewer has no page record or the export
  // gives none, so one test covers these failures.
  std::string name;
  if (SetCurrentGroup(view->GroupId))
    if (const TFormatIndex* page = KindViewer(asFormat)->GetFormatIndex())
      CurrentDataServer()->ExportFormatFile(view->ItemNo, const_cast<TSearchList*>(ShownSearchList),
                                            PageImageFileName(*CurrentDataServer(), *page), name);
  if (name.empty()) {
    ShowMessageBox(Gbk("系统没有读取到PDF版式数据，无法浏览PDF版图。"), mtError, mbOK);
  } else {
    // The name is stored before the browser loads, because webFormatDocumentComplete uses it to
    // look for the page's highlight file.
    ItemFileName = name;
    ShowPdfFile(name);
  }
  PageIndex->BuildPageIndex(viewer);
  PageBrowser()->setFocus();
}

void TfrmMain::ShowPdfFile(const std::string& name) {
  ClearUrlCache();
  TTORVAViewor* viewer = KindViewer(asFormat);
  std::string host;
  // This must come before the port is read: LocalServer is null until the first call has made it.
  StartLocalServer(*viewer, host);
  const QString file = ToQString(SystemParam.WorkDir + name + ".PDF");
  // The links need no new port when the server got port 80, the default of HTTP. With any other
  // port the file is rewritten before the browser opens it.
  if (LocalServer->Port() != 80) {
    QFile pdf(file);
    if (pdf.open(QIODevice::ReadOnly)) {
      std::string bytes = pdf.readAll().toStdString();
      // The file is closed here because it is opened again for writing below, and a QFile that is
      // still open cannot be opened anew.
      pdf.close();
      const auto findArticle = [](const std::string& key) {
        TDataServer* reader = CurrentDataServer();
        return reader ? FindItemByKey(*reader, key, asArticle) : -1;
      };
      // The file is truncated and written back only when RewritePdfLinks reports a change, and
      // truncation keeps no old bytes behind a shorter result.
      if (RewritePdfLinks(bytes, LocalServer->Port(), findArticle) && pdf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        pdf.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
  }
  // Once the browser has shown a document, a page with a highlight file goes through the server
  // with the highlight file's address after it.
  if (!BrowserPending && SystemParam.HighlightStyle != 0 &&
      QFileInfo::exists(ToQString(SystemParam.WorkDir + name + ".XML")))
    PageBrowser()->load(QUrl(ToQString(LocalHost + name + ".pdf#xml=" + LocalHost + name + ".xml")));
  else
    PageBrowser()->load(QUrl::fromLocalFile(file));
}

void TfrmMain::webFormatDocumentComplete() {
  // The answer must be worked out before the flag is cleared, since it depends on the flag.
  const bool again = BrowserPending && SystemParam.HighlightStyle != 0 &&
                     QFileInfo::exists(ToQString(SystemParam.WorkDir + ItemFileName + ".XML"));
  // Clearing the flag before the page is shown again ends the cycle. The first load takes the
  // plain file; the second call finds the flag false and goes through the server with the
  // highlight file. With the flag still set, the plain file would load again without end.
  BrowserPending = false;
  if (again) ShowPdfPage();
}

namespace {

// The browser page of the page PDFs: an address without a file extension, or a .txt one, is an
// article link into the program and is not navigated.
class TPageImagePage : public QWebEnginePage {
 public:
  // The callback is copied into the page, so the temporary pages of createWindow can carry the
  // same one.
  TPageImagePage(QObject* owner, std::function<void(const std::string&)> openLink)
      : QWebEnginePage(owner), openLink_(std::move(openLink)) {}

 protected:
  // Returning true lets the browser go to the address. Returning false keeps the shown page in
  // place, which is the case for links handed to the program.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    // Only web addresses can be links into the program; the viewer's own pages and files pass.
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return true;
    const QString path = url.path();
    if (!IsArticleLinkName(path.toStdString())) return true;
    std::string link = path.toLower().toStdString();
    // OpenItemByPath works with backslashes and compares the folder in lower case, so "/A/123" is
    // handed on as "\a\123".
    std::replace(link.begin(), link.end(), '/', '\\');
    openLink_(link);
    return false;
  }

  // A link that asks for a window of its own is judged like any other, in a page that lives only
  // for that one request.
  QWebEnginePage* createWindow(WebWindowType) override {
    // The new page is a child of this one, so even if its address never changes it is deleted with
    // its parent. It shares openLink_, so its request passes through the same test.
    auto* once = new TPageImagePage(this, openLink_);
    connect(once, &QWebEnginePage::urlChanged, once, &QObject::deleteLater);
    return once;
  }

 private:
  std::function<void(const std::string&)> openLink_;
};

}  // namespace

// The browser is built on first use and kept for later pages. The callers show webFormat
// beforehand, which is why the view has to be shown explicitly.
QWebEngineView* TfrmMain::PageBrowser() {
  if (!pageBrowser_) {
    pageBrowser_ = new QWebEngineView(webFormat);
    pageBrowser_->setPage(new TPageImagePage(pageBrowser_, [this](const std::string& link) {
      // Article links on a page lead into that page's own group, so the article view takes the
      // group over. The group must also be current before OpenItemByPath looks the key up.
      KindView(asArticle)->GroupId = KindView(asFormat)->GroupId;
      if (SetCurrentGroup(KindView(asFormat)->GroupId)) OpenItemByPath(link, asArticle);
    }));
    // The PDF viewer is a plug-in of the page: its settings, not those of the view's first page.
    pageBrowser_->page()->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    pageBrowser_->page()->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    if (!webFormat->layout()) {
      auto* fill = new QVBoxLayout(webFormat);
      fill->setContentsMargins(0, 0, 0, 0);
    }
    webFormat->layout()->addWidget(pageBrowser_);
    // Made after its host was shown: it shows only when told.
    pageBrowser_->show();
    // A failed load is not passed on, so BrowserPending stays as it was until a document has
    // really been shown.
    connect(pageBrowser_, &QWebEngineView::loadFinished, this, [this](bool ok) {
      if (ok) webFormatDocumentComplete();
    });
  }
  return pageBrowser_;
}

// The picture commands and the text tools belong to the JPG view only.
void TfrmMain::btnJPGFormatClick() {
  miPicture->menuAction()->setEnabled(true);
  pmiPicture->menuAction()->setVisible(true);
  // The setting outlives the click: ShowPageImageItem reads it for later pages too. The page is
  // then shown directly, so switching the format does not link related items or change the tab.
  SystemParam.PdfPageImages = 0;
  ShowPageTools();
  ShowJpgPage();
}

void TfrmMain::btnPDFFormatClick() {
  miPicture->menuAction()->setEnabled(false);
  pmiPicture->menuAction()->setVisible(false);
  // The value 1 is what ShowPageImageItem tests for, so the next pages open as PDF as well.
  SystemParam.PdfPageImages = 1;
  ShowPageTools();
  ShowPdfPage();
}

void TfrmMain::ShowKindItem(TArticleState kind) {
  TKindView* view = KindView(kind);
  if (!view) return;
  // The article page opened with no article taken shows the first article of the list.
  if (kind == asArticle && view->ItemNo < 0 && List->ListRows.Kind == asArticle && List->ListRows.Count > 0) {
    // The first row is taken into the view itself, so the rest of the method and later calls see
    // it as the view's own item.
    view->GroupId = List->ListRows.Rows[0].GroupId;
    view->ItemNo = List->ListRows.Rows[0].ItemNo;
  }
  // A negative number means that the view has no item. LinkRelatedItem sets -1 for kinds without a
  // related item, and their pages then keep what they showed.
  if (view->ItemNo < 0) return;
  if (kind != asArticle && !CurrentIndexNode) return;
  if (kind == CurrentKind()) UpdateArticleSteps();
  // The records read below come from the viewer, so the item has to be loaded first.
  TTORVAViewor* viewer = ShowInViewer(kind);
  TakeRelatedItems(kind);
  // CurrentArticle names the article behind whatever is shown: the article itself, or the related
  // one of a picture, table or advert. ShowJpgPage uses it to open a page at that article's area.
  // It is reset first, so an old number does not remain when no record was loaded.
  CurrentArticle = -1;
  if (kind == asArticle) CurrentArticle = view->ItemNo;
  if (const TPictureIndex* picture = viewer->GetPictureIndex(); kind == asPicture && picture)
    CurrentArticle = picture->RelatedArticle;
  if (const TTableIndex* table = viewer->GetTableIndex(); kind == asTable && table)
    CurrentArticle = table->RelatedArticle;
  if (const TAdvertIndex* advert = viewer->GetAdvertIndex(); kind == asAdvert && advert)
    CurrentArticle = advert->RelatedArticle;
  ItemKey = ViewerItemKey(*viewer);
  ItemFileName = ItemKey;
  // The key is built from date, page and number, which pictures or tables of one article may
  // share. The sequence in the suffix keeps their file names apart.
  if (const TPictureIndex* picture = viewer->GetPictureIndex(); kind == asPicture && picture)
    ItemFileName += ElementKeySuffix(kind, picture->Sequence);
  if (const TTableIndex* table = viewer->GetTableIndex(); kind == asTable && table)
    ItemFileName += ElementKeySuffix(kind, table->Sequence);
  MakeKindPageCurrent(kind);
}

// The kind's current item in its viewer, between the rows before and after it in the list.
TTORVAViewor* TfrmMain::ShowInViewer(TArticleState kind) {
  const TKindView* view = KindView(kind);
  TItemRef previous, next;
  // Without the hook both references keep their initial state, and the validity tests below decide
  // whether the viewer gets a neighbour or null.
  if (FindItemSteps) FindItemSteps(kind, previous, next);
  TTORVAViewor* viewer = KindViewer(kind);
  // The neighbours are passed as addresses of local variables, so they can be used only during
  // this call.
  viewer->ShowItem(kind, {view->GroupId, view->ItemNo}, ValidItemRef(&previous) ? &previous : nullptr,
                   ValidItemRef(&next) ? &next : nullptr, view->HitCount, DisplaySearch(kind));
  return viewer;
}

void TfrmMain::MakeKindPageCurrent(TArticleState kind) {
  const TKindView* view = KindView(kind);
  if (view->BrowseMenuItem) view->BrowseMenuItem->setEnabled(false);
  if (!view->Page) return;
  const int index = pcViewer->indexOf(view->Page);
  // The old value is put back instead of false, because tsKindShow may already have set the flag
  // around this call and still needs it.
  const bool wasDisplaying = displaying_;
  displaying_ = true;
  // The tab is made visible before it is made current. The tab handler still runs for this change
  // but opens no item, as displaying_ is set.
  pcViewer->setTabVisible(index, true);
  pcViewer->setCurrentIndex(index);
  displaying_ = wasDisplaying;
}

TSearchList* TfrmMain::DisplaySearch(TArticleState kind) const {
  // Articles are shown with the search of the chosen node, the other kinds with ShownSearchList.
  // The history compares this same pointer, so both must use one rule.
  return kind == asArticle ? NodeSearch(CurrentIndexNode) : const_cast<TSearchList*>(ShownSearchList);
}

// The related items of the shown item, in the order the shown kind hands them on.
void TfrmMain::TakeRelatedItems(TArticleState kind) {
  // The viewer must exist by now, which holds because the callers display their item first.
  TTORVAViewor* viewer = KindView(kind)->Viewer;
  TLinkedItems linked;
  if (const TArticleIndex* article = viewer->GetArticleIndex(); kind == asArticle && article)
    linked = LinkedItemsOf(*article);
  else if (const TPictureIndex* picture = viewer->GetPictureIndex(); kind == asPicture && picture)
    linked = LinkedItemsOf(*picture);
  else if (const TTableIndex* table = viewer->GetTableIndex(); kind == asTable && table)
    linked = LinkedItemsOf(*table);
  else if (const TAdvertIndex* advert = viewer->GetAdvertIndex(); kind == asAdvert && advert)
    linked = LinkedItemsOf(*advert);
  else if (const TFormatIndex* page = viewer->GetFormatIndex(); kind == asFormat && page)
    linked = LinkedItemsOf(*page);
  else
    return;
  // Each related kind gets its own list of linked numbers. When the viewer has no record of the
  // shown kind this loop is not reached and the other views keep their items.
  for (TArticleState related : DisplayFollowOrder(kind)) LinkRelatedItem(kind, related, linked[related]);
}

// A kind whose current item already belongs to the item of the source kind keeps it; otherwise it
// takes the first linked item the reader has, or none.
void TfrmMain::LinkRelatedItem(TArticleState source, TArticleState kind, const TIntegerList& items) {
  TKindView* view = KindView(kind);
  const int32_t groupId = KindView(source)->GroupId;
  // With linked items 12 and 15, a view that stands on 15 in the same group is left alone, so
  // moving between related pages does not lose the place. A view on 40 takes 12.
  if (!view || (view->GroupId == groupId && Contains(items, view->ItemNo))) return;
  TDataServer* reader = !items.empty() && SetCurrentGroup(groupId) ? CurrentDataServer() : nullptr;
  // Only the first linked item is tried. If the reader has no content for it the view is set to
  // -1, even when later items in the list might have some.
  if (!reader || !reader->HasContent(kind, items.front(), false)) {
    view->ItemNo = -1;
    return;
  }
  view->GroupId = groupId;
  view->ItemNo = items.front();
  view->HitCount = NodeHitCount(kind, groupId, view->ItemNo);
}

int32_t TfrmMain::NodeHitCount(TArticleState kind, int32_t groupId, int32_t item) const {
  const TIndexTreeNode* node = CurrentIndexNode;
  // Hit counts exist only for the kind the node's search was made for, and only when it had
  // conditions; in other cases the answer is 0.
  if (!node || !node->Search || node->Search->Kind != kind || node->Search->Conditions.empty() || !node->Items)
    return 0;
  const TItemIndexList& items = *node->Items;
  for (int g = 0; g < items.Count(); ++g) {
    if (items.GroupIds[g] != groupId) continue;
    const TIntegerList& numbers = items.Items[g].Kinds[kind];
    // The binary search relies on the numbers being in ascending order. With numbers 4, 9, 12 and
    // hits 2, 0, 5, item 12 is found at place 2 and gives 5; item 10 lands on 12, differs and
    // gives 0.
    const auto found = std::lower_bound(numbers.begin(), numbers.end(), item);
    if (found == numbers.end() || *found != item) return 0;
    const size_t at = static_cast<size_t>(found - numbers.begin());
    // Hits runs parallel to the numbers but may be shorter, and a place beyond its end counts as
    // no hits.
    return at < items.Items[g].Hits.size() ? items.Items[g].Hits[at] : 0;
  }
  return 0;
}

// ---- After display and the hot zones ----

void TfrmMain::ViewerAfterDisplay(TTORVAViewor& viewer) {
  // The entry is added first, because BuildHistoryMenus at the end builds its menus from the
  // history.
  AddItemHistoryEntry(viewer);
  // Setting 1 goes to the first hit and setting 2 to the last, which is tag 4 of miGotoMatchClick;
  // other values leave the scroll position alone.
  if (SystemParam.LocateMatch == 1) miGotoMatchClick(1);
  if (SystemParam.LocateMatch == 2) miGotoMatchClick(4);
  for (QMenu* menu : {miGotoMatch, pmiGotoMatch}) menu->setEnabled(!viewer.GetMatchPositions().empty());
  PageIndex->BuildPageIndex(&viewer);
  viewer.setFocus();
  BuildHistoryMenus();
}

// The item shown becomes the history's current entry; one read for the first time is appended,
// named by its title or, without one, by its date, page and numbers.
void TfrmMain::AddItemHistoryEntry(TTORVAViewor& viewer) {
  const TItemRef& item = viewer.GetItemRef();
  const TArticleState kind = viewer.ItemKind();
  const TSearchList* search = DisplaySearch(kind);
  for (int index = 0; index < ReadingHistory.Count(); ++index) {
    const TBookMark& entry = ReadingHistory.Items[index];
    if (entry.Kind == kind && entry.GroupId == item.GroupId && entry.ItemNo == item.ItemNumber &&
        entry.SearchList == search) {
      ReadingHistory.CurrentIndex = index;
      return;
    }
  }
  const TGaiYaoSections& values = viewer.GetSummarySections();
  // The field numbers count from 1, so field 13 is read from values[12]. Markup is removed after
  // joining, so the name is plain text.
  auto joined = [&values](int summaryItem) { return StripMarkup(JoinFieldValues(summaryItem, values[summaryItem - 1], nullptr)); };
  TBookMark entry;
  entry.Name = joined(13);
  // The replacement is built only from the fields that have text; the four parts are joined
  // without a separator.
  if (entry.Name.empty()) entry.Name = joined(3) + joined(4) + joined(11) + joined(35);
  entry.Position = -1;
  entry.Kind = kind;
  entry.GroupId = item.GroupId;
  entry.ItemNo = item.ItemNumber;
  entry.SearchList = const_cast<TSearchList*>(search);
  entry.Usage.UseCount = 0;
  TouchUsage(entry.Usage);
  ReadingHistory.Items.push_back(std::move(entry));
  ReadingHistory.CurrentIndex = ReadingHistory.Count() - 1;
}

// Copying and searching for the selection need a selected text.
void TfrmMain::ViewerBlockChanged(TTORVAViewor& viewer) {
  const bool selected = !viewer.SelectedText().empty();
  miBlockCopy->setEnabled(selected);
  Search->miConditions->menuAction()->setEnabled(selected);
  Search->miRapidSearch->setEnabled(selected);
}

void TfrmMain::ViewerNextArticle(TTORVAViewor&) {
  // click() has no effect on a disabled button, so at the last item the end of the list has to
  // stop auto-reading explicitly.
  if (btnNextArticle->isEnabled())
    btnNextArticle->click();
  else
    miStopScrollClick();
}

void TfrmMain::ViewerFocusDblClick(TTORVAViewor& viewer, int zone) {
  const TFocusList& zones = viewer.GetFocusList();
  // The zone number comes from the viewer's event, so it is tested before it is used as an index.
  if (zone < 0 || zone >= static_cast<int>(zones.size())) return;
  // The zone is copied, not referenced, because the branches below may open another item and so
  // replace the viewer's zone list while its fields are still being read.
  const TFocus focus = zones[zone];
  const int32_t groupId = viewer.GetItemRef().GroupId;
  // The branches read pictures, tables and links through CurrentDataServer(), which has to be the
  // one of the viewer's own group.
  if (!SetCurrentGroup(groupId)) return;
  switch (focus.Kind) {
    case 1:
      OpenZoneElement(focus.Number);
      break;
    case 2: {
      const std::vector<TArticleLink>& links = CurrentDataServer()->GetArticleLinks();
      if (focus.Number < 0 || focus.Number >= static_cast<int>(links.size())) return;
      // The link is copied for the same reason as the zone: following it may load other content
      // while its text is still in use.
      const TArticleLink link = links[focus.Number];
      if (link.LinkType == 3) {
        if (OnShowNoteViewer) OnShowNoteViewer(focus.Target, focus.Number);
      } else if (link.LinkType == 4) {
        if (!link.Text.empty() && OnShowHtmlWindow) {
          // The program's ini file gives the base for the window, and an entry that is not there
          // gives an empty text. The second argument joins the zone's target and the link's text
          // with a comma.
          TGbkIniFile ini;
          ini.LoadFromFile(ProgramIniFileName());
          OnShowHtmlWindow(ini.ReadString(Gbk("路径"), Gbk("连接"), ""), focus.Target + "," + link.Text);
        }
      } else {
        FollowArticleLink(link.LinkType, link.LinkKind, link.Target.Offset, link.Text);
      }
      break;
    }
    case 3: {
      for (QAction* item : {miSaveAs, miSetBookmark}) item->setEnabled(true);
      btnSaveAs->setEnabled(true);
      OpenKindItem(asArticle, groupId, focus.Number, NodeHitCount(asArticle, groupId, focus.Number));
      break;
    }
    case 4:
      // Kind 4 zones act as the step buttons: number 1 goes back and 2 goes on. Going through
      // click() means that a disabled button refuses the step here too.
      if (focus.Number == 1) btnPrevArticle->click();
      if (focus.Number == 2) btnNextArticle->click();
      break;
    default:
      break;
  }
}

void TfrmMain::FollowArticleLink(uint8_t linkType, uint8_t linkKind, int32_t number, const std::string& text) {
  // The kind comes out of stored data, so it is checked before it is turned into a TArticleState
  // and used to select a view.
  if (linkKind >= ItemKindCount) return;
  const auto kind = static_cast<TArticleState>(linkKind);
  TTORVAViewor* current = CurrentViewer();
  // The group is read before a view is changed, since the target kind may be the kind now on
  // screen. Without a viewer the view of the current kind supplies it.
  const int32_t groupId = current ? current->GetItemRef().GroupId : KindView(SearchState)->GroupId;
  switch (linkType) {
    case 1:
      KindView(kind)->GroupId = groupId;
      KindView(kind)->ItemNo = number;
      OpenLinkedItem(kind);
      // The anchor is looked up in the catalogue of the item just opened, so opening must come
      // first.
      if (!text.empty()) GoToAnchorPath(kind, text);
      break;
    case 2: {
      std::string path, anchors;
      bool hasAnchor = false;
      SplitLinkTarget(text, path, anchors, hasAnchor);
      KindView(kind)->GroupId = groupId;
      // This kind of link names its target by path, not by number, so the item is looked up first.
      // OpenItemByPath sets ItemNo itself but relies on the group set here.
      OpenItemByPath(path, kind);
      if (hasAnchor) GoToAnchorPath(kind, anchors);
      break;
    }
    case 5:
      // An outside target goes to the desktop's opener as an address, never through a shell.
      if (!text.empty()) QDesktopServices::openUrl(QUrl::fromUserInput(platform::ToQString(text)));
      break;
    default:
      break;
  }
}

void TfrmMain::OpenLinkedItem(TArticleState kind) {
  for (QAction* item : {miSaveAs, miSetBookmark}) item->setEnabled(true);
  btnSaveAs->setEnabled(true);
  TKindView* view = KindView(kind);
  // The view's group and item must have been set by the caller; only the hit count is worked out
  // here, for use in the display that follows.
  view->HitCount = NodeHitCount(kind, view->GroupId, view->ItemNo);
  if (view->ShowItem) view->ShowItem();
}

void TfrmMain::OpenItemByPath(const std::string& path, TArticleState kind) {
  const TLinkPath link = SplitLinkPath(path);
  int32_t item = -1;
  // In the folder "a\" the name is the item number itself, while names in other folders are keys
  // that have to be looked up.
  if (link.Folder == "a\\") {
    // At most nine digits are accepted, so the largest value, 999999999, fits in an int and
    // std::stoi cannot overflow. The test for an empty name is needed as well, because all_of is
    // true for an empty range. Names that fail leave the item at -1.
    if (!link.Name.empty() && link.Name.size() < 10 &&
        std::all_of(link.Name.begin(), link.Name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      item = std::stoi(link.Name);
  } else {
    item = CurrentDataServer() ? FindItemByKey(*CurrentDataServer(), link.Name, kind) : -1;
  }
  if (item < 0) {
    ShowMessageBox(Gbk("数据库中没有该") + ItemKindTable[kind].Name + Gbk("的信息。"), mtError, mbOK);
    return;
  }
  TKindView* view = KindView(kind);
  // The view changes only once a target is found, so a failed link leaves its item number as it
  // was. The group must have been set by the caller.
  view->ItemNo = item;
  OpenLinkedItem(kind);
}

void TfrmMain::GoToAnchorPath(TArticleState kind, const std::string& path) {
  TTORVAViewor* viewer = KindView(kind)->Viewer;
  if (!viewer) return;
  // FindAnchorNode gives a place in the catalogue, which the loop below turns into a scroll
  // position; a negative result leaves the viewer where it is.
  const int node = FindAnchorNode(viewer->Catalogue(), path);
  if (node < 0) return;
  // The catalogue's nodes follow the headings of the content in order.
  int index = 0;
  for (TSectionList* list : viewer->GetContentSections()) {
    if (!list) continue;
    for (TSectionItem& item : *list) {
      const auto* heading = item.Record<TCatalogSection>();
      if (!heading) continue;
      // Only headings are counted, across the borders of the section lists. Node 0 is the first
      // heading and node 2 the third, however many other sections lie between them.
      if (index++ == node) {
        viewer->SetScrollPosition(heading->Top);
        return;
      }
    }
  }
}

void TfrmMain::StartLocalServer(TTORVAViewor&, std::string& localHost) {
  // The server is started by the first caller; later calls just hand back the address already
  // found.
  if (!LocalServer) {
    LocalServer = new TWebServer(this, 80);
    // The dispatcher is set before the server is activated, so a request cannot arrive while there
    // is none.
    LocalServer->SetDispatcher(
        [this](TClientThread*, TWebRequest& request, TWebResponse& response) { ServeLocalRequest(request, response); });
    LocalServer->SetActive(true);
    // Port 80 is only what was asked for. The address uses the port the server reports after
    // activation, so this line must follow SetActive. It ends in a slash, and callers append the
    // bare file name.
    LocalHost = std::string("http://") + LoopbackHost + ":" + std::to_string(LocalServer->Port()) + "/";
  }
  localHost = LocalHost;
}

// Answers the browser from the work folder when a file there fits the name. Otherwise an article
// link opens its article in the window, and other names get a 404.
void TfrmMain::ServeLocalRequest(TWebRequest& request, TWebResponse& response) {
  if (IsPlainFileName(request.Document)) {
    // The parser upper-cases the name; the work folder's files keep the case they were written in.
    const QDir folder(ToQString(SystemParam.WorkDir));
    const QString wanted = ToQString(request.Document);
    for (const QString& name : folder.entryList(QDir::Files)) {
      // The name is matched against the folder's listing, so the path is built from the name found
      // there and not from the request. A request for PAGE.PDF finds a file called page.pdf.
      if (name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
      auto file = std::make_unique<QFile>(folder.filePath(name));
      // A file that cannot be opened ends the search, and the request is then judged by its name
      // like one without a file.
      if (!file->open(QIODevice::ReadOnly)) break;
      response.ContentType = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toStdString();
      // The response takes over the open file, so it stays readable after this method has
      // returned.
      response.SetContentStream(std::move(file));
      return;
    }
  }
  // The browser's own requests (its icon) are no article links: not found, and nothing opens.
  if (!IsArticleLinkName(request.Document)) {
    response.StatusCode = 404;
    return;
  }
  // The request comes from the browser page, so the window is brought to the front before the
  // article opens in it.
  raise();
  activateWindow();
  std::string path = request.Path + request.Document;
  std::replace(path.begin(), path.end(), '/', '\\');
  // The article belongs to the group of the page whose link was followed. OpenItemByPath does not
  // choose a group, so both the view's group and the current one are set before it.
  KindView(asArticle)->GroupId = KindView(asFormat)->GroupId;
  SetCurrentGroup(KindView(asFormat)->GroupId);
  OpenItemByPath(path, asArticle);
}

// ---- Text zoom ----

void TfrmMain::ShowTextScale() {
  edtShowScale->setText(
      ToQString(ScaleEditText(edtShowScale->text().toStdString(), SystemParam.TextScale)));
  // The limits are tested in both directions after each change, so at the largest scale only the
  // enlarging commands go grey and at the smallest only the shrinking ones.
  const bool canEnlarge = !AtTextScaleLimit(SystemParam.TextScale, 1);
  const bool canShrink = !AtTextScaleLimit(SystemParam.TextScale, -1);
  for (QAction* item : {miTextZoomIn, pmiTextZoomIn}) item->setEnabled(canEnlarge);
  btnZoomOut->setEnabled(canEnlarge);
  for (QAction* item : {miTextZoomOut, pmiTextZoomOut}) item->setEnabled(canShrink);
  btnZoomIn->setEnabled(canShrink);
  // The description is laid out again only when its viewer already exists and the node has a
  // description.
  if (descriptionViewer_ && NodeDescribed()) descriptionViewer_->Relayout();
  if (TTORVAViewor* viewer = CurrentViewer()) viewer->Relayout();
}

void TfrmMain::btnZoomInClick() {
  // A step that changes nothing returns false, which saves a new layout at the limit.
  if (StepTextScale(SystemParam.TextScale, 1)) ShowTextScale();
}

void TfrmMain::btnZoomOutClick() {
  if (StepTextScale(SystemParam.TextScale, -1)) ShowTextScale();
}

void TfrmMain::miActualSizeClick() {
  SystemParam.TextScale = 1.0f;
  ShowTextScale();
}

void TfrmMain::edtShowScaleDblClick() {
  int percent = 0;
  if (ParseScalePercent(edtShowScale->text().toStdString(), percent)) {
    // An entry of 150 becomes a scale of 1.5.
    SystemParam.TextScale = percent / 100.0f;
  } else {
    ShowMessageBox(ScaleRangeMessage(), mtError, mbOK);
  }
  // This also runs after a refused entry, so the field goes back to the scale in force.
  ShowTextScale();
}

// ---- Selection ----

void TfrmMain::btnTextSelectClick() {
  miTextSelect->setChecked(true);
  miViewerMove->setChecked(false);
  btnViewerMove->setEnabled(true);
  // The button of the active mode is disabled and the other one enabled, so the two buttons show
  // the mode as the check marks do.
  btnTextSelect->setEnabled(false);
  SystemParam.TextSelectMode = 1;
  // Selecting the whole item is offered only in text mode; btnViewerMoveClick turns it off again.
  miSelectAll->setEnabled(true);
  if (TTORVAViewor* viewer = CurrentViewer(); viewer && ValidItemRef(&viewer->GetItemRef())) {
    // A selection made in the other mode is dropped, but only when the viewer holds an item; an
    // empty viewer has nothing to redraw.
    viewer->SetSelectionRect({});
    viewer->UpdateView(0);
  }
}

void TfrmMain::btnViewerMoveClick() {
  miTextSelect->setChecked(false);
  miViewerMove->setChecked(true);
  btnViewerMove->setEnabled(false);
  btnTextSelect->setEnabled(true);
  SystemParam.TextSelectMode = 0;
  miSelectAll->setEnabled(false);
  if (TTORVAViewor* viewer = CurrentViewer(); viewer && ValidItemRef(&viewer->GetItemRef())) {
    // The selection goes away with text mode, and through it the chance to copy a text that can no
    // longer be marked.
    viewer->SetSelectionRect({});
    viewer->UpdateView(0);
  }
}

void TfrmMain::miSelectAllClick() {
  TTORVAViewor* viewer = CurrentViewer();
  if (!viewer) return;
  // The rectangle runs from the origin to the full content extent, so it covers the parts scrolled
  // out of sight as well.
  viewer->SetSelectionRect({0, 0, viewer->ContentExtent().x(), viewer->ContentExtent().y()});
  viewer->WholeItemSelected = true;
  viewer->UpdateView(4);
}

// The clipboard always gets simplified characters, whichever script is shown.
void TfrmMain::miBlockCopyClick() {
  TTORVAViewor* viewer = CurrentViewer();
  if (!viewer || viewer->SelectedText().empty()) return;
  QApplication::clipboard()->setText(ToQString(TraditionalToSimplified(viewer->SelectedText())));
}

// ---- Going to hits ----

void TfrmMain::miGotoMatchClick(int tag) {
  TTORVAViewor* viewer = CurrentViewer();
  if (!viewer) return;
  const TIntegerList& positions = viewer->GetMatchPositions();
  if (positions.empty()) return;
  // Tags 2 and 3 go from the present scroll position, not from the hit visited last, so they also
  // work after scrolling by hand.
  const int at = viewer->ScrollPosition();
  int target = -1;
  if (tag == 1) target = positions.front();
  if (tag == 4) target = positions.back();
  // The loop keeps the last position before the present one, and tag 3 stops at the first one
  // after it; both need the positions in ascending order. With hits at 100, 400 and 900 and the
  // view at 400, tag 2 goes to 100 and tag 3 to 900.
  if (tag == 2)
    for (int position : positions)
      if (position < at) target = position;
  if (tag == 3)
    for (int position : positions)
      if (position > at) {
        target = position;
        break;
      }
  // The target stays -1 when there is no hit in that direction, and the view then does not move.
  if (target >= 0) viewer->SetScrollPosition(target);
}

// ---- Auto-reading ----

void TfrmMain::miAutoScrollClick(QAction* item) {
  const int tag = item->data().toInt();
  TTORVAViewor* current = CurrentViewer();
  // Scrolling is stopped before the speed changes and started again at the end, so the new step
  // applies from a fresh start.
  if (current) current->SetAutoScroll(false);
  for (QAction* speed : SpeedItem)
    if (speed) speed->setChecked(false);
  // Both menus hold the same speed at tag + 5: tag -4 is item 1 and tag 4 is item 9. SpeedItem
  // also serves elsewhere as the sign that auto-reading is on.
  SpeedItem = {miAutoScroll->actions().at(tag + 5), pmAutoScroll->actions().at(tag + 5)};
  for (QAction* speed : SpeedItem) speed->setChecked(true);
  miAutoScroll->actions().at(kStopItem)->setChecked(false);
  pmAutoScroll->actions().at(kStopItem)->setChecked(false);
  {
    // Moving the slider would raise valueChanged, and tkbAutoScrollChange would call this method
    // again. The blocker ends with this block.
    const QSignalBlocker quiet(tkbAutoScroll);
    tkbAutoScroll->setValue(tag + 5);
  }
  // Each viewer that exists gets the speed, not only the current one; KindViewer passes it to
  // those made later.
  for (TKindView& view : KindViews)
    if (view.Viewer) view.Viewer->SetScrollStep(tag);
  if (current) current->SetAutoScroll(true);
}

void TfrmMain::miStopScrollClick() {
  {
    // Without the blocker, setting the slider to 0 would lead through tkbAutoScrollChange back
    // into this method.
    const QSignalBlocker quiet(tkbAutoScroll);
    tkbAutoScroll->setValue(0);
  }
  if (TTORVAViewor* current = CurrentViewer()) current->SetAutoScroll(false);
  for (QAction* speed : SpeedItem)
    if (speed) speed->setChecked(false);
  // Emptying the pair marks auto-reading as off for btnAutoScrollClick, pcViewerChange and
  // KindViewer. It comes after the loop, which still needs the old items to remove their marks.
  SpeedItem = {};
  miAutoScroll->actions().at(kStopItem)->setChecked(true);
  pmAutoScroll->actions().at(kStopItem)->setChecked(true);
}

void TfrmMain::btnAutoScrollClick() {
  // One button starts and stops. Starting takes item 5, whose tag is 0, the middle of the nine
  // speeds.
  if (SpeedItem[0])
    miStopScrollClick();
  else
    miAutoScrollClick(miAutoScroll->actions().at(5));
}

void TfrmMain::tkbAutoScrollChange() {
  const int position = tkbAutoScroll->value();
  // The slider's value is the menu index itself. The caption loses its "&" marks and then its
  // first character, so "&AFast" would appear as "Fast".
  QString hint = ToQString(Gbk("自动播放：")) +
                 pmAutoScroll->actions().at(position)->text().remove('&').mid(1);
  // Position 0 is the stop item, so the word for speed is added only to the others.
  if (position > 0) hint += ToQString(Gbk("速度"));
  tkbAutoScroll->setToolTip(hint);
  // Position 0 stops and other values start that speed: position 7 has tag 2. Both methods set the
  // slider again with its signals blocked, so the change does not come back here.
  if (position == 0)
    miStopScrollClick();
  else
    miAutoScrollClick(miAutoScroll->actions().at(position));
}
