/*
 * Turns marked-up text into tagged text, translates tags to and from their configuration lines,
 * and keeps the index of self-made characters. TTagWriter follows the events of a TMarkupScanner
 * with two stacks, one of marks and one of bold and small tags, and closes the inline tags of a
 * mark before the mark itself, so that the output nests even where bold or small text overlaps a
 * mark. TGlyphIndex keeps names, bitmaps and lookup maps in step: half-width names come first in
 * Names, and the maps hold positions within Half or Full.
 */
#include "production/RevertTags.h"

#include "dataaccess/MarkupText.h"
#include "foundation/Tools.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr int kRowBold = 66;
constexpr int kRowLink = 69;
constexpr int kRowFraction = 70;
constexpr int kRowSmall = 80;
constexpr size_t kHalfBitmap = 16, kFullBitmap = 32;

QString LocalPathText(const std::string& gbkPath) { return QString::fromStdString(platform::GbkPathToLocal(gbkPath)); }

// The text up to the next comma and the rest after it; no comma: the whole text and nothing.
std::string_view TakeItem(std::string_view& text, bool& more) {
  // `more` tells an empty last item from the end of the text: "a," gives "a" with more true and
  // nothing left, "a" gives "a" with more false.
  const size_t comma = text.find(',');
  more = comma != std::string_view::npos;
  const std::string_view item = text.substr(0, comma);
  text = more ? text.substr(comma + 1) : std::string_view();
  return item;
}

// Writes marked-up text as tags, keeping bold and small text properly nested inside the marks
// around them.
class TTagWriter {
 public:
  TTagWriter(const TRevertTags& tags, const TRevertTextHooks& hooks) : tags_(tags), hooks_(hooks) {}

  std::string Convert(std::string_view text) {
    TMarkupScanner scanner(text);
    TMarkupEvent event;
    while (scanner.Next(event)) {
      switch (event.Kind) {
        case TMarkupEventKind::Text:
          out_.append(text.substr(size_t(event.Start), size_t(event.End - event.Start)));
          break;
        case TMarkupEventKind::Glyph:
          // A negative number or a missing hook still writes the open and close tags, with nothing
          // between them; a query glyph writes nothing at all.
          if (!event.Query) Wrap(65, event.Number >= 0 && hooks_.GlyphName ? hooks_.GlyphName(event.Number) : "");
          break;
        case TMarkupEventKind::Button:
          Wrap(67, event.Number >= 0 ? std::to_string(event.Number) : std::string());
          break;
        case TMarkupEventKind::Bold:
        case TMarkupEventKind::SmallOpen:
        case TMarkupEventKind::SmallClose:
          Sync(scanner.Bold(), scanner.Depth());
          break;
        case TMarkupEventKind::Open:
          OpenMark(event.Code);
          break;
        case TMarkupEventKind::NextPart:
          NextPart(event.Code);
          Sync(scanner.Bold(), scanner.Depth());
          break;
        case TMarkupEventKind::Close:
          CloseMark(event);
          Sync(scanner.Bold(), scanner.Depth());
          break;
        case TMarkupEventKind::Control:
          break;
      }
    }
    CloseInline(0);
    // The buffer is moved out, so a writer serves for one conversion.
    return std::move(out_);
  }

 private:
  struct TFrame {
    int Row;      // -1: a mark without a tag of its own
    size_t Base;  // inline tags open when the mark opened
  };

  void Open(int row) {
    if (row >= 0) out_ += tags_[size_t(row)].OpenTag;
  }
  void Close(int row) {
    if (row >= 0) out_ += tags_[size_t(row)].CloseTag;
  }
  void Wrap(int row, const std::string& content) {
    Open(row);
    out_ += content;
    Close(row);
  }

  // A row beyond kRowSmall counts as no row. The mark still gets its frame, so that its close
  // event pops the right one, but no tag is written for it.
  static int RowOf(uint8_t code) {
    if (code == kMarkLink) return kRowLink;
    const int row = FindTagByCode(2, code);
    return row < kRowSmall + 1 ? row : -1;
  }

  size_t Base() const { return frames_.empty() ? 0 : frames_.back().Base; }

  // Closes the bold and small tags opened since `base`.
  void CloseInline(size_t base) {
    while (inline_.size() > base) {
      Close(inline_.back());
      inline_.pop_back();
    }
  }

