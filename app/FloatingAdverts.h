#pragma once
// Floating adverts: up to ten small borderless windows, pictures or movies the program carries as
// "POPUP0" to "POPUP9" at the sizes the edition gives, drifting over the screen while the reading
// window is shown and bouncing off its edges; the mouse over one holds it still, a click opens its
// link.

#include <QWidget>

#include <QPointer>
#include <QTimer>

#include <string>
#include <vector>

// Where an advert is and where it goes: 10 pixels a tick on each axis.
struct TAdvertMotion {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int StepX = 10, StepY = 10;
};

// One tick on a screen of that size: down or up first, then across; an edge reached puts the
// window flush with it and turns that step round.
void MoveAdvert(TAdvertMotion& motion, int screenWidth, int screenHeight);
// The steps of a direction 0 to 3: up-left, down-left, down-right, up-right.
void SetAdvertDirection(TAdvertMotion& motion, int direction);
// A start coordinate drawn from 0 .. screen - window - 1; 0 when the window does not fit.
int AdvertStartCoordinate(int screenExtent, int windowExtent, uint32_t draw);

// Counts the advert entries that have a size and a resource and, when the settings show floating
// adverts, opens a window for each. Returns the count either way.
int ShowFloatingAdverts();
// Closes every advert window, the last opened first.
void CloseFloatingAdverts();

class TfrmAdvert : public QWidget {
  Q_OBJECT

 public:
  TfrmAdvert(int index, const std::string& link, const TAdvertMotion& motion);
  QTimer tmPosition;
  TAdvertMotion Motion;
  std::string Link;  // GBK
  void tmPositionTimer();
  void OpenLink();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The advert windows open, in opening order; an entry is empty once its window closed itself.
extern std::vector<QPointer<TfrmAdvert>> AdvertList;
