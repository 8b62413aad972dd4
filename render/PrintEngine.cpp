/*
 * Paints headers, footers, backgrounds and item text onto paged targets, and onto one tall bitmap
 * for the preview. A page ends when its footer is drawn: that step advances PageCounter, from
 * which page numbers and the preview's page positions follow, so each page needs exactly one
 * footer, drawn before the next page's header. Item text is paged through the PageBreakHook of the
 * drawing context, which the drawing routines call with the height they need next. The tiled
 * prints of a bitmap or table set no hook and cut their content into overlapping strips
 * themselves. Failures are carried to the end of the job and returned there, so that the target's
 * document is still closed.
 */
#include "render/PrintEngine.h"

#include "foundation/GraphicUtils.h"
#include "foundation/StructureSettings.h"
#include "foundation/ToolsDates.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "render/PrintCodes.h"
#include "render/SectionItems.h"
#include "render/SummaryBlock.h"
#include "render/TabDraw.h"
#include "render/TableBlock.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

// The area, and with PrintDrawFactor below the scale factor, of a TPrintJob that is constructed
// without its own.
TPrintArea PrintArea;
int32_t TargetPageWidth = 0;
int32_t TargetPageHeight = 0;
float PrintDrawFactor = -1;

// ---- Targets ------------------------------------------------------------------------------------

TPagedDeviceTarget::TPagedDeviceTarget(QPagedPaintDevice& device, std::function<void(const QString&)> setTitle)
    : device_(device), setTitle_(std::move(setTitle)) {}

// The canvas draws through the painter, so it goes first; the painter must then end while the
// device it paints on still exists. The device therefore has to outlive this object.
TPagedDeviceTarget::~TPagedDeviceTarget() {
  canvas_.reset();
  if (painter_ && painter_->isActive()) painter_->end();
}

// Can be called again for another document: the old canvas is dropped before the painter it refers
// to is replaced. After a failed begin there is no canvas, so Canvas() must not be called, while
// NewPage() and EndDocument() simply return false.
bool TPagedDeviceTarget::BeginDocument(const std::string& gbkTitle) {
  if (setTitle_) setTitle_(platform::ToQString(gbkTitle));
  canvas_.reset();
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(&device_)) return false;
  canvas_ = std::make_unique<TPainterCanvas>(*painter_);
  return true;
}

// The painter stays active across pages, so a reference taken from Canvas() remains valid until
// EndDocument() or the next BeginDocument().
bool TPagedDeviceTarget::NewPage() { return painter_ && painter_->isActive() && device_.newPage(); }

bool TPagedDeviceTarget::EndDocument() {
  canvas_.reset();
  return painter_ && painter_->isActive() && painter_->end();
}

TCanvas& TPagedDeviceTarget::Canvas() { return *canvas_; }

// In device pixels, and so dependent on the resolution set on the device.
QSize TPagedDeviceTarget::PageSize() const { return QSize(device_.width(), device_.height()); }

namespace {

// The PDF writer writes to a device; this one hands every byte to the checked atomic writer, so a
// full disk fails the document instead of leaving a PDF cut short.
class TAtomicFileDevice : public QIODevice {
 public:
  explicit TAtomicFileDevice(const QString& localPath) : file_(localPath) {}
  // Fails when the atomic file could not be opened, which is how BeginDocument learns of an
  // unwritable path.
  bool open(OpenMode mode) override { return file_.IsOpen() && QIODevice::open(mode); }
  // Both positions have to move together: the file's decides where bytes land, the base class's is
  // what pos() reports to the PDF writer.
  bool seek(qint64 position) override { return file_.Seek(position) && QIODevice::seek(position); }
  qint64 size() const override { return file_.Size(); }
  bool Commit() { return file_.Commit(); }

 protected:
  // The device is for writing only, so every read is an error.
  qint64 readData(char*, qint64) override { return -1; }
  // The whole block is written or the call fails; -1 is how a QIODevice tells its user of an
  // error.
  qint64 writeData(const char* data, qint64 count) override { return file_.Write(data, count) ? count : -1; }

