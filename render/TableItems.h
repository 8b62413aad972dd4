#pragma once
// Tables in the text. Ruled tables are the group's stored tables, drawn with their rules by the
// stored-table painter (TabDraw.h) at a scale from LineTableScale or fitted to the width; a table
// stored as HTML without units is laid out and painted by a text document in a box one view high.
// Text tables are cells of marked-up paragraphs without rules, their columns in character units.
//
// Every routine moves the point (or the running total) by the same amount whether the table can be
// drawn or not, so that the layout holds while parts of an item are drawn and others are not.
//
// Settings read: LineTableScale, TextTableScale (negative: natural size, shrunk to fit),
// PictureFrame, PackLineTable, the text-table, paragraph and sub-title fonts.

#include "foundation/StructureRecords.h"
#include "render/DrawText.h"

#include <QPoint>

#include <cstdint>
#include <vector>

// ---- Ruled tables -------------------------------------------------------------------------------

// The gaps above and below a ruled table: LineGap, except between two ruled tables when
// PackLineTable is on.
int LineTableGapBefore(const TDrawContext& context, bool previousIsTable);
int LineTableGapAfter(const TDrawContext& context, bool nextIsTable);

// Sets Scale, Width and Height (frame included). A table stored as HTML is Width wide and viewHeight
// high. With hit lines and a running total, a table the group has data for is drawn on the pass's
// scratch canvas for the height it takes and the document Y of its lines with hits. The running
// total grows to Width and by Height and both gaps.
void MeasureLineTable(TDrawContext& context, int width, int viewHeight, TLineTableSection& table, bool previousIsTable,
                      bool nextIsTable, TIntegerList* hitLines, QPoint* total);

// Draws the table as laid out, aligned by the style (0 right, 1 centre, others left), with the
// search hits of its cells; point.Y moves by Height and both gaps.
void DrawLineTable(TDrawContext& context, TCanvas& canvas, int width, const TLineTableSection& table, uint8_t style,
                   bool previousIsTable, bool nextIsTable, QPoint& point);

// ---- Text tables --------------------------------------------------------------------------------

// The Style byte of a text table: 0 or 1 in the text-table font at its natural width, 2 half and 3
// the whole width in the paragraph font, plus kBoxedTextTable for a table in a box.
inline constexpr uint8_t kBoxedTextTable = 0x80;

// The table's natural width in character units: every column's rounded width + 2, less 1, made
// even.
int TextTableUnits(const TTextTableSection& table);

// Column widths in pixels for `target` units of a table `natural` units wide: each column takes its
// rounded width + 2 units; to shrink, the columns are scaled towards the target in passes, and a
// column that would come out narrower than 11 units keeps its own width + 2 (at most 10) and leaves
// the others the rest; to grow, the last column takes the surplus. pixelsPerUnit turns the units
// into pixels.
std::vector<int> FitTableColumns(const TTextTableSection& table, int natural, int target, double pixelsPerUnit);

// Lays the table out in the width: its caption in the first-level sub-title font, its rows, the box
// when it has one and the gap below it. size gets its extent; the running total grows by it, and the
// document Y of every line with a hit joins hitLines. group: 0 prologue, 1 body, 2 epilogue.
void MeasureTextTable(TDrawContext& context, int width, const TTextTableSection& table, int group, bool inCaption,
                      uint8_t style, TIntegerList* hitLines, QPoint* total, QPoint& size);

// Draws the table at point as laid out; links in its cells add zones to focus. point.Y moves by
// the laid-out height, point.X is unchanged.
void DrawTextTable(TDrawContext& context, TCanvas& canvas, int width, const TTextTableSection& table, bool inCaption,
                   int group, uint8_t style, TFocusList* focus, QPoint& point);
