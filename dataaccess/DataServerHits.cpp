// Hit marking: where the conditions of a search occur in the texts of an item, as ranges of the
// paragraphs' hit lists that the renderers highlight. Search terms are matched with blanks as
// position wildcards, whole GBK characters only, and the case and width variants the search
// allows, so that what is highlighted agrees with what the full-text lookup found.
#include "dataaccess/DataServer.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint8_t kFullWidthRow = 0xA3;  // full-width letters, digits and signs
const std::string kFullWidthBlankText = "\xA1\xA1";
const std::string kFullWidthTilde = "\xA1\xAB";

uint8_t TermByte(const std::string& text, size_t i) { return static_cast<uint8_t>(text[i]); }

// Negated terms (与非, 或非, 异或非) take hits away instead of adding them.
bool IsNegatedOperator(uint8_t op) { return op >= 3 && op <= 5; }

// One occurrence of a term: added with the term's mark, which only the first occurrence carries,
// or, for a negated term, taking away the hits inside it.
void TermRange(uint8_t op, uint8_t& mark, int32_t start, int32_t length, TPointList& hits) {
  if (IsNegatedOperator(op)) {
    RemoveHitsInRange(start, length, hits);
    return;
  }
  AddHitRange(start, length, mark, hits);
  mark = 0;
}

// Every occurrence of what in text, one after another.
template <typename Visit>
void ForEachOccurrence(const std::string& what, const std::string& text, Visit visit) {
  if (what.empty()) return;
  for (int at = PosGBK(what, text, 1); at > 0; at = PosGBK(what, text, at + int(what.size())))
    visit(at);
}

std::string BlanksRemoved(std::string text) {
  std::erase(text, ' ');
  return text;
}

// Whether part stands at the 1-based position `at`, reached from `from` by whole characters.
bool OccursAt(const std::string& part, const std::string& text, int from, int at) {
  size_t i = static_cast<size_t>(std::max(from, 1) - 1);
  const size_t target = static_cast<size_t>(at - 1);
  while (i < target && i < text.size()) i += GbkCharLength(text, i);
  return i == target && i + part.size() <= text.size() && text.compare(i, part.size(), part) == 0;
}

}  // namespace

// ---- Terms --------------------------------------------------------------------------------------

void ParseWildcardTerm(const std::string& term, TWildcardContents& contents, const TDataServer* group) {
  contents.clear();
  std::string literal;
  int32_t gap = 0;
  auto part = [&](std::string text) {
    contents.push_back(TWildcardContent{std::move(text), gap, 0});
    gap = 0;
  };
  auto flush = [&] {
    if (!literal.empty()) part(std::exchange(literal, {}));
  };
  for (size_t i = 0; i < term.size();) {
    const uint8_t b = TermByte(term, i);
    if (b == ' ') {
      flush();
      gap += 1;
      ++i;
    } else if (b == kMarkGlyph && i + 1 < term.size() && TermByte(term, i + 1) == kMarkBoundary) {
      // A self-made character in query form: found by its bitmap among the group's characters,
      // and looked for in its stored form (full-width ones numbered after the half-width ones).
      flush();
      TMarkupScanner scanner(term, i);
      TMarkupEvent event;
      scanner.Next(event);
      bool fullWidth = false;
      const int n = group ? group->FindGlyphByBitmap(event.Bitmap, fullWidth) : -1;
      if (n >= 0) {
        const size_t number = static_cast<size_t>(n) + (fullWidth ? group->HalfGlyphs.size() : 0);
        part("\x01" + std::to_string(number) + "\x01");
      }
      i = static_cast<size_t>(std::max<int32_t>(event.End, static_cast<int32_t>(i) + 1));
    } else if (GbkCharLength(term, i) == 2) {
      const std::string character = term.substr(i, 2);
      if (character == kFullWidthBlankText) {
        flush();
        gap += 2;
      } else if (character == kFullWidthTilde || b == kFullWidthRow) {
        flush();
        part(character);
      } else {
        literal += character;  // Chinese characters and the symbols of the A1 row run together
      }
      i += 2;
    } else if (b >= 0x21 && b <= 0x7F) {
      flush();
      part(std::string(1, term[i]));
      ++i;
    } else {
      literal += term[i];
      ++i;
    }
  }
  flush();
}

