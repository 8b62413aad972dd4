// The front page: creation, the start-up step, the commands and the end of the program.
#include "app/Splash.h"
#include "app/MovieView.h"

#include "app/ExtraCMD.h"
#include "app/ProductionServices.h"
#include "app/RunModal.h"
#include "app/SearchPanel.h"
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "dataaccess/Catalogue.h"
#include "dataaccess/CataloguePath.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "dataaccess/forms/InitDataForm.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"
#include "production/HelpTopics.h"
#include "render/OutputFiles.h"
#include "render/forms/PictureViewer.h"
#include "render/HelpTopics.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

constexpr char kCommandScheme[] = "fscommand";

QRect ScreenRect(const QWidget* widget) {
  const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

TIndexTreeNode* DateIndex() { return CatalogueTreeOf(DateTreeItem); }


// The view items below parent (none: the top level) filled from node's level when the view has
// none yet.
void FillLevelOnDemand(TArticleState kind, QTreeWidget* tree, QTreeWidgetItem* parent) {
  // Only an empty level is filled; filling one that already has items would show its nodes twice.
  const int present = parent ? parent->childCount() : tree->topLevelItemCount();
  if (present > 0) return;
  TIndexTreeNode* node = parent ? TreeNodeOfItem(parent) : nullptr;
  if (node && node->FirstChild) FillTreeNodes(kind, node->FirstChild, tree, parent, 0);
}

// The view item's siblings at its level, with the catalogue's remaining siblings added first
// when the view has not shown them yet.
QTreeWidgetItem* NextSibling(TArticleState kind, QTreeWidget* tree, QTreeWidgetItem* item) {
  QTreeWidgetItem* parent = item->parent();
  const int index = parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
  const int count = parent ? parent->childCount() : tree->topLevelItemCount();
  // The last item present may be last only because the view has not been given the rest. With
  // three items and index 2, the nodes from node->Next on are added, the level is counted again,
  // and child 3 is returned if there is one now.
  if (index + 1 == count) {
    const TIndexTreeNode* node = TreeNodeOfItem(item);
    if (node && node->Next) FillTreeNodes(kind, node->Next, tree, parent, 0);
  }
  const int after = parent ? parent->childCount() : tree->topLevelItemCount();
  if (index + 1 >= after) return nullptr;
  return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
}

// The view item of a catalogue node, its levels filled on the way down; none when the view does
// not show it.
QTreeWidgetItem* ItemOfNode(TArticleState kind, QTreeWidget* tree, const TIndexTreeNode* node) {
  // The level of the view's first item is the reference for the whole search: the view may begin
  // below the catalogue's root, so the climb has to stop at the nodes that share this item's
  // parent.
  const TIndexTreeNode* top = tree->topLevelItemCount() > 0 ? TreeNodeOfItem(tree->topLevelItem(0)) : nullptr;
  if (!top) return nullptr;
  std::vector<const TIndexTreeNode*> chain;
  for (; node; node = node->Parent) {
    // Inserting at the front turns the climb from node to parent into a list from the outermost
    // level down to the node itself.
    chain.insert(chain.begin(), node);
    if (node->Parent == top->Parent) break;
  }
  // A climb that ran out of parents without reaching the view's top level means the node lies
  // outside what the view shows.
  if (chain.empty() || chain.front()->Parent != top->Parent) return nullptr;
  QTreeWidgetItem* item = nullptr;
  // Each round goes one level deeper: the level below the last match is filled, then its siblings
  // are walked until the wanted node turns up. NextSibling may add items on the way, so the walk
  // also reaches nodes not shown before.
  for (const TIndexTreeNode* wanted : chain) {
    if (item) FillLevelOnDemand(kind, tree, item);
    QTreeWidgetItem* at = item ? (item->childCount() > 0 ? item->child(0) : nullptr) : tree->topLevelItem(0);
    while (at && TreeNodeOfItem(at) != wanted) at = NextSibling(kind, tree, at);
    if (!at) return nullptr;
    item = at;
  }
  return item;
}

}  // namespace

