#pragma once
// A data group that the item-drawing tests read pictures and tables from: the golden 2005 group
// (picture 0 a 4 x 3 bitmap, table 0 a ruled table of 12 x 7 units) with three items more:
// picture 1, whose stored bytes are no picture, table 1, stored as HTML markup without units,
// and table 2, a ruled table of two cells, 22 x 5 units. It is written once per process and made current on
// the calling thread.

#include "TableFixtures.h"
#include "dataaccess/DataInfo.h"
#include "platform/GbkText.h"
#include "support/DataGlobalsGuard.h"
#include "support/Group2005Fixture.h"

#include <memory>
#include <string>

namespace item_group {

inline constexpr int32_t kPicture = 0, kDamagedPicture = 1;
inline constexpr int32_t kRuledTable = 0, kMarkupTable = 1, kCellTable = 2;

inline fixtures::TBytes& Entry(fixtures::TBytes& bytes, const fixtures::TEntry& entry) {
  return bytes.I32(entry.Offset).I32(entry.Size);
}

inline fixtures::TGroup2005Builder Build() {
  using namespace fixtures;
  TGroup2005Builder g = GoldenGroup2005(13);
  const TEntry none{-1, 0};
  {
    const TEntry data = g.Volume(1, 0).AddBlock("these bytes are not a picture", TBlockForm::Compressed);
    TBytes record;
    record.I32(0).U8(1).U16(0).U16(1).U16(1);
    Entry(Entry(Entry(record, none), data), none);
    record.I32(4).I32(3).I32(-1).I32(12).I32(345).I32(0).I32(-1).I32(0).I32(7).I32(8);
    g.AddRecord(1, record);
  }
  auto addTable = [&](const std::string& block, double width, double height) {
    const TEntry data = g.Volume(2, 0).AddBlock(block, TBlockForm::Compressed);
    TBytes record;
    record.I32(0).F64(width).F64(height).U8(2).U16(0).U16(1).U16(1);
    Entry(Entry(Entry(record, none), data), none);
    record.I32(12).I32(345).I32(30).I32(-1).I32(0).I32(9).I32(10);
    g.AddRecord(2, record);
  };
  std::string markup(1, '\xFF');
  markup += std::string(16, '\0') + "<table><tr><td>" + platform::Gbk("甲") + "</td><td>2</td></tr></table>";
  addTable(markup, 0, 0);
  const std::vector<uint8_t> cells = TTableBlockBuilder(1, 22, 5)
                                         .Code(0x02)
                                         .Row(3, {{10}, {10}})
                                         .Cell(platform::Gbk("项目"))
                                         .Cell("12")
                                         .Row(2, {})
                                         .End(0x12)
                                         .Bytes;
  addTable(std::string(cells.begin(), cells.end()), 22, 5);
  return g;
}

// Makes the group current on the calling thread for as long as it lives.
class TCurrentItemGroup {
 public:
  TCurrentItemGroup() {
    static const auto folder = [] {
      auto written = std::make_unique<fixtures::TScratchFolder>();
      Build().WriteTo(*written);
      return written;
    }();
    static const fixtures::TScratchFolder elsewhere;
    TDataGroupInfo group;
    group.Header = TDataFileHeader{2005, 13, 200501, 1, fixtures::kGoldenGroupId};
    group.Folder = folder->Path();
    group.FileMask = 0x8001;
    TDataGroupInfo other = group;
    other.Header.GroupId = fixtures::kGoldenGroupId + 1;
    other.Folder = elsewhere.Path();
    InstalledGroups.Items = {group, other};
    // Another test may have left this thread's reader on a group of the same id in a folder since
    // removed; passing through another group makes the reader open this one.
    Current = SetCurrentGroup(other.Header.GroupId) && SetCurrentGroup(fixtures::kGoldenGroupId);
  }
  TCurrentItemGroup(const TCurrentItemGroup&) = delete;
  TCurrentItemGroup& operator=(const TCurrentItemGroup&) = delete;

  bool Current = false;

 private:
  TDataGlobalsGuard globals_;
};

}  // namespace item_group
