/*
 * Turns an item's summary values and section lists into plain text or into the lines of a record.
 * Plain text runs through ListToText and ItemToText, which call each other for captions and nested
 * lists; HTML runs through THtmlBody, which recurses in the same way and also writes pictures,
 * table bitmaps and page files to the output folder. The record writers put joined summary values
 * first and the HTML body last. Indents, labels and the work folder come from SystemParam,
 * pictures and tables from the calling thread's current data server, which must therefore be set
 * before HTML is made.
 */
#include "render/TextOutput.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/MarkupText.h"
#include "foundation/FileFormats.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "render/HtmlText.h"
#include "render/ItemHtml.h"
#include "render/OutputFiles.h"
#include "render/TabDraw.h"
#include "render/TableBlock.h"

#include <QBuffer>

#include <algorithm>

namespace {

using platform::Gbk;

constexpr const char* kCrLf = "\r\n";

// A column wider than this (in characters) is damage: padding stops there.
constexpr int kWidestColumn = 1000;

// The texts of the output, converted once.
struct TTexts {
  std::string Colon = Gbk("：");
  std::string Indent = Gbk("　　");  // two full-width blanks
  // A pattern for FormatString, unlike the table texts below, which are joined around numbers
  // already turned into text.
  std::string Picture = Gbk("〖图片〗宽%d×高%d");
  std::string Table = Gbk("〖表格〗宽");
  std::string By = Gbk("×高");
  std::string File = Gbk("〖文件〗");
  std::string Blue = Gbk("<font color=\"blue\" face=\"黑体\"><b>");
  std::string Red = Gbk("<font color=\"red\" face=\"黑体\"><b>");
  std::string Dot = Gbk("·");
};

// Built at the first call and then shared, so the references handed out stay valid.
const TTexts& Texts() {
  static const TTexts texts;
  return texts;
}

// A text padded on the right with blanks to `width` characters. Unlike a plain pad it never cuts:
// a cell wider than its column keeps all of its text.
std::string PadToColumn(const std::string& text, float width) {
  // Width is counted in bytes, so a double-byte character fills two columns: a 4-byte text in a
  // column of 6.2 gets two blanks. A negative width gives 0 and leaves the text as it is.
  const int columns = std::clamp(RoundToInt(width), 0, kWidestColumn);
  return text.size() >= size_t(columns) ? text : text + std::string(size_t(columns) - text.size(), ' ');
}

// A negative count must become 0 before the cast, which would otherwise turn it into a huge size.
std::string Blanks(int count) { return std::string(size_t(std::max(count, 0)), ' '); }

// "%.0f": a number without decimals.
std::string WholeNumber(double value) { return FloatToRadix(value, 0, 0, ' ', 10); }

// The paragraphs are run together without a break, because an HTML table row is one line with all
// its cells side by side.
std::string CellText(const TTableCellInfo& cell) {
  std::string text;
  for (const TParagraphSection& paragraph : cell.Paragraphs) text += StripMarkup(paragraph.Text);
  return text;
}

// Columns may hold fewer cells than the table has rows, and CellCount may differ from the stored
// vector, so a row must lie inside both before Cells is indexed.
bool HasCell(const TTableColumInfo& column, size_t row) {
  return row < column.Cells.size() && row < size_t(std::max(column.CellCount, 0));
}

// The longest column sets the number of rows and RowCount caps it: columns of 3 and 5 cells with a
// RowCount of 4 give 4 rows. A negative RowCount gives none.
size_t TableRows(const TTextTableSection& table) {
  size_t rows = 0;
  for (const TTableColumInfo& column : table.Columns) rows = std::max(rows, column.Cells.size());
  return std::min(rows, size_t(std::max(table.RowCount, 0)));
}

// ---- Plain text ---------------------------------------------------------------------------------

void ListToText(const TSectionList& list, int section, bool inCaption, bool placeholders, std::string& text);

// Appends one item to text. Section indexes the indent arrays directly, so it must be a real
// section number; captions keep the number of the section they stand in and only switch inCaption
// on. This differs from the HTML side, which passes kCaptionSection.
void ItemToText(const TSectionItem& item, int section, bool inCaption, bool placeholders, std::string& text) {
  const int indent = inCaption ? SystemParam.CaptionParagraphIndent[section] : SystemParam.ParagraphIndent[section];
  switch (item.Kind) {
    case skParagraph:
    case skSubtitle:
      if (const auto* paragraph = item.Record<TParagraphSection>())
        text += Blanks(indent) + StripMarkup(paragraph->Text) + kCrLf;
      break;
    case skCatalog:
      if (const auto* heading = item.Record<TCatalogSection>())
        text += Blanks(indent) + StripMarkup(heading->Paragraph.Text) + kCrLf;
      break;
    case skTextTable:
      if (const auto* table = item.Record<TTextTableSection>()) {
        for (const TParagraphSection& paragraph : table->Caption.Paragraphs)
          text += StripMarkup(paragraph.Text) + kCrLf;
        // Cells are written row by row, left to right, with each cell paragraph on a line of its
        // own.
        const size_t rows = TableRows(*table);
        for (size_t j = 0; j < rows; ++j)
          for (const TTableColumInfo& column : table->Columns) {
            // A missing cell still takes a line of blanks as wide as its column, so that the cells
            // after it keep their place in the row's order.
            if (!HasCell(column, j)) {
              text += PadToColumn("", column.Width) + kCrLf;
              continue;
            }
            for (const TParagraphSection& paragraph : column.Cells[j].Paragraphs)
              text += PadToColumn(StripMarkup(paragraph.Text), column.Width) + kCrLf;
          }
      }
      break;
    case skPicture:
      if (const auto* picture = item.Record<TPictureSection>()) {
        if (placeholders)
          text += FormatString(Texts().Picture, {int64_t{picture->StoredWidth}, int64_t{picture->StoredHeight}}) +
                  kCrLf;
        // The caption is written with or without placeholders; only the line that names the
        // picture depends on them.
        ListToText(picture->Caption, section, true, placeholders, text);
      }
      break;
    case skLineTable:
      if (const auto* table = item.Record<TLineTableSection>()) {
        if (placeholders)
          text += Texts().Table + WholeNumber(table->TableWidth) + Texts().By + WholeNumber(table->TableHeight) +
                  kCrLf;
        ListToText(table->Cells, section, true, placeholders, text);
      }
      break;
    case skFormat:
      if (const auto* region = item.Record<TFormatSection>()) {
        if (placeholders) text += Texts().File + region->FileName + kCrLf;
        // The region's text, one line per stored line.
        for (const TParagraphSection& line : region->Paragraphs) text += StripMarkup(line.Text) + kCrLf;
        // Nested sections follow the region's own lines and are treated as captions, so they take
        // the caption indent.
        ListToText(region->Sections, section, true, placeholders, text);
      }
      break;
    default:
      break;
  }
}

// Only appends, since it is also called in the middle of an item; clearing text is left to
// SectionsToText.
void ListToText(const TSectionList& list, int section, bool inCaption, bool placeholders, std::string& text) {
  for (const TSectionItem& item : list) ItemToText(item, section, inCaption, placeholders, text);
}

// ---- Record bodies --------------------------------------------------------------------------------

std::string OutputGroupIdText() {
  // Eight hexadecimal digits padded with zeros, so group 18 gives 00000012. Without a reader the
  // id is -1, which as an unsigned number fills all eight digits.
  const TDataServer* reader = CurrentDataServer();
  return CardinalToRadix(static_cast<uint32_t>(reader ? reader->Header.GroupId : -1), 8, '0', 16);
}

// The line that shows an image saved as folder + name: its path with "\" separators.
std::string ImageLine(const std::string& folder, const std::string& name) {
  // The closing tags are added after the replacement, because their "/" would be turned into "\"
  // along with those of the path.
  return FormatReplace("<div align=\"center\"><img src=\"%s%s\">", {HtmlText(folder), HtmlText(name)}, '/',
                       '\\') +
         "</div><br>";
}

// A picture saved beside the output as its stored file (a JPEG stays the JPEG it was), named by
// the group, its number and the extension of its picture class; empty when the current group cannot
// give it as a picture.
std::string SavePicture(int32_t number, const std::string& folder) {
  TDataServer* reader = CurrentDataServer();
  TPictureIndex index;
  TByteList data;
  // The index fields supply the format code and the second call the stored bytes; both are needed
  // before a format can be chosen.
  if (!reader || !reader->LoadPictureFields(number, &index, nullptr, nullptr) ||
      !reader->GetPictureData(number, data))
    return {};
  // Goes from the stored code to its graphic class and from there to the row found under that
  // class name. The extension and the decoder therefore belong to the class, even when the code's
  // own row is a different one.
  const TFileFormatInfo* stored = FileFormats().FindByCode(index.FormatCode);
  const TFileFormatInfo* row =
      stored ? FileFormats().FindByClassName(GraphicClassName(stored->GraphicClass)) : nullptr;
  const char* format = row ? QImageFormatOf(row->GraphicClass) : nullptr;
  QImage image;
  // The image is decoded only to prove that the bytes are a readable picture; what gets written is
  // the stored data. The size test comes before the cast because loadFromData is given its length
  // as an int.
  if (!format || data.empty() || data.size() > size_t(INT32_MAX) ||
      !image.loadFromData(data.data(), int(data.size()), format))
    return {};
  const std::string name = OutputGroupIdText() + "-P" + std::to_string(number) + "." + row->Extension;
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  // The name is returned only after the write succeeded, so the caller never links to a picture
  // that could not be written.
  return WriteFileIfChanged(folder + name, bytes) ? name : std::string();
}

// A ruled table drawn as a bitmap beside the output; empty when it cannot be drawn or saved.
std::string SaveTableBitmap(int32_t number, const std::string& folder) {
  TDataServer* reader = CurrentDataServer();
  TByteList block;
  QImage bitmap;
  // The order matters: the block must be read before it can be drawn, and the first failure ends
  // the test.
  if (!reader || !reader->GetTableData(number, block) || !DrawTableToBitmap(bitmap, {}, block, nullptr))
    return {};
  // The bitmap is encoded in memory because WriteFileIfChanged takes the whole content at once.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  const std::string name = OutputGroupIdText() + "-T" + std::to_string(number) + ".BMP";
  if (!buffer.open(QIODevice::WriteOnly) || !bitmap.save(&buffer, "BMP") ||
      !WriteFileIfChanged(folder + name, std::string_view(bytes.constData(), size_t(bytes.size()))))
    return {};
  return name;
}

// Collects the HTML of one list in text_. Captions and nested lists go back through List, so their
// entries land in the same text right after the item they belong to.
class THtmlBody {
 public:
  THtmlBody(const std::string& folder, bool emphasis) : folder_(folder), emphasis_(emphasis) {}

