/*
 * Turns compact source rows, written as UTF-8 literals and small numbers, into the GBK tables that
 * the rest of the program indexes. The summary items and tags pass through an expansion step that
 * splits captions, builds tag brackets and derives file names, while the smaller tables are
 * written out directly. Each accessor in structure_tables owns one function-local static array,
 * filled on its first call and returned by reference afterwards. The two reset functions assign
 * fresh built-in rows into that same storage. The lookups at the end read the summary items
 * through SummaryItemTable, so they see whatever values the writable table holds at that moment.
 */
#include "foundation/StructureTables.h"

#include <string_view>

#include "platform/GbkText.h"

using platform::Gbk;

namespace {

// ---- Summary items: one source row per item, expanded by MakeSummaryItem -------------------------

// Captions: one text for all five kinds, or five texts separated by "/" in kind order (article,
// picture, table, advert, page image) where "-" means the kind does not show the item.
struct SummaryItemSource {
  // The field order here follows the columns of the source table and differs from
  // TGaiYaoItemProperty; MakeSummaryItem does the reordering.
  const char* name;
  const char* key;
  uint8_t type;
  int32_t width;
  uint16_t field;
  // A position in kTags, so inserting or moving a tag row shifts the meaning of these numbers. For
  // example, 33 for 正文 refers to the row with code ZW.
  uint8_t tagRow;
  uint8_t flag;
  uint8_t order;
  bool fullWidthSeparator;
  const char* captions;
  // Bit k stands for kind k, counted from article at bit 0. For example, 0x17 is binary 10111:
  // article, picture, table and page image, without advert (bit 3).
  TKindSet panel, form, advanced, kinds;
};

constexpr uint8_t kNo = NoTagRow;
constexpr bool FW = true;   // the values are separated by a full-width blank
constexpr bool NS = false;  // no separator

// clang-format off
constexpr SummaryItemSource kSummaryItems[SummaryItemCount] = {
  // name       key         type width field tag  flag order sep  captions                                    panel form  adv   kinds
  {"正文",     "ZhengWen",  7,  80,   0, 33,  0, 2, NS, "正文/说明/内容/内容/内容",                   0x1F, 0x1F, 0x1F, 0x1F},
  {"期号",     "QiHao",     4,  72,   1,  2,  1, 1, NS, "期号",                                       0x1F, 0x1F, 0x1F, 0x1F},
  {"总期号",   "ZQiHao",    4,  72,   2,  1,  1, 1, NS, "总期号",                                     0x1F, 0x1F, 0x1F, 0x1F},
  {"日期",     "RiQi",      3,  88,  15,  0,  1, 0, NS, "日期",                                       0x1F, 0x1F, 0x1F, 0x1F},
  {"版号",     "BanHao",    4,  80,   3,  3,  0, 1, FW, "版号",                                       0x1F, 0x1F, 0x1F, 0x1F},
  {"版名",     "BanMing",   5,  80,   6, 13,  0, 0, FW, "版名",                                       0x1F, 0x1F, 0x1F, 0x1F},
  {"专刊",     "ZhuanKan",  5,  80,   8, 14,  0, 0, FW, "专刊",                                       0x17, 0x17, 0x17, 0x17},
  {"编辑",     "BianJi",    5,  80,  26, 14,  0, 0, FW, "编辑/编辑/编辑/-/编辑",                      0x17, 0x17, 0x17, 0x17},
  {"专题",     "ZhuanTi",   5,  80,   7, 15,  0, 0, FW, "专题/专题/专题/-/-",                         0x07, 0x07, 0x07, 0x0F},
  {"栏目",     "LanMu",     5,  80,   5, 12,  0, 0, FW, "栏目/栏目/栏目/-/-",                         0x07, 0x07, 0x07, 0x07},
  {"分类",     "FenLei",    2,  80,  16, 11,  0, 0, FW, "分类/分类/分类/-/-",                         0x07, 0x07, 0x07, 0x07},
  {"条号",     "TiaoHao",   4,  80,  14,  4,  1, 2, NS, "条号/条号/条号/条号/-",                      0x0F, 0x0F, 0x0F, 0x0F},
  {"引题",     "YinTi",     7,  90,   0,  5,  0, 2, NS, "引题/引题/引题/引题/-",                      0x00, 0x00, 0x00, 0x0F},
  {"标题",     "BiaoTi",    7, 240,   0,  6,  0, 2, NS, "标题/标题/标题/标题/-",                      0x0F, 0x0F, 0x0F, 0x0F},
  {"副题",     "FuTi",      7,  90,   0,  7,  0, 2, NS, "副题/副题/副题/副题/-",                      0x00, 0x00, 0x00, 0x0F},
  {"关键词",   "GuanJC",    5,  90,   9, 22,  0, 0, FW, "关键词/关键词/关键词/关键词/-",              0x0F, 0x0F, 0x0F, 0x0F},
  {"作者",     "ZuoZhe",    5,  80,   4,  8,  0, 0, FW, "作者/作者/作者/-/-",                         0x07, 0x07, 0x07, 0x07},
  {"来源",     "LaiYuan",   5,  80,  27, 10,  0, 0, FW, "来源/来源/来源/-/-",                         0x07, 0x07, 0x07, 0x07},
  {"体裁",     "TiCai",     5,  80,  19, 16,  0, 0, FW, "体裁/-/-/-/-",                               0x01, 0x01, 0x01, 0x01},
  {"人物",     "RenWu",     5,  80,  20, 17,  0, 0, FW, "人物/人物/人物/-/-",                         0x07, 0x07, 0x07, 0x07},
  {"机构",     "JiGou",     5,  80,  21, 18,  0, 0, FW, "机构/机构/机构/-/-",                         0x07, 0x07, 0x07, 0x07},
  {"地区",     "DiQu",      1,  80,  22, 19,  0, 0, FW, "地区/地区/地区/地区/-",                      0x0F, 0x0F, 0x0F, 0x0F},
  {"发布",     "FaBu",      3,  80,  28, 20,  0, 0, FW, "发布日期/发布日期/发布日期/发布日期/-",      0x0F, 0x0F, 0x0F, 0x0F},
  {"实施",     "ShiShi",    3,  80,  29, 21,  0, 0, FW, "实施日期/实施日期/实施日期/实施日期/-",      0x0F, 0x0F, 0x0F, 0x0F},
  {"大小",     "DaXiao",    5,  40,  11, 23,  0, 0, FW, "-/大小/大小/大小/-",                         0x0E, 0x0E, 0x0E, 0x0E},
  {"色彩",     "SeCai",     5,  40,  10, 24,  0, 0, FW, "-/色彩/-/色彩/色彩",                         0x1A, 0x1A, 0x1A, 0x1A},
  {"单位",     "DanWei",    5,  40,  12, 25,  0, 0, FW, "-/-/-/单位/-",                               0x08, 0x08, 0x08, 0x08},
  {"产品",     "ChanPin",   5,  40,  13, 26,  0, 0, FW, "-/-/-/产品/-",                               0x08, 0x08, 0x08, 0x08},
  {"广告分类", "GGFenLei",  1,  40,  17, 27,  0, 0, FW, "-/-/-/分类/-",                               0x08, 0x08, 0x08, 0x08},
  {"品牌",     "PinPai",    5,  40,  23, 28,  0, 0, FW, "-/-/-/品牌/-",                               0x08, 0x08, 0x08, 0x08},
  {"类型",     "LeiXing",   5,  40,  24, 29,  0, 0, FW, "-/-/-/类型/-",                               0x08, 0x08, 0x08, 0x08},
  {"面积",     "MianJi",    6,  40,  25, 30,  0, 2, FW, "-/-/-/面积/-",                               0x08, 0x08, 0x08, 0x08},
  {"字数",     "ZiShu",     6,  80,  18, kNo, 1, 2, NS, "字数",                                       0x1F, 0x1F, 0x1F, 0x1F},
  {"匹配",     "PiPei",     6,  68,   0, kNo, 1, 2, NS, "匹配",                                       0x00, 0x00, 0x00, 0x1F},
  {"关联",     "GuanLian",  0,  68,   0, kNo, 0, 2, FW, "关联/-/-/关联/-",                            0x00, 0x00, 0x00, 0x09},
  {"序号",     "Order",     0,  36,   0, kNo, 1, 2, NS, "-/序号/序号/-/-",                            0x00, 0x00, 0x00, 0x06},
  {"自定义",   "Custom",    5,  36,   0, kNo, 0, 2, FW, "自定义",                                     0x1F, 0x1F, 0x1F, 0x1F},
  {"批注",     "Notes",     0,  68,   0, kNo, 0, 2, FW, "批注",                                       0x00, 0x00, 0x00, 0x1F},
  {"序号",     "Other",     0,  36,   0, kNo, 1, 2, NS, "序号",                                       0x00, 0x00, 0x00, 0x1F},
};
// clang-format on

std::array<std::string, ItemKindCount> ExpandCaptions(std::string_view captions) {
  // Entries start as empty strings, and an entry left empty is what marks the item as absent for
  // that kind.
  std::array<std::string, ItemKindCount> out;
  // Without a slash the text is copied as it is to all five kinds, so a lone "-" would become a
  // visible caption here rather than mean absent.
  if (captions.find('/') == std::string_view::npos) {
    out.fill(Gbk(captions));
    return out;
  }
  // Takes one part per kind from the front of the remaining text. For "关联/-/-/关联/-" kinds 0 and 3
  // get 关联 and the other three stay empty. Parts after the fifth would be ignored.
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    size_t slash = captions.find('/');
    std::string_view caption = captions.substr(0, slash);
    if (caption != "-") out[kind] = Gbk(caption);
    // After the last part the remainder becomes empty. The npos test is needed because npos + 1
    // wraps to 0, and substr(0) would yield the same part again for the next kind.
    captions = slash == std::string_view::npos ? std::string_view() : captions.substr(slash + 1);
  }
  return out;
}

