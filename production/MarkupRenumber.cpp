#include "production/MarkupRenumber.h"

#include "dataaccess/MarkupText.h"

namespace {

// Where the digits of a numbered mark lie: after its opening byte and before its closing byte,
// which a text cut short may lack.
struct TDigits {
  size_t Start = 0;
  size_t End = 0;
};

TDigits OperandDigits(std::string_view text, const TMarkupEvent& event, uint8_t closing) {
  const auto start = size_t(event.Start) + 1;
  auto end = size_t(event.End);
  if (end > start && static_cast<uint8_t>(text[end - 1]) == closing) --end;
  return {start, std::max(start, end)};
}

}  // namespace

std::string RenumberMarkup(std::string_view text, const TMarkupNumbering& numbering) {
  std::string result;
  result.reserve(text.size());
  size_t copied = 0;
  const auto replace = [&](TDigits digits, int32_t number) {
    if (digits.Start > text.size()) return;
    result.append(text.substr(copied, digits.Start - copied));
    if (number >= 0) result += std::to_string(number);
    copied = digits.End;
  };
  TMarkupScanner scanner(text);
  TMarkupEvent event;
  while (scanner.Next(event)) {
    switch (event.Kind) {
      case TMarkupEventKind::Glyph:
        if (!event.Query) replace(OperandDigits(text, event, kMarkGlyph), numbering.Glyph(event.Number));
        break;
      case TMarkupEventKind::Button:
        replace(OperandDigits(text, event, kMarkButton), numbering.Button(event.Number));
        break;
      case TMarkupEventKind::Close:
        // A link's target follows the boundary byte that ends its visible text; a link cut off
        // before that byte has no target to map.
        if (event.Code == kMarkLink && event.End > event.Start)
          replace(OperandDigits(text, event, kMarkBoundary), numbering.Link(event.Number));
        break;
      default:
        break;
    }
  }
  result.append(text.substr(std::min(copied, text.size())));
  return result;
}
