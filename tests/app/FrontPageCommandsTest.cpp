// The front page's command table, the texts its commands carry, and the background music, each
// driven through a recording stand-in.
#include "app/SplashCommands.h"
#include "app/SplashMusic.h"
#include "app/UnitMain.h"

#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "support/GroupFixtures.h"
#include "render/HelpTopics.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using platform::Gbk;
using platform::ToQString;

// Fills the global word tables by position: a command's slot is its code (fcRead is the slot of
// YUEDU) and a media word's slot is the number HandleMediaCommand receives, so PAUSE is 0 and FULL
// is 3. Reordering a list changes what the words do, not just how they are spelled.
void UseDefaultCommandWords() {
  CommandWords = {"YUEDU", "FIND", "INDEX", "HELP", "QUIT", "PLAY", "ZOOM", "HTML", "MUSIC", "MEDIA"};
  HtmlSubcommands = {"CLOSE"};
  MusicSubcommands = {"ON", "OFF"};
  MediaSubcommands = {"PAUSE", "STOP", "CLOSE", "FULL"};
}

// Every action written down as one line, "name" or "name:argument".
class TRecordingActions : public TFrontPageActions {
 public:
  std::vector<std::string> Calls;
  // What DateIndexHasRoot answers. That query is not written to Calls, so a reading command
  // refused for want of a root shows only as "check" with no "open" after it.
  bool HasRoot = true;

  // The comma operator records the call and then yields the result, here 1.
  int CheckDataPresent() override { return Note("check"), 1; }
  bool DateIndexHasRoot() override { return HasRoot; }
  // The mode goes into the recorded name, so the reading, search and index commands show as open0,
  // open1 and open2.
  int OpenReader(int mode, const QString& args) override {
    return Note("open" + std::to_string(mode) + ":" + platform::FromQString(args)), 2;
  }
  void Exit() override { Note("exit"); }
  void ShowHelp() override { Note("help"); }
  void HandlePlayCommand(const QString& args) override { Note("play:" + platform::FromQString(args)); }
  void HandleZoomCommand(const QString& args) override { Note("zoom:" + platform::FromQString(args)); }
  void ShowHtml(const QString& args) override { Note("html:" + platform::FromQString(args)); }
  void HandleMusicCommand(const QString& args) override { Note("music:" + platform::FromQString(args)); }
  void HandleMediaCommand(int subcommand) override { Note("media" + std::to_string(subcommand)); }
  // The comma is written even when the arguments are empty, which is why the table expects
  // "plugin:YUEDU2," with nothing after it.
  void RunPluginCommand(const std::string& command, const QString& args) override {
    Note("plugin:" + command + "," + platform::FromQString(args));
  }

 private:
  void Note(const std::string& call) { Calls.push_back(call); }
};

// Puts "|" before an element only once some text has been gathered, so no calls give an empty
// string, which is how a test states that nothing happened. An empty first element leaves no
// trace: "" and "a" join to "a".
std::string Joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += (text.empty() ? "" : "|") + call;
  return text;
}

// One command with the global switches it runs under and the calls it must cause, in order.
struct DispatchCase {
  const char* command;
  const char* args;  // UTF-8, as the page sends it
  bool help;         // HelpDataPresent
  bool ret;          // feature 返回
  bool many;         // feature 多刊
  bool root;         // the date index has a root
  // Held as UTF-8 and converted with Gbk before the comparison, because the recorded argument
  // texts are GBK.
  const char* expected;
};

