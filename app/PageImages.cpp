// The page images of the reader: the JPG and PDF views of a page, the local server that answers the
// page browser, the articles of a page or a thumbnail in their menus and going to a page by its
// number.

#include "app/PageImages.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/PageIndex.h"
#include "app/ReaderPages.h"
#include "app/ReaderRules.h"
#include "app/UnitMain.h"
#include "app/UrlCache.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/ItemKeys.h"
#include "dataaccess/MarkupText.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/SummaryItems.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/Viewor.h"
#include "webout/WebServer.h"
#include "webout/forms/SelectFormatForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeDatabase>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

using platform::Gbk;
using platform::ToQString;

namespace {

// The browser page of the page PDFs: an address without a file extension, or a .txt one, is an
// article link into the program and is not navigated.
class TPageImagePage : public QWebEnginePage {
 public:
  TPageImagePage(QObject* owner, std::function<void(const std::string&)> openLink)
      : QWebEnginePage(owner), openLink_(std::move(openLink)) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    // Only web addresses can be links into the program; the viewer's own pages and files pass.
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return true;
    const QString path = url.path();
    if (!IsArticleLinkName(path.toStdString())) return true;
    std::string link = path.toLower().toStdString();
    std::replace(link.begin(), link.end(), '/', '\\');
    openLink_(link);
    return false;
  }

  // A link that asks for a window of its own is judged like any other, in a page that lives only
  // for that one request.
  QWebEnginePage* createWindow(WebWindowType) override {
    auto* once = new TPageImagePage(this, openLink_);
    connect(once, &QWebEnginePage::urlChanged, once, &QObject::deleteLater);
    return once;
  }

 private:
  std::function<void(const std::string&)> openLink_;
};

constexpr size_t kMenuCaptionLength = 100;

// Ctrl+Shift(+Alt) with "0".."9", then "A", "B", ... for the n-th item of an articles menu.
QKeySequence ArticleShortcut(int n, bool withAlt) {
  const int key = n < 10 ? Qt::Key_0 + n : Qt::Key_A + (n - 10);
  Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::ShiftModifier;
  if (withAlt) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

}  // namespace

TPageImages::TPageImages(TfrmMain& window) : QObject(&window), Window(window) {}

void TPageImages::ShowPageImageItem() {
  TKindView* view = Window.KindView(asFormat);
  if (!view) return;
  Window.Reader->TakeFirstListedItem(asFormat);
  if (view->ItemNo < 0) return;
  Window.Reader->ListShownKind(asFormat);
  if (Window.Index->CurrentKind() == asFormat) Window.Index->UpdateArticleSteps();
  if (SystemParam.PdfPageImages == 1)
    ShowPdfPage();
  else
    ShowJpgPage();
  ShowPageTexts();
  Window.Reader->TakeRelatedItems(asFormat);
  Window.Reader->MakeKindPageCurrent(asFormat);
  // The history names the page by the status line.
  Window.Reader->ShowDisplayedStatus(asFormat);
  AddPageImageHistoryEntry();
  Window.Index->BuildHistoryMenus();
}

// The page shown becomes the history's current entry; a page read for the first time is appended at
// its top, named by what the status bar says of it.
void TPageImages::AddPageImageHistoryEntry() {
  const TKindView* view = Window.KindView(asFormat);
  for (int index = 0; index < ReadingHistory.Count(); ++index) {
    const TBookMark& entry = ReadingHistory.Items[index];
    if (entry.Kind == asFormat && entry.GroupId == view->GroupId && entry.ItemNo == view->ItemNo &&
        entry.SearchList == Window.Index->ShownSearchList) {
      ReadingHistory.CurrentIndex = index;
      return;
    }
  }
  TBookMark entry;
  entry.Position = 0;
  entry.Usage.UseCount = 0;
  TouchUsage(entry.Usage);
  entry.Name = platform::FromQString(Window.StatusPanels[2]->text());
  entry.SearchList = const_cast<TSearchList*>(Window.Index->ShownSearchList);
  entry.Kind = asFormat;
  entry.GroupId = view->GroupId;
  entry.ItemNo = view->ItemNo;
  ReadingHistory.Items.push_back(std::move(entry));
  ReadingHistory.CurrentIndex = ReadingHistory.Count() - 1;
}

