// One marked-up paragraph as HTML: its characters escaped, its inline marks as tags or images, its
// search hits in "Match" labels; a paragraph with fractions as a table of three rows.

#include "render/ItemHtml.h"

#include "dataaccess/MarkupText.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "render/DrawText.h"
#include "render/HtmlText.h"
#include "render/OutputFiles.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

constexpr const char* kMatchOpen = "<label class=\"Match\">";
constexpr const char* kMatchClose = "</label>";

// A self-made character as a black-on-white bitmap: 8 x 16 pixels (16 bytes) or 16 x 16 (32 bytes);
// bit 7 of a byte is the leftmost pixel. Null for any other length.
QImage GlyphImage(const std::vector<uint8_t>& bitmap) {
  if (bitmap.size() != 16 && bitmap.size() != 32) return {};
  const int width = bitmap.size() == 16 ? 8 : 16;
  const int bytesPerRow = width / 8;
  QImage image(width, 16, QImage::Format_RGB32);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < width; ++c) {
      const bool black = (bitmap[size_t(r * bytesPerRow + c / 8)] >> (7 - c % 8)) & 1;
      image.setPixel(c, r, black ? 0xFF000000u : 0xFFFFFFFFu);
    }
  return image;
}

// The file of self-made character n, written once; empty when the current group has no such
// character or the file cannot be written.
std::string GlyphFile(int32_t n, const THtmlFiles& files) {
  const std::string name = files.Fonts + files.BaseName(n) + ".bmp";
  if (files.GlyphsThere->contains(name)) return name;
  if (OutputFileComplete(files.Folder + name)) {
    files.GlyphsThere->insert(name);
    return name;
  }
  const TGroupMarks* marks = CurrentGroupMarks();
  const QImage image = marks ? GlyphImage(marks->GlyphBitmap(n)) : QImage();
  if (image.isNull()) return {};
  if (SaveAsJpeg(image, files.Folder + name, TOutputWrite::Replace)) {
    files.GlyphsThere->insert(name);
    return name;
  }
  files.WriteFailed(name);
  return {};
}

bool IsUpperNoteCode(uint8_t code) {
  return code == kMarkLeftUpper || code == kMarkCentreUpper || code == kMarkRightUpper;
}

// One column of the paragraph: a plain stretch, or a fraction with its numerator on top and its
// denominator at the bottom. A paragraph without fractions is one plain column.
struct TColumn {
  bool Fraction = false;
  std::string Top, Middle, Bottom;
  size_t TopLength = 0, BottomLength = 0;  // visible bytes: characters, not tags
};

class TParagraphConverter {
 public:
  TParagraphConverter(const TParagraphSection& paragraph, const THtmlFiles& files, bool bold)
      : text_(paragraph.Text), files_(files), bold_(bold) {
    for (const THitRange& hit : paragraph.Hits)
      if (hit.Length > 0 && hit.Start >= 1) hits_.push_back({hit.Start - 1, hit.Start - 1 + hit.Length});
    columns_.emplace_back();
    target_ = &columns_.back().Middle;
  }

  std::deque<TColumn> Run() {
    TMarkupScanner scanner(text_, 0, bold_);
    TMarkupEvent event;
    while (scanner.Next(event)) {
      Convert(event, scanner.OpenMarks());
      if (scanner.Bold() != bold_) {
        bold_ = scanner.Bold();
        *target_ += bold_ ? "<b>" : "</b>";
        boldTag_ = bold_;
      }
    }
    CloseInlineTags();
    std::erase_if(columns_, [](const TColumn& c) { return !c.Fraction && c.Middle.empty(); });
    return std::move(columns_);
  }

 private:
  struct THit {
    int32_t Start, End;  // 0-based, end exclusive
  };

  void Convert(const TMarkupEvent& event, size_t openMarks) {
    switch (event.Kind) {
      case TMarkupEventKind::Text:
        for (int32_t i = event.Start; i < event.End;) {
          const auto length = static_cast<int32_t>(GbkCharLength(text_, size_t(i), size_t(event.End)));
          Character(i, length, std::string_view(text_).substr(size_t(i), size_t(length)));
          i += length;
        }
        break;
      case TMarkupEventKind::Glyph:
        // The query form of a search text never reaches a stored paragraph.
        if (!event.Query && event.Number >= 0)
          if (const std::string name = GlyphFile(event.Number, files_); !name.empty())
            Piece(event.Start, event.End - event.Start, 0, [&](std::string& html) {
              ((html += "<img border=\"0\" src=\"") += HtmlReference(name)) += "\">";
            });
        break;
      case TMarkupEventKind::Open:
        if (event.Code == kMarkFraction && openMarks == 1) {
          StartColumn(true);
          closers_.push_back({});
        } else {
          closers_.push_back(OpenTag(event.Code));
        }
        break;
      case TMarkupEventKind::NextPart:
        if (event.Code == kMarkFraction) {
          if (openMarks == 1) {
            SwitchTarget(&columns_.back().Bottom);
          } else {
            *target_ += "/";
          }
        } else if (!closers_.empty()) {
          *target_ += closers_.back();
          closers_.back() = OpenTag(event.Code);
        }
        break;
      case TMarkupEventKind::Close:
        if (!closers_.empty()) {
          *target_ += closers_.back();
          closers_.pop_back();
        }
        if (event.Code == kMarkFraction && openMarks == 0) StartColumn(false);
        break;
      default:  // buttons, small-text levels and stray control bytes have no HTML form
        break;
    }
  }

