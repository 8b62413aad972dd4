// Feeds arbitrary page-file bytes to the rewriting of article links, and the same bytes as
// marked-up text to the renumbering of marks. The page file must keep its length, and a byte may
// change only into a digit or a NUL (inside a link field), or into the "N" of a name that renaming
// writes.
#include "production/MarkupRenumber.h"
#include "production/PageFileLinks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> page(data, data + size);
  // Numbers of every width: some fit their fields, some do not, some vanish.
  RewriteArticleLinks(page, [](int32_t n) { return n % 3 == 0 ? -1 : n % 100000 * 997 + 1; });
  if (page.size() != size) std::abort();
  for (size_t i = 0; i < size; ++i)
    if (page[i] != data[i] && page[i] != 0 && (page[i] < '0' || page[i] > '9')) std::abort();

  // Renaming writes names of "N" and digits over "a/" and the field, NUL-padded, or nothing.
  std::vector<uint8_t> renamed(data, data + size);
  RenameArticleLinks(renamed, [](int32_t n) { return n % 4 == 0 ? std::string() : "N" + std::to_string(n % 100000 * 31); });
  if (renamed.size() != size) std::abort();
  for (size_t i = 0; i < size; ++i)
    if (renamed[i] != data[i] && renamed[i] != 0 && renamed[i] != 'N' && (renamed[i] < '0' || renamed[i] > '9'))
      std::abort();

  const std::string text(reinterpret_cast<const char*>(data), size);
  RenumberMarkup(text, TMarkupNumbering{[](int32_t) { return -1; }, [](int32_t n) { return n + 1000; },
                                        [](int32_t) { return 123456789; }});
  return 0;
}
