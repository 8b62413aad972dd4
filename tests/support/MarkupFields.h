#pragma once
// The byte that separates the fields of a mark in a stored paragraph text: the tests write a mark
// as its code, then B, a field, B, and so on.

#include <string>

namespace markup_fields {

inline const std::string B = "\x10";

}  // namespace markup_fields