 private:
  platform::TAtomicFile file_;
};

}  // namespace

// The order of the members matters. Writer refers to File and Pages to Writer, and destruction
// runs in reverse: Pages ends a painter that is still active, then Writer goes, then File.
struct TPdfPrintTarget::TFile {
  TFile(const std::string& gbkPath, double widthMm, double heightMm, int dpi)
      : File(QString::fromStdString(platform::GbkPathToLocal(gbkPath))) {
    Writer.setResolution(dpi);
    Writer.setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter));
    // Without margins the device's width and height cover the whole sheet, so coordinates count
    // from the paper's edge. A sheet 210 mm wide at 300 dpi is about 2480 pixels wide.
    Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  }
  TAtomicFileDevice File;
  QPdfWriter Writer{&File};
  TPagedDeviceTarget Pages{Writer, [this](const QString& title) { Writer.setTitle(title); }};
};

TPdfPrintTarget::TPdfPrintTarget(const std::string& gbkPath, double widthMm, double heightMm, int dpi)
    : file_(std::make_unique<TFile>(gbkPath, widthMm, heightMm, dpi)) {}

// Defined here because the unique_ptr can only destroy a TFile whose full definition is known.
TPdfPrintTarget::~TPdfPrintTarget() = default;

bool TPdfPrintTarget::BeginDocument(const std::string& gbkTitle) {
  // The device is opened at the first document only; opening a QIODevice that is already open
  // would fail.
  if (!file_->File.isOpen() && !file_->File.open(QIODevice::WriteOnly)) return false;
  return file_->Pages.BeginDocument(gbkTitle);
}

bool TPdfPrintTarget::NewPage() { return file_->Pages.NewPage(); }

bool TPdfPrintTarget::EndDocument() {
  // Ending the painter makes the PDF writer put out the rest of the document, so it has to come
  // before the commit.
  const bool ended = file_->Pages.EndDocument();
  // Without a commit the temporary file goes with the target object and the old file stays.
  return ended && file_->File.Commit();
}

TCanvas& TPdfPrintTarget::Canvas() { return file_->Pages.Canvas(); }

QSize TPdfPrintTarget::PageSize() const { return file_->Pages.PageSize(); }

// ---- Headers, footers and backgrounds -------------------------------------------------------------

namespace {

// A paragraph as the header or footer prints: the whole text, its size in character units.
TParagraphSection TemplateParagraph(const std::string& text) {
  TParagraphSection paragraph;
  paragraph.Text = text;
  paragraph.Width = static_cast<float>(MarkupTextWidth(text, 1));
  paragraph.Height = static_cast<float>(MarkupTextHeight(text));
  return paragraph;
}

// The paragraph code (0 right, 1 centred, 2 left) of a position code on a page.
uint8_t PositionCode(uint8_t position, int page) {
  const bool odd = page % 2 != 0;
  switch (position) {
    case 0: return AlignRight;
    case 1: return AlignCentre;
    case 3: return odd ? AlignRight : AlignLeft;
    case 4: return odd ? AlignLeft : AlignRight;
    default: return AlignLeft;
  }
}

// Index 0 is the header and 1 the footer, here and in the arrays of TPageDecoration.
const TFontRecord& TemplateFont(int index) { return index == 0 ? SystemParam.HeaderFont : SystemParam.FooterFont; }
uint8_t TemplatePosition(int index) { return index == 0 ? SystemParam.HeaderAlign : SystemParam.FooterAlign; }

// Page breaks are held off while a header or footer draws; the pass stays one on paper.
void NoPageBreak(TCanvas&, int, QPoint&) {}

}  // namespace

TPageDecoration::TPageDecoration(const TPrintArea& area, float factor) : Context(factor), Area(area) {}

// Has to run before an item's header or footer is measured or drawn. Both cached heights are
// dropped, since the new text may take a different number of lines on the same page.
void TPageDecoration::ExpandItem(const TGaiYaoSections* values) {
  expanded_[0] = ExpandItemCodes(SystemParam.HeaderText, values);
  expanded_[1] = ExpandItemCodes(SystemParam.FooterText, values);
  measuredPage_[0] = measuredPage_[1] = -1;
}

