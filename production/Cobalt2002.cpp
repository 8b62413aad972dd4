/*
 * Reads editions that keep the yearly folders and index record of TCobalt2001 but move their
 * values into separate list files. OpenSource loads the glyph tables first and then the lists,
 * because names are converted with those glyphs; a name's position in its list is the number
 * articles refer to. ReadArticle turns such numbers into category text or new value ids and splits
 * the article text into length-prefixed sections, which ReadSection breaks into paragraphs,
 * subtitles, tables and references. Pictures are handled by the inherited ReadGraphic and
 * ReferenceNumber.
 */
#include "production/Cobalt2002.h"

#include "production/ConvertRuns.h"

#include "foundation/StructureTables.h"
#include "platform/GbkText.h"
#include "production/DataMakerInternal.h"

using platform::Gbk;

namespace {

constexpr uint8_t kTable2002 = 11, kCellEnd2002 = 16, kRowEnd2002 = 10;

// Section items of a text section: (kind, style) by code; references and the table apart.
bool IsCobalt2002ReferenceCode(uint8_t code) { return code == 9 || code == 12 || code == 13 || code == 14; }

}  // namespace

std::string RewriteCategoryCode(std::string s) {
  const bool stock = !s.empty() && (s[0] == '0' || s[0] == '6');
  // A six-digit stock code followed by an F code gives way to it: "000001F830" becomes "F830" and
  // then skips the stock branch below.
  if (stock && s.size() > 6 && s[6] == 'F') s.erase(0, 6);
  if (!s.empty() && (s[0] == '0' || s[0] == '6')) {
    // Five characters are filled up to six before the bracket is closed: "60000" becomes "600002"
    // and ends as "F881.3(600002)8". Any other length gets no closing part.
    if (s.size() == 5) s += "2";
    if (s.size() == 6) s += ")8";
    s = "F881.3(" + s;
  } else if (!s.empty() && s[0] == '8') {
    s = "F" + s;
  } else if (s == "ZZ") {
    s = "Z";
  } else if (s == Gbk("公开市场操作")) {
    s = "F832";
  } else if (s == Gbk("董") || s == Gbk("事") || s == Gbk("会")) {
    s = "F881.3(000862)7";
  }
  // The search starts at the second character so that the leading F is not found; the position
  // counts from 1.
  const int f = PosGBK("F", s, 2);
  if (f > 0) {
    const size_t at = size_t(f - 1);
    // Three outcomes: "F83/F830" is cut to "F83", "F830F830" has equal halves and keeps one, and
    // "F830F832" gets the separator between its codes.
    if (s[at - 1] == '/') {
      s.erase(at - 1);
    } else if (s.substr(0, at) != s.substr(at)) {
      s.insert(at, SummaryItemTable[gyFenLei].Separator);
    } else {
      s.erase(at);
    }
  }
  return s;
}

const TUpgraderClass TCobalt2002::Class{"TCobalt2002", &CreateUpgrader<TCobalt2002>, &TCobalt2002::CheckSource};

bool TCobalt2002::CheckSource(uint16_t edition, const std::string& folder) {
  const std::string index = FormatReplace("IDX%4d/", {int64_t(edition)}, ' ', '0');
  const std::string data = FormatReplace("DAT%4d/", {int64_t(edition)}, ' ', '0');
  std::vector<std::string> files;
  for (const char* name : {"MAIN.IDX", "INDEX.CNT", "FENLEI.SI", "LANMU.SI", "ZUOZHE.SI", "GUANJC.SI", "ZHUANTI.SI"})
    files.push_back(index + name);
  for (const char* name : {"MAIN.CNT", "TUBIAO.IDX", "TUBIAO.CNT"}) files.push_back(data + name);
  return SourceFilesExist(folder, files, {});
}

std::vector<std::string> TCobalt2002::ReadListFile(const std::string& name) const {
  std::vector<std::string> names;
  TBufferStream list;
  try {
    // A list that is absent or cannot be unpacked counts as empty. MapNumbered and the category
    // loop then skip the numbers that point into it, and the article itself still converts.
    if (!list.LoadFromFile(OldFilePath(SourceFolder, YearFolder("IDX") + name), btDecompress)) return names;
  } catch (const EZLibError&) {
    return names;
  }
  std::string text;
  uint32_t count = 0;
  while (list.ReadString(text) && list.ReadU32(count)) {
    // The count is widened to 64 bits before multiplying, so a damaged value cannot wrap round to
    // a small one. A record whose numbers run past the end finishes the list without being added.
    if (int64_t(count) * 4 > list.Remaining()) break;
    // The numbers after each string are not needed; a count of 3 skips 12 bytes to the next
    // string.
    list.Seek(int64_t(count) * 4, soCurrent);
    names.push_back(text);
  }
  return names;
}

