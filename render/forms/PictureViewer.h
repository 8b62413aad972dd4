#pragma once
// The picture viewer: one picture or one stored table in its own window, zoomed in steps of 10
// percent, fitted to the window, its width or height, at actual size or any percentage; scrolled by
// the wheel and by dragging; with a magnifier that shows the picture at full size under the mouse
// while it is shown reduced; saved as a picture file (a table also as a web page) and printed
// across pages.

#include "foundation/StructureRecords.h"

#include <QDialog>
#include <QFrame>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

// The magnifier: a panel that shows a part of a bitmap at full size around a point of the picture
// shown reduced. ScaleX and ScaleY are bitmap pixels per pixel of the shown picture.
class TZoomPicture : public QFrame {
  Q_OBJECT

 public:
  explicit TZoomPicture(QWidget* owner);

  QLabel* Image = nullptr;  // made by the first SetPicture
  QImage Bitmap;
  double ScaleX = 1, ScaleY = 1;

  void SetPicture(const QImage& picture);
  // Places the panel beside (x, y) of its parent, (px, py) being that point on the shown picture,
  // and fills it with the bitmap around the point.
  void ZoomAt(int px, int py, int x, int y);

 private:
  QImage frame_;
};

// Where the magnifier goes for a mouse point of its parent: above and left of it, or below and
// right near the top and left edges.
QPoint ZoomPanelPlace(QSize panel, int x, int y);

// Fitting zooms in percent for a box: 0 window, 1 width, 2 height.
enum TFitMode { fmWindow = 0, fmWidth = 1, fmHeight = 2 };
int FitZoom(TFitMode mode, QSize box, double width, double height, double factor);

class TfrmPictViewer : public QDialog {
  Q_OBJECT

 public:
  // mode 0: `picture`; mode 1: the stored table `table`.
  TfrmPictViewer(QWidget* owner, int mode, const QImage& picture, std::vector<uint8_t> table,
                 const std::string& gbkTitle, const TGaiYaoSections* values);

  QScrollArea* scbPicture;
  QLabel* imgPicture;
  QWidget* pnlSizes;
  QPushButton* btnZoomIn;
  QPushButton* btnZoomOut;
  QPushButton* btnActualSize;
  QPushButton* btnFitWindow;
  QPushButton* btnFitWidth;
  QPushButton* btnFitHeight;
  QPushButton* btnZoomPict;
  QWidget* pnlShowScale;
  QSpinBox* edtShowScale;
  QLabel* lblShowScale;
  QWidget* pnlButtons;
  QPushButton* btnSaveAs;
  QPushButton* btnPrint;
  QPushButton* btnClose;
  QPushButton* btnHelp;
  TZoomPicture* Magnifier = nullptr;

  int Mode = 0;
  int Zoom = 100;
  int Factor = 1;           // pixels per unit: 1 for pictures, 9 for tables
  double ObjectWidth = 0;   // in units
  double ObjectHeight = 0;
  QImage Shown;             // the table's bitmap at the zoom; the picture itself

  // False, the view as it was, when the zoom cannot be shown.
  bool SetZoom(int percent);
  void Fit(TFitMode mode);
  // The mouse over the picture at (x, y) of the picture: the magnifier when the zoom is below 100.
  void MouseOverPicture(QPoint point);
  // A wheel turn of `delta` eighths of a degree; True when a bar moved.
  bool Wheel(int delta, Qt::KeyboardModifiers modifiers);
  // The table as a web page (GBK lines).
  std::vector<std::string> TablePage() const;
  // Saves in the format of a file-type code; False when nothing was saved.
  bool SaveAs(uint8_t formatCode, const std::string& gbkFile);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void LayOutPanels();
  void Print();
  void SaveClicked();

  QImage picture_;
  std::vector<uint8_t> table_;
  std::string title_;
  const TGaiYaoSections* values_;
  QPoint last_;
  bool shownOnce_ = false;
};

// Shows the picture (mode 0) or stored table (mode 1) modally; with a title the caption is
// title + " - 图表浏览器".
void ShowPictureViewer(int mode, const QImage& picture, const std::vector<uint8_t>& table,
                       const std::string& gbkTitle, const TGaiYaoSections* values);
