#pragma once
// Small pieces the page writers of the web site share.

#include "foundation/StructureTables.h"
#include "foundation/SummaryItems.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <string>

namespace website {

inline const std::string kCrlf = "\r\n";

// The two characters backslash and n: line breaks inside a script string.
inline const std::string kScriptNewline = "\\n";

// The row a summary item is shown under: adverts show their 广告分类 in the place of 分类.
inline int DisplayRow(TArticleState kind, int row) { return kind == asAdvert && row == gyFenLei ? int(gyGGFenLei) : row; }

inline std::string Blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

// Removes the first count characters (a leading separator and indentation).
inline std::string CutFront(const std::string& text, int count) {
  return text.size() > static_cast<size_t>(std::max(count, 0)) ? text.substr(static_cast<size_t>(std::max(count, 0)))
                                                                : std::string();
}

inline const std::string& SaveErrorText() {
  static const std::string text = platform::Gbk("保存文件错误:");
  return text;
}

}  // namespace website
