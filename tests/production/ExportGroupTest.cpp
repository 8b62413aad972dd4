// Export and merge read back through the 2005 reader: every renumbered reference must name the
// item it named in its source group.
#include "dataaccess/Catalogue.h"
#include "dataaccess/Data2005.h"
#include "dataaccess/DataInfo.h"
#include "foundation/GbkIniFile.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"
#include "production/DataMakerInternal.h"
#include "production/ExportGroup.h"
#include "production/MarkupRenumber.h"
#include "production/PageFileLinks.h"
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using platform::Gbk;

namespace {

// ---- Marked-up text ------------------------------------------------------------------------------

struct TMarkupCase {
  const char* name;
  std::string text;
  std::string expected;
};

// Both sides of a mark matter here: glyph and button numbers stand between a pair of the same code
// byte, while a link's number comes only after its visible text. The nested rows check that a
// glyph within link text and a link within a fraction are each renumbered by their own mapping, so
// link 2 in the fraction becomes 3 while button 0 beside it becomes 10.
TEST(RenumberMarkup, ReplacesTheDigitsOfEveryNumberedMarkAtAnyDepth) {
  // Glyph n -> n + 100, button n -> n + 10, link n -> n + 1, link 9 and glyph 7 unmapped.
  const TMarkupNumbering numbering{
      [](int32_t n) { return n == 7 ? -1 : n + 100; }, [](int32_t n) { return n + 10; },
      [](int32_t n) { return n == 9 ? -1 : n + 1; }};
  // The literals are split after each code byte because a hex escape takes in every hex digit that
  // follows: "\x01" "3" is two characters, while "\x013" would be a single one. Joining the pieces
  // would change the test data.
  const TMarkupCase cases[] = {
      {"plain text stays", "ab\xD6\xD0", "ab\xD6\xD0"},
      {"glyph", "a\x01" "3\x01" "b", "a\x01" "103\x01" "b"},
      {"button", "\x04" "2\x04", "\x04" "12\x04"},
      {"link", "\x03\x10" "see\x10" "4\x10" "z", "\x03\x10" "see\x10" "5\x10" "z"},
      {"glyph inside a link's visible text", "\x03\x10" "\x01" "1\x01\x10" "0\x10",
       "\x03\x10" "\x01" "101\x01\x10" "1\x10"},
      {"link inside a fraction", "\x11\x10" "\x03\x10" "x\x10" "2\x10\x10" "\x04" "0\x04\x10",
       "\x11\x10" "\x03\x10" "x\x10" "3\x10\x10" "\x04" "10\x04\x10"},
      {"unmapped marks lose their digits", "\x01" "7\x01\x03\x10" "y\x10" "9\x10",
       "\x01\x01\x03\x10" "y\x10\x10"},
      {"glyph cut off by the end of the text", "a\x01" "5", "a\x01" "105"},
      {"link cut off before its target", "\x03\x10" "abc", "\x03\x10" "abc"},
      {"query-form glyph stays", "\x01\x10" "1\x10" "00\x10", "\x01\x10" "1\x10" "00\x10"},
  };
  for (const auto& c : cases) EXPECT_EQ(RenumberMarkup(c.text, numbering), c.expected) << c.name;
}

// ---- Page-file links ---------------------------------------------------------------------------

struct TLinkCase {
  const char* name;
  std::string bytes;
  std::string expected;
  // A field whose new number has too many digits is blanked too, but counts as TooLong and not as
  // Blanked. Blanked counts the links whose article has no number in the new group.
  TPageLinkReport report;
};

// Built by count, because a string made from a plain literal would end at the first NUL.
std::string Nul(int n) { return std::string(size_t(n), '\0'); }

// The room of a field is its digits plus the NULs right after them. "7" with two NULs has three
// bytes and can take 123, whereas "8" with two NULs cannot take the four digits of 1234. Spare
// bytes are filled with NULs, so 12345 turned into 6 leaves one digit and four NULs, and whatever
// follows the field keeps its offset.
TEST(RewriteArticleLinks, RewritesFieldsInPlaceAndNothingElse) {
  // 7 -> 123, 3 -> 5, 12345 -> 6, 8 -> 1234, others are not in the new group.
  const TArticleNumberMap map = [](int32_t n) {
    switch (n) {
      case 7: return 123;
      case 3: return 5;
      case 12345: return 6;
      case 8: return 1234;
      default: return -1;
    }
  };
  const std::string loop = "http://127.0.0.1/a/";
  const TLinkCase cases[] = {
      {"padded field takes a longer number", "<" + loop + "7" + Nul(2) + ">", "<" + loop + "123>", {1, 0, 0}},
      {"shorter number is padded", loop + "12345)", loop + "6" + Nul(4) + ")", {1, 0, 0}},
      {"localhost is an article link too", "http://localhost/a/3" + Nul(1), "http://localhost/a/5" + Nul(1), {1, 0, 0}},
      {"article not in the new group is blanked", loop + "4" + Nul(3) + "x", loop + Nul(4) + "x", {0, 1, 0}},
      {"number that does not fit is blanked: the old one names another article now",
       loop + "8" + Nul(2) + "/" + loop + "7" + Nul(2), loop + Nul(3) + "/" + loop + "123", {1, 0, 1}},
      {"other hosts and paths are kept", "http://example.com/a/7 http://127.0.0.1/b/7",
       "http://example.com/a/7 http://127.0.0.1/b/7", {0, 0, 0}},
      {"a prefix without a field is kept", loop, loop, {0, 0, 0}},
      {"digits beyond 32 bits name no article", loop + "99999999999", loop + Nul(11), {0, 1, 0}},
  };
  for (const auto& c : cases) {
    // The rewrite works through a span on the bytes themselves, so each row is run on a copy and
    // the table keeps its input.
    std::string bytes = c.bytes;
    const TPageLinkReport report =
        RewriteArticleLinks(std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()), map);
    EXPECT_EQ(bytes, c.expected) << c.name;
    EXPECT_EQ(bytes.size(), c.bytes.size()) << c.name;
    EXPECT_EQ(report.Rewritten, c.report.Rewritten) << c.name;
    EXPECT_EQ(report.Blanked, c.report.Blanked) << c.name;
    EXPECT_EQ(report.TooLong, c.report.TooLong) << c.name;
  }
}

