#include "dataaccess/Data2003.h"

#include "foundation/FileFormats.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <climits>

namespace {

// Files, by file id (kind k: 3k index, 3k + 1 content, 3k + 2 dictionary; 15 the list file).
// Tables live in the picture files; there are no adverts. Page images are split into volumes,
// numbered in decimal (volume 1: FMT001.CNT).
constexpr int kFileIdCount2003 = 16;
constexpr std::array<const char*, kFileIdCount2003> kFileNames2003 = {
    "MAIN.IDX",   "MAIN.CNT",   "MAIN.DIC",    //
    "PICT.IDX",   "PICT.CNT",   "PICT.DIC",    //
    "PICT.IDX",   "PICT.CNT",   "PICT.DIC",    //
    "",           "",           "",            //
    "FORMAT.IDX", "FMT%3d.CNT", "FORMAT.DIC",  //
    "LIST.CNT"};

// Index files: the header, then records without a count (as many as fit). An entry is i32
// offset + i32 signed size of a content block.

// MAIN.IDX, 36-byte records of articles:
namespace article2003 {
constexpr int kMonth = 0;            // u8
constexpr int kDay = 1;              // u8
constexpr int kYear = 2;             // u16
constexpr int kQiHao = 4;            // u16 value of 期号
constexpr int kTiaoHao = 6;          // u16
constexpr int kSectionCounts = 8;    // i32 each: prologue, body, epilogue
constexpr int kProperty = 20;        // entry in MAIN.CNT
constexpr int kContent = 28;         // entry in MAIN.CNT
}  // namespace article2003

template <typename A, typename I>
void VisitArticleRecord2003(A& a, I& index) {
  namespace at = article2003;
  a.SplitDate(at::kMonth, at::kDay, at::kYear, index.RiQi);
  a.U16(at::kQiHao, index.QiHao);
  a.U16(at::kTiaoHao, index.TiaoHao);
}

// The article's property block, field after field: string 分类 (i32 length and bytes); the lead
// title, title and subtitle (i32 count and paragraphs each); lists (i32 count and that many i32)
// 版号, related page images, related pictures, 作者, 栏目, 版名, 专题.
template <typename A, typename I>
void VisitArticleProperties2003(A& a, I& index) {
  a(index.FenLei);
  a.Titles();
  for (auto* list : {&index.BanHao, &index.RelatedFormats, &index.RelatedPictures, &index.ZuoZhe,
                     &index.LanMu, &index.BanMing, &index.ZhuanTi})
    a(*list);
}

// PICT.IDX, 29-byte records of pictures and tables. The property block holds the 作者 ids (i32
// each), then the caption's section items, as many of each as the record announces.
namespace picture2003 {
constexpr int kType = 0;             // u8 picture type (see PictureFormatCode)
constexpr int kData = 1;             // entry: the picture's or table's data
constexpr int kProperty = 9;         // entry
constexpr int kArticle = 17;         // u32 the article the picture belongs to
constexpr int kAuthorCount = 21;     // u32 作者 value ids at the start of the property block
constexpr int kCaptionCount = 25;    // u32 caption section items after them
}  // namespace picture2003

// FORMAT.IDX, 42-byte records of page images. The property block holds the article numbers (i32
// each) that the record announces, then, when bytes remain, the page's name (a string).
namespace format2003 {
constexpr int kMonth = 0;            // u8
constexpr int kDay = 1;              // u8
constexpr int kVolume = 2;           // u16 volume of the page's blocks
constexpr int kYear = 4;             // u16
constexpr int kQiHao = 6;            // u16 value of 期号
constexpr int kArticleCount = 8;     // u32 article numbers in the property block
constexpr int kPageNumber = 12;      // u32; one byte follows that nothing reads
constexpr int kType = 17;            // u8 page file type (a picture type)
constexpr int kPageFileOffset = 18;  // i32 offset of the page file's first prefixed block, i32
                                     //   number of blocks
constexpr int kProperty = 26;        // entry in the volume
constexpr int kThumbnail = 34;       // entry in the volume
}  // namespace format2003

template <typename A, typename I>
void VisitFormatRecord2003(A& a, I& index) {
  namespace at = format2003;
  a.SplitDate(at::kMonth, at::kDay, at::kYear, index.RiQi);
  a.U16(at::kQiHao, index.QiHao);
}

constexpr uint8_t kTableCode = 10;  // the format code of a stored table
constexpr int kStoredTableHead = 17;  // u8 form, f64 width, f64 height
// Stored tables of this format give their size in units nine times smaller than the table's.
constexpr double kTableUnitsPerStoredUnit = 9.0;

// Summary items whose value lists LIST.CNT holds, in stored order; 标题 ends them but, being free
// text, is never read as a list.
constexpr std::initializer_list<int> kListedItems = {gyQiHao,   gyBanHao,  gyZuoZhe, gyLanMu,
                                                     gyBanMing, gyZhuanTi, gyBiaoTi};
// Summary items whose trees TREE.IDX holds: 日期 and 分类.
constexpr std::initializer_list<int> kTreeItems = {gyRiQi, gyFenLei};
// Value-list and tree records list articles, pictures and page images.
const std::vector<TArticleState> kListedKinds = {asArticle, asPicture, asFormat};

// Dictionary field codes: the three titles, then prologue, body and epilogue.
constexpr uint8_t kFirstTitleField = 1, kLastTitleField = 3;
constexpr uint8_t kFirstContentField = 4, kLastContentField = 6;

TFormatReader::TLayout Layout2003() {
  TFormatReader::TLayout layout;
  layout.RecordSizes = {36, 29, 29, 0, 42};
  layout.Counted = false;
  layout.VolumeOffsets = {-1, -1, -1, -1, format2003::kVolume};
  layout.PropertyOffsets = {-1, -1, -1, -1, -1};
  layout.ContentOffsets = {article2003::kContent, picture2003::kData, picture2003::kData, 0, format2003::kPageFileOffset};
  layout.IntegerParagraphSizes = true;
  layout.CountsLimitLists = true;
  layout.PageFileMayBeAbsent = true;
  return layout;
}

// The picture types: 1 and 2 a stored table, 3 a bitmap, 4 a JPEG picture, 5 a Flash movie, 6 a
// PDF file; any other has no known format.
uint8_t FormatCodeOfType(uint8_t type) {
  switch (type) {
    case 1:
    case 2: return kTableCode;
    case 3: return 1;
    case 4: return 2;
    case 5: return 23;
    case 6: return 13;
    default: return 0;
  }
}

// The size of the picture the bytes hold, read from its head; empty when the format code names no
// picture class or the bytes hold none.
QSize PictureSize(const TByteList& bytes, uint8_t code) {
  const TFileFormatInfo* row = FileFormats().FindByCode(code);
  const char* format = row ? QImageFormatOf(row->GraphicClass) : nullptr;
  if (!format || bytes.empty()) return {};
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  const QSize size = reader.size();
  return size.isValid() ? size : QSize();
}

// The announced number of i32 values at the stream's position, into list; the count is bounded
// by the bytes left.
bool ReadAnnounced(TStream& stream, uint32_t count, TIntegerList& list) {
  list.clear();
  if (count > static_cast<uint64_t>(stream.Remaining()) / 4) return false;
  list.resize(count);
  for (auto& value : list)
    if (!stream.ReadI32(value)) return false;
  return true;
}

uint32_t U32(int32_t value) { return static_cast<uint32_t>(value); }

}  // namespace