// The initialiser is positional and must follow the member order of TGaiYaoItemProperty. The
// compiler won't notice a swap among flag, tagRow and order, or among the four kind sets, because
// each group shares one type.
TGaiYaoItemProperty MakeSummaryItem(const SummaryItemSource& s) {
  return TGaiYaoItemProperty{s.field,
                             s.width,
                             s.flag,
                             s.tagRow,
                             s.order,
                             Gbk(s.name),
                             Gbk(s.key),
                             s.fullWidthSeparator ? Gbk("　") : std::string(),
                             static_cast<TSummaryItemType>(s.type),
                             ExpandCaptions(s.captions),
                             s.panel,
                             s.form,
                             s.advanced,
                             s.kinds};
}

// The row position is the item's index in SummaryItemTable, so the order of kSummaryItems is part
// of the interface. A source table with too few rows would still compile, leaving null text
// pointers in the rest, so SummaryItemCount has to match the rows exactly.
std::array<TGaiYaoItemProperty, SummaryItemCount> BuiltInSummaryItems() {
  std::array<TGaiYaoItemProperty, SummaryItemCount> rows;
  for (int row = 0; row < SummaryItemCount; ++row) rows[row] = MakeSummaryItem(kSummaryItems[row]);
  return rows;
}

// ---- Tags: one source row per tag, expanded by MakeTag -------------------------------------------

