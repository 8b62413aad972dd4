/*
 * Expands text templates with the fields of articles, pictures and pages and writes the results,
 * with the JPEG and PDF files they name, under a folder per group. Execute takes the groups of the
 * work list in turn and writes one file per page, or gathers article texts in a TArticleRun and
 * saves it by date or by a limit. The Fill methods hand ExpandTags a context of pointers to local
 * records and callbacks, through which articles and pages can expand each other. They read through
 * the current group's reader, so a group must be made current first. Text stays GBK until
 * OutputBytes.
 */
#include "webout/FormatText.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "foundation/ToolsDates.h"
#include "platform/GbkText.h"
#include "render/DisplaySettings.h"
#include "render/ItemHtml.h"
#include "render/OutputFiles.h"
#include "render/TabDraw.h"
#include "webout/FormatTextTags.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using platform::Gbk;

namespace {

const std::string kTextLineEnd = "\r\n";

// The cast keeps a negative id from reaching the conversion as a negative number: -1 is converted
// as 0xFFFFFFFF.
std::string Hex8(int32_t value) { return CardinalToRadix(static_cast<uint32_t>(value), 8, '0', 16); }

QString LocalPath(const std::string& gbkPath) { return QString::fromStdString(platform::GbkPathToLocal(gbkPath)); }

// A missing file gives -1, so callers can tell it from an empty one, which gives 0.
int64_t LocalFileSize(const std::string& gbkPath) {
  const QFileInfo info(LocalPath(gbkPath));
  return info.isFile() ? info.size() : -1;
}

// Column width in character units, halves to even, and the two blanks between columns.
int ColumnWidth(float width) {
  // The clamp comes before the cast, so an out-of-range width cannot overflow the int. A width of
  // 10.5 rounds to 10 and gives 12; a negative one gives 2, just the gap.
  return static_cast<int>(std::clamp<double>(std::nearbyint(static_cast<double>(width)), 0, 4096)) + 2;
}

// A nonzero textSet picks the caption indents, except for catalog headings, which have one table
// for both. The section is clamped to a valid index, and catalog styles start at 2: style 2 reads
// level 0, style 3 level 1, and styles outside the table use its nearest end.
int StyleIndent(const TSectionItem& item, int textSet, int section, const TSystemParam& s) {
  const int g = std::clamp(section, 0, SectionCount - 1);
  const bool caption = textSet != 0;
  switch (item.Kind) {
    case skSubtitle: {
      const int style = std::min<int>(item.Style, SubtitleStyleCount - 1);
      return caption ? s.CaptionSubtitleIndents[g][style] : s.SubtitleIndents[g][style];
    }
    case skCatalog:
      return s.CatalogIndents[g][std::clamp(int(item.Style) - 2, 0, CatalogLevelCount - 1)];
    default:
      return caption ? s.CaptionParagraphIndent[g] : s.ParagraphIndent[g];
  }
}

std::string ParagraphLine(const TSectionItem& item, const TParagraphSection& paragraph, int textSet, int section,
                          const TSystemParam& settings) {
  return IndentText(StyleIndent(item, textSet, section, settings)) + StripMarkup(paragraph.Text);
}

// Writes the caption paragraphs first, then the rows side by side as fixed-width text. A row takes
// as many lines as its cell with the most paragraphs, one paragraph per line, so a cell with one
// paragraph beside a cell with three leaves two blank stretches under it.
void TableLines(TTextStrList& lines, const TSectionItem& item, const TTextTableSection& table, int textSet,
                int section, const TSystemParam& settings) {
  for (const TParagraphSection& paragraph : table.Caption.Paragraphs)
    lines.push_back(ParagraphLine(item, paragraph, textSet, section, settings));
  size_t rows = 0;
  for (const TTableColumInfo& column : table.Columns) rows = std::max(rows, column.Cells.size());
  // RowCount can cut the rows below the longest column but cannot add any; a negative count means
  // no rows.
  rows = std::min(rows, static_cast<size_t>(std::max(table.RowCount, 0)));
  for (size_t row = 0; row < rows; ++row) {
    // Starting at one keeps a row whose cells hold no paragraphs as a blank line, so the rows
    // below it stay in their place.
    size_t height = 1;
    for (const TTableColumInfo& column : table.Columns)
      if (row < column.Cells.size()) height = std::max(height, column.Cells[row].Paragraphs.size());
    for (size_t k = 0; k < height; ++k) {
      std::string line;
      for (const TTableColumInfo& column : table.Columns) {
        const int width = ColumnWidth(column.Width);
        // Text longer than the column is cut before padding, and a missing cell or paragraph is
        // filled with blanks of the same width; otherwise the columns to its right would shift.
        if (row < column.Cells.size() && k < column.Cells[row].Paragraphs.size())
          line += PadText(CopyGBK(StripMarkup(column.Cells[row].Paragraphs[k].Text), 1, width), width, 1, ' ');
        else
          line += IndentText(width);
      }
      lines.push_back(line);
    }
  }
}

}  // namespace

// ---- Texts and keys ---------------------------------------------------------------------------------

std::string PackedNumberText(int32_t value, const std::string& format) {
  // Zero stands for no number. Otherwise bit 30 adds a Z, bits 24 to 29 give a letter counted from
  // A = 1, and the low 24 bits are the number. 0x42000005 has bit 30 set and letter 2, so it gives
  // "ZB" followed by 5 in the given format. Letter values past PrefixLetterCount are left out.
  if (value == 0) return {};
  std::string text;
  if ((value >> 30) & 1) text += 'Z';
  const int letter = (value >> 24) & 0x3F;
  if (letter >= 1 && letter <= PrefixLetterCount) text += static_cast<char>('A' + letter - 1);
  return text + FormatReplace(format, {int64_t{value & 0xFFFFFF}}, ' ', '0');
}

