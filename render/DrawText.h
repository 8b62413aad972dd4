#pragma once
// The bottom layer of the renderer: the drawing context that each pass carries, the scale rule that
// lets one layout serve the screen, the printer and the preview, and marked-up text (the inline
// marks of dataaccess/MarkupText.h) measured, broken into lines and drawn on any canvas, with
// paragraphs laid out left, centred, right or indented.
//
// Lengths: one character unit is half the font height; a double-byte character is 2 units, bold
// text 23/22 as wide, small text 0.8 as wide per level. Lines are broken in units, and a paragraph
// turns units into pixels with one factor of its own (its text's pixel width on the canvas divided
// by its stored width in units), so the screen, the printer and the preview break it alike.
//
// Positions are 1-based byte positions in GBK text, as everywhere in the program.

#include "dataaccess/MarkupText.h"
#include "foundation/CountedLists.h"
#include "foundation/StructureRecords.h"
#include "render/Canvas.h"
#include "render/Focus.h"

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct TFontRecord;

// ---- Drawing context ----------------------------------------------------------------------------

// The two end points of the mouse selection in document pixels; all zero: nothing selected.
struct TSelectionRect {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool operator==(const TSelectionRect&) const = default;
};

// Set by the print engine and the preview for a job: given the height of the next line or block, it
// may move point.Y to the top of a new page. Empty on the screen.
using TPageBreakHook = std::function<void(TCanvas& canvas, int height, QPoint& point)>;

// Reports a fault met while drawing (a picture that cannot be decoded or scaled) with the program's
// message text. The caller decides what the user sees: the viewer shows a box once per display on
// the interface thread, a worker adds a line to its job's messages. Drawing never shows anything.
using TDrawErrorHook = std::function<void(const std::string& message)>;

// A hook that passes on the first report only, however many passes it serves (copies share that
// state): the viewer makes one for each display, so that scrolling over a broken picture does not
// raise the box again on every repaint.
TDrawErrorHook ReportOnce(TDrawErrorHook report);

// Everything one measuring or drawing pass changes or must keep steady while it runs. Every pass (a
// layout of the viewer, a repaint, a print job on its worker, the preview) makes its own, so that a
// print worker and a repaint on the interface thread never share anything either of them writes.
// The scale and gaps are taken from the settings when the pass starts; the settings record itself is
// only read during a pass (the settings dialog changes it on the interface thread, never while a
// job runs).
class TDrawContext {
 public:
  // A pass at the scale factor (see SetDrawScale), nothing selected, no page breaks.
  explicit TDrawContext(float factor = 1);
  ~TDrawContext();
  TDrawContext(const TDrawContext&) = delete;
  TDrawContext& operator=(const TDrawContext&) = delete;

  float DrawScale = 1;        // TextScale x the pass's factor (when positive): multiplies font sizes
  float AbsDrawScale = 1;     // |factor x TextScale|: multiplies pixel lengths
  uint16_t LineGap = 5;       // pixels above and below pictures and tables
  uint16_t ParagraphGap = 8;  // pixels added to every text line; the unit of paragraph spacing
  TSelectionRect SelectionRect;
  // The selected text collected while drawing (marks removed).
  std::string SelectedText;
  TPageBreakHook PageBreakHook;
  TDrawErrorHook ErrorHook;  // none: faults are passed over in silence

  // 1 for the screen, -(printer ppi / screen ppi) for print (font sizes stay at the text zoom, the
  // printer converts points itself, pixel lengths grow), a page ratio for the preview. Reads
  // TextScale, AroundSpace and RowSpace from the settings.
  void SetDrawScale(float factor);

  void CheckPageBreak(TCanvas& canvas, int height, QPoint& point);
  void ReportError(const std::string& message) const;
  // Printing and the preview: pictures are stretched as they come instead of resampled, and every
  // item is drawn whatever its place.
  bool OnPaper() const { return static_cast<bool>(PageBreakHook); }

  // The canvas that layout passes measure text on: a small bitmap of this pass's own at the screen's
  // resolution (or the one given to MeasureAtResolution), or the canvas given to SetScratch (which
  // must outlive the pass).
  TCanvas& Scratch();
  void SetScratch(TCanvas* canvas) { scratchCanvas_ = canvas; }
  // Font sizes turn into pixels at the device's resolution, so a pass that draws on a printer or a
  // page bitmap measures at that resolution too, or text is laid out narrower than it is drawn.
  void MeasureAtResolution(int pixelsPerInch);

 private:
  struct TScratchBitmap;
  std::unique_ptr<TScratchBitmap> scratch_;
  TCanvas* scratchCanvas_ = nullptr;
  int scratchPixelsPerInch_ = 0;  // 0: the screen's
};

// A laid-out length in pixels from a size a data group gives (a picture's or table's size, a number
// of blank lines) times a scale: rounded half to even, 0 for what is negative or not a number, and
// at most kLargestLayoutLength, so that no sum of them overflows.
inline constexpr int32_t kLargestLayoutLength = 1 << 20;
int32_t LayoutPixels(double value);

// ---- The current data group's self-made characters and buttons --------------------------------

class TGroupMarks {
 public:
  virtual ~TGroupMarks() = default;
  virtual const TMarkupUnits& Units() const = 0;
  // Self-made character n: 16 bytes (half-width, n below the half-width count) or 32 bytes
  // (full-width, n - that count); empty when the group has no such character.
  virtual std::vector<uint8_t> GlyphBitmap(int n) const = 0;
  // Button n's picture; a null image when there is none.
  virtual QImage ButtonImage(int n) const = 0;
};

