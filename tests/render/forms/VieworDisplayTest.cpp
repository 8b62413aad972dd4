// The viewer's display protocol and layout: the veto, AfterDisplay after a fault, the table of the
// neighbouring items, the hit count, the scroll bars, and the back buffer against what render-item
// draws of the same item at the same width.
#include "VieworFixture.h"

#include "dataaccess/MarkupText.h"
#include "platform/GbkText.h"
#include "render/ItemContent.h"
#include "render/TextOutput.h"

#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

using platform::Gbk;
using viewor_fixture::ViewerTest;

// Joins the paragraphs of a cell without separators and strips the markup, so that a link compares
// equal to its plain title.
std::string Plain(const TTableCellInfo& cell) {
  std::string text;
  for (const TParagraphSection& paragraph : cell.Paragraphs) text += StripMarkup(paragraph.Text);
  return text;
}

// Reads the title straight from the archive, without a viewer, to have an independent value to
// compare with. The check is EXPECT because a gtest ASSERT cannot be used in a function that
// returns a value.
std::string Title(int32_t number) {
  TGaiYaoSections values;
  EXPECT_TRUE(LoadItemSummary(asArticle, number, nullptr, values));
  std::string title;
  for (const TParagraphSection& paragraph : values[12]) title += StripMarkup(paragraph.Text);
  return title;
}

}  // namespace

using ViewerDisplay = ViewerTest;