// How a tag's Extra and ListFile are made.
enum class TagExtra : uint8_t {
  None,
  Width,      // Extra = arg1 (the field's width in digits)
  // The file name comes from arg1 only where the short name isn't unique. Tags FL and GL are both
  // called 分类; GL passes 广告, which gives 广告.LST beside 分类.LST.
  Listed,     // Extra = "/", ListFile = (arg1 or the short name) + ".LST"
  SecondTag,  // Extra = the tag with code arg1 and short name arg2
};

// The defaults let a plain tag stop after typeCode. A Width row must supply arg1 and a SecondTag
// row both arguments, since MakeTag uses them without a null test.
struct TagSource {
  const char* name;
  // Not unique by itself: BM occurs with 版名 and again with 中表. Code and short name together tell
  // such tags apart.
  const char* code;       // two letters
  const char* shortName;  // two characters
  // Not a key either, as many rows share 0.
  uint8_t typeCode;
  TagExtra extra = TagExtra::None;
  const char* arg1 = nullptr;
  const char* arg2 = nullptr;
};

constexpr TagExtra W = TagExtra::Width;
constexpr TagExtra L = TagExtra::Listed;
constexpr TagExtra T2 = TagExtra::SecondTag;

// clang-format off
const TagSource kTags[TagCount] = {
  {"刊登日期", "RQ", "日期", 0},       {"刊登总期", "ZQ", "总期", 0, W, "5"},
  {"刊登期号", "QH", "期号", 0, W, "3"}, {"刊登版号", "BH", "版号", 0, W, "2"},
  {"刊登条号", "TH", "条号", 0, W, "2"}, {"文章引题", "YT", "引题", 1},
  {"文章标题", "BT", "标题", 2},       {"文章副题", "FT", "副题", 3},
  {"文章作者", "ZZ", "作者", 0, L},    {"文章编辑", "BJ", "编辑", 0, L},
  {"文章来源", "LY", "来源", 0, L},    {"文章分类", "FL", "分类", 0, L},
  {"文章栏目", "LM", "栏目", 0, L},    {"文章版名", "BM", "版名", 0, L},
  {"文章专题", "ZT", "专题", 0, L},    {"文章专刊", "ZK", "专刊", 0, L},
  {"文章体裁", "TC", "体裁", 0, L},    {"文章人物", "RW", "人物", 0, L},
  {"作者单位", "JG", "机构", 0, L},    {"所属地区", "DQ", "地区", 0, L},
  {"发布日期", "FB", "发布", 0, L},    {"实施日期", "SS", "实施", 0, L},
  {"关键词组", "GJ", "关键", 0, L},    {"版面大小", "DX", "大小", 0, L},
  {"色彩模式", "SC", "色彩", 0, L},    {"广告单位", "DW", "单位", 0, L},
  {"广告产品", "CP", "产品", 0, L},    {"广告分类", "GL", "分类", 0, L, "广告"},
  {"广告品牌", "GP", "品牌", 0, L},    {"广告类型", "LX", "类型", 0, L},
  {"广告面积", "MJ", "面积", 0},       {"文章区域", "QY", "区域", 0},
  {"文章序言", "XY", "序言", 4},       {"文章正文", "ZW", "正文", 5},
  {"文章尾言", "WY", "尾言", 6},       {"文章段落", "DL", "段落", 0},
  {"文章左段", "DZ", "左段", 0},       {"文章中段", "DM", "中段", 0},
  {"文章右段", "DY", "右段", 0},       {"文中空段", "DK", "空段", 0},
  {"一级目录", "YM", "一目", 0},       {"二级目录", "EM", "二目", 0},
  {"三级目录", "SM", "三目", 0},       {"四级目录", "IM", "四目", 0},
  {"子标引题", "ZY", "子引", 0},       {"子标副题", "ZF", "子副", 0},
  {"一级子题", "YB", "一标", 0},       {"二级子题", "EB", "二标", 0},
  {"三级子题", "SB", "三标", 0},       {"四级子题", "IB", "四标", 0},
  {"无线表格", "WX", "无线", 0},       {"居右图片", "TY", "右图", 0},
  {"居中图片", "TM", "中图", 0},       {"居左图片", "TZ", "左图", 0},
  {"居右表格", "BY", "右表", 0},       {"居中表格", "BM", "中表", 0},
  {"居左表格", "BZ", "左表", 0},       {"格式段落", "GS", "格式", 0},
  {"格式文本", "WB", "文本", 0},       {"文章注释", "ZS", "注释", 0},
  {"关联文件", "WJ", "文件", 0},       {"项内换行", "XH", "换行", 0},
  {"居右表项", "YX", "右项", 0},       {"居中表项", "MX", "中项", 0},
  {"居左表项", "ZX", "左项", 0},       {"自造字符", "CF", "字符", 1},
  {"文字加重", "JZ", "加重", 2},       {"文中按钮", "AN", "按钮", 4},
  {"组合边界", "BJ", "边界", 16},      {"文章连接", "LK", "连接", 3, T2, "MB", "目标"},
  {"分式分数", "FS", "分式", 17, T2, "FX", "分线"}, {"大花括号", "KH", "括号", 18},
  {"开方符号", "KF", "开方", 19, T2, "ZS", "指数"}, {"文字方框", "FK", "方框", 20},
  {"左上角注", "LU", "左上", 21},      {"左下角注", "LD", "左下", 22},
  {"中上角注", "MU", "中上", 23},      {"中下角注", "MD", "中下", 24},
  {"右上角注", "RU", "右上", 25},      {"右下角注", "RD", "右下", 26},
  {"小号文字", "XH", "小号", 27},      {"文中空格", "KG", "空格", 32},
};
// clang-format on

