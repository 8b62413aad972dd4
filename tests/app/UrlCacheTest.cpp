// The embedded browser's cache, emptied before a page file written again is shown.
#include "app/UrlCache.h"

#include "webout/WebServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <QUrl>
#include <QWebEnginePage>

#include <optional>
#include <thread>

namespace {

// A page that says it stays fresh for an hour is loaded from the browser's cache the second time;
// once ClearUrlCache has run (called from a worker, as from anywhere; it hands the work to the
// application's thread), the browser fetches it from the server again.
TEST(UrlCache, ClearingMakesTheBrowserFetchAgain) {
  // A free high port of this process's own: the browser engine lives on in the process and may
  // come back to the address it used.
  TWebServer server(nullptr, 20000 + static_cast<int>(getpid() % 20000));
  int fetches = 0;
  server.SetDispatcher([&fetches](TClientThread*, TWebRequest& request, TWebResponse& response) {
    if (request.Document != "FRESH.HTM") return;
    ++fetches;
    response.CustomHeaders = {"Cache-Control=max-age=3600"};
    response.Content = "<html><body>fresh</body></html>";
  });
  server.SetActive(true);
  ASSERT_TRUE(server.Active());
  const QUrl address(QString("http://127.0.0.1:%1/fresh.htm").arg(server.Port()));
  const auto loaded = [&address] {
    QWebEnginePage page;
    std::optional<bool> finished;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&finished](bool ok) { finished = ok; });
    page.load(address);
    return QTest::qWaitFor([&finished] { return finished.has_value(); }, 60000) && *finished;
  };
  ASSERT_TRUE(loaded());
  ASSERT_EQ(fetches, 1);
  ASSERT_TRUE(loaded());
  ASSERT_EQ(fetches, 1) << "the second load should come from the cache";
  std::thread worker([] { ClearUrlCache(); });
  worker.join();
  QTest::qWait(200);
  ASSERT_TRUE(loaded());
  EXPECT_EQ(fetches, 2);
}

}  // namespace
