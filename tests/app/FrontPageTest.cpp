// The front page over the sample archive: where a reading command opens the reading window, the
// search command that finds nothing, the way out, the video panel and the plug-in.
#include "app/ExtraCMD.h"
#include "app/ProductionServices.h"
#include "app/Splash.h"
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"

#include "SampleCatalogue.h"

#include "dataaccess/forms/IndexTreeView.h"
#include "dataaccess/forms/InitDataForm.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLibrary>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <set>

namespace {

using app_test::SampleCatalogue;
using platform::Gbk;
using platform::ToQString;

void UseDefaultFrontPageWords() {
  CommandWords = {"YUEDU", "FIND", "INDEX", "HELP", "QUIT", "PLAY", "ZOOM", "HTML", "MUSIC", "MEDIA"};
  MusicSubcommands = {"ON", "OFF"};
  MediaSubcommands = {"PAUSE", "STOP", "CLOSE", "FULL"};
}

class TQuietDevice : public TMediaDevice {
 public:
  std::vector<std::string> Calls;
  bool Open(const std::string& fileName) override {
    Calls.push_back("open:" + fileName.substr(fileName.rfind('/') + 1));
    file_ = fileName;
    return true;
  }
  bool CanPlay() const override { return !file_.empty(); }
  int64_t Length() const override { return 60000; }
  bool Play(std::string&) override { return Calls.push_back("play"), true; }
  void Pause() override { Calls.push_back("pause"); }
  void Stop() override { Calls.push_back("stop"); }
  void Seek(int64_t) override {}
  void Close() override {
    Calls.push_back("close");
    file_.clear();
  }
  std::string FileName() const override { return file_; }
  void SetDisplay(QWidget*) override {}

 private:
  std::string file_;
};

// What the reading window looked like when the front page showed it.
struct TShowing {
  int32_t Tag = 0;
  std::string Selected;  // path of captions of the date tree's current node, joined by "/"
  int Kind = -1;
  QWidget* Page = nullptr;
  QWidget* TreePage = nullptr;
  QString Status3;
  const TfrmMain* Window = nullptr;
  int ListRows = 0;  // rows of the list once the window is on screen
  int32_t ShownItem = -1;  // the item the kind's page shows then
  std::vector<bool> TabsShown;  // of the reader area, once on screen
  bool TabsSideBySide = false;  // no room left on screen where a hidden tab was
};

bool TabsSideBySide(const QTabWidget& tabs) {
  int next = -1;
  for (int i = 0; i < tabs.count(); ++i) {
    if (!tabs.isTabVisible(i)) continue;
    const QRect rect = tabs.tabBar()->tabRect(i);
    if (next >= 0 && rect.left() != next) return false;
    next = rect.right() + 1;
  }
  return true;
}

std::string CaptionPath(QTreeWidgetItem* item) {
  std::string path;
  for (; item; item = item->parent()) {
    const TIndexTreeNode* node = TreeNodeOfItem(item);
    path = (node ? node->Caption : std::string("?")) + (path.empty() ? "" : "/") + path;
  }
  return path;
}

class FrontPage : public SampleCatalogue {
 protected:
  void SetUp() override {
    SampleCatalogue::SetUp();
    if (IsSkipped()) return;
    UseDefaultFrontPageWords();
    ProgramDir = folder_.Path();
    ParamFileName = folder_.Path() + "TORVA.CFG";
    EditionFeatures.Include(efReturn);
    auto device = std::make_unique<TQuietDevice>();
    device_ = device.get();
    splash_ = std::make_unique<TfrmSplash>(std::move(device), false);
    splash_->EndEventLoop = [this] { ++loopEnds_; };
    splash_->ShowReaderWindow = [this](TfrmMain& window) {
      TShowing showing;
      showing.Tag = window.Tag;
      showing.Kind = window.Index->SearchState;
      showing.Selected = CaptionPath(window.KindView(window.Index->SearchState)->DateTree->currentItem());
      showing.Page = window.pcViewer->currentWidget();
      showing.TreePage = window.pcTreeList->currentWidget();
      showing.Status3 = window.StatusPanels[3]->text();
      showing.Window = &window;
      window.show();  // the list is built where it can be laid out
      showing.ListRows = window.List->ListRows.Count;
      showing.ShownItem = window.KindView(window.Index->SearchState)->ItemNo;
      for (int i = 0; i < window.pcViewer->count(); ++i) showing.TabsShown.push_back(window.pcViewer->isTabVisible(i));
      showing.TabsSideBySide = TabsSideBySide(*window.pcViewer);
      window.hide();
      showings_.push_back(showing);
      return results_.empty() ? 2 : results_.front() == 0 ? 2 : std::exchange(results_.front(), 0);
    };
  }
  void TearDown() override {
    splash_.reset();
    SampleCatalogue::TearDown();
  }

