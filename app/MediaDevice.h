#pragma once
// The one player of the front page: background tunes and the edition's videos. The front page
// drives it through this interface; the program's device plays through Qt Multimedia, the tests
// give a recording stand-in. A machine without a sound device still runs the program: a tune that
// cannot be played counts as not playing.

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

class TMediaDevice {
 public:
  virtual ~TMediaDevice() = default;
  // Opens a file (GBK path). False when it cannot be opened; the device is then closed.
  virtual bool Open(const std::string& fileName) = 0;
  // The open file can be played here.
  virtual bool CanPlay() const = 0;
  // Its length in milliseconds; 0 when unknown.
  virtual int64_t Length() const = 0;
  // Starts playing. False with error set to the device's own text when it cannot.
  virtual bool Play(std::string& error) = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  virtual void Seek(int64_t milliseconds) = 0;
  // Closes the file; FileName is then empty.
  virtual void Close() = 0;
  virtual std::string FileName() const = 0;
  // Where a video is shown: inside panel, filling it (nullptr: nowhere).
  virtual void SetDisplay(QWidget* panel) = 0;
};

// The device over Qt Multimedia.
std::unique_ptr<TMediaDevice> CreateMultimediaDevice();
