// The static web site: its naming and width rules, the template attributes, escaping, progress
// counting and the rewriting of page-file links, and whole sites of two written groups compared with
// reviewed pages (tests/data/webout/golden; TORVA_UPDATE_GOLDEN=1 writes them anew for review).

#include "webout/WebSite.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "search/groups/SearchGroups.h"
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "render/OutputFiles.h"
#include "support/SmallDisk.h"
#include "webout/TinyArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <map>
#include <set>

namespace {

using platform::Gbk;

// A file that is missing or cannot be opened gives an empty string, so callers must treat "" as
// "not written". Binary mode keeps the CR LF pairs of the pages as they are.
std::string ReadSiteBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Creates the missing parent folders first, because an ofstream opens files but never makes
// folders. A file that exists already is replaced whole.
void WriteSiteBytes(const std::string& path, const std::string& bytes) {
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// ---- Naming -------------------------------------------------------------------------------------

struct HexPathCase {
  int32_t n;
  const char* slash;
};
// The folder is the number without its last three hexadecimal digits. 4095 is 0xFFF and still lies
// in 000, while 4096 is 0x1000 and opens 001. Both parts are padded, to three and six digits, but
// never cut: the seven digits of 0x1234567 give the folder 1234.
const HexPathCase kHexPaths[] = {
    {0, "000/000000"}, {4095, "000/000FFF"}, {4096, "001/001000"}, {0x12345, "012/012345"}, {0x1234567, "1234/1234567"},
};

TEST(WebSiteNames, HexPathKeepsEveryDigit) {
  for (const auto& c : kHexPaths) {
    EXPECT_EQ(HexPath(c.n, "/"), c.slash) << c.n;
    // The backslash form is derived from the same row, so one table covers both separators.
    std::string backslash = c.slash;
    std::replace(backslash.begin(), backslash.end(), '/', '\\');
    EXPECT_EQ(HexPath(c.n, "\\"), backslash) << c.n;
  }
}

TEST(WebSiteNames, ContentAndMenuFiles) {
  // The group id fills eight hexadecimal digits and the item number is split as HexPath does it:
  // 4096 becomes 001/001000. The separator is passed in, since the same names serve as links and
  // as file names.
  EXPECT_EQ(ContentFileName(asArticle, 0x1A2B3C4D, "/", 4096), "Article/Contents/1A2B3C4D/001/001000.htm");
  EXPECT_EQ(ContentFileName(asFormat, 7, "\\", 0), "Format\\Contents\\00000007\\000\\000000.htm");
  // A negative number has no page, and the empty name tells the caller so.
  EXPECT_EQ(ContentFileName(asPicture, 7, "/", -1), "");
  // A group id with its top bit set is written as its unsigned value.
  EXPECT_EQ(ContentFileName(asTable, static_cast<int32_t>(0x8000000Fu), "/", 1), "Table/Contents/8000000F/000/000001.htm");
  // Menu pages carry no group id in their path. The item number picks the folder name (3 gives
  // RiQi, 28 gives GGFenLei), the last argument is split as in HexPath, and the page name becomes
  // the file.
  EXPECT_EQ(MenuFileName(asArticle, 3, "Index", "/", 0x12345), "Article/Menus/RiQi/012/012345/Index.htm");
  EXPECT_EQ(MenuFileName(asAdvert, 28, "000002", "\\", 5), "Advert\\Menus\\GGFenLei\\000\\000005\\000002.htm");
  EXPECT_EQ(MenuFileName(asArticle, 3, "Index", "/", -1), "");
}

TEST(WebSiteNames, ButtonWidthRoundsHalvesToEven) {
  // The widths fit 20 plus 6.25 for each byte. Two bytes give 32.5 and become 32, six give 57.5
  // and become 58, ten give 82.5 and become 82. Rounding halves upwards would give 33 and 83
  // instead.
  const std::pair<int, int> cases[] = {{0, 20}, {2, 32}, {4, 45}, {6, 58}, {10, 82}, {12, 95}};
  for (const auto& [bytes, width] : cases) EXPECT_EQ(ItemButtonWidth(std::string(size_t(bytes), 'x')), width) << bytes;
}

// ---- Attributes and escaping ----------------------------------------------------------------------

TEST(WebSiteAttributes, AbsentTakesTheDefaultEmptyStaysEmpty) {
  // The list holds the awkward forms together: a value left empty, one name twice in different
  // case, a value that is no number, and a name without an equals sign.
  const TTemplateAttributes attributes = {"Main=", "Foot=bottom", "foot=other", "LeftSpace=x4", "Bottom=", "Flag"};
  EXPECT_EQ(TagAttributeOrDefault(attributes, "Main", "main"), "");
  EXPECT_EQ(TagAttributeOrDefault(attributes, "Frame", "main"), "main");
  EXPECT_EQ(TagAttributeOrDefault(attributes, "FOOT", ""), "bottom") << "the first value counts";
  EXPECT_TRUE(HasTagAttribute(attributes, "Flag"));
  EXPECT_EQ(TagNumber(attributes, "LeftSpace", 6), 0) << "no number counts as 0";
  // Main is present with an empty value, so it counts as 0. The default 6 is used only for a name
  // that is not in the list, as with RowCount below.
  EXPECT_EQ(TagNumber(attributes, "Main", 6), 0);
  EXPECT_EQ(TagNumber(attributes, "RowCount", 6), 6);
  // The last argument is appended inside the quotes, after the attribute's own value. When the tag
  // lacks the attribute, as with Tree, nothing is written at all, not even an empty target.
  EXPECT_EQ(TagAttributeHtml(attributes, "Foot", "target", "(this)"), " target=\"bottom(this)\"");
  EXPECT_EQ(TagAttributeHtml(attributes, "Tree", "target"), "");
  EXPECT_EQ(TagImageHtml(attributes, "Bottom", " x", "\r\n"), "") << "an empty picture name removes the picture";
  // Without a Middle attribute the picture takes its file name from the attribute's name. The
  // third argument goes into the tag after the border, and the fourth is put in front of the whole
  // tag.
  EXPECT_EQ(TagImageHtml(attributes, "Middle", " align=\"absmiddle\"", "|"),
            "|<img src=\"Images/Images/Middle.gif\" border=\"0\" align=\"absmiddle\">");
}

TEST(WebSiteText, GroupTextIsSafeInMarkupAndScriptStrings) {
  // Quotes and backslashes become character references, so one escaped text can stand both in
  // markup and inside a quoted script string. The bytes 81 5C form one character, so 5C is not
  // escaped there, but the apostrophe after them is.
  const std::pair<std::string, std::string> cases[] = {
      {"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
      {"it's \\n", "it&#39;s &#92;n"},
      {Gbk("经济"), Gbk("经济")},
      // The second byte of a double-byte character may be a backslash; it stays.
      {"\x81\x5C'", "\x81\x5C&#39;"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SiteText(text), expected) << text;
}

TEST(WebSiteText, StripTagsRemovesNestedTagsWhole) {
  // Tags are matched by depth. In "a<<b>c>d" the first "<" is closed only by the last ">", so
  // everything between them goes and "ad" remains. A ">" without an opening and a "<" that is
  // never closed are ordinary text and stay.
  const std::pair<std::string, std::string> cases[] = {
      {"<b>x</b>", "x"}, {"a<<b>c>d", "ad"}, {"a>b", "a>b"}, {"x<open", "x<open"}, {Gbk("<i>题</i>目"), Gbk("题目")},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(StripHtmlTags(text), expected) << text;
}

TEST(WebSiteText, ScriptLinesAreIndentedAfterTheFirst) {
  // Each line has its own indent on top of the base: b gets 4 + 2 = 6 spaces and c gets 4. The
  // first line gets none, because it continues a line of the page that is indented already. Lines
  // are joined by CR LF, with none after the last.
  EXPECT_EQ(ScriptText(4, {{0, "a"}, {2, "b"}, {0, "c"}}), "a\r\n      b\r\n    c");
}

// ---- Progress ------------------------------------------------------------------------------------

TEST(WebSiteProgress, RaisedAboutAHundredTimes) {
  // The counts fit an event every Max / 100 steps, rounded down. For 150 and 199 that is every
  // step, which is why they give 150 and 199 events. For 1000 it is every tenth step, giving 100.
  const std::pair<int32_t, size_t> cases[] = {{150, 150}, {199, 199}, {1000, 100}};
  for (const auto& [max, events] : cases) {
    TWebSiteJob job;
    std::vector<int32_t> positions;
    job.OnProgress = [&](int32_t, int32_t position) { positions.push_back(position); };
    job.Max = max;
    for (int32_t i = 0; i < max; ++i) job.StepProgress();
    EXPECT_EQ(positions.size(), events) << max;
    // The last event must report the full maximum, or a progress bar would stop short of its end.
    EXPECT_EQ(positions.back(), max) << max;
  }
  TWebSiteJob job;
  int32_t lastMax = 0;
  job.OnProgress = [&](int32_t max, int32_t) { lastMax = max; };
  // Five steps are taken against a maximum of 2. The position may never exceed the maximum, so the
  // job raises it along with the position and reports 5 at the end.
  job.Max = 2;
  for (int i = 0; i < 5; ++i) job.StepProgress();
  EXPECT_EQ(lastMax, 5) << "the maximum grows when it is passed";
}

// ---- Page-file links -----------------------------------------------------------------------------

struct LinkCase {
  // Raw bytes of a page file, zero bytes included, so it must be built as a std::string and not
  // from a plain literal.
  std::string before;
  std::string after;  // empty: unchanged
  // The number of links replaced, which is also the return value expected from
  // RewriteSitePdfLinks.
  int rewritten;
};

TEST(WebSiteLinks, RewrittenInPlaceWithTheFileLength) {
  // Built by count, since a "\0" literal would convert to an empty string and the padding would
  // vanish from the cases.
  const std::string zero(1, '\0');
  const LinkCase cases[] = {
      {"<</URI(http://localhost/a/255)>>", "<</URI(Page.htm?URL=0000FF" + zero + zero + zero + ")>>", 1},
      {"(http://127.0.0.1/a/1)(http://127.0.0.1/a/4096" + zero + zero + ")",
       "(Page.htm?URL=000001" + zero + ")(Page.htm?URL=001000" + std::string(6, '\0') + ")", 2},
      // Not a link of digits closed by ")": left as it is.
      {"(http://localhost/a/12x)", "", 0},
      {"(http://localhost/a/)", "", 0},
      {"(http://localhost/a/12", "", 0},
      {"(http://example.com/a/12)", "", 0},
      {"(http://localhost/a/12" + std::string(40, '\0') + ")", "", 0},
  };
  fixtures::TScratchFolder folder;
  for (const auto& c : cases) {
    const std::string path = folder.Path() + "page.pdf";
    WriteSiteBytes(path, c.before);
    int called = 0;
    EXPECT_EQ(RewriteSitePdfLinks(path, [&] { ++called; }), c.rewritten) << c.before;
    // The callback comes once for a file that is changed, not once per link: the case with two
    // links still expects 1. A file without a link to rewrite must not trigger it.
    EXPECT_EQ(called, c.rewritten > 0 ? 1 : 0) << c.before;
    EXPECT_EQ(ReadSiteBytes(path), c.after.empty() ? c.before : c.after) << c.before;
  }
  // A file that cannot be read gives -1, which keeps it apart from 0 for a file without links. The
  // callback may be null.
  EXPECT_EQ(RewriteSitePdfLinks(folder.Path() + "missing.pdf", nullptr), -1);
}

TEST(WebSiteLinks, ALinkTooShortForItsNumberIsReported) {
  fixtures::TScratchFolder folder;
  const std::string path = folder.Path() + "page.pdf";
  // The number lies above the 32-bit range. Such a link is not counted as rewritten, the file
  // keeps its bytes, and the link adds one entry to the optional list, so the caller can tell it
  // from a file that simply has no links.
  const std::string before = "(http://localhost/a/9999999999)";
  WriteSiteBytes(path, before);
  std::vector<std::string> unfit;
  EXPECT_EQ(RewriteSitePdfLinks(path, nullptr, &unfit), 0);
  EXPECT_EQ(ReadSiteBytes(path), before);
  ASSERT_EQ(unfit.size(), 1u);
}

// Every file of a site, by its normalised path, with its size and digest: what a change to the
// writers must leave as it is. Page files keep their size only: the archive's own differ from
// one writing to the next.
std::string SiteManifest(const std::set<std::string>& files, const std::function<std::string(const std::string&)>& normalise,
                         const std::function<std::string(const std::string&)>& page) {
  // Keyed by the normalised name, so the order of the lines depends on the placeholders and not on
  // how the real group ids happen to sort.
  std::map<std::string, std::string> lines;
  for (const std::string& file : files) {
    // The size and the digest are taken from what the page function returns. Both fixtures pass
    // text with the ids already replaced, so an id with more or fewer decimal digits does not
    // change the size.
    const std::string bytes = page(file);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha1).toHex();
    // A page file gets "-" in place of a digest. Its size is still compared, so a rewriting that
    // changed the file's length would show here.
    lines[normalise(file)] = std::to_string(bytes.size()) + " " + (file.ends_with(".pdf") ? "-" : digest.toStdString());
  }
  std::string manifest;
  for (const auto& [file, line] : lines) manifest += file + " " + line + "\n";
  return manifest;
}

// ---- Whole sites of two groups --------------------------------------------------------------------

class WebSiteGroups : public searchtest::RuleGroupsTest {
 protected:
  // The list is set after the base fixture's SetUp, so nothing done there can replace it. The
  // menus and trees in the golden pages depend on these four items and their order.
  void SetUp() override {
    RuleGroupsTest::SetUp();
    CatalogueItems = {13, 3, 4, 16};  // 标题, 日期, 版号, 作者
  }

  // Runs the job in a fixed order: settings and callbacks, then TakeSnapshot, then afterSnapshot_,
  // then Execute. Whatever afterSnapshot_ changes therefore comes after the state was captured and
  // before any page is written. An empty list of groups sets no limit. Stopped and Terminated are
  // left alone, so a test may set them beforehand.
  void Publish(const std::string& templates, const TIntegerList& groups = {}) {
    job_.SetTemplatePath(std::string(TORVA_TEST_DATA) + "/webout/templates/" + templates);
    job_.SetTargetPath(site_.Path());
    job_.SetBaseAddress("http://127.0.0.1:8080");
    job_.DataGroups = groups;
    job_.OnMessage = [this](const std::string& message) { messages_.push_back(message); };
    job_.OnCurrentFile = [this](const std::string& name) { announced_.push_back(name); };
    job_.OnProgress = [this](int32_t max, int32_t position) { lastProgress_ = {max, position}; };
    job_.TakeSnapshot();
    // Most tests leave this empty, and calling an empty std::function would throw.
    if (afterSnapshot_) afterSnapshot_();
    job_.Execute();
  }

  // The path is relative to the site and uses forward slashes. A page that was not written reads
  // as empty.
  std::string Page(const std::string& relative) const { return ReadSiteBytes(site_.Path() + relative); }

  // The page with the groups' ids written as {G0}, {G1} (hexadecimal) and {D0}, {D1} (decimal).
  std::string Normalised(const std::string& relative) const { return NormalisedText(Page(relative)); }

  // Makes pages comparable whatever ids the groups were given. Each group's hexadecimal form is
  // replaced first, then its decimal form, which is taken unsigned because pages write an id with
  // its top bit set as a positive number. The search resumes behind each replacement, so inserted
  // text is not scanned again.
  std::string NormalisedText(std::string text) const {
    const auto& groups = searchtest::RuleGroups();
    for (size_t g = 0; g < groups.Count(); ++g) {
      const std::pair<std::string, std::string> names[] = {
          {GroupHex(groups.Id(g)), "{G" + std::to_string(g) + "}"},
          {std::to_string(static_cast<uint32_t>(groups.Id(g))), "{D" + std::to_string(g) + "}"}};
      for (const auto& [from, to] : names)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
          text.replace(at, from.size(), to);
    }
    return text;
  }

  std::string GroupPath(size_t g) const { return GroupHex(searchtest::RuleGroups().Id(g)); }

  // Stops before the golden file is touched if the page is missing or empty, so an update run
  // cannot store an empty golden page. In an update run the comparison reads back what was just
  // written and passes; the check is then the review of the changed file. The ASSERT leaves only
  // this method, and the test goes on to its next page.
  void ExpectGolden(const std::string& relative, const std::string& golden) {
    const std::string path = std::string(TORVA_TEST_DATA) + "/webout/golden/" + golden;
    const std::string actual = Normalised(relative);
    ASSERT_FALSE(actual.empty()) << relative << " was not written";
    if (qEnvironmentVariableIsSet("TORVA_UPDATE_GOLDEN")) WriteSiteBytes(path, actual);
    EXPECT_EQ(actual, ReadSiteBytes(path)) << relative << " differs from " << golden;
  }

  // Names and contents both pass through NormalisedText, as group ids occur in paths as well as in
  // pages. A file that is added, lost or renamed shows up as a changed line just as a changed page
  // does.
  void ExpectManifest(const std::string& manifest) {
    const std::string actual = SiteManifest(
        Files(), [this](const std::string& file) { return NormalisedText(file); },
        [this](const std::string& file) { return Normalised(file); });
    const std::string path = std::string(TORVA_TEST_DATA) + "/webout/golden/" + manifest;
    if (qEnvironmentVariableIsSet("TORVA_UPDATE_GOLDEN")) WriteSiteBytes(path, actual);
    EXPECT_EQ(actual, ReadSiteBytes(path)) << manifest;
  }

  // Paths relative to the site, with forward slashes on each platform and in sorted order, so they
  // can be compared directly with links and with the names in the tests.
  std::set<std::string> Files() const {
    std::set<std::string> files;
    const QString root = QString::fromStdString(site_.Path());
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
      files.insert(QDir(root).relativeFilePath(it.next()).toStdString());
    return files;
  }

  fixtures::TScratchFolder site_;
  TWebSiteJob job_;
  std::function<void()> afterSnapshot_;  // changes the program's state while the job runs
  // messages_ collects the texts the job reports, announced_ the file names it gives to
  // OnCurrentFile, which come with backslashes.
  std::vector<std::string> messages_, announced_;
  // The maximum first, then the position, as OnProgress passes them. Only the last event is kept.
  std::pair<int32_t, int32_t> lastProgress_{0, 0};
};

TEST_F(WebSiteGroups, PagesOfTheFrameTemplatesMatchTheReviewedOnes) {
  Publish("frames");
  EXPECT_TRUE(messages_.empty());
  // The first menu with items of both groups whose list runs over two pages.
  std::string menu;
  const std::set<std::string> files = Files();
  for (const std::string& file : files) {
    // Only the first match in sorted order is taken, which keeps the choice the same from run to
    // run.
    if (!menu.empty() || file.rfind("Article/Menus/", 0) != 0 || !file.ends_with("/Index.htm")) continue;
    // "Index.htm" has nine characters. Cutting them leaves the folder with its trailing slash, so
    // page names can be appended directly.
    const std::string folder = file.substr(0, file.size() - 9);
    const std::string index = Page(file);
    // A first and a last "new CreateItem(" at different places mean that there are at least two.
    // With none, both searches return npos and are equal, so the menu is passed over. The file
    // 000002.htm shows that the list needs a second page.
    if (files.count(folder + "000002.htm") && index.find("new CreateItem(") != index.rfind("new CreateItem(")) menu = folder;
  }
  // With an empty folder the menu entries below would point to files in the site's root and fail
  // with misleading messages.
  ASSERT_FALSE(menu.empty());
  const std::pair<std::string, std::string> pages[] = {
      {"Default.htm", "Default.htm"},
      {"Article/Index.htm", "Index.htm"},
      {"Article/Header.htm", "Header.htm"},
      {"Article/Foot.htm", "Foot.htm"},
      {"Article/MenuFoot.htm", "MenuFoot.htm"},
      {"Advert/Index.htm", "AdvertIndex.htm"},
      {"Article/Trees/ItemTrees.htm", "ItemTrees.htm"},
      {"Article/Trees/RiQi/000001.htm", "TreePage1.htm"},
      {"Article/Trees/RiQi/000002.htm", "TreePage2.htm"},
      {"Article/Trees/RiQi/Children/000001.htm", "TreeChildren1.htm"},
      {"Article/Trees/ZuoZhe/000001.htm", "ValuePage1.htm"},
      {menu + "Index.htm", "MenuIndex.htm"},
      {menu + "000001.htm", "MenuList1.htm"},
      {menu + "000002.htm", "MenuList2.htm"},
      {"Article/Contents/" + GroupPath(0) + "/000/000003.htm", "Content.htm"},
  };
  for (const auto& [page, golden] : pages) ExpectGolden(page, golden);
}

TEST_F(WebSiteGroups, EveryFileOfEachTemplateSetMatchesTheReviewedManifest) {
  struct Run {
    const char* templates;  // empty: the program's own set
    uint8_t pdfPageImages;
    float pictureScale;
    const char* manifest;
  };
  const Run runs[] = {{"frames", 1, 0, "frames.manifest"},
                      {"lists", 1, 0, "lists.manifest"},
                      {"", 0, -1, "builtin.manifest"}};
  for (const Run& run : runs) {
    // Files left by the previous template set would otherwise appear in this run's manifest.
    QDir(QString::fromStdString(site_.Path())).removeRecursively();
    SystemParam.PdfPageImages = run.pdfPageImages;
    SystemParam.PictureScale = run.pictureScale;
    // A fresh job drops the template path and callbacks of the previous run. The built-in run sets
    // no template path, so with the old job it would write the "lists" site again.
    job_ = TWebSiteJob();
    if (*run.templates) {
      Publish(run.templates);
    } else {
      job_.SetTargetPath(site_.Path());
      job_.SetBaseAddress("http://127.0.0.1:8080");
      job_.TakeSnapshot();
      job_.Execute();
    }
    ExpectManifest(run.manifest);
  }
}

TEST_F(WebSiteGroups, SettingsChangedWhileTheJobRunsLeaveItsPagesAsTheyWere) {
  // The same two settings as in the "frames" row of the previous test. The run must therefore give
  // that very manifest, although everything changed below differs from it.
  SystemParam.PdfPageImages = 1;
  SystemParam.PictureScale = 0;
  // Called by Publish between TakeSnapshot and Execute. It touches each kind of state the pages
  // draw on: the title, layout settings, group names and the list of catalogue items. A writer
  // that read a global directly instead of the snapshot would change the manifest.
  afterSnapshot_ = [] {
    ProductTitle = "changed";
    SystemParam.HorzEdge += 7;
    SystemParam.ShowItemCount = !SystemParam.ShowItemCount;
    SystemParam.PdfPageImages = 0;
    for (TDataGroupInfo& group : InstalledGroups.Items) group.Name = "renamed";
    CatalogueItems = {13};
  };
  Publish("frames");
  ExpectManifest("frames.manifest");
}

TEST_F(WebSiteGroups, TreeListTemplatesGiveSelfContainedTreePages) {
  Publish("lists");
  ExpectGolden("Article/Trees/RiQi/000001.htm", "ListTree1.htm");
  ExpectGolden("Article/Trees/ZuoZhe/000001.htm", "ListPage1.htm");
  ExpectGolden("Article/Trees/ZuoZhe/000002.htm", "ListPage2.htm");
  ExpectGolden("Article/Trees/RiQi/Children/000001.htm", "ListChildren1.htm");
  const std::set<std::string> files = Files();
  EXPECT_FALSE(files.count("Article/Trees/ItemTrees.htm"));
  EXPECT_TRUE(files.count("Images/Images/dot.gif")) << "the template's pictures are copied";
  EXPECT_FALSE(files.count("Default.htm")) << "a page type without its template is not written";
  // This template set has no menu pages, so the trees must stand alone and no menu folder may
  // appear.
  for (const std::string& file : files) EXPECT_EQ(file.find("/Menus/"), std::string::npos) << file;
}

TEST_F(WebSiteGroups, EveryLinkOfATreePageNamesAMenuPage) {
  Publish("frames");
  const std::set<std::string> files = Files();
  size_t links = 0;
  for (const std::string& file : files) {
    if (file.find("/Trees/") == std::string::npos) continue;
    const std::string text = Page(file);
    for (size_t at = text.find("href=\""); at != std::string::npos; at = text.find("href=\"", at + 1)) {
      // The six characters skipped are href=" and the link ends at the next quote. It is looked up
      // as it stands, because the links in these pages are relative to the site's root and not to
      // the folder of the tree page.
      const std::string link = text.substr(at + 6, text.find('"', at + 6) - at - 6);
      EXPECT_TRUE(files.count(link)) << file << " links to " << link;
      ++links;
    }
  }
  // Without a lower bound the test would also pass if the tree pages held no links at all.
  EXPECT_GT(links, 10u);
}

TEST_F(WebSiteGroups, AChosenGroupLimitsMenusAndContents) {
  Publish("frames", {searchtest::RuleGroups().Id(1)});
  const std::set<std::string> files = Files();
  // File names carry the group id in hexadecimal, so this search finds any content page of the
  // group left out.
  for (const std::string& file : files) EXPECT_EQ(file.find(GroupPath(0)), std::string::npos) << file;
  EXPECT_TRUE(files.count("Article/Contents/" + GroupPath(1) + "/000/000004.htm"));
  EXPECT_FALSE(files.count("Advert/Index.htm")) << "only the first group has adverts";
  // All menu index pages are joined into one text, so a single search covers them. Inside the
  // pages the id is written in unsigned decimal, unlike in the file names, hence the other form in
  // the last check.
  std::string index;
  for (const std::string& file : files)
    if (file.ends_with("/Index.htm") && file.find("/Menus/") != std::string::npos) index += Page(file);
  ASSERT_FALSE(index.empty());
  EXPECT_EQ(index.find(std::to_string(static_cast<uint32_t>(searchtest::RuleGroups().Id(0)))), std::string::npos);
}

TEST_F(WebSiteGroups, EveryWrittenFileIsAnnouncedAndCounted) {
  Publish("frames");
  const std::set<std::string> files = Files();
  std::set<std::string> announced;
  for (std::string name : announced_) {
    // The job announces names with backslashes, while Files() returns forward slashes.
    std::replace(name.begin(), name.end(), '\\', '/');
    announced.insert(name);
  }
  for (const std::string& file : files)
    if (file.rfind("Images/", 0) != 0) {
      EXPECT_TRUE(announced.count(file)) << file;
    }
  EXPECT_GT(lastProgress_.second, 0);
  EXPECT_LE(lastProgress_.second, static_cast<int32_t>(announced_.size())) << "one step per page at most";
  EXPECT_LE(lastProgress_.second, lastProgress_.first);
}

TEST_F(WebSiteGroups, WithoutMenuTemplatesTheStartMenuIsZero) {
  fixtures::TScratchFolder templates;
  // The template consists of the tag alone, so the page holds nothing but its value. With no menu
  // template there is no menu to start on, and the tag must still give a number.
  WriteSiteBytes(templates.Path() + "Index.htm", "<#StartMenu>");
  job_.SetTemplatePath(templates.Path());
  job_.SetTargetPath(site_.Path());
  job_.TakeSnapshot();
  job_.Execute();
  EXPECT_EQ(Page("Article/Index.htm"), "0");
  for (const std::string& file : Files()) EXPECT_EQ(file.find("/Menus/"), std::string::npos) << file;
}

TEST_F(WebSiteGroups, AStoppedRunWritesNoContentPages) {
  // Publish does not set these two callbacks, so they hold for the whole run, from its first step.
  job_.Stopped = [] { return true; };
  job_.Terminated = [] { return true; };
  Publish("frames");
  for (const std::string& file : Files()) EXPECT_EQ(file.find("/Contents/"), std::string::npos) << file;
}

TEST_F(WebSiteGroups, APageThatCannotBeSavedIsReportedAndTheRunGoesOn) {
  // A file where the kind's folder should be: every page of the kind fails.
  WriteSiteBytes(site_.Path() + "Advert", "x");
  Publish("frames");
  ASSERT_FALSE(messages_.empty());
  // Only the first message is pinned down. It names the file relative to the site, with
  // backslashes. Further messages may follow, because each page of the kind fails.
  EXPECT_EQ(messages_.front(), Gbk("保存文件错误:") + "Advert\\ItemStyle.css");
  EXPECT_FALSE(Page("Article/Index.htm").empty());
}

// ---- A sample archive with page images and pictures ------------------------------------------------

class WebSiteSample : public ::testing::Test {
 protected:
  // The archive is written once for all tests of the suite: 2 issues of 2 pages with 2 articles
  // each, 8 articles in all. A failed writing leaves archive_ null, which SetUp checks before each
  // test.
  static void SetUpTestSuite() {
    samples::TArchivePlan plan;
    plan.Issues = 2;
    plan.PagesPerIssue = 2;
    plan.ArticlesPerPage = 2;
    plan.ArticleBytes = 60;
    archive_ = webouttest::WriteTinyArchive(plan, 2);
  }
  static void TearDownTestSuite() { archive_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(archive_) << "the archive could not be written";
    InitializeSettings();  // the edition's features among them
    SetDefaultStartupSettings();
    // Set after the defaults, so they cannot replace it.
    SystemParam.WorkDir = work_.Path();
    InstalledGroups = TDataGroupList();
    TDataGroupInfo group;
    // Fills the header and the file mask from the archive itself. The header's group id is needed
    // later to normalise the manifest.
    ASSERT_EQ(CheckDataGroupFolder(archive_->Path(), group.Header, group.FileMask, -1), gckUsable);
    group.Folder = archive_->Path();
    group.Name = Gbk("样刊日报");
    group.Available = 1;
    InstalledGroups.Items.push_back(group);
    // Must come last, since it builds the catalogue from the installed groups and puts the data
    // file into the work folder.
    BuildCatalogue(TInitDataOptions{work_.Path() + "TORVA.DAT", 3, 9});
  }

  // The manifest of the site with the group's id written {G}.
  void ExpectManifest(const std::string& manifest) {
    // One group is installed, so the front one supplies both forms of the id that are replaced.
    const std::string hex = GroupHex(InstalledGroups.Items.front().Header.GroupId);
    const std::string id = std::to_string(static_cast<uint32_t>(InstalledGroups.Items.front().Header.GroupId));
    auto normalise = [&](std::string text) {
      for (const auto& [from, to] : {std::pair{hex, std::string("{G}")}, std::pair{id, std::string("{D}")}})
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
          text.replace(at, from.size(), to);
      return text;
    };
    std::set<std::string> files;
    const QString root = QString::fromStdString(site_.Path());
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
      files.insert(QDir(root).relativeFilePath(it.next()).toStdString());
    const std::string actual =
        SiteManifest(files, normalise, [&](const std::string& file) { return normalise(ReadSiteBytes(site_.Path() + file)); });
    const std::string path = std::string(TORVA_TEST_DATA) + "/webout/golden/" + manifest;
    if (qEnvironmentVariableIsSet("TORVA_UPDATE_GOLDEN")) WriteSiteBytes(path, actual);
    EXPECT_EQ(actual, ReadSiteBytes(path)) << manifest;
  }

  // Publishes the site with page files into folder; whether the run failed.
  bool Publish(const std::string& folder, std::vector<std::string>& messages) {
    SystemParam.PdfPageImages = 1;
    // Each call uses a new job without a template path, so it writes the program's own set and
    // carries nothing over from a failed run.
    TWebSiteJob job;
    job.SetTargetPath(folder);
    job.SetBaseAddress("http://127.0.0.1:8080");
    // Messages are appended. A caller that runs twice must clear the list in between if it wants
    // to count them.
    job.OnMessage = [&](const std::string& message) { messages.push_back(message); };
    job.Execute();
    return job.Failed();
  }

  // Every file below folder: its bytes by its path there.
  static std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    const QString root = QString::fromStdString(folder);
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString path = it.next();
      files[QDir(root).relativeFilePath(path).toStdString()] = ReadSiteBytes(path.toStdString());
    }
    return files;
  }

  static inline std::unique_ptr<fixtures::TScratchFolder> archive_;
  TDataGlobalsGuard globals_;
  // The catalogue's data file goes to work_ and the pages to site_, which keeps it out of the
  // manifests.
  fixtures::TScratchFolder work_, site_;
};

TEST_F(WebSiteSample, PageImagesAndPicturesGiveTheReviewedSites) {
  struct Run {
    const char* templates;  // empty: the program's own set
    uint8_t pdfPageImages;
    const char* manifest;
  };
  const Run runs[] = {{"", 0, "sample-pictures.manifest"}, {"frames", 1, "sample-files.manifest"}};
  for (const Run& run : runs) {
    QDir(QString::fromStdString(site_.Path())).removeRecursively();
    SystemParam.PdfPageImages = run.pdfPageImages;
    SystemParam.PictureScale = -1;
    TWebSiteJob job;
    // The built-in set is chosen by leaving the template path unset.
    if (*run.templates) job.SetTemplatePath(std::string(TORVA_TEST_DATA) + "/webout/templates/" + run.templates);
    job.SetTargetPath(site_.Path());
    job.SetBaseAddress("http://127.0.0.1:8080");
    std::vector<std::string> messages;
    job.OnMessage = [&](const std::string& message) { messages.push_back(message); };
    job.Execute();
    EXPECT_TRUE(messages.empty()) << run.manifest;
    ExpectManifest(run.manifest);
  }
}

// A disk that fills while the site is written: the run stops with one message that names the disk
// and the folder, and no file is left empty or cut short. Run again with room, it completes every
// file, and a file emptied or cut short since is written again: the site is the one written on a
// disk with room all along.
TEST_F(WebSiteSample, AFullDiskStopsTheRunWithOneMessageAndARunWithRoomCompletesIt) {
  fixtures::TSmallDisk disk(4 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  std::vector<std::string> messages;
  // This first run, on an ordinary disk, gives the site that the later runs must reproduce byte
  // for byte.
  ASSERT_FALSE(Publish(site_.Path(), messages));
  ASSERT_TRUE(messages.empty());
  const std::map<std::string, std::string> whole = FilesBelow(site_.Path());
  size_t bytes = 0;
  for (const auto& [name, text] : whole) bytes += text.size();

  const std::string target = disk.Path() + "/site/";
  // Half the site's size is left free, so the disk must fill partway whatever the archive's exact
  // size: a site of 1,000,000 bytes gets 500,000.
  disk.FillLeaving(bytes / 2);
  EXPECT_TRUE(Publish(target, messages));
  ASSERT_EQ(messages.size(), 1u);
  const std::string mountPoint = disk.Path();
  EXPECT_EQ(messages[0], Gbk("磁盘“") + mountPoint + Gbk("”已满，文件夹“") + target + Gbk("”中的文件没有全部写入。"));
  const std::map<std::string, std::string> cut = FilesBelow(target);
  EXPECT_LT(cut.size(), whole.size());
  // Files may be missing after the stopped run, but those present must be whole, or the next run
  // could take a cut file for a finished one.
  for (const auto& [name, text] : cut) EXPECT_TRUE(OutputFileComplete(target + name)) << name;

  disk.MakeRoom();
  messages.clear();
  EXPECT_FALSE(Publish(target, messages));
  EXPECT_TRUE(messages.empty());
  // Comparing the maps checks names and bytes together, so an extra leftover file would fail as
  // well.
  EXPECT_EQ(FilesBelow(target), whole);

  // Files left empty or cut short by an older writer.
  std::vector<std::string> pictures;
  for (const auto& [name, text] : whole)
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0 && name.rfind("Images/Picture/", 0) == 0)
      pictures.push_back(name);
  ASSERT_GE(pictures.size(), 2u);
  // Two kinds of damage are tried: an empty file, and one that starts correctly but ends too
  // early. The second is not caught by a check for existence or for a size above zero.
  std::filesystem::resize_file(target + pictures[0], 0);
  std::filesystem::resize_file(target + pictures[1], whole.at(pictures[1]).size() / 2);
  EXPECT_FALSE(Publish(target, messages));
  EXPECT_EQ(FilesBelow(target), whole);
}

}  // namespace
