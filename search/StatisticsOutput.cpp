/*
 * Turns a finished keyword count into text: a title expanded from a template, an HTML page, or a
 * table in typesetting markup. ExpandTitleTemplate replaces ampersand codes with values from its
 * context, and TextLines cuts text into lines of the kind a page holds for its title and footer.
 * FillPageFromSettings sets only the look of a page, so the title and footer lines, keywords and
 * segments must come from the caller. Both table writers take their columns from ShownGroups and
 * walk groups, then keywords, in that one order for headings and cells alike, which keeps each
 * count under its keyword. The counts are only read here, never worked out.
 */
#include "search/StatisticsOutput.h"

#include "foundation/Chinese.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "render/HtmlText.h"
#include "render/ItemHtml.h"

#include <algorithm>
#include <cctype>

using platform::Gbk;

namespace {

// ---- Title templates ----------------------------------------------------------------------------
//
//   &&      an ampersand
//   &D n,s  n 0 today, 1 the period's start, 2 its end (1 and 2 only with the period
//           segmentation), in date style s
//   &G      the period with the period segmentation, else the segmentation's caption
//   &I n    the caption of keyword group n's summary item
//   &N      the series type's caption
//   &S      the name of the item kind
//   &T s    the time now in time style s
//   &U      the product title
//   &W g,k  keyword k of group g
//   &Y      the unit's caption
//   &x      x, for any other character x

// The number at pos (1-based) and the position after it; non-digits before it are passed over.
int32_t NumberAt(const std::string& text, size_t& pos) {
  int end = 0;
  // ParseNumberAt counts positions from 1 while pos counts from 0, so one is added going in and
  // taken off coming out. The lower bound of 0 keeps an end of 0 from wrapping round in the
  // unsigned pos.
  const int32_t value = ParseNumberAt(text, static_cast<int>(pos) + 1, &end);
  pos = static_cast<size_t>(std::max(end - 1, 0));
  return value;
}

// Two numbers; the character right after the first is a separator and is skipped.
std::pair<int32_t, int32_t> NumberPairAt(const std::string& text, size_t& pos) {
  // The first number must be read in a statement of its own, because it moves pos to the
  // separator. The separator is skipped by its character length, so a double-byte comma goes as a
  // whole.
  const int32_t first = NumberAt(text, pos);
  if (pos < text.size()) pos += GbkCharLength(text, pos);
  return {first, NumberAt(text, pos)};
}

// One end of the period as text, with a zero month or day filled in: the first at the start, the
// last at the end. An end of 2004, month 2, day 0 becomes 29 February 2004. If setting the date
// throws EAbort, the text is empty.
std::string PeriodDateText(const TStatisticsPeriod& period, bool start, int style) {
  TDateType date;
  const int year = start ? period.StartYear : period.EndYear;
  int month = start ? period.StartMonth : period.EndMonth;
  int day = start ? period.StartDay : period.EndDay;
  if (month == 0) month = start ? 1 : 12;
  try {
    date.SetYear(year);
    date.SetMonth(month);
    // The length of the month depends on year and month, so both are set before a missing last day
    // is looked up.
    if (day == 0) day = start ? 1 : date.DaysInMonth();
    date.SetDay(day);
  } catch (const EAbort&) {
    return {};
  }
  return date.FormatText(style);
}

std::string DateCode(const std::string& text, size_t& pos, const TTitleContext& context) {
  // Both numbers are read before anything is tested, so pos moves past them even when the result
  // is empty. With a yearly segmentation, "&D1,2" therefore vanishes completely instead of leaving
  // its digits in the title.
  const auto [which, style] = NumberPairAt(text, pos);
  if (which == 0) return context.Today.FormatText(style);
  if (context.Segmentation != ssPeriod || (which != 1 && which != 2)) return {};
  return PeriodDateText(context.Period, which == 1, style);
}

// The index counts from 0 over the whole keyword list, groups without words included, so it can
// differ from a group's place among the table columns. Null when there is no list or the index is
// out of range.
const TItemKeyWords* GroupAt(const TTitleContext& context, int32_t index) {
  if (!context.Keywords || index < 0 || index >= static_cast<int32_t>(context.Keywords->Groups.size()))
    return nullptr;
  return &context.Keywords->Groups[static_cast<size_t>(index)];
}

// Gives the replacement for one code. On entry pos is just after the code letter, and the codes
// that take numbers move it past them. A group or keyword that does not exist gives empty text.
std::string CodeText(char code, const std::string& text, size_t& pos, const TTitleContext& context) {
  switch (code) {
    case '&': return "&";
    case 'D': return DateCode(text, pos, context);
    case 'G': return context.Segmentation == ssPeriod ? context.PeriodText : context.SegmentationCaption;
    case 'I': {
      const TItemKeyWords* group = GroupAt(context, NumberAt(text, pos));
      return group ? SummaryItemTable[group->Item].Captions[context.Kind] : std::string();
    }
    case 'N': return context.SeriesTypeCaption;
    case 'S': return ItemKindTable[context.Kind].Name;
    case 'T': return context.Now.FormatText(NumberAt(text, pos));
    case 'U': return context.ProductTitle;
    case 'W': {
      const auto [g, k] = NumberPairAt(text, pos);
      const TItemKeyWords* group = GroupAt(context, g);
      if (!group || k < 0 || k >= static_cast<int32_t>(group->Words.size())) return {};
      return group->Words[static_cast<size_t>(k)].Word;
    }
    case 'Y': return context.UnitCaption;
    default: return std::string(1, code);
  }
}

// ---- Tables -------------------------------------------------------------------------------------

const char* const kAlignValues[] = {"left", "right", "center"};

// Values of 3 and above fall back to centred, as they do in TypesetAlign, so both outputs treat an
// unknown alignment alike.
const char* AlignValue(uint8_t alignment) { return kAlignValues[alignment < 3 ? alignment : 2]; }

std::string Blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

std::string Escaped(const std::string& text) { return HtmlText(text); }

std::string GroupCaption(const TStatisticsPage& page, const TItemKeyWords& group) {
  return SummaryItemTable[group.Item].Captions[page.Kind];
}

// The groups that have columns.
std::vector<const TItemKeyWords*> ShownGroups(const TStatisticsPage& page) {
  // Groups without words are left out because they would get a column span of 0 in HTML, and
  // because the typeset writer takes the first column of each group it is given. The pointers lead
  // into the page's keyword list and hold only as long as that list is unchanged.
  std::vector<const TItemKeyWords*> groups;
  if (page.Keywords)
    for (const TItemKeyWords& group : page.Keywords->Groups)
      if (!group.Words.empty()) groups.push_back(&group);
  return groups;
}

// A segment beyond the end of the result, as with a keyword not yet counted, reads as 0. The zero
// is static because a reference to it is returned.
const TFraction& CountAt(const TWordInfo& word, size_t segment) {
  static const TFraction kZero;
  return segment < word.Result.Segments.size() ? word.Result.Segments[segment] : kZero;
}

// Escaping is done line by line, before joining, so that the break tags between the lines remain
// markup. No break follows the last line.
std::string JoinedLines(const TTextStrList& lines, bool escape) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "<br>";
    text += escape ? Escaped(lines[i]) : lines[i];
  }
  return text;
}

