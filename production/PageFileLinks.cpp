#include "production/PageFileLinks.h"

#include "dataaccess/DataServer.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string_view>

namespace {

constexpr std::string_view kScheme = "http://";
constexpr std::array<std::string_view, 2> kHosts = {"127.0.0.1", "localhost"};
constexpr std::string_view kArticlePath = "/a/";
constexpr int32_t kNoArticle = -1;

bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// The host and path that follow a scheme at `at`; 0 when they are not an article link's.
size_t ArticlePrefixLength(std::span<const uint8_t> bytes, size_t at) {
  const auto text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()).substr(at);
  for (std::string_view host : kHosts) {
    if (text.substr(0, host.size()) == host && text.substr(host.size(), kArticlePath.size()) == kArticlePath)
      return host.size() + kArticlePath.size();
  }
  return 0;
}

// The record number that digits spell; -1 when they spell none or one beyond 32 bits.
int32_t ParseRecordNumber(std::span<const uint8_t> digits) {
  if (digits.empty()) return kNoArticle;
  int64_t value = 0;
  for (uint8_t digit : digits) {
    value = value * 10 + (digit - '0');
    if (value > INT32_MAX) return kNoArticle;
  }
  return static_cast<int32_t>(value);
}

// Calls visit(path, digitsStart, digitsEnd, fieldEnd) for every article link that has a field:
// path is where "a/" starts, the digits run from digitsStart to digitsEnd and their NUL padding on
// to fieldEnd. The search goes on after the field.
template <typename TVisit>
void ForEachArticleLink(std::span<uint8_t> bytes, TVisit&& visit) {
  const std::boyer_moore_horspool_searcher scheme(kScheme.begin(), kScheme.end());
  auto from = bytes.begin();
  while (true) {
    const auto found = std::search(from, bytes.end(), scheme);
    if (found == bytes.end()) break;
    const size_t at = size_t(found - bytes.begin()) + kScheme.size();
    const size_t prefix = ArticlePrefixLength(bytes, at);
    from = bytes.begin() + std::ptrdiff_t(at);
    if (prefix == 0) continue;
    const size_t digitsStart = at + prefix;
    size_t digitsEnd = digitsStart;
    while (digitsEnd < bytes.size() && IsDigit(bytes[digitsEnd])) ++digitsEnd;
    size_t fieldEnd = digitsEnd;
    while (fieldEnd < bytes.size() && bytes[fieldEnd] == 0) ++fieldEnd;
    from = bytes.begin() + std::ptrdiff_t(fieldEnd);
    if (fieldEnd == digitsStart) continue;  // no field at all: nothing this link could lose
    visit(digitsStart - (kArticlePath.size() - 1), digitsStart, digitsEnd, fieldEnd);
  }
}

// Maps the whole file (a GBK path) and hands its bytes to rewrite. False when it cannot be opened
// for writing or mapped; an empty file has nothing to rewrite.
bool RewriteMappedFile(const std::string& fileName, const std::function<void(std::span<uint8_t>)>& rewrite) {
  std::error_code error;
  const auto size = std::filesystem::file_size(platform::GbkPathToLocal(fileName), error);
  if (error) return false;
  if (size == 0) return true;
  TFileMapping mapping;
  mapping.FileName = fileName;
  mapping.Mode = 1;
  if (!MapFileView(mapping, 0, 0)) return false;
  rewrite(std::span<uint8_t>(mapping.View + mapping.ViewOffset, size_t(mapping.ViewLength - mapping.ViewOffset)));
  CloseFileMapping(mapping);
  return true;
}

}  // namespace

TPageLinkReport RewriteArticleLinks(std::span<uint8_t> bytes, const TArticleNumberMap& map) {
  TPageLinkReport report;
  ForEachArticleLink(bytes, [&](size_t, size_t digitsStart, size_t digitsEnd, size_t fieldEnd) {
    const std::span<uint8_t> field = bytes.subspan(digitsStart, fieldEnd - digitsStart);
    const int32_t source = ParseRecordNumber(bytes.subspan(digitsStart, digitsEnd - digitsStart));
    const int32_t target = source < 0 ? kNoArticle : map(source);
    if (target < 0) {
      std::fill(field.begin(), field.end(), uint8_t(0));
      ++report.Blanked;
      return;
    }
    const std::string digits = std::to_string(target);
    if (digits.size() > field.size()) {
      // Cut digits, or the old ones, would name another article: the link names none.
      std::fill(field.begin(), field.end(), uint8_t(0));
      ++report.TooLong;
      return;
    }
    std::fill(std::copy(digits.begin(), digits.end(), field.begin()), field.end(), uint8_t(0));
    ++report.Rewritten;
  });
  return report;
}

TPageLinkReport RenameArticleLinks(std::span<uint8_t> bytes, const TArticleLinkRename& rename) {
  TPageLinkReport report;
  ForEachArticleLink(bytes, [&](size_t path, size_t digitsStart, size_t digitsEnd, size_t fieldEnd) {
    const int32_t source = ParseRecordNumber(bytes.subspan(digitsStart, digitsEnd - digitsStart));
    const std::string name = source < 0 ? std::string() : rename(source);
    if (name.empty()) return;
    const std::span<uint8_t> link = bytes.subspan(path, fieldEnd - path);
    if (name.size() > link.size()) {
      ++report.TooLong;
      return;
    }
    std::fill(std::copy(name.begin(), name.end(), link.begin()), link.end(), uint8_t(0));
    ++report.Rewritten;
  });
  return report;
}

bool RewritePageFileLinks(const std::string& fileName, const TArticleNumberMap& map,
                          TPageLinkReport& report) {
  report = {};
  return RewriteMappedFile(fileName, [&](std::span<uint8_t> bytes) { report = RewriteArticleLinks(bytes, map); });
}

bool RenamePageFileLinks(const std::string& fileName, const TArticleLinkRename& rename,
                         TPageLinkReport& report) {
  report = {};
  return RewriteMappedFile(fileName, [&](std::span<uint8_t> bytes) { report = RenameArticleLinks(bytes, rename); });
}
