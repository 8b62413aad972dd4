// The style sheet of an item page, one rule per class that the page's elements carry.

#include "render/ItemHtml.h"

#include "dataaccess/IndexFields.h"
#include "foundation/Tools.h"
#include "render/DisplaySettings.h"
#include "render/HtmlText.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// A font name inside a double-quoted CSS string, appended to text: quotes and backslashes are
// escaped, and "<" and ">" are written as code points so that a name can never close the style
// element. Double-byte characters are copied whole (a second byte may look like a backslash but is
// none); a damaged lead byte becomes "?".
void AppendCssString(std::string& text, const std::string& name) {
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
}

std::string Hex(int32_t colour) { return ColorToHex(static_cast<uint32_t>(colour)); }

// One rule appended to text; every page has a style sheet of some hundred rules.
void AppendCssRule(std::string& text, std::string_view selector, const TFontRecord& font) {
  text += selector;
  text += " {font-family:\"";
  AppendCssString(text, font.Name);
  text += "\";font-size:";
  text += std::to_string(font.Size);
  text += "pt;color:\"";
  text += Hex(font.Color);
  text += "\";line-height:";
  text += std::to_string(font.Size + DisplaySettings().RowSpace);
  text += "pt";
  if (font.Style & fsBold) text += ";font-weight:bold";
  if (font.Style & fsItalic) text += ";font-style:italic";
  if (font.Style & fsUnderline) text += ";text-decoration:underline";
  if (font.Style & fsStrikeOut) text += (font.Style & fsUnderline) ? " line-through" : ";text-decoration:line-through";
  text += "}";
}

}  // namespace

void FontToCssRule(const std::string& selector, const TFontRecord& font, std::string& text) {
  text.clear();
  AppendCssRule(text, selector, font);
}

void BuildStyleSheet(TArticleState kind, int indent, std::string& text) {
  const TSystemParam& p = DisplaySettings();
  const std::string lead = "\r\n" + std::string(size_t(std::max(indent, 0)), ' ');
  text.clear();
  // A rule whose selector is the parts one after another.
  const auto add = [&](std::initializer_list<std::string_view> selector, const TFontRecord& font) {
    if (!text.empty()) text += lead;
    for (const std::string_view part : selector) text += part;
    AppendCssRule(text, {}, font);
  };

  add({"Body"}, p.ParagraphFonts[1]);
  if (p.ShowItemNames[kind]) add({".GYItemName"}, p.ItemNameFonts[kind]);
  for (int row = 1; row <= IndexedItemCount; ++row)
    if (FieldAvailable(kind, row, nullptr)) add({".", SummaryItemTable[row].Key}, p.ItemFonts[kind][row - 1]);
  if (kind != asFormat) {
    for (int s = 0; s < SectionCount; ++s) {
      const std::string_view section = kHtmlSectionNames[s];
      for (int level = 0; level < CatalogLevelCount; ++level)
        add({".", section, kHtmlGroupNames[2 + level]}, p.CatalogFonts[s][level]);
      for (int group = kHtmlContentGroup; group <= kHtmlNotesGroup; ++group) {
        const std::string_view name = kHtmlGroupNames[group];
        const bool body = group == kHtmlContentGroup;
        add({".", section, name, "Table"}, p.TextTableFonts[s][group]);
        add({".", section, name, "DuanLuo"}, body ? p.ParagraphFonts[s] : p.CaptionParagraphFonts[s]);
        for (int style = 0; style < SubtitleStyleCount; ++style)
          add({".", section, name, kHtmlSubtitleNames[style]},
              body ? p.SubtitleFonts[s][style] : p.CaptionSubtitleFonts[s][style]);
      }
    }
  }
  add({".YXTableInner"}, p.InTableFont);
  add({".YXTableOuter"}, p.OutTableFont);
  text += lead + ".Match {background-color:\"" + Hex(p.MatchBackColor) + "\";color:\"" + Hex(p.MatchFontColor) +
          "\"}" + lead + ".Radication {text-decoration:overline}";
}