// Only the page codes are left to expand here. A footer "A&&B &P" passes the item stage unchanged
// and becomes "A&B 3" on page 3; a summary value "R&D" was doubled to "R&&D" there and comes out
// as "R&D" again.
std::string TPageDecoration::PageText(int index, int page) const {
  return ExpandPageCodes(expanded_[index], page, TDateType(), TTimeType());
}

// The room to keep free for the header or footer, 0 when it has no text. The measurement is kept
// for one page at a time, because the page number is part of the text and can change its width and
// so its line count.
int TPageDecoration::HeaderFooterHeight(int index) {
  if (expanded_[index].empty()) return 0;
  const int page = PageShown();
  if (measuredPage_[index] != page) {
    QPoint size;
    MeasureParagraph(Context, Area.Right - Area.Left, TemplateParagraph(PageText(index, page)), TemplateFont(index),
                     PositionCode(TemplatePosition(index), page), 0, 0, nullptr, nullptr, size);
    measuredPage_[index] = page;
    measuredHeight_[index] = size.y();
  }
  // The space under the header's line. It must stay the same amount that DrawHeaderFooter adds
  // after the line, or callers that reserve room by this height would place the body wrongly.
  const int rule = index == 0 ? static_cast<int>(SystemParam.RowSpace * Context.AbsDrawScale) : 0;
  return measuredHeight_[index] + rule;
}

// Draws at y and returns the y below what was drawn, or y itself when there is no text.
int TPageDecoration::DrawHeaderFooter(TCanvas& canvas, int index, int y) {
  // Counted before the test for empty text, so pages without a footer are numbered too. Callers
  // compute the footer's y from HeaderFooterHeight(1) in the argument, which is still evaluated
  // with the old counter.
  if (index == 1) ++PageCounter;
  if (expanded_[index].empty()) return y;
  const int page = index == 1 ? PageCounter + PageBase : PageShown();
  // The paragraph drawing below may ask for a page break itself. With the job's own hook in place,
  // a footer near the bottom would start another page, which draws a footer again, and so on.
  TPageBreakHook held = std::move(Context.PageBreakHook);
  Context.PageBreakHook = NoPageBreak;
  // A break can come in the middle of body text, which has to go on in its own font afterwards.
  const TCanvasFont font = canvas.Font();
  const TParagraphSection paragraph = TemplateParagraph(PageText(index, page));
  const int width = Area.Right - Area.Left;
  QPoint point(Area.Left, y);
  switch (PositionCode(TemplatePosition(index), page)) {
    case AlignRight:
      DrawParagraphRight(Context, canvas, width, 0, 0, paragraph, TemplateFont(index), nullptr, point);
      break;
    case AlignCentre:
      DrawParagraphCentred(Context, canvas, width, 0, 0, paragraph, TemplateFont(index), nullptr, point);
      break;
    default:
      DrawParagraphLeft(Context, canvas, 0, width, 0, 0, paragraph, &TemplateFont(index), nullptr, point);
  }
  if (index == 0) {
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.MoveTo(Area.Left, point.y());
    canvas.LineTo(Area.Right, point.y());
    point.ry() += static_cast<int>(SystemParam.RowSpace * Context.AbsDrawScale);
  }
  canvas.SetFont(font);
  Context.PageBreakHook = std::move(held);
  return point.y();
}

