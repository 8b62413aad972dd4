#pragma once
// An item as plain text ("txt") and in the two record formats of the editions ("qpx", the 松岭月刊
// record, and "wvr", the 栖霞文苑 record), for saving the shown item or the checked rows of the list.
// Plain text is the summary block followed by the sections; a record is one "<REC>" block per item
// whose body is simple HTML with its pictures saved beside the output file. Everything is GBK with
// CRLF line ends, and every value passes through StripMarkup, so that no inline mark reaches the
// output.
//
// Pictures and tables are read through the calling thread's current data group.

#include "foundation/CountedLists.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureSettings.h"

#include <array>
#include <string>

// The summary block of an item of the kind: for every summary item of ListItems that the kind can
// show and that has values, its first value after its label (the caption and "：" with
// ShowItemNames, else nothing), then each further value on a line of its own indented by as many
// blanks as the label has bytes.
void SummaryToText(TArticleState kind, const TGaiYaoSections& values, std::string& text);

// The prologue, the body and the epilogue as plain text: paragraphs, sub-titles and catalogue
// headings indented by their section's paragraph indent (captions by the caption indent), text
// tables cell by cell padded to their columns, the captions of pictures, tables and page-image
// regions. With placeholders, pictures, ruled tables and regions are named by a line of their own.
void SectionsToText(const TContentSections& sections, bool placeholders, std::string& text);
// The same for lists that may be kept elsewhere; a null list is an empty one.
void SectionsToText(const std::array<const TSectionList*, SectionCount>& sections, bool placeholders,
                    std::string& text);

// SectionsToHtml's section index for caption items.
inline constexpr int kCaptionSection = 3;

// One section list (section 0, 1, 2 or kCaptionSection) as an HTML fragment, one entry per line.
// Pictures and ruled tables are saved into `folder` (the output file's folder, with a trailing
// separator) and named there by their full path with "\" separators, as the record format has it.
// With emphasis, prologue paragraphs are set in blue and paragraphs of style 5 elsewhere in red.
void SectionsToHtml(const TSectionList& list, const std::string& folder, int section, std::string& text,
                    bool emphasis);

// The values of summary item `row` joined with the separator; empty when it has none.
std::string JoinRowValues(int row, const std::string& separator, const TGaiYaoSections& values);

// Appends the 松岭月刊 record of one item, with the body when sections are given.
bool WriteRecBlock(const TGaiYaoSections& values, const TContentSections* sections, const std::string& folder,
                   TTextStrList& lines);

// Appends the 栖霞文苑 record of one item, with the three sections when they are given.
bool WriteRecBlockExtended(const TGaiYaoSections& values, const TContentSections* sections,
                           const std::string& folder, TTextStrList& lines);
