// The window-free rules of the reader pages: zoom steps and the scale edit, link paths and anchor
// paths, the names the local server may serve, and the port put into the links of page PDFs.
#include "app/ReaderRules.h"

#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <set>

#include <memory>
#include <vector>

namespace {

using platform::Gbk;

TEST(TextScale, StopsAtItsBoundsAfterRounding) {
  struct Case {
    float from;
    int direction;
    bool moves;
    float to;
  };
  const Case cases[] = {
      {3.9f, 1, true, 4.0f},  {4.0f, 1, false, 4.0f}, {3.9999f, 1, false, 3.9999f}, {0.2f, -1, true, 0.1f},
      {0.1f, -1, false, 0.1f}, {0.1001f, -1, false, 0.1001f}, {1.0f, 1, true, 1.1f},  {1.0f, -1, true, 0.9f},
  };
  for (const Case& c : cases) {
    float scale = c.from;
    EXPECT_EQ(StepTextScale(scale, c.direction), c.moves) << c.from << " " << c.direction;
    // Tenths have no exact binary form, so the compare allows a few units in the last place. That
    // is still far finer than the gap between 3.9999 and 4.0, so a refused step that rounded the
    // scale anyway would fail here.
    EXPECT_FLOAT_EQ(scale, c.to) << c.from << " " << c.direction;
  }
}

TEST(TextScale, EditAcceptsTenToFourHundredPercentAfterLeadingBlanks) {
  struct Case {
    const char* text;
    bool accepted;
    int percent;
  };
  // The number may stand without its percent sign, but there must be digits: an empty text and a
  // lone sign are refused. The last case exceeds a 32-bit int and must be refused, not wrapped
  // into some value within the range.
  const Case cases[] = {{"100 %", true, 100}, {"  10 %", true, 10}, {"400", true, 400}, {"5", false, 0},
                        {"401", false, 0},    {"", false, 0},        {" %", false, 0},   {"99999999999", false, 0}};
  for (const Case& c : cases) {
    int percent = 0;
    EXPECT_EQ(ParseScalePercent(c.text, percent), c.accepted) << c.text;
    // After a refusal the content of percent is left open; callers may rely on it only when the
    // result is true.
    if (c.accepted) {
      EXPECT_EQ(percent, c.percent) << c.text;
    }
  }
}

// The number is padded to three characters and replaces the first three of the old text, while the
// rest stays: 0.5 over "100 %" gives " 50" followed by the old " %".
TEST(TextScale, EditShowsThePercentRightAlignedOverItsFirstThreeCharacters) {
  EXPECT_EQ(ScaleEditText("100 %", 0.5f), " 50 %");
  EXPECT_EQ(ScaleEditText("100 %", 4.0f), "400 %");
  EXPECT_EQ(ScaleEditText(" 10 %", 1.1f), "110 %");
  EXPECT_EQ(ScaleRangeMessage(), Gbk("文本的放缩比例应该在10％到400％之间。"));
}

// The sign carries the fixed-width flag and the magnitude is the scale. A step in either direction
// makes the value positive: -4.0 cannot grow and becomes 4.0, while -1.0 stepped down becomes 0.9.
// Toggling flips the sign alone.
TEST(ElementScale, EnlargeAtTheLimitOnlyClearsFixedWidth) {
  float scale = -4.0f;
  StepElementScale(scale, 1);
  EXPECT_FLOAT_EQ(scale, 4.0f);
  scale = -1.0f;
  StepElementScale(scale, -1);
  EXPECT_FLOAT_EQ(scale, 0.9f);
  ToggleFixedWidth(scale);
  EXPECT_FLOAT_EQ(scale, -0.9f);
}

TEST(LinkPath, KeepsTheLastFolderWithItsBackslash) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  // Folders before the last one are dropped, so "x\a\123" yields "a\" and "123". A path ending in
  // a backslash has an empty name, and one without any has an empty folder.
  const Case cases[] = {{"x\\a\\123", "a\\", "123"}, {"\\a\\", "a\\", ""}, {"123", "", "123"},
                        {"d\\20031216050300", "d\\", "20031216050300"}};
  for (const Case& c : cases) {
    const TLinkPath split = SplitLinkPath(c.path);
    EXPECT_EQ(split.Folder, c.folder) << c.path;
    EXPECT_EQ(split.Name, c.name) << c.path;
  }
  std::string path, anchors;
  bool hasAnchor = false;
  // The split falls at the first comma; later commas stay in the anchors, where they separate
  // heading levels.
  SplitLinkTarget("x\\a\\123,One,Two", path, anchors, hasAnchor);
  EXPECT_EQ(path, "x\\a\\123");
  EXPECT_EQ(anchors, "One,Two");
  EXPECT_TRUE(hasAnchor);
  // hasAnchor is still true from the call before, so this also proves that a target without a
  // comma resets it.
  SplitLinkTarget("x\\a\\123", path, anchors, hasAnchor);
  EXPECT_FALSE(hasAnchor);
}

