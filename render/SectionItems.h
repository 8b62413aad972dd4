#pragma once
// The renderer's top level for an item's content: the prologue, body and epilogue with every
// section item by its kind, then the extra item (the viewer's table of the previous and next item),
// laid out in one pass and drawn in another, with the hot zones that the viewer hit-tests.
//
// One rule holds between the passes: drawing moves the point by exactly what the layout gave each
// item (the item's Height is its whole advance, gaps and caption included). An item outside the
// visible band is not drawn and moves the point by its Height, so that the items below it, their
// zones and the lines with hits stay where the layout put them whatever part is drawn.
//
// Kinds (TSectionItem.Kind) and their Style byte:
//   0 paragraph       0 right, 1 centred, 2 left, 3 or more left with the paragraph indent
//   1 sub-title       the sub-title style 0 to 5 (its font, indent and gaps)
//   2 text table      see TableItems.h
//   3 picture         see PictureDraw.h; its caption items follow it
//   4 ruled table     0 right, 1 centre, others left; its caption items follow it
//   5 heading         the catalogue level 0 to 3; its document Y is kept for the catalogue
//   6 blank lines     the number of lines in the paragraph font
//   8 page region     its text, or its page when it has one and FormatTextFirst does not ask for
//                     the text; then its own items
//   7, 9              nothing
// Items inside the caption of a picture, a ruled table or a page region take the caption variants
// of the fonts.

#include "foundation/StructureRecords.h"
#include "foundation/StructureSettings.h"
#include "render/DrawText.h"
#include "render/Focus.h"

#include <QPoint>

#include <array>

// The prologue, body and epilogue as the passes take them: the lists of an item the viewer owns, or
// a body that a caller keeps (a note, a help topic) with no prologue or epilogue. A null list is
// an empty one.
using TContentLists = std::array<TSectionList*, SectionCount>;
TContentLists ContentLists(TContentSections& sections);

// Lays out every item of the three lists in order and the extra item (when it has a record) last,
// as an item of the body without neighbours: writes every item's Width and Height and each record's
// laid-out size, gives each heading its document Y, and appends to hitLines the document Y of
// every line holding a search hit. After a list that holds an item the total grows by
// 5 x ParagraphGap. viewHeight is the height a table without units or a page region takes.
void MeasureContentSections(TDrawContext& context, int width, int viewHeight, TContentSections& sections,
                            TSectionItem* extra, TIntegerList* hitLines, QPoint* total);
void MeasureContentSections(TDrawContext& context, int width, int viewHeight, const TContentLists& sections,
                            TSectionItem* extra, TIntegerList* hitLines, QPoint* total);

// Draws the three lists and the extra item as laid out, from point, with the canvas brush style
// set to `brush` first. Only the items inside the band from 0 to clipHeight (clipHeight <= 0: no
// limit) are drawn, unless the pass is on paper. Pictures and ruled tables add a kind-1 zone each,
// drawn or not; links add kind-2 zones; every zone of the extra item turns kind 4. The selected text
// gets a line break after every item, never two in a row.
void DrawContentSections(TDrawContext& context, TCanvas& canvas, int width, int clipHeight, TBrushStyle brush,
                         const TContentSections& sections, const TSectionItem* extra, TFocusList* focus, QPoint& point);
void DrawContentSections(TDrawContext& context, TCanvas& canvas, int width, int clipHeight, TBrushStyle brush,
                         const TContentLists& sections, const TSectionItem* extra, TFocusList* focus, QPoint& point);
