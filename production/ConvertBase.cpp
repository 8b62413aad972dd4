/*
 * Holds the conversion steps shared by the edition converters, which supply ReadArticle,
 * ReadGraphic and MapControlCode. The constructor opens the output and hooks up the captions; a
 * converter then loads glyph tables and numbered names before reading items. ConvertArticle drives
 * one article: it reads it, normalises category and pages, writes its pictures and tables through
 * ConvertGraphic, and adds the article last with their numbers. The glyph lists, the numbered ids,
 * the Lost counters and Maker are shared by these steps. Failures in old data come back as false,
 * null or -1.
 */
#include "production/ConvertBase.h"

#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"
#include "production/DataMakerInternal.h"
#include "render/TabHtml.h"
#include "render/TableBlock.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

using platform::Gbk;
using namespace upgrade_tags;

namespace {

// The first inline-mark row whose control byte is `code`; 0 for none.
int InlineRowOf(uint8_t code) {
  // Zero means "no mark" in the result, so a zero byte must not be matched against the table.
  if (code == 0) return 0;
  for (int row = kFirstInline; row <= kLastInline; ++row)
    if (TDataMaker::GetTagKind(row) == code) return row;
  return 0;
}

std::string Number(int64_t n) { return std::to_string(n); }

// The parts of a relative name, split at "/" and "\" outside double-byte characters.
std::vector<std::string> PathParts(const std::string& relative) {
  // Starting with one empty part lets back() be used at once; empty parts from leading or doubled
  // separators are removed at the end.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < relative.size();) {
    // The second byte of a GBK character can be 0x5C, the code of a backslash, so separators are
    // recognised only as single-byte characters.
    const size_t length = GbkCharLength(relative, i);
    if (length == 1 && (relative[i] == '/' || relative[i] == '\\')) {
      parts.emplace_back();
    } else {
      parts.back().append(relative, i, length);
    }
    i += length;
  }
  std::erase_if(parts, [](const std::string& part) { return part.empty(); });
  return parts;
}

}  // namespace

std::string OldFilePath(const std::string& folder, const std::string& relative) {
  // The path is built part by part, and a part that does not exist as written is looked up without
  // regard to case: MAIN.IDX finds main.idx on a case-sensitive file system. The name found goes
  // into the path, so the next part is searched in the real folder. Without a match the wanted
  // name stays, and the caller's own test for the file fails.
  std::string path = AddPathDelimiter(folder);
  const std::vector<std::string> parts = PathParts(relative);
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string name = parts[k];
    const QDir dir(QString::fromStdString(platform::GbkPathToLocal(path)));
    const QString wanted = platform::ToQString(name);
    if (!dir.exists(wanted)) {
      for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) {
          name = platform::FromQString(entry);
          break;
        }
    }
    path += name;
    if (k + 1 < parts.size()) path += '/';
  }
  return path;
}

bool SourceFilesExist(const std::string& folder, const std::vector<std::string>& files,
                      const std::vector<std::string>& folders) {
  for (const std::string& file : files)
    if (!QFileInfo(QString::fromStdString(platform::GbkPathToLocal(OldFilePath(folder, file)))).isFile())
      return false;
  for (const std::string& sub : folders)
    if (!QFileInfo(QString::fromStdString(platform::GbkPathToLocal(OldFilePath(folder, sub)))).isDir())
      return false;
  return true;
}

TDataUpgrader::TDataUpgrader(uint16_t edition, TKindSet kinds, const TGroupProperties* properties,
                             const std::string& sourceFolder, const std::string& targetFolder,
                             const TMakerSettings& writer)
    : Edition(edition), SourceFolder(AddPathDelimiter(sourceFolder)),
      Maker(std::make_unique<TDataMaker>(kinds, writer)) {
  // Opened is set at the very end, so it stays unset when the output folder cannot be opened.
  // Maker exists even then.
  if (!Maker->OpenOutput(targetFolder)) return;
  if (properties) ApplyGroupProperties(*properties, *Maker);
  // The callback holds this, so the upgrader has to outlive Maker's use of it; Maker being a
  // member takes care of that.
  Maker->OnValueCaption = [this](int item, int32_t number, std::string& caption) {
    ValueCaption(item, number, caption);
  };
  // The program may carry the category tree of the old editions.
  if (!writer.WorkFolder.empty() && ExtractResource("FENLEI", "IDX", writer.WorkFolder))
    LoadCategoryTree(AddPathDelimiter(writer.WorkFolder) + "FENLEI.IDX");
  Opened = true;
}

