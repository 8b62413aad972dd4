#pragma once
// The in-memory records of one item: the section list that holds an item's laid-out content, the
// three content sections, and the five per-kind index records with their metadata. The data-group
// readers fill them, the renderers measure and draw them.
//
// A section list owns its records and their temporary files in the work folder, and is freed only
// by ClearSectionList; an index record or list is emptied only by its Clear... routine.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "foundation/CountedLists.h"
#include "foundation/StructureTables.h"

struct TSearchList;  // a query; a ruled table refers to one without owning it

// ---- Counted lists and fixed arrays of lists ----------------------------------------------------

struct TParagraphSection;
using TParagraphSections = std::vector<TParagraphSection>;

// The clickable area of one article on a page image, in the page units of TFormatIndex.
struct TArticleRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t ArticleNo = 0;  // the article's item number
  bool operator==(const TArticleRect&) const = default;
};
using TArticleRectList = std::vector<TArticleRect>;

using TArticleList = std::array<TIntegerList, ItemKindCount>;          // item numbers per kind
using TGaiYaoItemValues = std::array<TIntegerList, IndexedItemCount>;  // value ids, by row - 1
using TGaiYaoSections = std::array<TParagraphSections, IndexedItemCount>;  // display texts, by row - 1

// ---- Section lists ------------------------------------------------------------------------------

// TSectionItem.Kind.
enum TSectionKind : uint8_t {
  skParagraph = 0,
  skSubtitle = 1,     // sub-title paragraph
  skTextTable = 2,    // 无线表格, drawn without rules
  skPicture = 3,
  skLineTable = 4,    // ruled table, from a stored table
  skCatalog = 5,      // catalogue heading
  skBlankLines = 6,
  skParagraph7 = 7,   // a paragraph the readers do not produce
  skFormat = 8,       // page-image region with its text
  skMissing = 9,      // a picture or table that could not be loaded; no record, never drawn
};

struct TSectionItem;
using TSectionList = std::vector<TSectionItem>;

// An object that the viewer hangs on a section, such as the browser control of a ruled table or of
// a page-image region. The section owns it: freeing the section destroys it. The viewer derives
// from this to hold its widget; the foundation knows nothing of widgets.
class TSectionControl {
public:
  virtual ~TSectionControl() = default;
};
using TOwnedControl = std::unique_ptr<TSectionControl>;

struct TParagraphSection {
  std::string Text;  // GBK with the inline control bytes of marked-up text
  TPointList Hits;
  float Width = 0;   // size in character units (MarkupTextWidth, MarkupTextHeight)
  float Height = 0;
  bool operator==(const TParagraphSection&) const = default;
};

struct TTableCellInfo {
  int32_t Attribute = 0;  // kept as stored; the renderer does not read it
  TParagraphSections Paragraphs;
};

struct TTableColumInfo {
  float Width = 0;  // character units
  int32_t CellCount = 0;
  std::vector<TTableCellInfo> Cells;  // one per row
};

struct TTextTableSection {
  TTableCellInfo Caption;
  int32_t ColumnCount = 0;
  int32_t RowCount = 0;  // cells per column
  std::vector<TTableColumInfo> Columns;
};

struct TPictureSection {
  int32_t Width = 0;  // laid-out pixels, written when measured
  int32_t Height = 0;
  TSectionList Caption;  // the caption's own sections
  int32_t PictureNo = 0;
  int32_t StoredWidth = 0;  // the picture's own size in pixels; 0 when unknown
  int32_t StoredHeight = 0;
};

struct TLineTableSection {
  int32_t Width = 0;  // laid-out pixels
  int32_t Height = 0;
  std::string FileName;  // stem of the table's files in the work folder
  float Scale = 9.0f;    // pixels per table unit; 9.0 until measured
  TOwnedControl Browser;  // none while the viewer draws the table itself
  double TableWidth = 0;  // table units; 0: the table is an HTML page
  double TableHeight = 0;
  int32_t TableNo = 0;
  int32_t BrowserTop = 0;
  const TSearchList* SearchList = nullptr;  // whose hits are marked in the cells; not owned
  TSectionList Cells;  // the caption's sections
  int32_t ItemNumber = 0;  // the item whose hits are marked
};