TEST_F(ViewerDisplay, VetoKeepsTheShownItemAndRaisesNoAfterDisplay) {
  TTORVAViewor& viewer = Show(600, 400, asArticle, 0);
  // QImage shares its pixels until one side is changed, so this copy keeps the old picture even if
  // the viewer draws into its buffer again.
  const QImage before = viewer.Buffer();
  int after = 0;
  viewer.AfterDisplay = [&](TTORVAViewor&) { ++after; };
  viewer.BeforeDisplay = [](TTORVAViewor&, bool& canDisplay) { canDisplay = false; };
  // The refused request names the same item number under another kind, so it is the kind and the
  // buffer that show nothing was replaced.
  viewer.ShowItem(asPicture, Item(0), nullptr, nullptr, 3, nullptr);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(viewer.GetItemRef(), Item(0));
  EXPECT_EQ(viewer.ItemKind(), asArticle);
  EXPECT_EQ(viewer.Buffer(), before);

  // Once the handler is removed the display goes through, and AfterDisplay is raised once.
  viewer.BeforeDisplay = nullptr;
  viewer.ShowItem(asArticle, Item(1), nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(viewer.GetItemRef(), Item(1));
}

// The exception must reach the caller of ShowItem, and both closing events must still be raised on
// the way out. Code that pairs its work between the before and after events relies on this.
TEST_F(ViewerDisplay, AfterDisplayIsRaisedWhenAStepAfterTheVetoThrows) {
  // Viewer is used here instead of Show because the handlers have to be in place before the first
  // item is displayed.
  TTORVAViewor& viewer = Viewer(600, 400);
  int after = 0;
  viewer.AfterDisplay = [&](TTORVAViewor&) { ++after; };
  viewer.BeforePaintContent = [](TTORVAViewor&) { throw std::runtime_error("layout failed"); };
  int afterPaint = 0;
  viewer.AfterPaintContent = [&](TTORVAViewor&) { ++afterPaint; };
  EXPECT_THROW(viewer.ShowItem(asArticle, Item(0), nullptr, nullptr, 0, nullptr), std::runtime_error);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(afterPaint, 1) << "the pass that threw still ends with AfterPaintContent";
}

// An item number beyond the archive, and then a group that is not installed, must both complete
// without an exception. AfterDisplay is raised for each of them.
TEST_F(ViewerDisplay, AnItemTheGroupCannotReadIsShownEmpty) {
  TTORVAViewor& viewer = Viewer(600, 400);
  int after = 0;
  viewer.AfterDisplay = [&](TTORVAViewor&) { ++after; };
  viewer.ShowItem(asArticle, Item(100000), nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(viewer.GetFocusList().empty());
  EXPECT_FALSE(viewer.VertScrollBar()->isVisible());
  viewer.ShowItem(asArticle, TItemRef{GroupId() + 1, 0}, nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(after, 2);
}

TEST_F(ViewerDisplay, HitCountIsAddedToTheMatchItem) {
  // Only a positive count puts a text into section 32. Zero and -1 leave it empty, yet HitCount
  // still returns the number exactly as it was passed.
  const struct {
    int Count;
    const char* Expected;
  } cases[] = {{0, ""}, {-1, ""}, {12, "12次"}, {1, "1次"}};
  for (const auto& c : cases) {
    TTORVAViewor& viewer = Viewer(600, 400);
    viewer.ShowItem(asArticle, Item(0), nullptr, nullptr, c.Count, nullptr);
    const TParagraphSections& match = viewer.GetSummarySections()[32];
    std::string text;
    for (const TParagraphSection& paragraph : match) text += paragraph.Text;
    EXPECT_EQ(text, Gbk(c.Expected)) << c.Count;
    EXPECT_EQ(viewer.HitCount(), c.Count);
  }
}

TEST_F(ViewerDisplay, NeighbourTableNamesThePreviousAndNextItemsAsLinks) {
  SystemParam.ShowRelated = 1;
  TTORVAViewor& viewer = Viewer(700, 500);
  const TItemRef previous = Item(0), next = Item(2);
  viewer.ShowItem(asArticle, Item(1), &previous, &next, 0, nullptr);
  const auto* table = viewer.ExtraItem().Record<TTextTableSection>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(viewer.ExtraItem().Kind, skTextTable);
  EXPECT_EQ(viewer.ExtraItem().Style, 3);
  // The table is stored by columns: the first holds the labels and the second the titles, and the
  // cell index is the row, with the previous item above the next.
  ASSERT_EQ(table->Columns.size(), 2u);
  ASSERT_EQ(table->Columns[0].Cells.size(), 2u);
  EXPECT_EQ(Plain(table->Columns[0].Cells[0]), Gbk("上篇文章："));
  EXPECT_EQ(Plain(table->Columns[0].Cells[1]), Gbk("下篇文章："));
  EXPECT_EQ(Plain(table->Columns[1].Cells[0]), Title(0));
  EXPECT_EQ(Plain(table->Columns[1].Cells[1]), Title(2));
  const std::string& link = table->Columns[1].Cells[1].Paragraphs.at(0).Text;
  // A link starts with the bytes 03 and 10 and ends with its target number between two 10 bytes.
  EXPECT_EQ(link.substr(0, 2), "\x03\x10");
  // The literal is split because a hex escape takes in every hex digit that follows, so the 2
  // would otherwise become part of the escape.
  EXPECT_EQ(link.substr(link.size() - 3), "\x10" "2\x10");

  // The table lies at the end of the content; its links are kind-4 zones with targets 1 and 2.
  viewer.SetRelativePosition(viewer.VertScrollBar()->maximum());
  std::vector<int32_t> targets;
  // The zones are read after scrolling to the end, where the table is. Other kinds of zone may be
  // in the list as well, so only kind 4 is collected.
  for (const TFocus& zone : viewer.GetFocusList())
    if (zone.Kind == 4) targets.push_back(zone.Number);
  EXPECT_EQ(targets, (std::vector<int32_t>{1, 2}));
}

TEST_F(ViewerDisplay, NeighbourWithoutATitleIsNamedByItsDateAndNumbers) {
  SystemParam.ShowRelated = 1;
  TGaiYaoSections page0;
  ASSERT_TRUE(LoadItemSummary(asFormat, 0, nullptr, page0));
  ASSERT_TRUE(page0[12].empty()) << "page images have no title";
  std::string expected;
  // These are row numbers counted from 1, hence the row - 1 in the index: row 3 is section 2.
  // Empty rows are left out, and only the first paragraph of each is used.
  for (int row : {3, 4, 11, 35})
    if (!page0[row - 1].empty()) expected += StripMarkup(page0[row - 1].front().Text);
  ASSERT_FALSE(expected.empty());

  TTORVAViewor& viewer = Viewer(700, 500);
  const TItemRef previous = Item(0);
  // With no next item the table has a single row, and its label is built from the measure word and
  // the name of the kind.
  viewer.ShowItem(asFormat, Item(1), &previous, nullptr, 0, nullptr);
  const auto* table = viewer.ExtraItem().Record<TTextTableSection>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Plain(table->Columns[0].Cells.at(0)),
            Gbk("上") + ItemKindTable[asFormat].Measure + ItemKindTable[asFormat].Name + Gbk("："));
  ASSERT_EQ(table->Columns[1].Cells.at(0).Paragraphs.size(), 1u);
  EXPECT_EQ(Plain(table->Columns[1].Cells[0]), expected);
}

// The content comes as three lists. For these kinds the first and the last are empty, and the
// middle one holds a single section, whose type and style depend on the kind.
TEST_F(ViewerDisplay, PicturesTablesAndPagesAreOneCentredSectionOfTheBody) {
  const struct {
    TArticleState Kind;
    TSectionKind Section;
    uint8_t Style;
  } cases[] = {{asPicture, skPicture, 1}, {asTable, skLineTable, 1}, {asFormat, skPicture, 7}};
  for (const auto& c : cases) {
    TTORVAViewor& viewer = Show(700, 500, c.Kind, 0);
    const TContentLists lists = viewer.GetContentSections();
    EXPECT_TRUE(lists[0]->empty());
    EXPECT_TRUE(lists[2]->empty());
    ASSERT_EQ(lists[1]->size(), 1u) << c.Kind;
    EXPECT_EQ(lists[1]->front().Kind, c.Section);
    EXPECT_EQ(lists[1]->front().Style, c.Style);
  }
}

TEST_F(ViewerDisplay, WholeItemSelectedGivesTheSummaryAndTheText) {
  TTORVAViewor& viewer = Show(600, 400, asArticle, 0);
  // Setting the flag alone is not the whole step: the view is updated before the selected text is
  // read.
  viewer.WholeItemSelected = true;
  viewer.UpdateView(3);
  std::string summary;
  SummaryToText(asArticle, viewer.GetSummarySections(), summary);
  ASSERT_FALSE(summary.empty());
  // The selection is the summary, a line break and then the body. The expected summary is built
  // separately with SummaryToText, and the margin of 100 makes sure that real text follows it.
  EXPECT_EQ(viewer.SelectedText().substr(0, summary.size() + 2), summary + "\r\n");
  EXPECT_GT(viewer.SelectedText().size(), summary.size() + 100);
}

TEST_F(ViewerDisplay, NoNeighbourTableWithoutTheSettingOrAValidReference) {
  // The reference named none has a valid group but the item number -1, which counts as no
  // neighbour, just as a null pointer does.
  const TItemRef previous = Item(0), none{GroupId(), -1};
  // A table needs the setting switched on and at least one valid neighbour. The last case has only
  // a next item and must still give a table, with one row and no empty row for the missing one.
  const struct {
    bool Setting;
    const TItemRef* Previous;
    const TItemRef* Next;
    bool Table;
  } cases[] = {{true, &previous, nullptr, true},  {false, &previous, nullptr, false},
               {true, nullptr, nullptr, false},   {true, &none, &none, false},
               {true, &none, &previous, true}};
  for (const auto& c : cases) {
    SystemParam.ShowRelated = c.Setting;
    TTORVAViewor& viewer = Viewer(600, 400);
    viewer.ShowItem(asArticle, Item(1), c.Previous, c.Next, 0, nullptr);
    const auto* table = viewer.ExtraItem().Record<TTextTableSection>();
    EXPECT_EQ(table != nullptr, c.Table);
    if (table) {
      EXPECT_EQ(table->RowCount, 1);
    }
  }
}

TEST_F(ViewerDisplay, ScrollBarsAppearOnlyWhenTheContentExceedsTheView) {
  // A long article in a small window: a vertical bar only.
  TTORVAViewor& tall = Show(500, 200, asArticle, 0);
  // The viewer is never shown on screen, so isVisible would be false for its children. isVisibleTo
  // tells whether the bar would appear if the viewer were shown.
  EXPECT_TRUE(tall.VertScrollBar()->isVisibleTo(&tall));
  EXPECT_FALSE(tall.HorzScrollBar()->isVisibleTo(&tall));
  EXPECT_LT(tall.VisibleWidth(), 500);
  // The range ends half a window beyond the usual place, so the end of the text can be scrolled up
  // to the middle. Content 3000 high in a view of 200 would give 2900, not 2800.
  EXPECT_EQ(tall.VertScrollBar()->maximum(), tall.ContentExtent().y() - tall.VisibleHeight() / 2);

  // Two lines in a large window: no bar, a buffer as wide as the window and six screens tall.
  TSectionList body;
  TSectionItem paragraph;
  paragraph.Kind = skParagraph;
  paragraph.Style = 2;
  auto text = std::make_unique<TParagraphSection>();
  text->Text = Gbk("短短的一段话。");
  text->Width = static_cast<float>(MarkupTextWidth(text->Text, 1));
  text->Height = 1;
  paragraph.Section = std::move(text);
  body.push_back(std::move(paragraph));
  // The fixture keeps one viewer at a time, and this call destroys the previous one. The reference
  // tall must not be used from here on.
  TTORVAViewor& small = Viewer(600, 400);
  small.ShowSections(body, nullptr, nullptr, nullptr);
  EXPECT_FALSE(small.VertScrollBar()->isVisibleTo(&small));
  EXPECT_FALSE(small.HorzScrollBar()->isVisibleTo(&small));
  EXPECT_EQ(small.Buffer().width(), 600);
  EXPECT_EQ(small.Buffer().height(), 6 * 400);
  // Sections passed in directly belong to no item of the archive, which the item number -1 shows.
  EXPECT_EQ(small.GetItemRef().ItemNumber, -1);

  // A page image at its natural size, wider than the window: a horizontal bar, a buffer as wide as
  // the content.
  SystemParam.PictureScale = 1;
  TTORVAViewor& wide = Show(300, 2000, asFormat, 0);
  ASSERT_GT(wide.ContentExtent().x(), 300);
  EXPECT_TRUE(wide.HorzScrollBar()->isVisibleTo(&wide));
  EXPECT_EQ(wide.Buffer().width(), wide.ContentExtent().x());
  // Sideways there is no extra half window: the last position puts the right edge of the content
  // at the right edge of the view.
  EXPECT_EQ(wide.HorzScrollBar()->maximum(), wide.Buffer().width() - wide.VisibleWidth());
  // The list stays the caller's to clear. This is done after Show has replaced the viewer that was
  // displaying it.
  ClearSectionList(body);
}

TEST_F(ViewerDisplay, PageImageAreasBecomeZones) {
  TTORVAViewor& viewer = Show(900, 700, asFormat, 0);
  const TFormatIndex* page = viewer.GetFormatIndex();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->Areas.empty());
  // The page's areas come first in the zone list and in their own order, so index i matches on
  // both sides. Further zones may follow them, hence the comparison by at least.
  ASSERT_GE(viewer.GetFocusList().size(), page->Areas.size());
  for (size_t i = 0; i < page->Areas.size(); ++i) {
    EXPECT_EQ(viewer.GetFocusList()[i].Kind, 3);
    EXPECT_EQ(viewer.GetFocusList()[i].Number, page->Areas[i].ArticleNo);
  }
  EXPECT_EQ(viewer.GetArticleIndex(), nullptr);
}

TEST_F(ViewerDisplay, SectionsOfTheCallerAreShownAndLeftToTheCaller) {
  TTORVAViewor& viewer = Show(600, 400, asArticle, 0);
  TGaiYaoSections values;
  AddParagraphSection(Gbk("帮助主题"), values[12]);
  TSectionList body;
  viewer.ShowSections(body, &values, nullptr, nullptr);
  EXPECT_EQ(viewer.GetSummarySections()[12].size(), 1u);
  // The viewer holds the address of the caller's list and not a copy of it.
  EXPECT_EQ(viewer.GetContentSections()[1], &body);
  viewer.ShowSections(body, nullptr, nullptr, nullptr);
  EXPECT_TRUE(viewer.GetSummarySections()[12].empty()) << "values of the last content are not kept";
}

// What render-item draws of the item at the width and height, with its further arguments.
QImage RenderItem(const char* kind, int width, int height, const QStringList& more = {}) {
  // The folder and the image in it are removed when the function returns, so the picture is loaded
  // into memory before that.
  QTemporaryDir out;
  const QString png = out.filePath("item.png");
  QProcess tool;
  tool.start(QStringLiteral(TORVA_RENDER_ITEM),
             QStringList{QString::fromStdString(viewor_fixture::Archive().Folder.Path()), kind, "0", png, "--width",
                         QString::number(width), "--height", QString::number(height)} +
                 more);
  // If the tool does not finish within a minute or reports an error, the test is marked as failed
  // and a null image is returned. The callers' width checks then stop the test before any pixels
  // are compared.
  if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
    ADD_FAILURE() << tool.readAllStandardError().toStdString();
    return {};
  }
  // QImage comparison also looks at the pixel format, so the loaded file is converted before it is
  // compared with the viewer's buffer.
  return QImage(png).convertToFormat(QImage::Format_RGB32);
}