void TCobalt2002::OpenSource() {
  Maker->SetPrefixMark('T', Gbk("特刊"));
  Maker->SetPrefixMark('J', Gbk("纪念刊"));
  MainIndex = OpenOldRecordFile(YearFolder("IDX") + "MAIN.IDX", TOldIndexRecord::kSize);
  if (MainIndex) {
    MainContent = OpenOldRecordFile(YearFolder("DAT") + "MAIN.CNT", 1);
    IndexContent = OpenOldRecordFile(YearFolder("IDX") + "INDEX.CNT", 1);
  }
  int32_t size = 0;
  TBufferStream glyphs;
  // The tables sit in front of the article texts as a block with an i32 size before it, hence the
  // offset 4. They must be loaded before the lists below are converted.
  if (MainContent && MainContent->ReadI32(size) && ReadOldBlock(*MainContent, 4, size, glyphs)) LoadGlyphTables(glyphs);
  OpenGraphicStore();
  // Categories are kept as text and not registered as list values, because ReadArticle joins their
  // names into one string.
  for (const std::string& code : ReadListFile("FENLEI.SI")) CategoryNames.push_back(RewriteCategoryCode(code));
  for (const auto& [name, item] : {std::pair{"LANMU.SI", gyLanMu}, {"ZUOZHE.SI", gyZuoZhe}, {"GUANJC.SI", gyGuanJC},
                                   {"ZHUANTI.SI", gyZhuanTi}})
    for (const std::string& value : ReadListFile(name)) AddNumberedName(item, ConvertOldText(value));
}

uint8_t TCobalt2002::MapControlCode(uint8_t old) const {
  switch (old) {
    case 17: return TDataMaker::GetTagKind(65);
    case 18:
    case 30: return TDataMaker::GetTagKind(66);
    case 19: return TDataMaker::GetTagKind(68);
    // Codes 20 to 29 lie on tag rows 70 to 79 in order, so 24 gives row 74.
    default: return old >= 20 && old <= 29 ? TDataMaker::GetTagKind(70 + old - 20) : old;
  }
}

bool TCobalt2002::ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) {
  TOldIndexRecord record;
  if (!MainIndex || !IndexContent || !ReadOldIndexRecord(*MainIndex, i, record)) return false;
  index.QiHao = record.Issue;
  index.ZQiHao = record.TotalIssue;
  index.TiaoHao = record.Number;
  index.RiQi = PackDate(record.Year, record.Month, record.Day);

  TBufferStream block;
  if (!ReadOldBlock(*IndexContent, record.IndexOffset, record.IndexSize, block)) return false;
  for (auto& title : titles) {
    std::string text;
    if (!block.ReadString(text)) return false;
    AddParagraphSection(ConvertOldText(text), title);
  }
  TIntegerList categories, authors, pages, linked, keywords, topics, columns;
  // The lists follow one another without tags, so this order is the file format. The linked list
  // is read merely to reach the ones after it.
  for (TIntegerList* list : {&categories, &authors, &pages, &linked, &keywords, &topics, &columns})
    if (!block.ReadIntegerList(*list)) return false;
  // 分类: the distinct names of the category numbers, separated.
  const std::string& separator = SummaryItemTable[gyFenLei].Separator;
  // Repeats are found by text and not by number, since different codes can be rewritten to the
  // same name: "830" and "F830" both give "F830". The pointers stay valid because CategoryNames is
  // not changed here.
  std::vector<const std::string*> named;
  for (int32_t n : categories) {
    if (n < 0 || size_t(n) >= CategoryNames.size()) continue;
    const std::string& name = CategoryNames[size_t(n)];
    if (std::any_of(named.begin(), named.end(), [&](const std::string* s) { return *s == name; })) continue;
    named.push_back(&name);
    index.FenLei += separator + name;
  }
  // Each name was added with a separator in front, so the first one is taken off; the min covers
  // an article without categories.
  index.FenLei.erase(0, std::min(index.FenLei.size(), separator.size()));
  index.ZuoZhe = MapNumbered(gyZuoZhe, authors);
  for (int32_t page : pages) {
    int32_t at = 0;
    InsertSortedUnique(index.BanHao, OldPageValue(page), at);
  }
  index.GuanJC = MapNumbered(gyGuanJC, keywords);
  index.ZhuanTi = MapNumbered(gyZhuanTi, topics);
  index.LanMu = MapNumbered(gyLanMu, columns);

  TBufferStream textBlock;
  // A text needs at least the four bytes of one section length.
  if (!MainContent || !ReadOldBlock(*MainContent, record.TextOffset, record.TextSize, textBlock) ||
      textBlock.Size() <= 3)
    return false;
  const std::string text(textBlock.Data->begin(), textBlock.Data->end());
  size_t pos = 0;
  // When the text ends early the remaining sections simply stay empty, and the article is still
  // accepted.
  for (TSectionList& list : content) {
    uint32_t length = 0;
    if (pos + 4 > text.size()) break;
    // The length is little-endian, so the bytes are taken from the last to the first: 05 01 00 00
    // gives 261.
    for (int b = 3; b >= 0; --b) length = length << 8 | uint8_t(text[pos + size_t(b)]);
    pos += 4;
    // Comparing with the bytes left, instead of adding to pos first, keeps a huge length from
    // overflowing; such a section is cut at the end of the text.
    const size_t end = length > text.size() - pos ? text.size() : pos + length;
    ReadSection(text, pos, end, list, index.ZiShu);
    pos = end;
  }
  return true;
}

