/*
 * Supplies a small, fully known installation from which a catalogue can be built. FirstGroup and
 * SecondGroup fill builders in memory, and TwoInstalledGroups writes them to scratch folders and
 * enters them in the global InstalledGroups. ResetCatalogueState empties that list along with the
 * rest of the catalogue's globals, so a TwoInstalledGroups made before a reset needs Install()
 * again. Article numbers in the records count from 0 within each group.
 */
#pragma once
// Two small installed groups with overlapping dates, numbers, authors, classes and regions, written
// byte by byte, for building the catalogue. 甲报 runs from the last day of 2003 into January 2004
// and dates by day; 乙报 runs from January 2004 into 2005 and dates by month; both call letter A
// 增刊, and 乙报 calls letter B 特刊. Article 3 of 甲报 has no content.

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "support/CatalogueFixture.h"

#include <string>

namespace catalogue_test {

// Ids that no other test uses: each test's groups are new to the calling thread's reader.
inline int32_t NewGroupId() {
  // The step is added before returning, so the first id is 0x51000010. The counter is never set
  // back, which keeps ids distinct across all tests of one run.
  static int32_t next = 0x51000000;
  return next += 0x10;
}

// Clears the merged catalogue and also puts the installed groups, edition features, both parameter
// sets and the reading history back to their starting state, so that one test's settings do not
// reach the next.
inline void ResetCatalogueState() {
  ClearCatalogueFields({});
  CataloguePrefixMarks.fill(std::string());
  for (auto& fonts : CatalogueGlyphs) fonts.clear();
  InstalledGroups = TDataGroupList();
  EditionFeatures = DefaultEditionFeatures();
  SetDefaultSystemParam(SystemParam);
  SetDefaultSystemParam(DefaultSystemParam);
  ReadingHistory.Clear();
}

// The header is copied from the builder, so the installed entry carries the same ids as the files
// written from it. The name is taken as it is; callers pass it in GBK.
inline TDataGroupInfo InstalledGroup(const fixtures::TGroup2005Builder& builder,
                                     const fixtures::TScratchFolder& folder, const std::string& name) {
  TDataGroupInfo group;
  const fixtures::THeaderFields& h = builder.Header();
  group.Header = {h.FormatYear, h.MinorVersion, h.UnitCode, h.ProductCode, h.GroupId};
  group.Available = 1;
  group.InUse = 1;
  group.FileMask = 0x8003;
  group.Name = name;
  group.Folder = folder.Path();
  return group;
}

// Four articles, 0 to 3. In a TreeRecord the first number is 2 for a node with children and 3 for
// a leaf, and the second is its level, so "B01 经济" (3, 1) is a leaf at the top level.
inline fixtures::TGroup2005Builder FirstGroup(int32_t id) {
  using fixtures::TreeRecord;
  using fixtures::ValueRecord;
  using platform::Gbk;
  auto g = fixtures::CatalogueGroup2005(id, 4, {3});
  g.SettingsLine = fixtures::GroupSettingsLine({Gbk("增刊")}, Gbk("%2d月"), Gbk("%2d日"));
  g.HalfGlyphs = {std::string(16, '\x11'), std::string(16, '\x22')};
  // Article 0 falls on 31 December 2003, article 1 on 1 January 2004, and articles 2 and 3 on 2
  // January.
  g.AddListSection(fixtures::kRiQiField,
                   TreeRecord(2, 1, Gbk("2003年"), {}).Data() + TreeRecord(2, 2, Gbk("12月"), {}).Data() +
                       TreeRecord(3, 3, Gbk("31日"), {{{0}}}).Data() +
                       TreeRecord(2, 1, Gbk("2004年"), {}).Data() +
                       TreeRecord(2, 2, Gbk("01月"), {}).Data() +
                       TreeRecord(3, 3, Gbk("01日"), {{{1}}}).Data() +
                       TreeRecord(3, 3, Gbk("02日"), {{{2, 3}}}).Data());
  g.AddListSection(fixtures::kQiHaoField,
                   ValueRecord(1, "1", {{{0}}}).Data() + ValueRecord(2, "2", {{{1, 2, 3}}}).Data());
  g.AddListSection(fixtures::kZuoZheField, ValueRecord(0, Gbk("张三"), {{{0, 1}}}).Data() +
                                               ValueRecord(1, Gbk("李四"), {{{2}}}).Data());
  g.AddListSection(fixtures::kFenLeiField,
                   TreeRecord(2, 1, Gbk("A01 政治"), {}).Data() +
                       TreeRecord(3, 2, Gbk("A0101 时政"), {{{0}}}).Data() +
                       TreeRecord(3, 1, Gbk("B01 经济"), {{{1}}}).Data());
  g.AddListSection(fixtures::kDiQuField,
                   TreeRecord(2, 1, Gbk("北京"), {}).Data() + TreeRecord(3, 2, Gbk("海淀"), {{{0}}}).Data() +
                       TreeRecord(2, 1, Gbk("上海"), {}).Data() +
                       TreeRecord(3, 2, Gbk("浦东"), {{{1}}}).Data());
  return g;
}

// Overlaps FirstGroup on purpose-built points: "01月" of 2004 is a leaf with an article here but a
// branch with days there, and "A01 政治" and "北京" have different children in each group.
inline fixtures::TGroup2005Builder SecondGroup(int32_t id) {
  using fixtures::TreeRecord;
  using fixtures::ValueRecord;
  using platform::Gbk;
  auto g = fixtures::CatalogueGroup2005(id, 2);
  g.SettingsLine = fixtures::GroupSettingsLine({Gbk("增刊"), Gbk("特刊")}, Gbk("%2d月"), "");
  // The bitmap of 0x22 bytes is glyph 0 here and glyph 1 in FirstGroup.
  g.HalfGlyphs = {std::string(16, '\x22'), std::string(16, '\x33')};
  g.FullGlyphs = {std::string(32, '\x44')};
  g.AddListSection(fixtures::kRiQiField,
                   TreeRecord(2, 1, Gbk("2004年"), {}).Data() + TreeRecord(3, 2, Gbk("01月"), {{{0}}}).Data() +
                       TreeRecord(2, 1, Gbk("2005年"), {}).Data() +
                       TreeRecord(3, 2, Gbk("03月"), {{{1}}}).Data());
  // Key 2 has the text "02" here and "2" in FirstGroup, so the two agree by key and not by text.
  g.AddListSection(fixtures::kQiHaoField,
                   ValueRecord(2, "02", {{{0}}}).Data() + ValueRecord(3, "3", {{{1}}}).Data());
  // "张三" has key 1 here and 0 in FirstGroup, so authors can be matched by text but not by key.
  g.AddListSection(fixtures::kZuoZheField, ValueRecord(0, Gbk("王五"), {{{0}}}).Data() +
                                               ValueRecord(1, Gbk("张三"), {{{1}}}).Data());
  g.AddListSection(fixtures::kFenLeiField,
                   TreeRecord(2, 1, Gbk("A01 政治"), {}).Data() +
                       TreeRecord(3, 2, Gbk("A0102 外交"), {{{0}}}).Data());
  g.AddListSection(fixtures::kDiQuField,
                   TreeRecord(2, 1, Gbk("北京"), {}).Data() + TreeRecord(3, 2, Gbk("朝阳"), {{{1}}}).Data());
  return g;
}

// The two groups in their folders, installed in that order, and a program folder for the cache.
class TwoInstalledGroups {
 public:
  TwoInstalledGroups() : first_(FirstGroup(NewGroupId())), second_(SecondGroup(NewGroupId())) {
    first_.WriteTo(firstFolder_);
    second_.WriteTo(secondFolder_);
    Install();
  }

  // Replaces the whole list and leaves the files alone, so it can be called repeatedly.
  void Install() {
    InstalledGroups = TDataGroupList();
    InstalledGroups.Items = {InstalledGroup(first_, firstFolder_, platform::Gbk("甲报")),
                             InstalledGroup(second_, secondFolder_, platform::Gbk("乙报"))};
  }

  int32_t FirstId() const { return first_.Header().GroupId; }
  int32_t SecondId() const { return second_.Header().GroupId; }
  const fixtures::TScratchFolder& FirstFolder() const { return firstFolder_; }
  const fixtures::TScratchFolder& SecondFolder() const { return secondFolder_; }
  // Gives the path without creating the file. The name is appended directly, so Path() has to end
  // with a separator.
  std::string CacheFile() const { return program_.Path() + "TORVA.DAT"; }
  const fixtures::TScratchFolder& ProgramFolder() const { return program_; }

 private:
  fixtures::TScratchFolder firstFolder_, secondFolder_, program_;
  // Members are initialised in declaration order, so first_ draws its id before second_ and
  // FirstId() is the smaller one.
  fixtures::TGroup2005Builder first_, second_;
};

}  // namespace catalogue_test
