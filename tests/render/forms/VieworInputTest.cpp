// The viewer under the keys, the wheel, the mouse and the clock, driven with Qt events.
#include "VieworFixture.h"

#include <QScrollBar>
#include <QTest>

#include <stdexcept>

namespace {

using viewor_fixture::Drag;
using viewor_fixture::SendMouse;
using viewor_fixture::ViewerTest;
using viewor_fixture::Wheel;

// KeyTable takes the smaller of this and half the bar's range, so a short bar starts lower.
constexpr int kStart = 300;  // the vertical position each key case starts from

}  // namespace

using ViewerInput = ViewerTest;

// Sends one key event per row and compares the bar with a value worked out from that bar's own
// steps and maximum. The bar is put back to the start position before the event, so no row depends
// on the one before it.
TEST_F(ViewerInput, KeyTable) {
  // Down sends a key press and Up a key release. The arrows of the main keyboard act on release,
  // while the paging keys and the keypad digits act on press.
  enum TEvent { Down, Up };
  // Expected: the change of the vertical or horizontal position, in terms of the bar's steps.
  enum TMove { None, MinusLarge, PlusLarge, ToEnd, ToStart, MinusSmall, PlusSmall };
  // Horizontal names the bar that is moved to the start and checked afterwards; in a None row it
  // is the bar that must stay where it is.
  const struct {
    TEvent Event;
    Qt::Key Key;
    Qt::KeyboardModifiers Shift;
    bool Horizontal;
    TMove Move;
  } cases[] = {
      {Down, Qt::Key_PageUp, Qt::NoModifier, false, MinusLarge},
      {Down, Qt::Key_9, Qt::KeypadModifier, false, MinusLarge},
      {Down, Qt::Key_PageDown, Qt::NoModifier, false, PlusLarge},
      {Down, Qt::Key_3, Qt::KeypadModifier, false, PlusLarge},
      {Down, Qt::Key_End, Qt::NoModifier, false, ToEnd},
      {Down, Qt::Key_1, Qt::KeypadModifier, false, ToEnd},
      {Down, Qt::Key_Home, Qt::NoModifier, false, ToStart},
      {Down, Qt::Key_7, Qt::KeypadModifier, false, ToStart},
      {Down, Qt::Key_2, Qt::KeypadModifier, false, PlusSmall},
      {Down, Qt::Key_8, Qt::KeypadModifier, false, MinusSmall},
      {Down, Qt::Key_4, Qt::KeypadModifier, true, MinusSmall},
      {Down, Qt::Key_6, Qt::KeypadModifier, true, PlusSmall},
      {Up, Qt::Key_Up, Qt::NoModifier, false, MinusSmall},
      {Up, Qt::Key_Down, Qt::NoModifier, false, PlusSmall},
      {Up, Qt::Key_Left, Qt::NoModifier, true, MinusSmall},
      {Up, Qt::Key_Right, Qt::NoModifier, true, PlusSmall},
      // The digits of the main keyboard and the arrows' key-down do nothing.
      {Down, Qt::Key_2, Qt::NoModifier, false, None},
      {Down, Qt::Key_Down, Qt::NoModifier, false, None},
      {Up, Qt::Key_PageDown, Qt::NoModifier, false, None},
      // Any shift state leaves the keys to the host.
      {Down, Qt::Key_PageDown, Qt::ShiftModifier, false, None},
      {Down, Qt::Key_End, Qt::ControlModifier, false, None},
      {Up, Qt::Key_Down, Qt::ShiftModifier, false, None},
      {Up, Qt::Key_Right, Qt::AltModifier, true, None},
  };
  // A page image at its natural size in a small window scrolls both ways.
  SystemParam.PictureScale = 1;
  TTORVAViewor& viewer = Show(300, 300, asFormat, 0);
  // Both bars must be showing before the table runs, because the expected positions come from
  // their steps and maxima.
  ASSERT_TRUE(viewer.VertScrollBar()->isVisibleTo(&viewer));
  ASSERT_TRUE(viewer.HorzScrollBar()->isVisibleTo(&viewer));
  for (const auto& c : cases) {
    QScrollBar* bar = c.Horizontal ? viewer.HorzScrollBar() : viewer.VertScrollBar();
    // The start lies no higher than the middle of the range: a maximum of 400 gives 200, a maximum
    // of 1000 gives 300. With that room on both sides the small-step rows are computed without a
    // clamp.
    const int start = std::min(kStart, bar->maximum() / 2);
    bar->setValue(start);
    int expected = start;
    switch (c.Move) {
      case None: break;
      // A page step can be larger than the start position, and the bar stops at the end of its
      // range: from 300 a step of 350 gives 0, not -50.
      case MinusLarge: expected = std::max(start - bar->pageStep(), 0); break;
      case PlusLarge: expected = std::min(start + bar->pageStep(), bar->maximum()); break;
      case ToEnd: expected = bar->maximum(); break;
      case ToStart: expected = 0; break;
      case MinusSmall: expected = start - bar->singleStep(); break;
      case PlusSmall: expected = start + bar->singleStep(); break;
    }
    // Press and release are sent separately. A full click would run both halves of the key and
    // hide which of them moved the bar.
    if (c.Event == Down)
      QTest::keyPress(&viewer, c.Key, c.Shift);
    else
      QTest::keyRelease(&viewer, c.Key, c.Shift);
    EXPECT_EQ(bar->value(), expected) << "key " << c.Key << (c.Event == Down ? " down" : " up") << " shift "
                                      << c.Shift;
  }
}