TData2003::TData2003() : TFormatReader(Layout2003()) {}

TData2003::~TData2003() = default;

std::unique_ptr<TDataServer> TData2003::Create() { return std::make_unique<TData2003>(); }

std::string TData2003::FileNamePattern(int fileId) {
  if (fileId < 0 || fileId >= kFileIdCount2003) return {};
  return kFileNames2003[fileId];
}

void TData2003::Clear(bool forgetFolder) {
  TFormatReader::Clear(forgetFolder);
  directoryRead_ = false;
  pagesIndexed_ = false;
  pageArticles_.clear();
}

// ---- The list file and the tree file ------------------------------------------------------------

// LIST.CNT: the header, the self-made characters (as ReadGlyphSets reads them), then up to seven
// prefixed blocks, the value lists of 期号, 版号, 作者, 栏目, 版名, 专题 and 标题.
// TREE.IDX: the header, then up to two prefixed blocks, the trees of 日期 and 分类.
// Each block is entered in the list directory under its item's field number, at the offset just
// after its size word; the files are opened again when a block is read.
void TData2003::ReadListFile() {
  if (directoryRead_) return;
  directoryRead_ = true;
  if (auto list = OpenGroupFile(ListFileName(), 1)) {
    if (list->Remaining() > 0 && ReadGlyphSets(*list)) EnterBlocks(*list, kListedItems);
  }
  if (auto trees = OpenGroupFile(TreeFileName(), 1)) EnterBlocks(*trees, kTreeItems);
}

