// libFuzzer target over what the reader takes apart of outside input around page PDFs: the link
// rewriting of a page file (first two bytes: the port), the link paths a page's links or a request
// name, and the request names the local server may answer with a file. Port 80 leaves a file as it
// was; without known item keys every local link only gains the port.
#include "app/ReaderRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int port = 80 + (data[0] | (data[1] << 8)) % 2000;
  const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);

  // Keys whose length is a multiple of three name an article (the path becomes "/a/" + a number,
  // which may be shorter than the key); others name none.
  const auto findArticle = [](const std::string& key) { return key.size() % 3 == 0 ? int32_t(key.size()) : -1; };
  std::string pdf = input;
  const bool changed = RewritePdfLinks(pdf, port, findArticle);
  if (port == 80 && (changed || pdf != input)) std::abort();
  if (!changed && pdf != input) std::abort();
  // Without known keys every link only gains ":" + the port.
  std::string portsOnly = input;
  RewritePdfLinks(portsOnly, port, [](const std::string&) { return int32_t{-1}; });
  const size_t gain = (":" + std::to_string(port)).size();
  if (portsOnly.size() < input.size() || (port != 80 && (portsOnly.size() - input.size()) % gain != 0)) std::abort();

  const TLinkPath link = SplitLinkPath(input);
  if (link.Folder.size() + link.Name.size() > input.size()) std::abort();
  std::string path, anchors;
  bool hasAnchor = false;
  SplitLinkTarget(input, path, anchors, hasAnchor);
  if (IsPlainFileName(input) &&
      (input.find('/') != std::string::npos || input.find('\\') != std::string::npos ||
       input.find(':') != std::string::npos || input.find("..") != std::string::npos))
    std::abort();
  return 0;
}
