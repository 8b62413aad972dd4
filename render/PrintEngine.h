#pragma once
// The print engine: items on paper with the renderer, a header (ruled below) and a footer on every
// page, an optional page background picture, page breaks decided line by line while the renderer
// draws, and page numbers; the same page logic for the preview's bitmap of stacked pages; and big
// pictures and stored tables printed across several pages.
//
// A caller prints items with a TPrintJob over a print target (the system printer, a PDF file):
// Begin, PrintItem for each item, End. The print dialog has set PrintArea, the target page size and
// PrintDrawFactor before; a job takes a copy of them when it is made, so a worker that prints never
// reads them while the dialog could change them. Each job draws in a drawing context of its own:
// the viewer's layout is not touched by printing.
//
// Page numbers: every footer counts one page more before it is drawn; a header shows the number of
// the page it heads.
//
// Failures: a target that cannot begin its document or start a new page fails the job; from then on
// nothing more is drawn and every call returns False, so a worker can end its job as failed.
//
// Settings read (TSystemParam): HeaderText, FooterText, HeaderFont, HeaderAlign, FooterFont,
// FooterAlign (0 right, 1 centre, 2 left, 3 right on odd and left on even pages, 4 left on odd and
// right on even pages), PrintBackPicture, RowSpace, AroundSpace.

#include "foundation/StructureRecords.h"
#include "render/Canvas.h"
#include "render/DrawText.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class QPagedPaintDevice;
class QPainter;
class QString;

// The printable box in target pixels.
struct TPrintArea {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TPrintArea&) const = default;
};

// Left by the print dialog for the caller (interface thread only): the printable box, the printer's
// page size in pixels, and the renderer's print scale factor (-(printer ppi / screen ppi)).
extern TPrintArea PrintArea;
extern int32_t TargetPageWidth;
extern int32_t TargetPageHeight;
extern float PrintDrawFactor;

// What a job prints on: a document of pages.
class TPrintTarget {
 public:
  virtual ~TPrintTarget() = default;
  // Starts the document under a job title; False when the device cannot be written.
  virtual bool BeginDocument(const std::string& gbkTitle) = 0;
  // Ends the current page and starts another; False on a device error.
  virtual bool NewPage() = 0;
  // Ends the document; False on a device error.
  virtual bool EndDocument() = 0;
  // The canvas of the open document.
  virtual TCanvas& Canvas() = 0;
  // The page's size in the canvas's pixels.
  virtual QSize PageSize() const = 0;
};

// A target over a paged paint device that someone else owns (a QPrinter, a QPdfWriter): pixels are
// device pixels, from the paper's top-left corner when the device prints the full page. setTitle
// gives the device its document title.
class TPagedDeviceTarget : public TPrintTarget {
 public:
  TPagedDeviceTarget(QPagedPaintDevice& device, std::function<void(const QString&)> setTitle);
  ~TPagedDeviceTarget() override;
  bool BeginDocument(const std::string& gbkTitle) override;
  bool NewPage() override;
  bool EndDocument() override;
  TCanvas& Canvas() override;
  QSize PageSize() const override;

 private:
  QPagedPaintDevice& device_;
  std::function<void(const QString&)> setTitle_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<TPainterCanvas> canvas_;
};

// A PDF file of pages of a size in millimetres at a resolution (pixels per inch), printed on the
// full page. It is written to a temporary file beside the target and moved over it when the
// document ends well, so a failed print leaves any old file as it was.
class TPdfPrintTarget : public TPrintTarget {
 public:
  TPdfPrintTarget(const std::string& gbkPath, double widthMm, double heightMm, int dpi);
  ~TPdfPrintTarget() override;
  bool BeginDocument(const std::string& gbkTitle) override;
  bool NewPage() override;
  bool EndDocument() override;
  TCanvas& Canvas() override;
  QSize PageSize() const override;

 private:
  struct TFile;
  std::unique_ptr<TFile> file_;
};

// The header, the footer and the background of pages: what a print job, a tiled print and the
// preview share.
class TPageDecoration {
 public:
  TPageDecoration(const TPrintArea& area, float factor);

  TDrawContext Context;
  TPrintArea Area;
  int32_t PageCounter = 0;
  int32_t PageBase = 0;

