#pragma once
// The pieces a sample archive is made of: paragraphs, titles and authors drawn from real text,
// pictures as JPEG files, ruled tables in the stored-table form and self-made character bitmaps.
// Everything is deterministic for a given seed.

#include "tools/SampleText.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace samples {

class TTextSource {
public:
  TTextSource(std::vector<TPassage> passages, uint32_t seed);

  // Whole paragraphs (GBK) of one or more passages, together at least minBytes long. Wrapped
  // lines of a passage are joined; a line ending a sentence, or a short one, ends a paragraph.
  std::vector<std::string> Paragraphs(size_t minBytes);
  // A title: a passage's own, or the start of one of its lines (4 to 12 characters).
  std::string Title();
  // An author named by some passage.
  std::string Author();
  // A run of 2 to 6 characters from some line, without blanks: a phrase that occurs in the text.
  std::string Phrase();

  uint32_t Random(uint32_t bound);  // 0 .. bound - 1

private:
  const TPassage& AnyPassage();

  std::vector<TPassage> Passages;
  std::vector<std::string> Authors;
  std::mt19937 Generator;
};

// The leading characters of a GBK text, at most maxChars characters (a double-byte character is
// one); stops before a blank or a punctuation mark of GBK row A1/A3.
std::string LeadingWords(const std::string& gbk, size_t maxChars);

// A picture of the given size as JPEG bytes: a gradient with a few shapes, varied by seed.
std::vector<uint8_t> MakeJpeg(int width, int height, uint32_t seed);

// A stored ruled table (form 1) of the given cell texts (GBK), one row per entry; width and height
// receive the table's size in table units.
std::vector<uint8_t> MakeStoredTable(const std::vector<std::vector<std::string>>& rows,
                                     double& width, double& height);

// Bitmaps of self-made characters: a half-width one is 16 rows of 8 pixels (16 bytes), a
// full-width one 16 rows of 16 pixels (32 bytes); different numbers give different bitmaps.
std::array<uint8_t, 16> HalfWidthGlyph(int number);
std::array<uint8_t, 32> FullWidthGlyph(int number);

}  // namespace samples
