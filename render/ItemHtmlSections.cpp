// The section items of an item page: paragraphs, sub-titles, catalogue headings, blank lines, text
// tables, pictures, ruled tables and page-image regions, each as one element of nested lines.

#include "render/ItemHtml.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "render/DisplaySettings.h"
#include "render/OutputFiles.h"
#include "render/ReaderCellHits.h"
#include "render/TabDraw.h"
#include "render/TabHtml.h"

#include <QImageReader>

#include <algorithm>
#include <vector>

namespace {

// A count of blank lines beyond this is damage; a page gets no more than this many breaks.
constexpr int32_t kMostBlankLines = 1000;

// The style of a paragraph indented by its section's paragraph indent.
constexpr uint8_t kIndentedParagraph = 3;

// The lines of one element: each at the element's indent and a depth of its own, joined by CRLF.
class TElementLines {
 public:
  explicit TElementLines(int indent) : indent_(std::max(indent, 0)) {}
  void Add(int depth, const std::string& line) { lines_.push_back(std::string(size_t(indent_ + depth), ' ') + line); }
  // Lines that carry their own indent; nothing for an empty text.
  void AddIndented(const std::string& text) {
    if (!text.empty()) lines_.push_back(text);
  }
  int Indent() const { return indent_; }
  std::string Text() const {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) text += (i == 0 ? "" : "\r\n") + lines_[i];
    return text;
  }

 private:
  int indent_;
  std::vector<std::string> lines_;
};

std::string ClassPrefix(int section, int group) {
  return std::string(kHtmlSectionNames[section]) + kHtmlGroupNames[group];
}

// The paragraph indent of a section in body text or in captions, as a code byte (indent + 2).
uint8_t SectionIndentCode(int section, int group) {
  const int indent = group == kHtmlContentGroup ? DisplaySettings().ParagraphIndent[section]
                                                : DisplaySettings().CaptionParagraphIndent[section];
  return uint8_t(std::min(indent + 2, 255));
}

// A body or caption paragraph: aligned by a style of 0 to 2, indented by the section's paragraph
// indent otherwise.
std::string ParagraphElement(const THtmlFiles& files, const TParagraphSection& paragraph, uint8_t itemStyle,
                             int section, int group, int indent) {
  const TStyleRecord style{group == kHtmlContentGroup ? DisplaySettings().ParagraphFonts[section]
                                                      : DisplaySettings().CaptionParagraphFonts[section],
                           itemStyle <= AlignLeft ? itemStyle : SectionIndentCode(section, group)};
  std::string text;
  ParagraphToHtml(paragraph, files, ClassPrefix(section, group) + "DuanLuo", indent,
                  &style, text);
  return text;
}

std::string SubtitleElement(const THtmlFiles& files, const TParagraphSection& paragraph, uint8_t itemStyle,
                            int section, int group, int indent) {
  if (itemStyle >= SubtitleStyleCount) return {};
  const bool body = group == kHtmlContentGroup;
  const TStyleRecord style{
      body ? DisplaySettings().SubtitleFonts[section][itemStyle] : DisplaySettings().CaptionSubtitleFonts[section][itemStyle],
      body ? DisplaySettings().SubtitleIndents[section][itemStyle]
           : DisplaySettings().CaptionSubtitleIndents[section][itemStyle]};
  std::string text;
  ParagraphToHtml(paragraph, files, ClassPrefix(section, group) + kHtmlSubtitleNames[itemStyle],
                  indent, &style, text);
  return text;
}

// A heading's style is its level + 2: styles 2 to 5 are the catalogue levels 1 to 4.
std::string CatalogElement(const THtmlFiles& files, const TCatalogSection& heading, uint8_t itemStyle,
                           int section, int indent) {
  const int level = std::clamp(int(itemStyle) - 2, 0, CatalogLevelCount - 1);
  const TStyleRecord style{DisplaySettings().CatalogFonts[section][level], DisplaySettings().CatalogIndents[section][level]};
  std::string text;
  ParagraphToHtml(heading.Paragraph, files,
                  std::string(kHtmlSectionNames[section]) + kHtmlGroupNames[std::min<int>(itemStyle, 5)], indent,
                  &style, text);
  return text;
}

