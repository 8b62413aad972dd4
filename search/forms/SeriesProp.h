#pragma once
// The series settings of one series type: the general and marks pages for every type and the pages
// of the type, written back (only the parts shown) on OK.

#include "foundation/StructureSettings.h"
#include "search/forms/ChartParts.h"

#include <QDialog>

class QPushButton;
class QTabWidget;

class TfrmSeriesProperties : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSeriesProperties(QWidget* owner);

  QTabWidget* pcPages;
  QWidget *tsGeneral, *tsMarks, *tsPoints, *tsLines, *tsBars, *tsAreas, *tsPies, *tsFastLines, *tsShapes, *tsArrows,
      *tsGantts;
  QCheckBox* ckPointVisible;
  QPushButton* btnOKay;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
  QPushButton* btnSave;

  void LoadProperties(const TSeriesProperties& properties, int seriesType);
  void StoreProperties(TSeriesProperties& properties) const;

 protected:
  void reject() override;

 private:
  void CreateGeneral();
  void CreateMarks();
  void CreatePoints();
  void CreateLines();
  void CreateBars();
  void CreateAreas();
  void CreatePies();
  void CreateFastLines();
  void CreateShapes();
  void CreateArrows();
  void CreateGantts();
  QWidget* NewPage(const char* name, const char* caption);

  TSeriesProperties work_;
  int seriesType_ = 0;
  TFieldBinder binder_;
};

// On 1 the parts of the type, the general and the marks part are the dialog's.
int EditSeriesProperties(TSeriesProperties& properties, int seriesType);
