/*
 * Shows an HTML resource and turns its command links into calls of the owner's handler. The view
 * loads the bytes into its own page, which inspects navigation requests: a command link is
 * cancelled and its handler queued on the event loop, while other addresses get Qt's usual
 * decision.
 */
#include "app/MovieView.h"

#include <QFile>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

namespace {

constexpr char kMovieCommandScheme[] = "fscommand";

// A command that still reaches the engine as a request is refused.
class TMovieCommandRefusal : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

}  // namespace

TCommandPage::TCommandPage(TMovieCommand onCommand, QObject* parent)
    : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent), onCommand_(std::move(onCommand)) {
  QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
  // The default profile is shared, so only the first page installs the handler; as the profile's
  // child it outlives that page.
  if (!profile->urlSchemeHandler(kMovieCommandScheme))
    profile->installUrlSchemeHandler(kMovieCommandScheme, new TMovieCommandRefusal(profile));
  // Otherwise the engine hands an unknown scheme to the desktop.
  settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

bool TCommandPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (url.scheme() != QLatin1String(kMovieCommandScheme)) return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
  // "fscommand:open?a%20b" gives the command "open" and the arguments "a b".
  const QString command = url.path(QUrl::FullyDecoded);
  const QString args = url.query(QUrl::FullyDecoded);
  // The page's parent is the timer's context: if it is destroyed first, the call is dropped. The
  // lambda holds its own copy of the handler.
  QTimer::singleShot(0, parent(), [handler = onCommand_, command, args] { handler(command, args); });
  return false;
}

TMovieView::TMovieView(const std::string& resourceName, TMovieCommand onCommand, QWidget* parent)
    : QWebEngineView(parent) {
  setContextMenuPolicy(Qt::NoContextMenu);
  setPage(new TCommandPage(std::move(onCommand), this));
  // The page's own pictures and styles are resources beside it.
  QFile resource(QStringLiteral(":/res/BIN/") + QString::fromLatin1(resourceName.c_str()));
  if (resource.open(QIODevice::ReadOnly)) setHtml(QString::fromUtf8(resource.readAll()), QUrl(QStringLiteral("qrc:/res/BIN/")));
}