std::string BlankLinesElement(int32_t lines, int indent) {
  if (lines <= 0) return {};
  return std::string(size_t(std::max(indent, 0)), ' ') + RepeatString(std::min(lines, kMostBlankLines), "<br>");
}

// Text tables: styles 0 and 1 centred in the table font; 2 right-aligned in a half-width frame and
// 3 left-aligned, both in the paragraph font. Bit 7 (a boxed table) has no HTML form; styles above
// 3 are taken as 3.
std::string TextTableElement(const THtmlFiles& files, const TTextTableSection& table, uint8_t itemStyle,
                             int section, int group, int indent) {
  const int style = std::min(itemStyle & 0x7F, 3);
  const std::string cellClass = ClassPrefix(section, group) + (style <= 1 ? "Table" : "DuanLuo");
  const std::string plainTable = "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\"";
  std::vector<std::pair<std::string, std::string>> frames;  // opening and closing tags, outside in
  if (style <= 1) {
    frames = {{"<div align=\"center\">", "</div>"}, {plainTable + ">", "</table>"}};
  } else if (style == 2) {
    frames = {{"<div align=\"right\">", "</div>"},
              {plainTable + " width=\"50%\">", "</table>"},
              {"<tr valign=\"top\">", "</tr>"},
              {"<td align=\"center\">", "</td>"},
              {plainTable + " align=\"right\">", "</table>"}};
  } else {
    frames = {{"<div align=\"left\">", "</div>"}, {plainTable + ">", "</table>"}};
  }

  TElementLines lines(indent);
  for (size_t i = 0; i < frames.size(); ++i) lines.Add(int(2 * i), frames[i].first);
  const int d = int(2 * frames.size());  // depth of the table's rows
  std::string text;
  if (!table.Caption.Paragraphs.empty()) {
    lines.Add(d, "<caption align=\"center\" class=\"" + ClassPrefix(section, group) + "YiZiTi\">");
    for (const TParagraphSection& paragraph : table.Caption.Paragraphs) {
      ParagraphToHtml(paragraph, files, "", 0, nullptr, text);
      lines.Add(d + 2, text);
    }
    lines.Add(d, "</caption>");
  }
  size_t rows = 0;
  for (const TTableColumInfo& column : table.Columns) rows = std::max(rows, column.Cells.size());
  rows = std::min(rows, size_t(std::max(table.RowCount, 0)));
  const int paragraphIndent = group == kHtmlContentGroup ? DisplaySettings().ParagraphIndent[section]
                                                         : DisplaySettings().CaptionParagraphIndent[section];
  for (size_t j = 0; j < rows; ++j) {
    lines.Add(d, "<tr align=\"left\" valign=\"top\">");
    for (const TTableColumInfo& column : table.Columns) {
      lines.Add(d + 2, "<td class=\"" + cellClass + "\">");
      if (j < column.Cells.size() && j < size_t(std::max(column.CellCount, 0))) {
        const TParagraphSections& paragraphs = column.Cells[j].Paragraphs;
        const std::string lead = paragraphs.size() > 1 ? RepeatString(paragraphIndent, "&nbsp;") : "";
        for (const TParagraphSection& paragraph : paragraphs) {
          ParagraphToHtml(paragraph, files, "", 0, nullptr, text);
          lines.Add(d + 4, lead + text + "<br>");
        }
      } else {
        lines.Add(d + 4, "&nbsp;");
      }
      lines.Add(d + 2, "</td>");
    }
    lines.Add(d, "</tr>");
  }
  for (size_t i = frames.size(); i-- > 0;) lines.Add(int(2 * i), frames[i].second);
  return lines.Text();
}

// The image element of a picture or table image `name`, drawn at PictureScale times its natural
// width when a scale is set.
std::string ImageTag(const std::string& name, int naturalWidth) {
  const std::string reference = HtmlReference(name);
  const std::string space = std::to_string(DisplaySettings().AroundSpace + DisplaySettings().RowSpace);
  std::string tag = "<img border=\"0\" src=\"" + reference + "\" alt=\"" + reference + "\" vspace=\"" + space +
                    "\" hspace=\"" + space + "\"";
  if (DisplaySettings().PictureScale > 1e-8)
    tag += " width=\"" + FloatToRadix(double(DisplaySettings().PictureScale) * naturalWidth, 0, 0, ' ', 10) + "\"";
  return tag + ">";
}