TEST_F(ViewerInput, HostKeyHandlerComesFirstAndMayTakeTheKey) {
  TTORVAViewor& viewer = Show(400, 200, asArticle, 0);
  std::vector<int> seen;
  // The key comes by reference, so the handler can change what the viewer goes on to act on. The
  // shift state is left unnamed because this test does not use it.
  viewer.OnKeyDown = [&](TTORVAViewor&, int& key, Qt::KeyboardModifiers) {
    seen.push_back(key);
    // Writing 0 takes the key away from the viewer. Without this End would move the bar to its
    // maximum, as KeyTable expects; here the position must remain 0.
    if (key == Qt::Key_End) key = 0;
  };
  QTest::keyPress(&viewer, Qt::Key_End);
  EXPECT_EQ(viewer.ScrollPosition(), 0);
  QTest::keyPress(&viewer, Qt::Key_PageDown);
  EXPECT_GT(viewer.ScrollPosition(), 0);
  // The taken key is in the list too, so the handler runs before the viewer acts and for both
  // keys.
  EXPECT_EQ(seen, (std::vector<int>{Qt::Key_End, Qt::Key_PageDown}));
}

TEST_F(ViewerInput, WheelNotches) {
  TTORVAViewor& tall = Show(400, 200, asArticle, 0);
  // The expected move is a quarter of the delta, against its sign and with the fraction dropped,
  // from a start of 100. So -120 gives 130, -7 gives 1.75 cut to 1 and thus 101, and -3 gives 0.75
  // cut to 0 and thus 100. A delta of 10000 asks for -2400 and stops at 0.
  const struct {
    int Delta;
    Qt::KeyboardModifiers Shift;
    int Expected;
  } cases[] = {{-120, Qt::NoModifier, 130}, {120, Qt::NoModifier, 70},   {-240, Qt::NoModifier, 160},
               {-3, Qt::NoModifier, 100},   {-7, Qt::NoModifier, 101},   {10000, Qt::NoModifier, 0},
               {-120, Qt::ShiftModifier, 100}};
  for (const auto& c : cases) {
    // Each row starts again from 100, since the expected values are absolute positions and not
    // changes.
    tall.SetScrollPosition(100);
    Wheel(tall, c.Delta, c.Shift);
    EXPECT_EQ(tall.ScrollPosition(), c.Expected) << c.Delta << " shift " << c.Shift;
  }

  // Content wider than the window: shift turns the wheel sideways; without a vertical bar it goes
  // sideways anyway.
  SystemParam.PictureScale = 1;
  TTORVAViewor& wide = Show(300, 300, asFormat, 0);
  // Both bars stand at 100, so the two checks after the wheel tell which of them moved by 30 and
  // that the other did not.
  wide.HorzScrollBar()->setValue(100);
  wide.SetScrollPosition(100);
  Wheel(wide, -120, Qt::ShiftModifier);
  EXPECT_EQ(wide.HorzScrollBar()->value(), 130);
  EXPECT_EQ(wide.ScrollPosition(), 100);
  // The turn with shift left the vertical position at 100, so this plain turn ends at 130 as in
  // the table above.
  Wheel(wide, -120);
  EXPECT_EQ(wide.ScrollPosition(), 130);
}

