#pragma once
// The front page: the program's first window, full-screen, frameless and black, showing the
// edition's front page (resource "FACE" of type "BIN", an HTML page) in the browser control. Its
// buttons are links "fscommand:COMMAND?ARGS"; the page hands each to the dispatcher
// (SplashCommands.h) once the browser's navigation callback has returned, since a reading command
// runs the reading window modally. The front page plays the background music and the edition's
// videos, opens the reading window at the place a command names and brings the program to its end.
// It is hidden while the reading window is shown and comes back when that closes.

#include "app/MediaDevice.h"
#include "app/SplashCommands.h"
#include "app/SplashMusic.h"
#include "foundation/StructureTables.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QImage;
class QSlider;
class QTreeWidget;
class QTreeWidgetItem;
class QWebEngineView;
class TfrmMain;
struct TCommanderLibrary;

// The scheme of the front page's commands. Registered before the application object exists.
void RegisterFrontPageScheme();

class TfrmSplash : public QWidget, public TFrontPageActions {
  Q_OBJECT

 public:
  // device plays the music and the videos; loadMovie false leaves the page out (tests of the
  // commands need no browser).
  TfrmSplash(std::unique_ptr<TMediaDevice> device, bool loadMovie = true);
  ~TfrmSplash() override;

  QWebEngineView* swfFace = nullptr;  // none without a movie
  QWidget* pnlMediaPlayer;
  QSlider* tbMediaPlayer;
  QTimer tmStartMain;
  QTimer tmTrackPlayer;
  std::unique_ptr<TMediaDevice> mpMediaPlayer;
  TBackgroundMusic Music;
  QRect VideoBounds;
  bool MoviePresent = false;
  bool VideoPaused = false;
  // Pending start-up steps: 1 after creation, 0 once the first showing has started the timer.
  int Tag = 1;
  std::unique_ptr<TfrmMain> MainWindow;

  // Shows the reading window modally and returns its modal result. Tests replace it.
  std::function<int(TfrmMain& window)> ShowReaderWindow;
  // Writes the parameter file at exit. Tests replace it to count the writes.
  std::function<void()> SaveParameterFile;
  // Ends the event loop at exit. Tests, which run no event loop of the program, replace it.
  std::function<void()> EndEventLoop;
  // The picture viewer (ZOOM: the picture and its caption, GBK) and the HTML window (HTML: the web
  // folder and the page's argument, GBK), installed by the program; a command whose window is not
  // installed does nothing.
  std::function<void(const QImage& picture, const std::string& caption)> ShowPictureHandler;
  std::function<void(const std::string& folder, const std::string& page)> ShowHtmlHandler;
  // Replaces the plug-in (tests load their own).
  void UseCommander(std::unique_ptr<TCommanderLibrary> commander);

  // ---- TFrontPageActions -------------------------------------------------------------------
  int CheckDataPresent() override;
  bool DateIndexHasRoot() override;
  int OpenReader(int mode, const QString& args) override;
  void Exit() override { swfFaceExit(); }
  void ShowHelp() override;
  void HandlePlayCommand(const QString& args) override;
  void HandleZoomCommand(const QString& args) override;
  void ShowHtml(const QString& args) override;
  void HandleMusicCommand(const QString& args) override;
  void HandleMediaCommand(int subcommand) override;
  void RunPluginCommand(const std::string& command, const QString& args) override;

  // The dispatcher, as the page's links reach it.
  void swfFaceFSCommand(const QString& command, const QString& args);
  void tmStartMainTimer();
  void OpenReaderDirectly();
  void HideFrontPage();
  void prmNextMusic() { Music.prmNextMusic(); }
  void pnlMediaPlayerDblClick();
  void tmTrackPlayerTimer();
  void tbMediaPlayerChange();
  // Ends the program: frees the reading window and the plug-in, writes the parameter file, stops
  // the music and closes the front page, which ends the event loop. Only the first call acts.
  void swfFaceExit();
  bool Exited() const { return exited_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate(bool loadMovie);
  void CreateMainWindow();
  void UseGroups(const std::vector<int32_t>& groupIds);
  void ShowTuneInStatus(const std::string& tuneName);

  std::unique_ptr<TCommanderLibrary> commander_;
  bool exited_ = false;
};

// ---- Finding where a reading command opens ---------------------------------------------------

// Looks path (GBK captions) up in the catalogue from start's node, as the kind's date tree view
// shows it (see FindCataloguePath), and puts start on the view item of the node it names, filling
// levels on demand. Returns the list row the path names below a node without children, 0 with
// start on the named node, or -1 when an element matches nothing. With the group names as the top
// level and one group in use the walk starts below the group's node.
int FindStartNode(TArticleState kind, QTreeWidget* tree, QTreeWidgetItem*& start,
                  const std::vector<std::string>& path);