void ParseWildcardTerm(const std::string& term, TWildcardContents& contents) {
  ParseWildcardTerm(term, contents, CurrentDataServer());
}

void GetTermVariants(const std::string& part, bool ignoreCase, bool ignoreWidth, TTextStrList& texts) {
  texts.assign(1, part);
  const bool fullWidth = part.size() == 2 && TermByte(part, 0) == kFullWidthRow;
  if (ignoreCase) {
    if (part.size() == 1) {
      const char c = part[0];
      if (IsAsciiLetter(c)) texts.push_back(std::string(1, char(c ^ 0x20)));
    } else if (fullWidth) {
      const uint8_t second = TermByte(part, 1);
      if (second >= 0xC1 && second <= 0xDA) texts.push_back(part.substr(0, 1) + char(second + 0x20));
      if (second >= 0xE1 && second <= 0xFA) texts.push_back(part.substr(0, 1) + char(second - 0x20));
    }
  }
  if (ignoreWidth) {
    const size_t cased = texts.size();
    for (size_t i = 0; i < cased; ++i) {
      const std::string t = texts[i];
      if (t.size() == 1 && TermByte(t, 0) < 0x80) {
        if (t == "~") texts.push_back(kFullWidthTilde);
        texts.push_back(std::string(1, char(kFullWidthRow)) + char(TermByte(t, 0) + 0x80));
      } else if (t == kFullWidthTilde) {
        texts.push_back("~");
      } else if (t.size() == 2 && TermByte(t, 0) == kFullWidthRow && TermByte(t, 1) >= 0xA1) {
        texts.push_back(std::string(1, char(TermByte(t, 1) - 0x80)));
      }
    }
  }
}

// The blanks in front of a term's first part carry no position: a term matches where its parts
// do, whatever stands before it.
int FindWildcardMatch(const std::string& text, TWildcardContents& contents, bool ignoreCase,
                      bool ignoreWidth, int from) {
  if (contents.empty()) return 0;
  std::vector<TTextStrList> variants(contents.size());
  for (size_t k = 0; k < contents.size(); ++k)
    GetTermVariants(contents[k].Text, ignoreCase, ignoreWidth, variants[k]);
  int start = std::max(from, 1);
  while (start <= static_cast<int>(text.size())) {
    // The first part: of its variants, the one whose match ends first.
    int first = 0, end = 0;
    for (const auto& v : variants[0]) {
      const int p = PosGBK(v, text, start);
      if (p > 0 && (end == 0 || p + int(v.size()) < end)) {
        first = p;
        end = p + int(v.size());
      }
    }
    if (first == 0) return 0;
    contents[0].End = end;
    size_t k = 1;
    for (; k < contents.size(); ++k) {
      const int previous = contents[k - 1].End;
      contents[k].End = 0;
      for (const auto& v : variants[k]) {
        if (OccursAt(v, text, previous, previous + contents[k].Gap)) {
          contents[k].End = previous + contents[k].Gap + int(v.size());
          break;
        }
      }
      if (contents[k].End == 0) break;
    }
    if (k == contents.size()) return first;
    // A part that occurs nowhere after its predecessor cannot match from any later start either.
    const int previous = contents[k - 1].End;
    if (std::none_of(variants[k].begin(), variants[k].end(),
                     [&](const std::string& v) { return PosGBK(v, text, previous) > 0; }))
      return 0;
    // Matches may overlap: the next try starts one character after this one.
    start = first + int(GbkCharLength(text, size_t(first - 1)));
  }
  return 0;
}

// ---- Hit lists ----------------------------------------------------------------------------------

