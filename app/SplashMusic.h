#pragma once
// The front page's background music: the edition's playlist played by the music mode of the
// settings (SystemParam.MusicMode: 0 none, 1 the single tune SystemParam.SingleMusic, 2 in order,
// 3 random), and a tune file the page loops on its own (MUSIC with a file name). The music timer
// fires when the current tune has ended: it starts the next tune of the playlist, or replays the
// looped file.

#include "app/MediaDevice.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <random>
#include <string>

class TBackgroundMusic : public QObject {
  Q_OBJECT

 public:
  // Tag values besides a playlist index.
  static constexpr int NoTune = -1;
  static constexpr int LoopedFile = 65535;

  explicit TBackgroundMusic(TMediaDevice& device, QObject* parent = nullptr);

  TMediaDevice& Device;
  QTimer tmMediaPlayer;  // single shot: the current tune has ended
  // The playlist index of the playing tune, NoTune, or LoopedFile.
  int Tag = NoTune;
  // The file that MUSIC loops; empty when none.
  std::string LoopedTune;
  // Called after each playlist step with the tune's name (GBK; empty when none plays).
  std::function<void(const std::string& tuneName)> OnTuneChanged;
  // Called with the device's text when a tune can be opened but not started.
  std::function<void(const std::string& error)> OnPlayError;

  // What the music timer does when it fires.
  enum TTimerAction { taNextMusic, taReplayTune };
  TTimerAction TimerAction() const { return timerAction_; }

  // Starts the next tune of the playlist by the music mode.
  void prmNextMusic();
  // MUSIC ON, MUSIC OFF, or MUSIC with a file name (under the music folder) to loop.
  void HandleMusicCommand(const std::string& arg);
  // Rewinds the looped tune and plays it again.
  void ReplayTune();
  // Stops the timer and closes the device (a video takes it over, or the program ends).
  void Silence();

  // The playing tune's name: the playlist's name, the looped file's name, or empty.
  std::string TuneName() const;

 private:
  void TimerFired();
  // Opens and plays file; the timer then fires at its end. False when it does not play.
  bool StartTune(const std::string& file);

  TTimerAction timerAction_ = taNextMusic;
  std::mt19937 random_;
};

// A playlist line "name=file" split in two.
std::string TuneNameOf(const std::string& line);
std::string TuneFileOf(const std::string& line);
