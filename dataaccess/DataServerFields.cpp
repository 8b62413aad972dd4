// The item loaders: an item's record turned into the texts a reader sees in the summary block, the
// item list, the plain-text and HTML output, and into the value ids that hit marking works on.
//
// The blank rules differ from field to field on purpose: the date of an issue loses the blanks
// of its format ("2005年3月5日"), the issue dates keep their width with zeros ("2005年03月01日"),
// numbered values and some name lists lose their blanks, other names keep them.
#include "dataaccess/DataServer.h"

#include "foundation/ParamFiles.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <cstdio>

namespace {

using platform::Gbk;

// Summary items by row.
enum : int {
  // These numbers serve two kinds of index: SummaryItemTable is read at the number itself, while
  // the text and value id arrays are read one lower, through FieldSlot. The gaps are rows this
  // code doesn't name; 13 and 14 are still filled, since Titles writes three rows starting at
  // kYinTi.
  kQiHao = 1, kZQiHao = 2, kRiQi = 3, kBanHao = 4, kBanMing = 5, kZhuanKan = 6, kZhuanTi = 8,
  kLanMu = 9, kFenLei = 10, kTiaoHao = 11, kYinTi = 12, kGuanJC = 15, kZuoZhe = 16, kTiCai = 18,
  kRenWu = 19, kJiGou = 20, kDiQu = 21, kFaBu = 22, kShiShi = 23, kDaXiao = 24, kSeCai = 25,
  kDanWei = 26, kChanPin = 27, kGGFenLei = 28, kPinPai = 29, kLeiXing = 30, kMianJi = 31,
  kZiShu = 32, kGuanLian = 34, kXuHao = 35, kCustom = 36, kNotes = 37,
};

// Rows count from 1 and slots from 0, so kQiHao (1) lands in slot 0. An item of 0 would wrap round
// to a huge index, so callers must pass 1 or more.
constexpr size_t FieldSlot(int item) { return static_cast<size_t>(item - 1); }

// Removes the one-byte blank only; the full-width blank stays. Working byte by byte can't split a
// GBK character, because 0x20 never occurs as its second byte.
std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// Converted once and kept. Callers also use its size() to cut a leading blank off a joined text,
// so that length has to be taken in GBK bytes, not in characters.
const std::string& FullWidthBlank() {
  static const std::string blank = Gbk("　");
  return blank;
}

// The year sits in the low 16 bits, the month in the next 8 and the day in the top 8. 5 March 2005
// is 0x050307D5: 0x07D5 is 2005, 0x03 the month, 0x05 the day.
int Year(TPackedDate date) { return date & 0xFFFF; }
int Month(TPackedDate date) { return (date >> 16) & 0xFF; }
int Day(TPackedDate date) { return (static_cast<uint32_t>(date) >> 24) & 0xFF; }

// 发布 and 实施: each part that is given, in a fixed width with zeros for blanks.
std::string IssueDateText(TPackedDate date) {
  static const std::string year = Gbk("%4d年"), month = Gbk("%2d月"), day = Gbk("%2d日");
  std::string text;
  // A part that is zero is left out along with its unit, so a date with year 2005, month 3 and no
  // day reads "2005年03月", and a date of 0 gives an empty text.
  if (Year(date) != 0) text += FormatReplace(year, {int64_t{Year(date)}}, ' ', '0');
  if (Month(date) != 0) text += FormatReplace(month, {int64_t{Month(date)}}, ' ', '0');
  if (Day(date) != 0) text += FormatReplace(day, {int64_t{Day(date)}}, ' ', '0');
  return text;
}

std::string WordCountText(int32_t count) {
  static const std::string format = Gbk("%d字");
  // Zero and negative counts give an empty text, not "0字".
  return count > 0 ? FormatString(format, {int64_t{count}}) : std::string();
}

// 关联: how many pictures, tables and page images the item is related to.
std::string RelationText(const TIntegerList& pictures, const TIntegerList& tables,
                         const TIntegerList& formats) {
  std::string text;
  const std::pair<const TIntegerList*, TArticleState> related[] = {
      {&pictures, asPicture}, {&tables, asTable}, {&formats, asFormat}};
  // Every entry is put in with a blank before it, which saves asking whether it is the first; the
  // return then cuts that one leading blank. Empty lists add nothing, so an item without relations
  // yields an empty text.
  for (const auto& [list, kind] : related)
    if (!list->empty()) text += FullWidthBlank() + std::to_string(list->size()) + ItemKindTable[kind].Name;
  return text.empty() ? text : text.substr(FullWidthBlank().size());
}

// The display texts of one item, filled item by item.
class TFieldTexts {
 public:
  // Only references are kept, so the server and the texts must outlive this object. The loaders
  // create it as a local after the record has been read.
  TFieldTexts(TDataServer& server, TGaiYaoSections& texts) : server_(server), texts_(texts) {}

