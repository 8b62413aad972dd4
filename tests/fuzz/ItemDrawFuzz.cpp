// Damaged items from a data group laid out and drawn as the viewer does: an article body, a
// picture, a stored table and a page image with its page file, all from the input, read through the
// 2005 reader and measured and drawn with every kind of section item. Nothing may crash or hang,
// and drawing must end where the layout ended, for the whole item and for a band of it.
//
// Input: u16 flags, then four u16 lengths and the four pieces: the article's body block (three
// section lists), the picture's bytes, the stored table block, the page image's bytes (also the
// page file of a region).

#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "render/Canvas.h"
#include "render/SectionItems.h"
#include "render/SummaryBlock.h"
#include "render/TableItems.h"
#include "support/Group2005Fixture.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace fixtures;

// Every text 8 pixels a byte at 16 pixels high, whatever the font.
class TFixedCanvas : public TCanvas {
 public:
  TFixedCanvas() { SetFontHeight(-16); }
  int PixelsPerInch() const override { return 96; }
  int TextWidth(std::string_view text) override { return static_cast<int>(text.size()) * (std::abs(FontHeight()) / 2); }
  int TextHeight(std::string_view) override { return std::abs(FontHeight()); }

 protected:
  void PaintText(int, int, std::string_view) override {}
  void PaintLine(QPoint, QPoint) override {}
  void PaintRectangle(int, int, int, int) override {}
  void PaintFill(int, int, int, int, const QColor&) override {}
  void PaintPixel(int, int, const QColor&) override {}
  void PaintImage(int, int, int, int, const QImage&) override {}
};

TBytes& Entry(TBytes& bytes, const TEntry& entry) { return bytes.I32(entry.Offset).I32(entry.Size); }

struct TPieces {
  uint16_t Flags = 0;
  std::string_view Body, Picture, Table, Page;
};

bool Split(const uint8_t* data, size_t size, TPieces& pieces) {
  if (size < 10) return false;
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(data[at] | (data[at + 1] << 8)); };
  pieces.Flags = u16(0);
  std::string_view rest(reinterpret_cast<const char*>(data) + 10, size - 10);
  std::string_view* parts[] = {&pieces.Body, &pieces.Picture, &pieces.Table, &pieces.Page};
  for (int i = 0; i < 4; ++i) {
    const size_t length = std::min<size_t>(u16(2 + 2 * i), rest.size());
    *parts[i] = rest.substr(0, length);
    rest.remove_prefix(length);
  }
  return true;
}

// The golden group with the input's article 2, picture 1, table 1 and page image 1.
TGroup2005Builder GroupOf(const TPieces& pieces) {
  static const TGroup2005Builder golden = GoldenGroup2005(13);
  TGroup2005Builder g = golden;
  const TBlockForm form = pieces.Flags & 1 ? TBlockForm::Scrambled : TBlockForm::Compressed;
  const TEntry none{-1, 0};
  {
    const TEntry body = g.Volume(0, 0).AddBlock(pieces.Body, form);
    TBytes record;
    record.I32(0).U16(0).U16(1);
    Entry(Entry(record, none), body);
    record.I32(1).I32(1).I32(100).I32(-1);
    g.AddRecord(0, record);
  }
  {
    const TEntry data = g.Volume(1, 0).AddBlock(pieces.Picture, form);
    TBytes record;
    record.I32(0).U8(static_cast<uint8_t>((pieces.Flags >> 1) % 6)).U16(0).U16(1).U16(1);
    Entry(Entry(Entry(record, none), data), none);
    record.I32(4).I32(3).I32(-1).I32(12).I32(345).I32(0).I32(-1).I32(0).I32(7).I32(8);
    g.AddRecord(1, record);
  }
  {
    const TEntry data = g.Volume(2, 0).AddBlock(pieces.Table, form);
    TBytes record;
    record.I32(0).F64(12).F64(7).U8(2).U16(0).U16(1).U16(1);
    Entry(Entry(Entry(record, none), data), none);
    record.I32(12).I32(345).I32(30).I32(-1).I32(0).I32(9).I32(10);
    g.AddRecord(2, record);
  }
  {
    const TEntry picture = g.Volume(4, 0).AddBlock(pieces.Page, form);
    TBytes record;
    record.I32(0).U16(0).U8(static_cast<uint8_t>((pieces.Flags >> 4) % 6));
    Entry(record, none);
    record.I32(-1).I32(0);
    Entry(Entry(record, picture), none);
    record.I32(12).I32(345).I32(500).I32(-1).I32(2).I32(595).I32(842).I32(8).I32(10).I32(2).I32(3);
    g.AddRecord(4, record);
  }
  return g;
}

TSectionItem Item(TSectionKind kind, uint8_t style, TSectionRecord record) {
  TSectionItem item;
  item.Kind = kind;
  item.Style = style;
  item.Section = std::move(record);
  return item;
}

