/*
 * Recognises which known edition a folder holds and answers questions about the hit.
 * DetectPrevEdition fills a TPrevDataResult by running the detectors in row order, then lets the
 * chosen converter's CheckSource confirm the hit. UpgraderClassFor and PrevEditionDateText read
 * that result later. The row number in Edition ties together KnownEditions, the detector table and
 * the converter switch, so their orders must agree. Year holds a calendar year for the newspapers
 * but a disk number for the magazine.
 */
#include "production/PrevEdition.h"

#include "production/Cobalt1998.h"
#include "production/Cobalt2000.h"
#include "production/Cobalt2001.h"
#include "production/Cobalt2002.h"
#include "production/QuillUpgrader.h"

#include "foundation/MyStreams.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

using platform::Gbk;

namespace {

constexpr uint8_t kPaperKinds = 7, kMagazineKinds = 3;
constexpr uint16_t kPaperContents = 0x80DB, kMagazineContents = 0x801B;

// The edition year in RIQI.IDX: the u16 at byte 1, else the u16 at byte 2, when inside the
// edition's years.
uint16_t RiqiYear(const std::string& folder, const TPrevDataInfo& edition) {
  const TByteList bytes = LoadFileBytes(OldFilePath(folder, "RIQI.IDX"), btNone);
  for (const size_t at : {size_t(1), size_t(2)}) {
    // A list too short for the pair at byte 1 gives 0 at once; the second try needs four bytes.
    if (bytes.size() < at + 2) return 0;
    // Low byte first: CD 07 gives 0x07CD, which is 1997.
    const auto year = uint16_t(bytes[at] | bytes[at + 1] << 8);
    if (year >= edition.FirstYear && year <= edition.LastYear) return year;
  }
  return 0;
}

// Only the format is converted to GBK here, so a string argument must already be GBK.
std::string Dated(const char* format, const std::vector<TFormatArg>& args) {
  return FormatReplace(Gbk(format), args, ' ', '0');
}

}  // namespace

const std::array<TPrevDataInfo, 3>& KnownEditions() {
  static const std::array<TPrevDataInfo, 3> editions{{{Gbk("岚州商报"), 1997, 2003, 1997},
                                                       {Gbk("澄川商报"), 1995, 2003, 1991},
                                                       {Gbk("青羽杂志"), 1955, 2000, 1955}}};
  return editions;
}

// Kinds and Contents are set before any test and stay set on a miss; in DetectPrevEdition the next
// detector overwrites them.
uint16_t DetectPaperByReadme(const std::string& folder, TPrevDataResult& result) {
  result.Kinds = kPaperKinds;
  result.Contents = kPaperContents;
  if (!EditionFeatures.Contains(LanZhouPaperFeature)) return 0;
  const TByteList readme = LoadFileBytes(OldFilePath(folder, "README.TXT"), btNone);
  // PosGBK gives 0 when the name does not occur, so a README of some other product is no hit.
  if (readme.empty() || PosGBK(KnownEditions()[0].Name, std::string(readme.begin(), readme.end())) == 0) return 0;
  return RiqiYear(folder, KnownEditions()[0]);
}

uint16_t DetectPaperByInstaller(const std::string& folder, TPrevDataResult& result) {
  result.Kinds = kPaperKinds;
  result.Contents = kPaperContents;
  if (!EditionFeatures.Contains(ChengChuanPaperFeature) ||
      !SourceFilesExist(folder, {Gbk("澄川报.EXE"), Gbk("卸载澄川报.EXE")}, {}))
    return 0;
  return RiqiYear(folder, KnownEditions()[1]);
}

uint16_t DetectMagazineDisks(const std::string& folder, TPrevDataResult& result) {
  result.Kinds = kMagazineKinds;
  result.Contents = kMagazineContents;
  if (!EditionFeatures.Contains(QingYuMagazineFeature) || !SourceFilesExist(folder, {Gbk("青羽.EXE"), Gbk("卸载青羽.EXE")}, {}))
    return 0;
  // The lowest disk folder present wins when several lie side by side. Its number travels on as
  // the result's Year.
  for (uint16_t disk = 1; disk <= 4; ++disk)
    if (SourceFilesExist(folder, {}, {"DISK" + std::to_string(disk)})) return disk;
  return 0;
}

