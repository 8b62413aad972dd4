#pragma once
// A plain client of a server on the loopback address, for the local server's tests and its load
// benchmark: blocking calls with a generous time limit, so that a broken server fails a test
// instead of hanging it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <string_view>

namespace fixtures {

// A connection to 127.0.0.1:port, -1 when refused. `receiveBuffer` bytes, when given, keep the
// client's receive buffer small, so that a client that reads slowly soon fills the server's sends.
inline int ConnectLoopback(int port, int receiveBuffer = 0, int timeoutSeconds = 60) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  const timeval timeout{timeoutSeconds, 0};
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

inline bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Everything the server sends until it closes the connection; `firstByte`, when given, is set
// once a byte has come.
inline std::string ReceiveAll(int fd, std::atomic<bool>* firstByte = nullptr) {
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

}  // namespace fixtures
