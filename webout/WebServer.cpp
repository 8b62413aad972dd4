#include "webout/WebServer.h"

#include "foundation/Tools.h"

#include <QCoreApplication>
#include <QThread>
#include <QWebEngineProfile>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>

// State shared by the server and its workers. A worker may outlive the server object (it can be
// waiting for the application's thread when the server is freed there), so it holds the core, never
// the server.
struct TWebServerCore {
  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;        // the server is being freed: workers end without answering
  bool acceptStopping = false;  // the listening socket is being closed
  bool processing = false;      // a complete request is being dispatched and answered
  int liveWorkers = 0;
  int dispatchingWorkers = 0;   // workers waiting for the application's thread
  std::set<int> connections;
  int port = 0;
  std::string hostName;
  TWebDispatcher dispatcher;
  TWebServerLimits limits;

  bool Stopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }
};

namespace {

using TClock = std::chrono::steady_clock;
constexpr std::size_t npos = std::string::npos;
constexpr int kDrainMs = 2000;

int MillisecondsUntil(TClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Appends what arrives within the deadline. Returns the number of bytes appended, 0 when the peer
// closed or the connection failed, -1 on timeout.
long Receive(int fd, std::string& into, TClock::time_point deadline) {
  char buffer[65536];
  while (true) {
    const int wait = MillisecondsUntil(deadline);
    if (wait <= 0) return -1;
    pollfd poller{fd, POLLIN, 0};
    const int ready = poll(&poller, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return 0;
    if (ready == 0) continue;
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got <= 0) return 0;
    into.append(buffer, static_cast<std::size_t>(got));
    return got;
  }
}

// The end of the head (the first empty line) and the start of the body after it.
bool FindHeadEnd(const std::string& text, std::size_t limit, std::size_t& headEnd, std::size_t& bodyStart) {
  const std::string_view window = std::string_view(text).substr(0, limit);
  const std::size_t crlf = window.find("\r\n\r\n");
  const std::size_t lf = window.find("\n\n");
  if (crlf == npos && lf == npos) return false;
  if (crlf != npos && (lf == npos || crlf + 1 <= lf)) {
    headEnd = crlf;
    bodyStart = crlf + 4;
  } else {
    headEnd = lf;
    bodyStart = lf + 2;
  }
  return true;
}

// The peer's name by reverse lookup (the numeric address when there is none) and its address.
void DescribePeer(int fd, std::string& name, std::string& address) {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return;
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text)) address = text;
  char host[NI_MAXHOST] = {};
  if (getnameinfo(reinterpret_cast<sockaddr*>(&peer), length, host, sizeof host, nullptr, 0, NI_NOFQDN) == 0) {
    name = host;
  } else {
    name = address;
  }
}

std::string LocalHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

TSendFunction SocketSender(int fd) {
  return [fd](const char* data, std::size_t length) -> long {
    const ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) return 0;
    return static_cast<long>(sent);
  };
}

void StartWorker(const std::shared_ptr<TWebServerCore>& core, int fd) {
  TWebDispatcher dispatcher;
  TWebServerLimits limits;
  {
    std::lock_guard lock(core->mutex);
    if (core->stopping) {
      close(fd);
      return;
    }
    dispatcher = core->dispatcher;
    limits = core->limits;
    ++core->liveWorkers;
    core->connections.insert(fd);
  }
  auto worker = std::make_unique<TClientThread>(core, fd, std::move(dispatcher), limits);
  try {
    std::thread([worker = std::move(worker)]() mutable {
      worker->ClientExecute();
      worker.reset();
    }).detach();
  } catch (const std::system_error&) {
    // The worker went with the failed thread: its connection is closed.
  }
}

void AcceptLoop(std::shared_ptr<TWebServerCore> core, int listenFd, int wakeFd) {
  while (true) {
    {
      std::unique_lock lock(core->mutex);
      core->changed.wait(lock, [&] {
        return core->acceptStopping || core->stopping || core->liveWorkers < core->limits.MaxConnections;
      });
      if (core->acceptStopping || core->stopping) return;
    }
    pollfd pollers[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(pollers, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || pollers[1].revents != 0) return;
    if ((pollers[0].revents & (POLLERR | POLLNVAL)) != 0) return;
    if ((pollers[0].revents & POLLIN) == 0) continue;
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      continue;
    }
    StartWorker(core, fd);
  }
}

}  // namespace

