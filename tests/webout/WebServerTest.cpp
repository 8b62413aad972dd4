#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackClient.h"
#include "webout/WebServer.h"

namespace {

// Generous bounds that only keep a broken test from hanging; no assertion depends on them.
constexpr int kHangGuardMs = 60000;

// Runs the application's events (the dispatcher runs there) until `done` holds. The loop sleeps
// until an event comes, and looks at `done` every millisecond.
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = kHangGuardMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (done() || elapsed.elapsed() > timeoutMs) loop.quit();
  });
  look.start(1);
  if (!done()) loop.exec();
  return done();
}

using fixtures::ReceiveAll;
using fixtures::SendAll;

int Connect(int port, int receiveBuffer = 0) {
  return fixtures::ConnectLoopback(port, receiveBuffer, kHangGuardMs / 1000);
}

// A client on a thread of its own: sends the parts of a request (with short pauses between them,
// so that they arrive in separate reads), then reads the whole answer.
std::future<std::string> StartClient(int port, std::vector<std::string> parts, std::atomic<bool>* sent = nullptr,
                                     std::atomic<bool>* firstByte = nullptr) {
  return std::async(std::launch::async, [=, parts = std::move(parts)] {
    const int fd = Connect(port);
    if (fd < 0) return std::string("<no connection>");
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!SendAll(fd, parts[i])) break;
    }
    if (sent) *sent = true;
    std::string answer = ReceiveAll(fd, firstByte);
    close(fd);
    return answer;
  });
}

std::string Exchange(int port, std::vector<std::string> parts) {
  auto answer = StartClient(port, std::move(parts));
  EXPECT_TRUE(RunEventsUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? answer.get() : "<hang>";
}

std::string Exchange(int port, const std::string& request) { return Exchange(port, std::vector<std::string>{request}); }

// A port from which a search finds free ports quickly, different per test process.
int StartPort() { return 20000 + static_cast<int>(getpid() % 20000); }

// Holds a port: a socket listening on the loopback address; -1 when the port is taken already.
int HoldPort(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

const std::string kDefaultAnswer =
    "HTTP/1.0 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\nContent: \r\n\r\n";

// A server on a free high port with a handler in the manner of the main window's: a Document that
// names a file of the work folder (matched without regard to case) is served, a few names set
// status codes or cookies, anything else keeps the defaults.
class WebServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    WriteFile("page1.pdf", "0123456789");
    server = std::make_unique<TWebServer>(nullptr, StartPort());
    server->SetDispatcher([this](TClientThread* sender, TWebRequest& request, TWebResponse& response) {
      Handle(sender, request, response);
    });
    server->SetActive(true);
    ASSERT_TRUE(server->Active());
    port = server->Port();
  }

  void WriteFile(const QString& name, const std::string& bytes) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  void Handle(TClientThread* sender, TWebRequest& request, TWebResponse& response) {
    onApplicationThread = onApplicationThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (handling) overlapped = true;
    handling = true;
    log.push_back(request.Document);
    lastSender = sender;
    lastMethod = request.Method;
    lastPath = request.Path;
    lastRemoteAddr = request.RemoteAddr;
    lastHost = request.Host;
    lastServerPort = request.ServerPort;
    lastContentFields = request.ContentFields;
    lastFileData = request.Files.empty() ? std::string() : request.Files.front().File->Data;
    if (extraHandler) extraHandler(request, response);
    if (request.Document == "MISSING") {
      response.StatusCode = 404;
      response.ReasonString = "Not Found";
    } else if (request.Document == "NOREASON") {
      response.StatusCode = 404;
    } else if (request.Document == "COOKIE") {
      TCookie& cookie = response.Cookies.Add();
      cookie.Name = "a";
      cookie.Value = "1";
      cookie.Path = "/";
    } else if (request.Document == "THROW") {
      handling = false;
      throw std::runtime_error("handler failure");
    } else {
      for (const QFileInfo& entry : QDir(folder.path()).entryInfoList(QDir::Files)) {
        if (entry.fileName().toUpper().toStdString() == request.Document) {
          auto file = std::make_unique<QFile>(entry.filePath());
          if (file->open(QIODevice::ReadOnly)) {
            if (entry.suffix().toLower() == "pdf") response.ContentType = "application/pdf";
            response.SetContentStream(std::move(file));
          }
        }
      }
    }
    handling = false;
  }

  QTemporaryDir folder;
  std::unique_ptr<TWebServer> server;
  int port = 0;
  std::function<void(TWebRequest&, TWebResponse&)> extraHandler;
  bool handling = false;
  bool overlapped = false;
  bool onApplicationThread = true;
  std::vector<std::string> log;
  TClientThread* lastSender = nullptr;
  std::string lastMethod, lastPath, lastRemoteAddr, lastHost;
  int lastServerPort = 0;
  std::vector<std::string> lastContentFields;
  std::string lastFileData;
};

