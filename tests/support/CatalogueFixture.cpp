/*
 * Computes 2005-format groups from a few arguments, with nothing random here. CatalogueGroup2005
 * lays down article records over shared blocks; GeneratedCatalogueGroup starts from its result,
 * gathers article numbers under their values in ordered maps and serialises the maps into list
 * sections.
 */
#include "CatalogueFixture.h"

#include "platform/GbkText.h"

#include <algorithm>
#include <map>

namespace fixtures {

namespace {

using platform::Gbk;

// Item numbers of articles by value text (or by number for numbered values).
template <typename Key>
using TArticlesBy = std::map<Key, std::vector<int32_t>>;

// The id is the value's position in the byte order of the texts, so the same author can have
// another id in another group.
std::string ListSection(const TArticlesBy<std::string>& values) {
  std::string payload;
  int32_t id = 0;
  for (const auto& [text, articles] : values) payload += ValueRecord(id++, text, {articles}).Data();
  return payload;
}

// The number is its own id, so issue 37 has id 37 in whichever group it occurs.
std::string NumberSection(const TArticlesBy<int32_t>& values) {
  std::string payload;
  for (const auto& [number, articles] : values)
    payload += ValueRecord(number, std::to_string(number), {articles}).Data();
  return payload;
}

// A two-level tree: inner nodes (kind 2, level 1) and their leaves (kind 3, level 2).
using TTwoLevels = std::map<std::string, TArticlesBy<std::string>>;

// A top node has an empty article list and comes right before its leaves, so order and level
// express the nesting.
std::string TwoLevelSection(const TTwoLevels& tree) {
  std::string payload;
  for (const auto& [top, leaves] : tree) {
    payload += TreeRecord(2, 1, top, {}).Data();
    for (const auto& [leaf, articles] : leaves) payload += TreeRecord(3, 2, leaf, {articles}).Data();
  }
  return payload;
}

std::string Padded(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

}  // namespace

std::string GroupSettingsLine(const std::vector<std::string>& marks, const std::string& monthFormat,
                              const std::string& dayFormat) {
  std::string line;
  // Marks past the 25th are dropped; {"A", "B"} gives "A,B," and 23 more commas, the last of which
  // separates the "2" below.
  for (size_t i = 0; i < 25; ++i) line += (i < marks.size() ? marks[i] : std::string()) + ",";
  return line + "2," + Gbk("%4d年") + "," + monthFormat + "," + dayFormat;
}

TGroup2005Builder CatalogueGroup2005(int32_t groupId, int articles,
                                     const std::vector<int>& withoutContent) {
  TGroup2005Builder g(13, groupId);
  g.SettingsLine = std::string(25, ',');
  g.TagBytes = GoldenTagBytes(13);
  TGroupFile& volume = g.Volume(0, 0);
  // All records share these two blocks, so the volume does not grow with the article count.
  const TEntry property = volume.AddBlock("PROPERTY");
  const TEntry body = volume.AddBlock("BODY");
  for (int n = 0; n < articles; ++n) {
    const bool empty = std::find(withoutContent.begin(), withoutContent.end(), n) != withoutContent.end();
    TBytes record;
    record.I32(0).U16(0).U16(1);
    record.I32(property.Offset).I32(property.Size);
    if (empty)
      record.I32(-1).I32(0);
    else
      record.I32(body.Offset).I32(body.Size);
    record.I32(1).I32(1).I32(100).I32(-1);
    g.AddRecord(0, record);
  }
  return g;
}

TGroup2005Builder GeneratedCatalogueGroup(int index, int articles) {
  constexpr int kDays = 36;
  TGroup2005Builder g = CatalogueGroup2005(0x10000 + index, articles);
  TArticlesBy<int32_t> issues, pages;
  TArticlesBy<std::string> pageNames, columns, authors, keywords;
  std::map<int, TArticlesBy<int>> days;  // by month, then day
  TTwoLevels classes, regions;
  for (int32_t n = 0; n < articles; ++n) {
    // Spreads the articles over the group's days; the 64-bit product keeps n * 36 from
    // overflowing. For index 1 and 72 articles, n = 71 gives 36 + 35 = 71.
    const int dayOfYear = index * kDays + static_cast<int>(int64_t{n} * kDays / articles);
    // Months have 30 days here: day 71 becomes month 3, day 12.
    days[dayOfYear / 30 + 1][dayOfYear % 30 + 1].push_back(n);
    issues[dayOfYear + 1].push_back(n);
    const int page = n % 16 + 1;
    pages[page].push_back(n);
    pageNames[Gbk("第") + Padded(page) + Gbk("版")].push_back(n);
    columns[Gbk("栏目") + std::to_string(n % 60)].push_back(n);
    // The window of 3000 authors moves by 1500 per group: given enough articles, group 0 uses 0 to
    // 2999 and group 1 uses 1500 to 4499. Numbers wrap at 20000.
    authors[Gbk("作者") + std::to_string((index * 1500 + n % 3000) % 20000)].push_back(n);
    for (int k = 0; k < 3; ++k) {
      auto& list = keywords[Gbk("词") + std::to_string((index * 2500 + (n * 3 + k) % 5000) % 30000)];
      if (list.empty() || list.back() != n) list.push_back(n);
    }
    const std::string code = "A" + Padded(n % 20);
    // n = 25 gives class A05 and leaf A0501; from n = 200 the leaves repeat.
    const std::string leaf = code + Padded(n / 20 % 10);
    classes[code + " " + Gbk("类") + code][leaf + " " + Gbk("类") + leaf].push_back(n);
    const std::string province = Gbk("省") + std::to_string(n % 30);
    regions[province][province + Gbk("市") + std::to_string(n / 30 % 10)].push_back(n);
  }

  std::string dates = TreeRecord(2, 1, Gbk("2005年"), {}).Data();
  for (const auto& [month, ofMonth] : days) {
    dates += TreeRecord(2, 2, Padded(month) + Gbk("月"), {}).Data();
    for (const auto& [day, articlesOfDay] : ofMonth)
      dates += TreeRecord(3, 3, Padded(day) + Gbk("日"), {articlesOfDay}).Data();
  }
  g.AddListSection(kRiQiField, dates);
  g.AddListSection(kQiHaoField, NumberSection(issues));
  g.AddListSection(kBanHaoField, NumberSection(pages));
  g.AddListSection(kBanMingField, ListSection(pageNames));
  g.AddListSection(kLanMuField, ListSection(columns));
  g.AddListSection(kZuoZheField, ListSection(authors));
  g.AddListSection(kGuanJianField, ListSection(keywords));
  g.AddListSection(kFenLeiField, TwoLevelSection(classes));
  g.AddListSection(kDiQuField, TwoLevelSection(regions));
  return g;
}

}  // namespace fixtures
