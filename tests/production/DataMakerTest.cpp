// What the data-group writer puts where: the files of a group, its completion, failures, volumes,
// values, index trees and copied links and buttons.
#include "MakerSample.h"

#include "support/DataGlobalsGuard.h"
#include "support/FileSizeLimit.h"
#include "support/GroupFixtures.h"
#include "dataaccess/Data2005.h"
#include "dataaccess/DataInfo.h"
#include "foundation/MyStreams.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QDir>

#include <random>

using platform::Gbk;
using namespace makertest;

namespace {

// Every name in the folder, hidden ones included, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  // QDir::Hidden matters here: the writer's private folder has a name that starts with a dot, and
  // without this flag a leftover one would go unnoticed. Sorting by name lets callers compare the
  // result with a literal list.
  for (const QString& name : QDir(QString::fromStdString(folder))
                                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
    names.push_back(name.toStdString());
  return names;
}

// An article whose body is one paragraph of `bytes` random letters (they hardly compress).
bool AddPlainArticle(TDataMaker& maker, size_t bytes, std::mt19937& random, TArticleIndex index = {}) {
  std::string text;
  // The engine belongs to the caller and has a fixed seed, so a test sees the same letters on each
  // run while successive articles within one test differ.
  for (size_t i = 0; i < bytes; ++i) text += char('a' + random() % 26);
  TTitleSections titles;
  TContentSections content;
  // Of the three sections handed to AddArticle, just the middle one is filled. The volume test
  // reads this paragraph back as content[1][0].
  content[1].push_back(ParagraphItem(text));
  TTableImageList tables;
  return maker.AddArticle(index, titles, content[0], content[1], content[2], tables);
}

// Takes the writer through its closing steps, first the list file and then each item kind. Kinds
// outside the group are asked too and have to answer true, or the tests that expect success from
// here would fail.
bool Finish(TDataMaker& maker) {
  bool ok = maker.WriteListFile();
  // FinishKind stands to the left of && so that it runs for each kind even after an earlier
  // failure. With ok first, one false would skip the remaining kinds.
  for (int kind = 0; kind < ItemKindCount; ++kind) ok = maker.FinishKind(TArticleState(kind)) && ok;
  return ok;
}

}  // namespace

// Pictures belong to this group but get no item, and the advert is an item whose kind does not
// belong. Neither may leave a file, so the expected list names article files and LIST.CNT alone.
TEST(DataMaker, GroupHoldsTheFilesOfItsKindsWithItemsAndNothingElse) {
  fixtures::TScratchFolder output;
  std::mt19937 random(1);
  {
    TDataMaker maker(KindBit(asArticle) | KindBit(asPicture));
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    ASSERT_TRUE(AddPlainArticle(maker, 100, random));
    TAdvertIndex advert;  // not a kind of this group: accepted, written nowhere
    TTitleSections titles;
    TContentSections content;
    TTableImageList tables;
    EXPECT_TRUE(maker.AddAdvert(advert, {}, titles, content[0], content[1], content[2], tables));
    EXPECT_TRUE(Finish(maker));
    EXPECT_TRUE(maker.Completed());
  }
  EXPECT_EQ(Entries(output.Path()),
            (std::vector<std::string>{"ARTI000.CNT", "ARTI000.DIC", "ARTICLE.IDX", "LIST.CNT"}));
}

TEST(DataMaker, EmptyKindSetStandsForArticlesPicturesAndTables) {
  TDataMaker maker(0);
  EXPECT_EQ(maker.GetKinds(), KindBit(asArticle) | KindBit(asPicture) | KindBit(asTable));
}

TEST(DataMaker, NothingShowsInTheOutputFolderUntilTheGroupIsComplete) {
  fixtures::TScratchFolder output;
  // A foreign file is in the folder from the start. It must survive completion, which is why it
  // appears again in the final listing.
  output.Write("NOTES.TXT", "the user's own file");
  std::mt19937 random(2);
  TDataMaker maker(KindBit(asArticle) | KindBit(asTable));
  ASSERT_TRUE(maker.OpenOutput(output.Path()));
  ASSERT_TRUE(AddPlainArticle(maker, 100, random));
  ASSERT_TRUE(maker.WriteListFile());
  ASSERT_TRUE(maker.FinishKind(asArticle));
  // Still a kind to finish: no group files yet, only the writer's private folder.
  for (const std::string& name : Entries(output.Path()))
    EXPECT_TRUE(name == "NOTES.TXT" || name[0] == '.') << name;
  // The table kind received no item, yet the group stays incomplete until this call. It is the
  // last step that makes the files appear, and the listing is taken while the writer still exists.
  ASSERT_TRUE(maker.FinishKind(asTable));
  EXPECT_TRUE(maker.Completed());
  EXPECT_EQ(Entries(output.Path()),
            (std::vector<std::string>{"ARTI000.CNT", "ARTI000.DIC", "ARTICLE.IDX", "LIST.CNT", "NOTES.TXT"}));
}

