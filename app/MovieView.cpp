#include "app/MovieView.h"

#include <QFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

namespace {

constexpr char kMovieCommandScheme[] = "fscommand";

class TMoviePage : public QWebEnginePage {
 public:
  TMoviePage(std::function<void(const QString&, const QString&)> onCommand, QObject* parent)
      : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent), onCommand_(std::move(onCommand)) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (url.scheme() != QLatin1String(kMovieCommandScheme))
      return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    const QString command = url.path(QUrl::FullyDecoded);
    const QString args = url.query(QUrl::FullyDecoded);
    QTimer::singleShot(0, parent(), [handler = onCommand_, command, args] { handler(command, args); });
    return false;
  }

 private:
  std::function<void(const QString&, const QString&)> onCommand_;
};

// A command that still reaches the engine as a request is refused.
class TMovieCommandRefusal : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

}  // namespace

TMovieView::TMovieView(const std::string& resourceName,
                       std::function<void(const QString& command, const QString& args)> onCommand, QWidget* parent)
    : QWebEngineView(parent) {
  setContextMenuPolicy(Qt::NoContextMenu);
  QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
  if (!profile->urlSchemeHandler(kMovieCommandScheme))
    profile->installUrlSchemeHandler(kMovieCommandScheme, new TMovieCommandRefusal(profile));
  auto* page = new TMoviePage(std::move(onCommand), this);
  page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
  setPage(page);
  // The page's own pictures and styles are resources beside it.
  QFile resource(QStringLiteral(":/res/BIN/") + QString::fromLatin1(resourceName.c_str()));
  if (resource.open(QIODevice::ReadOnly)) setHtml(QString::fromUtf8(resource.readAll()), QUrl(QStringLiteral("qrc:/res/BIN/")));
}