bool TDataUpgrader::LoadCategoryTree(const std::string& fileName) {
  TBufferStream file;
  try {
    if (!file.LoadFromFile(fileName, btDecompress)) return false;
  } catch (const EZLibError&) {
    return false;
  }
  TIndexTreeNode* root = Maker->GetItemTree(gyFenLei);
  if (!root) return false;
  constexpr uint8_t kLeaf = 3;
  std::vector<TIndexTreeNode*> detached;  // nodes whose place lies outside the tree
  TIndexTreeNode* previous = nullptr;
  uint8_t kind = 0, level = 0;
  uint16_t length = 0;
  // A record is u8 kind, u8 level, u16 caption length and the caption. Checking the length against
  // the bytes left stops at a damaged record; the nodes linked before it remain and the result is
  // still true.
  while (file.ReadU8(kind) && file.ReadU8(level) && file.ReadU16(length) && length <= file.Remaining()) {
    std::string caption(length, '\0');
    if (!file.ReadBuffer(caption.data(), length)) break;
    TIndexTreeNode* node = NewTreeNode(false);
    if (!node) break;
    node->Kind = kind;
    node->Level = level;
    node->Caption = std::move(caption);
    TIndexTreeNode* parent = previous ? previous : root;
    // After a node that is not a leaf, the next record is its child whatever its level says. The
    // first record goes in front of the root's existing children.
    if (!previous || previous->Kind != kLeaf) {
      node->Parent = parent;
      node->Next = parent->FirstChild;
      if (node->Next) node->Next->Prev = node;
      parent->FirstChild = node;
    } else {
      // After a leaf, climb until a node's level is no greater than the new one and insert behind
      // that node. With A at level 1 and leaf B at level 2 beneath it, a new level 2 node follows
      // B, and a new level 1 node follows A.
      TIndexTreeNode* at = previous;
      while (at && at != root && level < at->Level) at = at->Parent;
      if (!at || at == root) {
        // Climbing reached the root or a parentless node, so there is no sibling to join. The node
        // is kept until the loop ends because the next record is placed relative to it.
        detached.push_back(node);
      } else {
        node->Parent = at->Parent;
        node->Prev = at;
        node->Next = at->Next;
        if (at->Next) at->Next->Prev = node;
        at->Next = node;
      }
    }
    previous = node;
  }
  for (TIndexTreeNode* head : detached) FreeTreeNodes(head);
  return true;
}

TDataUpgrader::~TDataUpgrader() = default;

// ---- Captions ---------------------------------------------------------------------------------

void TDataUpgrader::ValueCaption(int item, int32_t number, std::string& caption) const {
  caption.clear();
  switch (item) {
    case gyQiHao: caption = Gbk("第") + Number(number) + Gbk("期"); break;
    case gyZQiHao: caption = Gbk("总第") + Number(number) + Gbk("期"); break;
    case gyBanHao: caption = PageCaption(uint32_t(number)); break;
    case gyTiaoHao: caption = Gbk("第") + Number(number) + Gbk("条"); break;
    case gySeCai:
      if (number == 0) caption = Gbk("单色");
      if (number == 1) caption = Gbk("灰度");
      if (number == 2) caption = Gbk("彩色");
      break;
    default: break;
  }
}

std::string TDataUpgrader::PageCaption(uint32_t page) const {
  const uint32_t number = GetBitField(page, kPageNumberBits);
  // Letter 0 means a plain page number and 1 is A, so 20 gives T. If OpenSource set a prefix for
  // that mark, the prefix replaces the letter.
  const uint32_t letter = GetBitField(page, kPageLetterBits);
  std::string caption;
  if (letter == 0) {
    caption = Gbk("第") + Number(number);
  } else {
    const char mark = char('A' + letter - 1);
    const std::string prefix = Maker->GetPrefixMark(mark);
    caption = prefix.empty() ? Gbk("第") + std::string(1, mark) + Number(number)
                             : prefix + Gbk("第") + Number(number);
  }
  if (GetBitField(page, kPageFoldBits)) {
    // The flag stands for two pages of a four-page sheet, of which the first is stored: 1 is shown
    // with 4, 2 with 3, and 5 with 8. ConvertArticle moves pages to that first number.
    const uint32_t partner = number % 4 == 1 ? number + 3 : number + 1;
    return caption + Gbk("、") + Number(partner) + Maker->PageUnit + Gbk("中缝");
  }
  return caption + Maker->PageUnit;
}