void RegisterFrontPageScheme() {
  QWebEngineUrlScheme scheme(kCommandScheme);
  // Path syntax, since such a link has only a command and its arguments after the colon and no
  // host.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// Works in two steps: the path is resolved on catalogue nodes, then the node found is turned into
// a view item. start changes only on success, so after -1 the caller still holds the item it
// passed in.
int FindStartNode(TArticleState kind, QTreeWidget* tree, QTreeWidgetItem*& start,
                  const std::vector<std::string>& path) {
  if (path.empty() || !start) return -1;
  const bool skipGroupLevel = InstalledGroups.ListGroupNames && GroupIdsInUse().size() == 1;
  const TCataloguePlace place = FindCataloguePath(TreeNodeOfItem(start), path, skipGroupLevel,
                                                  [kind](const TIndexTreeNode* node) { return NodeShownInView(kind, node); });
  QTreeWidgetItem* item = place.Node ? ItemOfNode(kind, tree, place.Node) : nullptr;
  if (!item) return -1;
  start = item;
  return place.Row;
}

// ---- Creation -------------------------------------------------------------------------------------

TfrmSplash::TfrmSplash(std::unique_ptr<TMediaDevice> device, bool loadMovie)
    : QWidget(nullptr, Qt::FramelessWindowHint), mpMediaPlayer(std::move(device)), Music(*mpMediaPlayer) {
  setObjectName(QStringLiteral("frmSplash"));
  setWindowTitle(ToQString(Gbk("岱栎泓卷阅藏系统")));
  setStyleSheet(QStringLiteral("TfrmSplash { background: black; }"));
  setAttribute(Qt::WA_StyledBackground);
  pnlMediaPlayer = new QWidget(this);
  pnlMediaPlayer->setObjectName(QStringLiteral("pnlMediaPlayer"));
  pnlMediaPlayer->setStyleSheet(QStringLiteral("background: black;"));
  pnlMediaPlayer->hide();
  // Lets eventFilter see double clicks on the video panel, which is a plain widget without a
  // handler of its own.
  pnlMediaPlayer->installEventFilter(this);
  tbMediaPlayer = new QSlider(Qt::Horizontal, this);
  tbMediaPlayer->setObjectName(QStringLiteral("tbMediaPlayer"));
  tbMediaPlayer->hide();
  connect(tbMediaPlayer, &QSlider::valueChanged, this, &TfrmSplash::tbMediaPlayerChange);
  tmStartMain.setInterval(100);
  tmStartMain.setSingleShot(true);
  connect(&tmStartMain, &QTimer::timeout, this, &TfrmSplash::tmStartMainTimer);
  tmTrackPlayer.setInterval(1000);
  connect(&tmTrackPlayer, &QTimer::timeout, this, &TfrmSplash::tmTrackPlayerTimer);
  ShowReaderWindow = [](TfrmMain& window) { return runModal(&window); };
  ShowPictureHandler = [](const QImage& picture, const std::string& caption) {
    ShowPictureViewer(0, picture, {}, caption, nullptr);
  };
  SaveParameterFile = [] { SaveConfiguration(ParamFileName); };
  EndEventLoop = [] { QCoreApplication::exit(0); };
  // The tune's name goes to the reading window's status bar. The music can play before that window
  // exists; ShowTuneInStatus then does nothing, and OpenReader shows the name later.
  Music.OnTuneChanged = [this](const std::string& name) { ShowTuneInStatus(name); };
  Music.OnPlayError = [](const std::string& error) { ShowMessageBox(error, mtError, mbOK); };
  FormCreate(loadMovie);
}

TfrmSplash::~TfrmSplash() {
  // Members would otherwise be destroyed in reverse order of declaration, the plug-in before the
  // reading window. The resets turn that round, and the window, whose callbacks capture this, goes
  // while the other members still exist.
  MainWindow.reset();
  commander_.reset();
}

void TfrmSplash::FormCreate(bool loadMovie) {
  setWindowTitle(ToQString(ProductTitle));
  QFile movie(QStringLiteral(":/res/BIN/FACE"));
  // Without the browser or its page MoviePresent stays false, and the start-up step then opens the
  // reader directly.
  if (loadMovie && movie.open(QIODevice::ReadOnly)) {
    swfFace = new QWebEngineView(this);
    swfFace->setObjectName(QStringLiteral("swfFace"));
    swfFace->setContextMenuPolicy(Qt::NoContextMenu);
    auto* page = new TCommandPage(
        [this](const QString& command, const QString& args) { swfFaceFSCommand(command, args); }, this);
    page->setBackgroundColor(Qt::black);
    swfFace->setPage(page);
    // The base address makes relative links in the page resolve inside the same resource folder.
    swfFace->setHtml(QString::fromUtf8(movie.readAll()), QUrl(QStringLiteral("qrc:/res/BIN/")));
    MoviePresent = true;
  }
  HelpDataPresent = ResourceExists("HELP", "CNT");
  LoadConfiguration(ParamFileName);
  commander_ = LoadCommander();
  Tag = 1;
}

void TfrmSplash::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (swfFace) swfFace->setGeometry(rect());
}

