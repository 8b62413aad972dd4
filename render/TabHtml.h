#pragma once
// Stored tables (render/TableBlock.h) as HTML, and their cell texts one at a time.
//
// TableToHtml keeps the structure and the texts of a table but no geometry beyond widths: nested
// HTML tables whose cells carry the classes "YXTableInner" (in a table) and "YXTableOuter" (text
// outside the table), search hits in "Match" labels; the page's style sheet defines the classes.
// NextTableCellText feeds the data-group writer's dictionaries and length totals.

#include "render/TableCellHits.h"

#include <cstdint>
#include <span>
#include <string>

// The table as an HTML fragment, every element on a line of its own (CRLF, then blanks) at indent
// `indent` and deeper; empty for a block whose form is not 1, 2 or 0xFF. Cell texts are escaped
// for HTML; with `hits` the hits in each text are enclosed in labels as TSystemParam.HighlightStyle
// asks. Rule colour: TSystemParam.TableLineColor.
void TableToHtml(const TCellHitFinder& hits, std::span<const uint8_t> block, int32_t indent,
                 std::string& html);

// A markup-form table as shown on its own page: the stored markup without its own table tag,
// every cell's left and top border off, inside a bordered table of the rule colour aligned by
// `alignment` (0 right, 1 centre, 2 left; above 2 centre). Empty for a block shorter than its head.
void LineTableToHtml(std::span<const uint8_t> block, int32_t indent, uint8_t alignment,
                     std::string& text);
// The same for table item `tableNo` of the calling thread's current data group; empty when it
// cannot be read.
void LineTableToHtml(int32_t tableNo, int32_t indent, uint8_t alignment, std::string& text);

// The next text of the block at or after the 0-based `position` (16 or less counts as 17), and
// `position` just behind it. Empty only at the end of the block, so callers loop until the first
// empty text. Markup form: the bytes from one tag's ">" up to the next "<" (">" alone between two
// adjacent tags). Record forms: the next non-empty text record.
void NextTableCellText(std::span<const uint8_t> block, int32_t& position, std::string& text);
