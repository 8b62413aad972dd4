#pragma once
// The constant tables that give the system its vocabulary: the five item kinds, the 39 summary
// items (metadata fields), the 82 tags of the tagged source-text format with their classes, the
// eight search operators, the three content sections and a few fixed text lists.
//
// Every text is GBK, converted once from the UTF-8 source when its table is first read. The tables
// are built on first use rather than at static initialisation, so that a start-up routine of
// another unit may read them without depending on the order in which units are initialised.
// `SummaryItemTable` and `ItemKindTable` alone are writable: the edition resource replaces some of
// their values once at start-up (the item-kind names among them), and making a data group current
// puts its own measure word for page images into the item-kind table.

#include "foundation/SummaryItems.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

// The five item kinds; every per-kind array, table, tree, tab page and menu runs in this order.
enum TArticleState : uint8_t { asArticle, asPicture, asTable, asAdvert, asFormat };
inline constexpr int ItemKindCount = 5;

// A set of kinds: bit k for kind k.
using TKindSet = uint8_t;
inline constexpr TKindSet AllItemKinds = 0x1F;
constexpr TKindSet KindBit(TArticleState kind) { return static_cast<TKindSet>(1u << kind); }

// A table built on first use by Rows(); indexed like an array.
template <typename Row, std::size_t N, const std::array<Row, N>& (*Rows)()>
struct TConstTable {
  const Row& operator[](std::size_t i) const {
    assert(i < N);
    return Rows()[i];
  }
  static constexpr std::size_t size() { return N; }
  auto begin() const { return Rows().begin(); }
  auto end() const { return Rows().end(); }
};

// The same for the tables that start-up may change.
template <typename Row, std::size_t N, std::array<Row, N>& (*Rows)()>
struct TWritableTable {
  Row& operator[](std::size_t i) const {
    assert(i < N);
    return Rows()[i];
  }
  static constexpr std::size_t size() { return N; }
  auto begin() const { return Rows().begin(); }
  auto end() const { return Rows().end(); }
};

// ---- Item kinds ----------------------------------------------------------------------------------

struct TArticleStateProp {
  char Letter;           // D, P, T, A, F
  uint8_t HasThumbnail;  // the kind is shown with thumbnails
  std::string Name;      // 文章 ...
  std::string EnglishName;
  std::string Measure;   // the measure word: 篇 ...
  uint8_t FeatureBit;    // the EditionFeatures bit that switches the kind on (its ordinal)
  uint8_t IndexFileId;   // numbers of the kind's IDX, CNT and DIC files in a group's file mask
  uint8_t ContentFileId;
  uint8_t DictFileId;
};

// ---- Summary items -------------------------------------------------------------------------------

// The type of a summary item: how it is indexed, searched, compared and shown. Types 1 to 3 are
// indexed as trees, 4 and 5 as value lists.
enum TSummaryItemType : uint8_t {
  sitNone = 0,       // no values of its own (关联, 序号, 批注)
  sitTree = 1,       // tree-valued (地区, 广告分类)
  sitCodedTree = 2,  // tree-valued, a value named by the first word of its caption (分类)
  sitDate = 3,
  sitNumber = 4,     // whole number
  sitValueList = 5,  // one or more values from a list of texts
  sitMeasure = 6,    // a number counted or computed per item (面积, 字数, 匹配)
  sitText = 7,       // free text searched in the full-text dictionaries
};

inline constexpr uint8_t NoTagRow = 255;

struct TGaiYaoItemProperty {
  uint16_t FieldNumber;   // the item's number in the data files, 0 none
  int32_t ColumnWidth;    // list column width in pixels
  uint8_t Flag;           // carried as data; nothing reads it
  uint8_t TagRow;         // its TagTable row, NoTagRow none
  uint8_t ValueOrder;     // 0: the data writer keeps the values sorted by text
  std::string Name;
  std::string Key;        // pinyin, also used in component and style names
  std::string Separator;  // between several values: a full-width blank or empty
  TSummaryItemType ItemType;
  std::array<std::string, ItemKindCount> Captions;  // empty: the kind does not show the item
  TKindSet SearchPanelKinds;     // offered in the main window's search panel
  TKindSet SearchFormKinds;      // offered in the simple search form
  TKindSet AdvancedSearchKinds;  // offered in the advanced search form (and by a text condition on all fields)
  TKindSet ItemKinds;            // the kinds that carry the item
};