// The offset is the top of the page on the canvas: 0 on a printer, a multiple of the paper height
// in the preview.
void TPageDecoration::DrawPageBackground(TCanvas& canvas, int offset) {
  if (!backgroundReady_) {
    // Set even when there is no picture, so the setting is looked up and the picture scaled once
    // per decoration and not on each page.
    backgroundReady_ = true;
    const std::shared_ptr<QImage> picture = SystemParam.PrintBackPicture;
    if (!picture || picture->isNull()) return;
    const int width = Area.Right - Area.Left, height = Area.Bottom - Area.Top;
    double scale = 1;
    if (width < picture->width()) scale = static_cast<double>(width) / picture->width();
    // The smaller ratio wins, so the picture fits both ways and keeps its proportions. In an area
    // of 1000 x 1500 a picture of 2000 x 2000 gives 0.5 and 0.75 and is drawn at 0.5; a smaller
    // picture is never enlarged.
    if (height < picture->height()) scale = std::min(static_cast<double>(height) / picture->height(), scale);
    QImage copy = picture->copy();
    if (scale >= 1)
      scaledBackground_ = copy;
    else
      ScaleBitmap(copy, scaledBackground_, scale);
  }
  if (scaledBackground_.isNull()) return;
  // Centred in the print area, not on the sheet, which differ when the margins are unequal.
  const int x = (Area.Right + Area.Left - scaledBackground_.width()) / 2;
  const int y = offset + (Area.Bottom + Area.Top - scaledBackground_.height()) / 2;
  canvas.Draw(x, y, scaledBackground_);
}

// ---- Print jobs ---------------------------------------------------------------------------------

TPrintJob::TPrintJob(TPrintTarget& target) : TPrintJob(target, PrintArea, PrintDrawFactor) {}

TPrintJob::TPrintJob(TPrintTarget& target, const TPrintArea& area, float factor)
    : target_(target), decoration_(area, factor) {}

// Starts the document and its first page and sets origin to the area's top left corner. The first
// page gets its background here, but its header only with the first item, whose values the header
// may show.
bool TPrintJob::Begin(const std::string& gbkTitle, QPoint& origin) {
  decoration_.PageCounter = 0;
  decoration_.PageBase = 0;
  // The hook holds this job's address, so the job must stay where it is until End() clears the
  // hook.
  decoration_.Context.PageBreakHook = [this](TCanvas& canvas, int height, QPoint& point) {
    PageBreak(canvas, height, point);
  };
  origin = QPoint(decoration_.Area.Left, decoration_.Area.Top);
  failed_ = !target_.BeginDocument(gbkTitle);
  if (failed_) return false;
  // Only possible once the document has begun, since the canvas and its resolution do not exist
  // before.
  decoration_.Context.MeasureAtResolution(target_.Canvas().PixelsPerInch());
  decoration_.DrawPageBackground(target_.Canvas(), 0);
  return true;
}

// The footer closes the old page and advances the counter, so the header drawn afterwards shows
// the new number. The background comes before the header so as not to cover it.
void TPrintJob::NextPage(TCanvas& canvas, QPoint& origin) {
  decoration_.DrawHeaderFooter(canvas, 1, decoration_.Area.Bottom - decoration_.HeaderFooterHeight(1));
  // Drawing goes on after a failure, but PageBreak no longer starts pages and PrintItem and End
  // return false.
  if (!target_.NewPage()) failed_ = true;
  decoration_.DrawPageBackground(canvas, 0);
  origin = QPoint(decoration_.Area.Left, decoration_.DrawHeaderFooter(canvas, 0, decoration_.Area.Top));
}

void TPrintJob::PageBreak(TCanvas& canvas, int height, QPoint& point) {
  if (failed_) return;
  // What ends exactly at the footer's top still fits: with Bottom 3000 and a footer of 100, 100
  // pixels at y 2800 stay and 101 move on. There is one break at most, so something taller than a
  // page starts at the top of the next one and does not loop.
  if (point.y() + height + decoration_.HeaderFooterHeight(1) <= decoration_.Area.Bottom) return;
  QPoint top;
  NextPage(canvas, top);
  // Only y changes; the caller's x may be an indent that has to survive the break.
  point.setY(top.y());
}