// The sections the input's items are shown with: the article's own, then a picture of every style,
// the table with and without units, the page's region and as many blank lines as the flags say.
void AddInputItems(const TPieces& pieces, TSectionList& body) {
  for (uint8_t style = 0; style < 8; ++style) {
    auto picture = std::make_unique<TPictureSection>();
    picture->PictureNo = style == 7 ? 1 : style % 2;
    picture->StoredWidth = static_cast<int32_t>(pieces.Flags) << (style * 2);
    picture->StoredHeight = (pieces.Flags >> 8) * (style + 1);
    body.push_back(Item(skPicture, style, std::move(picture)));
  }
  double width = 0, height = 0;
  if (pieces.Table.size() >= 17) {
    std::memcpy(&width, pieces.Table.data() + 1, 8);
    std::memcpy(&height, pieces.Table.data() + 9, 8);
  }
  for (const bool units : {true, false}) {
    auto table = std::make_unique<TLineTableSection>();
    table->TableNo = 1;
    table->TableWidth = units ? width : 0;
    table->TableHeight = units ? height : 0;
    body.push_back(Item(skLineTable, static_cast<uint8_t>(pieces.Flags >> 12), std::move(table)));
  }
  auto region = std::make_unique<TFormatSection>();
  region->FileName = "page.pdf";
  region->Region = {static_cast<int32_t>(pieces.Flags) * 1000, -7, 0, 0};
  body.push_back(Item(skFormat, 0, std::move(region)));
  body.push_back(Item(skBlankLines, 0, TBlankLines{static_cast<int32_t>(pieces.Flags & 0x3FFF) * 100000}));
}

void MeasureAndDraw(TContentSections& content, const TGaiYaoSections& summary, int width) {
  TFixedCanvas scratch;
  TDrawContext context(width % 3 == 0 ? -2.0f : 1.0f);
  context.SetScratch(&scratch);
  QPoint total(0, 0);
  TIntegerList hitLines;
  MeasureSummary(context, width, summary, asArticle, &hitLines, &total);
  MeasureContentSections(context, width, 300, content, nullptr, &hitLines, &total);
  for (const int offset : {0, total.y() / 2}) {
    TFixedCanvas canvas;
    TFocusList zones;
    QPoint point(0, -offset);
    DrawSummary(context, canvas, width, asArticle, TBrushStyle::Clear, summary, point);
    DrawContentSections(context, canvas, width, offset ? 200 : 0, TBrushStyle::Clear, content, nullptr, &zones, point);
    if (point.y() != total.y() - offset) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "ItemDrawFuzz";
  static char* argv[] = {name, nullptr};
  static const bool ready = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every input writes a whole group: in memory where the system offers a file system there.
    if (QFileInfo("/dev/shm").isDir()) qputenv("TMPDIR", "/dev/shm");
    static QGuiApplication app(argc, argv);
    InitializeSettings();
    return true;
  }();
  (void)ready;
  static const TScratchFolder folder, work;
  TPieces pieces;
  if (!Split(data, size, pieces)) return 0;
  SetDefaultSystemParam(SystemParam);
  SystemParam.WorkDir = work.Path();
  SystemParam.PictureFrame = pieces.Flags & 2;
  SystemParam.PackLineTable = pieces.Flags & 4;
  SystemParam.FormatTextFirst = pieces.Flags & 8;
  SystemParam.PictureScale = pieces.Flags & 16 ? -1.0f : 0.75f;
  SystemParam.LineTableScale = pieces.Flags & 32 ? -1.0f : 3.0f;
  SystemParam.TextTableScale = pieces.Flags & 64 ? -1.0f : 1.5f;
  GroupOf(pieces).WriteTo(folder);
  std::ofstream(work.Path() + "page.pdf", std::ios::binary | std::ios::trunc)
      .write(pieces.Page.data(), std::streamsize(pieces.Page.size()));

  TDataGroupInfo group;
  group.Header = TDataFileHeader{2005, 13, 200501, 1, kGoldenGroupId};
  group.Folder = folder.Path();
  group.FileMask = 0x8001;
  InstalledGroups.Items = {group};
  if (!SetCurrentGroup(kGoldenGroupId)) return 0;
  TDataServer* reader = CurrentDataServer();
  reader->Open(folder.Path());  // the files changed under the same group

  TContentSections content;
  reader->LoadArticleContent(2, content, nullptr);
  AddInputItems(pieces, content[1]);
  TGaiYaoSections summary;
  for (TSectionList& list : content)
    for (const TSectionItem& item : list)
      if (const auto* paragraph = item.Record<TParagraphSection>()) summary[12].push_back(*paragraph);
  for (const int width : {0, 97, 600}) MeasureAndDraw(content, summary, width);
  for (TSectionList& list : content) ClearSectionList(list);
  return 0;
}
