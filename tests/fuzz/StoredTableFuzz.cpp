// Feeds arbitrary bytes as a stored table block to every reader of it: the cell-text walk, the HTML
// writer, the line-table page, drawing on a canvas that paints nothing (at a scale taken from the
// input) and, for tables of a drawable size, drawing into a bitmap. Hits come from a finder that
// also returns ranges outside the text.
#include "foundation/StructureSettings.h"
#include "render/Canvas.h"
#include "render/TabDraw.h"
#include "render/TabHtml.h"
#include "render/TableBlock.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

// Fixed metrics, nothing painted: drawing is exercised at the speed of the walk.
class TNullCanvas : public TCanvas {
public:
  int PixelsPerInch() const override { return 96; }
  int TextWidth(std::string_view text) override { return int(text.size()) * (std::abs(FontHeight()) / 2); }
  int TextHeight(std::string_view) override { return std::abs(FontHeight()); }

protected:
  void PaintText(int, int, std::string_view) override {}
  void PaintLine(QPoint, QPoint) override {}
  void PaintRectangle(int, int, int, int) override {}
  void PaintFill(int, int, int, int, const QColor&) override {}
  void PaintPixel(int, int, const QColor&) override {}
  void PaintImage(int, int, int, int, const QImage&) override {}
};

TPointList Hits(const std::string& text) {
  const int32_t n = int32_t(text.size());
  return {{1, 1, n}, {0, n, 5}, {1, -3, 2}, {0, 2, 0}};
}

void CellTexts(std::span<const uint8_t> block) {
  int32_t position = 0;
  std::string text;
  for (size_t guard = 0; guard <= block.size() + 1; ++guard) {
    const int32_t before = position;
    NextTableCellText(block, position, text);
    if (text.empty()) return;
    if (position <= before || size_t(position) > block.size()) __builtin_trap();
  }
  __builtin_trap();  // the walk must end
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: tearing the application down in the exit handlers crashes inside Qt.
  new QGuiApplication(*argc, *argv);
  SetDefaultSystemParam(SystemParam);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> block(data, size);
  CellTexts(block);

  std::string html;
  TableToHtml(Hits, block, 4, html);
  LineTableToHtml(block, 2, size > 17 ? data[17] : 0, html);

  const double scales[] = {9, 1, 0.37, 0, -2, 1e9};
  TNullCanvas canvas;
  TIntegerList lines;
  const int32_t height =
      DrawTable(canvas, {8, 8}, scales[size > 18 ? data[18] % 6 : 0], Hits, block, &lines);
  const auto head = ReadTableHead(block);
  if ((!head || !IsRecordForm(head->Form)) && height != -1) __builtin_trap();

  if (head && head->Width < 60 && head->Height < 60) {
    QImage bitmap;
    if (DrawTableToBitmap(bitmap, Hits, block, &lines) && bitmap.isNull()) __builtin_trap();
  }
  return 0;
}
