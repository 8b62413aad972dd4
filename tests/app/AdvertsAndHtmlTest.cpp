// Floating adverts' movement and counting, the HTML window's argument and close link, and closing the
// about box.
#include "app/AboutBox.h"
#include "app/FloatingAdverts.h"
#include "app/HtmlWindow.h"
#include "app/RunModal.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QUrl>

using platform::Gbk;

namespace {

// Each case moves a fresh motion by one tick, so a wrong result in one row cannot carry over into
// the next.
TEST(AdvertMovement, BouncesFlushOffEachEdge) {
  struct Case {
    const char* Where;
    TAdvertMotion Start;
    int Left, Top, StepX, StepY;  // after one tick on a 1000 x 800 screen
  };
  // Start reads left, top, width, height, step x, step y. At the right edge 945 + 10 would put the
  // far side of the 50 wide advert at 1005, past 1000, so it is set to 950 and its step becomes
  // -10. The axis that touches nothing keeps its own step.
  const Case cases[] = {
      {"free", {100, 100, 50, 40, 10, -10}, 110, 90, 10, -10},
      {"right edge", {945, 100, 50, 40, 10, 10}, 950, 110, -10, 10},
      {"left edge", {5, 100, 50, 40, -10, 10}, 0, 110, 10, 10},
      {"top edge", {100, 4, 50, 40, 10, -10}, 110, 0, 10, 10},
      {"bottom edge", {100, 755, 50, 40, -10, 10}, 90, 760, -10, -10},
      {"corner", {945, 755, 50, 40, 10, 10}, 950, 760, -10, -10},
  };
  for (const Case& c : cases) {
    TAdvertMotion motion = c.Start;
    MoveAdvert(motion, 1000, 800);
    EXPECT_EQ(motion.Left, c.Left) << c.Where;
    EXPECT_EQ(motion.Top, c.Top) << c.Where;
    EXPECT_EQ(motion.StepX, c.StepX) << c.Where;
    EXPECT_EQ(motion.StepY, c.StepY) << c.Where;
  }
  // Flush with the right edge, it moves left from the next tick on.
  TAdvertMotion motion{945, 100, 50, 40, 10, 10};
  // The first tick gives 950 with the step turned to -10, the second 940. If only the position
  // were corrected and not the step, the advert would stay stuck at the edge.
  MoveAdvert(motion, 1000, 800);
  MoveAdvert(motion, 1000, 800);
  EXPECT_EQ(motion.Left, 940);
}

TEST(AdvertMovement, DirectionsAndStartsOnTheScreen) {
  // Indexed by direction, with y growing downwards: 0 is up and left, 1 down and left, 2 down and
  // right, 3 up and right.
  const int steps[4][2] = {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};
  for (int direction = 0; direction < 4; ++direction) {
    TAdvertMotion motion;
    SetAdvertDirection(motion, direction);
    EXPECT_EQ(motion.StepX, steps[direction][0]) << direction;
    EXPECT_EQ(motion.StepY, steps[direction][1]) << direction;
  }
  // A 200 wide advert on a 1000 wide screen has 800 possible starts, 0 to 799. So 799 is kept,
  // while 800 on the next line wraps round to 0.
  EXPECT_EQ(AdvertStartCoordinate(1000, 200, 799), 799);
  EXPECT_EQ(AdvertStartCoordinate(1000, 200, 800), 0);
  EXPECT_EQ(AdvertStartCoordinate(1000, 1200, 12345), 0);  // larger than the screen
  // An advert exactly as wide as the screen leaves a room of 0, which could not serve as a divisor
  // for the wrapping; the answer is 0 here too.
  EXPECT_EQ(AdvertStartCoordinate(1000, 1000, 7), 0);
}

class FloatingAdvertWindows : public testing::Test {
 protected:
  void SetUp() override {
    // Every slot is emptied first, so that an advert set elsewhere cannot add to the counts
    // expected below.
    for (TFlashInformation& item : FloatingItems) item = {};
    FloatingItems[1] = {"http://example.invalid/1", 120, 60};
    FloatingItems[2] = {"", 0, 60};       // no width: never counted though it has a movie
    FloatingItems[3] = {"", 80, 40};      // the picture
    FloatingItems[4] = {"", 80, 40};      // no resource
  }
  // Runs before the fixture's members are destroyed, and also when an ASSERT ends a test early, so
  // the adverts are closed while globals_ still exists.
  void TearDown() override { CloseFloatingAdverts(); }
  TDataGlobalsGuard globals_;
};

TEST_F(FloatingAdvertWindows, SwitchedOffTheyAreCountedButNotShown) {
  SystemParam.WindowParts = 0;
  // Slots 1 and 3 make the 2: slot 2 has no width and slot 4 no resource, although its fields
  // equal those of slot 3.
  EXPECT_EQ(ShowFloatingAdverts(), 2);
  EXPECT_TRUE(AdvertList.empty());
}

TEST_F(FloatingAdvertWindows, APictureAdvertOpensAtItsSizeAndClosesWithTheRest) {
  SystemParam.WindowParts = 32;
  FloatingItems[1] = {};  // the movie stays out of the offscreen test
  EXPECT_EQ(ShowFloatingAdverts(), 1);
  // An ASSERT, because the next line reads element 0.
  ASSERT_EQ(AdvertList.size(), 1u);
  TfrmAdvert* advert = AdvertList[0];
  ASSERT_NE(advert, nullptr);
  EXPECT_EQ(advert->size(), QSize(80, 40));
  EXPECT_TRUE(advert->tmPosition.isActive());
  EXPECT_EQ(advert->tmPosition.interval(), 300);
  // A position set by hand makes the result independent of where the advert started. Direction 2
  // steps by +10 on both axes, so one call of the timer's method leads from 100, 100 to 110, 110
  // without waiting out the 300 ms interval.
  advert->Motion.Left = 100;
  advert->Motion.Top = 100;
  SetAdvertDirection(advert->Motion, 2);
  advert->tmPositionTimer();
  EXPECT_EQ(advert->pos(), QPoint(110, 110));
  CloseFloatingAdverts();
  EXPECT_TRUE(AdvertList.empty());
}

TEST(HtmlWindowArguments, TitleAndAddress) {
  TDataGlobalsGuard guard;
  ProgramDir = "/opt/torva/";
  struct Case {
    const char* Argument;
    const char* Caption;
    const char* Address;
  };
  // The first comma of either kind ends the caption, and later commas stay in the address, as in
  // the third row. Without a comma the whole argument is the address and the caption is empty.
  const Case cases[] = {
      {"标题，pages/a.htm", "标题", "/opt/torva/web/pages/a.htm"},
      {"标题,pages/a.htm", "标题", "/opt/torva/web/pages/a.htm"},
      {"a,b，c.htm", "a", "/opt/torva/web/b，c.htm"},
      {"pages/a.htm", "", "/opt/torva/web/pages/a.htm"},
  };
  for (const Case& c : cases) {
    // The argument goes in as GBK bytes, where the full-width comma takes two bytes and the ASCII
    // one a single byte; the address has to start after the whole comma.
    const THtmlTarget target = SplitHtmlArgument("web/", Gbk(c.Argument));
    EXPECT_EQ(target.Caption, Gbk(c.Caption)) << c.Argument;
    EXPECT_EQ(target.Address, Gbk(c.Address)) << c.Argument;
  }
}

TEST(HtmlWindowArguments, ALinkToTheCloseWordClosesTheWindow) {
  TDataGlobalsGuard guard;
  // The word is stored in capitals while the links below vary in case, so the comparison has to
  // ignore case.
  HtmlSubcommands = {"CLOSE"};
  struct Case {
    const char* Url;
    bool Closes;
  };
  // Only the last part of the path counts, and it must be the whole word: "close.htm" and "closer"
  // do not match, nor does a folder named "close". The scheme makes no difference.
  const Case cases[] = {
      {"file:///opt/torva/web/close", true},   {"file:///opt/torva/web/Close", true},
      {"file:///opt/torva/web/CLOSE", true},   {"file:///opt/torva/web/close.htm", false},
      {"file:///opt/torva/web/closer", false}, {"http://localhost/x/close", true},
      {"file:///opt/close/a.htm", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCloseNavigation(QUrl(c.Url)), c.Closes) << c.Url;
  // Without any close word, no link closes the window, even one that ends in "close".
  HtmlSubcommands.clear();
  EXPECT_FALSE(IsCloseNavigation(QUrl("file:///close")));
}

// The movie in the about box is a browser, which keeps every key it is given; Esc still closes the
// box.
TEST(AboutBox, EscClosesItWhateverHoldsTheFocus) {
  TDataGlobalsGuard guard;
  AboutPlacement.Width = 200;
  AboutPlacement.Height = 100;
  struct TKeyEater : QWidget {
    using QWidget::QWidget;
    // Accepting the event stops Qt from passing it up to the parent, so the box sees Esc only if
    // it catches the key before the focused child does.
    void keyPressEvent(QKeyEvent* event) override { event->accept(); }
  };
  TfrmAbout box(std::make_shared<QImage>(20, 10, QImage::Format_RGB32));
  auto* eater = new TKeyEater(&box);
  eater->setFocusPolicy(Qt::StrongFocus);
  bool closedByEsc = false;
  // runModal blocks, so the key press is queued beforehand and runs inside the box's own event
  // loop.
  QTimer::singleShot(0, &box, [&] {
    eater->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once, so the next line can already read whether the box has closed.
    QApplication::sendEvent(eater, &press);
    closedByEsc = !box.isVisible();
    if (!closedByEsc) box.hide();  // ends the run either way
  });
  runModal(&box);
  EXPECT_TRUE(closedByEsc);
}

}  // namespace