void TfrmSplash::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The front page is shown again after each reading, so without the count every return from the
  // reader would run the start-up step anew.
  if (Tag > 0) {
    --Tag;
    tmStartMain.start();
  }
}

// The order matters: the catalogue is loaded first, then checked, where the user may add data, and
// only then is the reading window built on it. With efManyEditions the step ends after the music,
// and the window is made when a reading command first needs it.
void TfrmSplash::tmStartMainTimer() {
  tmStartMain.stop();
  QApplication::setApplicationDisplayName(ToQString(ProductTitle));
  if (EditionFeatures.Contains(efMusic)) prmNextMusic();
  if (EditionFeatures.Contains(efManyEditions)) return;
  RunInitData();
  CheckDataPresent();
  CreateMainWindow();
  // Queued rather than called, so this timer handler has returned before the reader starts its
  // modal run.
  if (!MoviePresent) QTimer::singleShot(0, this, &TfrmSplash::OpenReaderDirectly);
}

void TfrmSplash::CreateMainWindow() {
  MainWindow = std::make_unique<TfrmMain>();
  MainWindow->OnMainShow = [this] { HideFrontPage(); };
}

void TfrmSplash::OpenReaderDirectly() {
  OpenReader(rmRead, QString());
  // Without a front page there is nothing to come back to, so closing the reader ends the program.
  swfFaceExit();
}

void TfrmSplash::HideFrontPage() { hide(); }

bool TfrmSplash::DateIndexHasRoot() { return DateIndex() != nullptr; }

// Returns 1 when the date index has a root, at once or after data was added. Each round that the
// data manager ends with 1 stores the groups, reloads and tests again, so adding nothing usable
// brings the question back. Any other answer ends the loop and is returned.
int TfrmSplash::CheckDataPresent() {
  int answer = 1;
  while (answer == 1 && !DateIndexHasRoot()) {
    if (EditionFeatures.Contains(efData)) {
      answer = ShowMessageBox(Gbk("系统中没有任何可用数据，您现在需要添加系统数据吗？"), mtConfirmation, mbYes | mbNo);
      if (answer != mrYes) break;
      answer = ShowDataManager();
      if (answer == 1) {
        SaveInstalledGroups(ProgramIniFileName());
        RunInitData();
      }
    } else {
      ShowMessageBox(Gbk("系统中没有任何可用数据，请将您要浏览的数据文件复制到系统所在路径。"), mtError, mbOK);
      answer = mrNo;
    }
  }
  return answer;
}

// ---- Reading --------------------------------------------------------------------------------------

void TfrmSplash::UseGroups(const std::vector<int32_t>& groupIds) {
  MainWindow.reset();  // rebuilt on the new catalogue
  // Keeps the InUse flags in the order of InstalledGroups.Items, so the same index restores them
  // below.
  std::vector<uint8_t> saved;
  for (TDataGroupInfo& group : InstalledGroups.Items) {
    saved.push_back(group.InUse);
    group.InUse = 0;
  }
  // An id that matches no installed group is passed over.
  for (int32_t id : groupIds)
    if (const int index = FindGroupById(id); index >= 0) InstalledGroups.Items[index].InUse = 1;
  RunInitData();
  // The named groups gave no catalogue, so the former selection is put back and loaded again
  // before the user is asked about missing data.
  if (!DateIndexHasRoot()) {
    for (size_t i = 0; i < saved.size(); ++i) InstalledGroups.Items[i].InUse = saved[i];
    RunInitData();
    CheckDataPresent();
  }
}

