#include "render/PrintCodes.h"

#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/ToolsDates.h"
#include "platform/GbkText.h"

#include <cctype>

std::string PrintTitleText = platform::Gbk("北京岱栎泓卷阅藏系统 TORVA 2005");

namespace {

// The number behind a code letter that ends at `next` (0-based); `next` moves past it.
int32_t CodeNumber(std::string_view text, size_t& next) {
  int end = 0;
  const int32_t number = ParseNumberAt(std::string(text), static_cast<int>(next) + 1, &end);
  next = static_cast<size_t>(end - 1);
  return number;
}

std::string GroupName() {
  const TDataServer* reader = CurrentDataServer();
  if (!reader) return {};
  const int index = FindGroupById(reader->Header.GroupId);
  if (index < 0) return {};
  const std::string& name = InstalledGroups.Items[static_cast<size_t>(index)].Name;
  return name == platform::Gbk("<未命名>") ? std::string() : name;
}

std::string DoubledAmpersands(std::string_view value) {
  std::string out;
  for (char c : value) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

std::string SummaryValues(const TGaiYaoSections* values, int32_t row) {
  if (!values || row < 1 || row > IndexedItemCount) return {};
  std::string out;
  for (const TParagraphSection& value : (*values)[static_cast<size_t>(row - 1)]) out += DoubledAmpersands(value.Text);
  return out;
}

// Walks the text by characters (a lone "&" at the end is dropped: no stage gives it a meaning);
// at each "&" the code's letter (one or two bytes) is handed to
// `code`, which appends what it stands for and may consume more of the text.
template <typename TCode>
std::string ExpandCodes(std::string_view text, TCode code) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = GbkCharLength(text, i);
    if (text[i] != '&' || i + 1 >= text.size()) {
      if (text[i] != '&') out.append(text.substr(i, length));
      i += length;
      continue;
    }
    const size_t letterLength = GbkCharLength(text, i + 1);
    const std::string_view letter = text.substr(i + 1, letterLength);
    size_t next = i + 1 + letterLength;
    code(letter, out, next);
    i = next;
  }
  return out;
}

char Upper(std::string_view letter) {
  return letter.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0]))) : '\0';
}

}  // namespace

std::string ExpandItemCodes(std::string_view text, const TGaiYaoSections* values) {
  return ExpandCodes(text, [&](std::string_view letter, std::string& result, size_t& next) {
    switch (Upper(letter)) {
      case 'G': result += GroupName(); break;
      case 'I': result += SummaryValues(values, CodeNumber(text, next)); break;
      case 'J': result += PrintTitleText; break;
      case 'U': result += ProductTitle; break;
      default: result += '&'; result.append(letter);
    }
  });
}

std::string ExpandPageCodes(std::string_view text, int page, const TDateType& date, const TTimeType& time) {
  return ExpandCodes(text, [&](std::string_view letter, std::string& result, size_t& next) {
    switch (Upper(letter)) {
      case 'D': result += date.FormatText(CodeNumber(text, next)); break;
      case 'T': result += time.FormatText(CodeNumber(text, next)); break;
      case 'P': result += std::to_string(page); break;
      case '&': result += '&'; break;
      default: break;
    }
  });
}