  // Expands both templates for an item (values may be null).
  void ExpandItem(const TGaiYaoSections* values);
  // 0 for an empty text; else its height in the area's width, the header's with its rule gap.
  int HeaderFooterHeight(int index);
  // Draws the header (0) or footer (1) at y and gives the y below it; the footer counts the page
  // first. Page breaks are held off while it draws.
  int DrawHeaderFooter(TCanvas& canvas, int index, int y);
  // The background picture centred in the area, shrunk to fit, `offset` pixels lower.
  void DrawPageBackground(TCanvas& canvas, int offset);

 private:
  // The text of the header (0) or footer (1) on page `page`.
  std::string PageText(int index, int page) const;
  // The page that is being drawn: its footer has not yet counted it.
  int PageShown() const { return PageCounter + PageBase + 1; }

  std::string expanded_[2];
  int measuredPage_[2] = {-1, -1};
  int measuredHeight_[2] = {0, 0};
  const QImage* background_ = nullptr;
  QImage scaledBackground_;
  bool backgroundReady_ = false;
};

class TPrintJob {
 public:
  // A job on the target with PrintArea and PrintDrawFactor as they are now.
  explicit TPrintJob(TPrintTarget& target);
  TPrintJob(TPrintTarget& target, const TPrintArea& area, float factor);

  // Starts the document, origin := the area's top-left, the first page's background.
  bool Begin(const std::string& gbkTitle, QPoint& origin);
  // Prints one item from origin. The first item of a job starts below the header; an item with
  // content starts a page of its own; items without content (sections null or empty) follow one
  // another on a page, separated by rules.
  bool PrintItem(QPoint& origin, const TGaiYaoSections& values, TContentSections* sections, TArticleState kind,
                 bool notFirst);
  // The last page's footer; the document ends.
  bool End();

  bool Failed() const { return failed_; }
  int32_t Pages() const { return decoration_.PageCounter + decoration_.PageBase; }

 private:
  void PageBreak(TCanvas& canvas, int height, QPoint& point);
  void NextPage(TCanvas& canvas, QPoint& origin);

  TPrintTarget& target_;
  TPageDecoration decoration_;
  bool failed_ = false;
};

// The paper a preview stands for: the printable box, the page size and the scale of the print job,
// and the printer's resolution.
struct TPreviewPaper {
  TPrintArea Area;
  int PageWidth = 1, PageHeight = 1;
  float Factor = -1;
  int PixelsPerInch = 96;
};

// The preview's pages: the item drawn on a bitmap of stacked pages, page k (0-based) at rows
// (k - pageBase) x page height onward; pages before pageBase fall above the bitmap. The pages are
// laid out on the paper and drawn shrunk to the bitmap's page size, so that they break where the
// printed pages do (text laid out at the preview's own scale rounds its heights differently and
// fits other lines on a page). Gives the item's total number of pages.
int32_t RenderPreviewPages(const TPreviewPaper& paper, int pageWidth, int pageHeight, int32_t pageBase,
                           const TGaiYaoSections* values, TContentSections* sections, TArticleState kind,
                           QImage& bitmap);
// The same with the bitmap's page itself as the paper: area is the printable box on one page,
// factor the scale.
int32_t RenderPreviewPages(const TPrintArea& area, int pageWidth, int pageHeight, int32_t pageBase, float factor,
                           const TGaiYaoSections* values, TContentSections* sections, TArticleState kind,
                           QImage& bitmap);

// A picture printed across pages at `zoom` printed pixels per picture pixel (times the print scale),
// strips overlapping by 12 scaled pixels, each page with its header and footer. False when the
// target fails, or when the area leaves no room for a strip (nothing more is printed).
bool PrintBitmapTiled(TPrintTarget& target, const TPrintArea& area, float factor, const QImage& bitmap,
                      const std::string& gbkTitle, const TGaiYaoSections* values, double zoom);
// A stored table likewise, at `zoom` printed pixels per table unit (times the print scale), on pages
// with their background.
bool PrintTableTiled(TPrintTarget& target, const TPrintArea& area, float factor, std::span<const uint8_t> table,
                     const std::string& gbkTitle, const TGaiYaoSections* values, double zoom);