QImage Window(const QImage& image, QPoint origin, QSize size) { return image.copy(QRect(origin, size)); }

// The visible window as the buffer holds it.
QImage Visible(const TTORVAViewor& viewer) {
  // Both origins are in content coordinates, and their difference is the window's place inside the
  // buffer. A view at 500 over a buffer that starts at 400 is read from row 100.
  return Window(viewer.Buffer(), viewer.ViewOrigin() - viewer.BufferOrigin(),
                QSize(viewer.VisibleWidth(), viewer.VisibleHeight()));
}

// The buffer holds what render-item draws of the item at the viewer's visible width, wherever the
// window stands: at the top, and after scrolling past the buffer's end and back.
TEST_F(ViewerDisplay, BufferMatchesRenderItemAtTheSameWidth) {
  TTORVAViewor& viewer = Show(640, 180, asArticle, 0);
  // The bar takes up part of the width, and the text is broken to what is left. The tool must
  // therefore be given the visible width and not 640.
  ASSERT_TRUE(viewer.VertScrollBar()->isVisibleTo(&viewer));
  const QImage drawn = RenderItem("article", viewer.VisibleWidth(), viewer.VisibleHeight());
  ASSERT_EQ(drawn.width(), viewer.VisibleWidth());
  ASSERT_GT(drawn.height(), viewer.Buffer().height()) << "the article reaches past the first buffer";
  const QSize window(viewer.VisibleWidth(), viewer.VisibleHeight());
  // The second position lies beyond the first buffer and the third goes back near the top, so the
  // buffer has to be rendered again in both directions.
  for (int position : {0, viewer.Buffer().height() + 40, 30}) {
    viewer.SetScrollPosition(position);
    ASSERT_LE(viewer.ViewOrigin().y() - viewer.BufferOrigin().y() + window.height(), viewer.Buffer().height());
    // The scroll range runs past the end of the content, where the tool's picture has no rows to
    // compare with.
    if (position + window.height() > drawn.height()) continue;
    EXPECT_EQ(Visible(viewer), Window(drawn, QPoint(0, position), window)) << position;
  }
}