// The width in pixels of an image file, read from its header.
int ImageFileWidth(const std::string& fileName) {
  return QImageReader(OutputFileReadPath(fileName)).size().width();
}

// The rows of caption items under a picture or table, in caption text.
void AddCaptionRows(TElementLines& lines, const THtmlFiles& files, const TSectionList& caption, int section) {
  std::string text;
  for (const TSectionItem& item : caption) {
    lines.Add(4, "<tr valign=\"top\">");
    lines.Add(6, "<td>");
    SectionItemToHtml(files, item, section, kHtmlNotesGroup, lines.Indent() + 8, text);
    lines.AddIndented(text);
    lines.Add(6, "</td>");
    lines.Add(4, "</tr>");
  }
}

const char* AlignName(uint8_t style) { return style <= AlignLeft ? kHtmlAlignNames[style] : "center"; }

// Style 7 is a page image shown as a picture; every other style a picture item.
std::string PictureElement(const THtmlFiles& files, const TPictureSection& picture, uint8_t itemStyle,
                           int section, int indent) {
  const bool pageImage = itemStyle == 7;
  std::string name = (pageImage ? files.Format : files.Picture) + files.BaseName(picture.PictureNo) + ".jpg";
  if (!OutputFileComplete(files.Folder + name)) {
    TDataServer* reader = CurrentDataServer();
    const TJpegSave saved =
        reader ? SaveStoredPicture(*reader, pageImage, picture.PictureNo, files.Folder + name, TOutputWrite::Replace)
               : TJpegSave::NoPicture;
    if (saved == TJpegSave::WriteFailed) files.WriteFailed(name);
    if (saved != TJpegSave::Saved) name.clear();
  }
  if (name.empty() && picture.Caption.empty()) return {};

  TElementLines lines(indent);
  lines.Add(0, std::string("<div align=\"") + AlignName(itemStyle) + "\">");
  lines.Add(2, "<table border=\"0\">");
  if (!name.empty()) {
    lines.Add(4, "<tr valign=\"top\">");
    lines.Add(6, "<td align=\"center\">");
    lines.Add(8, ImageTag(name, picture.StoredWidth));
    lines.Add(6, "</td>");
    lines.Add(4, "</tr>");
  }
  AddCaptionRows(lines, files, picture.Caption, section);
  lines.Add(2, "</table>");
  lines.Add(0, "</div>");
  return lines.Text();
}

// A ruled table: without units its own HTML markup, otherwise a picture of it drawn once with the
// hits of the section's search.
std::string LineTableElement(const THtmlFiles& files, const TLineTableSection& table, uint8_t itemStyle,
                             int section, int indent) {
  const uint8_t alignment = itemStyle > AlignLeft ? AlignCentre : itemStyle;
  TElementLines lines(indent);
  lines.Add(0, std::string("<div align=\"") + kHtmlAlignNames[alignment] + "\">");
  lines.Add(2, "<table border=\"0\">");
  lines.Add(4, "<tr valign=\"top\">");
  lines.Add(6, "<td align=\"center\">");
  if (table.TableWidth <= 1e-8) {
    std::string html;
    LineTableToHtml(table.TableNo, indent + 8, alignment, html);
    lines.AddIndented(html);
  } else {
    std::string name = files.Table + files.BaseName(table.TableNo) + ".jpg";
    if (!OutputFileComplete(files.Folder + name)) {
      TDataServer* reader = CurrentDataServer();
      TByteList block;
      QImage bitmap;
      if (!reader || !reader->GetTableData(table.TableNo, block) ||
          !DrawTableToBitmap(bitmap, ReaderCellHitFinder(table.SearchList, table.ItemNumber), block, nullptr)) {
        name.clear();
      } else if (!SaveAsJpeg(bitmap, files.Folder + name, TOutputWrite::Replace)) {
        files.WriteFailed(name);
        name.clear();
      }
    }
    if (!name.empty()) lines.Add(8, ImageTag(name, ImageFileWidth(files.Folder + name)));
  }
  lines.Add(6, "</td>");
  lines.Add(4, "</tr>");
  AddCaptionRows(lines, files, table.Cells, section);
  lines.Add(2, "</table>");
  lines.Add(0, "</div>");
  return lines.Text();
}

