#include "search/SeleLogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A result set from a string of flags ("10" = two entries, the first selected), each count 1.
TSearchResults Set(const std::string& flags) {
  TSearchResults set;
  for (char f : flags) set.push_back({1, static_cast<uint8_t>(f == '1')});
  return set;
}

std::string Flags(const TSearchResults& set) {
  std::string flags;
  for (const auto& entry : set) flags += entry.Selected ? '1' : '0';
  return flags;
}

std::vector<int32_t> Counts(const TSearchResults& set) {
  std::vector<int32_t> counts;
  for (const auto& entry : set) counts.push_back(entry.Count);
  return counts;
}

struct CombineCase {
  uint8_t op;
  const char* running;
  const char* added;
  const char* flags;
  std::vector<int32_t> counts;
};

TEST(ApplyLogicOperator, CombinesByEveryOperator) {
  const CombineCase cases[] = {
      {loAnd, "1100", "1010", "1000", {2, 2, 2, 2}},
      {loOr, "1100", "1010", "1110", {2, 2, 2, 2}},
      {loXor, "1100", "1010", "0110", {2, 2, 2, 2}},
      // The negating operators invert the new set and drop its counts first.
      {loAndNot, "1100", "1010", "0100", {1, 1, 1, 1}},
      {loOrNot, "1100", "1010", "1101", {1, 1, 1, 1}},
      {loXorNot, "1100", "1010", "1001", {1, 1, 1, 1}},
      // Range and whole word join nothing: the running set stays.
      {loRange, "1100", "1010", "1100", {1, 1, 1, 1}},
      {loWholeWord, "1100", "1010", "1100", {1, 1, 1, 1}},
      {200, "1100", "1010", "1100", {1, 1, 1, 1}},
      // An empty new set clears everything under AND and nothing under OR and XOR.
      {loAnd, "11", "", "00", {1, 1}},
      {loOr, "11", "", "11", {1, 1}},
      {loXor, "11", "", "11", {1, 1}},
      {loAndNot, "11", "", "00", {1, 1}},
      // A shorter new set: AND clears the tail's flags but keeps its counts.
      {loAnd, "111", "1", "100", {2, 1, 1}},
  };
  for (const auto& c : cases) {
    TSearchResults running = Set(c.running);
    TSearchResults added = Set(c.added);
    ApplyLogicOperator(c.op, added, running);
    EXPECT_EQ(Flags(running), c.flags) << int(c.op) << ' ' << c.running << ' ' << c.added;
    EXPECT_EQ(Counts(running), c.counts) << int(c.op) << ' ' << c.running << ' ' << c.added;
  }
}

TEST(ApplyLogicOperator, AndNotAsFirstTermSelectsTheComplement) {
  TSearchResults all(4);
  FillSearchResults(1, all);
  TSearchResults term = Set("0110");
  ApplyLogicOperator(loAndNot, term, all);
  EXPECT_EQ(Flags(all), "1001");
}

TEST(Keys, NumberKeyKeepsNumberLetterAndCentreFoldApart) {
  const int32_t key = MakeNumberKey(1234, 25, true);
  EXPECT_EQ(KeyField(key, KeyNumberField), 1234);
  EXPECT_EQ(KeyField(key, KeyLetterField), 25);
  EXPECT_EQ(KeyField(key, KeyCentreFoldField), 1);
  EXPECT_GT(key, 0) << "bit 31 stays clear";
  EXPECT_EQ(static_cast<uint32_t>(MakeNumberKey(NoKeyNumber)), 0x00FFFFFFu);
  EXPECT_FALSE(KeyHasNumber(MakeNumberKey(NoKeyNumber, 3)));
  EXPECT_TRUE(KeyHasNumber(MakeNumberKey(0)));
  // A number too wide for its field is cut, never spilled into the letter.
  EXPECT_EQ(KeyField(MakeNumberKey(0x1FFFFFF), KeyLetterField), 0);
  EXPECT_EQ(WithKeyField(MakeNumberKey(7, 2), 5, KeyLetterField), MakeNumberKey(7, 5));
}

TEST(Keys, DateKeysSortAsTheirDatesWithinOneLetter) {
  const int32_t key = MakeDateKey(2004, 5, 12, 2);
  EXPECT_EQ(KeyField(key, DateKeyYearField), 2004);
  EXPECT_EQ(KeyField(key, DateKeyMonthField), 5);
  EXPECT_EQ(KeyField(key, DateKeyDayField), 12);
  EXPECT_EQ(KeyField(key, KeyLetterField), 2);
  const int32_t dates[] = {MakeDateKey(2003, 12, 31), MakeDateKey(2004, 0, 0), MakeDateKey(2004, 1, 0),
                           MakeDateKey(2004, 1, 1), MakeDateKey(2004, 1, 31), MakeDateKey(2004, 2, 1),
                           MakeDateKey(2004, 12, 31)};
  for (size_t i = 1; i < std::size(dates); ++i) EXPECT_LT(dates[i - 1], dates[i]) << i;
}

}  // namespace
