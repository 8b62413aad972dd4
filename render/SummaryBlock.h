#pragma once
// The summary block at the head of an item: the summary items the settings list for the item's
// kind (ListItems), each with its name ("作者：") and its values, laid out in one pass and drawn in
// another. Values stand beside the name when the widest fits there, else under it; a value that
// starts on a wrapped name's last line stays beside it when at least two units of it fit.
//
// Settings read: ListItems, ItemFonts and ItemAligns of the kind (the values' font and alignment
// code), ItemNameFonts and ShowItemNames of the kind.

#include "foundation/StructureRecords.h"
#include "render/DrawText.h"

#include <QPoint>

// Lays out every summary item of the kind that the kind shows and that has a value, from the
// running total; the document Y of every value line with a hit joins hitLines. When anything was
// laid out the total grows by 4 x ParagraphGap more.
void MeasureSummary(TDrawContext& context, int width, const TGaiYaoSections& values, TArticleState kind,
                    TIntegerList* hitLines, QPoint* total);

// Draws them at point with the canvas brush style set to `brush`, as laid out; a name or value
// above the top of the canvas only moves the point (unless the pass is on paper). The selected
// text gets a line break after each item. point.X is unchanged.
void DrawSummary(TDrawContext& context, TCanvas& canvas, int width, TArticleState kind, TBrushStyle brush,
                 const TGaiYaoSections& values, QPoint& point);