  // Each item has its own slot, so the order in which different items are added doesn't change
  // where they appear. Callers pass empty texts freely and leave their handling to
  // AddParagraphSection.
  void Add(int item, const std::string& text) { AddParagraphSection(text, texts_[FieldSlot(item)]); }

  // The name of a single value id, when the caller's condition on the id holds.
  void Name(int item, int32_t id, bool noBlanks) {
    const std::string name = server_.GetListValueName(item, id);
    Add(item, noBlanks ? WithoutBlanks(name) : name);
  }
  void Names(int item, const TIntegerList& ids, bool noBlanks) {
    const std::string names = server_.JoinValueNames(item, ids);
    // The blanks go after the names are joined, so blanks inside the separators disappear as well.
    Add(item, noBlanks ? WithoutBlanks(names) : names);
  }

  void Titles(TTitleSections& titles) {
    // Fills rows 12, 13 and 14 by replacing what is there, where Add goes through
    // AddParagraphSection. The titles are moved out, so the caller can't use them afterwards.
    for (int i = 0; i < 3; ++i) texts_[FieldSlot(kYinTi + i)] = std::move(titles[static_cast<size_t>(i)]);
  }

  // The fields every kind has: 期号, 总期号, 日期, 版号, 版名 and 字数.
  void Common(int32_t qiHao, int32_t zQiHao, TPackedDate date, const TIntegerList& banHao,
              const TIntegerList& banMing) {
    // For these two ids 0 means that none is given, unlike SeCai and DaXiao, where 0 is a real id
    // and a negative value means none. The loaders add 字数 themselves through WordCountText.
    if (qiHao != 0) Name(kQiHao, qiHao, true);
    if (zQiHao != 0) Name(kZQiHao, zQiHao, true);
    Add(kRiQi, WithoutBlanks(server_.FormatDate(date)));
    Names(kBanHao, banHao, true);
    Names(kBanMing, banMing, false);
  }

  void IssueDates(TPackedDate faBu, TPackedDate shiShi) {
    Add(kFaBu, IssueDateText(faBu));
    Add(kShiShi, IssueDateText(shiShi));
  }

  // What articles, pictures and tables show alike: the titles, the common fields, 专刊, 专题,
  // 栏目, 分类 and 条号.
  template <typename I>
  void TitledItem(const I& r, TTitleSections& titles) {
    Titles(titles);
    Common(r.QiHao, r.ZQiHao, r.RiQi, r.BanHao, r.BanMing);
    Names(kZhuanKan, r.ZhuanKan, false);
    Names(kZhuanTi, r.ZhuanTi, false);
    Names(kLanMu, r.LanMu, false);
    Add(kFenLei, r.FenLei);
    if (r.TiaoHao != 0) Name(kTiaoHao, r.TiaoHao, true);
  }

  // What pictures and tables show besides: 作者, 人物, 机构, 地区 and the issue dates.
  template <typename I>
  void GraphicItem(const I& r, TTitleSections& titles) {
    TitledItem(r, titles);
    // Author names lose their blanks here, while LoadArticleFields keeps them for articles.
    Names(kZuoZhe, r.ZuoZhe, true);
    Names(kRenWu, r.RenWu, false);
    Names(kJiGou, r.JiGou, false);
    Add(kDiQu, r.DiQu);
    IssueDates(r.FaBu, r.ShiShi);
  }