void AddHitRange(int32_t start, int32_t length, uint8_t mark, TPointList& list) {
  const int64_t end = int64_t{start} + length;
  auto at = std::find_if(list.begin(), list.end(),
                         [&](const THitRange& r) { return int64_t{r.Start} + r.Length >= start; });
  if (at == list.end() || end < at->Start) {
    list.insert(at, THitRange{mark, start, length});
    return;
  }
  const int64_t newEnd = std::max(int64_t{at->Start} + at->Length, end);
  at->Start = std::min(at->Start, start);
  at->Length = static_cast<int32_t>(newEnd - at->Start);
  const auto next = at + 1;
  if (next != list.end() && int64_t{next->Start} + next->Length <= newEnd) list.erase(next);
}

void RemoveHitsInRange(int32_t start, int32_t length, TPointList& list) {
  const int64_t end = int64_t{start} + length;
  std::erase_if(list, [&](const THitRange& r) {
    return r.Start >= start && int64_t{r.Start} + r.Length <= end;
  });
}

// ---- Marking by item type -----------------------------------------------------------------------

void TDataServer::MarkQuantityHits(int, const TIntegerList& ids, TNumSearchList& terms,
                                   const std::string& text, TPointList& hits) {
  for (auto& term : terms)
    for (int32_t value : ids)
      if (term.Low <= value && value <= term.High) {
        const std::string digits = std::to_string(value);
        ForEachOccurrence(digits, text, [&](int at) {
          TermRange(term.Operator, term.Mark, at, int32_t(digits.size()), hits);
        });
      }
}

void TDataServer::MarkNumberHits(int item, const TIntegerList& ids, TNumSearchList& terms,
                                 const std::string& text, TPointList& hits) {
  for (auto& term : terms)
    for (int32_t id : ids)
      if (term.Low <= id && id <= term.High) {
        const std::string name = GetListValueName(item, id);
        ForEachOccurrence(name, text, [&](int at) {
          TermRange(term.Operator, term.Mark, at, int32_t(name.size()), hits);
        });
      }
}

void TDataServer::MarkDateHits(int, const TIntegerList& ids, TDateSearchList& terms,
                               const std::string& text, TPointList& hits) {
  // The search keeps its dates as date value ids (year, month, day and letter bits), so that
  // they compare with the item's ids as integers.
  for (auto& term : terms)
    for (int32_t id : ids)
      if (term.From <= id && id <= term.To) {
        const std::string date = BlanksRemoved(FormatDateValue(id));
        ForEachOccurrence(date, text, [&](int at) {
          TermRange(term.Operator, term.Mark, at, int32_t(date.size()), hits);
        });
      }
}

void TDataServer::MarkTextHits(int, TStrSearchList& terms, const std::string& text, bool ignoreCase,
                               bool ignoreWidth, TPointList& hits) {
  TWildcardContents contents;
  for (auto& term : terms) {
    ParseWildcardTerm(term.Text, contents, this);
    for (int at = FindWildcardMatch(text, contents, ignoreCase, ignoreWidth, 1); at > 0;) {
      const int end = contents.back().End;
      TermRange(term.Operator, term.Mark, at, end - at, hits);
      at = FindWildcardMatch(text, contents, ignoreCase, ignoreWidth, end);
    }
  }
}