// One, with children OneA and OneB, then Two: pre-order One 0, OneA 1, OneB 2, Two 3.
struct TSmallCatalogue {
  std::vector<std::unique_ptr<TIndexTreeNode>> nodes;
  // Siblings must be added in order, each given the one before it as previous, because the parent
  // keeps only its first child and the others are reached through Next.
  TIndexTreeNode* Add(const char* caption, TIndexTreeNode* parent, TIndexTreeNode* previous) {
    nodes.push_back(std::make_unique<TIndexTreeNode>());
    TIndexTreeNode* node = nodes.back().get();
    node->Caption = caption;
    node->Parent = parent;
    node->Prev = previous;
    if (previous) previous->Next = node;
    if (parent && !parent->FirstChild) parent->FirstChild = node;
    return node;
  }
  // This body runs before the vector is destroyed, so the links of all nodes are cut before the
  // first node is freed. Cutting them one at a time during the freeing could free a node twice.
  ~TSmallCatalogue() {
    for (auto& node : nodes) node->FirstChild = node->Next = nullptr;  // freed here, not by the nodes
  }
};

// The result is the node's pre-order position, or -1. For "One,OneB" the search matches One at 0,
// then goes through its children, OneA at 1 and OneB at 2. "Two,OneA" fails as a whole, since Two
// has no children; the part that matched is not returned.
TEST(AnchorPath, DescendsOneHeadingTextPerLevel) {
  TSmallCatalogue tree;
  TIndexTreeNode* one = tree.Add("One", nullptr, nullptr);
  TIndexTreeNode* oneA = tree.Add("OneA", one, nullptr);
  tree.Add("OneB", one, oneA);
  tree.Add("Two", nullptr, one);
  EXPECT_EQ(FindAnchorNode(one, "One"), 0);
  EXPECT_EQ(FindAnchorNode(one, "One,OneB"), 2);
  EXPECT_EQ(FindAnchorNode(one, "Two"), 3);
  EXPECT_EQ(FindAnchorNode(one, "OneB"), -1);     // not on the first level
  EXPECT_EQ(FindAnchorNode(one, "one"), -1);      // case counts
  EXPECT_EQ(FindAnchorNode(one, "Two,OneA"), -1);
  EXPECT_EQ(FindAnchorNode(nullptr, "One"), -1);
}

TEST(LocalServerNames, OnlyPlainFileNamesOfTheWorkFolder) {
  struct Case {
    const char* document;
    bool plain;
  };
  // A colon is refused as well as both slashes, since it can introduce a drive. Two dots in a row
  // are refused even inside a name, as in "A..PDF".
  const Case cases[] = {{"20031216005.PDF", true}, {"A.XML", true},        {"..", false},
                        {"..\\TORVA.INI", false},  {"C:TORVA.INI", false}, {"SUB/A.PDF", false},
                        {"SUB\\A.PDF", false},     {"A..PDF", false},      {"", false},
                        {"%2E%2E", true}};  // escapes are decoded by the parser before this test
  for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.document), c.plain) << c.document;
}

// The closing bracket marks where the path ends; the port goes between the prefix and the path.
std::string Link(const std::string& path) { return "/URI(" + LocalLinkPrefix() + path + ")"; }

TEST(PdfLinks, PortEightyLeavesTheFileAsItIs) {
  std::string pdf = "%PDF-1.4 " + Link("/a/12") + Link("/20031216050300") + " end";
  const std::string before = pdf;
  // Port 80 is the HTTP default, so links without a port already reach it. Even the key link
  // stays, although this lookup would resolve it to 7.
  EXPECT_FALSE(RewritePdfLinks(pdf, 80, [](const std::string&) { return 7; }));
  EXPECT_EQ(pdf, before);
}

TEST(PdfLinks, AnotherPortGrowsEachLinkByItsLength) {
  // The lookup answers a key with an article number, or with a negative number when the key is
  // unknown.
  const auto find = [](const std::string& key) { return key == "20031216050300" ? 7 : -1; };
  std::string pdf = "%PDF " + Link("/a/12") + " x " + Link("/A/3") + " y";
  // Each link grows by the five characters of ":8080", so the second one has moved by the time it
  // is reached and must still be found.
  ASSERT_TRUE(RewritePdfLinks(pdf, 8080, find));
  EXPECT_EQ(pdf, "%PDF " + Link(":8080/a/12") + " x " + Link(":8080/A/3") + " y");

  // A key that is found becomes the article's number; one that is not only gets the port.
  pdf = Link("/20031216050300") + Link("/19990101010100");
  ASSERT_TRUE(RewritePdfLinks(pdf, 81, find));
  EXPECT_EQ(pdf, Link(":81/a/7") + Link(":81/19990101010100"));
}

