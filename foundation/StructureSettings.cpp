/*
 * Holds the program-wide settings objects, converts the settings, chart and series records to and
 * from byte images of a fixed size, and builds their default values. A public read or write
 * function passes its record through WriteImage or ReadImage to one Visit routine, which calls the
 * writer or reader for each stored field in turn. Pictures and free texts are not in the images;
 * the parameter-file code stores them beside the plain bytes. InitializeSettings fills the shared
 * objects and has to run after the QGuiApplication exists if the screen's real resolution is to be
 * used. FinalizeSettings removes the work folder and releases shared images and the result tree.
 */
#include "foundation/StructureSettings.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "foundation/Chinese.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "platform/WorkFolder.h"

// The one-argument ClearSectionList takes its folder from SystemParam.WorkDir, so section lists
// whose work files must go have to be cleared while that path is still set.
TSystemParam SystemParam;
TSystemParam DefaultSystemParam;
TChartProperties ChartProperties;
TSeriesProperties SeriesProperties;
// The index is the summary-item row, from 0 to SummaryItemCount - 1. FillItemWords and
// IndexOfItemWord check it before use.
std::array<TGYItemWords, SummaryItemCount> ItemWords;
TBitSet40 EditionFeatures;
float DpiScale = 1.0f;
QImage ScratchBitmap;
std::string ProductTitle;

// ---- Fonts and inks -----------------------------------------------------------------------------

namespace {

// The limit is the same FontNameMaxBytes that VisitFont stores, so a name set through here fits
// its slot in the image.
std::string CutFontName(const std::string& name) { return CopyGBK(name, 1, FontNameMaxBytes); }

// Amounts each ink takes from white, per channel red, green, blue.
constexpr int InkTable[4][3] = {{255, 77, 20}, {29, 255, 128}, {6, 11, 255}, {255, 255, 255}};

}  // namespace

// Every field that VisitFont stores gets a value here, so a record that was used before keeps
// nothing of its old font. Colour 0 is black.
void InitFontRecord(TFontRecord& font, int size, const std::string& name) {
  font.Size = size;
  font.Name = CutFontName(name);
  font.Style = 0;
  font.Color = 0;
  font.Charset = GB2312Charset;
  font.InkIndex = 0;
  font.InkPercent = 0;
}

// The ink and its percentage come from the settings file: an unknown ink draws nothing and a
// percentage above 100 saturates, so that no channel borrows from its neighbour.
int32_t InkColor(int ink, int percent) {
  if (ink < 0 || ink > 3) return 0xFFFFFF;
  percent = std::clamp(percent, 0, 100);
  // Ink 0 at 50 percent takes 127 from red, 38 from green and 10 from blue (integer division drops
  // the fractions). This leaves 128, 217 and 245, which is 0xF5D980 with blue in the high byte.
  const int red = percent * InkTable[ink][0] / 100;
  const int green = percent * InkTable[ink][1] / 100;
  const int blue = percent * InkTable[ink][2] / 100;
  return 0xFFFFFF - red - green * 256 - blue * 65536;
}

// The lowest byte is red and the third is blue, so 0xFF0000 gives pure blue. Bits above the third
// byte are dropped, and the unsigned cast keeps the shifts free of a sign.
QColor ColorFromBGR(int32_t color) {
  const auto value = static_cast<uint32_t>(color);
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
                static_cast<int>(value >> 16 & 0xFF));
}

// The reverse of ColorFromBGR: pure red gives 0x0000FF. The alpha value is not kept, so the result
// lies between 0 and 0xFFFFFF.
int32_t BGRFromColor(const QColor& color) {
  return color.red() | color.green() << 8 | color.blue() << 16;
}

// The record's size is multiplied by factor before it is rounded to whole points; the record
// itself stays unchanged. Its Charset is not applied to the font.
void AssignFontFromRecord(TColoredFont& font, const TFontRecord& record, bool useInk, double factor) {
  font.Font.setFamily(platform::ToQString(record.Name));
  font.Font.setBold((record.Style & fsBold) != 0);
  font.Font.setItalic((record.Style & fsItalic) != 0);
  font.Font.setUnderline((record.Style & fsUnderline) != 0);
  font.Font.setStrikeOut((record.Style & fsStrikeOut) != 0);
  // Half sizes go to the even neighbour (13.5 -> 14, 10.5 -> 10), as the display always rounded.
  const double exact = record.Size * factor;
  double size = std::round(exact);
  // Half of an exact half size ends in .25 or .75, so this second rounding cannot itself meet a
  // tie: 13.5 / 2 = 6.75 rounds to 7 and gives 14, while 10.5 / 2 = 5.25 rounds to 5 and gives 10.
  if (std::fabs(exact - std::trunc(exact)) == 0.5) size = 2.0 * std::round(exact / 2.0);
  // A size read from a damaged file must still give a usable font.
  font.Font.setPointSize(static_cast<int>(std::clamp(size, 1.0, 4096.0)));
  // InkColor returns the same byte order as the stored colour, so one conversion serves both
  // sources.
  font.Color = ColorFromBGR(useInk ? InkColor(record.InkIndex, record.InkPercent) : record.Color);
}

void AssignRecordFromFont(TFontRecord& record, const TColoredFont& font) {
  record.Name = CutFontName(platform::FromQString(font.Font.family()));
  record.Color = BGRFromColor(font.Color);
  record.Style = static_cast<uint8_t>((font.Font.bold() ? fsBold : 0) | (font.Font.italic() ? fsItalic : 0) |
                                      (font.Font.underline() ? fsUnderline : 0) |
                                      (font.Font.strikeOut() ? fsStrikeOut : 0));
  record.Size = font.Font.pointSize();
}

// ---- Byte images --------------------------------------------------------------------------------

namespace {

// The settings records go to disc as fixed images in little-endian order without padding. Each
// record's fields are listed once, in a Visit routine that both the writer and the reader walk;
// At() pins the offsets the stored files depend on.
class TImageWriter {
public:
  // The size is only reserved. The vector starts empty, because its growing length is the write
  // position that At() compares.
  explicit TImageWriter(size_t size) { bytes_.reserve(size); }

