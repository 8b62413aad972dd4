// Feeds arbitrary bytes as a page file to the web site's link rewriting: the file must keep its
// length, and a file in which nothing was rewritten must keep every byte.
#include "webout/WebSite.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/torva-fuzz-page-" + std::to_string(getpid()) + ".pdf";
  const std::string before(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
  const int rewritten = RewriteSitePdfLinks(path, nullptr);
  std::ifstream file(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(file)), {});
  if (size > 0 && rewritten < 0) __builtin_trap();
  if (after.size() != before.size()) __builtin_trap();
  if (rewritten == 0 && after != before) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
