#pragma once
// The settings of the statistics chart: general settings and the series type, the axes, titles,
// legend, panel, walls and 3D view. The dialog edits a working copy written back only on OK; the
// series dialog it opens writes the series settings at once.

#include "foundation/GraphicUtils.h"
#include "foundation/StructureSettings.h"
#include "search/forms/ChartParts.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TfrmCharProperties : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCharProperties(QWidget* owner);

  QTabWidget* pcPages;
  QTabWidget* pcAxis;
  QButtonGroup *AxisChoice, *TitleChoice, *WallChoice, *SeriesTypes;
  QCheckBox *ckAxisVisible, *ckShowAxis;
  QLineEdit *edtMaximum, *edtMinimum;
  QPlainTextEdit* mmTitle;
  QPushButton *btnSeriesParams, *btnPicture;
  QPushButton *btnOKay, *btnCancel, *btnHelp, *btnSave;

  void LoadProperties(const TChartProperties& properties);
  void StoreProperties(TChartProperties& properties) const;
  void ShowAxis(int index);
  void ShowTitle(int index);
  void ShowWall(int index);
  // Leaving the maximum or minimum edit: a maximum below the minimum is refused.
  void CheckRange(QLineEdit* edit);

  int ShownAxis() const { return axis_; }
  int ShownTitle() const { return title_; }
  int ShownWall() const { return wall_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void CreateGeneral();
  void CreateAxes();
  void CreateTitles();
  void CreateLegend();
  void CreatePanel();
  void CreateWalls();
  void CreateView3D();
  QWidget* NewPage(QTabWidget* pages, const char* name, const char* caption);

  TChartProperties work_;
  TGraphicRef picture_;
  bool pictureChanged_ = false;
  int axis_ = 0, title_ = 0, wall_ = 0;
  QString rangeText_;  // the maximum or minimum as it was when entered
  float rangeValue_ = 0;
  TFieldBinder binder_;
};

// On 1 the record holds the edited settings.
int EditChartProperties(TChartProperties& properties);