// Each pass parses the arguments, makes sure of a window, picks the kind and the start item, and
// runs the window modally. A result of 1 drops the window and goes round again, so the reader
// reopens at the same place on a new one. Between the steps window.Tag carries the outcome:
// negative means nothing to open by this route, and 1 or more asks step 5 to find a start item.
int TfrmSplash::OpenReader(int mode, const QString& argText) {
  int result = 1;
  while (result == 1) {
    // 1.
    TReadArgs args;
    if (!argText.isEmpty()) {
      args = ParseReadArgs(FromQString(argText));
      if (args.HasGroups) UseGroups(args.GroupIds);
    }
    // 2.
    if (!MainWindow) CreateMainWindow();
    TfrmMain& window = *MainWindow;
    // 3.
    window.Tag = 0;
    TArticleState kind = window.Index->SearchState;
    // A Kind of 255 skips this choice and keeps the window's present kind. A kind without a view,
    // or whose date tree is empty, sets Tag to -1; steps 4 and 5 are then passed over, start stays
    // null and the reader does not open.
    if (args.Kind != 255) {
      TKindView* view = window.KindView(args.Kind);
      if (view && args.Kind < ItemKindCount && view->DateTree->topLevelItemCount() > 0) {
        kind = static_cast<TArticleState>(args.Kind);
        // The kind becomes the window's current kind, its trees the ones shown.
        window.Index->SearchState = kind;
        window.stDateTrees->setCurrentWidget(view->DateTree);
        if (view->ColumnTree) window.stColumnTrees->setCurrentWidget(view->ColumnTree);
      } else {
        window.Tag = -1;
      }
    }
    TKindView& view = *window.KindView(kind);
    QTreeWidget* dates = view.DateTree;
    // 4.
    if (window.Tag >= 0) {
      if (mode == rmSearch) {
        // Cleared before the action runs, so step 5 looks for a start item only if the triggered
        // action has raised Tag again.
        window.Tag = 0;
        window.pmSearch->actions().at(kind)->trigger();
      } else {
        window.Tag = 1;
      }
    }
    // 5.
    QTreeWidgetItem* start = nullptr;
    if (window.Tag >= 1) {
      if (mode == rmSearch && window.Search->tvSearch->topLevelItemCount() > 0) {
        window.Tag = 0;
        start = window.Search->tvSearch->currentItem();
      } else {
        start = dates->topLevelItem(0);
        // FindStartNode moves start to the named item and its list row becomes Tag. With no path,
        // or one that matches nothing, Tag is -1 and the date tree's current item is used instead.
        window.Tag = args.Path.empty() ? -1 : FindStartNode(kind, dates, start, args.Path);
        if (window.Tag < 0 && !dates->currentItem()) {
          QTreeWidgetItem* node = dates->topLevelItem(0);
          // Goes down through first children only, filling each level, until a node has items of
          // this kind. A root whose total is 5 is taken at once; if the total is 0, its first
          // child is tried, and so on. If none qualifies, no item becomes current and the reader
          // is not opened.
          while (node) {
            const TIndexTreeNode* tree = TreeNodeOfItem(node);
            if (tree && tree->Items && tree->Items->Totals[kind] > 0) {
              dates->setCurrentItem(node);
              break;
            }
            FillLevelOnDemand(kind, dates, node);
            node = node->childCount() > 0 ? node->child(0) : nullptr;
          }
        }
        if (window.Tag < 0) start = dates->currentItem();
      }
    }
    // 6.
    result = mrCloseBox;
    if (!start) break;
    QTreeWidget* startTree = start->treeWidget();
    QTreeWidgetItem* selected = startTree->currentItem();
    // Climbs from the current item to see whether it is start or lies below it. If start is a
    // month and a day inside it is selected, the climb meets start and the day stays selected;
    // otherwise start itself is selected.
    while (selected && selected != start) {
      const TIndexTreeNode* node = TreeNodeOfItem(selected);
      if (node && node->Kind == RootNodeKind) break;
      selected = selected->parent();
    }
    if (selected != start) startTree->setCurrentItem(start);
    window.OnNextBackMusic = [this] { prmNextMusic(); };
    window.pcTreeList->setCurrentWidget(mode == rmSearch ? window.Search->tsSearch : window.tsDateList);
    if (args.ListPage && SystemParam.ListStyle == 1)
      window.pcViewer->setCurrentWidget(window.tsListView);
    else
      window.pcViewer->setCurrentWidget(view.Page);
    if (Music.Tag >= 0) ShowTuneInStatus(Music.TuneName());
    result = ShowReaderWindow(window);
    // The program may have been ended while the reader was open; showing the front page then would
    // bring back a closed window.
    if (!exited_) showFullScreen();
    // 7.
    if (result == 1) MainWindow.reset();
  }
  return result;
}