// ---- Old text ---------------------------------------------------------------------------------

std::string TDataUpgrader::ConvertOldText(const std::string& old) {
  // Old toggles use the same mark to open and to close, while the new form is mark, boundary,
  // content, boundary. With M for the mark and B for the boundary, M12M becomes MB12B. The open
  // array remembers which toggles await their closing mark; one that is left open gets no final
  // boundary.
  const auto boundary = char(TDataMaker::GetTagKind(kBoundary));
  std::string text = old;
  std::array<bool, kLastToggle - kFirstToggle + 1> open{};
  size_t mapped = std::string::npos;  // a byte already mapped while its toggle opened
  size_t p = 0;
  while (p < text.size()) {
    // Mapping is not repeatable, as a new code may equal another old one. The byte that was mapped
    // while looking past an opening mark is therefore exempted through its position.
    if (uint8_t(text[p]) < 32 && p != mapped) text[p] = char(MapControlCode(uint8_t(text[p])));
    const int row = InlineRowOf(uint8_t(text[p]));
    if (row >= kFirstToggle && row <= kLastToggle) {
      bool& state = open[size_t(row - kFirstToggle)];
      if (state) {
        text[p] = boundary;
        state = false;
      } else {
        // A construct is: mark, boundary, content, boundary.
        state = true;
        ++p;
        // The byte after the mark is mapped early to see whether the boundary is already there. If
        // not, one is inserted, which moves that byte to p + 1, the position remembered in mapped.
        if (p < text.size() && uint8_t(text[p]) < 32) text[p] = char(MapControlCode(uint8_t(text[p])));
        if (p >= text.size() || text[p] != boundary) {
          text.insert(p, 1, boundary);
          mapped = p + 1;
        }
      }
    } else if (row == kGlyph) {
      // The call leaves p on the closing mark, or on the blank that replaced it, so the step below
      // passes it and it cannot open a new reference.
      ConvertGlyphRef(text, p);
    }
    if (p >= text.size()) break;
    // A double-byte character is stepped over whole, so its second byte is not examined by itself.
    if (uint8_t(text[p]) > 128) {
      p += 2;
    } else {
      // Inside an open fraction the semicolon divides the two parts: with F for the mark, F1;2F
      // becomes FB1B2B.
      if (open[kFraction - kFirstToggle] && text[p] == ';') text[p] = boundary;
      ++p;
    }
  }
  return text;
}

int64_t TDataUpgrader::ScanGlyphRef(std::string& text, size_t& p, uint8_t* closing) {
  const auto marker = char(TDataMaker::GetTagKind(kGlyph));
  // Starts on the opening mark and stops on the closing one. Control bytes are mapped in place on
  // the way, because the closing mark is recognised by its new code, while closing receives the
  // old byte. Characters other than digits do not change the value, and a reference without digits
  // yields 0.
  int64_t value = 0;
  bool overflow = false;
  for (;;) {
    ++p;
    if (p >= text.size()) {
      // Without a closing mark the scan uses up the rest of the text and reports -1.
      p = text.size();
      return -1;
    }
    const auto byte = uint8_t(text[p]);
    if (IsAsciiDigit(char(byte))) {
      value = value * 10 + (byte - '0');
      if (value > std::numeric_limits<int32_t>::max()) {
        // The flag records the overflow and value restarts from 0, so that further digits cannot
        // overflow the 64-bit value either.
        overflow = true;
        value = 0;
      }
    } else if (byte < 32) {
      text[p] = char(MapControlCode(byte));
    }
    if (text[p] == marker) {
      if (closing) *closing = byte;
      return overflow ? -1 : value;
    }
  }
}