void TCobalt2002::ReadSection(const std::string& text, size_t pos, size_t end, TSectionList& list, int32_t& words) {
  while (pos < end) {
    const auto code = uint8_t(text[pos]);
    int stop = -1;
    if (code == kTable2002) {
      ++pos;
      TTextTableBuilder table;
      // A table may begin with a caption between two equal marks of 6, 7 or 8. Its bytes count as
      // words like those of the cells.
      if (pos < end && (text[pos] == 6 || text[pos] == 7 || text[pos] == 8)) {
        const auto mark = uint8_t(text[pos++]);
        const std::string caption = ConvertOldText(ReadRun(text, pos, end, {kTable2002, mark}, &stop));
        if (stop >= 0) ++pos;
        table.SetCaption(caption);
        words += int32_t(caption.size());
      }
      while (pos < end) {
        const std::string cell = ConvertOldText(ReadRun(text, pos, end, {kRowEnd2002, kTable2002, kCellEnd2002}, &stop));
        if (stop >= 0) ++pos;
        // Only the cell mark 16 continues a row. A line feed, the closing table mark or the end of
        // the section finishes it.
        words += int32_t(table.AddCell(cell, stop != kCellEnd2002));
        if (stop == kTable2002 || stop < 0) break;
      }
      table.AppendTo(list);
      continue;
    }
    // These runs are closed by a repeat of their opening code. Codes 1 to 3 give paragraph styles
    // 2 to 0, and 4 to 8 give subtitle styles 0 to 4.
    if ((code >= 1 && code <= 8) || IsCobalt2002ReferenceCode(code)) {
      ++pos;
      const std::string run = ConvertOldText(ReadRun(text, pos, end, {code}, &stop));
      if (stop >= 0) ++pos;
      if (IsCobalt2002ReferenceCode(code)) {
        const int32_t number = run.empty() ? -1 : ReferenceNumber(run);
        if (number >= 0) AppendReferenceItem(list, number);
      } else if (code <= 3 ? AppendParagraphItem(list, skParagraph, uint8_t(3 - code), run)
                           : AppendParagraphItem(list, skSubtitle, uint8_t(code - 4), run)) {
        words += int32_t(run.size());
      }
      continue;
    }
    // Any other byte begins a body paragraph that runs to the next line feed.
    const std::string run = ConvertOldText(ReadRun(text, pos, end, {kRowEnd2002}, &stop));
    // Stepping over the line feed also keeps an empty line from holding the loop in place.
    if (stop >= 0) ++pos;
    if (AppendParagraphItem(list, skParagraph, 3, run)) words += int32_t(run.size());
  }
}