// Content many windows wide gets a buffer a few windows wide, rendered again where the window goes.
TEST_F(ViewerDisplay, WideContentScrolledSidewaysMatchesRenderItem) {
  SystemParam.PictureScale = 1;
  TTORVAViewor& viewer = Show(200, 600, asFormat, 0);
  ASSERT_GT(viewer.ContentExtent().x(), 3 * 200);
  // The content is wider than three windows but the buffer is not, so no single buffer can hold
  // all of it and scrolling sideways has to render again.
  EXPECT_LE(viewer.Buffer().width(), 3 * 200);
  // The tool is a separate process and does not see this SystemParam, so the picture scale is
  // passed to it as an argument.
  const QImage drawn = RenderItem("page", viewer.VisibleWidth(), viewer.VisibleHeight(), {"--picture-scale", "1"});
  ASSERT_EQ(drawn.width(), viewer.ContentExtent().x());
  const QSize window(viewer.VisibleWidth(), viewer.VisibleHeight());
  for (QPoint at : {QPoint(0, 300), QPoint(viewer.HorzScrollBar()->maximum(), 300), QPoint(150, 0)}) {
    viewer.HorzScrollBar()->setValue(at.x());
    viewer.SetScrollPosition(at.y());
    // Both scroll calls must have taken effect exactly, otherwise the comparison below would look
    // at different parts of the page.
    ASSERT_EQ(viewer.ViewOrigin(), at);
    EXPECT_EQ(Visible(viewer), Window(drawn, at, window)) << at.x() << "," << at.y();
  }
}

