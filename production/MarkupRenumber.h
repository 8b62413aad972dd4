#pragma once
// Marked-up text moved from one data group into another: the numbers inside its marks name the
// source group's self-made characters, buttons and links and must name the new group's.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Each maps a source number to the new group's; -1 leaves the mark without digits (a number the
// readers take as missing).
struct TMarkupNumbering {
  std::function<int32_t(int32_t)> Glyph;
  std::function<int32_t(int32_t)> Button;
  std::function<int32_t(int32_t)> Link;
};

// The text with the digits of every stored-form self-made character, every button and every link
// target replaced by their mapped numbers, at any depth of nesting (a link's visible text, the
// parts of a fraction, notes, small text); every other byte is kept. A mark whose digits are
// missing or no number is mapped from -1.
std::string RenumberMarkup(std::string_view text, const TMarkupNumbering& numbering);
