// The reading window keeps its parts inside itself as the user resizes it.
#include "app/BrandColumn.h"
#include "app/UnitMain.h"

#include "SampleCatalogue.h"

#include <QLabel>
#include <QTest>

namespace {

// Shows the main window at several widths and checks at each one that the date, when visible, and
// the logo, when present, lie wholly inside the banner column, and that the advert ends left of
// the logo. One window goes through the widths, so each layout starts from the one before, and
// 1100 after 700 covers growing again.
class WindowLayout : public app_test::SampleCatalogue {};

TEST_F(WindowLayout, TheBannersLogoAndDateStayInTheWindowAsItNarrows) {
  TfrmMain window;
  window.resize(1260, 800);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  TBrandColumn& brand = *window.Brand;
  for (int width : {1260, 900, 700, 1100}) {
    window.resize(width, 800);
    QTest::qWait(50);  // the window's layout gives the column its width
    const QRect column = brand.pnlAdvertColumn->rect();
    ASSERT_LE(brand.pnlAdvertColumn->width(), window.width()) << width;
    if (brand.lblCurrentDate->isVisible()) {
      EXPECT_TRUE(column.contains(brand.lblCurrentDate->geometry())) << width;
    }
    QWidget* logo = brand.BrandControls[TBrandColumn::bcLogo];
    if (logo) {
      EXPECT_TRUE(column.contains(logo->geometry())) << width;
    }
    if (QWidget* advert = brand.BrandControls[TBrandColumn::bcAdvert]; advert && logo) {
      EXPECT_LE(advert->geometry().right(), logo->x()) << width;
    }
  }
  // At 1100, the last width, the logo and the date must not both be gone.
  EXPECT_TRUE(brand.BrandControls[TBrandColumn::bcLogo] || brand.lblCurrentDate->isVisible());
}

}  // namespace