// Without 返回 the reader is followed by "exit"; with it the front page stays. 多刊 skips both the
// data check and the root test, so ";;;5" opens although there is no root. A known word that
// cannot act, such as HELP without help data or MEDIA with "rewind", does nothing and is not
// passed on. Only a whole-word match counts: YUEDU2 goes to the plug-in, in upper case like GOTO,
// and so does CLOSE, which is a word of MEDIA and not a command.
const DispatchCase kDispatchCases[] = {
    {"YUEDU", "2023年,1月;0;1", false, false, false, true, "check|open0:2023年,1月;0;1|exit"},
    {"yuedu", "", false, true, false, true, "check|open0:"},
    {"Find", "", false, true, false, true, "check|open1:"},
    {"index", "", false, true, false, true, "check|open2:"},
    {"YUEDU", "", false, true, false, false, "check"},
    {"YUEDU", ";;;5", false, true, true, false, "open0:;;;5"},
    {"HELP", "", true, false, false, true, "help"},
    {"help", "", false, false, false, true, ""},
    {"quit", "", false, false, false, true, "exit"},
    {"PLAY", "1000,1,3,5,7,v.avi", false, false, false, true, "play:1000,1,3,5,7,v.avi"},
    {"zoom", "标志,mark.jpg", false, false, false, true, "zoom:标志,mark.jpg"},
    {"Html", "about.htm", false, false, false, true, "html:about.htm"},
    {"music", "on", false, false, false, true, "music:on"},
    {"MEDIA", "pause", false, false, false, true, "media0"},
    {"media", "Stop", false, false, false, true, "media1"},
    {"media", "CLOSE", false, false, false, true, "media2"},
    {"media", "full", false, false, false, true, "media3"},
    {"media", "rewind", false, false, false, true, ""},
    {"goto", "第3版", false, false, false, true, "plugin:GOTO,第3版"},
    {"YUEDU2", "", false, false, false, true, "plugin:YUEDU2,"},
    {"CLOSE", "", false, false, false, true, "plugin:CLOSE,"},
};

// The features and the help flag are globals shared with other tests, so they are saved first and
// put back last. The loop uses EXPECT, not ASSERT, so a failing row cannot return before the
// restore. Features are rebuilt for each row to keep one row's switches out of the next.
TEST(FrontPageDispatcher, CommandTable) {
  UseDefaultCommandWords();
  const TBitSet40 features = EditionFeatures;
  const bool help = HelpDataPresent;
  for (const DispatchCase& c : kDispatchCases) {
    HelpDataPresent = c.help;
    EditionFeatures = TBitSet40();
    if (c.ret) EditionFeatures.Include(efReturn);
    if (c.many) EditionFeatures.Include(efManyEditions);
    TRecordingActions actions;
    actions.HasRoot = c.root;
    DispatchFrontPageCommand(actions, QString::fromUtf8(c.command), QString::fromUtf8(c.args));
    EXPECT_EQ(Joined(actions.Calls), Gbk(c.expected)) << c.command << " " << c.args;
  }
  EditionFeatures = features;
  HelpDataPresent = help;
}

// Replacing a word also retires the old one: "open" now reads, in either case, while YUEDU is
// unknown and falls through to the plug-in.
TEST(FrontPageDispatcher, EditionsOwnCommandWordsReplaceTheDefaults) {
  UseDefaultCommandWords();
  CommandWords[fcRead] = "OPEN";
  // Without 返回 an "exit" would follow the open call in the expected text.
  EditionFeatures.Include(efReturn);
  TRecordingActions actions;
  DispatchFrontPageCommand(actions, QStringLiteral("open"), QString());
  DispatchFrontPageCommand(actions, QStringLiteral("YUEDU"), QString());
  EXPECT_EQ(Joined(actions.Calls), "check|open0:|plugin:YUEDU,");
  UseDefaultCommandWords();
}

// ---- Argument texts ---------------------------------------------------------------------------------

struct ReadArgsCase {
  const char* text;
  const char* path;  // elements joined by "/"
  // 255 stands for a kind that is absent or empty; a part that is not a number reads as 0, as the
  // "x" in "2004;x;7" shows.
  int kind;
  // True when the third part is absent, empty or not zero (7 counts as true); "0" gives false.
  bool list;
  const char* groups;  // ids joined by ",", "-" for none given
};

// Parts are split at ";" into path, kind, list flag and groups, and elements within a part at ",".
// Empty path elements are dropped, so ",2004,,3," gives 2004/3. An empty group part counts as no
// groups, while an id that is not a number is kept as 0: "9,zz" gives 9,0.
const ReadArgsCase kReadArgsCases[] = {
    {"2004,3;0;1", "2004/3", 0, true, "-"},
    {"2004,3,12;0;1", "2004/3/12", 0, true, "-"},
    {";1;0", "", 1, false, "-"},
    {"2004", "2004", 255, true, "-"},
    {",2004,,3,", "2004/3", 255, true, "-"},
    {"2004;x;7", "2004", 0, true, "-"},
    {"2004,3;0;1;5,6", "2004/3", 0, true, "5,6"},
    {"2004;;;", "2004", 255, true, "-"},
    {";;;9,zz", "", 255, true, "9,0"},
    {"", "", 255, true, "-"},
};