// With groupFormats the current group decides the parts: month and day appear only where its
// reader has a format for them, and with no reader just the year is left. Without groupFormats
// both are allowed.
std::string PackedDateText(TPackedDate date, const std::string& separator, bool groupFormats) {
  const TDataServer* reader = groupFormats ? CurrentDataServer() : nullptr;
  return PackedDateText(date, separator, !groupFormats || (reader && !reader->MonthFormat.empty()),
                        !groupFormats || (reader && !reader->DayFormat.empty()));
}

// The low 16 bits hold the year, the next eight the month and the top eight the day. 0x0F0307E8 is
// year 2024, month 3, day 15, giving "2024-03-15" with "-" as separator. A zero month also drops
// the day, so a day is never mistaken for a month.
std::string PackedDateText(TPackedDate date, const std::string& separator, bool months, bool days) {
  const int year = date & 0xFFFF;
  const int month = (date >> 16) & 0xFF;
  const int day = (static_cast<uint32_t>(date) >> 24) & 0xFF;
  std::string text = FormatReplace("%4d", {int64_t{year}}, ' ', '0');
  if (months && month != 0) text += separator + FormatReplace("%2d", {int64_t{month}}, ' ', '0');
  if (months && month != 0 && days && day != 0) text += separator + FormatReplace("%2d", {int64_t{day}}, ' ', '0');
  return text;
}

// The upper bounds are inclusive: 300 words give "10016" and 301 give "10015". Zero and negative
// counts fall into the first class.
std::string WordCountClass(int32_t words) {
  if (words <= 300) return "10016";
  if (words <= 500) return "10015";
  if (words <= 800) return "10014";
  if (words <= 1000) return "10013";
  return "10012";
}

// The tests run in order of precedence: TiaoHao 1 wins, then the bit that PackedNumberText writes
// as Z, and then the quarter of the page holding the corner of the article's first area. On a page
// 1000 wide and 1400 high, an area at left 600, top 200 is right and upper, so "10003". A corner
// exactly on the middle counts as right or lower. Without a page size or a matching area the
// result is empty.
std::string PagePositionClass(const TArticleIndex& article, const TFormatIndex* page, int32_t articleNo) {
  if (article.TiaoHao == 1) return "10000";
  if (!article.BanHao.empty() && ((article.BanHao.front() >> 30) & 1)) return "10001";
  if (!page || page->PdfWidth < 1 || page->PdfHeight < 1) return {};
  for (const TArticleRect& area : page->Areas) {
    if (area.ArticleNo != articleNo) continue;
    const bool left = area.Left < page->PdfWidth / 2;
    const bool upper = area.Top < page->PdfHeight / 2;
    return upper ? (left ? "10002" : "10003") : (left ? "10004" : "10005");
  }
  return {};
}

// Indents by n bytes: pairs become the two-byte GBK full-width blank and an odd rest one ASCII
// blank, so 5 gives two full-width blanks and one narrow one. The byte length equals n, which
// TableLines relies on for its empty cells.
std::string IndentText(int n) {
  if (n <= 0) return {};
  std::string text;
  for (int i = 0; i < n / 2; ++i) text += "\xA1\xA1";
  if (n % 2) text += ' ';
  return text;
}

// Replaces the first valid f specification and copies the rest of the format as it is. "%05.1f mm"
// with 3.14159 gives "003.1 mm". The caller's format never reaches snprintf directly, so a stray
// %s or %n in it cannot read arguments that were not passed.
std::string FormatReal(const std::string& format, double value) {
  std::string text;
  bool done = false;
  for (size_t i = 0; i < format.size();) {
    if (format[i] != '%' || done) {
      text += format[i++];
      continue;
    }
    // %[-][0][width][.precision]f with at most two digits each; anything else stays as written.
    size_t j = i + 1;
    std::string flags;
    while (j < format.size() && (format[j] == '-' || format[j] == '0') && flags.size() < 2) flags += format[j++];
    int width = 0, precision = 6, digits = 0;
    while (j < format.size() && IsAsciiDigit(format[j]) && digits < 2) width = width * 10 + (format[j++] - '0'), ++digits;
    if (j < format.size() && format[j] == '.') {
      ++j;
      // A point without digits means precision 0, as in printf, while no point at all leaves the
      // default of 6.
      precision = digits = 0;
      while (j < format.size() && IsAsciiDigit(format[j]) && digits < 2)
        precision = precision * 10 + (format[j++] - '0'), ++digits;
    }
    if (j < format.size() && format[j] == 'f') {
      char buffer[160];
      const std::string spec = "%" + flags + "*.*f";
      // Width and precision have at most two digits, and snprintf cuts whatever exceeds the
      // buffer. Infinity and NaN are written as zero.
      std::snprintf(buffer, sizeof buffer, spec.c_str(), width, precision, std::isfinite(value) ? value : 0.0);
      text += buffer;
      done = true;
      i = j + 1;
    } else {
      // Only the percent sign is copied and the scan resumes right after it, so a later
      // specification still counts: "%%.2f" with 1.5 gives "%1.50".
      text += format[i++];
    }
  }
  return text;
}

// Uses the global settings as they stand at the call; a running job passes its snapshot to the
// overload below instead.
void FormatSectionsToText(TTextStrList& lines, const TSectionList& list, int textSet, int section) {
  FormatSectionsToText(lines, list, textSet, section, SystemParam);
}