// origin carries the position from one item to the next and must be the one Begin() set. The first
// item goes on the page Begin() started, a later one with content starts a new page, and a later
// one with only a summary follows on the same page under a line.
bool TPrintJob::PrintItem(QPoint& origin, const TGaiYaoSections& values, TContentSections* sections,
                          TArticleState kind, bool notFirst) {
  if (failed_) return false;
  TCanvas& canvas = target_.Canvas();
  const TPrintArea& area = decoration_.Area;
  // Section lists that are all empty count as no content, just like a null pointer.
  const bool hasContent =
      sections && std::any_of(sections->begin(), sections->end(), [](const TSectionList& list) { return !list.empty(); });
  decoration_.ExpandItem(&values);
  if (!notFirst) {
    origin.setY(decoration_.DrawHeaderFooter(canvas, 0, area.Top));
  } else if (!hasContent) {
    const int gap = 4 * SystemParam.RowSpace;
    // Asks for the line's gap first, so the line is not drawn into the footer's room; after a
    // break it stands under the new page's header.
    PageBreak(canvas, gap, origin);
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.MoveTo(area.Left, origin.y());
    canvas.LineTo(area.Right, origin.y());
    origin.ry() += gap;
  } else {
    NextPage(canvas, origin);
  }
  const int width = area.Right - area.Left;
  DrawSummary(decoration_.Context, canvas, width, kind, TBrushStyle::Solid, values, origin);
  if (hasContent) {
    // Measured for this width before drawing, which relies on the laid-out sizes; a picture, for
    // one, is drawn at the Width and Height its measuring stored.
    MeasureContentSections(decoration_.Context, width, area.Bottom - area.Top, *sections, nullptr, nullptr, nullptr);
    DrawContentSections(decoration_.Context, canvas, width, 0, TBrushStyle::Solid, *sections, nullptr, nullptr,
                        origin);
  }
  // A page that could not be started while the item was being drawn shows up here.
  return !failed_;
}

bool TPrintJob::End() {
  // After a failed Begin() there may be no canvas to draw on.
  if (!failed_)
    decoration_.DrawHeaderFooter(target_.Canvas(), 1, decoration_.Area.Bottom - decoration_.HeaderFooterHeight(1));
  decoration_.Context.PageBreakHook = nullptr;
  // The document is ended after a failure as well, so that the target lets go of its painter.
  const bool ended = target_.EndDocument();
  return ended && !failed_;
}

// ---- The preview --------------------------------------------------------------------------------