TEST(FrontPageArgs, ReadCommandParts) {
  for (const ReadArgsCase& c : kReadArgsCases) {
    const TReadArgs args = ParseReadArgs(c.text);
    // Starting from "-" also catches ids delivered while HasGroups is false: they would come out
    // as "-,5" and match no row.
    std::string path, groups = args.HasGroups ? "" : "-";
    for (const std::string& element : args.Path) path += (path.empty() ? "" : "/") + element;
    for (int32_t id : args.GroupIds) groups += (groups.empty() ? "" : ",") + std::to_string(id);
    EXPECT_EQ(path, c.path) << c.text;
    EXPECT_EQ(args.Kind, c.kind) << c.text;
    EXPECT_EQ(args.ListPage, c.list) << c.text;
    EXPECT_EQ(groups, c.groups) << c.text;
  }
}

// The text holds the page width the link was made for, then left, top, width, height and the file;
// the width field is the actual page width. The rectangle is scaled by their ratio, so 640 against
// 1280 doubles 10,10,100,50 to 20,20,200,100.
struct PlayCase {
  const char* text;
  int width;
  bool read;
  QRect bounds;
  const char* file;
};

// The file is all that follows the fifth comma, so it may contain commas itself or be empty.
// Without that comma the command is refused, and so is a first number that is zero, which could
// not be divided by, or not a number.
const PlayCase kPlayCases[] = {
    // 1.5 x (1, 3, 5, 7) = 1.5, 4.5, 7.5, 10.5: halves go to the even neighbour.
    {"1000,1,3,5,7,v.avi", 1500, true, QRect(2, 4, 8, 10), "v.avi"},
    {"1280,320,180,640,360,clip,2.webm", 1280, true, QRect(320, 180, 640, 360), "clip,2.webm"},
    {"640,10,10,100,50,", 1280, true, QRect(20, 20, 200, 100), ""},
    {"1000,1,3,5,v.avi", 1500, false, QRect(), ""},
    {"1000,1,3,5,7", 1500, false, QRect(), ""},
    {"0,1,3,5,7,v.avi", 1500, false, QRect(), ""},
    {"x,1,3,5,7,v.avi", 1500, false, QRect(), ""},
    {"", 1500, false, QRect(), ""},
};

// Both outputs start with values that no row expects, so a call that reports success without
// writing them fails. For refused commands only the return value is checked.
TEST(FrontPageArgs, PlayPlacesTheVideoScaledOrIgnoresTheCommand) {
  for (const PlayCase& c : kPlayCases) {
    QRect bounds(-1, -1, 1, 1);
    std::string file = "unchanged";
    EXPECT_EQ(ReadPlayArgs(c.text, c.width, bounds, file), c.read) << c.text;
    if (!c.read) continue;
    EXPECT_EQ(bounds, c.bounds) << c.text;
    EXPECT_EQ(file, c.file) << c.text;
  }
}

// The same two strings serve both calls, so the second also shows that a text without a comma
// empties the caption left by the first.
TEST(FrontPageArgs, ZoomCaptionAndFile) {
  std::string caption, file;
  ReadZoomArgs("标志,pics/mark.jpg", caption, file);
  EXPECT_EQ(caption + "|" + file, "标志|pics/mark.jpg");
  ReadZoomArgs("mark.jpg", caption, file);
  EXPECT_EQ(caption + "|" + file, "|mark.jpg");
}

// ---- Background music -------------------------------------------------------------------------------

// A player that opens the files it is told are playable and writes down what it is asked.
class TFakeMediaDevice : public TMediaDevice {
 public:
  std::set<std::string> Unplayable;  // names (after the folder) that open but cannot play
  std::vector<std::string> Calls;
  // In milliseconds; the timer test expects this value as its interval.
  int64_t Duration = 180000;

  // Succeeds even for a name in Unplayable, since the refusal comes later from CanPlay. Only the
  // base name is recorded, because the scratch folder's path is not fixed.
  bool Open(const std::string& fileName) override {
    Calls.push_back("open:" + Base(fileName));
    file_ = fileName;
    return true;
  }
  bool CanPlay() const override { return !file_.empty() && !Unplayable.count(Base(file_)); }
  int64_t Length() const override { return Duration; }
  bool Play(std::string&) override { return Calls.push_back("play"), true; }
  void Pause() override { Calls.push_back("pause"); }
  void Stop() override { Calls.push_back("stop"); }
  void Seek(int64_t ms) override { Calls.push_back("seek:" + std::to_string(ms)); }
  // Recorded even when no file is open, so "close" in Calls does not prove that something was
  // playing.
  void Close() override {
    Calls.push_back("close");
    file_.clear();
  }
  std::string FileName() const override { return file_; }
  void SetDisplay(QWidget*) override {}