// The list file is written but the article kind is not finished, so the group is incomplete when
// the writer goes out of scope. Its destructor has to remove the private folder as well, because
// Entries counts hidden names.
TEST(DataMaker, UnfinishedWriterLeavesTheFolderAsItWas) {
  fixtures::TScratchFolder output;
  std::mt19937 random(3);
  {
    TDataMaker maker(KindBit(asArticle));
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    ASSERT_TRUE(AddPlainArticle(maker, 100, random));
    ASSERT_TRUE(maker.WriteListFile());
  }
  EXPECT_TRUE(Entries(output.Path()).empty());
}

TEST(DataMaker, FullDiskLeavesThePreviousGroupInPlace) {
  fixtures::TScratchFolder output;
  std::mt19937 random(4);
  {
    TDataMaker maker(KindBit(asArticle));
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    ASSERT_TRUE(AddPlainArticle(maker, 1000, random));
    ASSERT_TRUE(Finish(maker));
  }
  // The first group was completed and its writer destroyed before the limit applies, so this
  // snapshot describes a whole group that the failing second run must not touch.
  const std::vector<std::string> before = Entries(output.Path());
  const std::string list = output.Read("LIST.CNT"), index = output.Read("ARTICLE.IDX");
  {
    // The limit is declared before the writer and therefore outlives it: the writer's destructor
    // also runs while files cannot grow past 65536 bytes.
    fixtures::TFileSizeLimit limit(64 * 1024);
    TDataMaker maker(KindBit(asArticle));
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    bool added = true;
    // Blocks are written behind the writer and gather in the file's buffer: a failure shows at the
    // latest once its queue and that buffer are full.
    for (int i = 0; i < 32; ++i) added = AddPlainArticle(maker, 20000, random) && added;
    EXPECT_FALSE(added);
    EXPECT_FALSE(Finish(maker));
    EXPECT_FALSE(maker.Completed());
  }
  EXPECT_EQ(Entries(output.Path()), before);
  EXPECT_EQ(output.Read("LIST.CNT"), list);
  EXPECT_EQ(output.Read("ARTICLE.IDX"), index);
}

TEST(DataMaker, UnwritableFolderFailsEveryStep) {
  fixtures::TScratchFolder scratch;
  scratch.Write("plain-file", "x");
  std::mt19937 random(5);
  TDataMaker maker(KindBit(asArticle));
  // The parent of the requested folder is a plain file, so the folder cannot be created whatever
  // rights the user has. The later steps are still called, and each has to report failure after
  // the failed opening.
  EXPECT_FALSE(maker.OpenOutput(scratch.Path() + "plain-file/group"));
  EXPECT_FALSE(AddPlainArticle(maker, 10, random));
  EXPECT_FALSE(Finish(maker));
  EXPECT_FALSE(maker.Completed());
  EXPECT_EQ(Entries(scratch.Path()), std::vector<std::string>{"plain-file"});
}