  TMessageRecorder boxes_;
  fixtures::TScratchFolder folder_;
  TQuietDevice* device_ = nullptr;
  std::unique_ptr<TfrmSplash> splash_;
  std::vector<TShowing> showings_;
  std::vector<int> results_;  // the first showing's result when not 0
  int loopEnds_ = 0;
};

struct OpenCase {
  const char* args;
  int32_t tag;
  const char* selected;  // suffix of the current node's caption path
  int kind;
  bool listPage;
};

// The sample's date tree: the group's name, then 2023年, 01月 and the days 01日 to 12日.
const OpenCase kOpenCases[] = {
    {"2023年,01月,02日;0;1", 0, "2023年/01月/02日", asArticle, true},
    // A month holds no items of its own: selecting it hands on to its first day.
    {"2023年,01月;0;0", 0, "2023年/01月/01日", asArticle, false},
    {"2023年,01月,02日,3;0;1", 3, "2023年/01月/02日", asArticle, true},
    {",2023年,,01月,12日;1;1", 0, "2023年/01月/12日", asPicture, true},
    {"2023年,01月,31日;0;1", -1, "", asArticle, true},
    {"1999年,01月;0;1", -1, "", asArticle, true},
    {";1;0", -1, "", asPicture, false},
    {";0;0", -1, "", asArticle, false},
    {";4;0", -1, "", asFormat, false},
};

TEST_F(FrontPage, ReadingCommandOpensTheWindowWhereItsPathLeads) {
  SystemParam.ListStyle = 1;
  for (const OpenCase& c : kOpenCases) {
    showings_.clear();
    splash_->MainWindow.reset();
    EXPECT_EQ(splash_->OpenReader(rmRead, ToQString(Gbk(c.args))), 2) << c.args;
    ASSERT_EQ(showings_.size(), 1u) << c.args;
    const TShowing& showing = showings_[0];
    EXPECT_EQ(showing.Tag, c.tag) << c.args;
    EXPECT_EQ(showing.Kind, c.kind) << c.args;
    const std::string selected = Gbk(c.selected);
    EXPECT_TRUE(showing.Selected.size() >= selected.size() &&
                showing.Selected.compare(showing.Selected.size() - selected.size(), selected.size(), selected) == 0)
        << c.args << ": " << platform::GbkToUtf8(showing.Selected).value_or("?");
    EXPECT_FALSE(showing.Selected.empty()) << c.args;  // a failed path still opens on a node with items
    TfrmMain& window = *splash_->MainWindow;
    EXPECT_EQ(showing.Page, c.listPage ? window.tsListView : window.KindView(c.kind)->Page) << c.args;
    EXPECT_EQ(showing.TreePage, window.tsDateList) << c.args;
    EXPECT_GT(showing.ListRows, 0) << c.args << ": the list of the node shown";
    // A kind's page opened without a row to read shows the first item of the list, not a blank pane.
    if (!c.listPage) {
      EXPECT_GE(showing.ShownItem, 0) << c.args;
    }
  }
}

// Back on the front page, another kind's button hides tabs of the window while it is away.
TEST_F(FrontPage, TabsHiddenWhileTheWindowWasAwayLeaveNoGap) {
  SystemParam.ListStyle = 1;
  for (const char* args : {";0;0", ";1;0"}) EXPECT_EQ(splash_->OpenReader(rmRead, ToQString(Gbk(args))), 2) << args;
  ASSERT_EQ(showings_.size(), 2u);
  EXPECT_NE(showings_[0].TabsShown, showings_[1].TabsShown) << "the second showing hides a tab";
  for (const TShowing& showing : showings_) EXPECT_TRUE(showing.TabsSideBySide) << showing.Kind;
}

TEST_F(FrontPage, SearchThatFindsNothingNeverShowsTheReadingWindow) {
  // The search form opens each time; the user abandons it.
  QTimer abandon;
  QObject::connect(&abandon, &QTimer::timeout, [] {
    if (auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget())) form->reject();
  });
  abandon.start(20);
  EXPECT_EQ(splash_->OpenReader(rmSearch, QString()), 2);
  // A search that runs and finds nothing leaves the window's Tag below 1 as well.
  splash_->MainWindow.reset();
  splash_->OpenReader(rmSearch, QString());  // creates the window again
  TfrmMain& window = *splash_->MainWindow;
  QObject::connect(window.pmSearch->actions().at(asArticle), &QAction::triggered, &window,
                   [&window] { window.Tag = -1; });
  EXPECT_EQ(splash_->OpenReader(rmSearch, QString()), 2);
  EXPECT_TRUE(showings_.empty());
}