// ---- Groups written by the writer ----------------------------------------------------------------

std::array<uint8_t, 16> HalfBitmap(int seed) {
  std::array<uint8_t, 16> rows{};
  // The rows depend on the seed so that a glyph shows which group it came from: seed 1 gives the
  // bytes 31 to 46 and seed 2 gives 62 to 77, which have no value in common.
  for (int r = 0; r < 16; ++r) rows[r] = uint8_t(seed * 31 + r);
  return rows;
}

std::array<uint8_t, 32> FullBitmap(int seed) {
  std::array<uint8_t, 32> rows{};
  for (int r = 0; r < 32; ++r) rows[r] = uint8_t(seed * 17 + 3 * r);
  return rows;
}

TParagraphSections OneParagraph(const std::string& text) {
  return {TParagraphSection{text, {}, float(text.size()), 1}};
}

// The kind is left at its default here, while PictureItem has to set it along with its record. The
// item owns the section it is given.
TSectionItem ParagraphItem(const std::string& text) {
  TSectionItem item;
  item.Section = std::make_unique<TParagraphSection>(OneParagraph(text)[0]);
  return item;
}

TSectionItem PictureItem(int32_t number) {
  TSectionItem item;
  item.Kind = skPicture;
  auto picture = std::make_unique<TPictureSection>();
  picture->PictureNo = number;
  item.Section = std::move(picture);
  return item;
}

// A group of `articles` articles and `pictures` pictures with one page image. Article i names
// picture i % pictures (in its related list and in its body), even articles link to article
// (i + 7) % articles, every body shows the group's half-width and full-width self-made character
// and its button; authors alternate between the group's two. The page lists every article with
// an area each, and its page file links to the articles named in pageLinks.
struct TGroupPlan {
  int Articles = 10;
  int Pictures = 3;
  // Marks everything that must be traceable to its group after a merge: bitmaps, button and
  // picture bytes, the page-file name and the letter in the titles. The letter is 'A' + Seed, so
  // the titles of group A (seed 1) carry a B and those of group B (seed 2) a C.
  int Seed = 1;
  std::array<const char*, 2> Authors{"甲", "乙"};
  // Serves both as the issue number and as the day of March for pictures, pages and, when Days is
  // empty, articles, so it must be a valid day.
  int32_t Issue = 1;
  std::vector<int> Days;  // days of March the articles fall on in turn; none: the issue's
  // WriteGroup does not write these bytes. The test has to put them into the work folder under
  // PageFileName first, since the maker is given only the name.
  std::string PageFile;   // bytes of the page file
};

// The seed keeps the names apart, so the page files of two groups can lie in the same work folder.
std::string PageFileName(const TGroupPlan& plan) { return "PAGE" + std::to_string(plan.Seed); }

std::string ArticleBody(int i) {
  std::string text = Gbk("正文") + "\x01" "0\x01" "\x01" "1\x01" "\x04" "0\x04";
  // WriteGroup makes links for even articles only, one after the other, so the link of article i
  // has the number i / 2: article 4 uses link 2.
  if (i % 2 == 0) text += "\x03\x10" + Gbk("见") + "\x10" + std::to_string(i / 2) + "\x10";
  return text;
}

// The marks in ArticleBody refer to glyphs, button and links by number, so the order in which they
// are added here fixes what those numbers mean: the half-width glyph is 0, the full-width one
// follows as 1, and the button is 0. The list file and the three kinds are finished only after the
// last item is added. The checks are EXPECT because ASSERT cannot be used in a function that
// returns a value.
int32_t WriteGroup(const std::string& folder, const TGroupPlan& plan) {
  TDataMaker maker(KindBit(asArticle) | KindBit(asPicture) | KindBit(asFormat));
  EXPECT_TRUE(maker.OpenOutput(folder));
  maker.AddDBCChar(HalfBitmap(plan.Seed));
  maker.AddSBCChar(FullBitmap(plan.Seed));
  TButtonInfo button;
  button.Width = 16;
  button.Height = 16;
  button.FormatCode = 2;
  TByteList buttonPicture(20, uint8_t(plan.Seed));
  maker.AppendButtonInfo(button, buttonPicture);
  // With 10 articles the links 0 to 4 lead to articles 7, 9, 1, 3 and 5. With 5 articles the links
  // 0 to 2 lead to 2, 4 and 1.
  for (int i = 0; i < plan.Articles; i += 2) {
    TArticleLink link;
    link.LinkType = 1;
    link.LinkKind = asArticle;
    link.Target.Offset = (i + 7) % plan.Articles;
    maker.AppendArticleLink(link, nullptr);
  }
  const std::string issue = Gbk("第") + std::to_string(plan.Issue) + Gbk("期");
  for (int i = 0; i < plan.Articles; ++i) {
    TArticleIndex index;
    // Days is used in turn: with {1, 3, 5, 7} article 4 would fall on the 1st again.
    index.RiQi = PackDate(2005, 3, plan.Days.empty() ? plan.Issue : plan.Days[size_t(i) % plan.Days.size()]);
    index.QiHao = maker.AddListValue(gyQiHao, plan.Issue, nullptr, issue);
    index.ZuoZhe = {maker.AddListValue(gyZuoZhe, 0, nullptr, Gbk(plan.Authors[size_t(i % 2)]))};
    index.RelatedPictures = {i % plan.Pictures};
    index.RelatedFormats = {0};
    TTitleSections titles;
    titles[1] = OneParagraph(Gbk("标题") + char('A' + plan.Seed) + std::to_string(i));
    TSectionList prologue, body, epilogue;
    body.push_back(ParagraphItem(ArticleBody(i)));
    body.push_back(PictureItem(i % plan.Pictures));
    TTableImageList tables;
    EXPECT_TRUE(maker.AddArticle(index, titles, prologue, body, epilogue, tables));
  }
  for (int j = 0; j < plan.Pictures; ++j) {
    TPictureIndex index;
    index.RiQi = PackDate(2005, 3, plan.Issue);
    // Picture j names article j, so a plan needs at least as many articles as pictures for the
    // reference to hold.
    index.RelatedArticle = j;
    TTitleSections titles;
    titles[1] = OneParagraph(Gbk("图") + char('A' + plan.Seed) + std::to_string(j));
    TSectionList description;
    TTableImageList tables;
    // The fill value names group and picture at once: picture 1 of seed 2 is 64 bytes of 33. The
    // values of two seeds stay apart as long as a group has no more than 16 pictures.
    TByteList picture(64, uint8_t(16 * plan.Seed + j)), thumbnail(8, uint8_t(j));
    EXPECT_TRUE(maker.AddPicture(index, titles, description, tables, picture, thumbnail));
  }
  TFormatIndex page;
  page.RiQi = PackDate(2005, 3, plan.Issue);
  page.PdfWidth = 600;
  page.PdfHeight = 800;
  for (int i = 0; i < plan.Articles; ++i) {
    page.RelatedArticles.push_back(i);
    // Each article gets a band of its own, ten units below the one before. The top therefore still
    // tells the old article number after renumbering: a top of 90 belonged to article 9.
    page.Areas.push_back(TArticleRect{0, 10 * i, 100, 10 * i + 9, i});
  }
  TByteList picture, thumbnail;
  EXPECT_TRUE(maker.AddFormat(page, {}, PageFileName(plan), picture, thumbnail));
  EXPECT_TRUE(maker.WriteListFile());
  for (TArticleState kind : {asArticle, asPicture, asFormat}) EXPECT_TRUE(maker.FinishKind(kind));
  EXPECT_TRUE(maker.Completed());
  return maker.GetGroupId();
}

