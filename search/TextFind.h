#pragma once
// Finding a text inside an edited text as the text editor's find and replace dialogs do: forwards
// from the end of the selection or backwards from its start, with or without case, optionally only
// as a whole word. Word characters are the ASCII letters and digits; every other character, the
// Chinese ones included, separates words.

#include <QString>

struct TFindRequest {
  bool Down = true;
  bool MatchCase = false;
  bool WholeWord = false;
};

// The 1-based position of the next match of `find` in `text` for a selection starting at
// `selectionStart` (1-based) and `selectionLength` long, or 0 when there is none. Forwards the scan
// runs from selectionStart + selectionLength up to the last position where `find` still fits;
// backwards from selectionStart - length(find) down to 1. A whole-word match starts a word and is
// followed by a separator or the end of the text.
int SearchTextBuffer(const QString& text, int selectionStart, int selectionLength, const QString& find,
                     const TFindRequest& request);
