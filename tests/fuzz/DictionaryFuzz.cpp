// Feeds arbitrary bytes to the full-text lookup as the only dictionary volume of a small group of
// articles (written once by the data-group writer), and looks up terms of every kind of character,
// negated ones among them, for the full text, the titles and every field, with the case and width
// switches the first byte gives. Input: u8 switches, then the dictionary file.
#include "FuzzGroupFolder.h"

#include "production/DataMaker.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool WriteGroup(const std::string& folder) {
  TDataMaker maker(KindBit(asArticle));
  if (!maker.OpenOutput(folder)) return false;
  for (int n = 0; n < 40; ++n) {
    TArticleIndex index;
    TTitleSections titles;
    TSectionList prologue, body, epilogue;
    TTableImageList tables;
    if (!maker.AddArticle(index, titles, prologue, body, epilogue, tables)) return false;
  }
  return maker.WriteListFile() && maker.FinishKind(asArticle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TFuzzGroupFolder folder;
  static const bool written = WriteGroup(folder.Path());
  if (!written || size < 1) return 0;
  TFullTextOptions options;
  options.IgnoreCase = data[0] & 1;
  options.IgnoreWidth = (data[0] >> 1) & 1;
  options.Report = [](const std::string&) {};  // a damaged volume is what is fed here
  folder.Write("ARTI000.DIC", data + 1, size - 1);

  // GBK characters, letters, a digit, blanks of both widths, a self-made character.
  static const std::vector<std::string> texts = {
      "\xD6\xD0\xCE\xC4", "a b", "Ab1", "\xA3\xC1\xA1\xA1x", " \xD6\xD0 ",
      "\x01\x10" "0\x10" "00112233445566778899AABBCCDDEEFF\x10" "a"};
  TData2005 reader;
  reader.Open(folder.Path());
  TSearchResults results;
  for (int item : {FullTextItem, 13, RunningNumberItem})
    for (size_t i = 0; i < texts.size(); ++i) {
      const TStrSearchList terms = {TStrSearch{0, texts[i], 0, 0},
                                    TStrSearch{uint8_t(3 + i % 3), texts[(i + 1) % texts.size()], 0, 0}};
      reader.SearchItemKind(item, asArticle, terms, options, results);
    }
  reader.SearchDictionaryFile(folder.Path() + "ARTI000.DIC", FullTextItem, asArticle,
                              {TStrSearch{0, texts[0], 0, 0}}, options, results);
  return 0;
}