 private:
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
  static std::string Base(const std::string& path) { return path.substr(path.rfind('/') + 1); }
  std::string file_;
};

// Points the program folder at a scratch folder and starts with an empty playlist. Each test sets
// the music mode before asking for a tune, and the player it builds is a local that is gone before
// TearDown puts the globals back.
class BackgroundMusic : public testing::Test {
 protected:
  void SetUp() override {
    UseDefaultCommandWords();
    savedDir_ = ProgramDir;
    ProgramDir = folder_.Path();
    MusicFolder.clear();
    MusicList.clear();
    savedMode_ = SystemParam.MusicMode;
    savedSingle_ = SystemParam.SingleMusic;
  }
  void TearDown() override {
    ProgramDir = savedDir_;
    MusicList.clear();
    SystemParam.MusicMode = savedMode_;
    SystemParam.SingleMusic = savedSingle_;
  }
  // Playlist lines "tune<i>=t<i>.wav"; the files of present exist.
  void Playlist(int count, const std::set<int>& present) {
    // Appends to MusicList without clearing it, so a test that calls this repeatedly must clear
    // the list itself. The file content is arbitrary, as the fake device does not read it.
    for (int i = 0; i < count; ++i) {
      MusicList.push_back("tune" + std::to_string(i) + "=t" + std::to_string(i) + ".wav");
      if (present.count(i)) folder_.Write("t" + std::to_string(i) + ".wav", "RIFF");
    }
  }

  fixtures::TScratchFolder folder_;
  TFakeMediaDevice device_;
  std::string savedDir_;
  uint8_t savedMode_ = 0, savedSingle_ = 0;
};

// With tune 1 missing, three requests give 0, then 2 (1 is passed over), then 0 again after the
// end of the list. The timer is set to the tune's length, so the next request falls due when the
// tune ends.
TEST_F(BackgroundMusic, InOrderSkipsMissingFilesAndWrapsAround) {
  Playlist(3, {0, 2});
  SystemParam.MusicMode = 2;
  TBackgroundMusic music(device_);
  std::vector<std::string> names;
  music.OnTuneChanged = [&names](const std::string& name) { names.push_back(name); };
  for (int i = 0; i < 3; ++i) music.prmNextMusic();
  EXPECT_EQ(Joined(names), "tune0|tune2|tune0");
  EXPECT_EQ(music.Tag, 0);
  EXPECT_TRUE(music.tmMediaPlayer.isActive());
  EXPECT_EQ(music.tmMediaPlayer.interval(), 180000);
  EXPECT_EQ(music.TimerAction(), TBackgroundMusic::taNextMusic);
}

// The search for an existing file must stop after one fruitless pass in both the ordered and the
// random mode. The count of 300 is more than a byte can hold: a byte-sized counter would wrap at
// 256 and not reach the end.
TEST_F(BackgroundMusic, EveryFileMissingEndsWithNoTuneEvenPastTwoHundredFiftySixTunes) {
  for (const int count : {3, 300}) {
    MusicList.clear();
    Playlist(count, {});
    for (const uint8_t mode : {2, 3}) {
      SystemParam.MusicMode = mode;
      TBackgroundMusic music(device_);
      music.prmNextMusic();
      EXPECT_EQ(music.Tag, TBackgroundMusic::NoTune) << count << " " << int(mode);
      EXPECT_FALSE(music.tmMediaPlayer.isActive());
      EXPECT_EQ(device_.Calls.back(), "close");
    }
  }
}

// SingleMusic counts from zero, so 1 is the second of two tunes, and 7 lies outside the list and
// gives tune 0.
TEST_F(BackgroundMusic, SingleTuneOutOfRangeFallsBackToTheFirst) {
  Playlist(2, {0, 1});
  SystemParam.MusicMode = 1;
  SystemParam.SingleMusic = 1;
  TBackgroundMusic music(device_);
  music.prmNextMusic();
  EXPECT_EQ(music.Tag, 1);
  SystemParam.SingleMusic = 7;
  music.prmNextMusic();
  EXPECT_EQ(music.Tag, 0);
}