  void List(const TSectionList& list, int section) {
    for (const TSectionItem& item : list) Item(item, section);
  }
  // Gives a changeable reference so that the caller can move the text out once the list is done.
  std::string& Text() { return text_; }

 private:
  // A new entry starts on a line of its own.
  void Entry(const std::string& entry) { (text_.empty() ? text_ : text_ += kCrLf) += entry; }

  void Item(const TSectionItem& item, int section) {
    const TTexts& t = Texts();
    switch (item.Kind) {
      case skParagraph:
      case skSubtitle:
        if (const auto* paragraph = item.Record<TParagraphSection>()) {
          // The prologue test comes first, so with emphasis a style 5 paragraph in section 0 is
          // blue, not red. Captions arrive as kCaptionSection even inside the prologue, so they
          // are never blue but can be red.
          const std::string open = !emphasis_                        ? ""
                                   : section == 0                    ? t.Blue
                                   : item.Style == 5                 ? t.Red
                                                                     : "";
          // The closing tags depend on open alone, which keeps the font and bold tags paired.
          Entry(t.Indent + open + HtmlText(StripMarkup(paragraph->Text)) + (open.empty() ? "" : "</b></font>") +
                "<br>");
        }
        break;
      case skCatalog:
        if (const auto* heading = item.Record<TCatalogSection>())
          Entry(t.Indent + HtmlText(StripMarkup(heading->Paragraph.Text)) + "<br>");
        break;
      case skTextTable:
        if (const auto* table = item.Record<TTextTableSection>()) {
          for (const TParagraphSection& paragraph : table->Caption.Paragraphs)
            text_ += t.Indent + HtmlText(StripMarkup(paragraph.Text)) + "<br>";
          const size_t rows = TableRows(*table);
          for (size_t j = 0; j < rows; ++j) {
            std::string line = t.Indent;
            // Padding comes before HtmlText, so the columns are measured on the plain text and not
            // on characters written as entities.
            for (const TTableColumInfo& column : table->Columns)
              line += HtmlText(PadToColumn(HasCell(column, j) ? CellText(column.Cells[j]) : "", column.Width));
            Entry(line + "<br>");
          }
        }
        break;
      case skPicture:
        if (const auto* picture = item.Record<TPictureSection>()) {
          // A picture that cannot be saved loses only its image line; its caption is still
          // written.
          if (const std::string name = SavePicture(picture->PictureNo, folder_); !name.empty())
            Entry(ImageLine(folder_, name));
          List(picture->Caption, kCaptionSection);
        }
        break;
      case skLineTable:
        if (const auto* table = item.Record<TLineTableSection>()) {
          // As with pictures, the table's cell items follow even when no bitmap could be made.
          if (const std::string name = SaveTableBitmap(table->TableNo, folder_); !name.empty())
            Entry(ImageLine(folder_, name));
          List(table->Cells, kCaptionSection);
        }
        break;
      case skFormat:
        if (const auto* region = item.Record<TFormatSection>()) {
          // Any path in the stored name is dropped, so the file is looked for directly in WorkDir
          // and its copy lands directly in the output folder. When a test or the copy fails, the
          // embed line is left out and the region's sections still follow.
          const std::string file = BareFileName(region->FileName);
          // The page file is copied beside the output, where the line names it.
          if (!file.empty() && !SystemParam.WorkDir.empty() &&
              OutputFileExists(AddPathDelimiter(SystemParam.WorkDir) + file) &&
              CopyFileIfChanged(AddPathDelimiter(SystemParam.WorkDir) + file, folder_ + file)) {
            std::string folder, name;
            // The separators are changed in the two parts before they are put into the pattern,
            // because the "/" of the closing embed tag must stay.
            ReplaceChar(folder_, '/', '\\', folder);
            ReplaceChar(file, '/', '\\', name);
            // The percent signs are doubled because this is a format pattern; the output reads
            // 100%.
            Entry(FormatString("<embed width=\"100%%\" height=\"100%%\" onload=\"doPageLoaded(this)\" "
                               "src=\"%s%s\"></embed><br>",
                               {HtmlText(folder), HtmlText(name)}));
          }
          List(region->Sections, kCaptionSection);
        }
        break;
      default:
        break;
    }
  }