// Groups take part in a merge in the order they are installed, so the first one keeps its numbers.
// InUse keeps its default, on which the merges rely to take in both groups.
void Install(const std::string& folder, const std::string& name) {
  TDataGroupInfo info;
  // A failed ASSERT leaves only this helper. The calling test goes on with the group not in the
  // list.
  ASSERT_EQ(CheckDataGroupFolder(folder, info.Header, info.FileMask, -1), gckUsable);
  info.Folder = folder;
  info.Name = name;
  info.Available = 1;
  InstalledGroups.Items.push_back(info);
}

// The width must be at least the number of digits, or the count given to Nul would be negative and
// turn into a huge size. Number 12 in a width of 3 gives "12" and one NUL; number 9 in a width of
// 1 leaves no spare room.
std::string LinkField(int32_t number, int width) {
  std::string digits = std::to_string(number);
  return digits + Nul(width - int(digits.size()));
}

// A small PDF whose link annotations hold the given fields after the article-link prefix.
std::string PdfWithFields(const std::vector<std::string>& fields) {
  std::string bytes = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n";
  for (const std::string& field : fields) bytes += "<< /URI (http://127.0.0.1/a/" + field + ") >>\n";
  bytes += "trailer << /Root 1 0 R >>\n%%EOF\n";
  return bytes;
}

std::string PdfWithLinks(const std::vector<std::pair<int32_t, int>>& links) {
  std::vector<std::string> fields;
  for (const auto& [number, width] : links) fields.push_back(LinkField(number, width));
  return PdfWithFields(fields);
}

// The reader hands back the file's name without its extension. An export that gives no name yields
// an empty string, which then fails the caller's comparison with the expected bytes.
std::string ExportedPageFile(TData2005& reader, int32_t page, const fixtures::TScratchFolder& into) {
  std::string name;
  reader.ExportFormatFile(page, nullptr, into.Path() + "page" + std::to_string(page), name);
  return name.empty() ? std::string() : into.Read(name + ".PDF");
}

// Returns the text of the last paragraph in the body, which is the only one in the articles
// WriteGroup makes. Records of another type, such as the picture, are passed over. An unreadable
// article is reported as a failure and gives an empty text.
std::string BodyText(TData2005& reader, int32_t article) {
  TContentSections content;
  EXPECT_TRUE(reader.LoadArticleContent(article, content, nullptr));
  std::string text;
  for (const auto& item : content[1])
    if (const auto* paragraph = item.Record<TParagraphSection>()) text = paragraph->Text;
  return text;
}

int32_t BodyPicture(TData2005& reader, int32_t article) {
  TContentSections content;
  EXPECT_TRUE(reader.LoadArticleContent(article, content, nullptr));
  for (const auto& item : content[1])
    if (const auto* picture = item.Record<TPictureSection>()) return picture->PictureNo;
  // Not -1, which a read-back reference holds when its item was not exported, so a body without a
  // picture cannot be mistaken for that.
  return -2;
}

// The numbers of the marks in a text, in order: g glyph, b button, l link.
std::string MarkNumbers(const std::string& text) {
  // A link is noted when it closes, because its number stands after its visible text. Marks within
  // that text therefore come before it in the result. The body of article 0 as written by
  // WriteGroup gives "g0g1b0l0".
  std::string numbers;
  TMarkupScanner scanner(text);
  TMarkupEvent event;
  while (scanner.Next(event)) {
    if (event.Kind == TMarkupEventKind::Glyph) numbers += "g" + std::to_string(event.Number);
    if (event.Kind == TMarkupEventKind::Button) numbers += "b" + std::to_string(event.Number);
    if (event.Kind == TMarkupEventKind::Close && event.Code == kMarkLink) numbers += "l" + std::to_string(event.Number);
  }
  return numbers;
}

// Slot 1 is the one WriteGroup fills. A missing title gives an empty string instead of an access
// to an empty list.
std::string Title(TData2005& reader, int32_t article) {
  TArticleIndex index;
  TTitleSections titles;
  EXPECT_TRUE(reader.ReadArticleIndex(article, index, titles));
  return titles[1].empty() ? std::string() : titles[1][0].Text;
}

// Spans have no comparison operator, so glyphs from the reader and bitmaps from the test are both
// turned into vectors, which EXPECT_EQ can compare and print.
std::vector<uint8_t> Bytes(std::span<const uint8_t> span) { return {span.begin(), span.end()}; }
template <size_t N>
std::vector<uint8_t> Bytes(const std::array<uint8_t, N>& array) { return {array.begin(), array.end()}; }