TEST_F(ViewerInput, HoverSequencesOverPageAreas) {
  TTORVAViewor& viewer = Show(900, 1200, asFormat, 0);
  // The table uses the first area, and the crossing at the end of the test needs a second one.
  ASSERT_GE(viewer.GetFocusList().size(), 2u);
  const TFocus& first = viewer.GetFocusList()[0];
  const QPoint inside((first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2);
  const QPoint nearby = inside + QPoint(1, 1);
  const QPoint outside(2, 2);
  // The point must lie in no area, which FocusAt reports as -1; otherwise the moves to it would
  // not count as leaving.
  ASSERT_EQ(FocusAt(viewer.GetFocusList(), outside.x(), outside.y()), -1);
  // A copy of the picture with nothing hovered. The later comparisons are made on pixels, so a
  // frame left behind anywhere would show.
  const QImage clean = viewer.Buffer();

  std::vector<std::string> log;
  // Sets or removes the three hover handlers together. With none of them assigned the viewer does
  // not track the hover at all, which the last row of the table expects: no events and a hovered
  // zone of -1.
  auto record = [&](bool assigned) {
    if (!assigned) {
      viewer.OnFocusMouseEnter = nullptr;
      viewer.OnFocusMouseMove = nullptr;
      viewer.OnFocusMouseout = nullptr;
      return;
    }
    viewer.OnFocusMouseEnter = [&](TTORVAViewor&, int zone) { log.push_back("enter " + std::to_string(zone)); };
    viewer.OnFocusMouseMove = [&](TTORVAViewor&, int zone, int, int) { log.push_back("move " + std::to_string(zone)); };
    viewer.OnFocusMouseout = [&](TTORVAViewor&, int zone) { log.push_back("out " + std::to_string(zone)); };
  };
  // Entering an area logs "enter" without a "move"; the next point in the same area logs "move",
  // and the first point beyond it logs "out". A path that ends inside has no closing "out" and
  // leaves zone 0 hovered.
  const struct {
    bool Assigned;
    std::vector<QPoint> Path;
    std::vector<std::string> Events;
    int HoveredAtEnd;
  } cases[] = {
      {true, {outside, inside, nearby, outside}, {"enter 0", "move 0", "out 0"}, -1},
      {true, {inside, outside, inside}, {"enter 0", "out 0", "enter 0"}, 0},
      {true, {outside, outside}, {}, -1},
      {false, {outside, inside, nearby}, {}, -1},
  };
  for (const auto& c : cases) {
    // The order of these three steps matters. The second row ends over zone 0, so this move leaves
    // that zone while the old handlers are still set, and clearing the log afterwards keeps the
    // late "out 0" away from the next row.
    SendMouse(viewer, QEvent::MouseMove, outside, Qt::NoButton, Qt::NoButton);
    record(c.Assigned);
    log.clear();
    for (QPoint at : c.Path) SendMouse(viewer, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(log, c.Events);
    EXPECT_EQ(viewer.HoveredZone(), c.HoveredAtEnd);
    EXPECT_EQ(viewer.cursor().shape(), c.HoveredAtEnd >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (c.HoveredAtEnd >= 0) {
      EXPECT_NE(viewer.Buffer(), clean) << "the hovered area is framed";
    }
  }
  record(true);
  SendMouse(viewer, QEvent::MouseMove, outside, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(viewer.Buffer(), clean) << "leaving the area takes its frame away";

  // Straight from one area into the next: no events, the frame moves along.
  const TFocus& second = viewer.GetFocusList()[1];
  const QPoint inSecond((second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2);
  // The middle of the second area may be covered by another area. The crossing is tried only where
  // FocusAt really answers 1 there.
  if (FocusAt(viewer.GetFocusList(), inSecond.x(), inSecond.y()) == 1) {
    log.clear();
    SendMouse(viewer, QEvent::MouseMove, inside, Qt::NoButton, Qt::NoButton);
    SendMouse(viewer, QEvent::MouseMove, inSecond, Qt::NoButton, Qt::NoButton);
    SendMouse(viewer, QEvent::MouseMove, outside, Qt::NoButton, Qt::NoButton);
    // Crossing from zone 0 to zone 1 logs nothing, so the "out" names the area left last and not
    // the one that was entered.
    EXPECT_EQ(log, (std::vector<std::string>{"enter 0", "out 1"}));
    EXPECT_EQ(viewer.Buffer(), clean);
  }
}

TEST_F(ViewerInput, ScrollBarEntryDropsTheHover) {
  TTORVAViewor& viewer = Show(900, 300, asFormat, 0);
  // An empty handler is enough to have the hover tracked; with no handler the assertion on zone 0
  // below would fail.
  viewer.OnFocusMouseEnter = [](TTORVAViewor&, int) {};
  const TFocus& first = viewer.GetFocusList().at(0);
  SendMouse(viewer, QEvent::MouseMove, QPoint(first.Left + 1, first.Top + 1), Qt::NoButton, Qt::NoButton);
  ASSERT_EQ(viewer.HoveredZone(), 0);
  QEvent enter(QEvent::Enter);
  // The event goes straight to the bar and the viewer itself gets no further mouse move, so the
  // hover has to end on the bar's event alone.
  QApplication::sendEvent(viewer.VertScrollBar(), &enter);
  EXPECT_EQ(viewer.HoveredZone(), -1);
}

TEST_F(ViewerInput, DragSelectionGivesTheSameTextInBothDirections) {
  // Mode 1 makes a drag select text; with mode 0 the same gesture pans, as the panning test below
  // shows.
  SystemParam.TextSelectMode = 1;
  TTORVAViewor& viewer = Show(600, 500, asArticle, 0);
  const QPoint a(60, 120), b(400, 260);
  Drag(viewer, a, b);
  // The text is kept as a copy because the click that follows empties the selection.
  const std::string forward = viewer.SelectedText();
  EXPECT_FALSE(forward.empty());
  SendMouse(viewer, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
  SendMouse(viewer, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(viewer.SelectionRect().X1, viewer.SelectionRect().X2) << "a click starts an empty selection";
  EXPECT_TRUE(viewer.SelectedText().empty()) << "a click clears the selection";
  Drag(viewer, b, a);
  EXPECT_EQ(viewer.SelectedText(), forward);
}

TEST_F(ViewerInput, DragEndingWhereItBeganSelectsNothingAndRendersNothing) {
  SystemParam.TextSelectMode = 1;
  TTORVAViewor& viewer = Show(600, 500, asArticle, 0);
  int renders = 0;
  // The counter is attached after Show, so the first display is not counted and any value above 0
  // comes from the mouse events.
  viewer.BeforePaintContent = [&](TTORVAViewor&) { ++renders; };
  const QPoint at(100, 150);
  SendMouse(viewer, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(viewer, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
  SendMouse(viewer, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(renders, 0);
  EXPECT_TRUE(viewer.SelectedText().empty());
}

TEST_F(ViewerInput, DragPansKeepingTheGrabbedPointUnderTheMouse) {
  SystemParam.TextSelectMode = 0;
  SystemParam.PictureScale = 1;
  TTORVAViewor& viewer = Show(300, 300, asFormat, 0);
  // Both positions start at 200, away from the lower end. The drag goes 40 to the left and 60 up,
  // so the content moves the same way and the positions grow to 240 and 260.
  viewer.SetScrollPosition(200);
  viewer.HorzScrollBar()->setValue(200);
  Drag(viewer, QPoint(150, 150), QPoint(110, 90));
  EXPECT_EQ(viewer.ScrollPosition(), 260);
  EXPECT_EQ(viewer.HorzScrollBar()->value(), 240);
  EXPECT_TRUE(viewer.SelectedText().empty());
}

TEST_F(ViewerInput, AutoReadTicksAtEachStep) {
  TTORVAViewor& viewer = Viewer(400, 200);
  // The step and the interval are tied by 500 - 100 * step, so an interval of 1000 reads back as
  // step -5.
  EXPECT_EQ(viewer.ScrollStep(), -5) << "the timer's own interval of 1000 ms";
  viewer.SetAutoScroll(true);
  viewer.ShowItem(asArticle, Item(0), nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(viewer.LeadBand(), 200) << "without a parent the band is the viewer's own height";
  for (int step = 0; step <= 4; ++step) {
    viewer.SetScrollStep(step);
    // Steps 0 to 4 give 500, 400, 300, 200 and 100 ms.
    EXPECT_EQ(viewer.AutoReadInterval(), 500 - 100 * step);
    EXPECT_EQ(viewer.ScrollStep(), step);
    viewer.SetScrollPosition(0);
    // The tick is called directly, so the test does not wait for the timer. It moves 20 at step 0
    // and 28 at step 4, so a higher step shortens the interval and lengthens the move as well.
    viewer.AutoReadTick();
    EXPECT_EQ(viewer.ScrollPosition(), 2 * step + 20) << step;
  }
  viewer.SetAutoScroll(false);
}

TEST_F(ViewerInput, AutoReadAtTheEndAsksForTheNextItemOrStops) {
  // The parent is declared before the viewer and so is destroyed after it. The other way round the
  // parent would delete a child that lives on the stack.
  QWidget parent;
  parent.resize(400, 250);
  TTORVAViewor viewer(&parent);
  viewer.resize(400, 250);
  viewer.SetAutoScroll(true);
  viewer.ShowItem(asArticle, Item(0), nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(viewer.LeadBand(), 250) << "while auto-reading the item scrolls in from below";
  EXPECT_GT(viewer.ContentExtent().y(), 250);
  // At the maximum a tick cannot scroll any further, which is the state that asks for the next
  // item.
  viewer.SetScrollPosition(viewer.VertScrollBar()->maximum());
  int next = 0;
  viewer.OnNextArticle = [&](TTORVAViewor&) { ++next; };
  viewer.AutoReadTick();
  EXPECT_EQ(next, 1);
  EXPECT_TRUE(viewer.AutoReadRunning());
  // Without a handler nobody can supply an item: the tick stops the timer but leaves the
  // AutoScroll setting on.
  viewer.OnNextArticle = nullptr;
  viewer.AutoReadTick();
  EXPECT_FALSE(viewer.AutoReadRunning());
  EXPECT_TRUE(viewer.AutoScroll());
  // Setting the value it already has must still start the stopped timer again.
  viewer.SetAutoScroll(true);
  EXPECT_TRUE(viewer.AutoReadRunning());
  viewer.SetAutoScroll(false);
}

TEST_F(ViewerInput, ScrollPositionIsIgnoredWhileTheContentFits) {
  TSectionList body;
  TTORVAViewor& viewer = Viewer(600, 400);
  viewer.ShowSections(body, nullptr, nullptr, nullptr);
  ASSERT_FALSE(viewer.VertScrollBar()->isVisibleTo(&viewer));
  viewer.SetScrollPosition(50);
  EXPECT_EQ(viewer.ScrollPosition(), 0);
  // Unlike SetScrollPosition, the relative position is applied even though the bar is hidden, and
  // it reads back unchanged.
  viewer.SetRelativePosition(50);
  EXPECT_EQ(viewer.RelativePosition(), 50) << "the hidden bar moves";
}

TEST_F(ViewerInput, ZoneHandlerThatThrowsGivesBackTheCursorAndTheTimer) {
  TTORVAViewor& viewer = Show(900, 1200, asFormat, 0);
  viewer.SetAutoScroll(true);
  viewer.OnFocusDblClick = [](TTORVAViewor&, int) { throw std::runtime_error("handler failed"); };
  const TFocus& first = viewer.GetFocusList().at(0);
  SendMouse(viewer, QEvent::MouseMove, QPoint(first.Left + 1, first.Top + 1), Qt::NoButton, Qt::NoButton);
  ASSERT_EQ(viewer.HoveredZone(), 0);
  // Called directly, ActivateFocus lets the exception out to its caller. The arrow cursor and the
  // running timer must be back by then, so both are checked after the throw.
  EXPECT_THROW(viewer.ActivateFocus(), std::runtime_error);
  EXPECT_EQ(viewer.cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(viewer.AutoReadRunning());

  // From the mouse the fault is shown in a box and goes no further.
  SendMouse(viewer, QEvent::MouseButtonDblClick, QPoint(first.Left + 1, first.Top + 1), Qt::LeftButton, Qt::LeftButton);
  // The whole list is compared: the double click shows one box with the exception's text, and the
  // direct call above has added none.
  EXPECT_EQ(Boxes, (std::vector<std::string>{"handler failed"}));
  viewer.SetAutoScroll(false);
}

TEST_F(ViewerInput, ClickOrDoubleClickActivatesAZoneBySetting) {
  // A single press activates a zone only when OpenLinkStyle is 1, while a double click does so
  // under both values.
  const struct {
    uint8_t OpenLinkStyle;
    QEvent::Type Event;
    bool Activates;
  } cases[] = {{0, QEvent::MouseButtonPress, false},
               {1, QEvent::MouseButtonPress, true},
               {0, QEvent::MouseButtonDblClick, true},
               {1, QEvent::MouseButtonDblClick, true}};
  for (const auto& c : cases) {
    SystemParam.OpenLinkStyle = c.OpenLinkStyle;
    TTORVAViewor& viewer = Show(900, 1200, asFormat, 0);
    std::vector<int> activated;
    viewer.OnFocusDblClick = [&](TTORVAViewor&, int zone) { activated.push_back(zone); };
    const TFocus& first = viewer.GetFocusList().at(0);
    const QPoint at(first.Left + 1, first.Top + 1);
    SendMouse(viewer, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    SendMouse(viewer, c.Event, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(activated, c.Activates ? std::vector<int>{0} : std::vector<int>{}) << int(c.OpenLinkStyle);
    // Activating a zone also drops its hover; a press that does not activate leaves zone 0
    // hovered.
    EXPECT_EQ(viewer.HoveredZone(), c.Activates ? -1 : 0);
  }
}

TEST_F(ViewerInput, RelayoutKeepsTheRelativePosition) {
  TTORVAViewor& viewer = Show(500, 200, asArticle, 0);
  const int range = viewer.VertScrollBar()->maximum();
  viewer.SetScrollPosition(range / 2);
  SystemParam.TextScale *= 1.5f;
  viewer.Relayout();
  const int zoomed = viewer.VertScrollBar()->maximum();
  EXPECT_GT(zoomed, range);
  // The position was half of the old range and must be half of the new one, so a range growing
  // from 1000 to 1500 takes 500 to about 750. The tolerance of 2 allows for rounding on the way.
  EXPECT_NEAR(viewer.ScrollPosition(), zoomed / 2, 2);
  EXPECT_EQ(viewer.ViewOrigin().y(), viewer.ScrollPosition());
}