bool HostHeadersAllowed(std::string_view head, int port) {
  const std::string withPort = ":" + std::to_string(port);
  std::size_t pos = head.find_first_of("\r\n");
  while (pos != npos && pos < head.size()) {
    while (pos < head.size() && (head[pos] == '\r' || head[pos] == '\n')) ++pos;
    const std::size_t end = std::min(head.find_first_of("\r\n", pos), head.size());
    const std::string_view line = head.substr(pos, end - pos);
    pos = end;
    const std::size_t colon = line.find(':');
    if (colon == npos || !SameTextNoCase(TrimBlanksAndTabs(line.substr(0, colon)), "host")) continue;
    const std::string_view value = TrimBlanksAndTabs(line.substr(colon + 1));
    bool allowed = false;
    for (const char* host : {"127.0.0.1", "localhost"}) {
      if (SameTextNoCase(value, std::string(host) + withPort) || (port == 80 && SameTextNoCase(value, host))) {
        allowed = true;
      }
    }
    if (!allowed) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// TWebServer

TWebServer::TWebServer(QObject* owner, int port)
    : QObject(owner), core_(std::make_shared<TWebServerCore>()), port_(std::clamp(port, 1, 65535)) {}

TWebServer::~TWebServer() {
  SetActive(false);
  std::unique_lock lock(core_->mutex);
  core_->stopping = true;
  for (const int fd : core_->connections) shutdown(fd, SHUT_RDWR);
  core_->changed.notify_all();
  // Workers waiting for this (the application's) thread cannot end before it returns to its
  // event loop; they find the server stopping and end then. The others end at once.
  core_->changed.wait_for(lock, std::chrono::seconds(5),
                          [&] { return core_->liveWorkers == core_->dispatchingWorkers; });
}

void TWebServer::SetPort(int port) {
  port = std::clamp(port, 1, 65535);
  if (port == port_) return;
  const bool wasActive = Active();
  SetActive(false);
  port_ = port;
  if (wasActive) SetActive(true);
}

// The port search: try each port from the current one upwards until one opens for listening.
void TWebServer::SetActive(bool active) {
  if (active == Active()) return;
  if (!active) {
    {
      std::lock_guard lock(core_->mutex);
      core_->acceptStopping = true;
    }
    core_->changed.notify_all();
    const char wake = 1;
    (void)!write(wakeFds_[1], &wake, 1);
    if (acceptThread_.joinable()) acceptThread_.join();
    close(listenFd_);
    close(wakeFds_[0]);
    close(wakeFds_[1]);
    listenFd_ = -1;
    wakeFds_[0] = wakeFds_[1] = -1;
    return;
  }

  if (pipe2(wakeFds_, O_CLOEXEC) != 0) return;
  for (int port = port_; port <= 65535; ++port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, SOMAXCONN) == 0) {
      listenFd_ = fd;
      port_ = port;
      break;
    }
    close(fd);
  }
  if (listenFd_ < 0) {
    close(wakeFds_[0]);
    close(wakeFds_[1]);
    wakeFds_[0] = wakeFds_[1] = -1;
    return;
  }
  {
    std::lock_guard lock(core_->mutex);
    core_->acceptStopping = false;
    core_->port = port_;
    core_->hostName = LocalHostName();
  }
  acceptThread_ = std::thread(AcceptLoop, core_, listenFd_, wakeFds_[0]);
}

bool TWebServer::Processing() const {
  std::lock_guard lock(core_->mutex);
  return core_->processing;
}

TWebDispatcher TWebServer::Dispatcher() const {
  std::lock_guard lock(core_->mutex);
  return core_->dispatcher;
}

void TWebServer::SetDispatcher(TWebDispatcher dispatcher) {
  std::lock_guard lock(core_->mutex);
  core_->dispatcher = std::move(dispatcher);
}

TWebServerLimits TWebServer::Limits() const {
  std::lock_guard lock(core_->mutex);
  return core_->limits;
}

void TWebServer::SetLimits(const TWebServerLimits& limits) {
  {
    std::lock_guard lock(core_->mutex);
    core_->limits = limits;
    core_->limits.MaxConnections = std::max(1, limits.MaxConnections);
  }
  core_->changed.notify_all();
}