TEST(DataMaker, VolumesRollOverAtTheSizeLimitEachWithItsDictionary) {
  fixtures::TScratchFolder output;
  std::mt19937 random(6);
  {
    TDataMaker maker(KindBit(asArticle));
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    // This is the smallest limit the writer accepts, as the test of property limits shows, which
    // keeps the amount of data needed for several volumes low. It is set before the first article
    // is added.
    maker.SetMaxFileSize(1048576);
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(AddPlainArticle(maker, 300000, random));
    ASSERT_TRUE(Finish(maker));
  }
  // Each .CNT volume is paired with a .DIC file of the same number; the third .CNT shows that the
  // roll-over happened twice.
  for (const char* name : {"ARTI000.CNT", "ARTI000.DIC", "ARTI001.CNT", "ARTI001.DIC", "ARTI002.CNT"})
    EXPECT_FALSE(output.Read(name).empty()) << name;
  TData2005 reader;
  reader.Open(output.Path());
  ASSERT_EQ(reader.GetRecordCount(asArticle), 7);
  TContentSections content;
  // Article 6 is the last of the seven, counted from 0. Reading it back at full length shows that
  // an article is still found after the roll-overs.
  ASSERT_TRUE(reader.LoadArticleContent(6, content, nullptr));
  EXPECT_EQ(content[1][0].Record<TParagraphSection>()->Text.size(), 300000u);
  // Index records start at byte 24 and take 40 bytes each, so record 6 starts at 24 + 240 = 264.
  // Its byte 4 holds the volume number.
  const std::string record = output.Read("ARTICLE.IDX").substr(24 + 6 * 40, 40);
  EXPECT_GE(uint8_t(record[4]), 2) << "the last article lies in a later volume";
}

// A refused value leaves the property as it was and is not moved to the nearest limit: 1048575
// keeps 2097152000 instead of becoming 1048576. The same holds for the minor version, where 14
// leaves 13 and 0 is accepted.
TEST(DataMaker, PropertiesOutsideTheirLimitsAreIgnored) {
  TDataMaker maker(KindBit(asArticle));
  maker.SetMaxFileSize(1048575);
  EXPECT_EQ(maker.GetMaxFileSize(), 2097152000);
  maker.SetMaxFileSize(2097152001);
  EXPECT_EQ(maker.GetMaxFileSize(), 2097152000);
  maker.SetMaxFileSize(1048576);
  EXPECT_EQ(maker.GetMaxFileSize(), 1048576);
  maker.SetDataMinor(14);
  EXPECT_EQ(maker.GetDataMinor(), 13);
  maker.SetDataMinor(0);
  EXPECT_EQ(maker.GetDataMinor(), 0);
}

TEST(DataMaker, ValuesAndSelfMadeCharactersAreNumberedOnce) {
  TDataMaker maker(KindBit(asArticle));
  // Numbered values keep the number given; text values count up, one per text whatever the case
  // of its ASCII letters.
  EXPECT_EQ(maker.AddListValue(1, 9, nullptr, "nine"), 9);
  EXPECT_EQ(maker.AddListValue(1, 3, nullptr, "three"), 3);
  EXPECT_EQ(maker.AddListValue(1, 9, nullptr, "again"), 9);
  // Field 16 counts by text, so the 77 passed in has no effect and the first text gets 0. Two
  // lines on, "li" finds the entry of "Li" and gets 0 again.
  EXPECT_EQ(maker.AddListValue(16, 77, nullptr, "Li"), 0);
  EXPECT_EQ(maker.AddListValue(16, 77, nullptr, Gbk("王")), 1);
  EXPECT_EQ(maker.AddListValue(16, 0, nullptr, "li"), 0);
  EXPECT_EQ(maker.AddListValue(13, 0, nullptr, "title"), -1);  // 标题 has no value list
  // A glyph is recognised by its content: the repeat of HalfGlyph(0) gets its old number and does
  // not raise the count. Full-width glyphs have a counter of their own, so the first one is 0
  // although two half-width ones exist.
  EXPECT_EQ(maker.AddDBCChar(HalfGlyph(0)), 0);
  EXPECT_EQ(maker.AddDBCChar(HalfGlyph(1)), 1);
  EXPECT_EQ(maker.AddDBCChar(HalfGlyph(0)), 0);
  EXPECT_EQ(maker.AddSBCChar(FullGlyph(0)), 0);
  EXPECT_EQ(maker.GetHalfWidthCount(), 2);
  EXPECT_EQ(maker.GetFullWidthCount(), 1);
}