  // A reference, so the folder string must outlive this object.
  const std::string& folder_;
  bool emphasis_;
  std::string text_;
};

// The place of the item's column among the regions (a dotted path of captions from the top), then
// the year of its date; empty without a region or when the column is not in the region tree.
std::string Classification(const TGaiYaoSections& values) {
  // The gy row numbers count from 1 and the value array from 0, hence the - 1. Both lists must
  // hold a value before front() is called.
  if (values[gyDiQu - 1].empty() || values[gyLanMu - 1].empty()) return {};
  const std::string& column = values[gyLanMu - 1].front().Text;
  // Walks the tree until a caption equals the column's stored text, so the first match wins when a
  // caption occurs twice. The comparison uses both texts as stored; marks are stripped only for
  // the output.
  const TIndexTreeNode* node = CatalogueTreeOf(gyDiQu);
  while (node && node->Caption != column) node = NextTreeNode(node);
  if (!node) return {};
  std::string text = StripMarkup(node->Caption);
  // Parents are put in front while climbing, so node C under B under A gives A.B.C.
  for (const TIndexTreeNode* up = node->Parent; up; up = up->Parent) text = StripMarkup(up->Caption) + "." + text;
  if (!values[gyRiQi - 1].empty())
    text += "." + std::to_string(RadixToInt(StripMarkup(values[gyRiQi - 1].front().Text), 0, ' ', 10));
  return text;
}

}  // namespace

