#pragma once
// The converter of the first newspaper's 1997 and 1998 editions: an index of fixed 1858-byte
// records, a content file of bitwise-inverted texts, loose picture and table files in per-day
// folders.

#include "production/ConvertBase.h"

#include <functional>

// MAIN.IDX record, 1858 bytes, little-endian:
//
//   offset  size  field
//   0       2     u16 issue number                       期号
//   2       2     u16 year                               日期
//   4       1     u8 month, 5: u8 day                    日期
//   6       2     u16 page (0 none)                      版号
//   8       2     u16 article number (fold flag above the fold base)   条号
//   10      4     u32 offset of the text in MAIN.CNT
//   14      4     u32 length of the text
//   16      2     unused
//   18      256   引题    274 256 标题    530 256 副题
//   786     256   authors, blank-separated               作者
//   1042    256   columns, blank-separated               栏目
//   1298    48    category codes                         分类
//   1346    256   keywords, blank-separated              关键词
//   1602    256   special topics, blank-separated        专题
//
// Text fields are inverted and end at an inverted zero byte (0xFF) or at the end of the field.
struct TOldArticleRecord {
  static constexpr int kSize = 1858;
  uint16_t Issue = 0, Year = 0;
  uint8_t Month = 0, Day = 0;
  uint16_t Page = 0, Number = 0;
  uint32_t Offset = 0, Length = 0;
  std::array<std::string, 8> Fields;  // the eight text fields, still inverted, in record order
};
enum TOldArticleField { ofLead, ofTitle, ofSubtitle, ofAuthors, ofColumns, ofCategory, ofKeywords, ofTopics };

// Reads record i of the stream; false when it cannot be read whole.
bool ReadOldArticleRecord(TStream& stream, int32_t i, TOldArticleRecord& record);
// Inverts a field's bytes up to the first 0xFF (not included) or its end.
std::string InvertField(const std::string& field);
// The field decoded with every byte below 32 removed.
std::string DecodeInvertedField(const std::string& field);

class TCobalt1998 : public TDataUpgrader {
public:
  TCobalt1998(uint16_t edition, TKindSet kinds, const TGroupProperties* properties,
              const std::string& source, const std::string& target,
              const TMakerSettings& writer)
      : TDataUpgrader(edition, kinds, properties, source, target, writer) {}
  static bool CheckSource(uint16_t edition, const std::string& folder);
  static const TUpgraderClass Class;

  int32_t GetItemCount(int kind) override;
  // The folder of a picture file, from the first four characters of its name: "9" + year digit +
  // two-digit month, then that + day ("8C25…" lies in 98\12\981225\); empty for a name that names
  // no such day.
  static std::string PictureFolder(const std::string& name);

protected:
  void OpenSource() override;
  uint8_t MapControlCode(uint8_t old) const override { return old; }
  bool ReadGraphic(TOldGraphic& graphic, TByteList& table, TSectionItem& section) override;
  bool ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) override;

private:
  std::vector<std::string> PictureFiles;  // upper-cased names, in folder order
  std::unique_ptr<TRecordStream> MainIndex, MainContent;
};

// The article text syntax of the 1997-1998 and 1999-2000 editions, after the leading byte 12 up to
// the next 12 or the end: each byte opens one section of the list, and its closing byte follows
//
//   byte              section            run
//   14                paragraph (0, 3)   code, text, same code
//   15, 16, 17        sub-title (1, 2-4) code, text, same code
//   18                text table         cells ended by 13, rows by 10, the table by 18
//   reference codes   reference (3, 1)   code, name or number between two delimiters, same code
//   anything else     nothing
//
// Every run goes through Convert; Resolve gives a reference run's old graphic number (-1: none).
// The byte length of every stored paragraph and cell is added to words.
struct TOldTextSyntax {
  std::function<std::string(const std::string&)> Convert;
  std::function<bool(uint8_t)> IsReference;
  std::function<int32_t(const std::string&)> Resolve;
};
void ParseOldArticleText(const std::string& text, const TOldTextSyntax& syntax, TSectionList& list,
                         int32_t& words);
// The text without its first and last characters (a double-byte character counts as one).
std::string InnerCharacters(const std::string& text);

// Shared by the 1997-1998 and 1999-2000 converters: a graphic's file bytes loaded as a picture
// (bitmap or JPEG by its code); false when they do not decode.
bool LoadOldPicture(TByteList bytes, uint8_t formatCode, TOldGraphic& graphic);
// The stored table bytes as a reference's result: the section becomes a ruled-table section.
void TakeOldTable(TByteList bytes, TByteList& table, TSectionItem& section);
