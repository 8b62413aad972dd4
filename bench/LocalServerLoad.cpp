// The local server under load: many clients, each making its requests one after the other (one
// connection per request, as HTTP/1.0 has it) for a 64 kB page file, while the application's
// thread runs the handler. Reported: requests per second of the first and the last run, failed
// requests, and the process's threads and resident memory at rest (after a warm-up burst of one
// request per client has filled the allocator's per-thread pools) and after the runs, once the
// server has closed every connection.
#include "support/LoopbackClient.h"
#include "webout/WebServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPageBytes = 64 * 1024;

int ThreadCount() {
  return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    if (field == "VmRSS:") {
      double kib = 0;
      status >> kib;
      return kib / 1024;
    }
  }
  return 0;
}

class TLoad {
 public:
  TLoad() : server_(nullptr, 20000 + static_cast<int>(getpid() % 20000)) {
    QFile page(folder_.filePath("PAGE.PDF"));
    page.open(QIODevice::WriteOnly);
    page.write(QByteArray(kPageBytes, 'p'));
    page.close();
    server_.SetDispatcher([this](TClientThread*, TWebRequest& request, TWebResponse& response) {
      auto file = std::make_unique<QFile>(folder_.filePath(QString::fromStdString(request.Document)));
      if (file->open(QIODevice::ReadOnly)) response.SetContentStream(std::move(file));
    });
    server_.SetActive(true);
    request_ = "GET /page.pdf HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.Port()) + "\r\n\r\n";
    answerBytes_ = std::string("HTTP/1.1 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\n"
                               "Content-Length: " + std::to_string(kPageBytes) + "\r\nContent: \r\n\r\n")
                       .size() +
                   kPageBytes;
  }

  bool Active() const { return server_.Active(); }

  // Runs `clients` clients of `requests` requests each while this (the application's) thread
  // runs the handler; returns the requests answered in full.
  int Burst(int clients, int requests) {
    std::atomic<int> running{clients};
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&] {
        for (int r = 0; r < requests; ++r) {
          const int fd = fixtures::ConnectLoopback(server_.Port());
          if (fd < 0) continue;
          if (fixtures::SendAll(fd, request_) && fixtures::ReceiveAll(fd).size() == answerBytes_) ++good;
          close(fd);
        }
        // Wakes the application's thread from its wait for events.
        if (--running == 0) QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
      });
    }
    while (running > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto& thread : threads) thread.join();
    return good;
  }

  // Waits until the server holds no connection and the process has no more threads than `threads`.
  void Settle(int threads) {
    QElapsedTimer settle;
    settle.start();
    while ((server_.OpenConnections() > 0 || ThreadCount() > threads) && settle.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }

 private:
  QTemporaryDir folder_;
  TWebServer server_;
  std::string request_;
  std::size_t answerBytes_ = 0;
};

void ServerLoad(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const int requests = static_cast<int>(state.range(1));
  TLoad load;
  if (!load.Active()) {
    state.SkipWithError("the server found no port");
    return;
  }
  const int restingThreads = ThreadCount();
  load.Burst(clients, 1);
  load.Settle(restingThreads);
  const double restingMiB = ResidentMiB();

  std::vector<double> rates;
  int failed = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const int good = load.Burst(clients, requests);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    rates.push_back(clients * requests / seconds);
    failed += clients * requests - good;
  }

  load.Settle(restingThreads);
  state.counters["first_run_requests_per_s"] = rates.front();
  state.counters["last_run_requests_per_s"] = rates.back();
  state.counters["failed"] = failed;
  state.counters["threads_at_rest"] = restingThreads;
  state.counters["threads_after"] = ThreadCount();
  state.counters["rss_at_rest_MiB"] = restingMiB;
  state.counters["rss_after_MiB"] = ResidentMiB();
}

}  // namespace

BENCHMARK(ServerLoad)->Args({200, 50})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The handler runs on the application's thread, as in the program.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