// Another viewer may show an item of another group in between: scrolling past the buffer still
// draws this viewer's pictures and tables from its own group.
TEST_F(ViewerDisplay, RenderingMakesTheViewersGroupCurrent) {
  const fixtures::TScratchFolder elsewhere;
  // A copy of the real group under another number, pointing to a separate scratch folder that does
  // not hold the archive. Drawing from it would not find this viewer's pictures.
  TDataGroupInfo other = viewor_fixture::Archive().Group;
  other.Header.GroupId = GroupId() + 1;
  other.Folder = elsewhere.Path();
  InstalledGroups.Items.push_back(other);

  // This viewer is a local object because the fixture holds only one. It renders the same place
  // while the right group is current, and so supplies the expected buffer.
  TTORVAViewor reference;
  reference.resize(640, 180);
  reference.ShowItem(asArticle, Item(0), nullptr, nullptr, 0, nullptr);
  TTORVAViewor& viewer = Show(640, 180, asArticle, 0);
  const int far = viewer.Buffer().height() + 200;
  reference.SetScrollPosition(far);
  // The other group is made current just before the scroll. As the position lies 200 beyond the
  // buffer, the viewer must render anew and has to switch back to its own group first.
  ASSERT_TRUE(SetCurrentGroup(other.Header.GroupId));
  viewer.SetScrollPosition(far);
  // Whole buffers are compared, which only makes sense if both start at the same place in the
  // content.
  ASSERT_EQ(viewer.BufferOrigin(), reference.BufferOrigin());
  EXPECT_EQ(viewer.Buffer(), reference.Buffer());
}