// A run as its worker makes it: the snapshot first (on this thread, the interface thread here).
bool RunFromSnapshot(TDeriveJob& job) {
  job.TakeSnapshot();
  return job.Run();
}

// Holds what the tests share: scratch folders for the work files, the two source groups and the
// targets, the plans of both groups and the messages of the runs. A test sets up its groups first,
// then builds a job with Job and runs it through RunFromSnapshot.
class ExportGroup : public ::testing::Test {
 protected:
  // The work folder has to be set before a group is written, as the page files are placed there.
  // The installed list is emptied so that a merge takes only the groups the test installs.
  void SetUp() override {
    SystemParam.WorkDir = work.Path();
    InstalledGroups.Items.clear();
  }

  // Writes and installs the two groups of the merge: A with 10 articles, B with 5.
  void WriteTwoGroups() {
    // The field for 3 has two spare bytes and the field for 9 has none, so a new number for 9 fits
    // only if it has one digit.
    a.PageFile = PdfWithLinks({{3, 3}, {9, 1}});
    b.Articles = 5;
    b.Pictures = 2;
    b.Seed = 2;
    // 乙 is an author in both groups, so the merge must join two values into one, while 丙 is new
    // and must be added.
    b.Authors = {"乙", "丙"};
    b.Issue = 2;
    // 4 -> 14 does not fit its one-byte field, where 4 would name an article of the first group;
    // 2 -> 12 fits three bytes.
    b.PageFile = PdfWithLinks({{2, 3}, {4, 1}});
    // Both page files must be in the work folder before WriteGroup runs, since it passes only
    // their names to the maker.
    work.Write(PageFileName(a) + ".PDF", a.PageFile);
    work.Write(PageFileName(b) + ".PDF", b.PageFile);
    idA = WriteGroup(groupA.Path(), a);
    idB = WriteGroup(groupB.Path(), b);
    Install(groupA.Path(), "A");
    Install(groupB.Path(), "B");
  }

  // Collects the messages of all jobs in a test, so a test with several runs has to empty it
  // between them.
  std::vector<std::string> messages;
  std::unique_ptr<TDeriveJob> Job(int mode, const std::string& output, TDeriveCollector collector) {
    auto job = std::make_unique<TDeriveJob>();
    job->Mode = mode;
    job->Kind = asArticle;
    job->OutputFolder = output;
    job->Collector = std::move(collector);
    // The hook writes into the fixture, so a job must not run after its test has ended.
    job->Hooks.Message = [this](const std::string& text) { messages.push_back(text); };
    return job;
  }

  TDataGlobalsGuard globals;
  fixtures::TScratchFolder work, groupA, groupB, parent;
  TGroupPlan a, b;
  int32_t idA = 0, idB = 0;
};

// The installed list is read when the collector is called, not when it is made, so a change
// between the two counts. A null entry stands for the whole group, in contrast to the nodes of the
// export tests, which name their articles.
TDeriveCollector InstalledInUse() {
  return [](int, TItemIndexList& list) {
    ClearItemIndexList(list);
    for (const auto& group : InstalledGroups.Items)
      if (group.InUse) AddItemIndex(list, group.Header.GroupId, nullptr);
  };
}

// The numbers of group B move up by what A holds: articles by 10, pictures by 3, links by 5, the
// page and the button by 1. Glyphs are less regular, because all half-width ones come before the
// full-width ones: B's half-width 0 becomes 1 and its full-width 1 becomes 3, but A's own
// full-width glyph moves as well, from 1 to 2.
TEST_F(ExportGroup, MergeShiftsTheSecondGroupAndEveryReferenceToIt) {
  WriteTwoGroups();
  const std::string output = parent.Path() + "merged/";
  auto job = Job(dmMerge, output, InstalledInUse());
  ASSERT_TRUE(RunFromSnapshot(*job));

  TData2005 reader;
  reader.Open(output);
  ASSERT_EQ(reader.GetRecordCount(asArticle), 15);
  ASSERT_EQ(reader.GetRecordCount(asPicture), 5);
  ASSERT_EQ(reader.GetRecordCount(asFormat), 2);
  ASSERT_EQ(reader.HalfGlyphs.size(), 2u);
  ASSERT_EQ(reader.FullGlyphs.size(), 2u);
  // Glyph numbers in text: half-width 0..1, then full-width 2..3.
  const struct {
    int32_t article;
    std::string title;
    std::string marks;  // glyphs, button, link
    // Article 14 is B's article 4. Its link 2 comes after the five links of A and becomes 7; its
    // target (4 + 7) % 5 = 1 becomes 11. The -1 of article 3 is never compared, as an odd article
    // has no link.
    int32_t linkTarget;
    int seed;
  } rows[] = {
      {0, Gbk("标题B0"), "g0g2b0l0", 7, 1},
      {3, Gbk("标题B3"), "g0g2b0", -1, 1},
      {10, Gbk("标题C0"), "g1g3b1l5", 12, 2},
      {14, Gbk("标题C4"), "g1g3b1l7", 11, 2},
  };
  const auto& links = reader.GetArticleLinks();
  for (const auto& row : rows) {
    EXPECT_EQ(Title(reader, row.article), row.title) << row.article;
    const std::string body = BodyText(reader, row.article);
    EXPECT_EQ(MarkNumbers(body), row.marks) << row.article;
    TMarkupScanner scanner(body);
    TMarkupEvent event;
    while (scanner.Next(event)) {
      if (event.Kind == TMarkupEventKind::Glyph) {
        // Two half-width glyphs come first, so 2 is the first full-width number and has to be
        // taken off to index the full-width table.
        if (event.Number < 2) {
          EXPECT_EQ(Bytes(reader.GetDBCGlyph(event.Number)), Bytes(HalfBitmap(row.seed))) << row.article;
        } else {
          EXPECT_EQ(Bytes(reader.GetSBCGlyph(event.Number - 2)), Bytes(FullBitmap(row.seed))) << row.article;
        }
      }
      if (event.Kind == TMarkupEventKind::Close && event.Code == kMarkLink) {
        // Stops the test before an index outside the table. A negative number fails here too,
        // since it becomes a very large size.
        ASSERT_LT(size_t(event.Number), links.size());
        EXPECT_EQ(links[size_t(event.Number)].Target.Offset, row.linkTarget) << row.article;
      }
    }
  }
  EXPECT_EQ(reader.GetButtonInfos().size(), 2u);

  // Related items and values of the second group's articles and pictures.
  TArticleIndex article;
  TTitleSections titles;
  // Article 11 is B's article 1: picture 1 % 2 = 1 becomes 4, page 0 becomes 1, and being odd it
  // has B's second author.
  ASSERT_TRUE(reader.ReadArticleIndex(11, article, titles));
  EXPECT_EQ(article.RelatedPictures, TIntegerList{4});
  EXPECT_EQ(article.RelatedFormats, TIntegerList{1});
  EXPECT_EQ(BodyPicture(reader, 11), 4);
  ASSERT_EQ(article.ZuoZhe.size(), 1u);
  EXPECT_EQ(reader.GetListValueName(gyZuoZhe, article.ZuoZhe[0]), Gbk("丙"));
  EXPECT_EQ(reader.GetListValueName(gyQiHao, article.QiHao), Gbk("第2期"));
  // Article 1 of A is odd and article 0 of B, now 10, is even, so both were written with 乙, though
  // at different places in their groups' author pairs.
  ASSERT_TRUE(reader.ReadArticleIndex(1, article, titles));
  TArticleIndex other;
  ASSERT_TRUE(reader.ReadArticleIndex(10, other, titles));
  EXPECT_EQ(article.ZuoZhe, other.ZuoZhe) << "乙 of both groups is one value";
  TPictureIndex picture;
  ASSERT_TRUE(reader.ReadPictureIndex(4, picture, titles, nullptr));
  EXPECT_EQ(picture.RelatedArticle, 11);
  TByteList data;
  ASSERT_TRUE(reader.GetPictureData(4, data));
  EXPECT_EQ(data, TByteList(64, uint8_t(16 * 2 + 1)));

  // The second page: areas shifted, page-file links rewritten in place.
  TFormatIndex page;
  ASSERT_TRUE(reader.ReadFormatIndex(1, page));
  ASSERT_EQ(page.Areas.size(), 5u);
  EXPECT_EQ(page.Areas[4].ArticleNo, 14);
  EXPECT_EQ(page.RelatedArticles, (TIntegerList{10, 11, 12, 13, 14}));
  fixtures::TScratchFolder pages;
  EXPECT_EQ(ExportedPageFile(reader, 0, pages), a.PageFile) << "the first group keeps its numbers";
  EXPECT_EQ(ExportedPageFile(reader, 1, pages), PdfWithFields({LinkField(12, 3), Nul(1)}))
      << "the link that does not fit names no article";
  ASSERT_EQ(messages.size(), 1u) << "the link that does not fit is reported";
  EXPECT_NE(messages[0].find(Gbk("容不下新的文章号")), std::string::npos);
}

