#pragma once
// The print settings dialog: length unit, paper size, the four margins (kept as whole percentages
// of the paper), the header and footer (text, font, position) and the page background, with a
// miniature of the page; and from there the preview. It leaves PrintArea, the target page size and
// PrintDrawFactor set for the caller, which prints when the result is 1.

#include "foundation/StructureRecords.h"
#include "foundation/StructureSettings.h"
#include "render/PrintEngine.h"
#include "render/forms/PrintPrinter.h"

#include <QDialog>

#include <array>
#include <string>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QSpinBox;

// Length units: 0 inches, 1 millimetres, 2 pixels.
struct TLengthUnit {
  const char* Caption;  // UTF-8
  int Decimals;
  const char* Mask;     // an input mask of the edits
};
const TLengthUnit& LengthUnit(int unit);

// A length of `pixels` device pixels at `dpi` in the unit.
double LengthInUnit(int pixels, int dpi, int unit);
// A value as an edit of the unit shows it.
QString UnitText(double value, int unit);
// The message for a margin outside 0 to the paper's size (GBK).
std::string MarginRangeMessage(double paperSize, int unit);

// Margins by side.
enum TPageEdge { peTop = 0, peBottom = 1, peLeft = 2, peRight = 3 };

class TfrmPrintDlg : public QDialog {
  Q_OBJECT

 public:
  // The dialog for the printer; sections and values are what the preview shows (both may be null).
  TfrmPrintDlg(QWidget* owner, QPrinter& printer, TContentSections* sections, const TGaiYaoSections* values);

  QGroupBox* rgSizeUnit;
  QButtonGroup* sizeUnits;
  QGroupBox* gbPageSize;
  QLineEdit* edtPageWidth;
  QLineEdit* edtPageHeight;
  QGroupBox* gbPageEdges;
  std::array<QLineEdit*, 4> edtEdges;  // edtTopEdge, edtBottomEdge, edtLeftEdge, edtRightEdge
  std::array<QSpinBox*, 4> udEdges;    // udTopEdge, udBottomEdge, udLeftEdge, udRightEdge
  QGroupBox* rgPageItems;
  QButtonGroup* pageItems;
  QLineEdit* edtPageContent;
  QLineEdit* edtPageFont;
  QComboBox* cbPagePosition;
  QPushButton* btnSetPrint;
  QPushButton* btnPreview;
  QPushButton* btnStartPrint;
  QPushButton* btnExitPrint;
  QPushButton* btnHelp;
  QFrame* pnlPageSize;
  QFrame* pnlPageShadow;
  QFrame* pnlPrintWindow;
  QLabel* imgWaterMark;

  int EditedItem = -1;  // 0 header, 1 footer
  int Unit = 1;
  double PaperWidth = 0, PaperHeight = 0;  // in the unit
  std::array<double, 4> Margins{};         // in the unit, by TPageEdge
  TFontRecord PageFont;                    // the edited item's font

  // The showing steps: miniature, form size, unit, print scale.
  void LayOut();
  void ApplyUnit(int unit);
  // Sets a margin in the unit: its percentage, edit, miniature window and PrintArea side.
  void SetMargin(TPageEdge edge, double value);
  // Leaving a margin edit: a value from 0 to the paper's size is set; any other restores the edit,
  // shows the range message and gives the edit the focus again. False when refused.
  bool CommitMarginEdit(TPageEdge edge);
  // Stores the edited header or footer and loads the other.
  void SelectPageItem(int index);
  // Stores what printing keeps: the edited item and the four margin percentages.
  void StoreSettings();
  // Draws the page background into the miniature.
  void DrawWaterMark();
  // Opens the preview; 1 when the user printed from it.
  int OpenPreview();

 protected:
  void reject() override;

 private:
  void StorePageItem();
  void LoadPageItem(int index);
  void PlacePrintWindow();
  void SetAreaSide(TPageEdge edge);
  double PaperSize(TPageEdge edge) const;

  QPrinter& printer_;
  TContentSections* sections_;
  const TGaiYaoSections* values_;
  TPrinterPage page_;
};

// The dialog on the program's printer; the preview button only when sections or values are given.
// 1: print, 2: cancelled.
int ShowPrintDialog(TContentSections* sections, const TGaiYaoSections* values);
// The preview at once, without the dialog; 1 when the user chose to print.
int ShowPrintPreview(TContentSections* sections, const TGaiYaoSections* values);