struct TCatalogSection {
  int32_t Top = -1;  // vertical position in the laid-out document; -1 before measuring
  TParagraphSection Paragraph;
};

struct TFormatSection {
  std::array<int32_t, 4> Region{};  // the first two: offsets on the page of the region's page file
  int32_t BrowserTop = 0;
  TOwnedControl Browser;
  TSectionList Sections;
  TParagraphSections Paragraphs;  // one per line of Text
  std::string FileName;   // in the work folder: group id in 8 hex digits + the stored name
  std::string Extension;  // of the stored name: the region file's type
  std::string Text;       // lines separated by line breaks
};

// The number of blank lines of a kind-6 entry.
struct TBlankLines {
  int32_t Lines = 0;
};

// The record an entry owns: none (kind 9, a kind-7 entry of the 2004 reader, unknown kinds), one
// record by kind, or the blank-line count of kind 6, a number read from the data group that is
// kept as a number of its own rather than in the place of a record.
using TSectionRecord =
    std::variant<std::monostate, std::unique_ptr<TParagraphSection>, std::unique_ptr<TTextTableSection>,
                 std::unique_ptr<TPictureSection>, std::unique_ptr<TLineTableSection>,
                 std::unique_ptr<TCatalogSection>, std::unique_ptr<TFormatSection>, TBlankLines>;

struct TSectionItem {
  uint8_t Style = 0;   // kind-specific: alignment, sub-title style, heading level, placement
  int32_t Width = 0;   // pixels, written by the measuring pass
  int32_t Height = 0;
  TSectionRecord Section;
  TSectionKind Kind = skParagraph;

  // The record of type T, or nullptr when the entry holds another or none. Every consumer must
  // accept an entry without a record.
  template <typename T>
  T* Record() const {
    const auto* held = std::get_if<std::unique_ptr<T>>(&Section);
    return held ? held->get() : nullptr;
  }
  // The number of blank lines of a kind-6 entry; 0 for any other entry.
  int32_t BlankLines() const {
    const auto* held = std::get_if<TBlankLines>(&Section);
    return held ? held->Lines : 0;
  }
};

// Prologue (序言), body (正文), epilogue (尾言), in SectionGroupTable order.
using TContentSections = std::array<TSectionList, 3>;

// ---- Index records ------------------------------------------------------------------------------
// One item of a kind as the readers return it; fields in the order of the data model. Member names
// are the summary items' keys. A related number or list holds item numbers in the same data group;
// dates are packed dates; fields initialised to -1 hold -1 for none.

struct TArticleIndex {
  uint16_t TiaoHao = 0;  // value id
  std::string FenLei;    // the tree value's text
  std::string DiQu;
  int32_t RiQi = 0;
  int32_t FaBu = 0;
  int32_t ShiShi = 0;
  int32_t RelatedAdvert = -1;
  int32_t QiHao = 0;
  int32_t ZQiHao = 0;
  int32_t ZiShu = 0;
  TIntegerList RelatedPictures, RelatedTables, RelatedFormats, BanHao, ZuoZhe, LanMu, BanMing,
      ZhuanTi, ZhuanKan, TiCai, RenWu, JiGou, BianJi, LaiYuan, GuanJC;
  bool operator==(const TArticleIndex&) const = default;
};

struct TPictureIndex {
  std::string FenLei;
  std::string DiQu;
  uint16_t TiaoHao = 0;
  uint16_t Sequence = 0;
  uint8_t FormatCode = 0;  // the picture's file type
  int32_t RiQi = 0;
  int32_t FaBu = 0;
  int32_t ShiShi = 0;
  int32_t Width = 0;  // pixels: the value of 大小
  int32_t Height = 0;
  int32_t QiHao = 0;
  int32_t ZQiHao = 0;
  int32_t ZiShu = 0;
  int32_t SeCai = -1;
  int32_t RelatedArticle = -1;
  int32_t RelatedAdvert = -1;
  std::array<int32_t, 2> Further{};
  TIntegerList LanMu, BanMing, ZhuanTi, ZhuanKan, BianJi, LaiYuan, BanHao, RelatedFormats,
      RelatedTables, RelatedPictures, ZuoZhe, RenWu, JiGou;
  bool operator==(const TPictureIndex&) const = default;
};