TEST(PdfLinks, TrailingZeroBytesStayAfterThePathAndAnOpenLinkRunsToTheEnd) {
  // The lengths are given explicitly because a string built from a plain literal would stop at the
  // first zero byte: 7 counts the path, two zeros and the bracket, and 12 below adds the port's
  // five. Links of the "/a/" form need no lookup, hence the null one.
  std::string pdf = LocalLinkPrefix() + std::string("/a/5\0\0)", 7);
  ASSERT_TRUE(RewritePdfLinks(pdf, 8080, nullptr));
  EXPECT_EQ(pdf, LocalLinkPrefix() + std::string(":8080/a/5\0\0)", 12));
  pdf = "x" + LocalLinkPrefix() + "/a/9";
  ASSERT_TRUE(RewritePdfLinks(pdf, 8080, nullptr));
  EXPECT_EQ(pdf, "x" + LocalLinkPrefix() + ":8080/a/9");
}

TEST(PdfLinks, AFileWithoutLocalLinksIsUnchanged) {
  // Both paths look like article links, but their hosts differ from the local prefix, so nothing
  // is rewritten and the result is false.
  std::string pdf = "%PDF /URI(http://example.com/a/1) http://127.0.0.2/a/1";
  const std::string before = pdf;
  EXPECT_FALSE(RewritePdfLinks(pdf, 8080, nullptr));
  EXPECT_EQ(pdf, before);
}

TEST(LocalServerNames, LinksIntoTheProgramHaveNoExtensionOrTxt) {
  // Only a dot in the last path part starts an extension, so "/dir.v2/12" has none, and a trailing
  // dot counts as none too. TXT is matched in either case.
  const std::pair<const char*, bool> cases[] = {
      {"123", true},   {"/a/123", true},          {"20031216050300", true}, {"NOTE.TXT", true},
      {"note.txt", true}, {"/dir.v2/12", true},   {"PAGE.PDF", false},      {"/favicon.ico", false},
      {"x.", true},
  };
  for (const auto& [name, link] : cases) EXPECT_EQ(IsArticleLinkName(name), link) << name;
}

TEST(PdfLocation, TheArticlesAreaAtFullSizeElseTheItemKeysDestination) {
  TFormatIndex page;
  page.Areas = {{30, 40, 200, 120, 5}, {30, 130, 200, 300, 6}};
  struct Case {
    int32_t article;
    const char* key;
    const char* fragment;
  };
  // An area of the article on the page wins over the key, and its first two numbers become the
  // position: article 6 gives 30,130. Without such an area the key is used, and with neither the
  // fragment is empty.
  const Case cases[] = {
      {6, "200312160503", "zoom=100,30,130"},
      {5, "", "zoom=100,30,40"},
      {7, "200312160503", "nameddest=200312160503"},  // not on this page
      {-1, "200312160503", "nameddest=200312160503"},
      {-1, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PdfLocationFragment(page, c.article, c.key), c.fragment) << c.article;
}

TEST(LinkedItems, EveryKindFollowsOnceAndNeverItself) {
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    for (const TFollowOrder& order : {DisplayFollowOrder(static_cast<TArticleState>(kind)),
                                      SelectionFollowOrder(static_cast<TArticleState>(kind))}) {
      // A set drops repeats, so equal sizes mean that no kind occurs twice in the order.
      std::set<int> seen(order.begin(), order.end());
      EXPECT_EQ(seen.size(), order.size()) << kind;
      EXPECT_EQ(seen.count(kind), 0u) << kind;
    }
  }
  TPictureIndex picture;
  picture.RelatedArticle = 4;
  // -1 stands for no linked item and must become an empty list, not a list holding -1; a real
  // single number such as 4 becomes a list of one.
  picture.RelatedAdvert = -1;
  picture.RelatedTables = {2, 5};
  const TLinkedItems linked = LinkedItemsOf(picture);
  EXPECT_EQ(linked[asArticle], (TIntegerList{4}));
  EXPECT_TRUE(linked[asAdvert].empty()) << "no advert: nothing to follow";
  EXPECT_EQ(linked[asTable], (TIntegerList{2, 5}));
  EXPECT_TRUE(linked[asPicture].empty());
}

}  // namespace