std::string FontRule(const char* selector, const TFontRecord& font) {
  std::string rule;
  FontToCssRule(selector, font, rule);
  return Blanks(8) + rule;
}

// Converts bytes to the width unit of the typeset table, two bytes to a unit, rounded up: 5 bytes
// need 3 units.
int CharWidth(size_t bytes) { return static_cast<int>((bytes + 1) / 2); }

int DecimalDigits(size_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// Uses the same numbering as kAlignValues: 0 left, 1 right, anything else centred.
const char* TypesetAlign(uint8_t alignment) {
  switch (alignment) {
    case 0: return "[]";
    case 1: return "[JY]";
    default: return "[JZ]";
  }
}

const std::string& LineEndMark() {
  static const std::string mark("\xAA\xA4");
  return mark;
}

}  // namespace

// Goes through the template by whole GBK characters, so double-byte text is copied unsplit. An
// ampersand that ends the template has no code after it and is copied as it is.
std::string ExpandTitleTemplate(const std::string& templateText, const TTitleContext& context) {
  std::string result;
  size_t pos = 0;
  const std::string& text = templateText;
  while (pos < text.size()) {
    const size_t length = GbkCharLength(text, pos);
    if (text[pos] != '&' || pos + 1 >= text.size()) {
      result.append(text, pos, length);
      pos += length;
      continue;
    }
    ++pos;
    const size_t codeLength = GbkCharLength(text, pos);
    if (codeLength > 1) {  // a Chinese character after the ampersand stands for itself
      result.append(text, pos, codeLength);
      pos += codeLength;
      continue;
    }
    // Codes work in either case. The cast to unsigned char is needed because toupper is undefined
    // for negative values, which bytes from 0x80 up can be in a plain char.
    const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
    // The letter is passed before CodeText runs, since the code's numbers are read from pos
    // onwards.
    ++pos;
    result += CodeText(code, text, pos, context);
  }
  // The conversion runs over the finished text, so inserted keywords and captions go through it as
  // well as the template's own words.
  return ConvertText(result, csSimplified);
}

