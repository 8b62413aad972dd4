#include "app/BrandColumn.h"

#include "dataaccess/StartupConfig.h"
#include "foundation/ToolsDates.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <string>

using platform::ToQString;

namespace {

constexpr std::array<const char*, 3> kBrandNames = {"MARK", "LOGO", "ADVERT"};

// The whole screen's width, which the advert's default width is measured against.
int ScreenWidth(const QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : window->width();
}

}  // namespace

TBrandColumn::TBrandColumn(QWidget* owner) : QObject(owner) {
  pnlAdvertColumn = new QWidget(owner);
  pnlAdvertColumn->setObjectName("pnlAdvertColumn");
  pnlAdvertColumn->setFixedHeight(62);
  lblCurrentDate = new QLabel(pnlAdvertColumn);
  lblCurrentDate->setObjectName("lblCurrentDate");
  lblCurrentDate->setVisible(false);
  // The window's layout gives the column its width after the window's own resize: the controls
  // follow the column's width whenever it changes.
  pnlAdvertColumn->installEventFilter(this);
  // A new font or skin changes the date's width, which its place depends on.
  lblCurrentDate->installEventFilter(this);
}

void TBrandColumn::ShowTodaysDate() {
  lblCurrentDate->setText(ToQString(TDateType().FormatText(14)));
  PlaceControls();
}

bool TBrandColumn::CreateBrandControls() {
  lblCurrentDate->adjustSize();  // in the font the skin gave it
  for (TBrand brand : {bcMark, bcLogo, bcAdvert}) CreateBrandControl(brand);
  return BrandControls[bcAdvert] != nullptr;
}

void TBrandColumn::CreateBrandControl(TBrand brand) {
  const std::string name = kBrandNames[brand];
  QWidget* control = nullptr;
  bool movie = false;
  if (const TGraphicRef picture = GraphicFromResource(name)) {
    auto* image = new QLabel(pnlAdvertColumn);
    image->setPixmap(QPixmap::fromImage(*picture));
    image->setScaledContents(true);
    control = image;
  } else if (ResourceExists(name, "BIN")) {
    // A movie is an HTML page of the edition, shown from its bytes.
    QFile resource(QStringLiteral(":/res/BIN/") + QString::fromLatin1(name.c_str()));
    if (!resource.open(QIODevice::ReadOnly)) return;
    auto* view = new QWebEngineView(pnlAdvertColumn);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setHtml(QString::fromUtf8(resource.readAll()));
    control = view;
    movie = true;
  }
  if (!control) return;
  control->setObjectName(QString::fromLatin1(name.c_str()));
  BrandControls[brand] = control;
  const int columnWidth = pnlAdvertColumn->width();
  const int columnHeight = pnlAdvertColumn->height();
  auto linkTo = [this, control](const std::string& address) {
    if (address.empty()) return;
    control->setCursor(Qt::PointingHandCursor);
    control->setToolTip(ToQString(address));
    control->installEventFilter(this);
    control->setProperty("AdvertLink", true);
  };
  switch (brand) {
    case bcMark:
      control->setGeometry(4, 0, 170, 60);
      if (!movie) linkTo(ProductSiteLink.Target);
      break;
    case bcLogo:
      if (!movie) {
        control->setGeometry(columnWidth - 120, 4, 96, 40);
        lblCurrentDate->setVisible(true);
        linkTo(UnitSiteLink.Target);
      } else if (UnitSiteLink.Width > 0 && UnitSiteLink.Height > 0) {
        control->setGeometry(columnWidth - UnitSiteLink.Width, (columnHeight - UnitSiteLink.Height) / 2,
                             UnitSiteLink.Width, UnitSiteLink.Height);
      } else {
        control->setGeometry(844, 1, 174, 60);
      }
      break;
    case bcAdvert: {
      if (ProductSiteLink.Width > 0 && ProductSiteLink.Height > 0) {
        control->setGeometry(control->x(), (columnHeight - ProductSiteLink.Height) / 2, ProductSiteLink.Width,
                             ProductSiteLink.Height);
      } else {
        int width = ScreenWidth(pnlAdvertColumn->window());
        if (BrandControls[bcMark]) width -= BrandControls[bcMark]->width() + 4;
        if (QWidget* logo = BrandControls[bcLogo]) {
          width -= (lblCurrentDate->isVisible() ? std::max(logo->width(), lblCurrentDate->width()) : logo->width()) + 4;
        }
        width -= 20;
        control->setGeometry((ScreenWidth(pnlAdvertColumn->window()) - width) / 2, 1, width, 60);
      }
      break;
    }
  }
  if (brand == bcAdvert) advertWidth_ = control->width();
  control->show();
  if (movie && control->focusPolicy() != Qt::NoFocus) control->setFocus();
}

void TBrandColumn::ctrlAdvertClick(QWidget* control) {
  const QString address = control ? control->toolTip() : QString();
  if (!address.isEmpty()) QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

void TBrandColumn::LayOut(int width) {
  pnlAdvertColumn->resize(width, pnlAdvertColumn->height());
  PlaceControls();
}

void TBrandColumn::PlaceControls() {
  const int columnWidth = pnlAdvertColumn->width();
  // The date is as wide as its text in the font it has now, so that right-aligning it keeps all of
  // it inside the column.
  lblCurrentDate->adjustSize();
  lblCurrentDate->move(columnWidth - lblCurrentDate->width() - 4, pnlAdvertColumn->height() - lblCurrentDate->height() - 2);
  if (QWidget* logo = BrandControls[bcLogo]) {
    if (lblCurrentDate->isVisible())
      logo->move(lblCurrentDate->x() + (lblCurrentDate->width() - logo->width()) / 2, logo->y());
    else
      logo->move(columnWidth - logo->width(), logo->y());
  }
  if (QWidget* advert = BrandControls[bcAdvert]) {
    // The advert keeps clear of the mark and of the logo and date: on a narrow window it narrows.
    const int first = BrandControls[bcMark] ? BrandControls[bcMark]->geometry().right() + 5 : 0;
    int end = columnWidth;
    if (QWidget* logo = BrandControls[bcLogo]) end = std::min(end, logo->x() - 4);
    if (lblCurrentDate->isVisible()) end = std::min(end, lblCurrentDate->x() - 4);
    const int width = std::max(std::min(advertWidth_, end - first), 1);
    const int left = std::min(std::max((columnWidth - width) / 2, first), std::max(end - width, first));
    advert->setGeometry(left, advert->y(), width, advert->height());
  }
}

bool TBrandColumn::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pnlAdvertColumn) {
    if (event->type() == QEvent::Resize) PlaceControls();
    return false;
  }
  if (watched == lblCurrentDate) {
    // Once the label has taken the change, which it does after its filters.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      QMetaObject::invokeMethod(this, [this] { PlaceControls(); }, Qt::QueuedConnection);
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress && watched->property("AdvertLink").toBool())
    ctrlAdvertClick(static_cast<QWidget*>(watched));
  return false;
}