void TDataUpgrader::ReplaceGlyphDigits(std::string& text, size_t start, size_t& p, int32_t number) {
  // Removes what stands between the marks, with start just behind the opening one. A valid number
  // is put in its place and p moves to the closing mark. For -1 both marks become blanks; if the
  // closing mark was missing, the text now ends with the blank.
  text.erase(start, p - start);
  p = start;
  if (number >= 0) {
    const std::string digits = Number(number);
    text.insert(start, digits);
    p = start + digits.size();
  } else {
    text[start - 1] = ' ';
    if (p < text.size()) text[p] = ' ';
  }
}

int32_t TDataUpgrader::HalfWidthGlyphNumber(int64_t index) {
  if (index < 0 || index >= int64_t(DbcGlyphs.size())) return -1;
  return Maker->AddDBCChar(DbcGlyphs[size_t(index)]);
}

int32_t TDataUpgrader::FullWidthGlyphNumber(int64_t index) {
  if (index < 0 || index >= int64_t(SbcGlyphs.size())) return -1;
  // New full-width numbers come after the half-width ones, so they depend on the half-width count
  // at this moment.
  return int32_t(Maker->GetHalfWidthCount()) + Maker->AddSBCChar(SbcGlyphs[size_t(index)]);
}

void TDataUpgrader::ConvertGlyphRef(std::string& text, size_t& p) {
  const size_t start = p + 1;
  const int64_t value = ScanGlyphRef(text, p, nullptr);
  int32_t number = -1;
  if (value >= 0) {
    const int64_t half = int64_t(DbcGlyphs.size());
    // Old references count through both lists, half-width first: with 10 half-width glyphs, 7 is
    // half-width entry 7 and 12 is full-width entry 2.
    number = value < half ? HalfWidthGlyphNumber(value) : FullWidthGlyphNumber(value - half);
  }
  ReplaceGlyphDigits(text, start, p, number);
}

// ---- Tables of the old files ------------------------------------------------------------------

bool TDataUpgrader::LoadGlyphTables(TStream& stream) {
  DbcGlyphs.clear();
  SbcGlyphs.clear();
  uint16_t half = 0, full = 0;
  if (!stream.ReadU16(half) || !stream.ReadU16(full)) return false;
  bool complete = true;
  for (uint16_t k = 0; k < half && complete; ++k) {
    std::array<uint8_t, 16> bitmap{};
    if ((complete = stream.ReadBuffer(bitmap.data(), 16))) DbcGlyphs.push_back(bitmap);
  }
  for (uint16_t k = 0; k < full && complete; ++k) {
    std::array<uint8_t, 32> bitmap{};
    if ((complete = stream.ReadBuffer(bitmap.data(), 32))) SbcGlyphs.push_back(bitmap);
  }
  // The half-width glyphs are registered up front. FullWidthGlyphNumber adds their count, so
  // registering one later would shift the base under full-width numbers already written into
  // texts.
  for (const auto& bitmap : DbcGlyphs) Maker->AddDBCChar(bitmap);
  return complete;
}

void TDataUpgrader::AddKeywords(int item, const std::string& text, TIntegerList& list) {
  std::string word;
  // Registers the collected word and notes its id. Several blanks in a row produce no empty words,
  // and an id below 0 is left out of the list.
  const auto flush = [&] {
    if (word.empty()) return;
    const int32_t id = Maker->AddListValue(item, 0, nullptr, word);
    int32_t at = 0;
    if (id >= 0) InsertSortedUnique(list, id, at);
    word.clear();
  };
  for (size_t i = 0; i < text.size();) {
    // Words are split at single-byte blanks; a full-width blank stays part of the word.
    const size_t length = GbkCharLength(text, i);
    if (length == 1 && text[i] == ' ') {
      flush();
    } else {
      word.append(text, i, length);
    }
    i += length;
  }
  // The last word has no blank behind it and would be lost without this call.
  flush();
}

void TDataUpgrader::AddNumberedName(int item, const std::string& name) {
  if (item < 1 || item > IndexedItemCount) return;
  // The id is stored even when it is negative, to keep the position in the list equal to the old
  // number. MapNumbered skips such entries.
  NumberedIds[size_t(item - 1)].push_back(Maker->AddListValue(item, 0, nullptr, name));
}