void TPageImages::ShowJpgPage() {
  Window.webFormat->hide();
  Window.btnPDFFormat->setEnabled(true);
  Window.btnJPGFormat->setEnabled(false);
  TTORVAViewor* viewer = Window.Reader->KindViewer(asFormat);
  viewer->show();
  Window.Reader->ShowInViewer(asFormat);
  // The page opens at the area of the article being read.
  const TFormatIndex* page = viewer->GetFormatIndex();
  if (page && Window.Reader->CurrentArticle >= 0 && page->PdfHeight > 0 && page->PictureWidth > 0 && page->PictureHeight > 0 &&
      page->PdfWidth > 0) {
    for (const TArticleRect& area : page->Areas)
      if (area.ArticleNo == Window.Reader->CurrentArticle) {
        viewer->SetScrollPosition(static_cast<int>(std::lround(double(viewer->ContentExtent().x()) / page->PictureWidth *
                                                               area.Top * (double(page->PictureHeight) / page->PdfHeight))));
        break;
      }
  }
  if (page && SetCurrentGroup(Window.KindView(asFormat)->GroupId)) Window.ItemFileName = PageImageFileName(*CurrentDataServer(), *page);
}

// The page's PDF goes into the work folder and the browser shows it; its article links lead back
// through the local server, so they must name the port the server found. The page-image viewer
// only holds the page's record meanwhile: it lays nothing out.
void TPageImages::ShowPdfPage() {
  TKindView* view = Window.KindView(asFormat);
  TTORVAViewor* viewer = Window.Reader->KindViewer(asFormat);
  viewer->LoadItem(asFormat, {view->GroupId, view->ItemNo}, const_cast<TSearchList*>(Window.Index->ShownSearchList));
  viewer->hide();
  Window.webFormat->show();
  Window.btnJPGFormat->setEnabled(true);
  Window.btnPDFFormat->setEnabled(false);
  std::string name;
  if (SetCurrentGroup(view->GroupId))
    if (const TFormatIndex* page = Window.Reader->KindViewer(asFormat)->GetFormatIndex())
      CurrentDataServer()->ExportFormatFile(view->ItemNo, const_cast<TSearchList*>(Window.Index->ShownSearchList),
                                            PageImageFileName(*CurrentDataServer(), *page), name);
  if (name.empty()) {
    ShowMessageBox(Gbk("系统没有读取到PDF版式数据，无法浏览PDF版图。"), mtError, mbOK);
  } else {
    Window.ItemFileName = name;
    ShowPdfFile(name);
  }
  Window.PageIndex->BuildPageIndex(viewer);
  PageBrowser()->setFocus();
}

