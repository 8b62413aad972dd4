#pragma once
// One folder of old data per converter, built byte by byte from the editions' layouts. The texts
// and numbers are given in the comments of each builder, so that the tests can hold the converted
// group against them field by field.

#include "support/GlobalsGuard.h"

#include "production/PrevEdition.h"

#include <string>

namespace oldfix {

// The detectors of the three old editions switched on while it lives; the program's globals are
// put back as they were when it goes.
class TOldEditionsSwitchedOn {
 public:
  TOldEditionsSwitchedOn() {
    for (int feature : {LanZhouPaperFeature, ChengChuanPaperFeature, QingYuMagazineFeature})
      EditionFeatures.Include(feature);
  }

 private:
  TGlobalsGuard globals_;
};

// The first newspaper's 1998 disc: README.TXT, RIQI.IDX (1998 at byte 1), MAIN.IDX with four
// records, MAIN.CNT with inverted texts, twelve month folders and the day folder 9812/981225 with
// an LZW bitmap 8C25A01.T01 (4 x 3), a stored table 8C25B01.B01 and a damaged 8C25C01.T02.
void Build1998Edition(const std::string& folder);
// The same disc as a reader has it in hand: without the damaged picture and the article whose text
// cannot be read (the second record), so that it converts with nothing lost.
void BuildIntact1998Edition(const std::string& folder);

// The first newspaper's 2000 disc: README.TXT, RIQI.IDX (2000 at byte 1), FONT.DAT (2 half-width,
// 1 full-width glyph), MAIN.IDX with three records (one of 1999), MAIN.CNT, DATA.IDX/DATA.CNT
// with six graphics (LZW mono bitmap, grey JPEG, LZW table, table, colour bitmap, one outside
// DATA.CNT).
void Build2000Edition(const std::string& folder);

// The second newspaper's 1999 disc (converted as 2001): its installers, RIQI.IDX (1999 at byte 2),
// IDX1999 (INDEX.CNT with the glyph and name block, MAIN.IDX) and DAT1999 (MAIN.CNT, TUBIAO.IDX,
// TUBIAO.CNT), the first text and first picture at offset 0.
void Build2001Edition(const std::string& folder);

// The second newspaper's 1995 disc (converted as 2002): its installers, RIQI.IDX (1995), IDX1995
// with MAIN.IDX, INDEX.CNT and five list files, DAT1995 with MAIN.CNT (glyph block first) and the
// picture store.
void Build2002Edition(const std::string& folder);

// The magazine's disk 2 (with an empty DISK3 beside it): installers, FONT.DAT (2 + 2 glyphs),
// MAIN.IDX with three records (one of 1970), GAIYAO.CNT, 栏目列表.TXT, LANMU.SI, QIHAO.SI,
// YEHAO.SI, DISK2/MAIN.CNT (one plain, one scrambled text), DISK2/CHATU.IDX and CHATU.CNT.
void BuildMagazineDisk(const std::string& folder);

}  // namespace oldfix
