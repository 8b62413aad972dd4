#pragma once
// 2005 groups for building the catalogue: article records whose content the reader can find (or
// not), with the list-file sections, glyphs and settings line each test gives them; and generated
// groups of realistic shape, which share part of their values, for measuring.

#include "Group2005Fixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// The list-file field numbers of the summary items the fixtures fill.
inline constexpr uint16_t kQiHaoField = 1;     // 期号, row 1, numbers
inline constexpr uint16_t kBanHaoField = 3;    // 版号, row 4, numbers
inline constexpr uint16_t kZuoZheField = 4;    // 作者, row 16, value list
inline constexpr uint16_t kLanMuField = 5;     // 栏目, row 9, value list
inline constexpr uint16_t kBanMingField = 6;   // 版名, row 5, value list
inline constexpr uint16_t kGuanJianField = 9;  // 关键词, row 15, value list
inline constexpr uint16_t kRiQiField = 15;     // 日期, row 3, date tree
inline constexpr uint16_t kFenLeiField = 16;   // 分类, row 10, coded tree
inline constexpr uint16_t kDiQuField = 22;     // 地区, row 21, tree

// The settings line of a group: the prefix marks of A, B, ... (the rest empty), number keys of two
// digits, the year format "%4d年" and the given month and day formats (empty: the dates stop at the
// year or the month).
std::string GroupSettingsLine(const std::vector<std::string>& marks, const std::string& monthFormat,
                              const std::string& dayFormat);

// A group of `articles` articles; each has a property block and a body except those listed in
// withoutContent, whose body entry is empty. No list sections; the settings line names no marks
// and keeps the default date formats.
TGroup2005Builder CatalogueGroup2005(int32_t groupId, int articles,
                                     const std::vector<int>& withoutContent = {});

// Group number `index` of a year of a daily split into groups of 36 days, with `articles` articles:
// the date tree, issue and page numbers, page names, columns, authors, keywords (three per
// article), a coded class tree and a region tree. Neighbouring groups share authors and keywords.
TGroup2005Builder GeneratedCatalogueGroup(int index, int articles);

}  // namespace fixtures