TEST(DataMaker, DatePathsAndCategoriesIndexTheItems) {
  fixtures::TScratchFolder output;
  std::mt19937 random(7);
  {
    TDataMaker maker(KindBit(asArticle));
    // A category tree: A 总类; B 经济 with B1 金融.
    TIndexTreeNode* a = NewTreeNode(false);
    TIndexTreeNode* b = NewTreeNode(false);
    TIndexTreeNode* b1 = NewTreeNode(false);
    a->Level = b->Level = 1;
    b1->Level = 2;
    a->Caption = "A " + Gbk("总类");
    b->Caption = "B " + Gbk("经济");
    b1->Caption = "B1 " + Gbk("金融");
    a->Next = b;
    b->Prev = a;
    b->FirstChild = b1;
    b1->Parent = b;
    EXPECT_TRUE(maker.SeedTree(10, a));
    // Seeding makes copies, so the source nodes can be freed before the first article is filed
    // under the tree.
    FreeTreeNodes(a);
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    // The order of these two calls fixes the numbers: the first text becomes 0 and the second 1,
    // and the article's LanMu list below refers to them by those numbers.
    maker.AddListValue(9, 0, nullptr, Gbk("要闻"));
    maker.AddListValue(9, 0, nullptr, "100%");

    TArticleIndex first;
    first.RiQi = PackDate(2005, 0, 0);  // a year only: the columns name the further levels
    first.LanMu = {0, 1};
    // Codes are separated by a full-width blank. B1 and A each receive the article, while Z9
    // matches no seeded node.
    first.FenLei = "B1" + Gbk("　") + "A" + Gbk("　") + "Z9";
    ASSERT_TRUE(AddPlainArticle(maker, 10, random, first));
    TArticleIndex second;
    second.RiQi = PackDate(2005, 3, 0);
    second.FenLei = "B(x)";
    ASSERT_TRUE(AddPlainArticle(maker, 10, random, second));
    ASSERT_TRUE(Finish(maker));
  }
  TData2005 reader;
  reader.Open(output.Path());
  // Tree 3 is built from the dates. The first article follows the path year, column 0, column 1;
  // the second follows year, month. Both share one year node, whose children are the first column
  // and then the month.
  TIndexTreeNode* year = reader.GetIndexTree(3);
  ASSERT_TRUE(year);
  EXPECT_EQ(year->Caption, Gbk("2005年"));
  EXPECT_FALSE(year->Items);  // only the last node of a path carries items
  const TIndexTreeNode* column = year->FirstChild;
  ASSERT_TRUE(column && column->FirstChild && column->Next);
  EXPECT_EQ(column->Caption, Gbk("要闻"));
  EXPECT_EQ(column->FirstChild->Caption, "100%");  // captions go in as they are
  EXPECT_EQ(column->FirstChild->Items->Items[0].Kinds[asArticle], TIntegerList{0});
  EXPECT_EQ(column->Next->Caption, Gbk("03月"));
  EXPECT_EQ(column->Next->Items->Items[0].Kinds[asArticle], TIntegerList{1});

  TIndexTreeNode* categories = reader.GetIndexTree(10);
  ASSERT_TRUE(categories && categories->Next && categories->Next->FirstChild);
  EXPECT_EQ(categories->Caption, "A " + Gbk("总类"));
  EXPECT_EQ(categories->Items->Items[0].Kinds[asArticle], TIntegerList{0});
  EXPECT_FALSE(categories->Next->Items) << "B(x) is the code B(), not B";
  // The article is filed under B1 itself and not under its parent B, whose Items stay unset. Item
  // numbers count from 0 in the order of adding.
  EXPECT_EQ(categories->Next->FirstChild->Items->Items[0].Kinds[asArticle], TIntegerList{0});
  EXPECT_FALSE(categories->Next->FirstChild->Next) << "no node is made for Z9";
}