void TDataServer::MarkListHits(int item, const TIntegerList& ids, TListSearchList& terms,
                               const std::string& text, bool ignoreCase, bool ignoreWidth,
                               TPointList& hits) {
  TWildcardContents contents;
  std::vector<std::pair<int, int>> pieces;  // (start in the name, length)
  for (auto& term : terms) {
    ParseWildcardTerm(term.Text, contents, this);
    for (int32_t id : ids) {
      const std::string name = GetListValueName(item, id);
      if (name.empty()) continue;
      pieces.clear();
      if (term.Option == 0) {
        for (int at = FindWildcardMatch(name, contents, ignoreCase, ignoreWidth, 1); at > 0;) {
          const int end = contents.back().End;
          pieces.emplace_back(at, end - at);
          at = FindWildcardMatch(name, contents, ignoreCase, ignoreWidth, end);
        }
      } else if (FindWildcardMatch(name, contents, ignoreCase, ignoreWidth, 1) == 1 &&
                 contents.back().End == int(name.size()) + 1) {
        pieces.emplace_back(1, int(name.size()));  // the whole value was asked for
      }
      if (pieces.empty()) continue;
      ForEachOccurrence(name, text, [&](int at) {
        for (const auto& [start, length] : pieces)
          TermRange(term.Operator, term.Mark, at + start - 1, length, hits);
      });
    }
  }
}

void TDataServer::MarkTreeHits(int item, const TIntegerList& ids, TTreeSearchList& terms,
                               const std::string& text, bool ignoreCase, bool ignoreWidth,
                               TPointList& hits) {
  TIndexTreeNode* root = GetIndexTree(item);
  const std::string shown = TreeValueText(ids);
  if (!root || shown.empty()) return;
  TWildcardContents low, high;
  auto startsWith = [&](TWildcardContents& contents, const TIndexTreeNode* node) {
    return FindWildcardMatch(node->Caption, contents, ignoreCase, ignoreWidth, 1) == 1;
  };
  for (auto& term : terms) {
    ParseWildcardTerm(term.Low, low, this);
    ParseWildcardTerm(term.High, high, this);
    // The node's caption within the item's tree text tells where in the shown text it stands.
    auto mark = [&](const TIndexTreeNode* node) {
      const int a = PosGBK(node->Caption, shown, 1);
      if (a <= 0) return;
      ForEachOccurrence(shown, text, [&](int b) {
        TermRange(term.Operator, term.Mark, a + b - 1, int32_t(term.Low.size()), hits);
      });
    };
    TIndexTreeNode* node = root;
    while (node && !startsWith(low, node)) node = NextTreeNode(node);
    // Every node from the range's first up to its last, and everything below the last.
    for (; node; node = NextTreeNode(node)) {
      mark(node);
      if (!startsWith(high, node)) continue;
      std::vector<const TIndexTreeNode*> below;
      if (node->FirstChild) below.push_back(node->FirstChild);
      while (!below.empty()) {
        const TIndexTreeNode* next = below.back();
        below.pop_back();
        mark(next);
        if (next->Next) below.push_back(next->Next);
        if (next->FirstChild) below.push_back(next->FirstChild);
      }
      break;
    }
  }
}

// ---- Items and contents -------------------------------------------------------------------------

void TDataServer::MarkItemHits(int item, const TGaiYaoItemValues& ids, TSearchList* search,
                               const std::string& text, bool reset, TPointList& hits) {
  if (reset) hits.clear();
  if (!search || search->Conditions.empty()) return;
  const bool ignoreCase = search->IgnoreCase != 0, ignoreWidth = search->IgnoreWidth != 0;
  static const TIntegerList kNoIds;
  for (auto& condition : search->Conditions) {
    const int e = condition.Item;
    const bool applies = e == item || (e == 0 && search->FullTextItems.Contains(item)) ||
                         (item == 0 && BodyHighlightItems.Contains(e));
    if (!applies || e >= SummaryItemCount) continue;
    const TIntegerList& own = e >= 1 && e <= IndexedItemCount ? ids[static_cast<size_t>(e - 1)] : kNoIds;
    switch (SummaryItemTable[e].ItemType) {
      case sitMeasure:
        if (auto* terms = std::get_if<TNumSearchList>(&condition.Terms))
          MarkQuantityHits(e, own, *terms, text, hits);
        break;
      case sitNumber:
        if (auto* terms = std::get_if<TNumSearchList>(&condition.Terms))
          MarkNumberHits(e, own, *terms, text, hits);
        break;
      case sitDate:
        if (auto* terms = std::get_if<TDateSearchList>(&condition.Terms))
          MarkDateHits(e, own, *terms, text, hits);
        break;
      case sitText:
        if (auto* terms = std::get_if<TStrSearchList>(&condition.Terms))
          MarkTextHits(e, *terms, text, ignoreCase, ignoreWidth, hits);
        break;
      case sitValueList:
        if (auto* terms = std::get_if<TListSearchList>(&condition.Terms))
          MarkListHits(e, own, *terms, text, ignoreCase, ignoreWidth, hits);
        break;
      case sitTree:
      case sitCodedTree:
        if (auto* terms = std::get_if<TTreeSearchList>(&condition.Terms))
          MarkTreeHits(e, own, *terms, text, ignoreCase, ignoreWidth, hits);
        break;
      default:
        break;
    }
  }
}

