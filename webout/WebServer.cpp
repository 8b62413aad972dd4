#include "webout/WebServer.h"

#include "foundation/Tools.h"

#include <QCoreApplication>
#include <QThread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

// One open connection as the server sees it, for choosing which to drop when too many are still
// reading their requests.
struct TConnectionState {
  uint64_t order = 0;     // accepted as the order-th connection
  std::chrono::steady_clock::time_point accepted;
  bool reading = true;    // its request is not complete yet
  bool started = false;   // it has sent a byte
  bool dropped = false;   // shut down to make room for a newer connection
};

namespace {

bool BytesWaiting(int fd) {
  int waiting = 0;
  return ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
}

}  // namespace

// State shared by the server and its workers. A worker may outlive the server object (it can be
// waiting for the application's thread when the server is freed there), so it holds the core, never
// the server.
struct TWebServerCore {
  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;        // the server is being freed: workers end without answering
  bool acceptStopping = false;  // the listening socket is being closed
  bool processing = false;      // a complete request is being dispatched
  uint64_t nextTicket = 0;      // complete requests take their turn in the order they completed
  uint64_t servingTicket = 0;
  std::map<uint64_t, std::condition_variable*> turnWaiters;  // by ticket; each woken alone
  int liveWorkers = 0;
  int dispatchingWorkers = 0;   // workers waiting for the application's thread
  uint64_t acceptedCount = 0;
  std::map<int, TConnectionState> connections;
  int port = 0;
  std::string hostName;
  TWebDispatcher dispatcher;
  TWebServerLimits limits;

  bool Stopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  template <typename Change>
  void UpdateConnection(int fd, Change change) {
    std::lock_guard lock(mutex);
    const auto found = connections.find(fd);
    if (found != connections.end()) change(found->second);
  }

  // Marks the connection as one that has sent, while its first bytes still wait in the socket: a
  // choice of whom to drop made after the worker takes them must not see it as silent.
  void NoteFirstBytesWaiting(int fd) {
    std::lock_guard lock(mutex);
    const auto found = connections.find(fd);
    if (found != connections.end() && BytesWaiting(fd)) found->second.started = true;
  }

  bool Dropped(int fd) {
    std::lock_guard lock(mutex);
    const auto found = connections.find(fd);
    return found != connections.end() && found->second.dropped;
  }

  // Called with the lock held, before a new connection is added: when the connections still
  // reading their requests fill their slots, the oldest of those that have been reading for a
  // while (one that has sent nothing, when there is one) is shut down; its worker then ends at
  // once. A burst of clients whose requests are simply not read yet loses nothing.
  void MakeRoomForNewConnection() {
    const auto settled = std::chrono::steady_clock::now() - std::chrono::milliseconds(limits.UnfinishedGraceMs);
    // What a connection has sent may still wait in its socket, unread by its worker.
    auto hasSent = [](const std::pair<const int, TConnectionState>& entry) {
      return entry.second.started || BytesWaiting(entry.first);
    };
    int reading = 0;
    auto oldest = connections.end();
    bool oldestHasSent = false;
    for (auto entry = connections.begin(); entry != connections.end(); ++entry) {
      if (!entry->second.reading) continue;
      ++reading;
      if (entry->second.accepted > settled) continue;
      const bool sent = hasSent(*entry);
      if (oldest == connections.end() || (oldestHasSent && !sent) ||
          (oldestHasSent == sent && entry->second.order < oldest->second.order)) {
        oldest = entry;
        oldestHasSent = sent;
      }
    }
    if (reading < limits.MaxUnfinishedConnections || oldest == connections.end()) return;
    oldest->second.reading = false;
    oldest->second.dropped = true;
    shutdown(oldest->first, SHUT_RDWR);
  }
};

namespace {

using TClock = std::chrono::steady_clock;
constexpr std::size_t kNoPos = std::string::npos;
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
    // What has come already is taken at once; only then is there anything to wait for.
    const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      return got;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return 0;
    pollfd poller{fd, POLLIN, 0};
    if (poll(&poller, 1, wait) < 0 && errno != EINTR) return 0;
  }
}