 private:
  TDataServer& server_;
  TGaiYaoSections& texts_;
};

void ClearTexts(TGaiYaoSections* texts) {
  // A null pointer is allowed, for callers that want the index alone. The slots stay in place and
  // only their paragraphs go.
  if (texts)
    for (auto& paragraphs : *texts) paragraphs.clear();
}

void InsertId(TGaiYaoItemValues& ids, int item, int32_t id) {
  // InsertSortedUnique reports a position through this variable; nothing here needs it.
  int32_t position = 0;
  InsertSortedUnique(ids[FieldSlot(item)], id, position);
}

// The value ids pictures and tables have alike.
template <typename I>
void GraphicValueIds(const TDataServer& server, const I& r, TGaiYaoItemValues& ids) {
  // Must come first, because InsertId adds to whatever a slot already holds.
  ClearItemValues(ids);
  for (const auto& [item, list] :
       {std::pair{kBanHao, &r.BanHao}, {kBanMing, &r.BanMing}, {kZhuanKan, &r.ZhuanKan},
        {kZhuanTi, &r.ZhuanTi}, {kLanMu, &r.LanMu}, {kZuoZhe, &r.ZuoZhe}, {kRenWu, &r.RenWu},
        {kJiGou, &r.JiGou}})
    ids[FieldSlot(item)] = *list;
  if (r.QiHao != 0) InsertId(ids, kQiHao, r.QiHao);
  if (r.ZQiHao != 0) InsertId(ids, kZQiHao, r.ZQiHao);
  // The date goes in without a check for zero, unlike the numbers around it, and MakeDateValue is
  // given QiHao along with the date.
  InsertId(ids, kRiQi, server.MakeDateValue(r.RiQi, r.QiHao));
  if (r.TiaoHao != 0) InsertId(ids, kTiaoHao, r.TiaoHao);
  if (r.ZiShu > 0) InsertId(ids, kZiShu, r.ZiShu);
  // These two slots hold the bytes of a text, one per entry, not ids. Their order carries the
  // meaning, so they must not be sorted or stripped of duplicates; TreeValueText turns them back.
  SetTreeValueText(ids[FieldSlot(kFenLei)], r.FenLei);
  SetTreeValueText(ids[FieldSlot(kDiQu)], r.DiQu);
}

}  // namespace

// ---- Loaders ------------------------------------------------------------------------------------

bool TDataServer::LoadArticleFields(int32_t n, TArticleIndex* index, TGaiYaoSections* texts) {
  TArticleIndex local;
  // The record is read in either case; without a caller's index it goes into the local one and is
  // dropped on return.
  TArticleIndex& r = index ? *index : local;
  TTitleSections titles;
  // Cleared before the read, so a failed load leaves no texts of the previous item behind.
  ClearTexts(texts);
  if (!ReadArticleIndex(n, r, titles)) return false;
  // With no texts wanted the index is already complete, and the name lookups are spared.
  if (!texts) return true;
  TFieldTexts f(*this, *texts);
  f.TitledItem(r, titles);
  f.Names(kGuanJC, r.GuanJC, false);
  f.Names(kZuoZhe, r.ZuoZhe, false);
  f.Names(kTiCai, r.TiCai, false);
  f.Names(kRenWu, r.RenWu, false);
  f.Names(kJiGou, r.JiGou, false);
  f.Add(kDiQu, r.DiQu);
  f.IssueDates(r.FaBu, r.ShiShi);
  f.Add(kZiShu, WordCountText(r.ZiShu));
  f.Add(kGuanLian, RelationText(r.RelatedPictures, r.RelatedTables, r.RelatedFormats));
  AddTopicAndNoteTexts(asArticle, Header.GroupId, n, *texts);
  return true;
}