// Rows 0-31 are record fields, 32-64 block structure, 65-81 inline marks (row 81 lies outside the
// class ranges of TagClassTable but carries class 2).
uint8_t TagClassOfRow(int row) { return row < 32 ? 0 : row < 65 ? 1 : 2; }

// Only the bracket and the short name need conversion; the code and the slash are ASCII, which has
// the same bytes in GBK. RQ with 日期 gives 〖RQ/日期〗.
std::string OpenTag(const char* code, const char* shortName) {
  return Gbk("〖") + code + "/" + Gbk(shortName) + Gbk("〗");
}

// Differs from the opening form only by the hyphen directly after the bracket, as in 〖-RQ/日期〗.
std::string CloseTag(const char* code, const char* shortName) {
  return Gbk("〖-") + code + "/" + Gbk(shortName) + Gbk("〗");
}

// The class is derived from the row number and not stored in the source, so moving a tag across
// row 32 or 65 changes its class. Extra and ListFile start empty and are filled by the switch
// where the tag needs them.
TMarkItemInfo MakeTag(int row, const TagSource& s) {
  TMarkItemInfo tag{s.typeCode,
                    TagClassOfRow(row),
                    Gbk(s.name),
                    OpenTag(s.code, s.shortName),
                    CloseTag(s.code, s.shortName),
                    {},
                    {}};
  switch (s.extra) {
    case TagExtra::None:
      break;
    case TagExtra::Width:
      tag.Extra = s.arg1;
      break;
    case TagExtra::Listed:
      tag.Extra = "/";
      // The name is converted before the ASCII suffix is added, so the file name is GBK text like
      // the other strings.
      tag.ListFile = Gbk(s.arg1 ? s.arg1 : s.shortName) + ".LST";
      break;
    case TagExtra::SecondTag:
      // Only the opening form of the second tag is kept: LK gets 〖MB/目标〗.
      tag.Extra = OpenTag(s.arg1, s.arg2);
      break;
  }
  return tag;
}

