#pragma once
// Drawing stored tables (render/TableBlock.h): on any canvas at a given scale, and into a bitmap at
// 9 pixels per table unit (thumbnails, the picture viewer, table images of HTML pages).
//
// Settings read (TSystemParam): TableLineWidth and TableLineColor for the rules, InTableFont and
// OutTableFont for texts in and outside the table, HighlightStyle with MatchFontColor and
// MatchBackColor for search hits, and for bitmaps FillWithPicture, BackPicture and BackColor.

#include "foundation/CountedLists.h"
#include "render/TableCellHits.h"

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <span>

class TCanvas;

// Draws the table with its top-left at `origin`, `pixelsPerUnit` pixels per table unit, and returns
// the drawn height in pixels; -1, drawing nothing, when the block is not of form 1 or 2. With
// `hits`, the hits in each cell text are drawn in the match colours; with `hitLines`, the Y of
// every text line holding a drawn hit is appended (unless the last entry is already that Y or
// more). Leaves the canvas's pen, brush and font as the drawing left them.
int32_t DrawTable(TCanvas& canvas, QPoint origin, double pixelsPerUnit, const TCellHitFinder& hits,
                  std::span<const uint8_t> block, TIntegerList* hitLines);

// Draws the table into a new bitmap at 9 pixels per unit with a 4-pixel border on the viewer's
// background (picture tiles or colour); the bitmap is as high as the drawing + 8. False, and the
// bitmap null, for an empty block, the markup form, a table too small to draw (width or height
// below about 1.2 units) or too large for a bitmap.
bool DrawTableToBitmap(QImage& bitmap, const TCellHitFinder& hits, std::span<const uint8_t> block,
                       TIntegerList* hitLines);
