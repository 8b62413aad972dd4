/*
 * Scans the text for the nearest position where the needle fits, in one direction from the
 * selection. SearchTextBuffer folds both strings if case is ignored and gives them to a scanner,
 * which skips to word starts and compares there. Positions are 1-based throughout, so 0 can mean
 * no match.
 */
#include "search/TextFind.h"

namespace {

bool IsWordCharacter(QChar c) {
  const ushort u = c.unicode();
  return u < 128 && ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'));
}

// ASCII folding only: the letters of double-byte characters keep their case, as the GBK text did.
QString FoldAscii(const QString& text) {
  // Folding replaces characters one for one, so a position found in the folded text also holds in
  // the original.
  QString folded = text;
  for (QChar& c : folded)
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
  return folded;
}

// Holds references only: both strings must outlive the scanner, as the locals in SearchTextBuffer
// do.
class TScanner {
 public:
  TScanner(const QString& text, const QString& find) : text_(text), find_(find) {}

  bool Word(int position) const { return position >= 1 && position <= text_.size() && IsWordCharacter(text_[position - 1]); }
  bool Separator(int position) const {
    return position >= 1 && position <= text_.size() && !IsWordCharacter(text_[position - 1]);
  }

  // Forwards: the rest of a word the position lies inside, then the separators after it.
  int SkipForward(int position) const {
    // Looking at the character before tells a word's inside from its start; a position already at
    // a word start stays put.
    if (Word(position - 1))
      while (Word(position)) ++position;
    while (Separator(position)) ++position;
    return position;
  }
  // Backwards: separators, then the word before them, to its first character.
  int SkipBackward(int position) const {
    while (Separator(position)) --position;
    while (Word(position - 1)) --position;
    return position;
  }

  bool MatchesAt(int position, bool wholeWord) const {
    if (position < 1 || position + find_.size() - 1 > text_.size()) return false;
    if (QStringView(text_).mid(position - 1, find_.size()) != find_) return false;
    const int after = position + static_cast<int>(find_.size());
    return !wholeWord || after > text_.size() || Separator(after);
  }

 private:
  const QString& text_;
  const QString& find_;
};

}  // namespace

int SearchTextBuffer(const QString& text, int selectionStart, int selectionLength, const QString& find,
                     const TFindRequest& request) {
  if (find.isEmpty() || text.isEmpty()) return 0;
  const QString haystack = request.MatchCase ? text : FoldAscii(text);
  const QString needle = request.MatchCase ? find : FoldAscii(find);
  const TScanner scanner(haystack, needle);
  const int last = static_cast<int>(haystack.size() - needle.size()) + 1;
  if (request.Down) {
    // Whole word "cat" in "cat concat cat" from position 4: the scan tries 5, skips from 6 to 12
    // and matches there, the text's end closing the word.
    for (int position = selectionStart + selectionLength; position <= last; ++position) {
      if (request.WholeWord) position = scanner.SkipForward(position);
      if (position > last) break;
      if (scanner.MatchesAt(position, request.WholeWord)) return position;
    }
  } else {
    for (int position = std::min(selectionStart - static_cast<int>(needle.size()), last); position >= 1;
         --position) {
      if (request.WholeWord) position = scanner.SkipBackward(position);
      if (position < 1) break;
      if (scanner.MatchesAt(position, request.WholeWord)) return position;
    }
  }
  return 0;
}