namespace {

// Every text of a section list, marked as body text.
class TContentMarker {
 public:
  TContentMarker(TDataServer& server, const TGaiYaoItemValues& ids, TSearchList* search)
      : server_(server), ids_(ids), search_(search) {}

  void Sections(TSectionList& list) {
    for (auto& item : list) Section(item);
  }

 private:
  void Paragraph(TParagraphSection& paragraph) {
    server_.MarkItemHits(FullTextItem, ids_, search_, paragraph.Text, true, paragraph.Hits);
  }
  void Paragraphs(TParagraphSections& paragraphs) {
    for (auto& paragraph : paragraphs) Paragraph(paragraph);
  }

  void Section(TSectionItem& item) {
    if (auto* paragraph = item.Record<TParagraphSection>()) Paragraph(*paragraph);
    if (auto* heading = item.Record<TCatalogSection>()) Paragraph(heading->Paragraph);
    if (auto* table = item.Record<TTextTableSection>()) {
      Paragraphs(table->Caption.Paragraphs);
      for (auto& column : table->Columns)
        for (auto& cell : column.Cells) Paragraphs(cell.Paragraphs);
    }
    if (auto* picture = item.Record<TPictureSection>()) Sections(picture->Caption);
    if (auto* table = item.Record<TLineTableSection>()) {
      // The cells of a ruled table are marked when it is drawn, against this search.
      table->SearchList = search_;
      Sections(table->Cells);
    }
    if (auto* region = item.Record<TFormatSection>()) {
      Paragraphs(region->Paragraphs);
      Sections(region->Sections);
      RegionHighlightFile(*region);
    }
  }

  // A region that shows a PDF of the work folder gets the highlight file beside it that the page
  // viewer reads, listing the hits in the region's text.
  void RegionHighlightFile(const TFormatSection& region) {
    const std::string& folder = SystemParam.WorkDir;
    if (folder.empty() || region.FileName.size() <= region.Extension.size() ||
        !SameTextNoCase(region.Extension, ".pdf"))
      return;
    const std::string stem =
        region.FileName.substr(0, region.FileName.size() - region.Extension.size());
    server_.WriteTextHighlightFile(AddPathDelimiter(folder) + stem, ids_, search_, region.Text);
  }

  TDataServer& server_;
  const TGaiYaoItemValues& ids_;
  TSearchList* search_;
};

}  // namespace

void TDataServer::MarkContentHits(const TGaiYaoItemValues& ids, TSearchList* search,
                                  TGaiYaoSections* texts, TSectionList* prologue, TSectionList* body,
                                  TSectionList* epilogue) {
  if (texts)
    for (int item = 1; item <= IndexedItemCount; ++item) {
      // A condition on the title looks at the lead title and the subtitle as well.
      const int as = item >= gyYinTi && item <= gyFuTi ? gyBiaoTi : item;
      for (auto& paragraph : (*texts)[static_cast<size_t>(item - 1)])
        MarkItemHits(as, ids, search, paragraph.Text, true, paragraph.Hits);
    }
  TContentMarker marker(*this, ids, search);
  for (TSectionList* list : {prologue, body, epilogue})
    if (list) marker.Sections(*list);
}