  // Brings the open bold and small tags of the current mark to the scanner's state: the first tag
  // that is no longer wanted is closed with those above it, which open again when still wanted.
  void Sync(bool bold, int depth) {
    // Tags below `base` were opened outside the current mark and cannot be closed here without
    // breaking the nesting. They count as already supplied: outer bold that is switched off inside
    // a mark stays open until the mark has closed and Sync runs again.
    const size_t base = Base();
    const auto below = inline_.begin() + std::ptrdiff_t(base);
    const bool boldBelow = std::find(inline_.begin(), below, kRowBold) != below;
    const int smallBelow = int(std::count(inline_.begin(), below, kRowSmall));
    const int wantBold = bold && !boldBelow ? 1 : 0;
    const int wantSmall = std::max(0, depth - smallBelow);
    int haveBold = 0, haveSmall = 0;
    size_t cut = inline_.size();
    // With bold and then small open, and bold now off, the cut falls on bold: small and bold are
    // closed, and small, still wanted, is opened again.
    for (size_t i = base; i < inline_.size(); ++i) {
      const bool excess = inline_[i] == kRowBold ? ++haveBold > wantBold : ++haveSmall > wantSmall;
      if (excess) {
        cut = i;
        break;
      }
    }
    // Copied before CloseInline pops these rows. With nothing in excess, cut is the stack's size
    // and the copy is empty.
    std::vector<int> above(inline_.begin() + std::ptrdiff_t(std::min(cut + 1, inline_.size())), inline_.end());
    CloseInline(cut);
    haveBold = int(std::count(inline_.begin() + std::ptrdiff_t(base), inline_.end(), kRowBold));
    haveSmall = int(std::count(inline_.begin() + std::ptrdiff_t(base), inline_.end(), kRowSmall));
    // Does nothing once the wanted count is reached, so the calls below need no test of their own.
    const auto openOne = [this, &haveBold, &haveSmall, wantBold, wantSmall](int row) {
      int& have = row == kRowBold ? haveBold : haveSmall;
      if (have >= (row == kRowBold ? wantBold : wantSmall)) return;
      ++have;
      Open(row);
      inline_.push_back(row);
    };
    for (int row : above) openOne(row);
    openOne(kRowBold);
    while (haveSmall < wantSmall) openOne(kRowSmall);
  }

  void OpenMark(uint8_t code) {
    const int row = RowOf(code);
    Open(row);
    // Inline tags opened so far lie below the new frame's base and stay open around the mark.
    frames_.push_back({row, inline_.size()});
  }

  void NextPart(uint8_t code) {
    if (frames_.empty()) return;
    TFrame& frame = frames_.back();
    // Inline tags may not reach from one part into the next; Convert calls Sync afterwards, which
    // opens them again in the new part.
    CloseInline(frame.Base);
    if (frame.Row == kRowFraction) {
      out_ += tags_[kRowFraction].Extra;
      return;
    }
    // The second note of a pair.
    Close(frame.Row);
    frame.Row = RowOf(code);
    Open(frame.Row);
  }

  void CloseMark(const TMarkupEvent& event) {
    if (frames_.empty()) return;
    const TFrame frame = frames_.back();
    CloseInline(frame.Base);
    // The fourth string and the target follow the visible text but stand before the close tag. A
    // link without a number still gets the fourth string.
    if (event.Code == kMarkLink) {
      out_ += tags_[kRowLink].Extra;
      if (event.Number >= 0 && hooks_.LinkTarget) out_ += hooks_.LinkTarget(event.Number);
    }
    Close(frame.Row);
    frames_.pop_back();
  }

  const TRevertTags& tags_;
  const TRevertTextHooks& hooks_;
  std::string out_;
  std::vector<TFrame> frames_;
  std::vector<int> inline_;  // rows of the open bold and small tags, outermost first
};

}  // namespace

TRevertTags DefaultRevertTags() {
  TRevertTags tags;
  for (int row = 0; row < TagCount; ++row) tags[size_t(row)] = TagTable[size_t(row)];
  return tags;
}

std::string TagIniValue(const TMarkItemInfo& tag) {
  // Blanks are replaced in the formatted code alone, before the strings are joined on, so a blank
  // inside a tag's own text survives. Code 10 gives "1,0A,".
  return FormatReplace("%2X", {int64_t{tag.Code}}, ' ', '0').insert(0, "1,") + "," + tag.OpenTag + "," +
         tag.CloseTag + "," + tag.Extra + "," + tag.ListFile;
}

void ParseTagIniValue(std::string_view value, TMarkItemInfo& tag) {
  bool more = false;
  TakeItem(value, more);
  if (!more) return;
  const std::string_view code = TakeItem(value, more);
  if (!code.empty()) tag.Code = uint8_t(RadixToCardinal(std::string(code), 0, ' ', 16));
  // "1,4A,,x" sets the code to 0x4A, keeps the open tag, sets the close tag to "x" and stops
  // there, leaving the last two strings alone.
  for (std::string* field : {&tag.OpenTag, &tag.CloseTag, &tag.Extra}) {
    if (!more) return;
    const std::string_view item = TakeItem(value, more);
    if (!item.empty()) *field = item;
  }
  // The rest is taken unsplit, commas included, and replaces the old string even when it is empty,
  // unlike the three before it.
  if (more) tag.ListFile = value;
}

