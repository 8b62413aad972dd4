// Background music of the front page.
#include "app/SplashMusic.h"

#include "app/SplashCommands.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "render/OutputFiles.h"

#include <vector>

// Plays one tune file at a time on a media device and uses a single-shot timer, set to the tune's
// length, to decide what follows: the next playlist entry or a replay of the looped file.
// prmNextMusic and HandleMusicCommand choose a file and hand it to StartTune. Both set
// timerAction_ first, because TimerFired reads it when the tune ends. Tag records what is playing,
// and prmNextMusic counts on from it.
std::string TuneNameOf(const std::string& line) { return line.substr(0, line.find('=')); }

// Splits at the first '=', so "a=b=c" gives the file "b=c". A line without '=' gives an empty file
// name, while TuneNameOf returns the whole line.
std::string TuneFileOf(const std::string& line) {
  const size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

namespace {

std::string MusicFile(const std::string& name) { return ProgramDir + MusicFolder + name; }

}  // namespace

TBackgroundMusic::TBackgroundMusic(TMediaDevice& device, QObject* parent)
    : QObject(parent), Device(device), random_(std::random_device{}()) {
  tmMediaPlayer.setSingleShot(true);
  connect(&tmMediaPlayer, &QTimer::timeout, this, &TBackgroundMusic::TimerFired);
}

void TBackgroundMusic::TimerFired() {
  if (timerAction_ == taReplayTune)
    ReplayTune();
  else
    prmNextMusic();
}

bool TBackgroundMusic::StartTune(const std::string& file) {
  if (!Device.Open(file)) return false;
  if (!Device.CanPlay()) {
    Device.Close();
    return false;
  }
  // The interval is an int, so a longer length is capped at INT32_MAX.
  tmMediaPlayer.setInterval(static_cast<int>(std::min<int64_t>(Device.Length(), INT32_MAX)));
  tmMediaPlayer.start();
  std::string error;
  // A refusal to play stops the timer, so no tune follows by itself. The result is still true, and
  // the caller keeps its Tag.
  if (!Device.Play(error)) {
    tmMediaPlayer.stop();
    if (OnPlayError) OnPlayError(error);
  }
  return true;
}

void TBackgroundMusic::prmNextMusic() {
  timerAction_ = taNextMusic;
  const int count = static_cast<int>(MusicList.size());
  std::string file;
  if (count == 0) {
    Tag = NoTune;
  } else {
    switch (SystemParam.MusicMode) {
      case 1:
        Tag = SystemParam.SingleMusic < count ? SystemParam.SingleMusic : 0;
        file = MusicFile(TuneFileOf(MusicList[Tag]));
        break;
      case 2:
      case 3: {
        // Every index is tried at most once: a playlist whose files are all gone ends with no tune
        // (the tried set covers the whole playlist, however long).
        std::vector<bool> tried(count, false);
        int left = count;
        while (true) {
          // In order, NoTune (-1) gives (-1 + 1 + count) % count = 0, the first tune, and the last
          // index wraps to 0.
          Tag = SystemParam.MusicMode == 2 ? (Tag + 1 + count) % count
                                           : std::uniform_int_distribution<int>(0, count - 1)(random_);
          if (Tag < 0 || Tag >= count) Tag = 0;  // a looped file's mark is no playlist index
          if (!tried[Tag]) {
            tried[Tag] = true;
            --left;
          }
          file = MusicFile(TuneFileOf(MusicList[Tag]));
          if (OutputFileExists(file) || left == 0) break;
        }
        break;
      }
      default:
        Tag = NoTune;
        break;
    }
  }
  if (Tag >= 0 && OutputFileExists(file)) {
    if (!StartTune(file)) Tag = NoTune;
  } else {
    tmMediaPlayer.stop();
    Tag = NoTune;
    Device.Close();
  }
  if (OnTuneChanged) OnTuneChanged(Tag >= 0 ? TuneName() : std::string());
}

void TBackgroundMusic::HandleMusicCommand(const std::string& arg) {
  tmMediaPlayer.stop();
  switch (FindCommandWord(MusicSubcommands, arg)) {
    case msOn:
      prmNextMusic();
      return;
    case msOff:
      // LoopedFile is also >= 0, so OFF ends a looped file as well as a playlist tune.
      if (Tag >= 0) {
        Tag = NoTune;
        Device.Close();
      }
      return;
    default:
      break;
  }
  LoopedTune = arg;
  Tag = NoTune;
  timerAction_ = taReplayTune;
  const std::string file = MusicFile(arg);
  if (OutputFileExists(file) && StartTune(file)) Tag = LoopedFile;
  if (Tag == NoTune) LoopedTune.clear();
}

void TBackgroundMusic::ReplayTune() {
  Device.Seek(0);
  std::string error;
  // The restarted timer keeps the interval StartTune gave it. A failed play leaves it stopped,
  // which ends the loop.
  if (Device.Play(error)) tmMediaPlayer.start();
}

void TBackgroundMusic::Silence() {
  tmMediaPlayer.stop();
  Device.Close();
}

std::string TBackgroundMusic::TuneName() const {
  if (Tag == LoopedFile) return LoopedTune;
  if (Tag >= 0 && Tag < static_cast<int>(MusicList.size())) return TuneNameOf(MusicList[Tag]);
  return {};
}
