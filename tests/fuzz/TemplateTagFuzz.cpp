// Feeds arbitrary bytes as a user template to the tag scanner: every tag is cut out in turn (the
// text must shrink each time), its attributes read back, and tags are searched outside HTML tags.
#include "render/TemplateTags.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  FindOutsideTags("<#", text, false, 1);
  TTemplateAttributes attributes;
  std::string name;
  std::string value;
  int position = 1;
  while (NextTemplateTag(attributes, text, name, position)) {
    if (text.size() + 2 > size || position < 1 || size_t(position) > text.size() + 1) __builtin_trap();
    size = text.size();
    for (const auto& entry : attributes) {
      GetTemplateAttribute(attributes, entry.substr(0, entry.find('=')), "d", value);
    }
  }
  if (position != 0) __builtin_trap();
  return 0;
}