// A page-image region: its page file (copied beside the page) in an embedded viewer, or, when the
// settings put the text first and there is text, its text lines; then its own section items.
std::string FormatElement(const THtmlFiles& files, const TFormatSection& region, int section, int indent) {
  TElementLines lines(indent);
  lines.Add(0, "<div style=\"width:100%;height:100%\">");
  lines.Add(2, "<table border=\"0\" width=\"100%\" height=\"100%\">");
  if (!DisplaySettings().FormatTextFirst || region.Paragraphs.empty()) {
    const std::string file = BareFileName(region.FileName);
    const std::string name = files.Format + file;
    // The row is written only when the page file is there, so that the page never names a file
    // it lacks.
    const std::string source = AddPathDelimiter(DisplaySettings().WorkDir) + file;
    const bool there = !file.empty() && !DisplaySettings().WorkDir.empty() && OutputFileExists(source);
    const bool copied = there && CopyFileIfChanged(source, files.Folder + name);
    if (there && !copied) files.WriteFailed(name);
    if (copied) {
      lines.Add(4, "<tr valign=\"top\">");
      lines.Add(6, "<td align=\"center\">");
      lines.Add(8, "<embed width=\"100%\" height=\"100%\" onload=\"doPageLoaded(this)\" src=\"" +
                       HtmlReference(name) + "\"></embed>");
      lines.Add(6, "</td>");
      lines.Add(4, "</tr>");
    }
  } else {
    for (const TParagraphSection& paragraph : region.Paragraphs) {
      lines.Add(4, "<tr valign=\"top\">");
      lines.Add(6, "<td>");
      lines.AddIndented(ParagraphElement(files, paragraph, kIndentedParagraph, section, kHtmlNotesGroup, indent + 8));
      lines.Add(6, "</td>");
      lines.Add(4, "</tr>");
    }
  }
  AddCaptionRows(lines, files, region.Sections, section);
  lines.Add(2, "</table>");
  lines.Add(0, "</div>");
  return lines.Text();
}

}  // namespace

void SectionItemToHtml(const THtmlFiles& files, const TSectionItem& item, int section, int classGroup,
                       int indent, std::string& text) {
  text.clear();
  if (section < 0 || section >= SectionCount) return;
  const int group = classGroup == kHtmlNotesGroup ? kHtmlNotesGroup : kHtmlContentGroup;
  switch (item.Kind) {
    case skParagraph:
      if (const auto* paragraph = item.Record<TParagraphSection>())
        text = ParagraphElement(files, *paragraph, item.Style, section, group, indent);
      break;
    case skSubtitle:
      if (const auto* paragraph = item.Record<TParagraphSection>())
        text = SubtitleElement(files, *paragraph, item.Style, section, group, indent);
      break;
    case skCatalog:
      if (const auto* heading = item.Record<TCatalogSection>())
        text = CatalogElement(files, *heading, item.Style, section, indent);
      break;
    case skBlankLines:
      text = BlankLinesElement(item.BlankLines(), indent);
      break;
    case skTextTable:
      if (const auto* table = item.Record<TTextTableSection>())
        text = TextTableElement(files, *table, item.Style, section, group, indent);
      break;
    case skPicture:
      if (const auto* picture = item.Record<TPictureSection>())
        text = PictureElement(files, *picture, item.Style, section, indent);
      break;
    case skLineTable:
      if (const auto* table = item.Record<TLineTableSection>())
        text = LineTableElement(files, *table, item.Style, section, indent);
      break;
    case skFormat:
      if (const auto* region = item.Record<TFormatSection>()) text = FormatElement(files, *region, section, indent);
      break;
    default:
      break;
  }
}