// The search surfaces whose kind sets decide whether an item is offered.
enum TSearchSurface : uint8_t { ssSearchPanel, ssSearchForm, ssAdvancedSearch };

// ---- Tags ----------------------------------------------------------------------------------------

inline constexpr int TagCount = 82;

struct TMarkItemInfo {
  uint8_t Code;      // the tag's type code within its class
  uint8_t TagClass;  // 0 标引项目 record fields, 1 标注项目 block structure, 2 标示项目 inline marks
  std::string Name;
  std::string OpenTag;   // 〖XX/名〗
  std::string CloseTag;  // 〖-XX/名〗
  std::string Extra;     // field width, value separator or a second tag
  std::string ListFile;
};

struct TMarkItemGroupInfo {
  std::string Name;
  uint8_t FirstRow;
  uint8_t LastRow;
};

// ---- Operators, sections ------------------------------------------------------------------------

struct TLogicProperty {
  std::string Name;
  char Mark;    // default mark in query text; copied into the settings, where the user may change it
  char HotKey;
};

struct TSectionGroupProp {
  std::string Name;
  std::string EnglishName;
  uint8_t FeatureBit;  // the EditionFeatures bit that switches the section on
};

// ---- The tables ---------------------------------------------------------------------------------

namespace structure_tables {
std::array<TArticleStateProp, ItemKindCount>& ItemKindRows();
std::array<TGaiYaoItemProperty, SummaryItemCount>& SummaryItemRows();
const std::array<TMarkItemInfo, TagCount>& TagRows();
const std::array<TMarkItemGroupInfo, 4>& TagClassRows();
const std::array<TLogicProperty, 8>& LogicOperatorRows();
const std::array<TSectionGroupProp, 3>& SectionGroupRows();
const std::array<std::string, 3>& ThreadStatusRows();
const std::array<std::string, 7>& GroupCheckRows();
const std::array<std::string, 2>& YesNoRows();
const std::array<std::string, 3>& CompareResultRows();
}  // namespace structure_tables

inline constexpr TWritableTable<TArticleStateProp, ItemKindCount, &structure_tables::ItemKindRows>
    ItemKindTable{};
inline constexpr TWritableTable<TGaiYaoItemProperty, SummaryItemCount,
                                &structure_tables::SummaryItemRows>
    SummaryItemTable{};
inline constexpr TConstTable<TMarkItemInfo, TagCount, &structure_tables::TagRows> TagTable{};
inline constexpr TConstTable<TMarkItemGroupInfo, 4, &structure_tables::TagClassRows> TagClassTable{};
inline constexpr TConstTable<TLogicProperty, 8, &structure_tables::LogicOperatorRows>
    LogicOperatorTable{};
inline constexpr TConstTable<TSectionGroupProp, 3, &structure_tables::SectionGroupRows>
    SectionGroupTable{};

// Indexed by TTORVAThread.Status: 正常, 发生错误, 被终止.
inline constexpr TConstTable<std::string, 3, &structure_tables::ThreadStatusRows> ThreadStatusTexts{};
// Indexed by the data-group check result 0 to 6 (0 is empty).
inline constexpr TConstTable<std::string, 7, &structure_tables::GroupCheckRows> GroupCheckTexts{};
// Indexed by a boolean: 否, 是.
inline constexpr TConstTable<std::string, 2, &structure_tables::YesNoRows> YesNoTexts{};
// Indexed by a three-way comparison result: 小于, 等于, 大于.
inline constexpr TConstTable<std::string, 3, &structure_tables::CompareResultRows>
    CompareResultTexts{};

// ---- Lookups ------------------------------------------------------------------------------------

// Puts the built-in values back into SummaryItemTable (before the edition's overrides are applied).
void ResetSummaryItemTable();
// The same for ItemKindTable (names and measure words).
void ResetItemKindTable();

// The caption of summary item `row` for `kind`; empty when the kind does not show it.
const std::string& SummaryItemCaption(int row, TArticleState kind);

// Whether the item is shown for the kind: it has a caption there and the kind carries it.
bool SummaryItemShown(int row, TArticleState kind);

// Whether a search surface offers the item for the kind: it has a caption there and the kind is in
// the surface's set. (Whether the current catalogue holds values of it is tested by the caller.)
bool SummaryItemOffered(int row, TArticleState kind, TSearchSurface surface);