int32_t RenderPreviewPages(const TPreviewPaper& paper, int pageWidth, int pageHeight, int32_t pageBase,
                           const TGaiYaoSections* values, TContentSections* sections, TArticleState kind,
                           QImage& bitmap) {
  const TPrintArea& area = paper.Area;
  // At least 1, as it is a divisor in the painter's scale below.
  const int paperHeight = std::max(paper.PageHeight, 1);
  // The bitmap takes the printer's resolution while it is drawn on, so that fonts get the printed
  // pixel sizes; the painter shrinks the paper's pixels to the bitmap's.
  const int dotsPerMeterX = bitmap.dotsPerMeterX();
  const int dotsPerMeterY = bitmap.dotsPerMeterY();
  // Dots per inch turned into dots per metre: 600 / 0.0254 gives 23622.
  const int paperDotsPerMeter = static_cast<int>(std::lround(paper.PixelsPerInch / 0.0254));
  bitmap.setDotsPerMeterX(paperDotsPerMeter);
  bitmap.setDotsPerMeterY(paperDotsPerMeter);
  int32_t total = 0;
  {
    QPainter painter(&bitmap);
    if (paper.PageWidth != pageWidth || paper.PageHeight != pageHeight) {
      // From here on all coordinates are paper pixels: with a paper height of 7016 and a page
      // height of 702, y 7016 lands at about 702 in the bitmap.
      painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      painter.scale(static_cast<double>(pageWidth) / std::max(paper.PageWidth, 1),
                    static_cast<double>(pageHeight) / paperHeight);
    }
    TPainterCanvas canvas(painter);
    TPageDecoration decoration(area, paper.Factor);
    decoration.PageBase = pageBase;
    // Pages lie one below another, and the counter starts negative so that the first pageBase
    // pages fall above the bitmap. With pageBase 2 the first page's top is at -2 paper heights and
    // the third page's at 0, while PageCounter + PageBase still numbers them from 1.
    decoration.PageCounter = -pageBase;
    decoration.Context.MeasureAtResolution(canvas.PixelsPerInch());
    auto newPage = [&] {
      // Read from the counter, so the previous page's footer must have been drawn already.
      const int top = decoration.PageCounter * paperHeight;
      canvas.SetBrushStyle(TBrushStyle::Solid);
      canvas.SetBrushColor(QColor(255, 255, 255));
      canvas.FillRect(0, top, paper.PageWidth, top + paperHeight);
      decoration.DrawPageBackground(canvas, top);
      canvas.SetBrushStyle(TBrushStyle::Clear);
    };
    // The counterpart of TPrintJob::PageBreak: the new page is a step of one paper height down the
    // same canvas.
    decoration.Context.PageBreakHook = [&](TCanvas& on, int height, QPoint& point) {
      const int bottom = decoration.PageCounter * paperHeight + area.Bottom;
      const int footer = decoration.HeaderFooterHeight(1);
      if (point.y() + height + footer <= bottom) return;
      // Taken before the footer advances the counter, so page + 1 below is the page that newPage()
      // has just painted.
      const int page = decoration.PageCounter;
      decoration.DrawHeaderFooter(on, 1, bottom - footer);
      newPage();
      point.setY(decoration.DrawHeaderFooter(on, 0, (page + 1) * paperHeight + area.Top));
    };
    decoration.ExpandItem(values);
    newPage();
    const int width = area.Right - area.Left;
    if (sections)
      MeasureContentSections(decoration.Context, width, area.Bottom - area.Top, *sections, nullptr, nullptr, nullptr);
    // The same place newPage() gave the first page, pageBase paper heights above the bitmap's top.
    QPoint origin(area.Left, decoration.DrawHeaderFooter(canvas, 0, area.Top - pageBase * paperHeight));
    if (values) DrawSummary(decoration.Context, canvas, width, kind, TBrushStyle::Clear, *values, origin);
    // The bitmap's height in paper pixels: 1404 with pages of 702 and paper of 7016 gives 14032.
    // The product is formed in 64 bits so that it cannot overflow before the division.
    const int shownHeight = static_cast<int>(static_cast<int64_t>(bitmap.height()) * paperHeight / std::max(pageHeight, 1));
    if (sections)
      DrawContentSections(decoration.Context, canvas, width, shownHeight, TBrushStyle::Clear, *sections, nullptr,
                          nullptr, origin);
    decoration.DrawHeaderFooter(canvas, 1,
                                decoration.PageCounter * paperHeight + area.Bottom - decoration.HeaderFooterHeight(1));
    decoration.Context.PageBreakHook = nullptr;
    // One footer was drawn for each page, the last one just above, so this is the page count: with
    // pageBase 2 and three pages the counter went from -2 to 1, and the total is 3.
    total = decoration.PageCounter + decoration.PageBase;
  }
  bitmap.setDotsPerMeterX(dotsPerMeterX);
  bitmap.setDotsPerMeterY(dotsPerMeterY);
  return total;
}

int32_t RenderPreviewPages(const TPrintArea& area, int pageWidth, int pageHeight, int32_t pageBase, float factor,
                           const TGaiYaoSections* values, TContentSections* sections, TArticleState kind,
                           QImage& bitmap) {
  // Paper and page have the same size here, so nothing is scaled, and the bitmap keeps its own
  // resolution.
  const TPreviewPaper paper{area, pageWidth, pageHeight, factor, bitmap.logicalDpiY()};
  return RenderPreviewPages(paper, pageWidth, pageHeight, pageBase, values, sections, kind, bitmap);
}

// ---- Tiled prints -------------------------------------------------------------------------------