// Only tune 3 exists, which makes the random mode predictable; picking the same tune again is
// allowed.
TEST_F(BackgroundMusic, RandomPicksAnExistingTune) {
  Playlist(5, {3});
  SystemParam.MusicMode = 3;
  TBackgroundMusic music(device_);
  for (int i = 0; i < 10; ++i) {
    music.prmNextMusic();
    EXPECT_EQ(music.Tag, 3);
  }
}

// The file exists and opens, but CanPlay says no, so it is closed without a "play". The listener
// is still told once, with an empty name, so that it can clear the tune it shows.
TEST_F(BackgroundMusic, ATuneThatCannotPlayCountsAsNone) {
  Playlist(1, {0});
  SystemParam.MusicMode = 2;
  device_.Unplayable = {"t0.wav"};
  TBackgroundMusic music(device_);
  std::vector<std::string> names;
  music.OnTuneChanged = [&names](const std::string& name) { names.push_back(name); };
  music.prmNextMusic();
  EXPECT_EQ(music.Tag, TBackgroundMusic::NoTune);
  EXPECT_EQ(Joined(device_.Calls), "open:t0.wav|close");
  EXPECT_EQ(names, std::vector<std::string>{""});
}

// The word "on" applies the current mode rather than simply starting music, so in mode 0 it ends
// the tune that is playing.
TEST_F(BackgroundMusic, MusicOnInModeZeroStopsTheTune) {
  Playlist(2, {0, 1});
  SystemParam.MusicMode = 2;
  TBackgroundMusic music(device_);
  music.prmNextMusic();
  ASSERT_EQ(music.Tag, 0);
  SystemParam.MusicMode = 0;
  music.HandleMusicCommand("on");
  EXPECT_EQ(music.Tag, TBackgroundMusic::NoTune);
  EXPECT_EQ(device_.Calls.back(), "close");
  EXPECT_FALSE(music.tmMediaPlayer.isActive());
}

TEST_F(BackgroundMusic, MusicOffClosesOnlyAPlayingTune) {
  Playlist(1, {0});
  SystemParam.MusicMode = 2;
  TBackgroundMusic music(device_);
  // With no tune playing the device must not be touched at all, not even closed.
  music.HandleMusicCommand("OFF");
  EXPECT_TRUE(device_.Calls.empty());
  music.prmNextMusic();
  music.HandleMusicCommand("Off");
  EXPECT_EQ(music.Tag, TBackgroundMusic::NoTune);
  EXPECT_EQ(device_.Calls.back(), "close");
  EXPECT_FALSE(music.tmMediaPlayer.isActive());
}

// A text that is neither ON nor OFF is taken as a file to loop. It is marked by the LoopedFile tag
// instead of a playlist index, and the timer then replays it rather than moving on to the next
// tune.
TEST_F(BackgroundMusic, MusicWithAFileLoopsItWithoutTouchingTheStatusLine) {
  folder_.Write("loop.wav", "RIFF");
  TBackgroundMusic music(device_);
  int statusUpdates = 0;
  music.OnTuneChanged = [&statusUpdates](const std::string&) { ++statusUpdates; };
  music.HandleMusicCommand("loop.wav");
  EXPECT_EQ(music.Tag, TBackgroundMusic::LoopedFile);
  EXPECT_EQ(music.LoopedTune, "loop.wav");
  EXPECT_EQ(music.TuneName(), "loop.wav");
  EXPECT_EQ(music.TimerAction(), TBackgroundMusic::taReplayTune);
  EXPECT_TRUE(music.tmMediaPlayer.isActive());
  EXPECT_EQ(statusUpdates, 0);
  // Drops the calls made while starting the loop, so the comparison shows that a replay rewinds
  // and plays the open file without opening it again.
  device_.Calls.clear();
  music.ReplayTune();
  EXPECT_EQ(Joined(device_.Calls), "seek:0|play");
}

// The file is looked for before the device is used, so a missing one leaves no calls and no
// remembered name to replay.
TEST_F(BackgroundMusic, MusicWithAMissingFileLeavesNoLoop) {
  TBackgroundMusic music(device_);
  music.HandleMusicCommand("gone.wav");
  EXPECT_EQ(music.Tag, TBackgroundMusic::NoTune);
  EXPECT_TRUE(music.LoopedTune.empty());
  EXPECT_TRUE(device_.Calls.empty());
}

}  // namespace