// Gives the marks of the group current on the calling thread. Without a hook they are those of the
// thread's current data reader (none without a reader). A hook (tests install one) is set before any
// pass starts and left alone while passes run; it is called from whatever thread measures or draws,
// so it must give that thread's marks and be safe to call from several threads at once.
using TGroupMarksHook = std::function<const TGroupMarks*()>;
extern TGroupMarksHook GroupMarksHook;
const TGroupMarks* CurrentGroupMarks();

// ---- Marked-up text -----------------------------------------------------------------------------

// Width (X) and height (Y) in pixels. A given font is applied to the canvas first, at the pass's
// DrawScale, and stays set for the drawing that follows; with none the canvas font is used as it
// is. Bold switches leave the canvas bold or not as the text ends. An empty text gives (0, 0).
void MeasureMarkupText(const TDrawContext& context, TCanvas& canvas, const TFontRecord* font, std::string_view text,
                       QPoint& size);

// Draws the whole text with its top-left at (x, y) in the canvas's colours and leaves the pen at its
// right end. Links are drawn in LinkStyle (and LinkColor when linkColour is set) and add kind-2
// zones to focus when one is given.
void DrawMarkupText(const TDrawContext& context, TCanvas& canvas, int x, int y, std::string_view text,
                    TFocusList* focus, bool linkColour = true);

// A self-made character's bitmap (16 bytes: 8 columns, 32 bytes: 16 columns; always 16 rows, bit 7
// leftmost) scaled into the box (x, y, w x h): font colour for set bits, brush colour for clear bits
// unless the brush is clear; underline and strike-out rows by the font style. False, drawing
// nothing, for another length or an empty box.
bool DrawGlyphBitmap(TCanvas& canvas, int x, int y, int w, int h, std::span<const uint8_t> bitmap);

// Self-made character n of the current group, drawn with DrawGlyphBitmap; False when the group has
// no such character.
bool DrawCustomGlyph(TCanvas& canvas, int x, int y, int w, int h, int n);

// ---- Lines --------------------------------------------------------------------------------------

// Takes the next line from position: returns its bytes, moves position to the first byte after it (a
// stop byte is not taken) and gives its width in units. A byte limit above 0 ends the line after
// that many bytes, otherwise a unit limit above 1e-8 ends it by width; with neither it runs to the
// stop byte or the end. A line always keeps its first character or mark. With rules, no opening
// bracket or quote ends a line, no closing punctuation or corner note starts one, and no word or
// ellipsis is split; a single character the rules cannot place stands alone on its line, unless what
// follows it is a word wider than a line, which is then cut where the width ends. stopByte < 0: none.
std::string BreakLine(std::string_view text, int& position, int byteLimit, float unitLimit, bool applyRules,
                      float* width = nullptr, int stopByte = -1);

// Breaks the next line from position (with the rules) and draws it with its top-left at point:
// selected parts (the pass's SelectionRect, when text selection is on and the line is selectable)
// and search hits (by HighlightStyle) in their colours, the selected text appended to the pass's
// SelectedText. Position moves past the line, point.Y down by the line's height. hitOffset is the
// number of blanks put in front of the paragraph's own text (hits count without them).
void DrawLine(TDrawContext& context, TCanvas& canvas, std::string_view text, int hitOffset, float unitLimit,
              float pixelsPerUnit, const TPointList& hits, bool selectable, TFocusList* focus, QPoint& point,
              int& position);

// ---- Paragraphs ---------------------------------------------------------------------------------

// Alignment and indent code after a paragraph font: 0 right, 1 centred, 2 left, 3 or more left with
// that many blanks in front (measuring: code - 2 blanks; callers measuring n blanks pass n + 2).

// Lays the paragraph out on the pass's scratch canvas in width pixels and gives its size. With a
// running total, total.X grows to size.X and total.Y by size.Y; with hit lines as well, the document
// Y of every line in which a hit starts is appended (once per line).
void MeasureParagraph(TDrawContext& context, int width, const TParagraphSection& paragraph, const TFontRecord& font,
                      uint8_t code, int gapBefore, int gapAfter, TIntegerList* hitLines, QPoint* total, QPoint& size);

// Left-aligned with indent blanks in front; width 0: no wrapping. Without a font the canvas font is
// used as it is (list cells). point.Y advances by the paragraph's height.
void DrawParagraphLeft(TDrawContext& context, TCanvas& canvas, int indent, int width, int gapBefore, int gapAfter,
                       const TParagraphSection& paragraph, const TFontRecord* font, TFocusList* focus, QPoint& point);

// Centred in, or right-aligned to, width from point.X; point.X is unchanged, point.Y advances.
void DrawParagraphCentred(TDrawContext& context, TCanvas& canvas, int width, int gapBefore, int gapAfter,
                          const TParagraphSection& paragraph, const TFontRecord& font, TFocusList* focus,
                          QPoint& point);
void DrawParagraphRight(TDrawContext& context, TCanvas& canvas, int width, int gapBefore, int gapAfter,
                        const TParagraphSection& paragraph, const TFontRecord& font, TFocusList* focus, QPoint& point);

// By the code: 0 right, 1 centred, 2 left, 3 or more left with that many blanks.
void DrawAlignedParagraph(TDrawContext& context, TCanvas& canvas, int width, int gapBefore, int gapAfter,
                          const TParagraphSection& paragraph, const TFontRecord& font, uint8_t code, TFocusList* focus,
                          QPoint& point);