// Appends to lines without clearing them, in list order. Pictures, line tables and page regions
// are walked recursively with textSet 1, so the text inside them takes caption indents. An item
// whose record is absent adds nothing.
void FormatSectionsToText(TTextStrList& lines, const TSectionList& list, int textSet, int section,
                          const TSystemParam& settings) {
  for (const TSectionItem& item : list) {
    switch (item.Kind) {
      case skParagraph:
      case skSubtitle:
        if (const auto* paragraph = item.Record<TParagraphSection>())
          lines.push_back(ParagraphLine(item, *paragraph, textSet, section, settings));
        break;
      case skCatalog:
        if (const auto* heading = item.Record<TCatalogSection>())
          lines.push_back(ParagraphLine(item, heading->Paragraph, textSet, section, settings));
        break;
      case skTextTable:
        if (const auto* table = item.Record<TTextTableSection>()) TableLines(lines, item, *table, textSet, section, settings);
        break;
      case skPicture:
        if (const auto* picture = item.Record<TPictureSection>())
          FormatSectionsToText(lines, picture->Caption, 1, section, settings);
        break;
      case skLineTable:
        if (const auto* table = item.Record<TLineTableSection>())
          FormatSectionsToText(lines, table->Cells, 1, section, settings);
        break;
      case skFormat:
        if (const auto* region = item.Record<TFormatSection>())
          FormatSectionsToText(lines, region->Sections, 1, section, settings);
        break;
      default:
        break;
    }
  }
}

// ---- The job --------------------------------------------------------------------------------------

// The lines collected for the next text file of WriteArticleFiles.
struct TFormatTextJob::TArticleRun {
  TTextStrList Lines;
  int64_t Bytes = 0;  // the lines joined by CRLF, in GBK
  // Number of the last file saved. Clear leaves it alone, so the files of one group go on
  // counting.
  int32_t FileNumber = 0;
  bool HasDate = false;
  TDateType Date;

  // The two extra bytes are the CRLF between entries: "abc" and then "de" count 3 + 2 + 2 = 7. An
  // entry may be a whole article with line breaks of its own and still counts as one element of
  // Lines.
  void Add(const std::string& entry) {
    Bytes += static_cast<int64_t>(entry.size()) + (Lines.empty() ? 0 : 2);
    Lines.push_back(entry);
  }
  void Clear() {
    Lines.clear();
    Bytes = 0;
  }
};

// Copies the settings and the source of each installed group, so a job works from what was set
// when the snapshot was taken and not from globals that may change during the run.
TFormatTextSnapshot TakeFormatTextSnapshot() {
  TFormatTextSnapshot snapshot;
  snapshot.Settings = SystemParam;
  for (const TDataGroupInfo& group : InstalledGroups.Items)
    snapshot.Groups.emplace(group.Header.GroupId, TFormatTextSnapshot::TGroup{group.Name, GroupSourceOf(group)});
  return snapshot;
}

TFormatTextJob::TFormatTextJob() { TakeSnapshot(); }
TFormatTextJob::~TFormatTextJob() = default;

// The trailing delimiter is needed because file names are later appended to these folders by plain
// concatenation.
void TFormatTextJob::SetTextPath(const std::string& folder) { TextPath = AddPathDelimiter(folder); }
void TFormatTextJob::SetPicturePath(const std::string& folder) { PicturePath = AddPathDelimiter(folder); }
void TFormatTextJob::SetLayoutPath(const std::string& folder) { LayoutPath = AddPathDelimiter(folder); }

// Splits at the last dot: "list.HTM" gives the name "list" and the extension ".HTM". The extension
// is then used for sub-templates and for the text files written. A byte search is enough here,
// since a dot cannot be the second byte of a two-byte GBK character.
void TFormatTextJob::SetTemplateFile(const std::string& fileName) {
  std::string name;
  SplitGbkPath(fileName, TemplateFolder, name);
  const size_t dot = name.rfind('.');
  TemplateName = dot == std::string::npos ? name : name.substr(0, dot);
  TemplateExt = dot == std::string::npos ? std::string() : name.substr(dot);
}

void TFormatTextJob::AddMessage(const std::string& text) {
  if (OnMessage) OnMessage(text);
}

// Once a full disk has been reported, later write failures stay silent, so one cause does not fill
// the log with a message per file. The flag lasts until Execute starts a new run.
void TFormatTextJob::WriteFailed(const std::string& fileName, const std::string& message, int64_t size) {
  if (diskFull_) return;
  std::string folder, name;
  SplitGbkPath(fileName, folder, name);
  if (DiskIsFull(folder, size)) {
    diskFull_ = true;
    AddMessage(DiskFullText(folder));
  } else {
    AddMessage(message);
  }
}

void TFormatTextJob::FileCreated() {
  if (OnFileCreated) OnFileCreated();
}

void TFormatTextJob::StepProgress() {
  // From 100 items on, progress is reported at multiples of Max / 100: with 250 items the step is
  // 2, so about 125 reports. The test on Max also keeps the divisor from being zero.
  if (Max >= 100 && Position % (Max / 100) != 0) return;
  if (OnProgress) OnProgress(Max, Position);
}

// A template that cannot be opened gives an empty text and a message. The utf8 flag is left as it
// was for an empty or unreadable file, which is why Execute resets it beforehand.
std::string TFormatTextJob::LoadSubTemplate(const std::string& name, bool* utf8) {
  QFile file(LocalPath(TemplateFolder + name + TemplateExt));
  if (!file.open(QIODevice::ReadOnly)) {
    AddMessage(Gbk("读取模板文件错误:") + name + TemplateExt);
    return {};
  }
  const QByteArray bytes = file.readAll();
  std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (utf8 && !text.empty()) {
    // The output encoding follows from the first line of the template containing "UTF-8" in
    // exactly this case. A text without a line break is taken whole as its first line.
    const std::string first = text.substr(0, text.find_first_of("\r\n"));
    *utf8 = first.find("UTF-8") != std::string::npos;
  }
  return text;
}