// Rows come out in the order of ListItems for this kind, not in the order of the values.
void SummaryToText(TArticleState kind, const TGaiYaoSections& values, std::string& text) {
  text.clear();
  const bool names = SystemParam.ShowItemNames[kind] != 0;
  for (const uint8_t row : SystemParam.ListItems[kind]) {
    // The range test must come first, since row - 1 indexes values below; a row number outside it
    // is passed over.
    if (row < 1 || row > IndexedItemCount || !FieldAvailable(kind, row, nullptr)) continue;
    const TParagraphSections& list = values[row - 1];
    if (list.empty()) continue;
    // The full-width colon takes two bytes, so a caption of two double-byte characters makes a
    // label of 6 bytes and further values start after 6 blanks. With names off the label is empty
    // and nothing is indented.
    const std::string label = names ? SummaryItemCaption(row, kind) + Texts().Colon : std::string();
    for (size_t i = 0; i < list.size(); ++i)
      text += (i == 0 ? label : Blanks(int(label.size()))) + StripMarkup(list[i].Text) + kCrLf;
  }
}

// Passes addresses only, so no section list is copied.
void SectionsToText(const TContentSections& sections, bool placeholders, std::string& text) {
  SectionsToText({&sections[0], &sections[1], &sections[2]}, placeholders, text);
}