  // The declared type of a field picks the overload and with it the stored width. Changing a
  // member's type in a record therefore moves everything stored behind it.
  void operator()(uint8_t v) { bytes_.push_back(v); }
  void operator()(int16_t v) { Put(static_cast<uint16_t>(v), 2); }
  void operator()(uint16_t v) { Put(v, 2); }
  void operator()(int32_t v) { Put(static_cast<uint32_t>(v), 4); }
  void operator()(uint32_t v) { Put(v, 4); }
  // The bit pattern is stored, not a rounded number, so a float comes back exactly as it was.
  void operator()(float v) { Put(std::bit_cast<uint32_t>(v), 4); }
  template <size_t N>
  void operator()(const std::array<char, N>& chars) {
    for (char c : chars) bytes_.push_back(static_cast<uint8_t>(c));
  }
  void operator()(const TBitSet40& set) { bytes_.insert(bytes_.end(), set.Bytes.begin(), set.Bytes.end()); }
  // A length byte and the text, filled with zeros to its full size.
  void ShortString(const std::string& text, size_t maxBytes) {
    // The slot takes 1 + maxBytes bytes whatever the text's length, which keeps the offsets of
    // later fields fixed. A longer text is cut at a byte count, without regard to two-byte
    // characters, so callers should shorten it beforehand.
    const size_t length = std::min(text.size(), maxBytes);
    bytes_.push_back(static_cast<uint8_t>(length));
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    bytes_.insert(bytes_.end(), maxBytes - length, 0);
  }
  // The slot of a run-time reference (a picture, a text): nothing of it is stored.
  void Slot(size_t size) { bytes_.insert(bytes_.end(), size, 0); }
  // Field widths do not depend on the values, so a mismatch points to a changed Visit routine or
  // record type and not to damaged data. It is therefore thrown as a logic error instead of being
  // returned as false.
  void At(size_t offset) const {
    if (bytes_.size() != offset) throw std::logic_error("settings image out of step with its layout");
  }
  // Moves the buffer out, so this is the last call on a writer.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
  // Lowest byte first, whatever the machine's own order: 0x12345678 with size 4 becomes 78 56 34
  // 12. With size 2 just the low two bytes are stored, and an int16_t of -1 becomes FF FF.
  void Put(uint32_t v, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

// Reads an image whose size the caller has checked.
class TImageReader {
public:
  // Keeps a view and no copy, so the image must outlive the reader.
  explicit TImageReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  void operator()(uint8_t& v) { v = bytes_[pos_++]; }
  // Going through the unsigned value and casting back restores the sign: FF FF is read as 65535
  // and becomes -1.
  void operator()(int16_t& v) { v = static_cast<int16_t>(Get(2)); }
  void operator()(uint16_t& v) { v = static_cast<uint16_t>(Get(2)); }
  void operator()(int32_t& v) { v = static_cast<int32_t>(Get(4)); }
  void operator()(uint32_t& v) { v = Get(4); }
  void operator()(float& v) { v = std::bit_cast<float>(Get(4)); }
  template <size_t N>
  void operator()(std::array<char, N>& chars) {
    for (char& c : chars) c = static_cast<char>(bytes_[pos_++]);
  }
  void operator()(TBitSet40& set) {
    for (uint8_t& b : set.Bytes) b = bytes_[pos_++];
  }
  // A length byte above the size the text can have is damage; the text is cut to that size.
  void ShortString(std::string& text, size_t maxBytes) {
    const size_t length = std::min<size_t>(bytes_[pos_], maxBytes);
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + pos_ + 1);
    text.assign(start, length);
    // Moves past the whole slot and not just past the text, so the next field is found however
    // short the text was.
    pos_ += 1 + maxBytes;
  }
  // Steps over the slot without touching the record, so pictures and texts already in it stay as
  // they are. The parameter-file readers set them separately.
  void Slot(size_t size) { pos_ += size; }
  void At(size_t offset) const {
    if (pos_ != offset) throw std::logic_error("settings image out of step with its layout");
  }

private:
  uint32_t Get(int size) {
    uint32_t v = 0;
    // Each byte is widened to 32 bits before the shift, so the fourth one can move to the top
    // without overflowing a signed int.
    for (int i = 0; i < size; ++i) v |= static_cast<uint32_t>(bytes_[pos_++]) << (8 * i);
    return v;
  }
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// Each Visit takes the record as const (writing) or not (reading).

template <typename A, typename F>
void VisitFont(A& a, F& f) {
  // A font fills 44 bytes: the two fonts in VisitSystemParam lie between offsets 161 and 249, and
  // 88 / 2 = 44. Many other offsets build on this size, so a longer name or a new field here
  // shifts nearly every image.
  a(f.Color);
  a(f.Size);
  a(f.Style);
  a.ShortString(f.Name, FontNameMaxBytes);
  a(f.Charset);
  a(f.InkIndex);
  a(f.InkPercent);
}

// A pen fills 10 bytes, as the fast-line pen between offsets 207 and 217 of the series image
// shows.
template <typename A, typename P>
void VisitPen(A& a, P& p) {
  a(p.Visible);
  a(p.Style);
  a(p.Color);
  a(p.Width);
}

template <typename A, typename B>
void VisitBrush(A& a, B& b) {
  a(b.Color);
  a(b.Style);
}

// Covers the plain part of the settings. WorkDir, the header and footer texts, the result file
// name, ListItems and the pictures are not visited, so reading an image leaves them alone. The
// At() checks catch a change in width but not a swap: two neighbouring fields of equal width may
// change places without an exception, and existing files would then be read into the wrong
// members.
template <typename A, typename P>
void VisitSystemParam(A& a, P& p) {
  a(p.ReadAllItems);
  a(p.PdfPageImages);
  a(p.ShowRelated);
  a(p.FillWithPicture);
  a(p.SameWidthCaption);
  a(p.ZoomPicture);
  a(p.OpenLinkStyle);
  a(p.TextSelectMode);
  a(p.UseRelatedWords);
  a(p.WholeWord);
  a(p.IgnoreCase);
  a(p.IgnoreWidth);
  a(p.FormatTextFirst);
  a(p.ShowItemCount);
  a(p.BatchContent);
  a(p.SkipSingleList);
  a(p.PackLineTable);
  a(p.ShowEmptyNodes);
  a(p.ListHighlight);
  a(p.AutoHideIndex);
  a(p.PictureFrame);
  a(p.Transparent);
  a(p.ChineseScript);
  a(p.HighlightStyle);
  a(p.WindowParts);
  a(p.SaveResultMode);
  a(p.PageImageScale);
  a(p.LocateMatch);
  a(p.ThumbnailMode);
  a(p.StatDataUnit);
  a(p.StatSegment);
  // The 31 fields above take one byte each. A flag added among them makes this check throw on the
  // first write or read.
  a.At(31);
  a(p.MainboardButtons);
  a(p.MusicMode);
  a.At(36);
  a(p.BackColor);
  a(p.TransColor);
  a(p.MatchBackColor);
  a(p.MatchFontColor);
  a(p.SelectBackColor);
  a(p.SelectFontColor);
  a(p.LinkColor);
  a(p.ThumbColor);
  a(p.ZoomBorderColor);
  a(p.SelectMatchBackColor);
  a(p.SelectMatchFontColor);
  a(p.TableLineColor);
  // Twelve colours of four bytes: 36 + 48 = 84.
  a.At(84);
  a(p.LinkStyle);
  a(p.StatStartDay);
  a(p.StatLastDay);
  a(p.StatStartMonth);
  a(p.StatLastMonth);
  a(p.SingleMusic);
  a(p.AroundSpace);
  // Stored and read back like its neighbours, so the byte survives a load and save and holds the
  // place of the fields after it.
  a(p.Reserved);
  a(p.RowSpace);
  a(p.HorzEdge);
  a(p.VertEdge);
  a(p.TableLineWidth);
  a.At(96);
  a(p.TextScale);
  a(p.LineTableScale);
  a(p.TextTableScale);
  a(p.PageImageZoom);
  a(p.PictureScale);
  a(p.ListStyle);
  // Five floats and one byte: 96 + 20 + 1 = 117.
  a.At(117);
  a(p.StatStartYear);
  a(p.StatLastYear);
  a(p.ZoomWidth);
  a(p.ZoomHeight);
  a(p.ZoomBorderWidth);
  a(p.StatStartPage);
  a(p.StatLastPage);
  a(p.HistoryDays);
  a(p.PrintTopEdge);
  a(p.PrintLeftEdge);
  a(p.PrintBottomEdge);
  a(p.PrintRightEdge);
  a.At(161);
  VisitFont(a, p.InTableFont);
  VisitFont(a, p.OutTableFont);
  a.At(249);
  a(p.NormalSortItem);
  a(p.ResultSortItem);
  a(p.LogicSymbols);
  a.At(259);
  a(p.OddRowColor);
  a(p.EvenRowColor);
  a(p.NormalSortOrder);
  a(p.ResultSortOrder);
  a(p.ListOrder);
  a.At(270);
  // One set of five bytes for each of the five kinds: 270 + 25 = 295.
  for (auto& items : p.FullTextItems) a(items);
  a.At(295);
  VisitFont(a, p.HeaderFont);
  a(p.HeaderAlign);
  VisitFont(a, p.FooterFont);
  a(p.FooterAlign);
  a.At(385);
  // Each kind takes a font and one flag, 45 bytes, so five kinds fill 225 bytes from 385 to 610.
  // Font and flag alternate in the image; two separate loops would give the same length but
  // another layout.
  for (int k = 0; k < ItemKindCount; ++k) {
    VisitFont(a, p.ItemNameFonts[k]);
    a(p.ShowItemNames[k]);
  }
  a.At(610);
  // Five kinds of 37 rows with 45 bytes each make 8325 bytes, from 610 to 8935. IndexedItemCount
  // is thus part of the stored format: one more row would move everything below.
  for (int k = 0; k < ItemKindCount; ++k) {
    for (int i = 0; i < IndexedItemCount; ++i) {
      VisitFont(a, p.ItemFonts[k][i]);
      a(p.ItemAligns[k][i]);
    }
  }
  a.At(8935);
  for (auto& fonts : p.TextTableFonts) {
    for (auto& font : fonts) VisitFont(a, font);
  }
  a.At(9199);
  // Three sections of four levels with a font and an indent byte: 12 * 45 = 540, from 9199 to
  // 9739.
  for (int s = 0; s < SectionCount; ++s) {
    for (int i = 0; i < CatalogLevelCount; ++i) {
      VisitFont(a, p.CatalogFonts[s][i]);
      a(p.CatalogIndents[s][i]);
    }
  }
  a.At(9739);
  for (int s = 0; s < SectionCount; ++s) {
    VisitFont(a, p.ParagraphFonts[s]);
    a(p.ParagraphIndent[s]);
  }
  a.At(9874);
  for (int s = 0; s < SectionCount; ++s) {
    VisitFont(a, p.CaptionParagraphFonts[s]);
    a(p.CaptionParagraphIndent[s]);
  }
  a.At(10009);
  // Three sections of six styles at 45 bytes make 810 bytes. The caption block that follows has
  // the same shape and ends at 10819 + 810 = 11629, the size of the plain part.
  for (int s = 0; s < SectionCount; ++s) {
    for (int i = 0; i < SubtitleStyleCount; ++i) {
      VisitFont(a, p.SubtitleFonts[s][i]);
      a(p.SubtitleIndents[s][i]);
    }
  }
  a.At(10819);
  for (int s = 0; s < SectionCount; ++s) {
    for (int i = 0; i < SubtitleStyleCount; ++i) {
      VisitFont(a, p.CaptionSubtitleFonts[s][i]);
      a(p.CaptionSubtitleIndents[s][i]);
    }
  }
  a.At(SystemParamPlainSize);
}

// A wall fills 25 bytes, so the three walls take the 75 bytes from offset 5 that the parameter
// file stores as one run.
template <typename A, typename W>
void VisitWall(A& a, W& w) {
  a(w.Size);
  a(w.Color);
  VisitPen(a, w.Pen);
  VisitBrush(a, w.Brush);
  a(w.Transparent);
  a(w.Dark3D);
}

template <typename A, typename X>
void VisitAxis(A& a, X& x) {
  a(x.LabelStyle);
  VisitFont(a, x.TitleFont);
  VisitFont(a, x.LabelsFont);
  a(x.Maximum);
  a(x.Minimum);
  a(x.Increment);
  VisitPen(a, x.AxisPen);
  VisitPen(a, x.GridPen);
  VisitPen(a, x.TicksPen);
  VisitPen(a, x.TicksInnerPen);
  VisitPen(a, x.MinorTicksPen);
  VisitPen(a, x.MinorGridPen);
  // The order in the braces is the stored order. The loop needs pointers of a single type, so a
  // field of another width must get a line of its own.
  for (auto* v : {&x.TitleSize, &x.LabelsSize, &x.TitleAngle, &x.LabelsAngle, &x.LabelsSeparation,
                  &x.TickLength, &x.TickInnerLength, &x.MinorTickLength, &x.MinorTickCount,
                  &x.PositionPercent, &x.StartPosition, &x.EndPosition}) {
    a(*v);
  }
  for (auto* v : {&x.Automatic, &x.AutomaticMaximum, &x.AutomaticMinimum, &x.Logarithmic, &x.Inverted,
                  &x.Visible, &x.Labels, &x.LabelsOnAxis, &x.LabelsMultiLine, &x.RoundFirstLabel,
                  &x.GridCentered, &x.TickOnLabelsOnly}) {
    a(*v);
  }
  // The plain bytes before this slot are 1 + 2 * 44 + 3 * 4 + 6 * 10 + 12 * 4 + 12 = 221. The slot
  // stands for the caption and the value format, which the parameter file stores as strings after
  // each axis.
  a.Slot(ChartAxisSize - ChartAxisPlainSize);
}

template <typename A, typename T>
void VisitTitle(A& a, T& t) {
  VisitFont(a, t.Font);
  a(t.Color);
  VisitPen(a, t.Frame);
  a(t.Alignment);
  VisitBrush(a, t.Brush);
  a(t.Visible);
  a(t.AdjustFrame);
  // Stands for the title's text, which is stored as a string after the 66 plain bytes.
  a.Slot(ChartTitleSize - ChartTitlePlainSize);
}

// The legend fills 94 bytes: 44 for the font, 3 for the modes, 8 for the colours, 20 for the pens,
// 3 for the flags and 16 for the four sizes.
template <typename A, typename L>
void VisitLegend(A& a, L& l) {
  VisitFont(a, l.Font);
  a(l.LegendStyle);
  a(l.Alignment);
  a(l.TextStyle);
  a(l.Color);
  a(l.ShadowColor);
  VisitPen(a, l.Frame);
  VisitPen(a, l.DividingLines);
  a(l.Visible);
  a(l.ResizeChart);
  a(l.Inverted);
  a(l.TopPos);
  a(l.ColorWidth);
  a(l.ShadowSize);
  a(l.HorizMargin);
}

template <typename A, typename V>
void VisitView3D(A& a, V& v) {
  a(v.View3D);
  a(v.Orthogonal);
  a(v.ZoomText);
  a(v.Chart3DPercent);
  a(v.Zoom);
  a(v.Rotation);
  a(v.Elevation);
  a(v.HorizOffset);
  a(v.VertOffset);
  a(v.Perspective);
}

template <typename A, typename Z>
void VisitZoom(A& a, Z& z) {
  a(z.AllowPanning);
  a(z.AllowZoom);
  a(z.AnimatedZoom);
  a(z.ClipPoints);
  a(z.AxisVisible);
  a(z.WallsVisible);
  a(z.PictureTransparent);
  a(z.AnimatedZoomSteps);
  a(z.MinPointWidth);
  a(z.MarginLeft);
  a(z.MarginTop);
  a(z.MarginRight);
  a(z.MarginBottom);
}

template <typename A, typename P>
void VisitPanel(A& a, P& p) {
  VisitPen(a, p.Frame);
  a(p.InnerWidth);
  a(p.OuterWidth);
  a(p.BackImageMode);
  a(p.BevelInner);
  a(p.BevelOuter);
  a(p.GradientDirection);
  a(p.Color);
  a(p.GradientStartColor);
  a(p.GradientEndColor);
  a(p.BackImageInside);
  a(p.GradientVisible);
}

// WriteChartProperties cuts its parts out of this image by the same offset constants and stores
// them in another order, the legend before the walls. Each At() therefore guards a cut as well as
// the total length.
template <typename A, typename C>
void VisitChart(A& a, C& c) {
  a.Slot(4);  // the background picture
  a.At(ChartSeriesTypeOffset);
  a(c.SeriesType);
  a.At(ChartWallOffset);
  for (auto& wall : c.Walls) VisitWall(a, wall);
  a.At(ChartAxisOffset);
  for (auto& axis : c.Axes) VisitAxis(a, axis);
  a.At(ChartTitleOffset);
  for (auto& title : c.Titles) VisitTitle(a, title);
  a.At(ChartLegendOffset);
  VisitLegend(a, c.Legend);
  a.At(ChartView3DOffset);
  VisitView3D(a, c.View3D);
  a.At(ChartZoomOffset);
  VisitZoom(a, c.Zoom);
  a.At(ChartPanelOffset);
  VisitPanel(a, c.Panel);
  a.At(ChartRecordSize);
}

// The offsets checked below appear again as plain numbers in kSeriesParts of the parameter-file
// code, where each pair is a group's start and length, such as {76, 18} for Point. A change to a
// group has to be made in both places.
template <typename A, typename S>
void VisitSeries(A& a, S& s) {
  VisitFont(a, s.Marks.Font);
  a(s.Marks.BackColor);
  a(s.Marks.ArrowLength);
  a(s.Marks.Style);
  VisitPen(a, s.Marks.Frame);
  VisitPen(a, s.Marks.Arrow);
  a(s.Marks.Visible);
  a(s.Marks.Transparent);
  a(s.Marks.Clip);
  // The marks take 44 + 4 + 4 + 1 + 2 * 10 + 3 = 76 bytes.
  a.At(76);
  a(s.Point.Color);
  a(s.Point.Width);
  a(s.Point.Height);
  a(s.Point.Style);
  a(s.Point.Visible);
  a(s.Point.View3D);
  a(s.Point.InflateMargins);
  a(s.Point.Dark3D);
  a(s.Point.UseDefaultColor);
  a.At(94);
  a(s.Line.FillStyle);
  VisitPen(a, s.Line.Pen);
  a(s.Line.Dark3D);
  a(s.Line.Stairs);
  a(s.Line.InvertedStairs);
  a.At(108);
  a(s.Bar.BarStyle);
  a(s.Bar.MultiBar);
  VisitPen(a, s.Bar.Pen);
  VisitBrush(a, s.Bar.Brush);
  a(s.Bar.YOrigin);
  a(s.Bar.WidthPercent);
  a(s.Bar.OffsetPercent);
  a(s.Bar.UseYOrigin);
  a(s.Bar.AutoMarkPosition);
  a(s.Bar.Dark3D);
  a(s.Bar.SideMargins);
  a.At(141);
  a(s.Area.MultiArea);
  a(s.Area.FillStyle);
  a(s.Area.Stairs);
  a(s.Area.InvertedStairs);
  VisitPen(a, s.Area.Line);
  VisitPen(a, s.Area.DividingLines);
  a.At(165);
  a(s.Pie.Color);
  VisitPen(a, s.Pie.Pen);
  a(s.Pie.Order);
  a(s.Pie.OtherSliceStyle);
  a(s.Pie.ExplodeBiggest);
  a(s.Pie.Rotation);
  a(s.Pie.XRadius);
  a(s.Pie.YRadius);
  a(s.Pie.OtherSliceValue);
  for (auto* v : {&s.Pie.Circled, &s.Pie.View3D, &s.Pie.Dark3D, &s.Pie.UsePatterns, &s.Pie.AutoXRadius,
                  &s.Pie.AutoYRadius}) {
    a(*v);
  }
  a.At(207);
  VisitPen(a, s.FastLine);
  a.At(217);
  VisitFont(a, s.Shape.Font);
  a(s.Shape.Color);
  a(s.Shape.Transparent);
  VisitPen(a, s.Shape.Pen);
  a(s.Shape.Alignment);
  VisitBrush(a, s.Shape.Brush);
  a(s.Shape.Style);
  a(s.Shape.Left);
  a(s.Shape.Right);
  a(s.Shape.Top);
  a(s.Shape.Bottom);
  a.At(299);
  a(s.Gantt.Height);
  VisitPen(a, s.Gantt.Pen);
  a.At(313);
  VisitPen(a, s.Arrow.Pen);
  a(s.Arrow.Width);
  a(s.Arrow.Height);
  VisitBrush(a, s.Arrow.Brush);
  a.At(336);
  a(s.General.Cursor);
  a(s.General.VertAxis);
  a(s.General.HorizAxis);
  a(s.General.ShowInLegend);
  a(s.General.XDateTime);
  a(s.General.YDateTime);
  a.At(SeriesPlainSize);
  // Written as zeros and passed over when reading. ReadSeriesProperties reads the texts first but
  // assigns them after the image has been accepted.
  a.Slot(SeriesRecordSize - SeriesPlainSize);  // the four texts
}

template <typename Record, typename Visit>
std::vector<uint8_t> WriteImage(const Record& record, size_t size, Visit visit) {
  TImageWriter writer(size);
  visit(writer, record);
  return writer.Take();
}

// The length has to match exactly, and it is checked before any field is set: the reader has no
// end check of its own, and a refused image leaves the record unchanged. Field values are taken as
// they come, which is why InkColor and AssignFontFromRecord clamp what they use.
template <typename Record, typename Visit>
bool ReadImage(std::span<const uint8_t> bytes, Record& record, size_t size, Visit visit) {
  if (bytes.size() != size) return false;
  TImageReader reader(bytes);
  visit(reader, record);
  return true;
}

}  // namespace

// The lambda is needed because the name of a function template cannot be passed as an argument; it
// fixes the writer and the const record as the template's types.
std::vector<uint8_t> SystemParamPlainBytes(const TSystemParam& param) {
  return WriteImage(param, SystemParamPlainSize,
                    [](TImageWriter& a, const TSystemParam& p) { VisitSystemParam(a, p); });
}

bool ReadSystemParamPlainBytes(std::span<const uint8_t> bytes, TSystemParam& param) {
  return ReadImage(bytes, param, SystemParamPlainSize,
                   [](TImageReader& a, TSystemParam& p) { VisitSystemParam(a, p); });
}

bool WriteSystemParamPlain(TStream& stream, const TSystemParam& param) {
  const std::vector<uint8_t> image = SystemParamPlainBytes(param);
  return stream.WriteBuffer(image.data(), static_cast<int64_t>(image.size()));
}

// When the stream gives too few bytes, the second call is not reached and param keeps its old
// values.
bool ReadSystemParamPlain(TStream& stream, TSystemParam& param) {
  std::vector<uint8_t> image(SystemParamPlainSize);
  return stream.ReadBuffer(image.data(), static_cast<int64_t>(image.size())) &&
         ReadSystemParamPlainBytes(image, param);
}

std::vector<uint8_t> ChartRecordBytes(const TChartProperties& properties) {
  return WriteImage(properties, ChartRecordSize,
                    [](TImageWriter& a, const TChartProperties& c) { VisitChart(a, c); });
}

// Expects the image of the whole record, slots included. ReadChartProperties builds it by placing
// the stored parts into a zeroed buffer of ChartRecordSize bytes.
bool ReadChartRecordBytes(std::span<const uint8_t> bytes, TChartProperties& properties) {
  return ReadImage(bytes, properties, ChartRecordSize,
                   [](TImageReader& a, TChartProperties& c) { VisitChart(a, c); });
}

std::vector<uint8_t> SeriesRecordBytes(const TSeriesProperties& properties) {
  return WriteImage(properties, SeriesRecordSize,
                    [](TImageWriter& a, const TSeriesProperties& s) { VisitSeries(a, s); });
}

bool ReadSeriesRecordBytes(std::span<const uint8_t> bytes, TSeriesProperties& properties) {
  return ReadImage(bytes, properties, SeriesRecordSize,
                   [](TImageReader& a, TSeriesProperties& s) { VisitSeries(a, s); });
}

// ---- Factory defaults ---------------------------------------------------------------------------

namespace {

// Converted to GBK once, on the first call, and then handed out by reference. The settings
// defaults ask for this name for each item of each kind.
const std::string& SongTi() {
  static const std::string name = platform::Gbk("宋体");
  return name;
}

const std::string& HeiTi() {
  static const std::string name = platform::Gbk("黑体");
  return name;
}

// Goes through InitFontRecord so that the charset and the ink fields are set too, and then
// replaces the style and colour.
TFontRecord Font(int size, const std::string& name, uint8_t style = 0, int32_t color = 0) {
  TFontRecord font;
  InitFontRecord(font, size, name);
  font.Style = style;
  font.Color = color;
  return font;
}

constexpr int32_t White = 0xFFFFFF;
constexpr int32_t ButtonFace = 0xF0F0F0;
constexpr int32_t Grey = 0x808080;

// The arguments are not in the order of the record's fields. Pen(1, Grey, 1, 2) is a visible grey
// pen of width 1 and style 2.
TPenParams Pen(uint8_t visible, int32_t color = 0, int32_t width = 1, uint8_t style = 0) {
  return TPenParams{visible, style, color, width};
}

}  // namespace

// Resets everything except WorkDir, so the defaults can be restored during a run without losing
// track of the work folder. Pictures held by the record are released.
void SetDefaultSystemParam(TSystemParam& param) {
  const std::string workDir = std::move(param.WorkDir);
  // Starting from a new record gives fields not named below their initial values. It also empties
  // ListItems, to which the loop at the end appends; without this a second call would list each
  // row twice.
  param = TSystemParam();
  param.WorkDir = workDir;
  TSystemParam& p = param;

  p.ReadAllItems = 1;
  p.FillWithPicture = 1;
  p.SameWidthCaption = 1;
  p.ZoomPicture = 1;
  p.OpenLinkStyle = 1;
  p.FormatTextFirst = 1;
  p.ShowItemCount = 1;
  p.BatchContent = 1;
  p.ListHighlight = 1;
  p.PictureFrame = 1;
  p.HighlightStyle = 2;
  p.WindowParts = 0x3F;
  p.PageImageScale = 2;
  p.LocateMatch = 1;
  p.ThumbnailMode = 1;
  p.StatDataUnit = 1;
  p.StatSegment = 3;
  p.MainboardButtons = 0x3FFFF;
  p.MusicMode = 3;
  p.BackColor = White;
  p.TransColor = White;
  // The colours have red in the lowest byte: 0x0000FF is red, and the 0xFF0000 used for links is
  // blue.
  p.MatchBackColor = 0x0000FF;
  p.MatchFontColor = White;
  p.SelectBackColor = 0;
  p.SelectFontColor = White;
  p.LinkColor = 0xFF0000;
  p.ThumbColor = Grey;
  p.ZoomBorderColor = 0xFF0000;
  p.SelectMatchBackColor = 0;
  p.SelectMatchFontColor = 0x0000FF;
  p.TableLineColor = 0x0000FF;
  p.LinkStyle = fsUnderline;
  p.StatStartDay = 1;
  p.StatLastDay = 1;
  p.StatStartMonth = 1;
  p.StatLastMonth = 12;
  p.AroundSpace = 5;
  p.RowSpace = 8;
  p.HorzEdge = 15;
  p.VertEdge = 15;
  p.TableLineWidth = 1;
  p.TextScale = 1.0f;
  p.LineTableScale = -1.0f;
  p.TextTableScale = 1.0f;
  p.PageImageZoom = 1.0f;
  p.PictureScale = -1.0f;
  p.ListStyle = 1;
  p.StatStartYear = 1945;
  p.StatLastYear = 2004;
  p.ZoomWidth = 237;
  p.ZoomHeight = 309;
  p.ZoomBorderWidth = 3;
  p.HistoryDays = 30;
  p.PrintTopEdge = 5;
  p.PrintLeftEdge = 5;
  p.PrintBottomEdge = 5;
  p.PrintRightEdge = 5;
  p.InTableFont = Font(12, SongTi());
  p.OutTableFont = Font(12, SongTi());
  p.NormalSortItem = RunningNumberItem;
  p.ResultSortItem = RunningNumberItem;
  for (size_t i = 0; i < p.LogicSymbols.size(); ++i) p.LogicSymbols[i] = LogicOperatorTable[i].Mark;
  p.OddRowColor = White;
  p.EvenRowColor = 0xFAFAEA;
  p.NormalSortOrder = 1;
  p.ResultSortOrder = 1;
  p.ListOrder = 1;
  for (auto& items : p.FullTextItems) items.Include(13);  // 标题
  p.HeaderFont = Font(8, SongTi());
  p.HeaderAlign = 0;
  p.FooterFont = Font(8, SongTi());
  p.FooterAlign = 3;

  for (int k = 0; k < ItemKindCount; ++k) {
    p.ItemNameFonts[k] = Font(12, HeiTi(), fsItalic, 0xFF0000);
    p.ShowItemNames[k] = 1;
    // All rows first get the common font and alignment. The special rows after this loop overwrite
    // some of them, so the two steps cannot change places.
    for (int i = 0; i < IndexedItemCount; ++i) {
      p.ItemFonts[k][i] = Font(12, SongTi());
      p.ItemAligns[k][i] = AlignLeft;
    }
    // By row - 1: 引题 italic, 标题 large and bold, 副题 and 作者 centred.
    p.ItemFonts[k][gyYinTi - 1].Style = fsItalic;
    p.ItemFonts[k][gyBiaoTi - 1] = Font(18, HeiTi(), fsBold);
    p.ItemAligns[k][gyBiaoTi - 1] = AlignCentre;
    p.ItemAligns[k][gyFuTi - 1] = AlignCentre;
    p.ItemFonts[k][gyZuoZhe - 1] = Font(12, HeiTi());
    p.ItemAligns[k][gyZuoZhe - 1] = AlignCentre;
  }

  constexpr int catalogSizes[CatalogLevelCount] = {16, 14, 12, 10};
  // One row per sub-title style. The typeface and alignment serve both body text and captions,
  // while the sizes differ: the third row is HeiTi, 16 points in the text and 14 in captions,
  // centred.
  struct TSubtitleDefault {
    bool hei;
    int size;
    int captionSize;
    uint8_t indent;
  };
  constexpr TSubtitleDefault subtitles[SubtitleStyleCount] = {
      {false, 12, 9, AlignLeft}, {false, 12, 9, AlignCentre}, {true, 16, 14, AlignCentre},
      {true, 14, 12, AlignCentre}, {true, 12, 10, AlignCentre}, {true, 10, 9, AlignCentre}};
  for (int s = 0; s < SectionCount; ++s) {
    p.TextTableFonts[s] = {Font(12, SongTi()), Font(10, SongTi())};
    for (int i = 0; i < CatalogLevelCount; ++i) {
      p.CatalogFonts[s][i] = Font(catalogSizes[i], SongTi(), fsBold);
      p.CatalogIndents[s][i] = AlignCentre;
    }
    p.ParagraphFonts[s] = Font(12, SongTi());
    p.ParagraphIndent[s] = 4;
    p.CaptionParagraphFonts[s] = Font(10, SongTi());
    p.CaptionParagraphIndent[s] = 4;
    for (int i = 0; i < SubtitleStyleCount; ++i) {
      const TSubtitleDefault& d = subtitles[i];
      const std::string& name = d.hei ? HeiTi() : SongTi();
      p.SubtitleFonts[s][i] = Font(d.size, name);
      p.SubtitleIndents[s][i] = d.indent;
      p.CaptionSubtitleFonts[s][i] = Font(d.captionSize, name);
      p.CaptionSubtitleIndents[s][i] = d.indent;
    }
  }

  p.ResultFile = "TORVA.SCH";
  p.HeaderText = "&U";
  p.FooterText = platform::Gbk("第&P页");
  // Row numbers start at 1 and are appended in ascending order, so each kind's list begins in
  // table order with just the rows that SummaryItemShown accepts for it. ReadSystemParam refuses a
  // stored row of SummaryItemCount or above.
  for (int k = 0; k < ItemKindCount; ++k) {
    for (int row = 1; row <= IndexedItemCount; ++row) {
      if (SummaryItemShown(row, static_cast<TArticleState>(k))) {
        p.ListItems[k].push_back(static_cast<uint8_t>(row));
      }
    }
  }
}

namespace {

TWallProperties DefaultWall(int32_t color) {
  TWallProperties w;
  w.Size = 0;
  w.Color = color;
  w.Pen = Pen(1);
  w.Brush = TBrushParams{color, 0};
  w.Transparent = 0;
  w.Dark3D = 1;
  return w;
}

// Axes left, top, right, bottom, depth. The vertical axes turn their labels and titles to read
// along the axis; the bottom axis carries the dates of the segments.
TAxisProperties DefaultAxis(int axis) {
  TAxisProperties x;
  x.LabelStyle = 0;
  x.TitleFont = Font(10, SongTi());
  x.LabelsFont = Font(9, SongTi());
  x.AxisPen = Pen(1, 0, 2);
  x.GridPen = Pen(1, Grey, 1, 2);
  x.TicksPen = Pen(1, Grey);
  x.TicksInnerPen = Pen(1, Grey);
  x.MinorTicksPen = Pen(1, Grey);
  // Hidden by its first argument, yet given a colour and style, so switching Visible on is enough
  // to get a grey pen.
  x.MinorGridPen = Pen(0, Grey, 1, 2);
  const int32_t angle = axis == 0 ? 90 : axis == 2 ? 270 : 0;
  x.TitleAngle = angle;
  x.LabelsAngle = angle;
  x.LabelsSeparation = 10;
  x.TickLength = 4;
  x.MinorTickLength = 2;
  x.MinorTickCount = 3;
  x.EndPosition = 100;
  x.Automatic = 1;
  x.AutomaticMaximum = 1;
  x.AutomaticMinimum = 1;
  x.Visible = 1;
  x.Labels = 1;
  x.LabelsOnAxis = 1;
  x.RoundFirstLabel = 1;
  x.TickOnLabelsOnly = 1;
  x.Texts.ValuesFormat = axis == 3 ? "yy-M-d" : "#,##0.###";
  return x;
}

// One routine serves both titles; footer picks the smaller plain font and the footer's text, and
// the other fields are the same for both.
TTitleProperties DefaultTitle(bool footer) {
  TTitleProperties t;
  t.Font = footer ? Font(9, SongTi()) : Font(12, SongTi(), fsBold);
  t.Color = White;
  t.Frame = Pen(0);
  t.Alignment = 2;
  t.Brush = TBrushParams{White, 1};
  t.Visible = 1;
  t.AdjustFrame = 1;
  t.Text = footer ? platform::Gbk("北京岱栎泓卷阅藏系统TORVA2005\r\n制作日期：&d")
                  : platform::Gbk("&s检索关键词频率统计图");
  return t;
}

TLegendProperties DefaultLegend() {
  TLegendProperties l;
  l.Font = Font(9, SongTi());
  l.LegendStyle = 0;
  l.Alignment = 1;
  l.TextStyle = 0;
  l.Color = White;
  l.ShadowColor = 0;
  l.Frame = Pen(1);
  l.DividingLines = Pen(0);
  l.Visible = 1;
  l.ResizeChart = 1;
  l.TopPos = 10;
  l.ColorWidth = 25;
  l.ShadowSize = 3;
  return l;
}

TView3DProperties DefaultView3D() {
  TView3DProperties v;
  v.View3D = 1;
  v.Orthogonal = 1;
  v.ZoomText = 1;
  v.Chart3DPercent = 15;
  v.Zoom = 100;
  v.Rotation = 360;
  v.Elevation = 315;
  v.Perspective = 15;
  return v;
}

TZoomProperties DefaultZoom() {
  TZoomProperties z;
  z.AllowPanning = 3;
  z.AllowZoom = 1;
  z.ClipPoints = 1;
  z.AxisVisible = 1;
  z.WallsVisible = 1;
  z.AnimatedZoomSteps = 8;
  z.MarginLeft = 3;
  z.MarginTop = 4;
  z.MarginRight = 3;
  z.MarginBottom = 4;
  return z;
}

TPanelProperties DefaultPanel() {
  TPanelProperties p;
  p.Frame = Pen(0);
  p.OuterWidth = 1;
  p.BevelOuter = 2;
  p.Color = ButtonFace;
  p.GradientStartColor = White;
  p.GradientEndColor = ButtonFace;
  return p;
}

}  // namespace

// Resets the groups whose bits are set in mask; a mask of 0 means all of them. With cpLegend
// alone, the axes, walls and titles keep the user's values. BackPicture is not touched by any
// mask.
void SetDefaultChartProperties(TChartProperties& properties, uint16_t mask) {
  auto selected = [mask](uint16_t bit) { return mask == 0 || (mask & bit) != 0; };
  if (selected(cpSeriesType)) properties.SeriesType = 2;
  if (selected(cpLegend)) properties.Legend = DefaultLegend();
  if (selected(cpView3D)) properties.View3D = DefaultView3D();
  if (selected(cpZoom)) properties.Zoom = DefaultZoom();
  if (selected(cpPanel)) properties.Panel = DefaultPanel();
  const int32_t wallColors[3] = {ButtonFace, ButtonFace, White};  // left, bottom, back
  for (int i = 0; i < 3; ++i) {
    // The shift relies on the bits of the left, bottom and back walls being adjacent and in the
    // order of the Walls array. The cast is needed because a shift yields an int.
    if (selected(static_cast<uint16_t>(cpLeftWall << i))) properties.Walls[i] = DefaultWall(wallColors[i]);
  }
  for (int i = 0; i < 5; ++i) {
    // The five axis bits must likewise follow cpLeftAxis in the order left, top, right, bottom,
    // depth, the numbering that DefaultAxis uses to choose angles and formats.
    if (selected(static_cast<uint16_t>(cpLeftAxis << i))) properties.Axes[i] = DefaultAxis(i);
  }
  if (selected(cpTitle)) properties.Titles[0] = DefaultTitle(false);
  if (selected(cpFooter)) properties.Titles[1] = DefaultTitle(true);
}

// The mask works as for the chart: 0 selects every group. The four texts are reset with the group
// they belong to, such as OtherSliceLabel with the pie and both number formats with the general
// group.
void SetDefaultSeriesProperties(TSeriesProperties& properties, uint16_t mask) {
  auto selected = [mask](uint16_t bit) { return mask == 0 || (mask & bit) != 0; };
  TSeriesProperties& s = properties;
  // The whole group is replaced, so members not named here lose their earlier values as well.
  // Designated initialisers must follow the order of declaration in the record.
  if (selected(spLine)) s.Line = {.Pen = Pen(1), .Dark3D = 1};
  if (selected(spBar)) {
    s.Bar = {.MultiBar = 1, .Pen = Pen(1), .Brush = {White, 0}, .WidthPercent = 70, .UseYOrigin = 1,
             .AutoMarkPosition = 1, .Dark3D = 1, .SideMargins = 1};
  }
  if (selected(spArea)) s.Area = {.Line = Pen(1), .DividingLines = Pen(0)};
  if (selected(spPie)) {
    s.Pie = {.Color = White, .Pen = Pen(1), .Circled = 1, .View3D = 1, .Dark3D = 1, .AutoXRadius = 1,
             .AutoYRadius = 1};
    s.OtherSliceLabel = platform::Gbk("其它");
  }
  if (selected(spFastLine)) s.FastLine = Pen(1);
  if (selected(spShape)) {
    s.Shape = {.Font = Font(12, SongTi()), .Color = White, .Pen = Pen(1), .Alignment = AlignCentre,
               .Brush = {White, 0}, .Right = 100.0f, .Top = 100.0f};
    s.ShapeText.clear();
  }
  if (selected(spArrow)) s.Arrow = {.Pen = Pen(1), .Width = 4, .Height = 4, .Brush = {White, 0}};
  if (selected(spGantt)) s.Gantt = {.Height = 10, .Pen = Pen(1)};
  if (selected(spPoint)) {
    s.Point = {.Color = White, .Width = 4, .Height = 4, .Visible = 1, .View3D = 1, .InflateMargins = 1,
               .Dark3D = 1};
  }
  if (selected(spMarks)) {
    s.Marks = {.Font = Font(12, SongTi()), .BackColor = 0xE1FFFF, .ArrowLength = 8, .Frame = Pen(1),
               .Arrow = Pen(1, White), .Visible = 1};
  }
  if (selected(spGeneral)) {
    s.General = {.HorizAxis = 1, .ShowInLegend = 1};
    s.ValueFormat = "#,##0.###";
    s.PercentFormat = "##0.##%";
  }
}

// ---- Used words ---------------------------------------------------------------------------------

void FillItemWords(int row, TDatedWords& strings) {
  // Cleared before the row is checked, so a row out of range leaves an empty list and not the
  // words of an earlier call.
  strings.clear();
  if (row < 0 || row >= SummaryItemCount) return;
  for (const TGYItemWord& word : ItemWords[row]) strings.emplace_back(word.Text, word.Usage.LastUsed);
}

// Compares whole texts byte for byte and gives the position of the first match. The result is -1
// both for an unknown word and for a row out of range.
int IndexOfItemWord(int row, const std::string& word) {
  if (row < 0 || row >= SummaryItemCount) return -1;
  const TGYItemWords& words = ItemWords[row];
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i].Text == word) return static_cast<int>(i);
  }
  return -1;
}