// The node names only articles 2 and 5; everything else comes in through references. Article 2
// links to (2 + 7) % 10 = 9, so 9 is added as the third article. New numbers follow the order of
// arrival: 2, 5, 9 become 0, 1, 2.
TEST_F(ExportGroup, ExportOfANodeTakesItsRelatedItemsInTheOrderTheyAreNamed) {
  WriteTwoGroups();
  // The node: articles 2 and 5 of group A.
  const auto node = [this](int selection, TItemIndexList& list) {
    EXPECT_EQ(selection, 1);
    ClearItemIndexList(list);
    TItemIndex entry;
    entry.Kinds[asArticle] = {2, 5};
    AddItemIndex(list, idA, &entry);
  };
  const std::string output = parent.Path() + "node/";
  auto job = Job(dmExport, output, node);
  // Limits the run to what the collector names and what those items refer to.
  job->AllItems = false;
  ASSERT_TRUE(RunFromSnapshot(*job));

  TData2005 reader;
  reader.Open(output);
  // 2 and 5, then 9, which article 2 links to.
  ASSERT_EQ(reader.GetRecordCount(asArticle), 3);
  const char* const titles[] = {"标题B2", "标题B5", "标题B9"};
  for (int n = 0; n < 3; ++n) EXPECT_EQ(Title(reader, n), Gbk(titles[n])) << n;
  const auto& links = reader.GetArticleLinks();
  // Articles 5 and 9 are odd and have no link, so only article 2's link is left. It was number 1
  // in the source and is 0 here, and its target 9 is now 2.
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].Target.Offset, 2);
  EXPECT_EQ(MarkNumbers(BodyText(reader, 0)), "g0g1b0l0");
  // Pictures: 2 (named by article 2 and 5), then 0 (named by article 9).
  ASSERT_EQ(reader.GetRecordCount(asPicture), 2);
  // Articles 2 and 5 both show picture 2 and article 9 shows picture 0. In order of first mention
  // picture 2 becomes 0 and picture 0 becomes 1.
  EXPECT_EQ(BodyPicture(reader, 1), 0);
  EXPECT_EQ(BodyPicture(reader, 2), 1);
  TPictureIndex picture;
  TTitleSections pictureTitles;
  ASSERT_TRUE(reader.ReadPictureIndex(1, picture, pictureTitles, nullptr));
  EXPECT_EQ(pictureTitles[1][0].Text, Gbk("图B0"));
  // The article a picture names does not bring that article into the export; the reference is set
  // to -1 instead.
  EXPECT_EQ(picture.RelatedArticle, -1) << "article 0 is not exported";
  ASSERT_TRUE(reader.ReadPictureIndex(0, picture, pictureTitles, nullptr));
  EXPECT_EQ(picture.RelatedArticle, 0);
  // The page keeps the areas of exported articles; its links to others are blanked.
  ASSERT_EQ(reader.GetRecordCount(asFormat), 1);
  TFormatIndex page;
  ASSERT_TRUE(reader.ReadFormatIndex(0, page));
  ASSERT_EQ(page.Areas.size(), 3u);
  EXPECT_EQ(page.Areas[2].ArticleNo, 2);
  EXPECT_EQ(page.Areas[2].Top, 90);
  fixtures::TScratchFolder pages;
  // Article 3 is not exported, so its three bytes are blanked. Article 9 is now 2, which fits the
  // single byte.
  EXPECT_EQ(ExportedPageFile(reader, 0, pages), PdfWithFields({Nul(3), "2"}));
  // A link blanked because its article was left out is expected and gives no message, unlike a
  // number that does not fit its field.
  EXPECT_TRUE(messages.empty());
}

