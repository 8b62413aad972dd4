/*
 * Composes the data discs for the converter tests as byte strings and writes them into a folder. A
 * builder appends payloads to a content string, notes the offset and size of each, and puts these
 * into fixed-width index records, so payloads have to be laid down before the records that point
 * at them. Articles refer to pictures by file name or by number, which ties the texts to the names
 * and the order of the pictures. Broken or foreign records stand among the good ones, some of them
 * ahead of intact ones.
 */
#include "OldEditionFolders.h"

#include "OldEditionFixtures.h"

#include "platform/GbkText.h"

#include <vector>

using platform::Gbk;

namespace oldfix {

namespace {

// A 1858-byte article record of the 1997-2000 editions; the eight text fields in record order.
std::string ArticleRecord(uint16_t issue, uint16_t year, uint8_t month, uint8_t day, uint16_t page, uint16_t number,
                          uint32_t offset, uint32_t length, const std::vector<std::string>& fields) {
  // Seven fields of 256 bytes and one of 48 make 1840; with the 18 bytes before them that is the
  // 1858 of a record.
  static const size_t sizes[8] = {256, 256, 256, 256, 256, 48, 256, 256};
  // The u32 length at 14 runs to byte 17; the first field starts at 18.
  std::string r = U16(issue) + U16(year) + char(month) + char(day) + U16(page) + U16(number) + U32(offset) +
                  U32(length);
  // Fields the caller left out are written as empty ones of their full width, so that the record
  // keeps its length and the next one starts in the right place.
  for (size_t f = 0; f < 8; ++f) r += InvertedField(f < fields.size() ? fields[f] : "", sizes[f]);
  return r;
}

std::string Run(char code, const std::string& text) { return code + text + code; }

// A referenced block (zlib) appended to a content file; its offset and size.
struct TBlockAt {
  int32_t Offset = 0;
  int32_t Size = 0;
};
TBlockAt AppendBlock(std::string& file, const std::string& payload) {
  const std::string stored = Zlib(payload);
  // The offset is the file's length before the block goes in, so it must be taken ahead of the
  // append. Size counts the compressed bytes, not the payload.
  const TBlockAt at{int32_t(file.size()), int32_t(stored.size())};
  file += stored;
  return at;
}

std::string IndexRecord(uint16_t issue, uint16_t total, uint16_t number, uint16_t year, uint8_t month, uint8_t day,
                        TBlockAt index, TBlockAt text) {
  return U16(issue) + U16(total) + U16(number) + U16(year) + char(month) + char(day) + U32(uint32_t(index.Offset)) +
         U32(uint32_t(index.Size)) + U32(uint32_t(text.Offset)) + U32(uint32_t(text.Size));
}

// Nine bytes in all. A type number holds for its own disc alone: 3 goes with a JPEG in
// Build2000Edition and with a bitmap in Build2001Edition.
std::string GraphicRecord(uint8_t type, uint32_t offset, uint32_t length) {
  return std::string(1, char(type)) + U32(offset) + U32(length);
}

}  // namespace

namespace {

// The flag adds a picture that is not LZW, references to it and to a 9105X.T01 that is not on the
// disc, and article 1. Literals are split after a hex escape when a hex digit follows, since
// "\x12a" would be read as one escape.
void Write1998Edition(const std::string& folder, bool damaged) {
  WriteFile(folder, "README.TXT", Gbk("欢迎使用岚州商报1998年光盘\r\n"));
  // The year is stored low byte first: CE 07 is 0x07CE, 1998. The length is passed because the
  // leading zero byte would otherwise end the string.
  WriteFile(folder, "RIQI.IDX", std::string("\x00\xCE\x07\x00", 4));
  for (int month = 1; month <= 12; ++month) MakeFolder(folder, "98" + std::string(month < 10 ? "0" : "") + std::to_string(month));
  WriteFile(folder, "9812/981225/8C25A01.T01", EncodeLzw(Bitmap(4, 3, false)));
  WriteFile(folder, "9812/981225/8C25B01.B01", StoredTable({Gbk("表一"), "xy"}, 20.0, 4.0));
  if (damaged) WriteFile(folder, "9812/981225/8C25C01.T02", "not lzw at all");

  // Article 0: issue 101, 25.12.1998, page 3, number 95 (条号 5, centre fold).
  const std::string text0 = "\x0C" + Run('\x0E', Gbk("正文第一段")) + Run('\x0F', Gbk("小标题")) + "\x12" "a\x0D" "b\x0A" "c\x12" +
                            Run('\x13', "[8c25a01.t01]") + Run('\x14', "<8C25B01.B01>") +
                            (damaged ? Run('\x13', "[8C25C01.T02]") + Run('\x13', "[9105X.T01]") : "") + "\x0C";
  // Article 1: a text that does not start with 12.
  const std::string text1 = "\x0E" + Run('\x0E', "lost") + "\x0C";
  // Article 2: 26.12.1998, no page, number 7, a title that fills its field.
  const std::string text2 = "\x0C" + Run('\x0E', Gbk("第二篇")) + "\x0C";
  // Article 3: page 1, number 90 (条号 0, no fold).
  const std::string text3 = "\x0C" + Run('\x0E', Gbk("第三篇")) + "\x0C";
  // The offsets are read off the growing string, so articles 2 and 3 move up by themselves when
  // article 1 is absent; offset1 then equals offset2 and no record uses it. The index takes the
  // lengths of the plain texts, which counts on Inverted keeping the length.
  std::string content = Inverted(text0);
  const auto offset1 = uint32_t(content.size());
  if (damaged) content += Inverted(text1);
  const auto offset2 = uint32_t(content.size());
  content += Inverted(text2);
  const auto offset3 = uint32_t(content.size());
  content += Inverted(text3);
  WriteFile(folder, "MAIN.CNT", content);

  std::string index;
  index += ArticleRecord(101, 1998, 12, 25, 3, 95, 0, uint32_t(text0.size()),
                         {Gbk("引题一"), Gbk("标题一"), "", Gbk("张三 李四"), Gbk("要闻"), "F832\x01", Gbk("金融 市场"), Gbk("专题甲")});
  if (damaged) index += ArticleRecord(101, 1998, 12, 25, 1, 3, offset1, uint32_t(text1.size()), {"", "lost"});
  index += ArticleRecord(102, 1998, 12, 26, 0, 7, offset2, uint32_t(text2.size()), {"", std::string(256, 'T')});
  index += ArticleRecord(102, 1998, 12, 26, 1, 90, offset3, uint32_t(text3.size()), {"", Gbk("第三篇")});
  WriteFile(folder, "MAIN.IDX", index);
}

}  // namespace

void Build1998Edition(const std::string& folder) { Write1998Edition(folder, true); }
void BuildIntact1998Edition(const std::string& folder) { Write1998Edition(folder, false); }

void Build2000Edition(const std::string& folder) {
  WriteFile(folder, "README.TXT", Gbk("岚州商报"));
  WriteFile(folder, "RIQI.IDX", std::string("\x00\xD0\x07", 3));
  WriteFile(folder, "FONT.DAT", GlyphTables(2, 1));

  std::string data, records;
  // The record must be made before the bytes are added, while data.size() is still the offset at
  // which they will start. The order of the calls numbers the graphics from 0, and article 0
  // refers to them by these numbers.
  const auto add = [&](uint8_t type, const std::string& bytes) {
    records += GraphicRecord(type, uint32_t(data.size()), uint32_t(bytes.size()));
    data += bytes;
  };
  add(2, EncodeLzw(Bitmap(8, 2, true)));
  add(3, Jpeg(5, 5, true));
  add(1, EncodeLzw(StoredTable({"lzw", Gbk("表")}, 10.0, 2.0)));
  add(4, StoredTable({"plain"}, 6.0, 2.0));
  add(5, Bitmap(3, 3, false));
  // Graphic 5 is written by hand, because add gives ranges inside data, while this one lies past
  // the end of DATA.CNT. The text's [9] goes further and names a record that does not exist.
  records += GraphicRecord(3, 100000, 10);
  WriteFile(folder, "DATA.CNT", data);
  WriteFile(folder, "DATA.IDX", records);

  // Article 0: 2000, number 65 (条号 5, fold), page 7; LZW text with a fraction and references
  // to graphics 0 to 5 and 9.
  const std::string text0 = "\x0C" + Run('\x0E', Gbk("段落") + "\x06" "1;2\x06") + Run('\x13', "[0]") + Run('\x14', "[1]") +
                            Run('\x1E', "[2]") + Run('\x1F', "[3]") + Run('\x13', "[4]") + Run('\x13', "[5]") +
                            Run('\x13', "[9]") + Run('\x10', Gbk("子题")) + "\x0C";
  // Article 2: number 70 (条号 10), page 8, inverted text with a full-width glyph.
  const std::string text2 = "\x0C" + Run('\x0E', Gbk("第二篇") + "\x04" "2\x03") + "\x0C";
  const std::string stored0 = EncodeLzw(text0);
  std::string content = stored0;
  const auto offset2 = uint32_t(content.size());
  content += Inverted(text2);
  WriteFile(folder, "MAIN.CNT", content);

  std::string index;
  // The top bit of the length goes with the LZW text; the inverted article 2 has it clear. The
  // bits below it count the stored bytes, not the plain text.
  index += ArticleRecord(11, 2000, 3, 15, 7, 65, 0, uint32_t(stored0.size()) | 0x80000000u,
                         {"", Gbk("标题") + "\x03" "1\x04", "", Gbk("王五"), "", "A1"});
  // A record of another year between two of 2000. It has no text of its own: offset 0 and length 4
  // point into article 0's.
  index += ArticleRecord(12, 1999, 3, 16, 1, 1, 0, 4, {"", "old"});
  index += ArticleRecord(13, 2000, 3, 17, 8, 70, offset2, uint32_t(text2.size()), {"", Gbk("第三条")});
  WriteFile(folder, "MAIN.IDX", index);
}

void Build2001Edition(const std::string& folder) {
  WriteFile(folder, "澄川报.EXE", "MZ");
  WriteFile(folder, "卸载澄川报.EXE", "MZ");
  // CF 07 is 0x07CF, 1999. It begins one byte later than the year in the other RIQI.IDX files.
  WriteFile(folder, "RIQI.IDX", std::string("\x00\x00\xCF\x07", 4));

  // TUBIAO: record 0 a bitmap at offset 0, record 1 a table.
  std::string graphics;
  // AppendBlock changes the string it is given, so each call is a statement of its own; within one
  // expression the order of the calls, and with it the offsets, would not be fixed. The picture
  // goes first to get offset 0.
  const TBlockAt picture = AppendBlock(graphics, Bitmap(2, 2, false));
  const TBlockAt table = AppendBlock(graphics, StoredTable({"t1"}, 8.0, 1.0));
  WriteFile(folder, "DAT1999/TUBIAO.CNT", graphics);
  WriteFile(folder, "DAT1999/TUBIAO.IDX", GraphicRecord(3, uint32_t(picture.Offset), uint32_t(picture.Size)) +
                                              GraphicRecord(1, uint32_t(table.Offset), uint32_t(table.Size)));

  // Texts: article 0 at offset 0; article 1 does not start with 9.
  std::string texts;
  const TBlockAt text0 = AppendBlock(
      texts, "\x09" + Run('\x01', Gbk("正文")) + Run('\x02', Gbk("子题")) + Run('\x18', Gbk("左段")) + "\x06x\x1By\x0Az\x06" +
                 Run('\x05', "1") + Run('\x07', "2") + Run('\x08', "0") + Run('\x0B', "9") + "\x09");
  // The block itself unpacks without error; the trouble is inside, where the text neither starts
  // nor ends with 9.
  const TBlockAt text1 = AppendBlock(texts, "\x01" + Run('\x01', "lost"));
  WriteFile(folder, "DAT1999/MAIN.CNT", texts);

  // INDEX.CNT: the prefixed block of glyphs and names, then the articles' index blocks.
  const std::string names = GlyphTables(1, 1) + U32(3) + Str(Gbk("要闻")) + Str(Gbk("经济")) + Str(Gbk("要闻")) + U32(1) +
                            Str(Gbk("专题乙"));
  const std::string stored = Zlib(names);
  // MAIN.IDX has no entry for this first block, so its size is put in four bytes ahead of it.
  // Offsets count from the start of the file, so index0 begins at 4 plus the size of the stored
  // block.
  std::string index = U32(uint32_t(stored.size())) + stored;
  // Six strings, then four lists of numbers. The first number packs two values, 26 in the top byte
  // and 2 in the low bits: 0x1A000002.
  const TBlockAt index0 = AppendBlock(
      index, Str("") + Str(Gbk("标题") + "\x0C" "1\x0C") + Str(Gbk("副题")) + Str(Gbk("赵六")) + Str(Gbk("（A）1")) +
                 Str(Gbk("政策")) + IntList({int32_t(26u << 24 | 2u), 1}) + IntList({}) + IntList({2}) + IntList({0}));
  const TBlockAt index1 = AppendBlock(index, Str("") + Str("lost") + Str("") + Str("") + Str("") + Str("") + IntList({}) +
                                                 IntList({}) + IntList({}) + IntList({}));
  WriteFile(folder, "IDX1999/INDEX.CNT", index);
  WriteFile(folder, "IDX1999/MAIN.IDX", IndexRecord(5, 500, 3, 1999, 6, 1, index0, text0) +
                                            IndexRecord(5, 500, 4, 1999, 6, 1, index1, text1));
}

void Build2002Edition(const std::string& folder) {
  WriteFile(folder, "澄川报.EXE", "MZ");
  WriteFile(folder, "卸载澄川报.EXE", "MZ");
  WriteFile(folder, "RIQI.IDX", std::string("\x00\xCB\x07", 3));

  const auto list = [](const std::vector<std::string>& names) {
    std::string bytes;
    for (const std::string& name : names) bytes += Str(name) + U32(2) + U32(7) + U32(8);
    return Zlib(bytes);
  };
  WriteFile(folder, "IDX1995/FENLEI.SI", list({"600001", "00086", "8320", "ABC/FDE", "12F8"}));
  WriteFile(folder, "IDX1995/LANMU.SI", list({Gbk("要闻"), Gbk("经济")}));
  WriteFile(folder, "IDX1995/ZUOZHE.SI", list({Gbk("甲"), Gbk("乙")}));
  WriteFile(folder, "IDX1995/GUANJC.SI", list({Gbk("股市")}));
  WriteFile(folder, "IDX1995/ZHUANTI.SI", list({Gbk("年报")}));

  std::string graphics;
  const TBlockAt jpeg = AppendBlock(graphics, Jpeg(6, 4, false));
  WriteFile(folder, "DAT1995/TUBIAO.CNT", graphics);
  WriteFile(folder, "DAT1995/TUBIAO.IDX", GraphicRecord(4, uint32_t(jpeg.Offset), uint32_t(jpeg.Size)));

  // MAIN.CNT: the glyph block, then the text of article 0 in three sections; the prologue's run
  // has no closing code and ends with its section.
  const auto section = [](const std::string& items) { return U32(uint32_t(items.size())) + items; };
  // On this disc the glyph block lies in MAIN.CNT, not in INDEX.CNT as on the 1999 one, so article
  // 0's text does not start at offset 0.
  const std::string glyphs = Zlib(GlyphTables(1, 1));
  std::string texts = U32(uint32_t(glyphs.size())) + glyphs;
  const TBlockAt text0 = AppendBlock(
      texts, section("\x01" + Gbk("导语")) +
                 section(Run('\x04', Gbk("小题")) + Gbk("普通段落") + "\x0A" + "\x0B\x06" + Gbk("表题") + "\x06" "a\x10" "b\x0A" "c\x0B" +
                         Run('\x09', "1") + Run('\x0D', "5") + Run('\x02', "x\x11" "1\x11")) +
                 section(Run('\x03', Gbk("尾"))));
  // Unpacks to three bytes, one short of the four that a section's length takes.
  const TBlockAt text1 = AppendBlock(texts, "abc");
  WriteFile(folder, "DAT1995/MAIN.CNT", texts);

  std::string index;
  // Three strings and seven lists, against six and four on the 1999 disc.
  const TBlockAt index0 = AppendBlock(index, Str(Gbk("引")) + Str(Gbk("标题二")) + Str("") + IntList({0, 4, 0}) +
                                                 IntList({1, 0}) + IntList({3}) + IntList({}) + IntList({0}) +
                                                 IntList({0}) + IntList({1}));
  const TBlockAt index1 = AppendBlock(index, Str("") + Str("short") + Str("") + IntList({}) + IntList({}) + IntList({}) +
                                                 IntList({}) + IntList({}) + IntList({}) + IntList({}));
  WriteFile(folder, "IDX1995/INDEX.CNT", index);
  WriteFile(folder, "IDX1995/MAIN.IDX", IndexRecord(9, 900, 1, 1995, 5, 4, index0, text0) +
                                            IndexRecord(9, 900, 2, 1995, 5, 4, index1, text1));
}

void BuildMagazineDisk(const std::string& folder) {
  WriteFile(folder, "青羽.EXE", "MZ");
  WriteFile(folder, "卸载青羽.EXE", "MZ");
  MakeFolder(folder, "DISK3");
  WriteFile(folder, "FONT.DAT", GlyphTables(2, 2));
  WriteFile(folder, "栏目列表.TXT", Gbk("卷首语\r\n文学\r\n"));
  const auto values = [](const std::vector<uint32_t>& list) {
    std::string bytes;
    for (uint32_t v : list) bytes += U32(v) + U32(1) + U32(99);
    return bytes;
  };
  WriteFile(folder, "LANMU.SI", values({0, 1, 2}));
  WriteFile(folder, "QIHAO.SI", values({7, 8}));
  WriteFile(folder, "YEHAO.SI", values({5}));

  // CHATU: 0 an LZW bitmap, 1 a JPEG, 2 type 0, 3 a stored table.
  std::string data, records;
  const auto add = [&](uint8_t type, const std::string& bytes) {
    records += GraphicRecord(type, uint32_t(data.size()), uint32_t(bytes.size()));
    data += bytes;
  };
  add(1, EncodeLzw(Bitmap(7, 5, false)));
  add(2, Jpeg(4, 4, false));
  add(0, "none");
  add(5, StoredTable({"m"}, 3.0, 1.0));
  WriteFile(folder, "DISK2/CHATU.CNT", data);
  WriteFile(folder, "DISK2/CHATU.IDX", records);

  // GAIYAO strings: u16 length, bytes scrambled with the length's key.
  const auto gaiyao = [](const std::string& text) {
    // The key is the low byte of the length, or FF when that byte is 0, since a key of 0 would
    // leave the bytes as they are. A text of 2 bytes has the key 2.
    const auto key = uint8_t(text.size() & 0xFF ? text.size() & 0xFF : 0xFF);
    std::string bytes = U16(uint16_t(text.size()));
    for (char c : text) bytes += char(uint8_t(c) ^ key);
    return bytes;
  };
  std::string summaries = gaiyao(Gbk("引")) + gaiyao(Gbk("杂志标题")) + gaiyao("") + gaiyao(Gbk("作者甲 作者乙"));
  const auto second = uint32_t(summaries.size());
  // The title's 256 bytes have a length whose low byte is 0, which makes this the string that is
  // scrambled with FF.
  summaries += gaiyao("") + gaiyao(std::string(256, 'b')) + gaiyao("") + gaiyao("");
  WriteFile(folder, "GAIYAO.CNT", summaries);

  // Texts: article 0 plain, article 2 scrambled.
  const std::string text0 = "\x0E" + Run('\x10', Gbk("正文") + "\x1C" "1\x1C" "\x1B" "1\x1B" "\x1B" "2\x1B") + Run('\x0F', Gbk("小题")) +
                            "\x13" + Gbk("一行") + "  \x0A" + Gbk("　　") + "\x0A" + Gbk("二行") + Gbk("　") + "\x13" +
                            Run('\x0C', "0") + Run('\x11', "1") + Run('\x12', "2") + Run('\x14', "3") + "\x0E";
  const std::string text2 = "\x0E" + Run('\x10', Gbk("第二篇")) + "\x13\x13\x0E";
  std::string scrambled = text2;
  // The key rule of the summaries again: text2 is 1 + 8 + 2 + 1 = 12 bytes long, so the key is 0C.
  // Applying it a second time would restore the text.
  const auto key = uint8_t(text2.size() & 0xFF ? text2.size() & 0xFF : 0xFF);
  for (char& c : scrambled) c = char(uint8_t(c) ^ key);
  const auto offset2 = uint32_t(text0.size());
  WriteFile(folder, "DISK2/MAIN.CNT", text0 + scrambled);

  const auto record = [](uint16_t issue, uint16_t number, uint16_t total, uint16_t year, uint16_t column,
                         uint16_t page, uint32_t summary, uint32_t offset, uint32_t length) {
    return U16(issue) + U16(number) + U16(total) + U16(year) + U16(column) + U16(page) + U32(summary) +
           U32(offset) + U32(length);
  };
  // Here the top bit of the length goes with the plain text, and the scrambled one has it clear.
  // The record of 1970 has no data of its own and points at the start of article 0's summary and
  // text.
  WriteFile(folder, "MAIN.IDX", record(7, 3, 300, 1980, 1, 5, 0, 0, uint32_t(text0.size()) | 0x80000000u) +
                                    record(1, 1, 1, 1970, 0, 1, 0, 0, 4) +
                                    record(8, 4, 301, 1984, 2, 5, second, offset2, uint32_t(text2.size())));
}

}  // namespace oldfix
