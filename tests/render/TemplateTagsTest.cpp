#include "render/TemplateTags.h"

#include "platform/GbkText.h"

#include <gtest/gtest.h>

namespace {

std::string JoinedAttributes(const TTemplateAttributes& list) {
  std::string out;
  for (const auto& entry : list) out += (out.empty() ? "" : "|") + entry;
  return out;
}

struct TagCase {
  const char* text;
  int start;
  bool found;
  const char* name;
  const char* attributes;  // entries joined by "|"
  const char* rest;        // the text after the call
  int position;
};

const TagCase kTagCases[] = {
    {"a<#Title>b", 1, true, "Title", "", "ab", 2},
    {"<#Margin Style=\"Left Top\">", 1, true, "Margin", "Style=Left Top", "", 1},
    {"<#X Style=\"a>b\" n=1>!", 1, true, "X", "Style=a>b|n=1", "!", 1},
    {"<#X  k='a b'   flag>", 1, true, "X", "k=a b|flag", "", 1},
    {"<#X a=b=c>", 1, true, "X", "a=b=c", "", 1},
    {"<#X \"q\"=1>", 1, true, "X", "q\"=1", "", 1},
    // A value that begins with "<" runs to the next ">", and that ">" ends the tag.
    {"<#X v=<b> rest>", 1, true, "X", "v=<b", " rest>", 1},
    {"<a href=\"<#Url>\">", 1, true, "Url", "", "<a href=\"\">", 10},
    {"<#A>x<#B k=1>y", 2, true, "B", "k=1", "<#A>xy", 6},
    {"<#>", 1, true, "", "", "", 1},
    {"plain text", 1, false, "", "", "plain text", 0},
    {"<#A>", 2, false, "", "", "<#A>", 0},
    // Open at the end: the scan stops at the text's end and nothing is cut.
    {"x<#Title Style=\"ab", 1, false, "", "", "x<#Title Style=\"ab", 0},
    {"x<#Title", 1, false, "", "", "x<#Title", 0},
    {"<#T k=\"a>", 1, false, "", "", "<#T k=\"a>", 0},
};

TEST(NextTemplateTag, ParsesNameAndAttributesAndCutsTheTag) {
  for (const auto& c : kTagCases) {
    TTemplateAttributes list{"stale"};
    std::string text = c.text;
    std::string name = "stale";
    int position = c.start;
    EXPECT_EQ(NextTemplateTag(list, text, name, position), c.found) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(JoinedAttributes(list), c.found ? c.attributes : "stale") << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
  }
}

TEST(NextTemplateTag, StepsOverDoubleByteCharactersWhole) {
  // 0xB0 0x3C would read as "<" if the scan stepped one byte into the character.
  const std::string title = platform::Gbk("标题");
  std::string text = std::string("\xB0<#") + "x" + "<#" + title + " k=\"" + title + " x\">";
  TTemplateAttributes list;
  std::string name;
  int position = 1;
  ASSERT_TRUE(NextTemplateTag(list, text, name, position));
  EXPECT_EQ(position, 5);
  EXPECT_EQ(name, title);
  EXPECT_EQ(JoinedAttributes(list), "k=" + title + " x");
  EXPECT_EQ(text, "\xB0<#x");
}

TEST(NextTemplateTag, ExporterLoopExpandsEveryTag) {
  std::string text = "<h1><#Title></h1><p><#Body Format=a Format=b></p>";
  TTemplateAttributes list;
  std::string name;
  int position = 1;
  std::string seen;
  while (NextTemplateTag(list, text, name, position)) {
    std::string format;
    GetTemplateAttribute(list, "Format", "-", format);
    const std::string expansion = name + "(" + format + ")";
    text.insert(size_t(position) - 1, expansion);
    position += int(expansion.size());
  }
  EXPECT_EQ(text, "<h1>Title(-)</h1><p>Body(a,b)</p>");
}

struct AttributeCase {
  const char* tag;
  const char* key;
  const char* value;  // with default "dflt"
};

const AttributeCase kAttributeCases[] = {
    {"<#T Format=a Format=b>", "Format", "a,b"},
    {"<#T Format=a Other=x Format=b Format=c>", "Format", "a,b,c"},
    {"<#T Style=>", "Style", ""},          // given empty: the default does not apply
    {"<#T Width=3>", "Style", "dflt"},     // absent
    {"<#T style=Left>", "STYLE", "Left"},  // the first key is matched without regard to case
    {"<#T k=\" a \">", "k", "a"},          // blanks trimmed
    // Later entries are appended only under exactly the key asked for, and only when the first
    // entry is held as key=value in that spelling.
    {"<#T Format=a format=b>", "Format", "a"},
    {"<#T FORMAT=a Format=b>", "Format", "a"},
    {"<#T k=\" a \" k=b>", "k", "a"},
    {"<#T Style>", "Style", "dflt"},       // a flag without "=" has no key
    {"<#T style=>", "Style", "dflt"},      // empty, but not written as Style=
};

TEST(GetTemplateAttribute, ReadsValuesJoinsRepeatsAndFallsBackOnlyWhenAbsent) {
  for (const auto& c : kAttributeCases) {
    TTemplateAttributes list;
    std::string text = c.tag;
    std::string name;
    int position = 1;
    ASSERT_TRUE(NextTemplateTag(list, text, name, position)) << c.tag;
    std::string value = "stale";
    GetTemplateAttribute(list, c.key, "dflt", value);
    EXPECT_EQ(value, c.value) << c.tag << " " << c.key;
  }
}

struct FindCase {
  const char* sub;
  const char* text;
  bool anywhere;
  int start;
  int expected;
};

const FindCase kFindCases[] = {
    {"<#", "<p title=\"<#x>\">", false, 1, 0},
    {"<#", "<p title=\"<#x>\">", true, 1, 11},
    {"<#", "<b>x</b><#x>", false, 1, 9},
    {"<#", "<b>x</b><#x>", false, 10, 0},
    {"ab", "xab", true, 3, 0},
    {"ab", "xab", true, 0, 2},
    {"A", "\xB0" "AA", true, 1, 3},  // never inside a double-byte character
    {"#", "\xB0<#", false, 1, 3},   // a "<" inside a character opens no tag
    {"", "abc", true, 1, 0},
};

TEST(FindOutsideTags, MatchesWholeCharactersAndSkipsMarkup) {
  for (const auto& c : kFindCases) {
    EXPECT_EQ(FindOutsideTags(c.sub, c.text, c.anywhere, c.start), c.expected)
        << c.sub << " in " << c.text << " from " << c.start;
  }
}

}  // namespace
