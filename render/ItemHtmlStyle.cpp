// The style sheet of an item page, one rule per class that the page's elements carry.

#include "render/ItemHtml.h"

#include "dataaccess/IndexFields.h"
#include "foundation/Tools.h"
#include "render/DisplaySettings.h"
#include "render/HtmlText.h"

#include <string>
#include <vector>

namespace {

// A font name inside a double-quoted CSS string: quotes and backslashes are escaped, and "<" and
// ">" are written as code points so that a name can never close the style element. Double-byte
// characters are copied whole (a second byte may look like a backslash but is none); a damaged
// lead byte becomes "?".
std::string CssString(const std::string& name) {
  std::string text;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<uint8_t>(name[i]);
    if (IsWholeGbkCharacter(name, i)) {
      text.append(name, i++, 2);
    } else if (IsLeadByte(name[i])) {
      text += '?';
    } else if (byte == '"' || byte == '\\') {
      (text += '\\') += name[i];
    } else if (byte == '<') {
      text += "\\3C ";
    } else if (byte == '>') {
      text += "\\3E ";
    } else if (byte >= 0x20) {
      text += name[i];
    }
  }
  return text;
}

std::string Hex(int32_t colour) { return ColorToHex(static_cast<uint32_t>(colour)); }

}  // namespace

void FontToCssRule(const std::string& selector, const TFontRecord& font, std::string& text) {
  text = selector + " {font-family:\"" + CssString(font.Name) + "\";font-size:" +
         std::to_string(font.Size) + "pt;color:\"" + Hex(font.Color) + "\";line-height:" +
         std::to_string(font.Size + DisplaySettings().RowSpace) + "pt";
  if (font.Style & fsBold) text += ";font-weight:bold";
  if (font.Style & fsItalic) text += ";font-style:italic";
  if (font.Style & fsUnderline) text += ";text-decoration:underline";
  if (font.Style & fsStrikeOut) text += (font.Style & fsUnderline) ? " line-through" : ";text-decoration:line-through";
  text += "}";
}

void BuildStyleSheet(TArticleState kind, int indent, std::string& text) {
  const TSystemParam& p = DisplaySettings();
  std::vector<std::string> rules;
  const auto add = [&](const std::string& selector, const TFontRecord& font) {
    std::string rule;
    FontToCssRule(selector, font, rule);
    rules.push_back(std::move(rule));
  };

  add("Body", p.ParagraphFonts[1]);
  if (p.ShowItemNames[kind]) add(".GYItemName", p.ItemNameFonts[kind]);
  for (int row = 1; row <= IndexedItemCount; ++row)
    if (FieldAvailable(kind, row, nullptr)) add("." + SummaryItemTable[row].Key, p.ItemFonts[kind][row - 1]);
  if (kind != asFormat) {
    for (int s = 0; s < SectionCount; ++s) {
      const std::string section = std::string(".") + kHtmlSectionNames[s];
      for (int level = 0; level < CatalogLevelCount; ++level)
        add(section + kHtmlGroupNames[2 + level], p.CatalogFonts[s][level]);
      for (int group = kHtmlContentGroup; group <= kHtmlNotesGroup; ++group) {
        const std::string prefix = section + kHtmlGroupNames[group];
        add(prefix + "Table", p.TextTableFonts[s][group]);
        add(prefix + "DuanLuo", group == kHtmlContentGroup ? p.ParagraphFonts[s] : p.CaptionParagraphFonts[s]);
        for (int style = 0; style < SubtitleStyleCount; ++style)
          add(prefix + kHtmlSubtitleNames[style],
              group == kHtmlContentGroup ? p.SubtitleFonts[s][style] : p.CaptionSubtitleFonts[s][style]);
      }
    }
  }
  add(".YXTableInner", p.InTableFont);
  add(".YXTableOuter", p.OutTableFont);
  rules.push_back(".Match {background-color:\"" + Hex(p.MatchBackColor) + "\";color:\"" +
                  Hex(p.MatchFontColor) + "\"}");
  rules.push_back(".Radication {text-decoration:overline}");

  text.clear();
  const std::string lead = "\r\n" + std::string(size_t(std::max(indent, 0)), ' ');
  for (size_t i = 0; i < rules.size(); ++i) text += (i == 0 ? "" : lead) + rules[i];
}