// Rows must stay in TArticleState order, because the table is indexed by kind. The last three
// numbers follow a pattern: kind k uses 3k, 3k + 1 and 3k + 2, so adverts (k = 3) have 9, 10 and
// 11.
std::array<TArticleStateProp, ItemKindCount> BuiltInItemKinds() {
  return {{
      {'D', 0, Gbk("文章"), "Article", Gbk("篇"), 0, 0, 1, 2},
      {'P', 1, Gbk("图片"), "Picture", Gbk("幅"), 1, 3, 4, 5},
      {'T', 1, Gbk("表格"), "Table", Gbk("个"), 2, 6, 7, 8},
      {'A', 0, Gbk("广告"), "Advert", Gbk("条"), 3, 9, 10, 11},
      {'F', 1, Gbk("版图"), "Format", Gbk("版"), 4, 12, 13, 14},
  }};
}

}  // namespace

namespace structure_tables {

// The language guarantees that the static is initialised once even if several threads arrive
// together, but later writes through the returned reference have no locking here.
std::array<TArticleStateProp, ItemKindCount>& ItemKindRows() {
  static std::array<TArticleStateProp, ItemKindCount> rows = BuiltInItemKinds();
  return rows;
}

// The array never moves, so references to rows stay valid across a reset, though the values behind
// them change.
std::array<TGaiYaoItemProperty, SummaryItemCount>& SummaryItemRows() {
  static std::array<TGaiYaoItemProperty, SummaryItemCount> rows = BuiltInSummaryItems();
  return rows;
}

// The rows are filled inside a lambda so that the finished array can be const; MakeTag needs the
// row number as well as the source row.
const std::array<TMarkItemInfo, TagCount>& TagRows() {
  static const std::array<TMarkItemInfo, TagCount> rows = [] {
    std::array<TMarkItemInfo, TagCount> out;
    for (int row = 0; row < TagCount; ++row) out[row] = MakeTag(row, kTags[row]);
    return out;
  }();
  return rows;
}

// Indexed by TagClass, with both row bounds inclusive. The last class has 255 for both, beyond the
// 82 tag rows, so a range test with it matches no tag.
const std::array<TMarkItemGroupInfo, 4>& TagClassRows() {
  static const std::array<TMarkItemGroupInfo, 4> rows = {{
      {Gbk("标引项目"), 0, 31},
      {Gbk("标注项目"), 32, 64},
      {Gbk("标示项目"), 65, 80},
      {Gbk("自定义项"), 255, 255},
  }};
  return rows;
}

// The marks differ from one another, and so do the hot keys; a changed or added row should keep
// this so that one character still identifies one operator.
const std::array<TLogicProperty, 8>& LogicOperatorRows() {
  static const std::array<TLogicProperty, 8> rows = {{
      {Gbk("并且"), '*', 'A'},
      {Gbk("或者"), '+', 'R'},
      {Gbk("异或"), '^', 'X'},
      {Gbk("与非"), '-', 'N'},
      {Gbk("或非"), '#', 'T'},
      {Gbk("异或非"), '!', 'Y'},
      {Gbk("区间"), '~', 'E'},
      {Gbk("全词"), '@', 'W'},
  }};
  return rows;
}

// These feature bits, 23 to 25, lie apart from bits 0 to 4 used by the item kinds, as both refer
// to EditionFeatures.
const std::array<TSectionGroupProp, 3>& SectionGroupRows() {
  static const std::array<TSectionGroupProp, 3> rows = {{
      {Gbk("序言"), "Prologue", 23},
      {Gbk("正文"), "Text", 24},
      {Gbk("尾言"), "Postscript", 25},
  }};
  return rows;
}

const std::array<std::string, 3>& ThreadStatusRows() {
  static const std::array<std::string, 3> rows = {Gbk("正常"), Gbk("发生错误"), Gbk("被终止")};
  return rows;
}

// Entry 0 is an empty placeholder, which lets a result code serve as the index without subtracting
// one.
const std::array<std::string, 7>& GroupCheckRows() {
  static const std::array<std::string, 7> rows = {
      std::string(),          Gbk("不能被打开或读取"), Gbk("不属于本系统"),
      Gbk("不属于同一个版本"), Gbk("不存在或者不完整"), Gbk("已经安装到本系统"),
      Gbk("本系统正在使用")};
  return rows;
}

const std::array<std::string, 2>& YesNoRows() {
  static const std::array<std::string, 2> rows = {Gbk("否"), Gbk("是")};
  return rows;
}

// The index runs from 0 to 2 with equality at 1, so a comparison that yields -1, 0 or 1 has to be
// raised by one first.
const std::array<std::string, 3>& CompareResultRows() {
  static const std::array<std::string, 3> rows = {Gbk("小于"), Gbk("等于"), Gbk("大于")};
  return rows;
}

}  // namespace structure_tables