// The last step before writing: everything is collected in GBK and converted here in one go, so
// callers must not pass text that is UTF-8 already.
std::string TFormatTextJob::OutputBytes(const std::string& text) const {
  if (!Utf8Output) return text;
  if (std::optional<std::string> utf8 = platform::GbkToUtf8(text)) return *utf8;
  // Damaged bytes still give a file: each becomes the replacement character.
  const QByteArray bytes = platform::ToQString(text).toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string TFormatTextJob::GroupHexName() const { return Hex8(groupId_); }

// Date and first page number without separators. AssociatedFiles and FillPageTemplate both build
// names from this key, so changing it changes the names in both places.
std::string TFormatTextJob::PageKey(const TFormatIndex& page) const {
  return PackedDateText(page.RiQi, "", true) + (page.BanHao.empty() ? std::string() : PackedNumberText(page.BanHao.front()));
}

std::string TFormatTextJob::PictureKey(const TPictureIndex& picture) const {
  // The last four digits are TiaoHao and Sequence, two places each: 3 and 1 give "0301". The zeros
  // keep neighbouring numbers apart, as 1 and 11 would otherwise read like 11 and 1.
  return PackedDateText(picture.RiQi, "", true) +
         (picture.BanHao.empty() ? std::string() : PackedNumberText(picture.BanHao.front())) +
         FormatReplace("%2d%2d", {int64_t{picture.TiaoHao}, int64_t{picture.Sequence}}, ' ', '0');
}

// Affects the name put into the text, not where the file is written.
std::string TFormatTextJob::ShownName(const std::string& relative) const {
  if (!IgnoreFilePath) return relative;
  std::string folder, name;
  SplitGbkPath(relative, folder, name);
  return name;
}

// Returns true when the file can be named in the text, either because a complete one was there or
// because save has just written it. An item without a picture is reported only if the caller gave
// a failure text; a failed write is reported in both cases.
bool TFormatTextJob::EnsureJpeg(const std::string& fileName,
                                const std::function<TJpegSave(const std::string&)>& save,
                                const std::string& failure) {
  if (OutputFileComplete(fileName)) return true;
  switch (save(fileName)) {
    case TJpegSave::Saved:
      FileCreated();
      return true;
    case TJpegSave::NoPicture:
      if (!failure.empty()) AddMessage(failure);
      return false;
    case TJpegSave::WriteFailed:
      break;
  }
  WriteFailed(fileName, failure.empty() ? Gbk("保存文件错误:") + fileName : failure);
  return false;
}

// ---- Expansion ------------------------------------------------------------------------------------

std::string TFormatTextJob::ValueTemplateText(const std::vector<std::string>& values, const std::string& splitter) {
  // The splitter doubles as the name of a template file. That template is expanded once per value
  // and the results are joined with nothing between them, so any separator has to stand in the
  // template itself.
  QFile file(LocalPath(TemplateFolder + splitter + TemplateExt));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  const std::string valueTemplate(bytes.constData(), static_cast<size_t>(bytes.size()));
  std::string text;
  for (const std::string& value : values) {
    TFormatValue context{value};
    text += ExpandTags(valueTemplate, FormatValueTags(), context, StopTest());
  }
  return formattext::Trimmed(text);
}

// Writes the pictures of the article's pages, then its own pictures, then its tables, and joins
// the names of those that exist. One without an image is left out without a message. The names
// keep their group folder, as they do not pass through ShownName.
std::string TFormatTextJob::AssociatedFiles(const TArticleIndex& article, const std::string& splitter) {
  std::vector<std::string> names;
  const std::string hex = GroupHexName();
  auto add = [&](const std::string& relative, const std::function<TJpegSave(const std::string&)>& save) {
    if (EnsureJpeg(PicturePath + relative, save, {})) names.push_back(relative);
  };
  for (int32_t f : article.RelatedFormats) {
    TFormatIndex page;
    if (!reader_->LoadFormatFields(f, &page, nullptr)) continue;
    // Pages are named by date and number so that the name agrees with PageKey; pictures and tables
    // below are named by their id.
    add(hex + "\\L" + PageKey(page) + ".jpg",
        [&](const std::string& file) { return SaveStoredPicture(*reader_, true, f, file, TOutputWrite::Replace); });
  }
  for (int32_t p : article.RelatedPictures)
    add(hex + "\\P" + Hex8(p) + ".jpg",
        [&](const std::string& file) { return SaveStoredPicture(*reader_, false, p, file, TOutputWrite::Replace); });
  // Tables are drawn: nothing stored to write as it is.
  for (int32_t t : article.RelatedTables)
    add(hex + "\\T" + Hex8(t) + ".jpg", [&](const std::string& file) {
      return SaveStoredJpeg({}, [&](QImage& image) {
        TByteList block;
        return reader_->GetTableData(t, block) && DrawTableToBitmap(image, {}, block, nullptr);
      }, file, TOutputWrite::Replace);
    });
  return formattext::Joined(names, splitter);
}

// The line end goes before each line, so the text starts with a break and an empty list gives an
// empty text. leftSpace must not be negative, since the cast would turn it into a huge count.
std::string TFormatTextJob::SectionsText(const TSectionList& list, int textSet, int section, int leftSpace) const {
  TTextStrList lines;
  FormatSectionsToText(lines, list, textSet, section, snapshot_.Settings);
  std::string text;
  for (const std::string& line : lines) text += kTextLineEnd + std::string(static_cast<size_t>(leftSpace), ' ') + line;
  return text;
}

// The callbacks hold this and look up reader_ when they are called, so the item must not outlive
// the job and the group must still be current while it is expanded.
void TFormatTextJob::FillItem(TFormatItem& item) {
  const auto group = snapshot_.Groups.find(groupId_);
  item.GroupName = group == snapshot_.Groups.end() ? std::string() : group->second.Name;
  item.Fields.GroupMonths = !reader_->MonthFormat.empty();
  item.Fields.GroupDays = !reader_->DayFormat.empty();
  item.ListValueName = [this](int row, int32_t id) { return reader_->GetListValueName(row, id); };
  item.JoinValues = [this](const std::vector<std::string>& values, const std::string& splitter) {
    // A splitter that names a file in the template folder turns the values into expansions of that
    // template; any other splitter is put between them literally.
    if (!splitter.empty() && OutputFileExists(TemplateFolder + splitter + TemplateExt))
      return ValueTemplateText(values, splitter);
    return formattext::Joined(values, splitter);
  };
  item.AssociatedFiles = [this](const TArticleIndex& article, const std::string& splitter) {
    return AssociatedFiles(article, splitter);
  };
  item.SubTemplate = [this](const std::string& name) { return LoadSubTemplate(name, nullptr); };
  item.SectionsText = [this](const TSectionList& list, int textSet, int section, int leftSpace) {
    return SectionsText(list, textSet, section, leftSpace);
  };
  item.Stopped = StopTest();
}

void TFormatTextJob::FillImages(TFormatImageItem& item, TArticleState kind, int32_t n, const std::string& folder,
                                const std::string& stem, const std::string& thumbnailFailure,
                                const std::string& pictureFailure) {
  // Held through a shared pointer because std::function copies its captures: copies of the
  // callback, including the one inside ImageFile, then share one read. Nothing is read until a tag
  // first asks for an image, which spares templates without pictures the cost of decoding.
  auto images = std::make_shared<std::optional<TFormatImages>>();
  item.Images = [this, images, kind, n]() -> const TFormatImages& {
    if (!*images) {
      TFormatImages& read = images->emplace();
      if (kind == asPicture)
        reader_->GetPictureImage(n, read.Image);
      else
        reader_->GetFormatImage(n, read.Image);
      reader_->GetThumbnail(kind, n, read.Thumbnail);
      if (kind == asPicture)
        reader_->GetPictureData(n, read.ImageData);
      else
        reader_->GetFormatData(n, read.ImageData);
      reader_->GetThumbnailData(kind, n, read.ThumbnailData);
    }
    return **images;
  };
  item.ImageFile = [this, images = item.Images, folder, stem, thumbnailFailure, pictureFailure](bool thumbnail) {
    const TFormatImages& read = images();
    const QImage& source = thumbnail ? read.Thumbnail : read.Image;
    const TByteList& stored = thumbnail ? read.ThumbnailData : read.ImageData;
    // T marks the thumbnail and P the full image, so the two files of one item can share a stem.
    const std::string relative = GroupHexName() + (thumbnail ? "\\T" : "\\P") + stem + ".JPG";
    const bool exists = EnsureJpeg(
        folder + relative,
        [&](const std::string& file) {
          // The callback offers the decoded image and answers false if it is null, which lets an
          // item without an image be told from a failed write.
          return SaveStoredJpeg(
              stored, [&](QImage& out) { return !(out = source).isNull(); }, file, TOutputWrite::Replace);
        },
        (thumbnail ? thumbnailFailure : pictureFailure) + relative);
    return exists ? ShownName(relative) : std::string();
  };
}

// ---- Articles -------------------------------------------------------------------------------------

std::string TFormatTextJob::FillArticleTemplate(const std::string& text, int32_t n, TPackedDate* date) {
  if (!BindCurrentGroup()) return {};
  TArticleIndex article;
  TGaiYaoSections texts;
  // A failed read is reported, but the template is still expanded over the cleared record, so the
  // article keeps its place in the output with empty fields.
  if (!reader_->LoadArticleFields(n, &article, &texts)) {
    ClearArticleIndex(article);
    AddMessage(Gbk("读取文章概要信息错误:") + groupFolder_ + Gbk("之") + std::to_string(n));
  }
  TFormatIndex page;
  // Page fields come from the first related page. Without one, or if it cannot be read, a cleared
  // record stands in, so context.Page never has to be null.
  if (article.RelatedFormats.empty() || !reader_->LoadFormatFields(article.RelatedFormats.front(), &page, nullptr))
    ClearFormatIndex(page);
  const TArticleRect* area = nullptr;
  // An article may have several areas on the page; the first one is used.
  for (const TArticleRect& rect : page.Areas)
    if (!area && rect.ArticleNo == n) area = &rect;

  // The context points at the local records above and below it, so it is valid only during the
  // ExpandTags call in this method.
  TFormatArticle context;
  FillItem(context);
  TFormatItemFields& fields = context.Fields;
  fields.Kind = asArticle;
  fields.QiHao = article.QiHao;
  fields.ZQiHao = article.ZQiHao;
  fields.RiQi = article.RiQi;
  fields.FaBu = article.FaBu;
  fields.ShiShi = article.ShiShi;
  fields.IssueDates = true;
  fields.BanHao = &article.BanHao;
  // The numbers are positions in fields.Lists and must mean the same in all three Fill methods: 5
  // to 7 are set by articles, pictures and pages alike.
  const std::pair<int, const TIntegerList*> lists[] = {
      {5, &article.BanMing}, {6, &article.ZhuanKan}, {7, &article.BianJi}, {8, &article.ZhuanTi},
      {9, &article.LanMu},   {15, &article.GuanJC},  {16, &article.ZuoZhe}, {17, &article.LaiYuan},
      {18, &article.TiCai},  {19, &article.RenWu},   {20, &article.JiGou}};
  for (const auto& [row, list] : lists) fields.Lists[static_cast<size_t>(row)] = list;
  fields.FenLei = &article.FenLei;
  fields.DiQu = &article.DiQu;
  fields.TiaoHao = article.TiaoHao;
  fields.HasTiaoHao = true;
  fields.Texts = &texts;
  fields.ZiShu = article.ZiShu;
  fields.HasZiShu = true;
  fields.Article = &article;
  fields.FirstPage = &page;
  fields.ArticleNo = n;
  context.Article = &article;
  context.Page = &page;
  context.Area = area;

  std::unique_ptr<TContentSections> content;
  bool contentTried = false;
  context.Content = [&]() -> const TContentSections* {
    // The content is loaded when a tag first needs it. contentTried remembers a failure as well,
    // so further tags get null without another read or a second message.
    if (!contentTried) {
      contentTried = true;
      content = std::make_unique<TContentSections>();
      if (!reader_->LoadArticleContent(n, *content, nullptr)) {
        AddMessage(Gbk("读取文章内容信息错误:") + groupFolder_ + Gbk("之") + std::to_string(n));
        content.reset();
      }
    }
    return content.get();
  };
  context.PictureText = [this](const std::string& sub, int32_t picture) { return FillPictureTemplate(sub, picture); };
  // Passing this article's number lets the page filler find the area the article covers on that
  // page.
  context.PageText = [this, n](const std::string& sub, int32_t f) { return FillPageTemplate(sub, f, nullptr, n); };

  std::string result = ExpandTags(text, FormatArticleTags(), context, StopTest());
  if (content)
    for (TSectionList& list : *content) ClearSectionList(list);
  if (date) *date = article.RiQi;
  return result;
}

// ---- Pictures -------------------------------------------------------------------------------------

std::string TFormatTextJob::FillPictureTemplate(const std::string& text, int32_t n) {
  if (!BindCurrentGroup()) return {};
  TPictureIndex picture;
  TGaiYaoSections texts;
  TSectionList caption;
  // As with articles, an unreadable picture is reported and expanded from cleared fields. The
  // caption is loaded in the same call and released after the expansion.
  if (!reader_->LoadPictureFields(n, &picture, &texts, &caption)) {
    ClearPictureIndex(picture);
    AddMessage(Gbk("读取图片概要信息错误:") + groupFolder_ + Gbk("之") + std::to_string(n));
  }

  TFormatPicture context;
  FillItem(context);
  TFormatItemFields& fields = context.Fields;
  fields.Kind = asPicture;
  fields.QiHao = picture.QiHao;
  fields.ZQiHao = picture.ZQiHao;
  fields.RiQi = picture.RiQi;
  fields.FaBu = picture.FaBu;
  fields.ShiShi = picture.ShiShi;
  fields.IssueDates = true;
  fields.BanHao = &picture.BanHao;
  const std::pair<int, const TIntegerList*> lists[] = {
      {5, &picture.BanMing}, {6, &picture.ZhuanKan}, {7, &picture.BianJi}, {8, &picture.ZhuanTi}, {9, &picture.LanMu},
      {16, &picture.ZuoZhe}, {17, &picture.LaiYuan}, {19, &picture.RenWu},  {20, &picture.JiGou}};
  for (const auto& [row, list] : lists) fields.Lists[static_cast<size_t>(row)] = list;
  fields.FenLei = &picture.FenLei;
  fields.DiQu = &picture.DiQu;
  fields.TiaoHao = picture.TiaoHao;
  fields.HasTiaoHao = true;
  fields.Sequence = picture.Sequence;
  fields.HasSequence = true;
  fields.Texts = &texts;
  fields.SeCai = picture.SeCai;
  fields.HasSeCai = true;
  fields.ZiShu = picture.ZiShu;
  fields.HasZiShu = true;
  context.Picture = &picture;
  context.Caption = &caption;

  // This has to follow the load, because the file stem is built from the picture's date and
  // numbers.
  FillImages(context, asPicture, n, PicturePath, PictureKey(picture), Gbk("保存图片缩略图文件错误:"),
             Gbk("保存图片文件错误:"));

  std::string result = ExpandTags(text, FormatPictureTags(), context, StopTest());
  ClearSectionList(caption);
  return result;
}

// ---- Page images ----------------------------------------------------------------------------------

std::string TFormatTextJob::FillPageTemplate(const std::string& text, int32_t n, std::string* fileName,
                                             int32_t article) {
  if (!BindCurrentGroup()) return {};
  TFormatIndex page;
  TGaiYaoSections texts;
  if (!reader_->LoadFormatFields(n, &page, &texts)) {
    ClearFormatIndex(page);
    AddMessage(Gbk("读取版图概要信息错误:") + groupFolder_ + Gbk("之") + std::to_string(n));
  }
  const std::string key = PageKey(page);
  const std::string hex = GroupHexName();
  const TArticleRect* area = nullptr;
  // A negative article number means the page is expanded for itself, and then no area is chosen.
  for (const TArticleRect& rect : page.Areas)
    if (!area && article >= 0 && rect.ArticleNo == article) area = &rect;

  TFormatPage context;
  FillItem(context);
  TFormatItemFields& fields = context.Fields;
  fields.Kind = asFormat;
  fields.QiHao = page.QiHao;
  fields.ZQiHao = page.ZQiHao;
  fields.RiQi = page.RiQi;
  fields.BanHao = &page.BanHao;
  fields.Lists[5] = &page.BanMing;
  fields.Lists[6] = &page.ZhuanKan;
  fields.Lists[7] = &page.BianJi;
  fields.SeCai = page.SeCai;
  fields.HasSeCai = true;
  context.Page = &page;
  context.Area = area;

  FillImages(context, asFormat, n, LayoutPath, key, Gbk("保存版式图片缩略图文件错误:"), Gbk("保存版式图片文件错误:"));
  const std::string pageFile = hex + "\\" + key;
  // Exports the page when a tag asks for it and keeps a complete file that is already there.
  // Success needs both a name reported by the reader and a file at the expected path, so a page
  // exported under another extension counts as failed.
  context.WritePageFile = [&] {
    const std::string path = LayoutPath + pageFile + ".PDF";
    if (OutputFileComplete(path)) return true;
    // The reader keeps a page file that is there, even one left cut short.
    QFile::remove(LocalPath(path));
    std::string written;
    reader_->ExportFormatFile(n, nullptr, LayoutPath + pageFile, written);
    if (!written.empty() && OutputFileExists(path)) {
      FileCreated();
      return true;
    }
    WriteFailed(path, Gbk("保存版图文件错误:") + pageFile + ".PDF");
    return false;
  };
  context.PageFileName = [&] { return ShownName(pageFile + ".PDF"); };
  context.PageFileBytes = [&] { return LocalFileSize(LayoutPath + pageFile + ".PDF"); };
  context.ArticleText = [this](const std::string& sub, int32_t a) { return FillArticleTemplate(sub, a, nullptr); };

  std::string result = ExpandTags(text, FormatPageTags(), context, StopTest());
  // The name of the page's own text file, which WritePageFiles asks for; an expansion nested in an
  // article passes null, as it writes no file of its own.
  if (fileName) *fileName = hex + "\\L" + key + TemplateExt;
  return result;
}

// ---- Runs -----------------------------------------------------------------------------------------

bool TFormatTextJob::BindCurrentGroup() {
  // Called at the start of each Fill method as well as by StartGroup, so the reader, id and folder
  // match whichever group is current. Without a reader it returns false and leaves the id and
  // folder as they were.
  reader_ = CurrentDataServer();
  if (!reader_) return false;
  groupId_ = CurrentGroupKey().GroupId;
  groupFolder_ = reader_->Folder;
  return true;
}

bool TFormatTextJob::StartGroup(int32_t groupId, bool hasItems) {
  // A group that cannot be made current would be read through the previous group's reader.
  const auto group = snapshot_.Groups.find(groupId);
  if (group == snapshot_.Groups.end()) return false;
  SetCurrentGroupFrom(group->second.Source);
  if (!BindCurrentGroup()) return false;
  if (OnGroupStart) OnGroupStart(groupFolder_);
  // The target folder is made only when there is something to write, so a group without items
  // leaves no empty folder.
  if (hasItems) {
    const std::string folder = TextPath + GroupHexName();
    QDir().mkpath(LocalPath(folder));
    // The added backslash makes the path split yield this folder itself, and not its parent, for
    // the disk test. The failure is reported, but the group still starts.
    if (!QFileInfo(LocalPath(folder)).isDir()) WriteFailed(folder + "\\", Gbk("创建目标文件夹错误:") + folder);
  }
  return true;
}

void TFormatTextJob::Execute() {
  // Makes the snapshot the display settings for as long as this object lives, so it must stay in
  // scope until the writing is done.
  const TDisplaySettingsScope settings(snapshot_.Settings);
  Utf8Output = false;  // only this run's main template decides
  diskFull_ = false;
  // Forgetting the files of the previous run makes LoadDateFile start them afresh and not append
  // to them.
  textFiles_.clear();
  if (SplitMode == fsPage)
    WritePageFiles();
  else
    WriteArticleFiles();
}

void TFormatTextJob::WritePageFiles() {
  mainTemplate_ = LoadSubTemplate(TemplateName, &Utf8Output);
  // The items and group ids are parallel lists; stopping at the shorter one keeps the index valid
  // in both.
  for (size_t g = 0; g < WorkList.Items.size() && g < WorkList.GroupIds.size(); ++g) {
    if (IsStopped()) break;
    const TIntegerList& pages = WorkList.Items[g].Kinds[asFormat];
    if (!StartGroup(WorkList.GroupIds[g], !pages.empty())) continue;
    Position = 0;
    Max = static_cast<int32_t>(pages.size());
    for (int32_t n : pages) {
      if (IsStopped()) break;
      std::string fileName;
      // The -1 says that no article led to this page.
      const std::string text = FillPageTemplate(mainTemplate_, n, &fileName, -1);
      // A page whose expansion a stop cut short is not written.
      if (!text.empty() && !IsStopped()) {
        const std::string bytes = OutputBytes(text);
        if (WriteFileIfChanged(TextPath + fileName, bytes))
          FileCreated();
        else
          WriteFailed(TextPath + fileName, Gbk("保存文件错误:") + TextPath + fileName, int64_t(bytes.size()));
      }
      // Counts pages that failed or gave no text too, so the progress still reaches Max.
      ++Position;
      StepProgress();
    }
  }
}

void TFormatTextJob::WriteArticleFiles() {
  mainTemplate_ = LoadSubTemplate(TemplateName, &Utf8Output);
  for (size_t g = 0; g < WorkList.Items.size() && g < WorkList.GroupIds.size(); ++g) {
    if (IsStopped()) break;
    const TIntegerList& articles = WorkList.Items[g].Kinds[asArticle];
    if (!StartGroup(WorkList.GroupIds[g], !articles.empty())) continue;
    WriteGroupArticles(articles);
  }
}

namespace {

// 15 March 2024 gives "20240315" with days and "202403" without. The month format simply leaves
// the third argument unused.
std::string DateFileKey(const TDateType& date, bool days) {
  return FormatReplace(days ? "%4d%2d%2d" : "%4d%2d",
                       {int64_t{date.GetYear()}, int64_t{date.GetMonth()}, int64_t{date.GetDay()}}, ' ', '0');
}

std::string JoinedLines(const TTextStrList& lines) {
  std::string text;
  for (const std::string& line : lines) (text += line) += kTextLineEnd;
  return text;
}

}  // namespace

// Does not clear the run; LoadDateFile does that after the switch to the next date. A file may be
// saved several times in a run when its date comes back, and the insert makes it count as created
// just once.
void TFormatTextJob::SaveDateFile(TArticleRun& run) {
  if (run.Lines.empty() || !run.HasDate) return;
  const std::string relative = GroupHexName() + "\\A" + DateFileKey(run.Date, SplitMode == fsDate) + TemplateExt;
  const std::string bytes = OutputBytes(JoinedLines(run.Lines));
  if (!WriteFileIfChanged(TextPath + relative, bytes))
    WriteFailed(TextPath + relative, Gbk("保存文章文件错误:") + relative, int64_t(bytes.size()));
  else if (textFiles_.insert(relative).second)
    FileCreated();
}

// Articles need not be sorted by date. With 1 March, 2 March, 1 March, the third article finds the
// first file in textFiles_ and reads it back, so its text is appended and does not replace the
// first.
void TFormatTextJob::LoadDateFile(TArticleRun& run) {
  run.Clear();
  const std::string relative = GroupHexName() + "\\A" + DateFileKey(run.Date, SplitMode == fsDate) + TemplateExt;
  // A file of an earlier run is written afresh; one this run wrote already goes on.
  if (!textFiles_.count(relative)) return;
  QFile file(LocalPath(TextPath + relative));
  if (!file.open(QIODevice::ReadOnly)) {
    AddMessage(Gbk("读取文章文件错误:") + relative);
    return;
  }
  const QByteArray bytes = file.readAll();
  std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
  // The run holds GBK, so a UTF-8 file is converted back before its lines are added; otherwise
  // saving it again would encode it twice.
  if (Utf8Output) {
    std::optional<std::string> gbk = platform::Utf8ToGbk(text);
    text = gbk ? *gbk : platform::FromQString(QString::fromUtf8(bytes));
  }
  size_t start = 0;
  // The line end that closes the file adds no empty line, because start then equals the size.
  // Reading and saving again thus gives the same lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    run.Add(line);
    start = end + 1;
  }
}