bool TWebServer::WaitWhileProcessing(int timeoutMs) const {
  std::unique_lock lock(core_->mutex);
  auto free = [&] { return !core_->processing; };
  if (timeoutMs <= 0) {
    core_->changed.wait(lock, free);
  } else {
    core_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), free);
  }
  return !core_->processing;
}

std::string TWebServer::ListenAddress() const {
  if (listenFd_ < 0) return std::string();
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::string();
  char text[INET_ADDRSTRLEN] = {};
  if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) return std::string();
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// ---------------------------------------------------------------------------------------------
// TClientThread

TClientThread::TClientThread(std::shared_ptr<TWebServerCore> core, int connection, TWebDispatcher dispatcher,
                             const TWebServerLimits& limits)
    : core_(std::move(core)), connection_(connection), dispatcher_(std::move(dispatcher)), limits_(limits) {}

TClientThread::~TClientThread() {
  response_.reset();
  request_.reset();
  {
    std::lock_guard lock(core_->mutex);
    core_->connections.erase(connection_);
    --core_->liveWorkers;
  }
  close(connection_);
  core_->changed.notify_all();
}

// One request: read it whole (outside the server's turn, so a silent connection holds nobody),
// then take the turn, dispatch on the application's thread, answer and give the turn back.
void TClientThread::ClientExecute() {
  try {
    const timeval sendTimeout{limits_.SendTimeoutMs / 1000, (limits_.SendTimeoutMs % 1000) * 1000};
    setsockopt(connection_, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);

    switch (ReadRequest()) {
      case TReadResult::Complete:
        break;
      case TReadResult::Closed:
        return;
      case TReadResult::TimedOut:
        SendError(408, "Request Timeout");
        return;
      case TReadResult::HeadTooLarge:
        SendError(431, "Request Header Fields Too Large");
        return;
      case TReadResult::BodyTooLarge:
        SendError(413, "Payload Too Large");
        return;
      case TReadResult::BadRequest:
        SendError(400, "Bad Request");
        return;
      case TReadResult::Refused:
        SendError(403, "Forbidden");
        return;
    }
    {
      std::unique_lock lock(core_->mutex);
      core_->changed.wait(lock, [&] { return !core_->processing || core_->stopping; });
      if (core_->stopping) return;
      core_->processing = true;
    }
    struct TTurn {
      TWebServerCore& core;
      ~TTurn() {
        {
          std::lock_guard lock(core.mutex);
          core.processing = false;
        }
        core.changed.notify_all();
      }
    };
    {
      TTurn turn{*core_};
      response_ = std::make_unique<TWebResponse>(*request_);
      if (!Dispatch()) {
        response_ = std::make_unique<TWebResponse>(*request_);
        response_->StatusCode = 500;
        response_->ReasonString = "Internal Server Error";
      }
      if (core_->Stopping()) return;
      SendResponse(*response_, SocketSender(connection_));
      response_.reset();
      request_.reset();
      shutdown(connection_, SHUT_WR);
    }
    FinishConnection();
  } catch (...) {
    // A worker never lets anything out: the connection is closed by the destructor.
  }
}