bool TDataServer::LoadPictureFields(int32_t n, TPictureIndex* index, TGaiYaoSections* texts,
                                    TSectionList* caption) {
  static const std::string sizeFormat = Gbk("宽%d×高%d"), sequence = Gbk("图");
  TPictureIndex local;
  TPictureIndex& r = index ? *index : local;
  TTitleSections titles;
  ClearTexts(texts);
  if (!ReadPictureIndex(n, r, titles, caption)) return false;
  if (!texts) return true;
  TFieldTexts f(*this, *texts);
  f.GraphicItem(r, titles);
  // Both measures must be positive, otherwise no size is shown at all.
  if (r.Width > 0 && r.Height > 0)
    f.Add(kDaXiao, FormatString(sizeFormat, {int64_t{r.Width}, int64_t{r.Height}}));
  if (r.SeCai >= 0) f.Name(kSeCai, r.SeCai, false);
  f.Add(kZiShu, WordCountText(r.ZiShu));
  // The number follows the sign directly: a Sequence of 3 gives "图3", and 0 gives nothing.
  if (r.Sequence != 0) f.Add(kXuHao, sequence + std::to_string(r.Sequence));
  AddTopicAndNoteTexts(asPicture, Header.GroupId, n, *texts);
  return true;
}

bool TDataServer::LoadTableFields(int32_t n, TTableIndex* index, TGaiYaoSections* texts,
                                  TSectionList* caption) {
  static const std::string wide = Gbk("宽"), high = Gbk("×高"), sequence = Gbk("表");
  TTableIndex local;
  TTableIndex& r = index ? *index : local;
  TTitleSections titles;
  ClearTexts(texts);
  if (!ReadTableIndex(n, r, titles, caption)) return false;
  if (!texts) return true;
  TFieldTexts f(*this, *texts);
  f.GraphicItem(r, titles);
  if (r.Width > 0 && r.Height > 0) {
    // A table is measured in units of nine pixels, with a margin of two units.
    auto pixels = [](double units) {
      char digits[64];
      // Takes off the margin, scales and rounds to a whole number: 12 units give (12 - 2) * 9 =
      // 90, and 10.3 units give 74.7, shown as 75.
      std::snprintf(digits, sizeof digits, "%.0f", (units - 2) * 9);
      return std::string(digits);
    };
    f.Add(kDaXiao, wide + pixels(r.Width) + high + pixels(r.Height));
  }
  f.Add(kZiShu, WordCountText(r.ZiShu));
  if (r.Sequence != 0) f.Add(kXuHao, sequence + std::to_string(r.Sequence));
  AddTopicAndNoteTexts(asTable, Header.GroupId, n, *texts);
  return true;
}

bool TDataServer::LoadAdvertFields(int32_t n, TAdvertIndex* index, TGaiYaoSections* texts) {
  static const std::string wholePage = Gbk("整版"), partOfPage = Gbk("1/%d版");
  TAdvertIndex local;
  TAdvertIndex& r = index ? *index : local;
  TTitleSections titles;
  ClearTexts(texts);
  if (!ReadAdvertIndex(n, r, titles)) return false;
  if (!texts) return true;
  TFieldTexts f(*this, *texts);
  // Adverts go through Titles and Common directly, since TitledItem would also ask for fields such
  // as ZhuanKan and LanMu that this loader doesn't show.
  f.Titles(titles);
  f.Common(r.QiHao, r.ZQiHao, r.RiQi, r.BanHao, r.BanMing);
  if (r.TiaoHao != 0) f.Name(kTiaoHao, r.TiaoHao, true);
  f.Names(kGuanJC, r.GuanJC, false);
  f.Add(kDiQu, r.DiQu);
  f.IssueDates(r.FaBu, r.ShiShi);
  // For an advert the size is a value id whose name is looked up; for pictures and tables the same
  // row shows measured width and height.
  if (r.DaXiao >= 0) f.Name(kDaXiao, r.DaXiao, false);
  if (r.SeCai >= 0) f.Name(kSeCai, r.SeCai, false);
  f.Names(kDanWei, r.DanWei, false);
  f.Names(kChanPin, r.ChanPin, false);
  f.Add(kGGFenLei, r.GGFenLei);
  f.Names(kPinPai, r.PinPai, false);
  f.Names(kLeiXing, r.LeiXing, false);
  // 1 stands for the whole page and larger values for a fraction of it, so 4 gives "1/4版". Zero
  // and below show nothing.
  if (r.MianJi == 1) f.Add(kMianJi, wholePage);
  else if (r.MianJi > 1) f.Add(kMianJi, FormatString(partOfPage, {int64_t{r.MianJi}}));
  f.Add(kZiShu, WordCountText(r.ZiShu));
  f.Add(kGuanLian, RelationText(r.RelatedPictures, r.RelatedTables, r.RelatedFormats));
  AddTopicAndNoteTexts(asAdvert, Header.GroupId, n, *texts);
  return true;
}