TEST_F(FrontPage, ResultOneOpensAFreshWindow) {
  results_ = {1};
  EXPECT_EQ(splash_->OpenReader(rmRead, ToQString(Gbk("2023年,01月;0;1"))), 2);
  ASSERT_EQ(showings_.size(), 2u);
  EXPECT_EQ(showings_[1].Window, splash_->MainWindow.get());
  EXPECT_EQ(showings_[1].Selected, showings_[0].Selected);
}

TEST_F(FrontPage, GroupListOfTheCommandWithNoDataRestoresTheGroups) {
  const int32_t id = InstalledGroups.Items[0].Header.GroupId;
  EXPECT_EQ(splash_->OpenReader(rmRead, ToQString(Gbk(";;;" + std::to_string(id + 1)))), 2);
  EXPECT_EQ(InstalledGroups.Items[0].InUse, 1);
  ASSERT_EQ(showings_.size(), 1u);
  EXPECT_FALSE(showings_[0].Selected.empty());
}

TEST_F(FrontPage, StatusLineNamesTheBackgroundTune) {
  folder_.Write("t0.wav", "RIFF");
  ProgramDir = folder_.Path();
  MusicFolder.clear();
  MusicList = {Gbk("春江花月夜=t0.wav")};
  SystemParam.MusicMode = 2;
  splash_->prmNextMusic();
  splash_->OpenReader(rmRead, QString());
  ASSERT_EQ(showings_.size(), 1u);
  EXPECT_EQ(showings_[0].Status3, QString::fromUtf8("背景音乐：春江花月夜"));
  MusicList.clear();
  SystemParam.MusicMode = 0;
}

TEST_F(FrontPage, QuitWritesTheParameterFileExactlyOnce) {
  int writes = 0;
  const auto save = splash_->SaveParameterFile;
  splash_->SaveParameterFile = [&writes, save] {
    ++writes;
    save();
  };
  splash_->OpenReader(rmRead, QString());  // a reading window that quitting frees
  splash_->swfFaceFSCommand(QStringLiteral("quit"), QString());
  splash_->swfFaceFSCommand(QStringLiteral("QUIT"), QString());
  splash_->swfFaceExit();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(loopEnds_, 1);
  EXPECT_TRUE(splash_->Exited());
  EXPECT_EQ(splash_->MainWindow, nullptr);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(platform::GbkPathToLocal(ParamFileName))));
}

// ZOOM shows a picture of the program's folder in the picture viewer, captioned as the link says;
// a file that is not there or not a picture shows nothing.
TEST_F(FrontPage, ZoomShowsAPictureOfTheProgramFolder) {
  ProgramDir = folder_.Path();
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(folder_.Path() + "mark.png")));
  folder_.Write("broken.png", "not a picture");
  std::vector<std::pair<QSize, std::string>> shown;
  splash_->ShowPictureHandler = [&shown](const QImage& image, const std::string& caption) {
    shown.emplace_back(image.size(), caption);
  };
  splash_->swfFaceFSCommand(QStringLiteral("ZOOM"), QString::fromUtf8("标志,mark.png"));
  splash_->swfFaceFSCommand(QStringLiteral("zoom"), QStringLiteral("missing.png"));
  splash_->swfFaceFSCommand(QStringLiteral("ZOOM"), QStringLiteral("broken.png"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, QSize(40, 30));
  EXPECT_EQ(shown[0].second, Gbk("标志"));
}

TEST_F(FrontPage, ReadingWithoutReturnEndsTheProgramAfterTheWindowCloses) {
  EditionFeatures.Exclude(efReturn);
  int writes = 0;
  splash_->SaveParameterFile = [&writes] { ++writes; };
  splash_->swfFaceFSCommand(QStringLiteral("yuedu"), QString());
  EXPECT_EQ(showings_.size(), 1u);
  EXPECT_EQ(writes, 1);
}