struct TTableIndex {
  std::string FenLei;
  std::string DiQu;
  uint16_t TiaoHao = 0;
  uint16_t Sequence = 0;
  double Width = 0;  // table units
  double Height = 0;
  uint8_t ThumbnailFormat = 0;
  int32_t RiQi = 0;
  int32_t FaBu = 0;
  int32_t ShiShi = 0;
  int32_t QiHao = 0;
  int32_t ZQiHao = 0;
  int32_t ZiShu = 0;
  int32_t RelatedArticle = -1;
  int32_t RelatedAdvert = -1;
  std::array<int32_t, 2> Further{};
  TIntegerList LanMu, BanMing, ZhuanTi, ZhuanKan, BianJi, LaiYuan, BanHao, RelatedPictures,
      RelatedTables, RelatedFormats, ZuoZhe, RenWu, JiGou;
  bool operator==(const TTableIndex&) const = default;
};

struct TAdvertIndex {
  uint16_t TiaoHao = 0;
  std::string GGFenLei;
  std::string DiQu;
  int32_t RiQi = 0;
  int32_t FaBu = 0;
  int32_t ShiShi = 0;
  int32_t QiHao = 0;
  int32_t ZQiHao = 0;
  int32_t ZiShu = 0;
  int32_t DaXiao = -1;
  int32_t SeCai = -1;
  int32_t RelatedArticle = -1;
  int32_t MianJi = 0;  // 1 a whole page, n a 1/n page
  TIntegerList GuanJC, BanHao, BanMing, RelatedFormats, RelatedPictures, RelatedTables, DanWei,
      ChanPin, PinPai, LeiXing;
  bool operator==(const TAdvertIndex&) const = default;
};

struct TFormatIndex {
  int32_t RiQi = 0;
  std::string Name;  // the page's text, in which a search's hits are marked for the page file
  std::vector<std::string> AreaFiles;  // one per article area (minor version 11 on)
  uint8_t PictureFormat = 0;
  TArticleRectList Areas;
  TIntegerList BanHao, BanMing, ZhuanKan, BianJi, RelatedArticles, RelatedPictures, RelatedTables,
      RelatedAdverts;
  int32_t SeCai = -1;
  int32_t QiHao = 0;
  int32_t ZQiHao = 0;
  int32_t ZiShu = 0;
  int32_t PdfWidth = 0;  // page units, in which the areas are given
  int32_t PdfHeight = 0;
  int32_t PictureWidth = 0;  // pixels
  int32_t PictureHeight = 0;
  int32_t ThumbnailWidth = 0;
  int32_t ThumbnailHeight = 0;
  bool operator==(const TFormatIndex&) const = default;
};

// ---- Clearing -----------------------------------------------------------------------------------

// Frees every entry from the last to the first with everything its record owns (texts, hits, cell
// paragraphs, nested section lists, owned controls); for a ruled table or a page-image region it
// also deletes the files of workFolder named by the record's FileName with any extension (matched
// literally, not as a pattern). Entries without a record own nothing. The list is left empty.
void ClearSectionList(TSectionList& list, const std::string& workFolder);
// The same with the program's work folder (the settings' WorkDir; no files are deleted while it
// is empty).
void ClearSectionList(TSectionList& list);

void ClearArticleIndex(TArticleIndex& index);
void ClearPictureIndex(TPictureIndex& index);
void ClearTableIndex(TTableIndex& index);
void ClearAdvertIndex(TAdvertIndex& index);
void ClearFormatIndex(TFormatIndex& index);

void ClearArticleList(TArticleList& list);
void ClearItemValues(TGaiYaoItemValues& values);