void TfrmSplash::ShowTuneInStatus(const std::string& tuneName) {
  if (!MainWindow) return;
  MainWindow->StatusPanels[3]->setText(
      tuneName.empty() ? QString() : ToQString(Gbk("背景音乐：") + ConvertText(tuneName, csSimplified)));
}

// ---- The other commands ---------------------------------------------------------------------------

void TfrmSplash::swfFaceFSCommand(const QString& command, const QString& args) {
  DispatchFrontPageCommand(*this, command, args);
}

void TfrmSplash::ShowHelp() { ShowHelpTopic(THelpTopic::ProgramStart); }

void TfrmSplash::HandleMusicCommand(const QString& args) { Music.HandleMusicCommand(FromQString(args)); }

void TfrmSplash::HandlePlayCommand(const QString& args) {
  QRect bounds;
  std::string name;
  const int controlWidth = swfFace ? swfFace->width() : width();
  // Arguments that cannot be read return here, before the panel or the stored bounds change.
  if (!ReadPlayArgs(FromQString(args), controlWidth, bounds, name)) return;
  VideoBounds = bounds;
  pnlMediaPlayer->setProperty("Tag", 0);
  pnlMediaPlayer->setGeometry(VideoBounds);
  const std::string file = ProgramDir + MediaFolder + name;
  if (!OutputFileExists(file)) return;
  // Music and video share one device, so the tune has to stop before the video file is opened. A
  // missing file has already returned above and leaves the music playing.
  Music.Silence();
  if (!mpMediaPlayer->Open(file)) return;
  mpMediaPlayer->Seek(0);
  mpMediaPlayer->SetDisplay(pnlMediaPlayer);
  std::string error;
  mpMediaPlayer->Play(error);
  pnlMediaPlayer->show();
  pnlMediaPlayer->raise();
}

void TfrmSplash::HandleMediaCommand(int subcommand) {
  // With no video panel on the screen these commands have nothing to act on; only mdFull goes
  // through.
  if (pnlMediaPlayer->isHidden() && subcommand != mdFull) return;
  switch (subcommand) {
    case mdPause:
      if (VideoPaused) {
        std::string error;
        mpMediaPlayer->Play(error);
        tmTrackPlayer.start();
      } else {
        mpMediaPlayer->Pause();
        tmTrackPlayer.stop();
      }
      VideoPaused = !VideoPaused;
      break;
    case mdStop:
      mpMediaPlayer->Stop();
      tmTrackPlayer.stop();
      break;
    case mdClose:
      mpMediaPlayer->Close();
      mpMediaPlayer->SetDisplay(nullptr);
      tbMediaPlayer->hide();
      pnlMediaPlayer->hide();
      tmTrackPlayer.stop();
      // The video took the device from the music, so closing it starts the music again: the looped
      // tune if one is set, otherwise the next one.
      if (!Music.LoopedTune.empty())
        Music.HandleMusicCommand(Music.LoopedTune);
      else
        prmNextMusic();
      break;
    case mdFull:
      pnlMediaPlayerDblClick();
      break;
  }
}