TEST_F(FrontPage, VideoIsPlacedScaledGoesFullScreenAndClosingResumesTheMusic) {
  ProgramDir = folder_.Path();
  MediaFolder.clear();
  MusicFolder.clear();
  folder_.Write("v.webm", "video");
  folder_.Write("t0.wav", "RIFF");
  MusicList = {"one=t0.wav"};
  SystemParam.MusicMode = 2;
  splash_->resize(1500, 1000);
  splash_->swfFaceFSCommand(QStringLiteral("MEDIA"), QStringLiteral("close"));  // no video: nothing
  EXPECT_TRUE(device_->Calls.empty());
  splash_->swfFaceFSCommand(QStringLiteral("PLAY"), QStringLiteral("1000,1,3,5,7,v.webm"));
  EXPECT_EQ(splash_->VideoBounds, QRect(2, 4, 8, 10));
  EXPECT_FALSE(splash_->pnlMediaPlayer->isHidden());
  EXPECT_EQ(device_->Calls.back(), "play");
  splash_->swfFaceFSCommand(QStringLiteral("media"), QStringLiteral("full"));
  EXPECT_EQ(splash_->pnlMediaPlayer->x(), 0);
  EXPECT_GT(splash_->pnlMediaPlayer->width(), 8);
  splash_->swfFaceFSCommand(QStringLiteral("media"), QStringLiteral("FULL"));
  EXPECT_EQ(splash_->pnlMediaPlayer->geometry().topLeft(), QPoint(2, 4));
  splash_->swfFaceFSCommand(QStringLiteral("media"), QStringLiteral("pause"));
  EXPECT_TRUE(splash_->VideoPaused);
  device_->Calls.clear();
  splash_->swfFaceFSCommand(QStringLiteral("media"), QStringLiteral("close"));
  EXPECT_TRUE(splash_->pnlMediaPlayer->isHidden());
  EXPECT_EQ(device_->Calls, (std::vector<std::string>{"close", "open:t0.wav", "play"}));
  EXPECT_EQ(splash_->Music.Tag, 0);
  MusicList.clear();
  SystemParam.MusicMode = 0;
}

TEST_F(FrontPage, UnknownCommandReachesThePlugInWithItsFieldsFilled) {
  std::unique_ptr<TCommanderLibrary> library = LoadCommanderFrom(TORVA_TEST_COMMANDER);
  ASSERT_TRUE(library && library->Object);
  using TLastCall = int (*)(TCommander*, const char**, const char16_t**, int*);
  auto lastCall = reinterpret_cast<TLastCall>(library->Library->resolve("TestCommanderLastCall"));
  ASSERT_TRUE(lastCall);
  TCommander* object = library->Object;
  splash_->UseCommander(std::move(library));
  splash_->swfFaceFSCommand(QStringLiteral("goto"), QString::fromUtf8("第3版"));
  const char* command = nullptr;
  const char16_t* args = nullptr;
  int filled = 0;
  EXPECT_EQ(lastCall(object, &command, &args, &filled), 1);
  EXPECT_STREQ(command, "GOTO");
  EXPECT_EQ(QString::fromUtf16(args), QString::fromUtf8("第3版"));
  EXPECT_EQ(filled, 1);
  splash_->swfFaceFSCommand(QStringLiteral("yuedu"), QString());  // the table's own: not the plug-in
  EXPECT_EQ(lastCall(object, &command, &args, &filled), 1);
}

struct TNoDataCase {
  const char* name;
  int question;       // the answer to the question
  int managerResult;  // 0: the manager is not opened
  int result;
};

// With no data the start asks whether to add some and opens the data manager on Yes; only a change
// there (1) saves the list of groups and builds the catalogue, after which data is present.
TEST_F(FrontPage, WithoutDataTheStartOpensTheDataManager) {
  EditionFeatures.Include(efData);
  const TDataGroupList installed = InstalledGroups;
  const TProductionServices services = ProductionServices();
  const TNoDataCase cases[] = {
      {"not now", mrNo, 0, mrNo}, {"manager cancelled", mrYes, 2, 2}, {"a group added", mrYes, 1, 1}};
  for (const auto& c : cases) {
    InstalledGroups.Items.clear();
    RunInitData();
    ASSERT_FALSE(splash_->DateIndexHasRoot()) << c.name;
    QFile::remove(QString::fromStdString(ProgramIniFileName()));
    int opened = 0;
    ProductionServices().ShowDataManager = [&] {
      ++opened;
      if (c.managerResult == 1) InstalledGroups = installed;
      return c.managerResult;
    };
    TMessageRecorder boxes;
    boxes.Answers = {c.question};
    EXPECT_EQ(splash_->CheckDataPresent(), c.result) << c.name;
    ASSERT_EQ(boxes.Boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("系统中没有任何可用数据，您现在需要添加系统数据吗？")) << c.name;
    EXPECT_EQ(opened, c.managerResult ? 1 : 0) << c.name;
    EXPECT_EQ(QFile::exists(QString::fromStdString(ProgramIniFileName())), c.result == 1) << c.name;
    EXPECT_EQ(splash_->DateIndexHasRoot(), c.result == 1) << c.name;
  }
  ProductionServices() = services;
}

}  // namespace