const std::string kPageAnswer10 =
    "HTTP/1.0 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: application/pdf\r\n"
    "Content-Length: 10\r\nContent: \r\n\r\n0123456789";
const std::string kPageAnswer11 =
    "HTTP/1.1 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: application/pdf\r\n"
    "Content-Length: 10\r\nContent: \r\n\r\n0123456789";
const std::string kBadRequest =
    "HTTP/1.0 400 Bad Request\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/plain\r\n"
    "Content-Length: 17\r\nContent: \r\n\r\n400 Bad Request\r\n";

std::string MultipartUpload(const std::string& data) {
  const std::string body =
      "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.bin\"\r\n\r\n" + data + "\r\n--B--\r\n";
  return "POST /up HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=B\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct ExchangeCase {
  const char* name;
  std::vector<std::string> parts;  // sent one after the other with short pauses
  std::string answer;              // every byte the client receives
  std::vector<std::string> handled;  // the Documents the handler saw
  std::vector<std::string> contentFields = {};
  std::string fileData = {};
};

// What the client receives, byte for byte, over a real connection.
TEST_F(WebServerTest, AnswersAreByteExact) {
  const std::string upload("\x01\x02\r\n\0end", 8);
  const ExchangeCase cases[] = {
      {"file", {"GET /page1.pdf HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"},
       kPageAnswer11, {"PAGE1.PDF"}},
      {"handler sets nothing", {"GET /a/12 HTTP/1.0\r\n\r\n"}, kDefaultAnswer, {"12"}},
      {"file without version: the body alone", {"GET /PAGE1.PDF\r\n"}, "0123456789", {"PAGE1.PDF"}},
      {"nothing without version", {"GET /nothing\r\n"}, "", {"NOTHING"}},
      {"one range", {"GET /PAGE1.PDF HTTP/1.1\r\nRange: bytes=2-5\r\n\r\n"},
       "HTTP/1.1 206 Partial Content\r\nServer: MERO WebServer 1.0\r\nContent-Type: application/pdf\r\n"
       "Content-Length: 4\r\nContent-Range: bytes 2-5/10\r\nContent: \r\n\r\n2345",
       {"PAGE1.PDF"}},
      {"two ranges: the whole file", {"GET /PAGE1.PDF HTTP/1.1\r\nRange: bytes=0-1,4-5\r\n\r\n"}, kPageAnswer11,
       {"PAGE1.PDF"}},
      {"status with reason", {"GET /missing HTTP/1.0\r\n\r\n"},
       "HTTP/1.0 404 Not Found\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\nContent: \r\n\r\n",
       {"MISSING"}},
      {"status without reason takes the standard one", {"GET /noreason HTTP/1.0\r\n\r\n"},
       "HTTP/1.0 404 Not Found\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\nContent: \r\n\r\n",
       {"NOREASON"}},
      {"cookie", {"GET /cookie HTTP/1.0\r\n\r\n"},
       "HTTP/1.0 200 OK\r\nServer: MERO WebServer 1.0\r\nSet-Cookie: a=1; path=/\r\n"
       "Content-Type: text/html\r\nContent: \r\n\r\n",
       {"COOKIE"}},
      {"request in several pieces", {"GET /pa", "ge1.pdf HT", "TP/1.0\r\n", "\r\n"}, kPageAnswer10, {"PAGE1.PDF"}},
      {"body read to its Content-Length", {"POST /form HTTP/1.0\r\nContent-Length: 9\r\n\r\na=1", "&b=%41"},
       kDefaultAnswer, {"FORM"}, {"a=1", "b=A"}},
      {"multipart upload", {MultipartUpload(upload)}, kDefaultAnswer, {"UP"}, {}, upload},
      {"handler failure", {"GET /throw HTTP/1.0\r\n\r\n"},
       "HTTP/1.0 500 Internal Server Error\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\n"
       "Content: \r\n\r\n",
       {"THROW"}},
      {"bad escape in the query", {"GET /x?a=%zz HTTP/1.1\r\n\r\n"}, kBadRequest, {}},
      {"bad escape without version", {"GET /x?a=%zz\r\n"}, kBadRequest, {}},
      {"bad escape in the body", {"POST /f HTTP/1.0\r\nContent-Length: 4\r\n\r\n", "x=%4"}, kBadRequest, {}},
  };
  for (const auto& c : cases) {
    log.clear();
    lastContentFields.clear();
    lastFileData.clear();
    EXPECT_EQ(Exchange(port, c.parts), c.answer) << c.name;
    EXPECT_EQ(log, c.handled) << c.name;
    EXPECT_EQ(lastContentFields, c.contentFields) << c.name;
    EXPECT_EQ(lastFileData, c.fileData) << c.name;
    EXPECT_FALSE(server->Processing()) << c.name;
  }
  EXPECT_FALSE(overlapped);
}

