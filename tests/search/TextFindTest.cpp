// Finding in the text editor: the scan bounds forwards and backwards, case, and whole words.
#include "search/TextFind.h"

#include <gtest/gtest.h>

namespace {

// expected is the 1-based position of the match, or 0 for none. Positions count QString
// characters, not bytes, so 检索 in 中文全文检索 is at 5.
struct FindCase {
  const char* name;
  const char* text;
  int selectionStart;  // 1-based
  int selectionLength;
  const char* find;
  TFindRequest request;
  int expected;
};

constexpr TFindRequest kDown{true, false, false}, kUp{false, false, false};
constexpr TFindRequest kDownCase{true, true, false}, kDownWord{true, false, true}, kUpWord{false, false, true};

// A forward search starts behind the selection: start 1 and length 3 lead on to the match at 5. A
// backward one accepts only matches before the selection, so from 5 it gives 1. Start 8 in a text
// of 7 characters is the caret after the last one. For whole words, Chinese characters count as
// boundaries, not as parts of a word.
const FindCase kCases[] = {
    {"forwards from the start", "abc abc", 1, 0, "abc", kDown, 1},
    {"forwards passes the selection", "abc abc", 1, 3, "abc", kDown, 5},
    {"forwards from the end finds nothing", "abc abc", 8, 0, "abc", kDown, 0},
    {"a match ending the text is found", "xyz abc", 1, 0, "abc", kDown, 5},
    {"backwards from the start finds nothing", "abc abc", 1, 0, "abc", kUp, 0},
    {"backwards from the end", "abc abc", 8, 0, "abc", kUp, 5},
    {"backwards before the selection", "abc abc", 5, 3, "abc", kUp, 1},
    {"case is ignored", "ABC", 1, 0, "abc", kDown, 1},
    {"case is matched", "ABC abc", 1, 0, "abc", kDownCase, 5},
    {"Chinese text", "中文全文检索", 1, 0, "检索", kDown, 5},
    {"whole word not inside a longer word", "abcd abc", 1, 0, "abc", kDownWord, 6},
    {"whole word not at a word's end", "xabc", 1, 0, "abc", kDownWord, 0},
    {"whole word before a Chinese character", "abc中", 1, 0, "abc", kDownWord, 1},
    {"whole word after a Chinese character", "中abc文", 1, 0, "abc", kDownWord, 2},
    {"whole word backwards", "abc abcd abc", 13, 0, "abc", kUpWord, 10},
    {"whole word backwards skips longer words", "abc abcd", 9, 0, "abc", kUpWord, 1},
    {"empty find text", "abc", 1, 0, "", kDown, 0},
    {"find text longer than the text", "ab", 1, 0, "abc", kDown, 0},
};

class TextFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(TextFind, FindsWhereTheRulesSay) {
  const FindCase& c = GetParam();
  EXPECT_EQ(SearchTextBuffer(QString::fromUtf8(c.text), c.selectionStart, c.selectionLength,
                             QString::fromUtf8(c.find), c.request),
            c.expected);
}

// GoogleTest allows only letters, digits and underscores in these names, so the rest is replaced;
// two names differing only in such characters would collide.
INSTANTIATE_TEST_SUITE_P(Cases, TextFind, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

}  // namespace