TEST(DataMaker, LinksAndButtonsOfTheSourceGroupAreCopiedOnce) {
  TDataGlobalsGuard globals;
  fixtures::TScratchFolder work, source, output;
  SystemParam.WorkDir = work.Path();
  work.Write(kRegionFileName, RegionFileBytes());
  WriteSample(source.Path(), 13);
  TData2005 sourceReader;
  sourceReader.Open(source.Path());
  {
    TDataMaker maker(KindBit(asArticle));
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    // New numbers follow the order of first use: source link 1 becomes 0 and link 2 becomes 1.
    // Asking for link 1 again returns 0 without a second copy, and a link that cannot be taken
    // gives -1. Buttons follow the same rule.
    EXPECT_EQ(maker.AddArticleLink(sourceReader, 1, nullptr), 0);
    EXPECT_EQ(maker.AddArticleLink(sourceReader, 2, nullptr), 1);
    EXPECT_EQ(maker.AddArticleLink(sourceReader, 1, nullptr), 0);
    EXPECT_EQ(maker.AddArticleLink(sourceReader, 3, nullptr), -1);
    EXPECT_EQ(maker.AddButtonInfo(sourceReader, 0), 0);
    EXPECT_EQ(maker.AddButtonInfo(sourceReader, 0), 0);
    EXPECT_EQ(maker.AddButtonInfo(sourceReader, 1), -1);
    std::mt19937 random(8);
    ASSERT_TRUE(AddPlainArticle(maker, 10, random));
    ASSERT_TRUE(Finish(maker));
  }
  SystemParam.WorkDir = "";
  TData2005 reader;
  reader.Open(output.Path());
  ASSERT_EQ(reader.GetArticleLinks().size(), 2u);
  TSectionList note;
  // The working folder is set again before the note is loaded, because the region file named in
  // the note is looked up in that folder below.
  SystemParam.WorkDir = work.Path();
  ASSERT_TRUE(reader.LoadLinkContent(0, note));
  ASSERT_EQ(note.size(), 2u);
  EXPECT_EQ(note[0].Record<TParagraphSection>()->Text, Gbk("注释内容"));
  // The note's region file travels with it, from the source group's list file into the new one's.
  ASSERT_TRUE(note[1].Record<TFormatSection>());
  EXPECT_EQ(work.Read(note[1].Record<TFormatSection>()->FileName), RegionFileBytes());
  EXPECT_EQ(reader.GetArticleLinks()[1].Text, "http://example.org/");
  TByteList picture;
  ASSERT_TRUE(reader.GetButtonData(0, picture));
  EXPECT_EQ(picture, ButtonPicture());
}

TEST(DataMaker, FilesCarryTheProgramsHeaderWithTheGroupsIdAndMinorVersion) {
  TGlobalsGuard globals;
  // The global header is changed before the writer is created, so the values are in place whenever
  // the writer takes them over.
  ProgramFileHeader.UnitCode = 777;  // as an edition's start-up would set it
  ProgramFileHeader.ProductCode = 9;
  fixtures::TScratchFolder output;
  int32_t id = 0;
  {
    TDataMaker maker(KindBit(asArticle));
    id = maker.GetGroupId();
    ASSERT_TRUE(maker.OpenOutput(output.Path()));
    // The minor version is set after the output was opened and must still reach the header of all
    // four files.
    maker.SetDataMinor(6);
    std::mt19937 random(9);
    ASSERT_TRUE(AddPlainArticle(maker, 10, random));
    ASSERT_TRUE(Finish(maker));
  }
  for (const char* name : {"LIST.CNT", "ARTICLE.IDX", "ARTI000.CNT", "ARTI000.DIC"}) {
    TRecordStream file(output.Path() + name, fmOpenRead, 1);
    TDataFileHeader header;
    ASSERT_TRUE(ReadFileHeader(file, header)) << name;
    EXPECT_EQ(header, (TDataFileHeader{2005, 6, 777, 9, id})) << name;
  }
}

TEST(DataMaker, SeedingCopiesTheNodeItsSiblingsAndTheirDescendantsOnly) {
  // x; y with child y1; z — seeded from y1: only y1 is copied, not z.
  TIndexTreeNode* x = NewTreeNode(false);
  TIndexTreeNode* y = NewTreeNode(false);
  // This is the one node created with true, and its copy is still expected to have no Items.
  TIndexTreeNode* y1 = NewTreeNode(true);
  TIndexTreeNode* z = NewTreeNode(false);
  x->Caption = "X";
  y->Caption = "Y";
  y1->Caption = "Y1";
  z->Caption = "Z";
  x->Level = y->Level = z->Level = 1;
  y1->Level = 1;
  x->Next = y;
  y->Prev = x;
  y->Next = z;
  z->Prev = y;
  y->FirstChild = y1;
  y1->Parent = y;
  TDataMaker maker(KindBit(asArticle));
  EXPECT_TRUE(maker.SeedTree(10, y1));
  FreeTreeNodes(x);
  // GetItemTree returns a root above the seeded nodes, so the first copy is its FirstChild. The
  // reader's GetIndexTree, used in the test of dates and categories, returns the first node
  // itself.
  const TIndexTreeNode* root = maker.GetItemTree(10);
  ASSERT_TRUE(root && root->FirstChild);
  EXPECT_EQ(root->FirstChild->Caption, "Y1");
  EXPECT_FALSE(root->FirstChild->Items) << "the copies carry no items";
  EXPECT_FALSE(root->FirstChild->Next);
  EXPECT_FALSE(maker.GetItemTree(9)) << "栏目 is no tree";
}