TEST_F(WebServerTest, HandlerSeesTheRequestAndItsPeerOnTheApplicationThread) {
  Exchange(port, "GET /page1.pdf HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
  EXPECT_EQ(lastMethod, "GET");
  EXPECT_EQ(lastPath, "/");
  EXPECT_EQ(lastRemoteAddr, "127.0.0.1");
  EXPECT_EQ(lastHost, "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(lastServerPort, port);
  EXPECT_NE(lastSender, nullptr);
  EXPECT_TRUE(onApplicationThread);

  // Without a Host header the request keeps the local machine's name.
  Exchange(port, "GET /a/12 HTTP/1.0\r\n\r\n");
  char hostName[256] = {};
  gethostname(hostName, sizeof hostName - 1);
  EXPECT_EQ(lastHost, hostName);
  EXPECT_EQ(lastPath, "/a/");
}

// While one request is in its handler, a second, complete request gets no answer and no handler
// of its own; it is served once the first response has gone.
TEST_F(WebServerTest, RequestsAreHandledOneAtATime) {
  std::atomic<bool> secondSent{false};
  std::atomic<bool> secondAnswered{false};
  std::future<std::string> second;
  bool secondAnsweredDuringFirst = true;
  extraHandler = [&](TWebRequest& request, TWebResponse& response) {
    if (request.Document != "SLOW") return;
    EXPECT_TRUE(server->Processing());
    second = StartClient(port, {"GET /fast HTTP/1.0\r\n\r\n"}, &secondSent, &secondAnswered);
    // Events run here, so the second handler would run now (and overlap) if requests were not
    // handled one at a time.
    RunEventsUntil([&] { return secondSent.load(); });
    QElapsedTimer settle;
    settle.start();
    RunEventsUntil([&] { return settle.elapsed() > 300; });
    secondAnsweredDuringFirst = secondAnswered;
    response.Content = "slow";
  };
  const std::string first = Exchange(port, "GET /slow HTTP/1.0\r\n\r\n");
  EXPECT_TRUE(first.ends_with("slow")) << first;
  EXPECT_FALSE(secondAnsweredDuringFirst);
  ASSERT_TRUE(second.valid());
  ASSERT_TRUE(RunEventsUntil([&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(second.get(), kDefaultAnswer);
  EXPECT_EQ(log, (std::vector<std::string>{"SLOW", "FAST"}));
  EXPECT_FALSE(overlapped);
}

TEST_F(WebServerTest, WaitWhileProcessing) {
  EXPECT_TRUE(server->WaitWhileProcessing(0));
  bool freeDuringHandler = true;
  extraHandler = [&](TWebRequest&, TWebResponse&) { freeDuringHandler = server->WaitWhileProcessing(50); };
  Exchange(port, "GET / HTTP/1.0\r\n\r\n");
  EXPECT_FALSE(freeDuringHandler);
  EXPECT_TRUE(server->WaitWhileProcessing(1000));
}

// ---------------------------------------------------------------------------------------------
// The safe form: nothing a client sends keeps the server from answering the next request.

TEST_F(WebServerTest, IdleConnectionDoesNotBlockLaterRequests) {
  const int idle = Connect(port);
  ASSERT_GE(idle, 0);
  const int idleToo = Connect(port);
  ASSERT_GE(idleToo, 0);
  EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n"), kDefaultAnswer);
  EXPECT_EQ(Exchange(port, "GET /page1.pdf\r\n"), "0123456789");
  close(idle);
  close(idleToo);
}

// A request the server refuses, sent whole on a connection that then stays open.
struct RefusalCase {
  const char* name;
  std::string request;
  std::string answer;  // every byte the client receives once it stops sending
};

std::string HugeHead() {
  std::string head = "GET / HTTP/1.0\r\nX-Fill: ";
  head.append(10 * 1024 * 1024, 'a');
  return head + "\r\n\r\n";
}

// Waits, running the application's events, for a client call on a thread of its own.
template <typename T>
T Await(std::future<T>& call) {
  EXPECT_TRUE(RunEventsUntil([&] { return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return call.get();
}

// The server reads and drops what a client still sends after a refusal, so the client can finish
// sending and then read the whole answer; meanwhile other requests are answered, and the refused
// one never reaches the handler.
TEST_F(WebServerTest, RefusedRequestsKeepNoOneOut) {
  const RefusalCase cases[] = {
      {"huge head", HugeHead(),
       "HTTP/1.0 431 Request Header Fields Too Large\r\nServer: MERO WebServer 1.0\r\n"
       "Content-Type: text/plain\r\nContent-Length: 37\r\nContent: \r\n\r\n"
       "431 Request Header Fields Too Large\r\n"},
      {"huge body", "POST /f HTTP/1.0\r\nContent-Length: 2000000\r\n\r\nabc",
       "HTTP/1.0 413 Payload Too Large\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/plain\r\n"
       "Content-Length: 23\r\nContent: \r\n\r\n413 Payload Too Large\r\n"},
      // Ending the connection with the head or the body still short is a malformed request.
      {"cut head", "GET / HTTP/1.0\r\nHost: 127", kBadRequest},
      {"short body", "POST /f HTTP/1.0\r\nContent-Length: 100\r\n\r\nabc", kBadRequest},
  };
  for (const RefusalCase& c : cases) {
    log.clear();
    const int fd = Connect(port);
    ASSERT_GE(fd, 0) << c.name;
    auto sent = std::async(std::launch::async, [&] { return SendAll(fd, c.request); });
    EXPECT_TRUE(Await(sent)) << c.name;
    EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n"), kDefaultAnswer) << c.name;
    shutdown(fd, SHUT_WR);
    auto answer = std::async(std::launch::async, [fd] { return ReceiveAll(fd); });
    EXPECT_EQ(Await(answer), c.answer) << c.name;
    close(fd);
    EXPECT_EQ(log, (std::vector<std::string>{"DEFAULT"})) << c.name;
  }
}

TEST_F(WebServerTest, SlowRequestGets408AndSilentConnectionIsClosed) {
  TWebServerLimits limits = server->Limits();
  limits.RequestTimeoutMs = 200;
  limits.IdleTimeoutMs = 200;
  server->SetLimits(limits);
  EXPECT_EQ(Exchange(port, "POST /f HTTP/1.0\r\nContent-Length: 100\r\n\r\nabc").substr(0, 29),
            "HTTP/1.0 408 Request Timeout\r");
  EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\nHost: 127.0.0.1"),
            "HTTP/1.0 408 Request Timeout\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/plain\r\n"
            "Content-Length: 21\r\nContent: \r\n\r\n408 Request Timeout\r\n");
  EXPECT_EQ(Exchange(port, std::vector<std::string>{}), "");
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n"), kDefaultAnswer);
}

// ---------------------------------------------------------------------------------------------
// No client stalls the server: whatever the clients below do, a request as the embedded browser
// sends it is answered within a second.

std::string BrowserRequest(int port) {
  return "GET /page1.pdf HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nConnection: keep-alive\r\n"
         "User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36\r\n"
         "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
         "Accept-Encoding: gzip, deflate\r\nAccept-Language: zh-CN,zh;q=0.9\r\n\r\n";
}

// The number of threads of this process.
int ThreadCount() {
  return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A client that asks for a file and then reads `bytes` every `everyMs` milliseconds, or nothing
// when `bytes` is 0, until it is freed.
class TSlowReader {
 public:
  TSlowReader(int port, const std::string& request, std::size_t bytes, int everyMs)
      : fd_(Connect(port, 4096)) {
    if (fd_ < 0 || !SendAll(fd_, request) || bytes == 0) return;
    reader_ = std::thread([this, bytes, everyMs] {
      std::vector<char> buffer(bytes);
      while (!stop_) {
        const ssize_t got = recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got == 0) return;
        for (int waited = 0; waited < everyMs && !stop_; waited += 10)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~TSlowReader() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool Connected() const { return fd_ >= 0; }

 private:
  int fd_;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

class StalledClientsTest : public WebServerTest {
 protected:
  void ExpectBrowserAnsweredWithinASecond(const std::string& label) {
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Exchange(port, BrowserRequest(port)), kPageAnswer11) << label;
    EXPECT_LT(timer.elapsed(), 1000) << label;
  }

  void WriteLargeFile() {
    std::string bytes(8 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    WriteFile("large.pdf", bytes);
  }

  std::string LargeFileRequest() const {
    return "GET /large.pdf HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  }
};

TEST_F(StalledClientsTest, SilentConnectionsDoNotKeepTheBrowserOut) {
  for (const int silent : {32, 100}) {
    std::vector<int> held;
    for (int i = 0; i < silent; ++i) {
      held.push_back(Connect(port));
      ASSERT_GE(held.back(), 0) << i;
    }
    ExpectBrowserAnsweredWithinASecond(std::to_string(silent) + " silent connections");
    ExpectBrowserAnsweredWithinASecond(std::to_string(silent) + " silent connections, again");
    for (const int fd : held) close(fd);
    EXPECT_TRUE(RunEventsUntil([&] { return server->OpenConnections() == 0; })) << silent;
  }
}

struct SlowReaderCase {
  const char* name;
  int clients;
  std::size_t bytes;  // read every `everyMs`; 0: the clients read nothing
  int everyMs;
};

// A large file going out to clients that read slowly or not at all holds none of the others: the
// server's turn ends with the handler, and each response goes out on its own connection's thread.
TEST_F(StalledClientsTest, SlowReadersOfALargeFileDoNotDelayOthers) {
  WriteLargeFile();
  const SlowReaderCase cases[] = {
      {"a client reading 2 kB every 1.5 s", 1, 2048, 1500},
      {"three clients reading nothing", 3, 0, 0},
  };
  for (const auto& c : cases) {
    log.clear();
    std::vector<std::unique_ptr<TSlowReader>> readers;
    for (int i = 0; i < c.clients; ++i) {
      readers.push_back(std::make_unique<TSlowReader>(port, LargeFileRequest(), c.bytes, c.everyMs));
      ASSERT_TRUE(readers.back()->Connected()) << c.name;
    }
    ASSERT_TRUE(RunEventsUntil([&] {
      return std::count(log.begin(), log.end(), "LARGE.PDF") == c.clients && !server->Processing();
    })) << c.name;
    ExpectBrowserAnsweredWithinASecond(c.name);
    ExpectBrowserAnsweredWithinASecond(std::string(c.name) + ", again");
    readers.clear();
    EXPECT_TRUE(RunEventsUntil([&] { return server->OpenConnections() == 0; })) << c.name;
  }
}

// Clients that send their heads a byte at a time, for longer than the browser needs, delay nobody.
TEST_F(StalledClientsTest, SlowHeaderClientsDoNotDelayOthers) {
  std::vector<int> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(Connect(port));
    ASSERT_GE(slow.back(), 0) << i;
    ASSERT_TRUE(SendAll(slow.back(), "GET /page1.pdf HTTP/1.1\r\n"));
  }
  std::atomic<bool> stop{false};
  std::thread feeder([&] {
    while (!stop) {
      for (const int fd : slow) send(fd, "X", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  ExpectBrowserAnsweredWithinASecond("40 slow heads");
  QElapsedTimer pause;
  pause.start();
  RunEventsUntil([&] { return pause.elapsed() > 500; });
  ExpectBrowserAnsweredWithinASecond("40 slow heads, later");
  stop = true;
  feeder.join();
  for (const int fd : slow) close(fd);
  EXPECT_EQ(std::count(log.begin(), log.end(), "PAGE1.PDF"), 2);
}

// Beyond its slots for connections still reading their requests, the server drops the oldest of
// them, one that has sent nothing before one that has.
TEST_F(StalledClientsTest, TooManyUnfinishedConnectionsDropTheOldestSilentOne) {
  TWebServerLimits limits = server->Limits();
  limits.MaxUnfinishedConnections = 3;
  limits.UnfinishedGraceMs = 0;
  server->SetLimits(limits);
  auto closedByServer = [](int fd) {
    pollfd poller{fd, POLLIN, 0};
    char byte = 0;
    return poll(&poller, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
  };
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(Connect(port));
    ASSERT_GE(held.back(), 0);
    // The oldest begins its request before the others come, so that its bytes have surely
    // arrived when the server chooses.
    if (i == 0) {
      ASSERT_TRUE(SendAll(held[0], "GET / HT"));
    }
    ASSERT_TRUE(RunEventsUntil([&] { return server->OpenConnections() == i + 1; }));
  }
  held.push_back(Connect(port));
  ASSERT_TRUE(RunEventsUntil([&] { return closedByServer(held[1]); }));
  held.push_back(Connect(port));
  ASSERT_TRUE(RunEventsUntil([&] { return closedByServer(held[2]); }));
  EXPECT_FALSE(closedByServer(held[0]));
  EXPECT_FALSE(closedByServer(held[3]));
  EXPECT_TRUE(RunEventsUntil([&] { return server->OpenConnections() == 3; }));
  // A browser's request still gets through, and the oldest connection can still finish its own.
  EXPECT_EQ(Exchange(port, BrowserRequest(port)), kPageAnswer11);
  ASSERT_TRUE(SendAll(held[0], "TP/1.0\r\n\r\n"));
  auto answer = std::async(std::launch::async, [&] { return ReceiveAll(held[0]); });
  ASSERT_TRUE(RunEventsUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(answer.get(), kDefaultAnswer);
  for (const int fd : held) close(fd);
}

struct SendLimitCase {
  const char* name;
  int sendTimeoutMs;
  int minBytesPerSecond;
  int maxSendMs;
};

// A response that its client does not take fast enough is given up and its connection closed.
TEST_F(StalledClientsTest, ResponseToAClientTooSlowIsGivenUp) {
  WriteLargeFile();
  const SendLimitCase cases[] = {
      {"sends that move nothing", 50, 0, kHangGuardMs},
      {"too slow on average", kHangGuardMs, 64 * 1024 * 1024, kHangGuardMs},
      {"too long in all", kHangGuardMs, 0, 300},
  };
  for (const auto& c : cases) {
    TWebServerLimits limits = server->Limits();
    limits.SendTimeoutMs = c.sendTimeoutMs;
    limits.SendGraceMs = 100;
    limits.MinSendBytesPerSecond = c.minBytesPerSecond;
    limits.MaxSendMs = c.maxSendMs;
    server->SetLimits(limits);
    log.clear();
    const int fd = Connect(port, 4096);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, LargeFileRequest()));
    // The handler has run and the server has closed the connection: nothing waits for the
    // client below, which then reads what the server sent before it gave up.
    EXPECT_TRUE(RunEventsUntil([&] { return log.size() == 1 && server->OpenConnections() == 0; })) << c.name;
    EXPECT_LT(ReceiveAll(fd).size(), std::size_t{8 * 1024 * 1024}) << c.name;
    close(fd);
  }
}

// After a burst of clients the server holds no connection and no thread more than before it.
TEST_F(StalledClientsTest, ThreadsReturnToRestAfterABurst) {
  ASSERT_EQ(Exchange(port, BrowserRequest(port)), kPageAnswer11);
  ASSERT_TRUE(RunEventsUntil([&] { return server->OpenConnections() == 0; }));
  const int resting = ThreadCount();
  std::vector<std::future<int>> clients;
  for (int i = 0; i < 200; ++i) {
    clients.push_back(std::async(std::launch::async, [this] {
      const int fd = Connect(port);
      if (fd < 0) return 0;
      const bool good = SendAll(fd, BrowserRequest(port)) && ReceiveAll(fd) == kPageAnswer11;
      close(fd);
      return good ? 1 : 0;
    }));
  }
  ASSERT_TRUE(RunEventsUntil([&] {
    return std::all_of(clients.begin(), clients.end(), [](const std::future<int>& client) {
      return client.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
  }));
  int good = 0;
  for (auto& client : clients) good += client.get();
  EXPECT_EQ(good, 200);
  EXPECT_TRUE(RunEventsUntil([&] { return server->OpenConnections() == 0 && ThreadCount() <= resting; }))
      << ThreadCount() << " threads, " << resting << " at rest";
}

struct HostCase {
  const char* header;  // "%d" stands for the server's port
  bool allowed;
};

TEST_F(WebServerTest, HostHeaderMustNameTheLoopbackHostAndPort) {
  const HostCase cases[] = {
      {"Host: 127.0.0.1:%d", true},
      {"Host: localhost:%d", true},
      {"Host: LOCALHOST:%d", true},
      {"host:localhost:%d ", true},
      {"Host: evil.example:%d", false},
      {"Host: evil.example", false},
      {"Host: 127.0.0.1", false},
      {"Host: localhost", false},
      {"Host: 127.0.0.1:1%d", false},
      {"Host: 127.0.0.2:%d", false},
      {"Host: [::1]:%d", false},
      {"Host: 127.0.0.1:%d\r\nHost: evil.example", false},
      {"hOsT: attacker.example:%d", false},
  };
  const std::string refused =
      "HTTP/1.0 403 Forbidden\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/plain\r\n"
      "Content-Length: 15\r\nContent: \r\n\r\n403 Forbidden\r\n";
  for (const auto& c : cases) {
    std::string header = c.header;
    const std::size_t mark = header.find("%d");
    if (mark != std::string::npos) header.replace(mark, 2, std::to_string(port));
    const std::string answer = Exchange(port, "GET / HTTP/1.1\r\n" + header + "\r\n\r\n");
    if (c.allowed) {
      EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << header;
    } else {
      EXPECT_EQ(answer, refused) << header;
    }
  }
  EXPECT_EQ(log.size(), 4u);
}

struct HostTableCase {
  const char* head;
  int port;
  bool allowed;
};

TEST(HostHeadersAllowed, LoopbackHostWithTheServersPort) {
  const HostTableCase cases[] = {
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1:8080", 8080, true},
      {"GET / HTTP/1.1\r\nHost: localhost:8080\r\nAccept: */*", 8080, true},
      {"GET / HTTP/1.1\r\nHOST:\tLocalHost:8080\t", 8080, true},
      {"GET / HTTP/1.1\r\nAccept: */*", 8080, true},
      {"GET /X.TXT", 8080, true},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1", 80, true},
      {"GET / HTTP/1.1\r\nHost: localhost", 80, true},
      {"GET / HTTP/1.1\r\nHost: localhost:80", 80, true},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1", 8080, false},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1:80", 8080, false},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1:8081", 8080, false},
      {"GET / HTTP/1.1\r\nHost: ", 8080, false},
      {"GET / HTTP/1.1\r\nHost: rebound.example:80", 80, false},
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1.nip.io:8080", 8080, false},
      {"GET / HTTP/1.1\nHost: 127.0.0.1:8080\nHost: evil:8080", 8080, false},
      {"GET / HTTP/1.1\r\nX-Host: evil\r\nHostile: x", 8080, true},
  };
  for (const auto& c : cases) EXPECT_EQ(HostHeadersAllowed(c.head, c.port), c.allowed) << c.head << " port " << c.port;
}

TEST_F(WebServerTest, FreeingTheServerWhileARequestWaitsForTheHandler) {
  auto answer = StartClient(port, {"GET / HTTP/1.0\r\n\r\n"});
  // The worker has the server's turn and waits for this thread, which does not run events now.
  QElapsedTimer timer;
  timer.start();
  while (!server->Processing() && timer.elapsed() < kHangGuardMs) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(server->Processing());
  server.reset();
  ASSERT_TRUE(RunEventsUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(answer.get(), "");
  EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------------------------------------
// Listening

// The local-address column of /proc/net/tcp for the listening socket of `port`.
std::string ProcListeningAddress(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char portHex[8];
  std::snprintf(portHex, sizeof portHex, "%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == portHex) {
      return local.substr(0, local.size() - 5);
    }
  }
  return "";
}

TEST_F(WebServerTest, ListensOnTheLoopbackAddressOnly) {
  EXPECT_EQ(server->ListenAddress(), "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(ProcListeningAddress(port), "0100007F");
}

TEST_F(WebServerTest, SwitchingOffClosesTheSocketAndOnOpensItAgain) {
  server->SetActive(false);
  EXPECT_FALSE(server->Active());
  EXPECT_EQ(server->ListenAddress(), "");
  EXPECT_LT(Connect(port), 0);
  server->SetActive(true);
  ASSERT_TRUE(server->Active());
  EXPECT_EQ(Exchange(server->Port(), "GET / HTTP/1.0\r\n\r\n"), kDefaultAnswer);
}

TEST(WebServer, CreatedInactiveOnPort80) {
  TWebServer server;
  EXPECT_EQ(server.Port(), 80);
  EXPECT_FALSE(server.Active());
  EXPECT_FALSE(server.Processing());
  EXPECT_FALSE(server.Dispatcher());
}

TEST(WebServer, HeldPortMakesTheServerTakeTheNext) {
  int held = -1;
  int start = StartPort() + 100;
  for (; start < 65000 && held < 0; ++start) {
    held = HoldPort(start);
    if (held < 0) continue;
    const int next = HoldPort(start + 1);
    if (next >= 0) {
      close(next);
      break;
    }
    close(held);
    held = -1;
  }
  ASSERT_GE(held, 0);
  TWebServer server(nullptr, start);
  server.SetActive(true);
  ASSERT_TRUE(server.Active());
  EXPECT_EQ(server.Port(), start + 1);
  EXPECT_EQ(server.ListenAddress(), "127.0.0.1:" + std::to_string(start + 1));
  close(held);
}

TEST(WebServer, NoFreePortUpTo65535LeavesTheServerInactive) {
  const int held = HoldPort(65535);  // -1 when something else holds it, which serves as well
  TWebServer server(nullptr, 65535);
  server.SetActive(true);
  EXPECT_FALSE(server.Active());
  EXPECT_EQ(server.Port(), 65535);
  if (held >= 0) close(held);
}

// ---------------------------------------------------------------------------------------------
// A real browser

TEST_F(WebServerTest, ChromiumFetchesAFile) {
  const QString chromium = QStandardPaths::findExecutable("chromium");
  if (chromium.isEmpty()) GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
  WriteFile("Hello.htm", "<html><body><p id=\"m\">torva local server says hello</p></body></html>");
  QTemporaryDir profile;
  ASSERT_TRUE(profile.isValid());

  QProcess browser;
  QStringList arguments = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                           "--disable-background-networking", "--disable-component-update", "--disable-sync",
                           "--disable-dev-shm-usage", "--user-data-dir=" + profile.path(), "--dump-dom",
                           QString("http://127.0.0.1:%1/HELLO.HTM").arg(port)};
  if (geteuid() == 0) arguments.prepend("--no-sandbox");
  browser.start(chromium, arguments);
  ASSERT_TRUE(browser.waitForStarted(kHangGuardMs));
  const bool finished = RunEventsUntil([&] { return browser.state() == QProcess::NotRunning; }, 120000);
  if (!finished) {
    browser.kill();
    browser.waitForFinished(5000);
  }
  ASSERT_TRUE(finished);
  const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
  EXPECT_TRUE(dom.contains("torva local server says hello")) << dom.toStdString() << "\n"
                                                                << browser.readAllStandardError().toStdString();
  EXPECT_NE(std::find(log.begin(), log.end(), "HELLO.HTM"), log.end());
}

}  // namespace