void TData2003::EnterBlocks(TRecordStream& file, std::initializer_list<int> items) {
  for (int item : items) {
    int32_t size = 0;
    if (!file.ReadI32(size) || size == INT32_MIN) return;
    const int64_t length = size < 0 ? -int64_t{size} : int64_t{size};
    const int64_t offset = file.Position();
    if (length > file.Remaining() || offset > INT32_MAX) return;
    ListDirectory.push_back(TListDirEntry{SummaryItemTable[item].FieldNumber,
                                          TBlockEntry{static_cast<int32_t>(offset), size}});
    if (!file.SetPosition(offset + length)) return;
  }
}

// Trees lie in TREE.IDX, value lists in LIST.CNT. A field number of 0 names no block.
bool TData2003::ReadDirectoryBlock(int item, TBufferStream& block) {
  block.Clear();
  const TGaiYaoItemProperty& row = SummaryItemTable[item];
  const TListDirEntry* entry = row.FieldNumber == 0 ? nullptr : FindListSection(row.FieldNumber);
  if (!entry) return false;
  const bool tree = row.ItemType >= 1 && row.ItemType <= 3;
  const bool list = row.ItemType == 4 || row.ItemType == 5;
  if (!tree && !list) return false;
  auto file = OpenGroupFile(tree ? TreeFileName() : ListFileName(), 1);
  if (!file) return false;
  try {
    return ReadContentBlock(*file, &entry->Block, block);
  } catch (const EZLibError&) {
    block.Clear();
    return false;
  }
}

// Value-list records: u16 text length, i32 value key, the text, then the articles, pictures and
// page images that have the value. A record that cannot be read ends the list; the values before
// it stay.
bool TData2003::LoadValueList(int item) {
  if (item < 1 || item > IndexedItemCount) return false;
  const auto type = SummaryItemTable[item].ItemType;
  TBufferStream block;
  if ((type != 4 && type != 5) || !ReadDirectoryBlock(item, block)) return false;
  bool whole = false;
  auto list = ReadValueRecords(block, kListedKinds, whole);
  if (!list) return false;
  SetValueList(item, std::move(list));
  return whole;
}

// Tree records: u8 node kind, u8 level, u16 caption length, the caption, then the three lists. A
// record that cannot be read ends the tree; the nodes linked before it stay.
bool TData2003::LoadIndexTree(int item) {
  if (item < 1 || item > IndexedItemCount) return false;
  const auto type = SummaryItemTable[item].ItemType;
  TBufferStream block;
  if (type < 1 || type > 3 || !ReadDirectoryBlock(item, block)) return false;
  bool whole = false;
  TIndexTreeNode* root = ReadTreeRecords(block, kListedKinds, whole);
  if (!root) return false;
  TIndexTreeNode* old = SetIndexTree(item, root);
  FreeTreeNodes(old);
  return whole;
}

bool TData2003::LoadNumberArrays(int) { return false; }

// ---- Item records -------------------------------------------------------------------------------

// A record without a property block reads as its record alone.
bool TData2003::ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) {
  ClearArticleIndex(index);
  ClearTitles(titles);
  auto fail = [&] {
    ClearArticleIndex(index);
    ClearTitles(titles);
    return false;
  };
  if (!ReadRecord(asArticle, n)) return false;
  TRecordReader record{CurrentRecord(asArticle)};
  VisitArticleRecord2003(record, index);
  if (!OpenVolume(asArticle)) return fail();
  const TBlockEntry property = RecordEntry(asArticle, article2003::kProperty);
  if (property.Offset <= 0) return true;
  TBufferStream block;
  if (!ReadVolumeBlock(asArticle, property, block)) return fail();
  TPropertyReader properties{block, [&] { return ReadTitles(block, titles); }, kWithoutAreas};
  VisitArticleProperties2003(properties, index);
  if (!properties.Ok) return fail();
  index.FenLei = MapGroupTags(index.FenLei);
  return true;
}

uint8_t TData2003::PictureFormatCode() const {
  return FormatCodeOfType(U8At(CurrentRecord(asPicture), picture2003::kType));
}

