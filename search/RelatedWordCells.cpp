/*
 * Turns an editor row into a related-word group and back, and names what keeps a row from becoming
 * one. The conversion itself tests nothing, so a row has to be checked before it is converted.
 * Splitting drops empty pieces and joining writes a single kind of separator, so "a；；b" comes back
 * as "a;b".
 */
#include "search/RelatedWordCells.h"

#include "foundation/Tools.h"
#include "platform/GbkText.h"

namespace {

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

TTextStrList SplitWordList(const std::string& cell) {
  static const std::string wide = platform::Gbk("；");
  TTextStrList words;
  size_t start = 0;
  while (start < cell.size()) {
    // The nearer of the two separators, found on character boundaries.
    const int ascii = PosGBK(";", cell, static_cast<int>(start) + 1);
    const int full = PosGBK(wide, cell, static_cast<int>(start) + 1);
    size_t end = cell.size(), next = cell.size();
    // Positions count from 1 and 0 means not found, so a missing separator must not win as the
    // smaller number. In "a;b" ascii is 2: the word is the one byte from 0, and the next starts at
    // 2.
    if (ascii > 0 && (full == 0 || ascii < full)) {
      end = static_cast<size_t>(ascii - 1);
      next = end + 1;
    } else if (full > 0) {
      end = static_cast<size_t>(full - 1);
      next = end + wide.size();
    }
    if (end > start) words.push_back(cell.substr(start, end - start));
    start = next;
  }
  return words;
}

std::string JoinWordList(const TTextStrList& words) {
  std::string joined;
  for (size_t i = 0; i < words.size(); ++i) joined += (i ? ";" : "") + words[i];
  return joined;
}

TRelatedRowFault CheckRelatedWordRow(const TRelatedWordRow& row) {
  // Tested first, so a row that lacks everything reports NoSource.
  if (Blank(row.Source)) return TRelatedRowFault::NoSource;
  if (SplitWordList(row.Related).empty() && SplitWordList(row.Excluded).empty()) return TRelatedRowFault::NoWords;
  return TRelatedRowFault::None;
}

std::string RelatedRowFaultText(TRelatedRowFault fault) {
  switch (fault) {
    case TRelatedRowFault::NoSource:
      return platform::Gbk("关联词组的“原词”不能为空");
    case TRelatedRowFault::NoWords:
      return platform::Gbk("关联词组的“联想词”和“排它词”不能同时为空");
    case TRelatedRowFault::None:
      break;
  }
  return {};
}

TRelatedWord RelatedWordOfRow(const TRelatedWordRow& row) {
  return {row.Source, SplitWordList(row.Related), SplitWordList(row.Excluded)};
}

TRelatedWordRow RowOfRelatedWord(const TRelatedWord& word) {
  return {word.Source, JoinWordList(word.Related), JoinWordList(word.Excluded)};
}