TClientThread::TReadResult TClientThread::ReadRequest() {
  std::string text;
  const TClock::time_point idleDeadline = TClock::now() + std::chrono::milliseconds(limits_.IdleTimeoutMs);
  TClock::time_point requestDeadline = idleDeadline;
  bool started = false;  // the first byte has come: the request deadline holds from then on

  auto receive = [&](std::string& into) -> std::optional<TReadResult> {
    const long got = Receive(connection_, into, started ? requestDeadline : idleDeadline);
    if (got < 0) return started ? TReadResult::TimedOut : TReadResult::Closed;
    if (got == 0) return started && !core_->Stopping() ? TReadResult::BadRequest : TReadResult::Closed;
    if (!started) {
      started = true;
      requestDeadline = TClock::now() + std::chrono::milliseconds(limits_.RequestTimeoutMs);
    }
    return std::nullopt;
  };

  // The head: up to the first empty line, or the first line alone when it carries no version (such
  // a request has no headers and gets the body alone).
  std::size_t headEnd = 0;
  std::size_t bodyStart = 0;
  bool versionless = false;
  bool firstLineChecked = false;
  while (!FindHeadEnd(text, limits_.MaxHeadBytes + 4, headEnd, bodyStart)) {
    const std::size_t lineEnd = firstLineChecked ? npos : text.find_first_of("\r\n");
    if (lineEnd != npos) {
      firstLineChecked = true;
      TWebRequest scratch;
      try {
        scratch.Parse(std::string_view(text).substr(0, lineEnd));
      } catch (const EConvertError&) {
        return TReadResult::BadRequest;
      }
      if (scratch.ProtocolVersion.empty()) {
        versionless = true;
        headEnd = bodyStart = text.size();
        break;
      }
    }
    if (text.size() > limits_.MaxHeadBytes) return TReadResult::HeadTooLarge;
    if (const auto failed = receive(text)) return *failed;
  }
  if (headEnd > limits_.MaxHeadBytes) return TReadResult::HeadTooLarge;

  request_ = std::make_unique<TWebRequest>();
  {
    std::lock_guard lock(core_->mutex);
    request_->ServerPort = core_->port;
    request_->Host = core_->hostName;
  }
  DescribePeer(connection_, request_->RemoteHost, request_->RemoteAddr);
  try {
    request_->Parse(text);
  } catch (const EConvertError&) {
    return TReadResult::BadRequest;
  }
  if (versionless) return TReadResult::Complete;
  if (!HostHeadersAllowed(std::string_view(text).substr(0, headEnd), request_->ServerPort)) return TReadResult::Refused;

  // The body: what came with the head, and more while it is shorter than Content-Length.
  const auto length = static_cast<std::size_t>(std::max(request_->ContentLength, 0));
  if (request_->Content.size() >= length) return TReadResult::Complete;
  if (length > limits_.MaxBodyBytes) return TReadResult::BodyTooLarge;
  std::string body = text.substr(std::min(bodyStart, text.size()));
  while (body.size() < length) {
    if (const auto failed = receive(body)) return *failed;
  }
  body.resize(length);
  if (body != request_->Content) {
    try {
      request_->SetContent(body);
    } catch (const EConvertError&) {
      return TReadResult::BadRequest;
    }
  }
  return TReadResult::Complete;
}

// Calls the dispatcher on the application's thread and waits for it (the framework's synchronised
// call). The request and response pass between the threads under the core's lock: taken by the
// call before it reads them and after it has written them. False when the dispatcher failed.
bool TClientThread::Dispatch() {
  if (!dispatcher_ || !request_ || !response_) return true;
  bool succeeded = true;
  auto call = [this, &succeeded] {
    if (core_->Stopping()) return;
    bool failed = false;
    try {
      dispatcher_(this, *request_, *response_);
    } catch (...) {
      failed = true;
    }
    std::lock_guard lock(core_->mutex);
    succeeded = !failed;
  };
  {
    std::lock_guard lock(core_->mutex);
    ++core_->dispatchingWorkers;
  }
  core_->changed.notify_all();
  QCoreApplication* application = QCoreApplication::instance();
  if (application && QThread::currentThread() != application->thread()) {
    QMetaObject::invokeMethod(application, call, Qt::BlockingQueuedConnection);
  } else {
    call();
  }
  bool result = true;
  {
    std::lock_guard lock(core_->mutex);
    --core_->dispatchingWorkers;
    result = succeeded;
  }
  core_->changed.notify_all();
  return result;
}

// A request that is not served gets its error status at once, without waiting for the server's
// turn.
void TClientThread::SendError(int code, const char* reason) {
  if (core_->Stopping()) return;
  TWebRequest request;
  request.ProtocolVersion = "HTTP/1.0";
  TWebResponse response(request);
  response.StatusCode = code;
  response.ReasonString = reason;
  response.ContentType = "text/plain";
  response.Content = std::to_string(code) + " " + reason + "\r\n";
  SendResponse(response, SocketSender(connection_));
  shutdown(connection_, SHUT_WR);
  FinishConnection();
}

// After the last byte is sent: read and drop what the peer still sends, for a short while, so
// that closing with unread bytes does not reset the connection before the peer has read the
// response.
void TClientThread::FinishConnection() {
  const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(kDrainMs);
  std::string scratch;
  while (Receive(connection_, scratch, deadline) > 0) scratch.clear();
}

// ---------------------------------------------------------------------------------------------

void ClearUrlCache() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  auto clear = [] {
    if (QWebEngineProfile* profile = QWebEngineProfile::defaultProfile()) profile->clearHttpCache();
  };
  if (QThread::currentThread() == application->thread()) {
    clear();
  } else {
    QMetaObject::invokeMethod(application, clear, Qt::QueuedConnection);
  }
}