// A picture has no values of its own besides its authors: it takes the rest from its article. Its
// size is that of the picture its data holds.
bool TData2003::ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                                 TSectionList* caption) {
  ClearPictureIndex(index);
  ClearTitles(titles);
  if (caption) ClearSectionList(*caption);
  auto fail = [&] {
    ClearPictureIndex(index);
    if (caption) ClearSectionList(*caption);
    return false;
  };
  namespace at = picture2003;
  if (!ReadRecord(asPicture, n)) return false;
  const auto& r = CurrentRecord(asPicture);
  index.FormatCode = PictureFormatCode();
  const uint32_t authors = U32(I32At(r, at::kAuthorCount));
  const uint32_t captionItems = U32(I32At(r, at::kCaptionCount));
  const TBlockEntry property = RecordEntry(asPicture, at::kProperty);
  const TBlockEntry data = RecordEntry(asPicture, at::kData);
  index.RelatedArticle = I32At(r, at::kArticle);

  TArticleIndex owner;
  if (index.RelatedArticle >= 0 && LoadArticleFields(index.RelatedArticle, &owner, nullptr)) {
    index.TiaoHao = owner.TiaoHao;
    index.FenLei = owner.FenLei;
    index.DiQu = owner.DiQu;
    index.RiQi = owner.RiQi;
    index.FaBu = owner.FaBu;
    index.ShiShi = owner.ShiShi;
    index.QiHao = owner.QiHao;
    index.ZQiHao = owner.ZQiHao;
    index.LanMu = owner.LanMu;
    index.BanMing = owner.BanMing;
    index.ZhuanTi = owner.ZhuanTi;
    index.ZhuanKan = owner.ZhuanKan;
    index.BianJi = owner.BianJi;
    index.LaiYuan = owner.LaiYuan;
    index.BanHao = owner.BanHao;
    index.RelatedFormats = owner.RelatedFormats;
    index.RelatedTables = owner.RelatedTables;
    index.RelatedPictures = owner.RelatedPictures;
    index.RenWu = owner.RenWu;
    index.JiGou = owner.JiGou;
  }
  if (property.Offset > 0) {
    TBufferStream block;
    if (!ReadVolumeBlock(asPicture, property, block) ||
        !ReadAnnounced(block, authors, index.ZuoZhe))
      return fail();
    if (caption && !ReadCaption(asPicture, n, block, *caption,
                                static_cast<int32_t>(std::min<uint32_t>(captionItems, INT32_MAX))))
      return fail();
  }
  // The caption may show other pictures: ReadBlockBytes reads record n again when it must. The
  // size is the stored picture's own: a picture whose data cannot be read has no size to give, and
  // is refused as a table whose data cannot be read is.
  if (index.FormatCode < 7 && data.Offset > 0) {
    TByteList bytes;
    if (!ReadBlockBytes(asPicture, n, at::kData, bytes)) return fail();
    const QSize size = PictureSize(bytes, index.FormatCode);
    index.Width = size.width();
    index.Height = size.height();
  }
  return true;
}

bool TData2003::StoredTableSize(int32_t n, double& width, double& height) {
  TByteList data;
  if (!GetTableData(n, data) || data.size() <= kStoredTableHead) return false;
  width = F64At(data, 1);
  height = F64At(data, 9);
  return true;
}

// A table is a picture of a table type: it takes the picture's values, and its size from the head
// of its stored table.
bool TData2003::ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                               TSectionList* caption) {
  ClearTableIndex(index);
  ClearTitles(titles);
  TPictureIndex picture;
  double width = 0, height = 0;
  if (!ReadPictureIndex(n, picture, titles, caption) || picture.FormatCode != kTableCode ||
      !StoredTableSize(n, width, height)) {
    if (caption) ClearSectionList(*caption);
    return false;
  }
  index.FenLei = picture.FenLei;
  index.DiQu = picture.DiQu;
  index.TiaoHao = picture.TiaoHao;
  index.RiQi = picture.RiQi;
  index.FaBu = picture.FaBu;
  index.ShiShi = picture.ShiShi;
  index.QiHao = picture.QiHao;
  index.ZQiHao = picture.ZQiHao;
  index.ZiShu = picture.ZiShu;
  index.RelatedArticle = picture.RelatedArticle;
  index.RelatedAdvert = picture.RelatedAdvert;
  index.LanMu = picture.LanMu;
  index.BanMing = picture.BanMing;
  index.ZhuanTi = picture.ZhuanTi;
  index.ZhuanKan = picture.ZhuanKan;
  index.BianJi = picture.BianJi;
  index.LaiYuan = picture.LaiYuan;
  index.BanHao = picture.BanHao;
  index.RelatedPictures = picture.RelatedPictures;
  index.RelatedTables = picture.RelatedTables;
  index.RelatedFormats = picture.RelatedFormats;
  index.ZuoZhe = picture.ZuoZhe;
  index.RenWu = picture.RenWu;
  index.JiGou = picture.JiGou;
  index.Width = width * kTableUnitsPerStoredUnit;
  index.Height = height * kTableUnitsPerStoredUnit;
  return true;
}