namespace {

int RoundPixels(double value) { return static_cast<int>(std::lround(value)); }

// Strips along one side: each after the first starts `overlap` pixels before the previous one's end
// when the overlap is smaller than both where it would start and the room. Next() is False once the
// side is done, or when a strip would not move on (no room): a print must end, not loop.
class TStrips {
 public:
  TStrips(int size, int overlap, int room) : size_(size), overlap_(overlap), room_(room) {}
  int Start() const { return start_; }
  bool Stuck() const { return stuck_; }
  // The strip from Start() ends at `end` (inclusive): moves to the next; False when there is none.
  bool Next(int end) {
    // With size 1000, overlap 20 and room 300, a strip from 0 to 299 is followed by one starting
    // at 280. If a strip from 280 ended at 290, the next would start at 271, before its own start,
    // and the strips are stuck.
    int next = end + 1;
    if (next >= size_) return false;
    if (overlap_ < next && overlap_ < room_) next -= overlap_;
    if (next <= start_) {
      stuck_ = true;
      return false;
    }
    start_ = next;
    return true;
  }

 private:
  int size_, overlap_, room_;
  int start_ = 0;
  bool stuck_ = false;
};

}  // namespace

// Prints the strips of a column from top to bottom, then the next column to the right, one page
// each. The header and footer are drawn on every page.
bool PrintBitmapTiled(TPrintTarget& target, const TPrintArea& area, float factor, const QImage& bitmap,
                      const std::string& gbkTitle, const TGaiYaoSections* values, double zoom) {
  TPageDecoration decoration(area, factor);
  const int overlap = static_cast<int>(decoration.Context.AbsDrawScale * 12);
  decoration.ExpandItem(values);
  if (!target.BeginDocument(gbkTitle)) return false;
  TCanvas& canvas = target.Canvas();
  decoration.Context.MeasureAtResolution(canvas.PixelsPerInch());
  const double scale = decoration.Context.AbsDrawScale * zoom;
  canvas.SetBrushStyle(TBrushStyle::Clear);
  canvas.SetBrushColor(QColor(255, 255, 255));
  const int width = area.Right - area.Left, height = area.Bottom - area.Top;
  const int footerGap = static_cast<int>(SystemParam.AroundSpace * decoration.Context.AbsDrawScale);
  // The scale is a divisor below. With nothing printable the document is still ended and the
  // result is false.
  bool ok = scale > 0 && !bitmap.isNull();
  TStrips columns(bitmap.width(), overlap, width);
  while (ok) {
    const int x = columns.Start();
    // The rest of the bitmap or a full area's width, whichever is less. A bitmap 1000 wide at
    // scale 2 in an area 1500 wide prints 1500 pixels, and endX is 1500 / 2 - 1 = 749, the last
    // source column included.
    const int printedWidth = std::min(RoundPixels((bitmap.width() - x) * scale), width);
    const int endX = x + RoundPixels(printedWidth / scale) - 1;
    // Less than one source pixel would be printed, so the print stops as failed.
    if (endX < x) {
      ok = false;
      break;
    }
    // Asked of a copy, so that columns itself stays on this strip until all its rows are printed.
    const bool lastColumn = !TStrips(columns).Next(endX);
    TStrips rows(bitmap.height(), overlap, height);
    while (ok) {
      const int y = rows.Start();
      const int headerBottom = decoration.DrawHeaderFooter(canvas, 0, area.Top);
      const int footer = decoration.HeaderFooterHeight(1);
      // The footer's room is taken off here, after the header has been drawn and its true bottom
      // is known.
      const int printedHeight = std::min(RoundPixels(scale * (bitmap.height() - y)), area.Bottom - footer - headerBottom);
      const int endY = y + RoundPixels(printedHeight / scale) - 1;
      if (endY < y) {
        ok = false;
        break;
      }
      canvas.StretchDraw(area.Left, headerBottom, area.Left + printedWidth, headerBottom + printedHeight,
                         bitmap.copy(x, y, endX - x + 1, endY - y + 1));
      decoration.DrawHeaderFooter(canvas, 1, area.Bottom - footer + footerGap);
      const bool moreRows = rows.Next(endY);
      if (rows.Stuck()) ok = false;
      // A new page only when another strip follows, in this column or the next, so the print does
      // not end with an empty page.
      if (ok && (moreRows || !lastColumn) && !target.NewPage()) ok = false;
      if (!moreRows) break;
    }
    if (!ok || !columns.Next(endX)) {
      // No further column means success when the width is done, and failure when the strips could
      // not move on.
      ok = ok && !columns.Stuck();
      break;
    }
  }
  const bool ended = target.EndDocument();
  return ended && ok;
}