  // The opening tag of a mark with content; its closing tag is returned to the stack.
  std::string OpenTag(uint8_t code) {
    if (code == kMarkRadical) {
      *target_ += platform::Gbk("√") + "<label class=\"Radication\">";
      return "</label>";
    }
    if (code >= kMarkLeftUpper && code <= kMarkRightLower) {
      const bool upper = IsUpperNoteCode(code);
      *target_ += upper ? "<sup>" : "<sub>";
      return upper ? "</sup>" : "</sub>";
    }
    return {};  // links, groups, braces, boxes and nested fractions: their text alone
  }

  void Character(int32_t start, int32_t length, std::string_view bytes) {
    Piece(start, length, length, [&](std::string& html) { AppendHtmlText(html, bytes, true); });
  }

  // Writes what stands for bytes [start, start + length) of the text (`append` adds it), inside
  // the hit labels that cover them; `visible` is its width in a fraction's rule. Pieces are as
  // small as one character: they are appended in place.
  template <typename Append>
  void Piece(int32_t start, int32_t length, int32_t visible, const Append& append) {
    while (nextHit_ < hits_.size() && !matchOpen_ && hits_[nextHit_].End <= start) ++nextHit_;
    if (!matchOpen_ && nextHit_ < hits_.size() && hits_[nextHit_].Start <= start) {
      *target_ += kMatchOpen;
      matchOpen_ = true;
    }
    append(*target_);
    Visible(visible);
    if (matchOpen_ && hits_[nextHit_].End <= start + length) {
      *target_ += kMatchClose;
      matchOpen_ = false;
      ++nextHit_;
    }
  }

  // A fraction's rule is as long as its wider part: characters count their bytes, images nothing.
  void Visible(int32_t length) {
    if (target_ == &columns_.back().Top) columns_.back().TopLength += size_t(length);
    if (target_ == &columns_.back().Bottom) columns_.back().BottomLength += size_t(length);
  }

  void StartColumn(bool fraction) {
    columns_.emplace_back();
    columns_.back().Fraction = fraction;
    SwitchTarget(fraction ? &columns_.back().Top : &columns_.back().Middle);
  }

  // Moves on to the next cell of the table: the bold and hit tags open in one cell are closed there
  // and opened again in the next, so that every cell holds whole elements.
  void SwitchTarget(std::string* next) {
    const bool match = matchOpen_, bold = boldTag_;
    CloseInlineTags();
    target_ = next;
    if (bold) *target_ += "<b>";
    if (match) *target_ += kMatchOpen;
    boldTag_ = bold;
    matchOpen_ = match;
  }

  void CloseInlineTags() {
    if (matchOpen_) *target_ += kMatchClose;
    if (boldTag_) *target_ += "</b>";
    matchOpen_ = boldTag_ = false;
  }

  const std::string& text_;
  const THtmlFiles& files_;
  bool bold_;             // the text's bold state
  bool boldTag_ = false;  // a "<b>" of ours is open
  bool matchOpen_ = false;
  std::vector<THit> hits_;
  size_t nextHit_ = 0;
  std::vector<std::string> closers_;  // per open mark, the tag that closes it
  std::deque<TColumn> columns_;  // grows at the back without moving the column written to
  std::string* target_;
};

std::string Cell(const std::string& content) {
  return "<td nowrap align=\"center\">" + content + "</td>";
}

}  // namespace

void ParagraphToHtml(const TParagraphSection& paragraph, const THtmlFiles& files, const std::string& className,
                     int indent, const TStyleRecord* style, std::string& text) {
  text.clear();
  if (paragraph.Text.empty()) return;
  const bool bold = style && (style->Font.Style & fsBold);
  std::deque<TColumn> columns = TParagraphConverter(paragraph, files, bold).Run();
  const std::string blanks(size_t(std::max(indent, 0)), ' ');
  const uint8_t code = style ? style->Code : AlignLeft;
  const std::string spaces = style && code > AlignLeft ? RepeatString(code - 2, "&nbsp;") : "";
  const std::string align = style && code <= AlignLeft ? kHtmlAlignNames[code] : "";

  const bool fraction = std::any_of(columns.begin(), columns.end(), [](const TColumn& c) { return c.Fraction; });
  if (!fraction) {
    std::string body = columns.empty() ? std::string() : std::move(columns.front().Middle);
    if (!style) {
      text = std::move(body);
      return;
    }
    // Every paragraph of a page passes here: the division is put together in place.
    text.reserve(blanks.size() + className.size() + align.size() + spaces.size() + body.size() + 32);
    (text += blanks) += "<div";
    if (!className.empty()) ((text += " class=\"") += className) += '"';
    if (!align.empty()) ((text += " align=\"") += align) += '"';
    (((text += '>') += spaces) += body) += "</div>";
    return;
  }

  std::string top, middle, bottom;
  for (size_t i = 0; i < columns.size(); ++i) {
    const TColumn& c = columns[i];
    const std::string lead = i == 0 ? spaces : "";
    if (c.Fraction) {
      top += Cell(c.Top);
      middle += Cell(lead + std::string(std::max(c.TopLength, c.BottomLength), '-'));
      bottom += Cell(c.Bottom);
    } else {
      top += Cell("&nbsp;");
      middle += Cell(lead + c.Middle);
      bottom += Cell("&nbsp;");
    }
  }
  text = blanks + "<table " + (className.empty() ? "" : "class=\"" + className + "\" ") +
         (align.empty() ? "" : "align=\"" + align + "\" ") + "border=\"0\">" + "<tr>" + top + "</tr>" +
         "<tr>" + middle + "</tr>" + "<tr>" + bottom + "</tr>" + "</table>";
}