// Replaces all rows, not just changed ones, so any override applied earlier is lost and must be
// applied again. Pointers into the old strings, such as from c_str(), must not be kept across the
// call.
void ResetSummaryItemTable() { structure_tables::SummaryItemRows() = BuiltInSummaryItems(); }

// Also discards a measure word that a data group has put in for page images; that row returns to
// 版.
void ResetItemKindTable() { structure_tables::ItemKindRows() = BuiltInItemKinds(); }

// Returns a reference into the live table, so a caller that needs the text to outlast a reset must
// copy it. The row is checked only by the assert in SummaryItemTable, and the kind isn't checked,
// so it must be one of the five.
const std::string& SummaryItemCaption(int row, TArticleState kind) {
  return SummaryItemTable[row].Captions[kind];
}

// Both tests are needed. 专刊 has a caption for adverts, but its set 0x17 lacks bit 3; 专题 has bit 3
// in its set 0x0F, but its advert caption is empty. Neither is shown for adverts.
bool SummaryItemShown(int row, TArticleState kind) {
  const TGaiYaoItemProperty& item = SummaryItemTable[row];
  return !item.Captions[kind].empty() && (item.ItemKinds & KindBit(kind)) != 0;
}

// ItemKinds isn't consulted, so being shown and being offered are independent. 引题 is shown for
// articles (0x0F), yet its three search sets are 0x00 and no surface offers it.
bool SummaryItemOffered(int row, TArticleState kind, TSearchSurface surface) {
  const TGaiYaoItemProperty& item = SummaryItemTable[row];
  // A surface value other than the first two falls through to the advanced set, so a new surface
  // would need its own branch here.
  TKindSet set = surface == ssSearchPanel  ? item.SearchPanelKinds
                 : surface == ssSearchForm ? item.SearchFormKinds
                                           : item.AdvancedSearchKinds;
  return !item.Captions[kind].empty() && (set & KindBit(kind)) != 0;
}