const std::string& TagSectionName(uint8_t tagClass) {
  // A class beyond the table takes the last section, which keeps the index in range.
  return TagClassTable[std::min<size_t>(tagClass, TagClassTable.size() - 1)].Name;
}

std::string RevertMarkup(std::string_view text, const TRevertTags& tags, const TRevertTextHooks& hooks) {
  return TTagWriter(tags, hooks).Convert(text);
}

// ---- The index of self-made characters -----------------------------------------------------------

std::string TGlyphIndex::BitmapFileName(const std::string& indexFile) {
  std::string folder, name;
  SplitGbkPath(indexFile, folder, name);
  // The dot is looked for in the bare name, so one in a folder name is not taken for the
  // extension.
  const size_t dot = name.rfind('.');
  return folder + (dot == std::string::npos ? name : name.substr(0, dot)) + ".DAT";
}

void TGlyphIndex::Clear() {
  Names.clear();
  Half.clear();
  Full.clear();
  halfIndex_.clear();
  fullIndex_.clear();
}

bool TGlyphIndex::Load(const std::string& indexFile) {
  Clear();
  QFile names(LocalPathText(indexFile)), bitmaps(LocalPathText(BitmapFileName(indexFile)));
  if (!names.open(QIODevice::ReadOnly) || !bitmaps.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = bitmaps.readAll();
  const QByteArray list = names.readAll();
  if (data.size() < 4) return false;
  // Low byte first: the bytes 2C 01 give 300.
  const auto u16 = [&data](int at) { return size_t(uint8_t(data[at]) | uint8_t(data[at + 1]) << 8); };
  const size_t halfCount = u16(0), fullCount = u16(2);
  // One half-width and two full-width bitmaps need 4 + 16 + 64 = 84 bytes. The exact match keeps
  // the copying below inside the data.
  if (size_t(data.size()) != 4 + halfCount * kHalfBitmap + fullCount * kFullBitmap) return false;
  std::vector<std::string> lines;
  for (const QByteArray& line : list.split('\n')) {
    std::string text = line.toStdString();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back(std::move(text));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() != halfCount + fullCount) return false;
  // Names is filled after the last check, so that a failed load leaves the index empty.
  Names = std::move(lines);
  const char* at = data.constData() + 4;
  for (size_t k = 0; k < halfCount; ++k, at += kHalfBitmap) {
    Half.emplace_back(at, kHalfBitmap);
    // If a bitmap occurs twice, emplace keeps its first position, and lookups give the first name.
    halfIndex_.emplace(Half.back(), k);
  }
  for (size_t k = 0; k < fullCount; ++k, at += kFullBitmap) {
    Full.emplace_back(at, kFullBitmap);
    fullIndex_.emplace(Full.back(), k);
  }
  return true;
}

bool TGlyphIndex::Save(const std::string& indexFile) const {
  std::string list;
  for (const std::string& name : Names) list += name + "\r\n";
  std::string data;
  for (size_t count : {Half.size(), Full.size()}) {
    data += char(count & 0xFF);
    data += char((count >> 8) & 0xFF);
  }
  for (const std::string& bitmap : Half) data += bitmap;
  for (const std::string& bitmap : Full) data += bitmap;
  return platform::SaveFileAtomically(LocalPathText(indexFile), QByteArrayView(list.data(), qsizetype(list.size()))) &&
         platform::SaveFileAtomically(LocalPathText(BitmapFileName(indexFile)),
                                      QByteArrayView(data.data(), qsizetype(data.size())));
}

std::string TGlyphIndex::NameOfHalfWidth(std::span<const uint8_t> bitmap) {
  std::string key(reinterpret_cast<const char*>(bitmap.data()), bitmap.size());
  key.resize(kHalfBitmap, '\0');
  const auto [found, added] = halfIndex_.emplace(key, Half.size());
  if (added) {
    // The new name goes between the half-width and the full-width names. Full-width names move up
    // by one, which does no harm because fullIndex_ counts within Full: DBC0, DBC1, SBC0 becomes
    // DBC0, DBC1, DBC2, SBC0.
    Names.insert(Names.begin() + std::ptrdiff_t(Half.size()), "DBC" + std::to_string(Half.size()));
    Half.push_back(std::move(key));
  }
  return Names[found->second];
}

std::string TGlyphIndex::NameOfFullWidth(std::span<const uint8_t> bitmap) {
  std::string key(reinterpret_cast<const char*>(bitmap.data()), bitmap.size());
  // Shorter bitmaps are padded with zero bytes and longer ones cut, so that keys compare at one
  // length and Save writes the size Load expects.
  key.resize(kFullBitmap, '\0');
  const auto [found, added] = fullIndex_.emplace(key, Full.size());
  if (added) {
    Names.push_back("SBC" + std::to_string(Full.size()));
    Full.push_back(std::move(key));
  }
  return Names[Half.size() + found->second];
}