void TPageImages::ShowPdfFile(const std::string& name) {
  ClearUrlCache();
  TTORVAViewor* viewer = Window.Reader->KindViewer(asFormat);
  std::string host;
  StartLocalServer(*viewer, host);
  const QString file = ToQString(SystemParam.WorkDir + name + ".PDF");
  if (LocalServer->Port() != 80) {
    QFile pdf(file);
    if (pdf.open(QIODevice::ReadOnly)) {
      std::string bytes = pdf.readAll().toStdString();
      pdf.close();
      const auto findArticle = [](const std::string& key) {
        TDataServer* reader = CurrentDataServer();
        return reader ? FindItemByKey(*reader, key, asArticle) : -1;
      };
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

void TPageImages::webFormatDocumentComplete() {
  const bool again = BrowserPending && SystemParam.HighlightStyle != 0 &&
                     QFileInfo::exists(ToQString(SystemParam.WorkDir + Window.ItemFileName + ".XML"));
  BrowserPending = false;
  if (again) ShowPdfPage();
}

QWebEngineView* TPageImages::PageBrowser() {
  if (!pageBrowser_) {
    pageBrowser_ = new QWebEngineView(Window.webFormat);
    pageBrowser_->setPage(new TPageImagePage(pageBrowser_, [this](const std::string& link) {
      Window.Reader->OpenItemByPath(link, asArticle, Window.KindView(asFormat)->GroupId);
    }));
    // The PDF viewer is a plug-in of the page: its settings, not those of the view's first page.
    pageBrowser_->page()->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    pageBrowser_->page()->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    if (!Window.webFormat->layout()) {
      auto* fill = new QVBoxLayout(Window.webFormat);
      fill->setContentsMargins(0, 0, 0, 0);
    }
    Window.webFormat->layout()->addWidget(pageBrowser_);
    // Made after its host was shown: it shows only when told.
    pageBrowser_->show();
    connect(pageBrowser_, &QWebEngineView::loadFinished, this, [this](bool ok) {
      if (ok) webFormatDocumentComplete();
    });
  }
  return pageBrowser_;
}

// The picture commands and the text tools belong to the JPG view only.
void TPageImages::btnJPGFormatClick() {
  Window.miPicture->menuAction()->setEnabled(true);
  Window.pmiPicture->menuAction()->setVisible(true);
  SystemParam.PdfPageImages = 0;
  Window.ShowPageTools();
  ShowJpgPage();
}

void TPageImages::btnPDFFormatClick() {
  Window.miPicture->menuAction()->setEnabled(false);
  Window.pmiPicture->menuAction()->setVisible(false);
  SystemParam.PdfPageImages = 1;
  Window.ShowPageTools();
  ShowPdfPage();
}

void TPageImages::StartLocalServer(TTORVAViewor&, std::string& localHost) {
  if (!LocalServer) {
    LocalServer = new TWebServer(this, 80);
    LocalServer->SetDispatcher(
        [this](TClientThread*, TWebRequest& request, TWebResponse& response) { ServeLocalRequest(request, response); });
    LocalServer->SetActive(true);
    LocalHost = std::string("http://") + LoopbackHost + ":" + std::to_string(LocalServer->Port()) + "/";
  }
  localHost = LocalHost;
}

void TPageImages::ServeLocalRequest(TWebRequest& request, TWebResponse& response) {
  if (IsPlainFileName(request.Document)) {
    // The parser upper-cases the name; the work folder's files keep the case they were written in.
    const QDir folder(ToQString(SystemParam.WorkDir));
    const QString wanted = ToQString(request.Document);
    for (const QString& name : folder.entryList(QDir::Files)) {
      if (name.compare(wanted, Qt::CaseInsensitive) != 0) continue;
      auto file = std::make_unique<QFile>(folder.filePath(name));
      if (!file->open(QIODevice::ReadOnly)) break;
      response.ContentType = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toStdString();
      response.SetContentStream(std::move(file));
      return;
    }
  }
  // The browser's own requests (its icon) are no article links: not found, and nothing opens.
  if (!IsArticleLinkName(request.Document)) {
    response.StatusCode = 404;
    return;
  }
  Window.raise();
  Window.activateWindow();
  std::string path = request.Path + request.Document;
  std::replace(path.begin(), path.end(), '/', '\\');
  Window.Reader->OpenItemByPath(path, asArticle, Window.KindView(asFormat)->GroupId);
}

void TPageImages::ArticlesInPageMenu(const TIntegerList& articles) {
  FillArticlesMenu(Window.pmArticles, articles, true);
  Window.btnArticles->setEnabled(!Window.pmArticles->actions().isEmpty());
}

// One item per article of the current group whose fields load, captioned by its title; the page's
// menu gives the title as hint too and its short cuts take Alt as well.
void TPageImages::FillArticlesMenu(QMenu* menu, const TIntegerList& articles, bool pageMenu) {
  menu->clear();
  TDataServer* reader = CurrentDataServer();
  for (int32_t article : articles) {
    TGaiYaoSections texts;
    if (!reader || !reader->LoadArticleFields(article, nullptr, &texts)) continue;
    const std::string title = StripMarkup(JoinFieldValues(gyBiaoTi, texts[gyBiaoTi - 1], nullptr));
    auto* item = new QAction(ShownInScript(TruncateText(title, kMenuCaptionLength, "...")), menu);
    item->setData(article);
    if (pageMenu) item->setStatusTip(ShownInScript(title));
    item->setShortcut(ArticleShortcut(static_cast<int>(menu->actions().size()), pageMenu));
    connect(item, &QAction::triggered, this, [this, item] { miThumbnailArticleClick(item); });
    menu->addAction(item);
  }
}

// The thumbnail grid's popup: the articles of the picture, table or page under the mouse.
void TPageImages::pmThumbnailPopup() {
  Window.pmThumbnail->clear();
  const int row = Window.List->ListModel->Geometry().CellToRow(Window.List->ClickedCol, Window.List->ClickedRow);
  if (!Window.List->ValidRow(row) || !SetCurrentGroup(Window.List->ListRows.Rows[row].GroupId)) return;
  TDataServer* reader = CurrentDataServer();
  const int32_t item = Window.List->ListRows.Rows[row].ItemNo;
  TIntegerList articles;
  if (Window.List->ListRows.Kind == asPicture) {
    TPictureIndex record;
    if (reader->LoadPictureFields(item, &record, nullptr, nullptr)) articles = LinkedItemsOf(record)[asArticle];
  } else if (Window.List->ListRows.Kind == asTable) {
    TTableIndex record;
    if (reader->LoadTableFields(item, &record, nullptr, nullptr)) articles = LinkedItemsOf(record)[asArticle];
  } else if (Window.List->ListRows.Kind == asFormat) {
    TFormatIndex record;
    if (reader->LoadFormatFields(item, &record, nullptr)) articles = record.RelatedArticles;
  }
  FillArticlesMenu(Window.pmThumbnail, articles, false);
}

void TPageImages::miThumbnailArticleClick(QAction* item) {
  const int32_t group = Window.KindView(Window.Index->CurrentKind())->GroupId;
  const int32_t article = item->data().toInt();
  Window.Reader->OpenKindItem(asArticle, group, article, Window.Reader->NodeHitCount(asArticle, group, article));
}

// The texts of the page tools for the page shown.
void TPageImages::ShowPageTexts() {
  TKindView* view = Window.KindView(asFormat);
  const TFormatIndex* page = view->Viewer ? view->Viewer->GetFormatIndex() : nullptr;
  if (!page || !SetCurrentGroup(view->GroupId)) return;
  TDataServer* reader = CurrentDataServer();
  Window.lblGotoPage->setText(ShownInScript(Gbk("第        ") + ItemKindTable[asFormat].Measure));
  ArticlesInPageMenu(page->RelatedArticles);
  const QString hint = ShownInScript(Gbk("转到指定的") + StripMarkup(SummaryItemCaption(gyBanHao, asFormat)));
  Window.edtGotoPage->setToolTip(hint);
  Window.lblGotoPage->setToolTip(hint);
  Window.edtGotoPage->setText(page->BanHao.empty() ? QString() : ToQString(reader->NumberToKey(page->BanHao.front())));
  Window.ShowPageTools();  // the label's new text takes its own width
}

void TPageImages::edtGotoPageDblClick() {
  const std::string typed = platform::FromQString(Window.edtGotoPage->text());
  int position = 1;
  const TKeyParser parse = GetKeyParser(gyBanHao);
  const int32_t number = parse ? parse(typed, position) : 0;
  std::vector<std::string> texts;
  std::vector<int> rows;
  int current = -1;
  const TKindView* view = Window.KindView(asFormat);
  if (number > 0 && Window.List->ListRows.Kind == asFormat) {
    for (int row = 0; row < Window.List->ListRows.Count; ++row) {
      const TRowInformation& information = Window.List->ListRows.Rows[row];
      const TIntegerList* numbered = NumberedItems(gyBanHao, number, information.GroupId, asFormat);
      if (!numbered || std::find(numbered->begin(), numbered->end(), information.ItemNo) == numbered->end()) continue;
      TFormatIndex page;
      if (!SetCurrentGroup(information.GroupId) ||
          !CurrentDataServer()->LoadFormatFields(information.ItemNo, &page, nullptr))
        continue;
      if (information.GroupId == view->GroupId && information.ItemNo == view->ItemNo) current = static_cast<int>(rows.size());
      texts.push_back(CurrentDataServer()->FormatDate(page.RiQi) + CurrentDataServer()->GetListValueName(gyBanHao, number));
      rows.push_back(row);
    }
  }
  if (rows.empty()) {
    ShowMessageBox(Gbk("在当前目录中没有找到") + StripMarkup(SummaryItemCaption(gyBanHao, asFormat)) + Gbk("为") +
                       typed + Gbk("的版图。"),
                   mtError, mbOK);
    return;
  }
  int chosen = 0;
  if (rows.size() > 1) {
    chosen = OnSelectPageImage ? OnSelectPageImage(texts, current) : SelectPageImage(texts, current);
  }
  if (chosen < 0 || chosen >= static_cast<int>(rows.size()) || chosen == current) return;
  const TRowInformation& information = Window.List->ListRows.Rows[rows[chosen]];
  TKindView* pageView = Window.KindView(asFormat);
  pageView->GroupId = information.GroupId;
  pageView->ItemNo = information.ItemNo;
  ShowPageImageItem();
}

// The browser's PDF viewer takes no calls from the program, and reads the place in an address only
// when it opens a document: the page comes again from the local server, with the place after it.
void TPageImages::LocateArticleInPDFormat() {
  const TTORVAViewor* viewer = Window.KindView(asFormat)->Viewer;
  const TFormatIndex* page = viewer ? viewer->GetFormatIndex() : nullptr;
  if (!pageBrowser_ || !page || pageBrowser_->url().isEmpty() || Window.ItemFileName.empty()) return;
  const std::string fragment = PdfLocationFragment(*page, Window.Reader->CurrentArticle, Window.Reader->ItemKey);
  if (fragment.empty()) return;
  std::string host;
  StartLocalServer(*Window.Reader->KindViewer(asFormat), host);
  pageBrowser_->load(QUrl(ToQString(host + Window.ItemFileName + ".pdf#" + fragment)));
}