TIntegerList TDataUpgrader::MapNumbered(int item, const TIntegerList& numbers) const {
  TIntegerList ids;
  if (item < 1 || item > IndexedItemCount) return ids;
  // Old numbers are positions in this list and count from 0. With ids 40, 12 and -1, the numbers
  // 1, 0, 2, 1, 9 give 12 and 40: sorted, without the repeat, the failed entry or the number
  // outside the list.
  const TIntegerList& map = NumberedIds[size_t(item - 1)];
  for (int32_t n : numbers) {
    int32_t at = 0;
    if (n >= 0 && size_t(n) < map.size() && map[size_t(n)] >= 0) InsertSortedUnique(ids, map[size_t(n)], at);
  }
  return ids;
}

uint32_t TDataUpgrader::TableTextLength(const TByteList& table) {
  uint32_t total = 0;
  int32_t position = 0;
  std::string text;
  for (;;) {
    NextTableCellText(table, position, text);
    // An empty result ends the walk, with position carrying the place from one call to the next.
    // The total is in bytes, and callers halve it.
    if (text.empty()) return total;
    total += uint32_t(text.size());
  }
}

std::unique_ptr<TRecordStream> TDataUpgrader::OpenOldRecordFile(const std::string& name,
                                                               int32_t recordSize) const {
  const std::string path = OldFilePath(SourceFolder, name);
  // Null stands for a file that is missing or cannot be opened; the converters test for it before
  // use and treat the kind as having no records.
  if (!QFileInfo(QString::fromStdString(platform::GbkPathToLocal(path))).isFile()) return nullptr;
  try {
    return std::make_unique<TRecordStream>(path, fmOpenRead, recordSize);
  } catch (const EFOpenError&) {
    return nullptr;
  }
}

bool TDataUpgrader::ReadOldRange(TStream& stream, int64_t offset, int64_t length, TByteList& bytes) {
  bytes.clear();
  // Subtracting from the stream size avoids the overflow that offset + length could cause. Testing
  // before resize also keeps a damaged length from requesting a huge buffer. A length of 0 counts
  // as failure.
  if (offset < 0 || length <= 0 || offset > stream.Size() || length > stream.Size() - offset) return false;
  if (!stream.SetPosition(offset)) return false;
  bytes.resize(size_t(length));
  if (stream.ReadBuffer(bytes.data(), length)) return true;
  bytes.clear();
  return false;
}

bool TDataUpgrader::ReadOldBlock(TStream& stream, int64_t offset, int32_t size, TBufferStream& buffer) {
  buffer.Clear();
  // The sign of size chooses the storage: 100 means 100 bytes to decompress, -100 means 100 bytes
  // to unscramble. Zero and the smallest int32 are refused.
  if (size == 0 || size == std::numeric_limits<int32_t>::min()) return false;
  TByteList stored;
  if (!ReadOldRange(stream, offset, size < 0 ? -int64_t(size) : size, stored)) return false;
  try {
    auto payload = std::make_shared<std::vector<uint8_t>>(
        TransformBytes(stored, size > 0 ? btDecompress : btScramble));
    // An empty payload is a failure, so after true the callers can rely on at least one byte.
    if (payload->empty()) return false;
    buffer.SetData(std::move(payload));
    return true;
  } catch (const EZLibError&) {
    return false;
  }
}

// ---- Items ------------------------------------------------------------------------------------

bool TDataUpgrader::ReadPageImage(int32_t, TFormatIndex& index, TOldGraphic& graphic, std::string& text) {
  // Here there is no page image to give: the results are cleared and false makes ConvertPageImage
  // stop before it writes anything.
  ClearFormatIndex(index);
  graphic = TOldGraphic{};
  text.clear();
  return false;
}

bool TDataUpgrader::ConvertPageImage(int32_t i) {
  TFormatIndex page;
  TOldGraphic graphic;
  std::string text;
  if (!ReadPageImage(i, page, graphic, text)) return false;
  page.PictureWidth = graphic.Image.width();
  page.PictureHeight = graphic.Image.height();
  page.PictureFormat = graphic.FormatCode;
  // Text length is counted in two-byte characters, rounded up: 7 bytes give 4.
  page.ZiShu = int32_t((text.size() + 1) / 2);
  TByteList thumbnail;
  return Maker->AddFormat(page, {}, text, graphic.Bytes, thumbnail);
}

