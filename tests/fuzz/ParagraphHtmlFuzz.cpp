// Marked-up text from a data group written as HTML, with hit ranges anywhere and in any style: no
// read past the text, no control byte in the page (but tabs and line ends), and every element that
// the writer opens is closed.

#include "foundation/StructureSettings.h"
#include "render/DrawText.h"
#include "render/ItemHtml.h"
#include "render/TextOutput.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class TSmallGroup : public TGroupMarks {
 public:
  TSmallGroup() {
    units_.HalfGlyphCount = 1;
    units_.FullGlyphCount = 1;
  }
  const TMarkupUnits& Units() const override { return units_; }
  // Only numbers 0 and 1, matching the two counts set above, have a bitmap; others get an empty
  // one.
  std::vector<uint8_t> GlyphBitmap(int n) const override {
    if (n == 0) return std::vector<uint8_t>(16, 0x81);
    if (n == 1) return std::vector<uint8_t>(32, 0x18);
    return {};
  }
  QImage ButtonImage(int) const override { return {}; }

 private:
  TMarkupUnits units_;
};

// Searching resumes one byte after each match, so overlapping matches count: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Compares numbers of occurrences, not order or nesting.
void Balanced(const std::string& html, const std::string& open, const std::string& close) {
  if (Count(html, open) != Count(html, close)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  static const bool ready = [] {
    SetDefaultSystemParam(SystemParam);
    static TSmallGroup group;
    GroupMarksHook = [] { return &group; };
    return true;
  }();
  (void)ready;
  // Three bytes steer the run and at least one is left as text, so length is never 0 below.
  if (size < 4) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  TParagraphSection paragraph;
  paragraph.Text = text;
  const int32_t length = static_cast<int32_t>(text.size());
  // The remainder lies in 0 to length, so the first hit's second value can pass the text's end:
  // with length 4 and a byte of 9 it is 1 + 4 = 5.
  paragraph.Hits = {{1, 1 + data[1] % (length + 1), data[2] % 7}, {0, length / 2, 3}, {1, -5, 2}, {0, length, 9}};
  std::sort(paragraph.Hits.begin(), paragraph.Hits.end(),
            [](const THitRange& a, const THitRange& b) { return a.Start < b.Start; });

  TStyleRecord style;
  style.Font = SystemParam.ParagraphFonts[1];
  // One byte picks the code here and, modulo 3, two later choices: 10 gives code 2 and 1 for both
  // others.
  style.Code = data[0] % 8;
  std::string html;
  const THtmlFiles files{folder.path().toStdString() + "/", "Fonts\\", "", "", ""};
  ParagraphToHtml(paragraph, files, "K", data[0] % 3, &style, html);
  for (char c : html)
    if (static_cast<uint8_t>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') abort();
  Balanced(html, "<b>", "</b>");
  // Left without its closing bracket so that tags with attributes count as well.
  Balanced(html, "<label", "</label>");
  Balanced(html, "<sup>", "</sup>");
  Balanced(html, "<sub>", "</sub>");
  Balanced(html, "<td", "</td>");

  TContentSections content;
  TSectionItem item;
  item.Kind = skParagraph;
  item.Section = std::make_unique<TParagraphSection>(paragraph);
  content[data[0] % 3].push_back(std::move(item));
  std::string plain;
  SectionsToText(content, true, plain);
  return 0;
}
