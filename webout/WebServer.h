#pragma once
// The local HTTP/1.0 server that serves page files of the work folder to the embedded browser and
// brings article links inside page PDFs back into the program (unit WebServer).
//
// It listens on the loopback address only. Every connection gets a TClientThread of its own, which
// reads one request (with size caps and timeouts), refuses a foreign Host header, and then waits
// for its turn: complete requests are handled one at a time, the handler (TWebDispatcher) running
// on the application's (user-interface) thread. The turn ends when the handler returns; the worker
// then sends the response on its own, so a client that reads slowly holds nobody else. Nothing a
// client does holds the server: a connection that sends nothing, or sends its request slowly, only
// holds its own worker, and when too many connections are still reading their requests, a new one
// is accepted all the same and an old one of them is dropped.

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "webout/WebRequest.h"
#include "webout/WebResponse.h"

class TClientThread;

// The host of every local link: the server listens on it, page files name it in their links and
// the reader builds its base address from it.
inline constexpr char LoopbackHost[] = "127.0.0.1";

// The request handler. It runs on the application's thread while the connection's worker waits.
using TWebDispatcher = std::function<void(TClientThread* sender, TWebRequest& request, TWebResponse& response)>;

// The safe form of the server: caps and timeouts of one connection.
struct TWebServerLimits {
  std::size_t MaxHeadBytes = 64 * 1024;    // request line and headers; more gets 431
  std::size_t MaxBodyBytes = 1024 * 1024;  // a larger Content-Length gets 413
  int IdleTimeoutMs = 60000;               // a connection that sends nothing is then closed silently
  int RequestTimeoutMs = 15000;            // from the first byte to the complete request; then 408
  int SendTimeoutMs = 2000;                // one send that moves nothing within it is a failed send
  // A response that moves, after its first SendGraceMs, fewer than MinSendBytesPerSecond on
  // average, or takes longer than MaxSendMs in all, is given up and its connection closed.
  int SendGraceMs = 5000;
  int MinSendBytesPerSecond = 32 * 1024;
  int MaxSendMs = 10 * 60 * 1000;
  // Connections still reading their request: a new connection beyond them is accepted all the
  // same, and the oldest of them that has been reading for UnfinishedGraceMs (one that has sent
  // nothing yet, when there is one) is dropped.
  int MaxUnfinishedConnections = 32;
  int UnfinishedGraceMs = 1000;
};

struct TWebServerCore;

class TWebServer : public QObject {
 public:
  // An inactive server that will listen from `port` upwards (the program uses 80; tests start
  // from a free high port, since ports below 1024 need privileges).
  explicit TWebServer(QObject* owner = nullptr, int port = 80);
  ~TWebServer() override;

  int Port() const { return port_; }
  void SetPort(int port);  // an active server moves: it stops and searches again from `port`
  bool Active() const { return listenFd_ >= 0; }
  // True: listens on the first port from Port() upwards that opens, and Port() reports it; when no
  // port up to 65535 opens the server stays inactive and Port() keeps its value.
  void SetActive(bool active);
  bool Processing() const;
  TWebDispatcher Dispatcher() const;
  void SetDispatcher(TWebDispatcher dispatcher);  // each new connection's worker takes a copy
  TWebServerLimits Limits() const;
  void SetLimits(const TWebServerLimits& limits);  // for connections accepted afterwards
  // Connections open now (reading, waiting for their turn, answering or closing).
  int OpenConnections() const;
  // True when no request is being handled; waits while one is, at most `timeoutMs` (0 = no limit).
  bool WaitWhileProcessing(int timeoutMs) const;
  // The listening socket's own address, "127.0.0.1:port"; empty while inactive.
  std::string ListenAddress() const;

 private:
  std::shared_ptr<TWebServerCore> core_;
  int port_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::thread acceptThread_;
};

// The worker of one connection; it frees itself (closing the connection) when it ends.
class TClientThread {
 public:
  TClientThread(std::shared_ptr<TWebServerCore> core, int connection, TWebDispatcher dispatcher,
                const TWebServerLimits& limits);
  ~TClientThread();
  TClientThread(const TClientThread&) = delete;
  TClientThread& operator=(const TClientThread&) = delete;

  // Reads, checks and parses one request, waits for its turn, has the dispatcher fill the
  // response on the application's thread, gives the turn back, sends the response and closes the
  // connection.
  void ClientExecute();

  int Connection() const { return connection_; }
  TWebRequest* Request() const { return request_.get(); }
  TWebResponse* Response() const { return response_.get(); }

 private:
  enum class TReadResult { Complete, Closed, TimedOut, HeadTooLarge, BodyTooLarge, BadRequest, Refused };
  TReadResult ReadRequest();
  bool Dispatch();
  void Answer(TWebResponse& response);
  void SendError(int code, const char* reason);
  void FinishConnection();

  std::shared_ptr<TWebServerCore> core_;
  int connection_;
  TWebDispatcher dispatcher_;
  TWebServerLimits limits_;
  std::unique_ptr<TWebRequest> request_;
  std::unique_ptr<TWebResponse> response_;
};

// A web page must not reach the server through a name of its own that resolves to 127.0.0.1 (DNS
// rebinding): every Host header of the head, in any letter case, must name the loopback host
// ("127.0.0.1" or "localhost") with the server's port, or without a port when that is 80. A head
// without a Host header passes.
bool HostHeadersAllowed(std::string_view head, int port);