// The state of a folder: every file's path and bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty map instead of an
  // exception.
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) {
      // Folders are recorded too, so that an empty one left behind by a run makes a difference.
      files[entry.path().string()] = "<folder>";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

TEST_F(ExportGroup, StopLeavesTargetAndInstalledListAsTheyWere) {
  WriteTwoGroups();
  const std::string output = parent.Path() + "old/";
  fs::create_directories(output);
  {
    std::ofstream(output + "keep.txt") << "user file";
  }
  WriteGroup(output, TGroupPlan{});
  // Taken of the parent and not just of the target, so that anything a stopped run leaves beside
  // the target is noticed as well.
  const auto before = Snapshot(parent.Path());
  const size_t installed = InstalledGroups.Items.size();
  // Stops at the first, the twelfth and the sixteenth progress call, so that runs with different
  // amounts of work done are undone. The count only grows, so once the hook says cancelled it
  // keeps saying so.
  for (int stopAt : {1, 12, 16}) {
    auto job = Job(dmMerge, output, InstalledInUse());
    int progress = 0;
    job->Hooks.Progress = [&](int, int) { ++progress; };
    job->Hooks.Cancelled = [&] { return progress >= stopAt; };
    EXPECT_FALSE(RunFromSnapshot(*job)) << stopAt;
    EXPECT_EQ(Snapshot(parent.Path()), before) << stopAt;
    EXPECT_EQ(InstalledGroups.Items.size(), installed);
  }
}

TEST_F(ExportGroup, AFinishedRunReplacesTheGroupInTheTargetAndKeepsOtherFiles) {
  WriteTwoGroups();
  const std::string output = parent.Path() + "old/";
  fs::create_directories(output);
  {
    std::ofstream(output + "keep.txt") << "user file";
  }
  TGroupPlan older;
  // More articles than the 15 of the merge, so that remains of the old group would show in the
  // count or in the folder check.
  older.Articles = 20;
  WriteGroup(output, older);
  auto job = Job(dmMerge, output, InstalledInUse());
  ASSERT_TRUE(RunFromSnapshot(*job));
  TData2005 reader;
  reader.Open(output);
  EXPECT_EQ(reader.GetRecordCount(asArticle), 15);
  TDataFileHeader header;
  uint16_t mask = 0;
  EXPECT_EQ(CheckDataGroupFolder(output, header, mask, -1), gckUsable);
  std::ifstream keep(output + "keep.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keep), {}), "user file");
  // Nothing of the run is left beside the target.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(parent.Path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"old"});
}

// What a group holds, its own id aside: per article its title, body marks, authors and link
// targets; per picture its title and bytes; per page its areas and page file; the prefix marks.
std::string GroupContent(const std::string& folder) {
  TData2005 reader;
  reader.Open(folder);
  std::string content;
  for (int32_t n = 0; n < reader.GetRecordCount(asArticle); ++n) {
    TArticleIndex index;
    TTitleSections titles;
    // An unreadable item is returned as text, so it shows up in the comparison. Two groups
    // unreadable at the same place would compare equal, which is why the caller also looks for a
    // title of the last article.
    if (!reader.ReadArticleIndex(n, index, titles)) return "unreadable article " + std::to_string(n);
    content += Title(reader, n) + " " + MarkNumbers(BodyText(reader, n));
    for (int32_t author : index.ZuoZhe) content += " " + reader.GetListValueName(gyZuoZhe, author);
    content += "\n";
  }
  for (const TArticleLink& link : reader.GetArticleLinks()) content += "link " + std::to_string(link.Target.Offset) + "\n";
  for (int32_t n = 0; n < reader.GetRecordCount(asPicture); ++n) {
    TPictureIndex index;
    TTitleSections titles;
    TByteList data;
    if (!reader.ReadPictureIndex(n, index, titles, nullptr) || !reader.GetPictureData(n, data))
      return "unreadable picture " + std::to_string(n);
    content += titles[1][0].Text + " " + std::string(data.begin(), data.end()) + "\n";
  }
  fixtures::TScratchFolder pages;
  for (int32_t n = 0; n < reader.GetRecordCount(asFormat); ++n) {
    TFormatIndex index;
    if (!reader.ReadFormatIndex(n, index)) return "unreadable page " + std::to_string(n);
    content += std::to_string(index.Areas.size()) + " " + ExportedPageFile(reader, n, pages) + "\n";
  }
  for (const std::string& mark : reader.PrefixMarks) content += mark + "|";
  return content;
}

// The dialog may stop being modal around a running job: the installed groups, the work folder and
// the catalogue can change under it. The run writes what they were when it was set up.
TEST_F(ExportGroup, ARunWritesTheStateItsSnapshotTookWhateverChangesMeanwhile) {
  WriteTwoGroups();
  CataloguePrefixMarks[0] = Gbk("增刊");
  auto alone = Job(dmMerge, parent.Path() + "alone/", InstalledInUse());
  ASSERT_TRUE(RunFromSnapshot(*alone));
  // Takes the messages of the first run out and leaves the list empty, so the second run's can be
  // compared with them.
  const std::vector<std::string> messagesAlone = std::exchange(messages, {});

  auto job = Job(dmMerge, parent.Path() + "changed/", InstalledInUse());
  job->TakeSnapshot();
  // Copied before the list is replaced. The changes that follow would each alter the result if the
  // run still looked at them: A is gone, B is out of use and points to A's folder, and the work
  // folder and the prefix mark are different.
  const TDataGroupInfo second = InstalledGroups.Items[1];
  InstalledGroups.Items = {second};
  InstalledGroups.Items[0].InUse = 0;
  InstalledGroups.Items[0].Folder = groupA.Path();
  fixtures::TScratchFolder otherWork;
  SystemParam.WorkDir = otherWork.Path();
  CataloguePrefixMarks[0] = Gbk("特刊");
  const bool complete = job->Run();
  // Reset before the ASSERT, which would otherwise leave the test with the mark still set. The
  // result of the run is kept in a variable for this reason.
  CataloguePrefixMarks[0].clear();
  ASSERT_TRUE(complete);

  const std::string written = GroupContent(parent.Path() + "alone/");
  EXPECT_NE(written.find(Gbk("标题C4")), std::string::npos) << "both groups are in the merge";
  EXPECT_NE(written.find(Gbk("增刊")), std::string::npos);
  EXPECT_EQ(GroupContent(parent.Path() + "changed/"), written);
  EXPECT_EQ(messages, messagesAlone);
  EXPECT_TRUE(fs::is_empty(otherWork.Path())) << "the page files pass through the work folder of the snapshot";
}

}  // namespace

namespace {

TEST_F(ExportGroup, ProgramFilesAndMusicGoBesideTheGroupWritable) {
  WriteTwoGroups();
  fixtures::TScratchFolder program;
  ProgramDir = program.Path();
  program.Write("TORVA.CFG", "settings");
  program.Write("AUTORUN.INF", "[autorun]");
  fs::create_directories(program.Path() + "MUSIC");
  program.Write("MUSIC/a.mp3", "tune");
  // Made read-only to check that the copy gets write permission and does not just take over that
  // of its source.
  fs::permissions(program.Path() + "TORVA.CFG", fs::perms::owner_read);
  MusicFolder = "MUSIC/";
  // Only the first entry may be copied. The second leads out of the music folder to a file that
  // does exist, since it is written beside the program folder below, so it is left out for its
  // path and not because it is missing. Copied by the same path it would land beside the target,
  // which is checked further down. The third has no file.
  MusicList = {Gbk("一=a.mp3"), Gbk("二=../../outside.mp3"), Gbk("三=missing.mp3")};
  program.Write("../outside.mp3", "escape");
  const std::string output = parent.Path() + "disc/";
  {
    TGbkIniFile old;
    // A data path left in the settings from before; it must be gone afterwards, or the disc would
    // name a folder of another machine.
    old.WriteString(Gbk("数据"), Gbk("路径01"), "/somewhere/,x,1");
    fs::create_directories(output);
    ASSERT_TRUE(old.SaveToFile(output + "TORVA.INI"));
  }
  auto job = Job(dmMerge, output, InstalledInUse());
  job->CopySystemFiles = true;
  ASSERT_TRUE(RunFromSnapshot(*job));

  const struct {
    const char* name;
    bool present;
  } files[] = {{"TORVA.CFG", true}, {"AUTORUN.INF", true}, {"MUSIC/a.mp3", true}, {"AR40CHS.EXE", false},
               {"MUSIC/missing.mp3", false}};
  for (const auto& file : files) EXPECT_EQ(fs::exists(output + file.name), file.present) << file.name;
  EXPECT_FALSE(fs::exists(parent.Path() + "outside.mp3"));
  EXPECT_NE(fs::status(output + "TORVA.CFG").permissions() & fs::perms::owner_write, fs::perms::none);
  TGbkIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(output + "TORVA.INI"));
  EXPECT_TRUE(ini.ReadSection(Gbk("数据")).empty());
  EXPECT_EQ(ini.ReadSection(Gbk("音乐")), std::vector<std::string>{Gbk("一")});
  EXPECT_EQ(ini.ReadString(Gbk("音乐"), Gbk("一"), ""), "a.mp3");
  // Neither the program file that does not exist nor the two music entries left out are reported.
  EXPECT_EQ(messages.size(), 1u) << "nothing but the page link that does not fit";
}

}  // namespace