bool TDataServer::LoadFormatFields(int32_t n, TFormatIndex* index, TGaiYaoSections* texts) {
  TFormatIndex local;
  TFormatIndex& r = index ? *index : local;
  ClearTexts(texts);
  if (!ReadFormatIndex(n, r)) return false;
  if (!texts) return true;
  TFieldTexts f(*this, *texts);
  // ReadFormatIndex delivers no titles, so the three title rows stay empty for this kind.
  f.Common(r.QiHao, r.ZQiHao, r.RiQi, r.BanHao, r.BanMing);
  f.Names(kZhuanKan, r.ZhuanKan, false);
  if (r.SeCai >= 0) f.Name(kSeCai, r.SeCai, false);
  f.Add(kZiShu, WordCountText(r.ZiShu));
  AddTopicAndNoteTexts(asFormat, Header.GroupId, n, *texts);
  return true;
}

// ---- Value ids ----------------------------------------------------------------------------------

void SetTreeValueText(TIntegerList& entry, const std::string& text) {
  entry.assign(text.begin(), text.end());
  // Where char is signed, the byte 0xB1 arrives as -79; the mask makes it 177, so entries lie
  // between 0 and 255 on every platform.
  for (auto& byte : entry) byte &= 0xFF;
}

std::string TreeValueText(const TIntegerList& entry) {
  std::string text;
  text.reserve(entry.size());
  // The reverse of SetTreeValueText: one entry becomes one byte, so a text comes back unchanged
  // after the round trip.
  for (int32_t byte : entry) text += static_cast<char>(byte & 0xFF);
  return text;
}

void TDataServer::GetArticleValueIds(const TArticleIndex& r, TGaiYaoItemValues& ids) const {
  ClearItemValues(ids);
  // Articles have their own table because they also carry GuanJC and TiCai, which GraphicValueIds
  // doesn't handle. The lists are copied as they stand, without sorting.
  for (const auto& [item, list] :
       {std::pair{kBanHao, &r.BanHao}, {kBanMing, &r.BanMing}, {kZhuanKan, &r.ZhuanKan},
        {kZhuanTi, &r.ZhuanTi}, {kLanMu, &r.LanMu}, {kGuanJC, &r.GuanJC}, {kZuoZhe, &r.ZuoZhe},
        {kTiCai, &r.TiCai}, {kRenWu, &r.RenWu}, {kJiGou, &r.JiGou}})
    ids[FieldSlot(item)] = *list;
  if (r.QiHao != 0) InsertId(ids, kQiHao, r.QiHao);
  if (r.ZQiHao != 0) InsertId(ids, kZQiHao, r.ZQiHao);
  InsertId(ids, kRiQi, MakeDateValue(r.RiQi, r.QiHao));
  if (r.TiaoHao != 0) InsertId(ids, kTiaoHao, r.TiaoHao);
  if (r.ZiShu > 0) InsertId(ids, kZiShu, r.ZiShu);
  SetTreeValueText(ids[FieldSlot(kFenLei)], r.FenLei);
  SetTreeValueText(ids[FieldSlot(kDiQu)], r.DiQu);
}

