#pragma once
// Lets no file of this process grow beyond a number of bytes while it lives, as a full disk would:
// a write that reaches the limit moves only what fits, the next fails.

#include <csignal>
#include <sys/resource.h>

namespace fixtures {

class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

}  // namespace fixtures
