/*
 * Draws the random text of a sample archive from a set of passages and builds its pictures, tables
 * and character bitmaps. The text draws share one generator through Random, so each result depends
 * on the calls before it, and an added draw changes what follows for the same seed. There must be
 * at least one passage, each with at least one line, as the draws index them unchecked. Pictures,
 * tables and bitmaps depend on their arguments alone.
 */
#include "tools/SampleContent.h"

#include "foundation/Tools.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace samples {
namespace {

bool EndsParagraph(const std::string& line) {
  static const char* const kEnds[] = {"\xA1\xA3", "\xA3\xA1", "\xA3\xBF", "\xA1\xAD",
                                      "\xA1\xB1", "\xA1\xB9", "\xA3\xA9", "!", "?", "."};
  // Counts bytes, so a line of fewer than 15 double-byte characters ends its paragraph whatever
  // its last character.
  if (line.size() < 30) return true;
  for (const char* end : kEnds) {
    const size_t n = std::strlen(end);
    // Comparing raw bytes cannot hit half a character: the one-byte marks lie below 0x40, where
    // GBK trail bytes start.
    if (line.size() >= n && line.compare(line.size() - n, n, end) == 0) return true;
  }
  return false;
}

bool IsBreak(const std::string& gbk, size_t i) {
  const uint8_t b = uint8_t(gbk[i]);
  if (!IsLeadByte(gbk[i])) return b == ' ' || std::ispunct(b);
  return b == 0xA1 || b == 0xA3;  // full-width blank and punctuation rows
}

void PutF64(std::vector<uint8_t>& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(bits >> (8 * i)));
}

}  // namespace

TTextSource::TTextSource(std::vector<TPassage> passages, uint32_t seed)
    : Passages(std::move(passages)), Generator(seed) {
  for (const auto& passage : Passages)
    if (!passage.Author.empty()) Authors.push_back(passage.Author);
  std::sort(Authors.begin(), Authors.end());
  // An author of several passages is kept once, so Author() gives each name the same chance.
  Authors.erase(std::unique(Authors.begin(), Authors.end()), Authors.end());
}

uint32_t TTextSource::Random(uint32_t bound) {
  return bound == 0 ? 0 : std::uniform_int_distribution<uint32_t>(0, bound - 1)(Generator);
}

const TPassage& TTextSource::AnyPassage() { return Passages[Random(uint32_t(Passages.size()))]; }

std::vector<std::string> TTextSource::Paragraphs(size_t minBytes) {
  std::vector<std::string> paragraphs;
  size_t bytes = 0;
  // Passages are used whole, so the result may run well past minBytes; 0 still yields one passage.
  while (bytes < minBytes || paragraphs.empty()) {
    std::string paragraph;
    for (const std::string& line : AnyPassage().Lines) {
      paragraph += line;
      if (EndsParagraph(line)) {
        bytes += paragraph.size();
        paragraphs.push_back(std::move(paragraph));
        paragraph.clear();
      }
    }
    if (!paragraph.empty()) {
      bytes += paragraph.size();
      paragraphs.push_back(std::move(paragraph));
    }
  }
  return paragraphs;
}

std::string TTextSource::Title() {
  const TPassage& passage = AnyPassage();
  if (!passage.Title.empty() && Random(2) == 0) return passage.Title;
  std::string title = LeadingWords(passage.Lines[Random(uint32_t(passage.Lines.size()))], 12);
  return title.empty() ? CopyGBK(passage.Lines.front(), 1, 8) : title;
}

std::string TTextSource::Author() {
  return Authors.empty() ? std::string() : Authors[Random(uint32_t(Authors.size()))];
}

std::string TTextSource::Phrase() {
  for (;;) {
    const TPassage& passage = AnyPassage();
    const std::string& line = passage.Lines[Random(uint32_t(passage.Lines.size()))];
    std::vector<size_t> starts;
    // Collecting the character starts keeps the cut from splitting a double-byte character. With
    // 10 characters and a length of 4, first is 0 to 6; at 6 no start follows the run, so it ends
    // at line.size().
    for (size_t i = 0; i < line.size(); i += GbkCharLength(line, i)) starts.push_back(i);
    const size_t length = 2 + Random(5);
    if (starts.size() < length) continue;
    const size_t first = Random(uint32_t(starts.size() - length + 1));
    const size_t end = first + length < starts.size() ? starts[first + length] : line.size();
    std::string phrase = line.substr(starts[first], end - starts[first]);
    bool plain = true;
    for (size_t i = 0; i < phrase.size(); i += GbkCharLength(phrase, i))
      if (IsBreak(phrase, i)) plain = false;
    // A run with a break is dropped and everything is drawn anew, so the passages must hold two
    // adjacent plain characters somewhere or the loop does not end.
    if (plain) return phrase;
  }
}

