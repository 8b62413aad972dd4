#pragma once
// The front page's commands. The edition's front page is an HTML page whose buttons are links
// "fscommand:COMMAND?ARGS"; the command word is looked up (upper-cased, whole word) in CommandWords
// and acted on by its position there. The dispatcher knows the table; what each command does is
// the front page's (TfrmSplash), reached through TFrontPageActions so that the table can be tried
// with a recording stand-in.

#include <QRect>
#include <QString>

#include <string>
#include <vector>

// Positions in CommandWords.
enum TFrontCommand : int {
  fcRead = 0,    // 阅读 YUEDU
  fcFind = 1,    // 检索 FIND
  fcIndex = 2,   // 索引 INDEX
  fcHelp = 3,    // 帮助 HELP
  fcQuit = 4,    // 退出 QUIT
  fcPlay = 5,    // 播放 PLAY
  fcZoom = 6,    // 图片 ZOOM
  fcHtml = 7,    // 网页 HTML
  fcMusic = 8,   // 音乐 MUSIC
  fcMedia = 9,   // 媒体 MEDIA
};

// Positions in MusicSubcommands and MediaSubcommands.
enum TMusicSubcommand : int { msOn = 0, msOff = 1 };
enum TMediaSubcommand : int { mdPause = 0, mdStop = 1, mdClose = 2, mdFull = 3 };

// Elements of EditionFeatures that the front page follows besides those of the reading window.
inline constexpr int efMusic = 17;         // 音乐: background music
inline constexpr int efManyEditions = 21;  // 多刊: each reading command names its data groups

// Reading modes of OpenReader: the command's position.
enum TReaderMode : int { rmRead = 0, rmSearch = 1, rmIndex = 2 };

class TFrontPageActions {
 public:
  virtual ~TFrontPageActions() = default;
  // The loop that asks for data while none is installed; 1 when data appeared.
  virtual int CheckDataPresent() = 0;
  // The date index (the catalogue tree of DateTreeItem) has a root.
  virtual bool DateIndexHasRoot() = 0;
  // Opens the reading window; returns its last modal result (2 when it was not shown).
  virtual int OpenReader(int mode, const QString& args) = 0;
  virtual void Exit() = 0;
  virtual void ShowHelp() = 0;
  virtual void HandlePlayCommand(const QString& args) = 0;
  virtual void HandleZoomCommand(const QString& args) = 0;
  virtual void ShowHtml(const QString& args) = 0;
  virtual void HandleMusicCommand(const QString& args) = 0;
  // PAUSE, STOP, CLOSE or FULL (TMediaSubcommand).
  virtual void HandleMediaCommand(int subcommand) = 0;
  // A command the table does not know, upper-cased (GBK), for the plug-in.
  virtual void RunPluginCommand(const std::string& command, const QString& args) = 0;
};

// The position of word (upper-cased first, GBK) in list; -1 when absent.
int FindCommandWord(const std::vector<std::string>& list, const std::string& word);

// The dispatcher (swfFaceFSCommand): command and args as the page sent them.
void DispatchFrontPageCommand(TFrontPageActions& actions, const QString& command, const QString& args);

// ---- Argument texts -------------------------------------------------------------------------------

// The argument text of a reading command: up to four parts separated by ";": a path of node captions
// separated by "," (empty elements skipped), the item kind, the list-page flag, and data-group ids
// separated by ",". Numbers are decimal; a text that is not a number gives 0.
struct TReadArgs {
  std::vector<std::string> Path;  // GBK captions
  int Kind = 255;                 // 255: none given
  bool ListPage = true;
  bool HasGroups = false;         // a fourth part was given and not empty
  std::vector<int32_t> GroupIds;
};
TReadArgs ParseReadArgs(const std::string& args);

// PLAY's arguments: a reference width w0, left, top, width, height and a file name, separated by
// ",". The rectangle is scaled by controlWidth / w0, each number rounded to the nearest integer (a
// half to the even one). False, and nothing set, when fewer than five numbers precede the file or
// w0 is 0: such a command has no defined place and is ignored.
bool ReadPlayArgs(const std::string& args, int controlWidth, QRect& bounds, std::string& file);

// ZOOM's arguments: "caption,file" or just "file".
void ReadZoomArgs(const std::string& args, std::string& caption, std::string& file);