void TFormatTextJob::SaveNumberedFile(TArticleRun& run) {
  // Counted up before use, so the first file of a group is 1. A failed write uses up its number as
  // well.
  ++run.FileNumber;
  const std::string relative = GroupHexName() + "\\A" + Hex8(run.FileNumber) + TemplateExt;
  const std::string bytes = OutputBytes(JoinedLines(run.Lines));
  if (WriteFileIfChanged(TextPath + relative, bytes))
    FileCreated();
  else
    WriteFailed(TextPath + relative, Gbk("保存文章文件错误:") + relative, int64_t(bytes.size()));
  run.Clear();
}

void TFormatTextJob::WriteGroupArticles(const std::vector<int32_t>& articles) {
  Position = 0;
  Max = static_cast<int32_t>(articles.size());
  // The run is local, so numbering and collected lines start anew with each group.
  TArticleRun run;
  const bool byDate = SplitMode == fsMonth || SplitMode == fsDate;
  for (int32_t n : articles) {
    if (IsStopped() || Position >= Max) break;
    TPackedDate packed = 0;
    const std::string text = FillArticleTemplate(mainTemplate_, n, &packed);
    if (IsStopped()) break;  // an article cut short is left out
    if (byDate) {
      TDateType date;
      try {
        date.SetPacked(packed);
      } catch (const EAbort&) {
        // A date without a month or a day is filed under today's.
      }
      // The first article always opens its file.
      if (!run.HasDate || run.Date.Compare(date.GetPacked(), SplitMode == fsMonth ? 1 : 2) != 1) {
        // The order matters: both methods name the file from run.Date, so the old lines are saved
        // before the date changes and the new file is loaded after it. At the first article there
        // is nothing to save.
        SaveDateFile(run);
        run.Date = date;
        run.HasDate = true;
        LoadDateFile(run);
      }
    }
    // An empty line parts two articles, also when the earlier one was read back from the file.
    if (!run.Lines.empty()) run.Add({});
    run.Add(text);
    // Limits are tested after adding, so a file may exceed them but never splits an article.
    // Entries are counted, not the breaks inside them: with MaxLines 3, the first article makes 1
    // and the second, with its empty line, 3, so two articles go into each file. A MaxLines of
    // zero or less closes the file after each article.
    const bool full = SplitMode == fsArticle || (SplitMode == fsLines && run.Lines.size() >= size_t(std::max(MaxLines, 0))) ||
                      (SplitMode == fsSize && run.Bytes >= MaxBytes);
    if (full) SaveNumberedFile(run);
    ++Position;
    StepProgress();
  }
  // Saves what is left below the limit or under the last date. This also runs after a stop, so the
  // articles completed until then are kept.
  if (byDate)
    SaveDateFile(run);
  else if (!run.Lines.empty())
    SaveNumberedFile(run);
}