void TDataServer::GetPictureValueIds(const TPictureIndex& r, TGaiYaoItemValues& ids) const {
  GraphicValueIds(*this, r, ids);
  // Has to follow GraphicValueIds, which clears all the ids first. The test lets id 0 through.
  if (r.SeCai >= 0) InsertId(ids, kSeCai, r.SeCai);
}

void TDataServer::GetTableValueIds(const TTableIndex& r, TGaiYaoItemValues& ids) const {
  GraphicValueIds(*this, r, ids);
}

void TDataServer::GetAdvertValueIds(const TAdvertIndex& r, TGaiYaoItemValues& ids) const {
  ClearItemValues(ids);
  for (const auto& [item, list] :
       {std::pair{kBanHao, &r.BanHao}, {kBanMing, &r.BanMing}, {kGuanJC, &r.GuanJC},
        {kDanWei, &r.DanWei}, {kChanPin, &r.ChanPin}})
    ids[FieldSlot(item)] = *list;
  if (r.QiHao != 0) InsertId(ids, kQiHao, r.QiHao);
  if (r.ZQiHao != 0) InsertId(ids, kZQiHao, r.ZQiHao);
  InsertId(ids, kRiQi, MakeDateValue(r.RiQi, r.QiHao));
  if (r.TiaoHao != 0) InsertId(ids, kTiaoHao, r.TiaoHao);
  // Here the size is an id and can be recorded; GraphicValueIds enters none, as pictures and
  // tables have measures instead.
  if (r.DaXiao >= 0) InsertId(ids, kDaXiao, r.DaXiao);
  if (r.SeCai >= 0) InsertId(ids, kSeCai, r.SeCai);
  if (r.ZiShu > 0) InsertId(ids, kZiShu, r.ZiShu);
  SetTreeValueText(ids[FieldSlot(kGGFenLei)], r.GGFenLei);
  SetTreeValueText(ids[FieldSlot(kDiQu)], r.DiQu);
}

void TDataServer::GetFormatValueIds(const TFormatIndex& r, TGaiYaoItemValues& ids) const {
  ClearItemValues(ids);
  for (const auto& [item, list] :
       {std::pair{kBanHao, &r.BanHao}, {kBanMing, &r.BanMing}, {kZhuanKan, &r.ZhuanKan}})
    ids[FieldSlot(item)] = *list;
  if (r.QiHao != 0) InsertId(ids, kQiHao, r.QiHao);
  if (r.ZQiHao != 0) InsertId(ids, kZQiHao, r.ZQiHao);
  InsertId(ids, kRiQi, MakeDateValue(r.RiQi, r.QiHao));
  if (r.SeCai >= 0) InsertId(ids, kSeCai, r.SeCai);
  if (r.ZiShu > 0) InsertId(ids, kZiShu, r.ZiShu);
}

// ---- Joined texts -------------------------------------------------------------------------------

std::string TDataServer::JoinValueNames(int item, const TIntegerList& ids) {
  static const std::string through = Gbk("到");
  // Besides guarding the table lookup, this keeps ids[0] below from reading an empty list.
  if (item < 1 || item > IndexedItemCount || ids.empty()) return {};
  const std::string& separator = SummaryItemTable[item].Separator;
  const bool numbered = SummaryItemTable[item].ItemType == sitNumber;
  std::string text;
  // A value without a name adds nothing, not even its separator.
  auto append = [&](const std::string& joint, int32_t id) {
    const std::string name = GetListValueName(item, id);
    if (name.empty()) return;
    // The joint is dropped while the text is still empty, so if the first id has no name, the
    // result starts with the next named one and not with a separator.
    text += text.empty() ? name : joint + name;
  };
  append({}, ids[0]);
  for (size_t i = 1; i < ids.size();) {
    // Compared in 64 bits, so that adding 1 to the largest 32-bit id can't overflow.
    auto follows = [&](size_t k) { return int64_t{ids[k]} == int64_t{ids[k - 1]} + 1; };
    if (numbered && follows(i)) {
      size_t last = i;
      while (last + 1 < ids.size() && follows(last + 1)) ++last;
      // A run of consecutive ids in a numbered item shows only its ends. With ids 3, 4, 5, 8 named
      // by their numbers, i = 1 finds the run up to index 2 and adds "到5", then 8 comes after a
      // separator: "3到5", separator, "8". Two neighbours also make a run, "3到4". Runs are found
      // only where the list is in ascending order.
      append(through, ids[last]);
      i = last + 1;
    } else {
      append(separator, ids[i]);
      ++i;
    }
  }
  return text;
}