bool TData2003::ReadAdvertIndex(int32_t, TAdvertIndex& index, TTitleSections& titles) {
  ClearAdvertIndex(index);
  ClearTitles(titles);
  return false;
}

// The page number is the page's one 版号 value; a page that lists no articles gets those of its
// date that name it (see ArticlesOnPage).
bool TData2003::ReadFormatIndex(int32_t n, TFormatIndex& index) {
  ClearFormatIndex(index);
  auto fail = [&] {
    ClearFormatIndex(index);
    return false;
  };
  namespace at = format2003;
  if (!ReadRecord(asFormat, n)) return false;
  const auto& r = CurrentRecord(asFormat);
  TRecordReader record{r};
  VisitFormatRecord2003(record, index);
  const uint32_t page = U32(I32At(r, at::kPageNumber));
  index.BanHao.push_back(static_cast<int32_t>(page));
  index.PictureFormat = FormatCodeOfType(U8At(r, at::kType));
  const uint32_t articles = U32(I32At(r, at::kArticleCount));
  if (!OpenVolume(asFormat)) return fail();
  const TBlockEntry property = RecordEntry(asFormat, at::kProperty);
  if (property.Offset > 0) {
    TBufferStream block;
    if (!ReadVolumeBlock(asFormat, property, block) ||
        !ReadAnnounced(block, articles, index.RelatedArticles) ||
        (block.Remaining() > 0 && !block.ReadString(index.Name)))
      return fail();
    index.Name = MapGroupTags(index.Name);
  }
  constexpr uint16_t kArticleFiles = 0x0003;  // the article index and content files
  if (articles == 0 && (FileMask & kArticleFiles) == kArticleFiles)
    index.RelatedArticles = ArticlesOnPage(index.RiQi, page);
  return true;
}

// Every article is read once, in order, stopping at the first that cannot be read.
TIntegerList TData2003::ArticlesOnPage(TPackedDate date, uint32_t page) {
  if (!pagesIndexed_) {
    pagesIndexed_ = true;
    const int32_t count = GetRecordCount(asArticle);
    TArticleIndex article;
    for (int32_t a = 0; a < count && LoadArticleFields(a, &article, nullptr); ++a) {
      for (int32_t value : article.BanHao) {
        TIntegerList& list = pageArticles_[{article.RiQi, U32(value) >> 24}];
        if (list.empty() || list.back() != a) list.push_back(a);
      }
    }
  }
  const auto found = pageArticles_.find({date, page});
  return found == pageArticles_.end() ? TIntegerList{} : found->second;
}

// ---- Contents -----------------------------------------------------------------------------------

// Section item: u8 type, u8 style, then by type: 0 a paragraph, 1 a sub-title paragraph, 2 a text
// table, 3 an i32 picture number (a stored table becomes a ruled table; one whose data cannot be
// read cannot be drawn, and is an entry without record), 4 a catalogue heading's paragraph.
// Paragraphs give their width and height as i32.
bool TData2003::ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept,
                                TSectionSource& source) {
  kept = true;
  uint8_t type = 0;
  if (!stream.ReadU8(type) || !stream.ReadU8(item.Style)) return false;
  switch (type) {
    case 0:
    case 1: {
      item.Kind = type == 0 ? skParagraph : skSubtitle;
      auto paragraph = std::make_unique<TParagraphSection>();
      if (!ReadParagraph(stream, *paragraph)) return false;
      item.Section = std::move(paragraph);
      return true;
    }
    case 2: {
      item.Kind = skTextTable;
      auto table = std::make_unique<TTextTableSection>();
      if (!ReadTextTable(stream, *table)) return false;
      item.Section = std::move(table);
      return true;
    }
    case 3: {
      int32_t number = 0;
      if (!stream.ReadI32(number)) return false;
      TPictureIndex index;
      TTitleSections titles;
      TSectionList caption;
      double width = 0, height = 0;
      if (!ReadPictureIndex(number, index, titles, &caption) ||
          (index.FormatCode == kTableCode && !StoredTableSize(number, width, height))) {
        item.Kind = skMissing;
        ClearSectionList(caption);
      } else if (index.FormatCode == kTableCode) {
        // Drawn at the size its own head gives, in table units.
        item.Kind = skLineTable;
        auto table = std::make_unique<TLineTableSection>();
        table->TableNo = number;
        table->TableWidth = width;
        table->TableHeight = height;
        table->Scale = 9.0f;
        table->Cells = std::move(caption);
        item.Section = std::move(table);
      } else {
        item.Kind = skPicture;
        auto picture = std::make_unique<TPictureSection>();
        picture->PictureNo = number;
        picture->StoredWidth = index.Width;
        picture->StoredHeight = index.Height;
        picture->Caption = std::move(caption);
        item.Section = std::move(picture);
      }
      return true;
    }
    case 4: {
      item.Kind = skCatalog;
      auto heading = std::make_unique<TCatalogSection>();
      if (!ReadParagraph(stream, heading->Paragraph)) return false;
      heading->Top = -1;
      item.Section = std::move(heading);
      AddHeading(source, item);
      return true;
    }
    default:
      item.Kind = skMissing;
      return true;
  }
}

