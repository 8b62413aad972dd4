// The player over Qt Multimedia. Qt opens a file asynchronously; the front page asks for the
// length right after opening (the music timer's interval), so Open waits, in a local event loop,
// until the file is loaded or refused.
#include "app/MediaDevice.h"

#include "platform/GbkText.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

// The longest wait for a file to load; a file that takes longer counts as unplayable.
constexpr int kLoadWaitMs = 5000;

class TMultimediaDevice : public TMediaDevice {
 public:
  TMultimediaDevice() {
    if (!QMediaDevices::audioOutputs().isEmpty()) {
      audio_ = new QAudioOutput(&player_);
      player_.setAudioOutput(audio_);
    }
  }
  ~TMultimediaDevice() override { SetDisplay(nullptr); }

  bool Open(const std::string& fileName) override {
    Close();
    QEventLoop wait;
    QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &wait, [&wait](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia) wait.quit();
    });
    QObject::connect(&player_, &QMediaPlayer::errorOccurred, &wait, &QEventLoop::quit);
    QTimer::singleShot(kLoadWaitMs, &wait, &QEventLoop::quit);
    player_.setSource(QUrl::fromLocalFile(QString::fromStdString(platform::GbkPathToLocal(fileName))));
    if (player_.mediaStatus() != QMediaPlayer::LoadedMedia) wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (player_.mediaStatus() != QMediaPlayer::LoadedMedia || player_.error() != QMediaPlayer::NoError) {
      Close();
      return false;
    }
    fileName_ = fileName;
    return true;
  }

  bool CanPlay() const override {
    if (fileName_.empty()) return false;
    // Without a sound device a tune cannot be heard; a video can still be seen.
    return player_.hasVideo() || (audio_ && player_.hasAudio());
  }

  int64_t Length() const override { return player_.duration(); }

  bool Play(std::string& error) override {
    player_.play();
    if (player_.error() == QMediaPlayer::NoError) return true;
    error = platform::FromQString(player_.errorString());
    return false;
  }

  void Pause() override { player_.pause(); }
  void Stop() override { player_.stop(); }
  void Seek(int64_t milliseconds) override { player_.setPosition(milliseconds); }

  void Close() override {
    player_.stop();
    player_.setSource(QUrl());
    fileName_.clear();
  }

  std::string FileName() const override { return fileName_; }

  void SetDisplay(QWidget* panel) override {
    if (video_ && video_->parentWidget() != panel) {
      player_.setVideoOutput(nullptr);
      delete video_;
      video_ = nullptr;
    }
    if (!panel || video_) return;
    video_ = new QVideoWidget(panel);
    if (!panel->layout()) {
      auto* layout = new QVBoxLayout(panel);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    panel->layout()->addWidget(video_);
    player_.setVideoOutput(video_);
    video_->show();
  }

 private:
  QMediaPlayer player_;
  QAudioOutput* audio_ = nullptr;
  QVideoWidget* video_ = nullptr;
  std::string fileName_;
};

}  // namespace

std::unique_ptr<TMediaDevice> CreateMultimediaDevice() { return std::make_unique<TMultimediaDevice>(); }
