/*
 * Builds the list file, index files and volumes of a group whose settings block closes the list
 * file. Free functions lay out records, paragraphs and section items as bytes; the builder stores
 * list sections as they are added and notes their entries. Only Files assembles the settings
 * block, which carries that directory, and then patches its size into the slot reserved at
 * construction. WriteTo saves what Files returns.
 */
#include "ListGroupFixture.h"

#include <QBuffer>
#include <QImage>

#include <stdexcept>

namespace fixtures {

namespace {

std::string ImageBytes(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  // qRgb keeps the low 8 bits of each channel, so red wraps from x = 7, where 280 becomes 24.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(40 * x, 30 * y, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) throw std::runtime_error("fixture image not encoded");
  return bytes.toStdString();
}

}  // namespace

TBytes ValueRecord(int32_t id, const std::string& name, const TKindLists& kinds) {
  TBytes bytes;
  // Str does not fit here: the length is u16, and the id stands between it and the name.
  bytes.U16(static_cast<uint16_t>(name.size())).I32(id).Raw(name);
  for (const auto& list : kinds) bytes.IntList(list);
  return bytes;
}

TBytes TreeRecord(uint8_t kind, uint8_t level, const std::string& caption, const TKindLists& kinds) {
  TBytes bytes;
  bytes.U8(kind).U8(level).U16(static_cast<uint16_t>(caption.size())).Raw(caption);
  for (const auto& list : kinds) bytes.IntList(list);
  return bytes;
}

TBytes StoredParagraph(const TStoredParagraph& paragraph) {
  TBytes bytes;
  return bytes.F32(paragraph.Width).F32(paragraph.Height).Str(paragraph.Text);
}

TBytes StoredParagraphs(const std::vector<TStoredParagraph>& paragraphs) {
  TBytes bytes;
  bytes.I32(static_cast<int32_t>(paragraphs.size()));
  for (const auto& p : paragraphs) bytes.Raw(StoredParagraph(p).Data());
  return bytes;
}

TBytes SectionItem(uint8_t kind, uint8_t style) {
  TBytes bytes;
  bytes.U8(kind).U8(style);
  return bytes;
}

TBytes ParagraphItem(uint8_t kind, uint8_t style, const TStoredParagraph& paragraph) {
  TBytes bytes = SectionItem(kind, style);
  return bytes.Raw(StoredParagraph(paragraph).Data());
}

TBytes NumberItem(uint8_t kind, uint8_t style, int32_t number) {
  TBytes bytes = SectionItem(kind, style);
  return bytes.I32(number);
}

TBytes& AppendEntry(TBytes& bytes, const TEntry& entry) { return bytes.I32(entry.Offset).I32(entry.Size); }

std::string SampleBitmap(int width, int height) { return ImageBytes(width, height, "BMP"); }
std::string SampleJpeg(int width, int height) { return ImageBytes(width, height, "JPG"); }

TListGroupBuilder::TListGroupBuilder(const THeaderFields& header, TItemFiles::TFormat format)
    : header_(header), items_(header, std::move(format)), list_(header) {
  list_.I32(0);  // the settings block's signed size, set when the file is written
}

void TListGroupBuilder::AddListSection(uint16_t key, const std::string& payload, TBlockForm form) {
  // The first section starts at 20, behind the 16-byte header and the 4-byte size slot. Entries
  // keep the order of the calls, and a repeated key gives a second entry.
  directory_.emplace_back(key, list_.AddBlock(payload, form));
}

std::map<std::string, std::string> TListGroupBuilder::Files() const {
  std::map<std::string, std::string> files = extra_;
  items_.AddFiles(files);

  TBytes settings;
  settings.U16(static_cast<uint16_t>(HalfGlyphs.size())).U16(static_cast<uint16_t>(FullGlyphs.size()));
  for (const auto& glyph : HalfGlyphs) settings.Raw(glyph);
  for (const auto& glyph : FullGlyphs) settings.Raw(glyph);
  settings.Raw(AfterGlyphs);
  settings.I32(static_cast<int32_t>(directory_.size()));
  for (const auto& [key, entry] : directory_) {
    settings.U16(key);
    AppendEntry(settings, entry);
  }
  settings.Str(SettingsLine).Raw(TagBytes);
  for (const auto& item : MarkItems) settings.Str(item);
  // Working on a copy keeps the settings block out of list_, so Files can be called again, even
  // after more sections are added.
  TGroupFile list = list_;
  const TEntry trailer = list.AddBlock(settings.Data(), SettingsForm);
  // Offset 16 is the slot behind the header. The block's start is not stored: it is the file's
  // length less the absolute value of the size.
  list.PatchI32(16, trailer.Size);
  files["LIST.CNT"] = list.Data();
  return files;
}

void TListGroupBuilder::WriteTo(const TScratchFolder& folder) const {
  for (const auto& [name, bytes] : Files()) folder.Write(name, bytes);
}

}  // namespace fixtures