// The record gives the number of items of the prologue, the body and the epilogue; the content
// block holds them one after another.
bool TData2003::LoadArticleContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) {
  for (auto& list : sections) ClearSectionList(list);
  if (catalogue) FreeTreeNodes(*catalogue);
  auto fail = [&] {
    for (auto& list : sections) ClearSectionList(list);
    if (catalogue) FreeTreeNodes(*catalogue);
    return false;
  };
  if (!ReadRecord(asArticle, n)) return false;
  const TBlockEntry content = RecordEntry(asArticle, article2003::kContent);
  TBufferStream block;
  if (content.Offset < 0 || !ReadVolumeBlock(asArticle, content, block)) return fail();
  std::array<int32_t, 3> counts{};
  for (size_t i = 0; i < counts.size(); ++i)
    counts[i] = I32At(CurrentRecord(asArticle), article2003::kSectionCounts + 4 * static_cast<int>(i));
  TSectionSource source;
  source.Kind = asArticle;
  source.Record = n;
  source.Catalogue = catalogue;
  for (size_t i = 0; i < sections.size(); ++i)
    if (counts[i] > 0 && !ReadSectionList(block, counts[i], sections[i], source)) return fail();
  return true;
}

bool TData2003::LoadAdvertContent(int32_t, TContentSections& sections, TIndexTreeNode** catalogue) {
  for (auto& list : sections) ClearSectionList(list);
  if (catalogue) FreeTreeNodes(*catalogue);
  return false;
}

// ---- Pictures, tables and thumbnails ------------------------------------------------------------

bool TData2003::GetTableData(int32_t n, TByteList& data) {
  data.clear();
  return ReadRecord(asPicture, n) && PictureFormatCode() == kTableCode &&
         ReadBlockBytes(asPicture, n, picture2003::kData, data);
}

bool TData2003::GetPictureData(int32_t n, TByteList& data) {
  return ReadBlockBytes(asPicture, n, picture2003::kData, data);
}

bool TData2003::GetPictureImage(int32_t n, QImage& graphic) {
  graphic = QImage();
  return ReadRecord(asPicture, n) &&
         ReadBlockGraphic(asPicture, n, picture2003::kData, PictureFormatCode(), graphic);
}

// Only page images have thumbnails. The page file's type does not tell the thumbnail's (a PDF
// page has a bitmap or JPEG thumbnail): the picture is taken for what its bytes hold.
bool TData2003::GetThumbnail(TArticleState kind, int32_t n, QImage& graphic) {
  graphic = QImage();
  return kind == asFormat && ReadBlockPicture(kind, n, format2003::kThumbnail, graphic);
}

bool TData2003::GetThumbnailData(TArticleState kind, int32_t n, TByteList& data) {
  data.clear();
  return kind == asFormat && ReadBlockBytes(kind, n, format2003::kThumbnail, data);
}

// ---- Dictionaries -------------------------------------------------------------------------------

bool TData2003::PostingFieldAccepted(int item, uint8_t field) const {
  if (item == FullTextItem) return field >= kFirstContentField && field <= kLastContentField;
  if (item == gyBiaoTi) return field >= kFirstTitleField && field <= kLastTitleField;
  return false;
}