void TouchUsage(TUsageRecord& usage) {
  const TPackedDate today = TDateType().GetPacked();
  usage.LastUsed = today;
  // The count is tested before it is raised: the first use sets both dates and makes the count 1,
  // while a later use moves LastUsed alone and leaves FirstUsed as it was.
  if (usage.UseCount == 0) usage.FirstUsed = today;
  ++usage.UseCount;
}

// ---- Edition and screen -------------------------------------------------------------------------

TBitSet40 DefaultEditionFeatures() { return TBitSet40{{0xFF, 0x61, 0x96, 0x13, 0x00}}; }

// The scale is relative to 96 dots per inch, so a screen of 144 gives 1.5. Without a primary
// screen the result is 1.
float ComputeDpiScale() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1.0f;
  return static_cast<float>(screen->logicalDotsPerInch() / 96.0);
}

void InitializeSettings() {
  SetDefaultSystemParam(SystemParam);
  // Filled by the same routine as SystemParam, so both start with equal values apart from WorkDir,
  // which each keeps as its own.
  SetDefaultSystemParam(DefaultSystemParam);
  // One pixel is enough to make the image non-null.
  ScratchBitmap = QImage(1, 1, QImage::Format_RGB16);
  SetDefaultChartProperties(ChartProperties, 0);
  SetDefaultSeriesProperties(SeriesProperties, 0);
  DpiScale = ComputeDpiScale();
  // Reads the settings, so it must come after their defaults are set. Any value other than
  // csTraditional selects the simplified script.
  CurrentScript = SystemParam.ChineseScript == csTraditional ? csTraditional : csSimplified;
  ProductTitle = platform::Gbk("北京岱栎泓卷阅藏系统TORVA2005");
  EditionFeatures = DefaultEditionFeatures();
}

void FinalizeSettings() {
  // Only the private folder this run made is emptied and removed; a folder the program did not
  // make is left alone.
  if (!SystemParam.WorkDir.empty())
    platform::RemovePrivateWorkFolder(platform::GbkPathToLocal(SystemParam.WorkDir));
  // These objects are global and would otherwise keep their images until static destruction, after
  // main has returned.
  ScratchBitmap = QImage();
  ChartProperties.BackPicture.reset();
  FreeTreeNodes(SearchResultTree);
}
