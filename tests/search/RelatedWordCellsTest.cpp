// The related-word editor's cells: word lists split on either separator, rows checked.
#include "search/RelatedWordCells.h"

#include "platform/GbkText.h"

#include <gtest/gtest.h>

namespace {

using platform::Gbk;

// A separator in front, at the end or doubled makes no empty word, so "；；" gives an empty list.
TEST(RelatedWordCells, CellsSplitOnEitherSeparatorAndDropEmptyPieces) {
  const struct {
    const char* cell;
    TTextStrList words;
  } cases[] = {
      {"", {}},
      {"甲", {"甲"}},
      {"甲;；乙;", {"甲", "乙"}},
      {"；；", {}},
      {"a;b；c;", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    TTextStrList expected;
    for (const std::string& word : c.words) expected.push_back(Gbk(word.c_str()));
    EXPECT_EQ(SplitWordList(Gbk(c.cell)), expected) << c.cell;
  }
  // A full-width character whose trail byte is ";" (0x3B) is no separator.
  const std::string trail = std::string("\x81\x3B") + ";x";
  // The four bytes are 81 3B 3B 78. The split has to step over 81 3B as one character; testing
  // byte by byte would cut at the first 3B and leave a lone 81 as a word.
  EXPECT_EQ(SplitWordList(trail), (TTextStrList{"\x81\x3B", "x"}));
  EXPECT_EQ(JoinWordList({"a", "b"}), "a;b");
}

TEST(RelatedWordCells, RowsNeedASourceAndSomeWords) {
  EXPECT_EQ(CheckRelatedWordRow({Gbk("电脑"), Gbk("计算机"), ""}), TRelatedRowFault::None);
  EXPECT_EQ(CheckRelatedWordRow({Gbk("电脑"), "", Gbk("游戏")}), TRelatedRowFault::None);
  EXPECT_EQ(CheckRelatedWordRow({"  ", Gbk("计算机"), ""}), TRelatedRowFault::NoSource);
  // Both cells hold text here, but it splits into no words, so the row counts as empty on both
  // sides. One filled list, related or excluded, is enough to pass.
  EXPECT_EQ(CheckRelatedWordRow({Gbk("电脑"), ";", Gbk("；")}), TRelatedRowFault::NoWords);
  EXPECT_EQ(RelatedRowFaultText(TRelatedRowFault::NoWords), Gbk("关联词组的“联想词”和“排它词”不能同时为空"));
  const TRelatedWord word = RelatedWordOfRow({Gbk("电脑"), Gbk("计算机;微机"), ""});
  EXPECT_EQ(word.Related.size(), 2u);
  EXPECT_EQ(RowOfRelatedWord(word).Related, Gbk("计算机;微机"));
}

}  // namespace
