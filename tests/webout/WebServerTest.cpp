#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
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

#include "webout/WebServer.h"

namespace {

// Generous bounds that only keep a broken test from hanging; no assertion depends on them.
constexpr int kHangGuardMs = 60000;

// Runs the application's events (the dispatcher runs there) until `done` holds.
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = kHangGuardMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const timeval timeout{kHangGuardMs / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Everything the server sends until it closes the connection.
std::string ReceiveAll(int fd, std::atomic<bool>* firstByte = nullptr) {
  std::string received;
  char buffer[65536];
  while (true) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    if (firstByte) *firstByte = true;
    received.append(buffer, static_cast<std::size_t>(got));
  }
  return received;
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

TEST_F(WebServerTest, ServesAFile) {
  EXPECT_EQ(Exchange(port, "GET /page1.pdf HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n"),
            "HTTP/1.1 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: application/pdf\r\n"
            "Content-Length: 10\r\nContent: \r\n\r\n0123456789");
  EXPECT_EQ(log, (std::vector<std::string>{"PAGE1.PDF"}));
  EXPECT_EQ(lastMethod, "GET");
  EXPECT_EQ(lastPath, "/");
  EXPECT_EQ(lastRemoteAddr, "127.0.0.1");
  EXPECT_EQ(lastHost, "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(lastServerPort, port);
  EXPECT_NE(lastSender, nullptr);
  EXPECT_TRUE(onApplicationThread);
  EXPECT_FALSE(server->Processing());
}

TEST_F(WebServerTest, HandlerThatSetsNothingGetsTheDefaultAnswer) {
  EXPECT_EQ(Exchange(port, "GET /a/12 HTTP/1.0\r\n\r\n"), kDefaultAnswer);
  EXPECT_EQ(lastPath, "/a/");
  EXPECT_EQ(log, (std::vector<std::string>{"12"}));
  // Without a Host header the request keeps the local machine's name.
  char hostName[256] = {};
  gethostname(hostName, sizeof hostName - 1);
  EXPECT_EQ(lastHost, hostName);
}

TEST_F(WebServerTest, RequestWithoutVersionGetsTheBodyAlone) {
  EXPECT_EQ(Exchange(port, "GET /PAGE1.PDF\r\n"), "0123456789");
  EXPECT_EQ(Exchange(port, "GET /nothing\r\n"), "");
}

TEST_F(WebServerTest, OneRangeGetsPartialContent) {
  EXPECT_EQ(Exchange(port, "GET /PAGE1.PDF HTTP/1.1\r\nRange: bytes=2-5\r\n\r\n"),
            "HTTP/1.1 206 Partial Content\r\nServer: MERO WebServer 1.0\r\nContent-Type: application/pdf\r\n"
            "Content-Length: 4\r\nContent-Range: bytes 2-5/10\r\nContent: \r\n\r\n2345");
  EXPECT_EQ(Exchange(port, "GET /PAGE1.PDF HTTP/1.1\r\nRange: bytes=0-1,4-5\r\n\r\n"),
            "HTTP/1.1 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: application/pdf\r\n"
            "Content-Length: 10\r\nContent: \r\n\r\n0123456789");
}

TEST_F(WebServerTest, StatusCodeWithAndWithoutReason) {
  EXPECT_EQ(Exchange(port, "GET /missing HTTP/1.0\r\n\r\n"),
            "HTTP/1.0 404 Not Found\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\nContent: \r\n\r\n");
  EXPECT_EQ(Exchange(port, "GET /noreason HTTP/1.0\r\n\r\n"), kDefaultAnswer);
}

TEST_F(WebServerTest, Cookie) {
  EXPECT_EQ(Exchange(port, "GET /cookie HTTP/1.0\r\n\r\n"),
            "HTTP/1.0 200 OK\r\nServer: MERO WebServer 1.0\r\nSet-Cookie: a=1; path=/\r\n"
            "Content-Type: text/html\r\nContent: \r\n\r\n");
}

TEST_F(WebServerTest, RequestInSeveralPieces) {
  EXPECT_EQ(Exchange(port, std::vector<std::string>{"GET /pa", "ge1.pdf HT", "TP/1.0\r\n", "\r\n"}),
            "HTTP/1.0 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: application/pdf\r\n"
            "Content-Length: 10\r\nContent: \r\n\r\n0123456789");
}

TEST_F(WebServerTest, BodyReadToContentLength) {
  EXPECT_EQ(Exchange(port, std::vector<std::string>{"POST /form HTTP/1.0\r\nContent-Length: 9\r\n\r\na=1", "&b=%41"}),
            kDefaultAnswer);
  EXPECT_EQ(lastContentFields, (std::vector<std::string>{"a=1", "b=A"}));
}

TEST_F(WebServerTest, MultipartUpload) {
  const std::string data("\x01\x02\r\n\0end", 8);
  const std::string body = "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.bin\"\r\n\r\n" + data +
                           "\r\n--B--\r\n";
  EXPECT_EQ(Exchange(port, "POST /up HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=B\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body),
            kDefaultAnswer);
  EXPECT_EQ(lastFileData, data);
}

TEST_F(WebServerTest, HandlerFailureGets500AndFreesTheServer) {
  EXPECT_EQ(Exchange(port, "GET /throw HTTP/1.0\r\n\r\n"),
            "HTTP/1.0 500 Internal Server Error\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\n"
            "Content: \r\n\r\n");
  EXPECT_FALSE(server->Processing());
  EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n"), kDefaultAnswer);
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

TEST_F(WebServerTest, BadEscapeGets400) {
  const std::string badRequest =
      "HTTP/1.0 400 Bad Request\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/plain\r\n"
      "Content-Length: 17\r\nContent: \r\n\r\n400 Bad Request\r\n";
  EXPECT_EQ(Exchange(port, "GET /x?a=%zz HTTP/1.1\r\n\r\n"), badRequest);
  EXPECT_EQ(Exchange(port, "GET /x?a=%zz\r\n"), badRequest);
  EXPECT_EQ(Exchange(port, std::vector<std::string>{"POST /f HTTP/1.0\r\nContent-Length: 4\r\n\r\n", "x=%4"}),
            badRequest);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(server->Processing());
  EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n"), kDefaultAnswer);
}

TEST_F(WebServerTest, HugeHeadGets431) {
  std::string head = "GET / HTTP/1.0\r\nX-Fill: ";
  head.append(10 * 1024 * 1024, 'a');
  head += "\r\n\r\n";
  const std::string answer = Exchange(port, head);
  // The client may see the connection reset before it reads the answer; it must not hang.
  if (!answer.empty()) {
    EXPECT_EQ(answer.substr(0, 53), "HTTP/1.0 431 Request Header Fields Too Large\r\nServer:");
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n"), kDefaultAnswer);
}

TEST_F(WebServerTest, HugeBodyGets413) {
  EXPECT_EQ(Exchange(port, "POST /f HTTP/1.0\r\nContent-Length: 2000000\r\n\r\nabc").substr(0, 31),
            "HTTP/1.0 413 Payload Too Large\r");
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n"), kDefaultAnswer);
}

TEST_F(WebServerTest, ShortBodyDoesNotBlockLaterRequests) {
  const int shortBody = Connect(port);
  ASSERT_GE(shortBody, 0);
  ASSERT_TRUE(SendAll(shortBody, "POST /f HTTP/1.0\r\nContent-Length: 100\r\n\r\nabc"));
  EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n"), kDefaultAnswer);
  // Ending the connection with the body still short is a malformed request.
  shutdown(shortBody, SHUT_WR);
  EXPECT_EQ(ReceiveAll(shortBody).substr(0, 25), "HTTP/1.0 400 Bad Request\r");
  close(shortBody);
  EXPECT_EQ(log, (std::vector<std::string>{"DEFAULT"}));
}

TEST_F(WebServerTest, CutHeadGets400) {
  const int cut = Connect(port);
  ASSERT_GE(cut, 0);
  ASSERT_TRUE(SendAll(cut, "GET / HTTP/1.0\r\nHost: 127"));
  shutdown(cut, SHUT_WR);
  EXPECT_EQ(ReceiveAll(cut).substr(0, 25), "HTTP/1.0 400 Bad Request\r");
  close(cut);
  EXPECT_TRUE(log.empty());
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

namespace {

// There is no way to look into the profile's cache from here: the test shows that the call is
// safe on the application's thread and from a worker, which hands it to the application's thread.
TEST(ClearUrlCache, RunsOnTheApplicationThreadAndReportsNothing) {
  ClearUrlCache();
  std::thread worker([] { ClearUrlCache(); });
  worker.join();
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(RunEventsUntil([&] { return timer.elapsed() > 100; }));
}

}  // namespace