// CR, LF and the pair CR LF each end one line. Empty lines in between are kept, but a break at the
// very end adds none: "a", CR LF, CR LF, "b" gives "a", an empty line and "b". Empty text gives no
// lines.
TTextStrList TextLines(const std::string& text) {
  TTextStrList lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

// Entry 0 of the chart titles serves the page title and entry 1 the footer, so a table shares
// fonts and alignment with the chart. Everything comes from global settings as they are at the
// time of the call.
void FillPageFromSettings(TStatisticsPage& page) {
  page.ProductTitle = ProductTitle;
  page.BodyFont = SystemParam.ParagraphFonts[1];
  page.TableFont = SystemParam.InTableFont;
  page.TitleFont = ChartProperties.Titles[0].Font;
  page.FooterFont = ChartProperties.Titles[1].Font;
  page.TableLineColor = SystemParam.TableLineColor;
  page.Title.Alignment = ChartProperties.Titles[0].Alignment;
  page.Footer.Alignment = ChartProperties.Titles[1].Alignment;
}

// Builds the whole document, one list element per line. A borderless outer table centres the
// counts table and carries the footer in a second row. Without segments the counts table has its
// heading rows only.
TTextStrList WriteHtmlTable(const TStatisticsPage& page) {
  const std::vector<const TItemKeyWords*> groups = ShownGroups(page);
  const int32_t segments = page.Segments ? page.Segments->SegmentCount() : 0;
  // Cells drop their left and top borders because the table draws those edges itself, 2 pixels
  // wide. This string stops before the closing bracket so that span attributes can follow, while
  // bodyCell stops inside the align value.
  const std::string headCell = Blanks(14) + "<th style=\"border-left:none;border-top:none\" align=\"center\"";
  const std::string bodyCell = Blanks(14) + "<td style=\"border-left:none;border-top:none\" align=\"";
  TTextStrList lines = {
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
      "<html>",
      Blanks(2) + "<head>",
      Blanks(4) + "<title>" + Escaped(page.ProductTitle) + "</title>",
      Blanks(4) + "<style type=\"text/css\">",
      Blanks(6) + "<!--",
      FontRule("body", page.BodyFont),
      FontRule("table", page.TableFont),
      FontRule(".foot", page.FooterFont),
      FontRule(".title", page.TitleFont),
      Blanks(6) + "-->",
      Blanks(4) + "</style>",
      Blanks(4) + "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
      Blanks(2) + "</head>",
      Blanks(2) + "<body>",
      Blanks(4) + "<table border=\"0\" cellspacing=\"0\" cellpadding=\"1\" align=\"center\">",
      Blanks(6) + "<tr valign=\"middle\">",
      Blanks(8) + "<td align=\"center\">",
      Blanks(10) + "<table border=\"1\" cellspacing=\"0\" cellpadding=\"1\" bordercolor=\"" +
          ColorToHex(static_cast<uint32_t>(page.TableLineColor)) +
          "\" style=\"border-left-width:2px;border-top-width:2px\">",
  };
  if (!page.Title.Lines.empty())
    lines.push_back(Blanks(12) + "<caption class=\"title\" align=\"" + AlignValue(page.Title.Alignment) + "\">" +
                    JoinedLines(page.Title.Lines, true) + "</caption>");
  lines.push_back(Blanks(12) + "<tr valign=\"middle\">");
  // The heading takes two rows. Row number and segment name span both, so the second row holds
  // keywords only; each group spans as many columns as it has words.
  lines.push_back(headCell + Gbk(" rowspan=\"2\">序号</th>"));
  lines.push_back(headCell + " rowspan=\"2\">" + Escaped(page.SegmentName) + "</th>");
  for (const TItemKeyWords* group : groups)
    lines.push_back(headCell + " colspan=\"" + std::to_string(group->Words.size()) + "\">" +
                    Escaped(GroupCaption(page, *group)) + "</th>");
  lines.push_back(Blanks(12) + "</tr>");
  lines.push_back(Blanks(12) + "<tr valign=\"middle\">");
  for (const TItemKeyWords* group : groups)
    for (const TWordInfo& word : group->Words) lines.push_back(headCell + ">" + Escaped(word.Word) + "</th>");
  lines.push_back(Blanks(12) + "</tr>");
  for (int32_t s = 0; s < segments; ++s) {
    lines.push_back(Blanks(12) + "<tr valign=\"middle\">");
    lines.push_back(bodyCell + "right\">" + std::to_string(s + 1) + "</td>");
    lines.push_back(bodyCell + "left\">" + Escaped(page.Segments->Captions[static_cast<size_t>(s)].Caption) + "</td>");
    for (const TItemKeyWords* group : groups)
      for (const TWordInfo& word : group->Words)
        lines.push_back(bodyCell + "right\">" + FractionText(CountAt(word, static_cast<size_t>(s))) + "</td>");
    lines.push_back(Blanks(12) + "</tr>");
  }
  lines.push_back(Blanks(10) + "</table>");
  lines.push_back(Blanks(8) + "</td>");
  lines.push_back(Blanks(6) + "</tr>");
  if (!page.Footer.Lines.empty()) {
    lines.push_back(Blanks(6) + "<tr valign=\"middle\">");
    lines.push_back(Blanks(8) + "<td class=\"foot\" align=\"" + AlignValue(page.Footer.Alignment) + "\">" +
                    JoinedLines(page.Footer.Lines, true) + "</td>");
    lines.push_back(Blanks(6) + "</tr>");
  }
  lines.push_back(Blanks(4) + "</table>");
  lines.push_back(Blanks(2) + "</body>");
  lines.push_back("</html>");
  return lines;
}

// Widths are first measured in bytes, then halved into units by CharWidth. Heading and body rows
// reuse the same width strings, so a change to a column has to reach both through them.
TTextStrList WriteTypesetTable(const TStatisticsPage& page) {
  const std::vector<const TItemKeyWords*> groups = ShownGroups(page);
  const size_t segments = page.Segments ? page.Segments->Captions.size() : 0;

  // Column widths in bytes: row number, segment caption, then one per keyword.
  const size_t w0 = segments < 10 ? 4 : std::max<size_t>(4, static_cast<size_t>(DecimalDigits(segments)));
  size_t w1 = page.SegmentName.size();
  for (size_t s = 0; s < segments; ++s) {
    const size_t length = page.Segments->Captions[s].Caption.size();
    if (length >= 10) w1 = std::max(w1, length);
  }
  std::vector<std::vector<size_t>> widths;  // per shown group, per keyword
  for (const TItemKeyWords* group : groups) {
    std::vector<size_t> columns;
    size_t sum = 0;
    for (const TWordInfo& word : group->Words) {
      // A column is as wide as its keyword or its longest count, whichever is longer, with
      // fractions measured as written: "3/4" takes 3 bytes.
      size_t w = word.Word.size();
      for (size_t s = 0; s < segments; ++s) w = std::max(w, FractionText(CountAt(word, s)).size());
      columns.push_back(w);
      sum += w;
    }
    const size_t caption = GroupCaption(page, *group).size();
    // When the group caption is wider than its columns together, the first column takes the
    // difference: keywords of 4 and 4 bytes under a 12-byte caption get 8 and 4. A group without
    // words would have no first column, which ShownGroups rules out.
    if (sum < caption) columns.front() += caption - sum;
    widths.push_back(std::move(columns));
  }
  // Each column is rounded up before adding, since each is set separately: two columns of 5 bytes
  // take 3 + 3 = 6 units, not 5.
  int k = 0;
  for (const auto& columns : widths)
    for (size_t w : columns) k += CharWidth(w);
  const std::string rowHead = ",K" + std::to_string(CharWidth(w0)) + ",K" + std::to_string(CharWidth(w1));
  std::string columnWidths;
  for (const auto& columns : widths)
    for (size_t w : columns) columnWidths += ",K" + std::to_string(CharWidth(w));

  TTextStrList lines;
  for (size_t i = 0; i < page.Title.Lines.size(); ++i) {
    std::string line = TypesetAlign(page.Title.Alignment) + page.Title.Lines[i] + LineEndMark();
    // The last title line carries a second end mark.
    if (i + 1 == page.Title.Lines.size()) line += LineEndMark();
    lines.push_back(std::move(line));
  }
  std::string head = "[BG(][BHG2" + rowHead;
  if (k > 0) head += ",K" + std::to_string(k);
  head += Gbk("]序号[]") + page.SegmentName + "[]";
  if (!groups.empty()) {
    // Opens the nested block for group captions and keywords, which the keyword line closes again
    // with its counterpart. Without groups neither mark is written.
    head += "[ZB(]";
    lines.push_back(std::move(head));
    std::string groupLine = "[BHG1";
    std::string captions;
    for (size_t g = 0; g < groups.size(); ++g) {
      // Summed from the rounded widths, as k is, so the group widths add up to k. The columns were
      // already widened to fit the caption, so the sum is never below the caption's own width.
      int sum = 0;
      for (size_t w : widths[g]) sum += CharWidth(w);
      const std::string caption = GroupCaption(page, *groups[g]);
      groupLine += ",K" + std::to_string(std::max(sum, CharWidth(caption.size())));
      captions += (g > 0 ? "[]" : "") + caption;
    }
    lines.push_back(groupLine + "]" + captions);
    std::string keywords;
    bool first = true;
    for (const TItemKeyWords* group : groups)
      for (const TWordInfo& word : group->Words) {
        keywords += (first ? "" : "[]") + word.Word;
        first = false;
      }
    lines.push_back("[BHG1" + columnWidths + "]" + keywords + "[ZB)]");
  } else {
    lines.push_back(std::move(head));
  }
  for (size_t s = 0; s < segments; ++s) {
    // A body row repeats the heading's widths in the same order: row number, segment caption, then
    // the keywords. Counts are padded to the column's width in bytes, not in the halved units.
    std::string row = "[BHG1" + rowHead + columnWidths + "]" + std::to_string(s + 1) + "[]" +
                      page.Segments->Captions[s].Caption;
    for (size_t g = 0; g < groups.size(); ++g)
      for (size_t w = 0; w < groups[g]->Words.size(); ++w)
        row += "[]" + PadText(FractionText(CountAt(groups[g]->Words[w], s)), static_cast<int>(widths[g][w]), 0, ' ');
    lines.push_back(std::move(row));
  }
  // Ends the table opened in the first heading line; the footer lines follow outside it.
  lines.push_back("[BG)]");
  for (const std::string& line : page.Footer.Lines)
    lines.push_back(TypesetAlign(page.Footer.Alignment) + line + LineEndMark());
  lines.push_back("\\@");
  return lines;
}
