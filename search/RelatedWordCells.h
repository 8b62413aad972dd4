#pragma once
// The cells of the related-word editor: a cell lists words separated by ";" or the full-width
// "；" and is written back joined by ";"; a row becomes a related-word group when it has a source
// word and at least one related or excluded word.

#include "foundation/ParamFiles.h"

#include <string>

// The words of a cell, in order; empty pieces are dropped.
TTextStrList SplitWordList(const std::string& cell);
std::string JoinWordList(const TTextStrList& words);

// One row of the editor's grid (GBK texts as typed).
struct TRelatedWordRow {
  std::string Source, Related, Excluded;
};

enum class TRelatedRowFault { None, NoSource, NoWords };
TRelatedRowFault CheckRelatedWordRow(const TRelatedWordRow& row);
// The message that reports a fault (GBK); empty for None.
std::string RelatedRowFaultText(TRelatedRowFault fault);

TRelatedWord RelatedWordOfRow(const TRelatedWordRow& row);
TRelatedWordRow RowOfRelatedWord(const TRelatedWord& word);