// The end of the head (the first empty line) and the start of the body after it.
bool FindHeadEnd(const std::string& text, std::size_t limit, std::size_t& headEnd, std::size_t& bodyStart) {
  const std::string_view window = std::string_view(text).substr(0, limit);
  const std::size_t crlf = window.find("\r\n\r\n");
  const std::size_t lf = window.find("\n\n");
  if (crlf == kNoPos && lf == kNoPos) return false;
  if (crlf != kNoPos && (lf == kNoPos || crlf + 1 <= lf)) {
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

// Moves the bytes of one response to the peer: a send that moves nothing within SendTimeoutMs
// reports 0 (a failed send); once the response has taken longer than MaxSendMs, or has moved fewer
// than MinSendBytesPerSecond on average after its first SendGraceMs, every send fails at once, so
// that SendResponse gives the response up.
class TSocketSender {
 public:
  TSocketSender(int fd, const TWebServerLimits& limits) : fd_(fd), limits_(limits), start_(TClock::now()) {}

  long operator()(const char* data, std::size_t length) {
    const long long elapsed = ElapsedMs();
    if (elapsed >= limits_.MaxSendMs || TooSlow(elapsed)) return -1;
    const long sent = SendNow(data, length);
    if (sent != 0) return sent;
    // No room now: wait for it, but only as long as the limits allow before they are checked again.
    long long wait = std::min<long long>(limits_.SendTimeoutMs, limits_.MaxSendMs - elapsed);
    if (limits_.MinSendBytesPerSecond > 0) {
      const long long slowFrom = std::max<long long>(
          limits_.SendGraceMs, static_cast<long long>(moved_ * 1000 / static_cast<unsigned long long>(
                                                                         limits_.MinSendBytesPerSecond)));
      wait = std::clamp<long long>(slowFrom + 1 - elapsed, 0, wait);
    }
    pollfd poller{fd_, POLLOUT, 0};
    const int ready = poll(&poller, 1, static_cast<int>(wait));
    if (ready <= 0) return ready < 0 && errno != EINTR ? -1 : 0;
    return SendNow(data, length);
  }

 private:
  // What one send moves without waiting: the bytes, 0 when there is no room, -1 on failure.
  long SendNow(const char* data, std::size_t length) {
    const ssize_t sent = send(fd_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    moved_ += static_cast<unsigned long long>(sent);
    return static_cast<long>(sent);
  }

  long long ElapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start_).count();
  }

  bool TooSlow(long long elapsed) const {
    return elapsed > limits_.SendGraceMs &&
           moved_ * 1000 < static_cast<unsigned long long>(limits_.MinSendBytesPerSecond) *
                               static_cast<unsigned long long>(elapsed);
  }

  int fd_;
  TWebServerLimits limits_;
  TClock::time_point start_;
  unsigned long long moved_ = 0;
};

// The server's turn, taken in the order in which requests completed and held while the handler
// runs. Not taken when the server is being freed.
class TTurn {
 public:
  explicit TTurn(TWebServerCore& core) : core_(core) {
    std::unique_lock lock(core_.mutex);
    const uint64_t ticket = core_.nextTicket++;
    if (core_.servingTicket != ticket && !core_.stopping) {
      // Many requests may wait at once: each waits on its own, so that the end of a turn wakes
      // the next one only.
      std::condition_variable mine;
      core_.turnWaiters[ticket] = &mine;
      mine.wait(lock, [&] { return core_.servingTicket == ticket || core_.stopping; });
      core_.turnWaiters.erase(ticket);
    }
    taken_ = !core_.stopping;
    if (taken_) core_.processing = true;
  }
  ~TTurn() {
    if (!taken_) return;
    {
      std::lock_guard lock(core_.mutex);
      core_.processing = false;
      const auto next = core_.turnWaiters.find(++core_.servingTicket);
      if (next != core_.turnWaiters.end()) next->second->notify_one();
    }
    core_.changed.notify_all();
  }
  TTurn(const TTurn&) = delete;
  TTurn& operator=(const TTurn&) = delete;
  bool Taken() const { return taken_; }

 private:
  TWebServerCore& core_;
  bool taken_ = false;
};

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
    core->MakeRoomForNewConnection();
    core->connections[fd] = TConnectionState{++core->acceptedCount, std::chrono::steady_clock::now()};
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
      std::lock_guard lock(core->mutex);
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
  while (pos != kNoPos && pos < head.size()) {
    while (pos < head.size() && (head[pos] == '\r' || head[pos] == '\n')) ++pos;
    const std::size_t end = std::min(head.find_first_of("\r\n", pos), head.size());
    const std::string_view line = head.substr(pos, end - pos);
    pos = end;
    const std::size_t colon = line.find(':');
    if (colon == kNoPos || !SameTextNoCase(TrimBlanksAndTabs(line.substr(0, colon)), "host")) continue;
    const std::string_view value = TrimBlanksAndTabs(line.substr(colon + 1));
    bool allowed = false;
    for (const char* host : {LoopbackHost, "localhost"}) {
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
  for (const auto& [fd, state] : core_->connections) shutdown(fd, SHUT_RDWR);
  for (const auto& [ticket, waiter] : core_->turnWaiters) waiter->notify_one();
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
    core_->limits.MaxUnfinishedConnections = std::max(1, limits.MaxUnfinishedConnections);
  }
}

int TWebServer::OpenConnections() const {
  std::lock_guard lock(core_->mutex);
  return static_cast<int>(core_->connections.size());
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

// One request: read it whole (outside the server's turn, so a slow or silent connection holds
// nobody), then take the turn for the handler alone, and answer outside it (so a slow reader holds
// nobody either).
void TClientThread::ClientExecute() {
  try {
    const TReadResult read = ReadRequest();
    core_->UpdateConnection(connection_, [](TConnectionState& state) { state.reading = false; });
    switch (read) {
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
      TTurn turn(*core_);
      if (!turn.Taken()) return;
      response_ = std::make_unique<TWebResponse>(*request_);
      if (!Dispatch()) {
        response_ = std::make_unique<TWebResponse>(*request_);
        response_->StatusCode = 500;
        response_->ReasonString = "Internal Server Error";
      }
    }
    if (core_->Stopping()) return;
    Answer(*response_);
    response_.reset();
    request_.reset();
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
    if (!started) {
      pollfd poller{connection_, POLLIN, 0};
      if (poll(&poller, 1, MillisecondsUntil(idleDeadline)) > 0) core_->NoteFirstBytesWaiting(connection_);
    }
    const long got = Receive(connection_, into, started ? requestDeadline : idleDeadline);
    if (got < 0) return started ? TReadResult::TimedOut : TReadResult::Closed;
    if (got == 0) {
      const bool ended = !started || core_->Stopping() || core_->Dropped(connection_);
      return ended ? TReadResult::Closed : TReadResult::BadRequest;
    }
    if (!started) {
      started = true;
      requestDeadline = TClock::now() + std::chrono::milliseconds(limits_.RequestTimeoutMs);
      core_->UpdateConnection(connection_, [](TConnectionState& state) { state.started = true; });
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
    const std::size_t lineEnd = firstLineChecked ? kNoPos : text.find_first_of("\r\n");
    if (lineEnd != kNoPos) {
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

// A request that is not served gets its error status at once, without taking the server's turn.
void TClientThread::SendError(int code, const char* reason) {
  if (core_->Stopping()) return;
  TWebRequest request;
  request.ProtocolVersion = "HTTP/1.0";
  TWebResponse response(request);
  response.StatusCode = code;
  response.ReasonString = reason;
  response.ContentType = "text/plain";
  response.Content = std::to_string(code) + " " + reason + "\r\n";
  Answer(response);
}

// Sends the response; when all of it went, ends the sending side and waits a little for the peer
// to close. A response given up is simply closed.
void TClientThread::Answer(TWebResponse& response) {
  if (!SendResponse(response, TSocketSender(connection_, limits_))) return;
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