// Draws the whole table on every page, shifted so that the wanted strip lies in the print area,
// and then paints over what sticks out.
bool PrintTableTiled(TPrintTarget& target, const TPrintArea& area, float factor, std::span<const uint8_t> table,
                     const std::string& gbkTitle, const TGaiYaoSections* values, double zoom) {
  const std::optional<TTableHead> head = ReadTableHead(table);
  // Checked before BeginDocument, so a table that cannot be read does not start a document.
  if (!head || !IsRecordForm(head->Form)) return false;
  TPageDecoration decoration(area, factor);
  const double scale = decoration.Context.AbsDrawScale * zoom;
  const int overlap = static_cast<int>(decoration.Context.AbsDrawScale * 12);
  // Clamped while still a double, because converting a value outside the range of int is
  // undefined.
  const int printedWidth = static_cast<int>(std::clamp(head->Width * scale, 0.0, double(kLargestLayoutLength)));
  const int printedHeight = static_cast<int>(std::clamp(head->Height * scale, 0.0, double(kLargestLayoutLength)));
  decoration.ExpandItem(values);
  if (!target.BeginDocument(gbkTitle)) return false;
  TCanvas& canvas = target.Canvas();
  decoration.Context.MeasureAtResolution(canvas.PixelsPerInch());
  decoration.DrawPageBackground(canvas, 0);
  const QSize page = target.PageSize();
  // Measured once for all pages, so that every strip has the same height.
  const int header = decoration.HeaderFooterHeight(0), footer = decoration.HeaderFooterHeight(1);
  const int stripWidth = area.Right - area.Left;
  const int stripHeight = area.Bottom - area.Top - header - footer;
  const int footerGap = static_cast<int>(SystemParam.RowSpace * decoration.Context.AbsDrawScale);
  bool ok = scale > 0 && stripWidth > 0 && stripHeight > 0;
  TStrips columns(printedWidth, overlap, stripWidth);
  while (ok) {
    const int x = columns.Start();
    const bool lastColumn = !TStrips(columns).Next(x + stripWidth - 1);
    TStrips rows(printedHeight, overlap, stripHeight);
    while (ok) {
      const int y = rows.Start();
      canvas.SetBrushStyle(TBrushStyle::Clear);
      // With Left 100 and x 900 the table starts at -800, which brings its column 900 to the
      // area's left edge.
      DrawTable(canvas, QPoint(area.Left - x, area.Top + header - y), scale, {}, table, nullptr);
      canvas.SetPenColor(QColor(255, 255, 255));
      canvas.SetBrushColor(QColor(255, 255, 255));
      // The four white boxes hide the table left of, above, right of and below the strip. They
      // have to come before the header and footer, which print in the same margins.
      canvas.FillRect(0, 0, area.Left, page.height());
      canvas.FillRect(0, 0, page.width(), area.Top + header);
      canvas.FillRect(area.Right + 1, 0, page.width(), page.height());
      canvas.FillRect(0, area.Bottom - footer, page.width(), page.height());
      // DrawHeaderFooter sets the style of its line but not the colour, so the line would be white
      // without this.
      canvas.SetPenColor(QColor(0, 0, 0));
      decoration.DrawHeaderFooter(canvas, 0, area.Top);
      decoration.DrawHeaderFooter(canvas, 1, area.Bottom - footer + footerGap);
      const bool moreRows = rows.Next(y + stripHeight - 1);
      if (rows.Stuck()) ok = false;
      if (ok && (moreRows || !lastColumn)) {
        ok = target.NewPage();
        decoration.DrawPageBackground(canvas, 0);
      }
      if (!moreRows) break;
    }
    if (!ok || !columns.Next(x + stripWidth - 1)) {
      ok = ok && !columns.Stuck();
      break;
    }
  }
  const bool ended = target.EndDocument();
  return ended && ok;
}
