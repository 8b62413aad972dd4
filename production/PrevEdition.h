#pragma once
// Recognising the data of an older edition in a folder: the first newspaper by its README.TXT, the
// second by its installer's files, the magazine by its installer and its disk folders, each only
// when the edition's feature switch is on; the hit holds when the chosen converter finds every
// file it needs. The result names the converter, the edition and its dates.

#include "production/ConvertBase.h"

#include <array>
#include <cstdint>
#include <string>

// The elements of EditionFeatures that switch the detectors on.
inline constexpr int LanZhouPaperFeature = 29;     // 岚州报
inline constexpr int ChengChuanPaperFeature = 30;  // 澄川报
inline constexpr int QingYuMagazineFeature = 31;   // 青羽

struct TPrevDataInfo {
  std::string Name;  // GBK
  uint16_t FirstYear = 0;
  uint16_t LastYear = 0;
  uint16_t DataFromYear = 0;  // the first year of data that the edition of its first year holds
};
// Indexed by edition: 0 the first newspaper, 1 the second, 2 the magazine.
const std::array<TPrevDataInfo, 3>& KnownEditions();

// The years and issues on each of the magazine's four disks (index disk - 1).
struct TMagazineDisk {
  uint16_t FirstYear;
  uint8_t FirstIssue;
  uint16_t LastYear;
  uint8_t LastIssue;
};
inline constexpr std::array<TMagazineDisk, 4> MagazineDisks{{
    {1955, 1, 1967, 1}, {1973, 1, 1984, 12}, {1985, 1, 1992, 12}, {1993, 1, 2000, 12}}};

struct TPrevDataResult {
  uint16_t Year = 0;     // a newspaper's edition year, the magazine's disk number; 0 nothing found
  uint8_t Edition = 0;   // the KnownEditions row and the detector that found it
  uint8_t Kinds = 0;     // item kinds of the new group
  uint16_t Contents = 0; // the new group's file mask
};

// Each detector sets the result's Kinds and Contents, then answers the year (0: not found).
uint16_t DetectPaperByReadme(const std::string& folder, TPrevDataResult& result);
uint16_t DetectPaperByInstaller(const std::string& folder, TPrevDataResult& result);
uint16_t DetectMagazineDisks(const std::string& folder, TPrevDataResult& result);

// Tries the detectors in edition order; a hit that its converter's CheckSource refuses gives 0.
void DetectPrevEdition(const std::string& folder, TPrevDataResult& result);
// The converter of a detected edition; none for an unknown edition.
const TUpgraderClass* UpgraderClassFor(const TPrevDataResult& result);
// which: 0 the start, 1 the end, 2 the range of the edition's data; empty for anything else.
std::string PrevEditionDateText(const TPrevDataResult& result, int which);