namespace {

// ---- Dates of merged groups --------------------------------------------------------------------

// The days of a date tree's leaves, in the order the tree holds them.
void CollectDays(const TIndexTreeNode* node, std::vector<int>& days) {
  // Siblings are walked by the loop and children by recursion, so days come out in tree order.
  // Only nodes without children count as days, by the leading digits of their caption; a null tree
  // adds nothing.
  for (; node; node = node->Next) {
    if (node->FirstChild) {
      CollectDays(node->FirstChild, days);
    } else {
      days.push_back(std::atoi(node->Caption.c_str()));
    }
  }
}

TEST_F(ExportGroup, MergedDatesStandInDateOrderWhateverOrderTheGroupsBringThem) {
  a.Articles = 4;
  // Taken group after group the dates would arrive as 1, 3, 5, 7, 2, 4, so the merge has to sort
  // the second group's days in between. Pictures and pages fall on the 1st in both groups and add
  // no further day.
  a.Days = {1, 3, 5, 7};
  b.Articles = 2;
  b.Pictures = 2;
  b.Seed = 2;
  b.Days = {2, 4};
  work.Write(PageFileName(a) + ".PDF", PdfWithLinks({}));
  work.Write(PageFileName(b) + ".PDF", PdfWithLinks({}));
  WriteGroup(groupA.Path(), a);
  WriteGroup(groupB.Path(), b);
  Install(groupA.Path(), "A");
  Install(groupB.Path(), "B");
  const std::string output = parent.Path() + "merged/";
  ASSERT_TRUE(RunFromSnapshot(*Job(dmMerge, output, InstalledInUse())));

  TData2005 reader;
  reader.Open(output);
  std::vector<int> days;
  CollectDays(reader.GetIndexTree(gyRiQi), days);
  EXPECT_EQ(days, (std::vector<int>{1, 2, 3, 4, 5, 7})) << "the last date is the 7th";
}

// ---- Damaged sources ---------------------------------------------------------------------------

using TGroupFiles = std::map<std::string, std::string>;  // file name -> bytes

TGroupFiles GroupFilesOf(const std::string& folder) {
  TGroupFiles files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Removes what is there before writing, so that damage from an earlier row cannot remain. The
// folder path must end with a separator, as the names are appended directly.
void PutGroupFiles(const std::string& folder, const TGroupFiles& files) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
  for (const auto& [name, bytes] : files) std::ofstream(folder + name, std::ios::binary) << bytes;
}

struct TSourceDamage {
  const char* name;
  std::function<void(TGroupFiles&)> damage;  // none: the sound group
};

// A source group damaged after it was installed (a cut or swapped index, a zeroed header, a cut
// content file) is named in the messages, and the run writes no group: a merged or exported
// group short of items would pass for a whole one.
TEST_F(ExportGroup, DamagedSourceIsNamedAndNoGroupShortOfItemsIsWritten) {
  WriteTwoGroups();
  const TGroupFiles sound = GroupFilesOf(groupA.Path());
  const auto zeroHeader = [](const char* file) {
    // Overwrites the first 16 bytes and keeps the file's length. A file name that does not exist
    // throws at the lookup, so a row cannot run by mistake with nothing damaged.
    return [file](TGroupFiles& files) { files.at(file).replace(0, 16, std::string(16, '\0')); };
  };
  // The sound group comes first to show that taking the files out and putting them back does no
  // harm by itself; otherwise the failures of the other rows would prove little.
  const TSourceDamage damages[] = {
      {"sound group", nullptr},
      {"article index cut", [](TGroupFiles& files) { files.at("ARTICLE.IDX").resize(100); }},
      {"article and picture indexes swapped",
       [](TGroupFiles& files) { std::swap(files.at("ARTICLE.IDX"), files.at("PICTURE.IDX")); }},
      {"picture index header zeroed", zeroHeader("PICTURE.IDX")},
      {"picture content header zeroed", zeroHeader("PICT000.CNT")},
      {"article content cut after its header", [](TGroupFiles& files) { files.at("ARTI000.CNT").resize(16); }},
  };
  // The node of the export: articles 2 and 5 of the first group, with their pictures.
  const auto node = [this](int, TItemIndexList& list) {
    ClearItemIndexList(list);
    TItemIndex entry;
    entry.Kinds[asArticle] = {2, 5};
    AddItemIndex(list, idA, &entry);
  };
  for (const TSourceDamage& row : damages) {
    for (const int mode : {dmMerge, dmExport}) {
      const std::string context = std::string(row.name) + (mode == dmMerge ? ", merge" : ", export");
      // Each run starts again from the sound files, so the damages do not add up.
      TGroupFiles files = sound;
      if (row.damage) row.damage(files);
      PutGroupFiles(groupA.Path(), files);
      messages.clear();
      const std::string output = parent.Path() + "out/";
      auto job = mode == dmMerge ? Job(mode, output, InstalledInUse()) : Job(mode, output, node);
      job->AllItems = mode == dmMerge;
      const bool complete = RunFromSnapshot(*job);
      if (!row.damage) {
        EXPECT_TRUE(complete) << context;
        // The target is removed so that the check for its absence in the following rows means
        // something.
        fs::remove_all(output);
        continue;
      }
      EXPECT_FALSE(complete) << context;
      EXPECT_FALSE(fs::exists(output)) << context;
      // At least one message has to name the damaged source and a last one has to say that nothing
      // was written. ASSERT is needed because the checks below read the first and last entries.
      ASSERT_GE(messages.size(), 2u) << context;
      EXPECT_NE(messages[0].find(groupA.Path()), std::string::npos) << context << ": the damaged group is named";
      EXPECT_EQ(messages.back(), Gbk("源数据已损坏，没有") + DeriveModeName(mode) + Gbk("到“") + output + Gbk("”。"))
          << context;
    }
  }
}

// ---- A full disk ---------------------------------------------------------------------------------

TEST_F(ExportGroup, FullDiskEndsTheRunWithOneMessageThatSaysSoAndARunWithRoomCompletes) {
  fixtures::TSmallDisk disk(4 << 20);
  // Where the small disk cannot be set up the test is skipped with the reason, and does not fail.
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  WriteTwoGroups();
  const auto node = [this](int, TItemIndexList& list) {
    ClearItemIndexList(list);
    TItemIndex entry;
    entry.Kinds[asArticle] = {2, 5};
    AddItemIndex(list, idA, &entry);
  };
  const struct {
    int mode;
    // Kept here and copied into each job, since each row needs it twice: for the run on the full
    // disk and for the one with room.
    TDeriveCollector collector;
    int32_t articles, pictures;
  } runs[] = {{dmMerge, InstalledInUse(), 15, 5}, {dmExport, node, 3, 2}};
  const std::string output = disk.Path() + "/out/";
  for (const auto& run : runs) {
    // Leaves 24 KiB, too little for either run, so both end while writing.
    disk.FillLeaving(24 * 1024);
    messages.clear();
    auto job = Job(run.mode, output, run.collector);
    job->AllItems = run.mode == dmMerge;
    EXPECT_FALSE(RunFromSnapshot(*job)) << run.mode;
    // One message says why, whatever the items that could not be written; the merge's page link
    // that does not fit is reported before the disk runs out.
    ASSERT_FALSE(messages.empty()) << run.mode;
    // Every message but the last must be about page links. Comparing i + 1 with the size leaves
    // out the last one without subtracting from an unsigned number.
    for (size_t i = 0; i + 1 < messages.size(); ++i)
      EXPECT_TRUE(messages[i].starts_with(Gbk("版面文件中有"))) << run.mode << ": " << messages[i];
    EXPECT_NE(messages.back().find(Gbk("磁盘“") + disk.Path() + Gbk("”已满")), std::string::npos) << messages.back();
    EXPECT_NE(messages.back().find(output), std::string::npos) << "the folder is named";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(disk.Path())) left.push_back(entry.path().filename().string());
    // Only the file that fills the disk may remain, so neither the target nor anything written on
    // the way to it is left.
    EXPECT_EQ(left, std::vector<std::string>{".filler"}) << "nothing of the run is left";

    disk.MakeRoom();
    messages.clear();
    job = Job(run.mode, output, run.collector);
    job->AllItems = run.mode == dmMerge;
    ASSERT_TRUE(RunFromSnapshot(*job)) << run.mode;
    TData2005 reader;
    reader.Open(output);
    EXPECT_EQ(reader.GetRecordCount(asArticle), run.articles) << run.mode;
    EXPECT_EQ(reader.GetRecordCount(asPicture), run.pictures) << run.mode;
    reader.Clear(true);
    // The next row expects nothing but the filler on the disk after its failed run, so this group
    // has to go first.
    fs::remove_all(output);
  }
}

}  // namespace
