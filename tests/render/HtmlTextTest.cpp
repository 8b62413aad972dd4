/*
 * Runs a table of GBK byte strings through HtmlText and compares the markup byte for byte; a
 * failure reports the name of its case.
 */
#include "render/HtmlText.h"

#include "platform/GbkText.h"

#include <gtest/gtest.h>

TEST(HtmlText, EscapesAndKeepsDamagedTextOutOfTheMarkup) {
  using platform::Gbk;
  struct Case {
    const char* name;
    std::string text;
    bool spaces;
    std::string expected;
  };
  // A lead byte pairs only with a second byte GBK allows. 0x5C after 0x81 does, while "<" (0x3C)
  // after 0xF4 is too low, so the lead byte becomes "?" and the tag is still escaped.
  const Case cases[] = {
      {"entities", "a<b>&\"c\"\x80", false, "a&lt;b&gt;&amp;&quot;c&quot;&euro;"},
      {"blanks", "a  b", true, "a&nbsp;&nbsp;b"},
      {"blanks kept", "a  b", false, "a  b"},
      {"double-byte characters whole", Gbk("中文"), false, Gbk("中文")},
      {"a second byte that looks like a backslash", "\x81\x5C", false, "\x81\x5C"},
      {"a lead byte before a tag", "\xF4<script>", false, "?&lt;script&gt;"},
      {"a lead byte before a control byte", "\xF4\x10x", false, "?x"},
      {"a lead byte at the end", "a\xF4", false, "a?"},
      {"0xFF is no lead byte", "\xFF\x41", false, "?A"},
      {"control bytes dropped, line ends kept", "a\x01\x1B" "b\r\n\tc", false, "ab\r\n\tc"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlText(c.text, c.spaces), c.expected) << c.name;
}
