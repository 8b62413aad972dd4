#pragma once
// The print preview: an item page by page as it will print, at a reduced page size. Pages are
// rendered five at a time into one bitmap; showing a page outside the bitmap's five renders the
// chunk that holds it.

#include "foundation/StructureRecords.h"
#include "render/PrintEngine.h"

#include <QDialog>
#include <QImage>

class QFrame;
class QLabel;
class QPushButton;

// The preview's page: 400 pixels high for portrait paper, 500 wide for landscape, the other side in
// the paper's proportion; `ratio` receives preview pixels per printer pixel.
QSize PreviewPageSize(int printerWidth, int printerHeight, double& ratio);

class TfrmPreview : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kChunkPages = 5;

  // paper: what the print job prints on; page: the preview's page size.
  TfrmPreview(QWidget* owner, TContentSections* sections, const TGaiYaoSections* values, QSize page,
              const TPreviewPaper& paper);
  // area: the printable box on the preview's page; factor: the preview's scale.
  TfrmPreview(QWidget* owner, TContentSections* sections, const TGaiYaoSections* values, QSize page,
              const TPrintArea& area, float factor);

  QLabel* lblPageNum;
  QFrame* pnlShadow;
  QFrame* pnlPaper;
  QLabel* imgPaintor;
  QWidget* pnlButtons;
  QPushButton* btnFirstPage;
  QPushButton* btnForePage;
  QPushButton* btnNextPage;
  QPushButton* btnLastPage;
  QPushButton* btnPrintOut;
  QPushButton* btnHelp;
  QPushButton* btnClose;

  QImage Bitmap;          // five pages stacked
  int CurrentPage = 0;
  int FirstPage = -1;     // the first page held in the bitmap; -1 before the first render
  int Total = 1;
  int ChunksRendered = 0;

  void ShowPage(int n);

 protected:
  void reject() override;

 private:
  void RenderChunk(int first);

  TContentSections* sections_;
  const TGaiYaoSections* values_;
  QSize page_;
  TPreviewPaper paper_;
};