void SectionsToText(const std::array<const TSectionList*, SectionCount>& sections, bool placeholders,
                    std::string& text) {
  // Cleared once here; the three sections are then appended one after another, with s also
  // choosing their indent.
  text.clear();
  for (int s = 0; s < SectionCount; ++s)
    if (sections[s]) ListToText(*sections[s], s, false, placeholders, text);
}

// Replaces text instead of appending to it, and writes the files of pictures, tables and regions
// as a side effect. The folder must end in a separator because names are joined to it directly.
void SectionsToHtml(const TSectionList& list, const std::string& folder, int section, std::string& text,
                    bool emphasis) {
  THtmlBody body(folder, emphasis);
  body.List(list, section);
  text = std::move(body.Text());
}

// Rows count from 1, and one out of range gives an empty text. The separator stands only between
// values, so "a" and "b" with "-" give "a-b"; an empty value still gets its separator.
std::string JoinRowValues(int row, const std::string& separator, const TGaiYaoSections& values) {
  if (row < 1 || row > IndexedItemCount) return {};
  std::string text;
  const TParagraphSections& list = values[row - 1];
  for (size_t i = 0; i < list.size(); ++i) text += (i == 0 ? "" : separator) + StripMarkup(list[i].Text);
  return text;
}

// The lines are appended in a fixed order after whatever the caller has collected, so several
// items can share one list.
bool WriteRecBlock(const TGaiYaoSections& values, const TContentSections* sections, const std::string& folder,
                   TTextStrList& lines) {
  lines.push_back("<REC>");
  lines.push_back(Gbk("<有效性>=") + JoinRowValues(gyZhuanTi, "", values));
  lines.push_back(Gbk("<分类号>=") + Classification(values));
  lines.push_back(Gbk("<标题>=") + JoinRowValues(gyBiaoTi, "", values));
  lines.push_back(Gbk("<文号>=") + JoinRowValues(gyGuanJC, "", values));
  lines.push_back(Gbk("<发文单位>=") + JoinRowValues(gyJiGou, "", values));
  lines.push_back(Gbk("<发文日期>=") + JoinRowValues(gyBanMing, "", values));
  lines.push_back(Gbk("<正文>="));
  // Without sections the body label stands alone and no files are written. With them only the
  // middle list is used, and its HTML is added as one entry that may hold several CRLF-separated
  // lines.
  if (sections) {
    std::string body;
    SectionsToHtml((*sections)[1], folder, 1, body, false);
    lines.push_back(body);
  }
  return true;
}

// Differs from WriteRecBlock in its labels, source rows and separators, and in giving all the
// sections with emphasis instead of the body alone without it.
bool WriteRecBlockExtended(const TGaiYaoSections& values, const TContentSections* sections,
                           const std::string& folder, TTextStrList& lines) {
  const std::string& dot = Texts().Dot;
  lines.push_back("<REC>");
  lines.push_back(Gbk("<分类号>=") + JoinRowValues(gyZhuanKan, "-", values));
  // The dot between the two joined values is written even when one of them is empty.
  lines.push_back(Gbk("<分类>=") + JoinRowValues(gyLanMu, dot, values) + dot + JoinRowValues(gyTiCai, " ", values));
  lines.push_back(Gbk("<标题>=") + JoinRowValues(gyBiaoTi, "", values));
  lines.push_back(Gbk("<文号>=") + JoinRowValues(gyGuanJC, " ", values));
  lines.push_back(Gbk("<发文单位>=") + JoinRowValues(gyZuoZhe, " ", values));
  lines.push_back(Gbk("<发文日期>=") + JoinRowValues(gyFaBu, " ", values));
  lines.push_back(Gbk("<有效性>=") + JoinRowValues(gyZhuanTi, " ", values));
  lines.push_back(Gbk("<期号>=") + JoinRowValues(gyTiCai, " ", values));
  lines.push_back(Gbk("<年度>=") + JoinRowValues(gyRenWu, " ", values));
  lines.push_back(Gbk("<正文>="));
  if (sections) {
    std::string body;
    // One string serves all rounds because SectionsToHtml replaces its content each time. Each
    // section becomes its own entry, an empty one included, and s tells the prologue apart for its
    // blue setting.
    for (int s = 0; s < SectionCount; ++s) {
      SectionsToHtml((*sections)[s], folder, s, body, true);
      lines.push_back(body);
    }
  }
  return true;
}