// ---- The worker -----------------------------------------------------------------------------------

TthdFormatText::TthdFormatText(QObject* parent) : TTORVAThread(parent) {}

void TthdFormatText::Execute() {
  // The job asks this repeatedly, so any change of Status away from normal ends the run at its
  // next test.
  Job.Stopped = [this] { return Status.load() != tsNormal; };
  Job.OnMessage = [this](const std::string& message) { AddMessage(message); };
  if (OnProgress)
    Job.OnProgress = [this](int32_t max, int32_t position) {
      // Runs the handler through Synchronize, so the dialog is not touched from the worker thread.
      Synchronize([this, max, position] { OnProgress(this, max, position); });
    };
  // A notice per file would hold the worker up for a round trip each: they reach the dialog in
  // order without waiting.
  if (OnFileCreated)
    Job.OnFileCreated = [this] {
      // The notice runs later in the application's event loop and uses this, so the worker object
      // must still exist when it is delivered.
      QMetaObject::invokeMethod(qApp, [this] { OnFileCreated(this); }, Qt::QueuedConnection);
    };
  if (OnGroupStart)
    Job.OnGroupStart = [this](const std::string& folder) {
      // The folder can be captured by reference because Synchronize returns after the handler has
      // run.
      Synchronize([this, &folder] { OnGroupStart(this, folder); });
    };
  Job.Execute();
  // Set only after the job has ended, since changing Status earlier would itself stop the run.
  if (Job.Failed()) Status = tsError;
}
