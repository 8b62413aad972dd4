/*
 * Lends the stored-table drawing to the data readers through the TableThumbnailPainter pointer: a
 * reader asks the painter for a table's size and then has it draw into a bitmap.
 */
#include "render/TableThumbnail.h"

#include "dataaccess/DataServer.h"
#include "render/Canvas.h"
#include "render/TabDraw.h"
#include "render/TableBlock.h"

namespace {

class TStoredTablePainter : public TTablePainter {
 public:
  // Returns false without touching width and height when the head cannot be read or its form is
  // not a record form.
  bool TableSize(std::span<const uint8_t> block, double& width, double& height) const override {
    const auto head = ReadTableHead(block);
    if (!head || !IsRecordForm(head->Form)) return false;
    width = head->Width;
    height = head->Height;
    return true;
  }

  int32_t DrawTable(QImage& bitmap, QPoint origin, double pixelsPerUnit,
                    std::span<const uint8_t> block) const override {
    TImageCanvas canvas(bitmap);
    // The leading :: reaches the free function; the plain name would find this method and its
    // other parameter list.
    return ::DrawTable(canvas, origin, pixelsPerUnit, TCellHitFinder(), block, nullptr);
  }
};

}  // namespace

void InstallTableThumbnailPainter() {
  // The painter is static because the pointer keeps its address after this function returns; a
  // second call stores the same address again.
  static const TStoredTablePainter painter;
  TableThumbnailPainter = &painter;
}