void DetectPrevEdition(const std::string& folder, TPrevDataResult& result) {
  using TDetector = uint16_t (*)(const std::string&, TPrevDataResult&);
  static constexpr TDetector kDetectors[3] = {&DetectPaperByReadme, &DetectPaperByInstaller, &DetectMagazineDisks};
  result.Edition = 0;
  result.Year = DetectPaperByReadme(folder, result);
  // Stops at the first hit. When nothing matches, Edition is left at 2 with Year 0, so Year alone
  // tells whether anything was found.
  while (result.Year == 0 && result.Edition < 2) {
    ++result.Edition;
    result.Year = kDetectors[result.Edition](folder, result);
  }
  if (result.Year == 0) return;
  const TUpgraderClass* cls = UpgraderClassFor(result);
  // A refused hit ends the search: later detectors are not tried, and Edition, Kinds and Contents
  // keep the values of the refused edition.
  if (!cls || !cls->CheckSource(result.Year, AddPathDelimiter(folder))) result.Year = 0;
}

// The year is not checked here: for edition 0, a Year of 0 would still fall through to
// TCobalt2002. DetectPrevEdition therefore returns on 0 before it asks.
const TUpgraderClass* UpgraderClassFor(const TPrevDataResult& result) {
  const uint16_t year = result.Year;
  switch (result.Edition) {
    case 0:
      if (year == 1997 || year == 1998) return &TCobalt1998::Class;
      if (year == 1999 || year == 2000) return &TCobalt2000::Class;
      if (year == 2001) return &TCobalt2001::Class;
      return &TCobalt2002::Class;
    case 1: return year >= 1997 && year <= 2001 ? &TCobalt2001::Class : &TCobalt2002::Class;
    case 2: return &TQuillUpgrader::Class;
    default: return nullptr;
  }
}

std::string PrevEditionDateText(const TPrevDataResult& result, int which) {
  if (result.Edition == 2) {
    // The disk number is used as an index below, so 0 (nothing found) and anything above 4 must
    // stop here. Disk 2 reads row 1: issue 1 of 1973 to issue 12 of 1984.
    if (result.Year < 1 || result.Year > 4) return {};
    const TMagazineDisk& disk = MagazineDisks[result.Year - 1];
    const std::vector<TFormatArg> first{int64_t(disk.FirstYear), int64_t(disk.FirstIssue)};
    const std::vector<TFormatArg> last{int64_t(disk.LastYear), int64_t(disk.LastIssue)};
    switch (which) {
      case 0: return Dated("%4d年第%d期", first);
      case 1: return Dated("%4d年第%d期", last);
      case 2:
        return Dated("%4d年第%d期到%4d年第%d期", {first[0], first[1], last[0], last[1]});
      default: return {};
    }
  }
  if (result.Edition > 2) return {};
  const TPrevDataInfo& edition = KnownEditions()[result.Edition];
  // The edition of the first year may reach further back than its own year: for edition 1, Year
  // 1995 starts at 1991, while 1996 starts at 1996.
  const bool firstYear = result.Year == edition.FirstYear;
  switch (which) {
    case 0: return Dated("%4d年%2d月%2d日", {int64_t(firstYear ? edition.DataFromYear : result.Year), int64_t(1), int64_t(1)});
    case 1: return Dated("%4d年%2d月%2d日", {int64_t(result.Year), int64_t(12), int64_t(31)});
    case 2: {
      const std::string year = Dated("%4d年", {int64_t(result.Year)});
      // Edition 1 with Year 1995 gives the range from 1991 to 1995; edition 0 with 1997 has no
      // earlier data, so it shows the single year.
      if (firstYear && edition.DataFromYear < edition.FirstYear)
        return Dated("%4d年到%s", {int64_t(edition.DataFromYear), year});
      return year;
    }
    default: return {};
  }
}