std::string FormatNotesSummary(TArticleState kind, int32_t groupId, int32_t n) {
  static const std::string format = Gbk("%d次%s%d字");
  // The kind is used as an index into Kinds below, so it is checked first. An unknown group or an
  // item without an entry likewise gives an empty text.
  if (kind >= ItemKindCount) return {};
  const auto group = std::find_if(ArticleNotes.begin(), ArticleNotes.end(),
                                  [&](const TArticleGroupNote& g) { return g.GroupId == groupId; });
  if (group == ArticleNotes.end()) return {};
  const TArticleNoteList& items = group->Kinds[kind];
  const auto item = std::find_if(items.begin(), items.end(),
                                 [&](const TArticleNoteInfo& i) { return i.ItemNo == n; });
  if (item == items.end()) return {};
  int64_t characters = 0;
  for (const auto& note : item->Notes) characters += note.CharCount;
  return FormatString(format, {int64_t(item->Notes.size()), FullWidthBlank(), characters});
}

void TDataServer::AddTopicAndNoteTexts(TArticleState kind, int32_t groupId, int32_t n,
                                       TGaiYaoSections& texts) {
  if (kind >= ItemKindCount) return;
  std::string topics;
  for (const auto& topic : CustomTopics.Topics) {
    const TItemIndexList* items = topic.Items.get();
    if (!items) continue;
    const auto group = std::find(items->GroupIds.begin(), items->GroupIds.end(), groupId);
    const size_t at = static_cast<size_t>(group - items->GroupIds.begin());
    // GroupIds and Items are matched by position, so the place found in one is checked against the
    // length of the other before it is used.
    if (group == items->GroupIds.end() || at >= items->Items.size()) continue;
    const TIntegerList& list = items->Items[at].Kinds[kind];
    // The search stops at the first match, so a topic is named once even if its list holds the
    // item twice.
    if (std::find(list.begin(), list.end(), n) != list.end()) topics += FullWidthBlank() + topic.Text;
  }
  // The first topic's leading blank is cut here; the check before it is needed because substr
  // throws when the start lies beyond the end of the text.
  if (!topics.empty()) AddParagraphSection(topics.substr(FullWidthBlank().size()), texts[FieldSlot(kCustom)]);
  AddParagraphSection(FormatNotesSummary(kind, groupId, n), texts[FieldSlot(kNotes)]);
}

std::string JoinFieldValues(int item, const TParagraphSections& values, TPointList* hits) {
  // The pointer may be null when only the text is wanted; otherwise old hits are dropped, not
  // added to.
  if (hits) hits->clear();
  const std::string separator =
      item >= 0 && item < SummaryItemCount ? SummaryItemTable[item].Separator : std::string();
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    // Depends on the position alone, so an empty value still gets its separator, unlike a nameless
    // id in JoinValueNames.
    if (i > 0) text += separator;
    if (hits)
      for (THitRange range : values[i].Hits) {
        // Shifts a copy of the range from its own value to the joined text, in bytes. This must
        // happen after the separator and before the value is added: with "ab", a one-byte
        // separator and "cde", a hit at 1 in the second value moves to 3 + 1 = 4.
        range.Start += static_cast<int32_t>(text.size());
        hits->push_back(range);
      }
    text += values[i].Text;
  }
  return text;
}