std::string LeadingWords(const std::string& gbk, size_t maxChars) {
  size_t i = 0, chars = 0;
  while (i < gbk.size() && chars < maxChars && !IsBreak(gbk, i)) {
    i += GbkCharLength(gbk, i);
    ++chars;
  }
  return chars >= 4 ? gbk.substr(0, i) : std::string();
}

// Width and height must be above 0, as the positions of the shapes are taken modulo them.
std::vector<uint8_t> MakeJpeg(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  const auto colour = [&] { return QColor::fromHsv(int(random() % 360), 90 + int(random() % 120), 200); };
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, colour());
  gradient.setColorAt(1, colour());
  painter.fillRect(image.rect(), gradient);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    painter.setBrush(colour());
    const int w = 1 + int(random() % uint32_t(std::max(1, width / 2)));
    const int h = 1 + int(random() % uint32_t(std::max(1, height / 2)));
    painter.drawEllipse(int(random() % uint32_t(width)) - w / 2, int(random() % uint32_t(height)) - h / 2, w, h);
  }
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 80);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> MakeStoredTable(const std::vector<std::vector<std::string>>& rows,
                                     double& width, double& height) {
  constexpr double kRowHeight = 3;
  size_t columns = 0;
  for (const auto& row : rows) columns = std::max(columns, row.size());
  // A column is as wide as its longest text in bytes plus 2, but at least 4. Rows {ab, abcdef} and
  // {x} give widths 4 and 8, so width is 2 + 4 + 8 = 14 and height 2 + 3 * 2 = 8.
  std::vector<double> widths(columns, 4);
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], double(row[c].size()) + 2);
  width = 2;
  for (double w : widths) width += w;
  height = 2 + kRowHeight * double(rows.size());

  std::vector<uint8_t> out{1};
  PutF64(out, width);
  PutF64(out, height);
  out.push_back(0x02);  // a ruled table
  for (const auto& row : rows) {
    out.push_back(0x05);
    out.push_back(0x01);
    PutF64(out, kRowHeight);
    // Each row lists the widths of all columns before its texts; short rows are padded with empty
    // cells so that both lists have the same length.
    for (size_t c = 0; c < columns; ++c) {
      out.push_back(0x02);
      PutF64(out, widths[c]);
      out.push_back(1);  // span
      out.push_back(0);
    }
    out.push_back(0x05);
    for (size_t c = 0; c < columns; ++c) {
      const std::string text = c < row.size() ? row[c].substr(0, 255) : std::string();
      out.push_back(0x08);
      out.push_back(0x0E);
      out.push_back(uint8_t(text.size()));
      out.insert(out.end(), text.begin(), text.end());
      out.push_back(0x06);
    }
  }
  out.push_back(0x12);
  return out;
}

std::array<uint8_t, 16> HalfWidthGlyph(int number) {
  std::array<uint8_t, 16> rows{};
  // 0x7E lets the six inner pixels vary while 0x81 keeps both side pixels set. For number 1 and
  // row 2, 37 + 22 = 59 (0x3B) is masked to 0x3A and becomes 0xBB.
  for (int r = 2; r < 14; ++r) rows[r] = uint8_t(0x81 | ((number * 37 + r * 11) & 0x7E));
  rows[1] = rows[14] = 0xFF;
  return rows;
}

std::array<uint8_t, 32> FullWidthGlyph(int number) {
  std::array<uint8_t, 32> rows{};
  for (int r = 2; r < 14; ++r) {
    rows[2 * r] = uint8_t(0x80 | ((number * 29 + r * 7) & 0x7F));
    rows[2 * r + 1] = uint8_t(0x01 | ((number * 53 + r * 13) & 0xFE));
  }
  // With two bytes to a row, these are rows 1 and 14, which close the frame; rows 0 and 15 stay
  // blank.
  rows[2] = rows[3] = rows[28] = rows[29] = 0xFF;
  return rows;
}

}  // namespace samples