int32_t TDataUpgrader::ConvertArticle(int32_t i) {
  TArticleIndex article;
  TContentSections content;
  TTitleSections titles;
  // Cleared before the read, so a skip noted for an earlier item cannot hide the loss of this one.
  LeftOut = false;
  if (!ReadArticle(i, article, content, titles)) {
    for (auto& list : content) ClearSectionList(list);
    if (!LeftOut) ++Lost.Articles;
    return 1;
  }
  // The number the article will get is taken before it is added, so its pictures and tables can
  // refer to it. No other article may be added in between.
  const int32_t articleNo = Maker->GetRecordCount(asArticle);

  // 分类 with half-width brackets; "D(9)…" loses its brackets.
  std::string& fenLei = article.FenLei;
  for (const auto& [wide, narrow] : {std::pair{Gbk("（"), std::string("(")}, std::pair{Gbk("）"), std::string(")")}})
    for (int at = PosGBK(wide, fenLei); at > 0; at = PosGBK(wide, fenLei, at))
      fenLei.replace(size_t(at - 1), wide.size(), narrow);
  if (fenLei.starts_with("D(9)")) fenLei = "D9" + fenLei.substr(4);

  // A centre-fold page is kept under the first page of its pair.
  for (int32_t& page : article.BanHao) {
    if (!GetBitField(uint32_t(page), kPageFoldBits)) continue;
    const uint32_t number = GetBitField(uint32_t(page), kPageNumberBits);
    uint32_t first = number;
    // Page 3 moves to 2 and page 4 to 1, likewise 7 to 6 and 8 to 5, matching the pairs of
    // PageCaption. The test for at least 4 keeps page 0 from going below zero.
    if (number % 4 == 3) first = number - 1;
    if (number % 4 == 0 && number >= 4) first = number - 3;
    page = int32_t(SetBitField(uint32_t(page), first, kPageNumberBits));
  }
  // Moving pages can upset the order and create duplicates, for example when 2 and 3 were both
  // listed as fold pages. This must be finished before the loop over the graphics, which copies
  // the page list into their records.
  std::sort(article.BanHao.begin(), article.BanHao.end());
  article.BanHao.erase(std::unique(article.BanHao.begin(), article.BanHao.end()), article.BanHao.end());

  // Pictures and tables go in first: the article's record names them.
  TTableImageList tables;
  int32_t pictureCounter = 0, graphics = 0;
  for (auto& list : content)
    for (TSectionItem& section : list) {
      if (section.Kind != skPicture) continue;
      // ConvertGraphic rewrites the section in place, so content already names the new records
      // when the article is added.
      if (ConvertGraphic(articleNo, article, section, pictureCounter, tables)) ++graphics;
    }
  int64_t words = article.ZiShu;
  for (const TByteList& table : tables) words += TableTextLength(table);
  // ReadArticle and TableTextLength count bytes; the joint sum is halved once, rounded up, instead
  // of rounding each part.
  article.ZiShu = int32_t((words + 1) / 2);

  const bool written = Maker->AddArticle(article, titles, content[0], content[1], content[2], tables);
  for (auto& list : content) ClearSectionList(list);
  // The result counts the article itself plus the graphics written with it; an article that could
  // not be read or added gives 1.
  return written ? graphics + 1 : 1;
}