void TfrmSplash::pnlMediaPlayerDblClick() {
  QRect place;
  // The panel's Tag property is 1 while it fills the screen and 0 while it lies at VideoBounds, so
  // each call switches between the two.
  if (pnlMediaPlayer->property("Tag").toInt() == 1) {
    pnlMediaPlayer->setProperty("Tag", 0);
    place = VideoBounds;
  } else {
    pnlMediaPlayer->setProperty("Tag", 1);
    place = QRect(QPoint(0, 0), ScreenRect(this).size());
  }
  // Leaves room for the slider under the picture. On a screen 1080 high with a slider of 20 the
  // panel covers rows 0 to 1059, and since bottom() is the last row inside, the slider starts at
  // 1060.
  place.setHeight(place.height() - tbMediaPlayer->height());
  pnlMediaPlayer->setGeometry(place);
  tbMediaPlayer->setGeometry(place.left(), place.bottom() + 1, place.width(), tbMediaPlayer->height());
  mpMediaPlayer->SetDisplay(pnlMediaPlayer);
}

void TfrmSplash::tmTrackPlayerTimer() {
  // Setting the value would otherwise raise valueChanged, and tbMediaPlayerChange would seek the
  // video on every tick.
  const QSignalBlocker detached(tbMediaPlayer);
  tbMediaPlayer->setValue(tbMediaPlayer->value() + tmTrackPlayer.interval());
}

void TfrmSplash::tbMediaPlayerChange() {
  tmTrackPlayer.stop();
  mpMediaPlayer->Seek(tbMediaPlayer->value());
  tmTrackPlayerTimer();
  std::string error;
  mpMediaPlayer->Play(error);
  // A video paused before the slider was moved is paused again at its new position, and its
  // tracking timer stays off.
  if (VideoPaused)
    mpMediaPlayer->Pause();
  else
    tmTrackPlayer.start();
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event) {
  // The event is still passed on to the base class, so nothing is swallowed here.
  if (watched == pnlMediaPlayer && event->type() == QEvent::MouseButtonDblClick) pnlMediaPlayerDblClick();
  return QWidget::eventFilter(watched, event);
}

void TfrmSplash::HandleZoomCommand(const QString& args) {
  std::string caption, name;
  ReadZoomArgs(FromQString(args), caption, name);
  const std::string file = ProgramDir + name;
  if (!OutputFileExists(file) || !ShowPictureHandler) return;
  QImage picture(QString::fromStdString(platform::GbkPathToLocal(file)));
  if (!picture.isNull()) ShowPictureHandler(picture, caption);
}

void TfrmSplash::ShowHtml(const QString& args) {
  if (ShowHtmlHandler) ShowHtmlHandler(WebFolder, FromQString(args));
}

void TfrmSplash::RunPluginCommand(const std::string& command, const QString& args) {
  if (!commander_ || !commander_->Object) return;
  TCommander* object = commander_->Object;
  // The pointers are set again before each command, since the plug-in may have been replaced
  // through UseCommander.
  object->FlashMovie = swfFace;
  object->MusicTimer = &Music.tmMediaPlayer;
  object->MediaPlayer = mpMediaPlayer.get();
  // The callback is a plain function pointer and cannot capture this, so the front page travels as
  // OnNextMusicObject and comes back as self.
  object->OnNextMusicCode = [](void* self) { static_cast<TfrmSplash*>(self)->prmNextMusic(); };
  object->OnNextMusicObject = this;
  if (object->Table && object->Table->ExecuteCommand)
    object->Table->ExecuteCommand(object, command.c_str(), reinterpret_cast<const char16_t*>(args.utf16()));
}

void TfrmSplash::UseCommander(std::unique_ptr<TCommanderLibrary> commander) { commander_ = std::move(commander); }

// ---- The end --------------------------------------------------------------------------------------

void TfrmSplash::swfFaceExit() {
  // The flag is set before any clean-up, so a second call, even one caused by the closing itself,
  // returns at once.
  if (exited_) return;
  exited_ = true;
  MainWindow.reset();
  if (commander_) commander_->FreeObject();
  SaveParameterFile();
  if (SystemParam.MusicMode != 0 && !mpMediaPlayer->FileName().empty()) Music.Silence();
  close();
  EndEventLoop();
}
