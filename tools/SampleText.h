#pragma once
// Real modern and classical Chinese text for sample archives, taken from the fortunes-zh package
// (Debian) and turned into GBK: passages with an optional title and author and their lines.

#include <string>
#include <vector>

namespace samples {

struct TPassage {
  std::string Title;   // GBK, empty when the passage names none
  std::string Author;  // GBK, empty when the passage names none
  std::vector<std::string> Lines;  // GBK, non-empty, without line ends
};

// The folders searched for the fortune files, in order.
std::vector<std::string> FortuneFolders();

// Every passage of the fortune files found in folder (chinese, tang300, song100, in UTF-8).
// Terminal colour sequences are removed, characters that GBK lacks are dropped, and lines without
// any Chinese character (rules, box drawings, blank lines) are left out. Empty when no file is
// found.
std::vector<TPassage> LoadFortunePassages(const std::string& folder);

// The passages of the first folder of FortuneFolders() that holds any.
std::vector<TPassage> LoadFortunePassages();

}  // namespace samples