// A picture-reference section: the picture or table it names is written and the section made to
// refer to the new record; one that cannot be loaded, or that the group takes no items of, becomes
// a kind-9 section. True when an item was written.
bool TDataUpgrader::ConvertGraphic(int32_t articleNo, TArticleIndex& article, TSectionItem& section,
                                   int32_t& pictureCounter, TTableImageList& tables) {
  TOldGraphic graphic;
  TByteList table;
  const auto fail = [&section] {
    section.Kind = skMissing;
    section.Section = std::monostate{};
    return false;
  };
  const auto lost = [this, &fail] {
    // A graphic counts as lost only if the output takes pictures or tables at all.
    if (Maker->GetKinds() & (KindBit(asPicture) | KindBit(asTable))) ++Lost.Graphics;
    return fail();
  };
  LeftOut = false;
  // ReadGraphic may change section.Kind, so the branches below test the kind after the call.
  // LeftOut separates a deliberate skip from a loss.
  if (!ReadGraphic(graphic, table, section)) return LeftOut ? fail() : lost();
  const TTitleSections noTitles;
  TSectionList noDescription;
  TTableImageList noTables;
  TByteList noThumbnail;

  if (section.Kind == skPicture) {
    if (!(Maker->GetKinds() & KindBit(asPicture))) return fail();
    if (graphic.Image.isNull()) return lost();
    TPictureIndex picture;
    picture.Sequence = uint16_t(++pictureCounter);
    picture.RiQi = article.RiQi;
    picture.FenLei = article.FenLei;
    picture.TiaoHao = article.TiaoHao;
    picture.QiHao = article.QiHao;
    picture.ZQiHao = article.ZQiHao;
    picture.LanMu = article.LanMu;
    picture.BanMing = article.BanMing;
    picture.ZhuanTi = article.ZhuanTi;
    picture.ZhuanKan = article.ZhuanKan;
    picture.BanHao = article.BanHao;
    picture.ZuoZhe = article.ZuoZhe;
    picture.RelatedArticle = articleNo;
    picture.FormatCode = graphic.FormatCode;
    if (graphic.FormatCode == 1) {
      // A bitmap of depth 1 is 0 (单色) and other bitmaps are 2 (彩色). For other formats a grey image
      // gives 1 (灰度). ValueCaption names these values.
      picture.SeCai = graphic.Image.depth() == 1 ? 0 : 2;
    } else {
      picture.SeCai = graphic.Image.isGrayscale() ? 1 : 2;
    }
    picture.Width = graphic.Image.width();
    picture.Height = graphic.Image.height();
    // As with the article, the record number is read before adding. The new section record is
    // attached after AddPicture succeeds, so on failure the unique pointer frees it.
    const int32_t recordNo = Maker->GetRecordCount(asPicture);
    auto record = std::make_unique<TPictureSection>();
    record->Width = record->StoredWidth = picture.Width;
    record->Height = record->StoredHeight = picture.Height;
    record->PictureNo = recordNo;
    if (!Maker->AddPicture(picture, noTitles, noDescription, noTables, graphic.Bytes, noThumbnail))
      return fail();
    section.Section = std::move(record);
    int32_t at = 0;
    InsertSortedUnique(article.RelatedPictures, recordNo, at);
    return true;
  }
  if (section.Kind == skLineTable) {
    const auto head = ReadTableHead(table);
    if (!(Maker->GetKinds() & KindBit(asTable))) return fail();
    // The head is tested for presence first, then its form: record forms and the markup form are
    // accepted, and another form counts as lost.
    if (!head || (!IsRecordForm(head->Form) && head->Form != TableFormMarkup)) return lost();
    TTableIndex index;
    // Sequence numbers start at 1 within the article. A table joins the list after it was added,
    // so a failed one leaves no gap.
    index.Sequence = uint16_t(tables.size() + 1);
    index.RiQi = article.RiQi;
    index.FenLei = article.FenLei;
    index.TiaoHao = article.TiaoHao;
    index.QiHao = article.QiHao;
    index.ZQiHao = article.ZQiHao;
    index.LanMu = article.LanMu;
    index.BanMing = article.BanMing;
    index.ZhuanTi = article.ZhuanTi;
    index.ZhuanKan = article.ZhuanKan;
    index.BanHao = article.BanHao;
    index.ZuoZhe = article.ZuoZhe;
    index.RelatedArticle = articleNo;
    index.Width = head->Width;
    index.Height = head->Height;
    index.ZiShu = int32_t((int64_t(TableTextLength(table)) + 1) / 2);
    const int32_t recordNo = Maker->GetRecordCount(asTable);
    auto record = std::make_unique<TLineTableSection>();
    record->TableWidth = head->Width;
    record->TableHeight = head->Height;
    record->TableNo = recordNo;
    // AddTable works on a copy, because the original moves into tables below, where ConvertArticle
    // counts its text and passes it to AddArticle.
    TByteList stored = table;
    if (!Maker->AddTable(index, noTitles, noDescription, stored, noTables, noThumbnail)) return fail();
    section.Section = std::move(record);
    tables.push_back(std::move(table));
    int32_t at = 0;
    InsertSortedUnique(article.RelatedTables, recordNo, at);
    return true;
  }
  // A section that is neither picture nor line table after reading is left as it is and not
  // counted.
  return false;
}

bool TDataUpgrader::FinishList() { return Maker->WriteListFile(); }

bool TDataUpgrader::FinishKind(TArticleState kind, const TMakerProgress& progress) {
  return Maker->FinishKind(kind, progress);
}
