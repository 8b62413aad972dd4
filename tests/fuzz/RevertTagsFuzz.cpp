// Feeds arbitrary bytes to what tagged source text reads from outside: a line of the user's tag
// configuration, and a group's marked-up text turned into tags. A tag read from any line must be
// written back as a line that reads as the same tag (while its strings hold no comma).
#include "production/RevertTags.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool HasComma(const TMarkItemInfo& tag) {
  return (tag.OpenTag + tag.CloseTag + tag.Extra).find(',') != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TRevertTags tags = DefaultRevertTags();
  const std::string text(reinterpret_cast<const char*>(data), size);

  TMarkItemInfo tag = tags[8];
  ParseTagIniValue(text, tag);
  if (!HasComma(tag)) {
    TMarkItemInfo again = tags[70];
    ParseTagIniValue(TagIniValue(tag), again);
    if (again.Code != tag.Code || again.OpenTag != tag.OpenTag || again.CloseTag != tag.CloseTag ||
        again.Extra != tag.Extra || again.ListFile != tag.ListFile)
      std::abort();
  }

  const TRevertTextHooks hooks{[](int32_t n) { return "G" + std::to_string(n); },
                               [](int32_t n) { return "#" + std::to_string(n); }};
  RevertMarkup(text, tags, hooks);
  return 0;
}
