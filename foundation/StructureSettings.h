#pragma once
// Every display, search, list and print setting of the program (TSystemParam) with its factory
// defaults; the plain font record used inside it; the settings of the statistics chart and of its
// series; the per-item histories of used search words; the edition's default features; the screen
// scale and the shared scratch bitmap.
//
// The settings are kept on disc as fixed byte images whose offsets the parameter file depends on.
// The images are written and read field by field below (SystemParamPlainBytes, ChartRecordBytes,
// SeriesRecordBytes); the in-memory records are ordinary structs. Colours are $BBGGRR.

#include <QColor>
#include <QFont>
#include <QImage>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CountedLists.h"
#include "foundation/MyStreams.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

// ---- Fonts and inks -----------------------------------------------------------------------------

// Style bits of TFontRecord.Style (and of TSystemParam.LinkStyle).
inline constexpr uint8_t fsBold = 1;
inline constexpr uint8_t fsItalic = 2;
inline constexpr uint8_t fsUnderline = 4;
inline constexpr uint8_t fsStrikeOut = 8;

inline constexpr int FontNameMaxBytes = 31;
inline constexpr uint8_t GB2312Charset = 134;

// A font as the settings keep it: 44 bytes on disc (Color i32, Size i32, Style u8, Name as a length
// byte and 31 bytes of GBK text, Charset u8, InkIndex u8, InkPercent u8).
struct TFontRecord {
  int32_t Color = 0;  // $BBGGRR
  int32_t Size = 0;   // points
  uint8_t Style = 0;  // fsBold | fsItalic | fsUnderline | fsStrikeOut
  std::string Name;   // GBK, at most 31 bytes
  uint8_t Charset = 0;
  uint8_t InkIndex = 0;    // printing ink: 0 cyan, 1 magenta, 2 yellow, 3 black
  uint8_t InkPercent = 0;
  bool operator==(const TFontRecord&) const = default;
};

// A screen or printer font with the colour it is drawn in.
struct TColoredFont {
  QFont Font;
  QColor Color;
};

// Size := size, Name := name cut to 31 bytes on a character boundary, black, plain, GB2312, no ink.
void InitFontRecord(TFontRecord& font, int size, const std::string& name);

// The colour of an ink at a percentage: white less the ink's share of each channel.
int32_t InkColor(int ink, int percent);

// The record's name, style and size x factor (rounded half to even), in the record's colour or,
// with useInk, the colour of its ink.
void AssignFontFromRecord(TColoredFont& font, const TFontRecord& record, bool useInk, double factor);
// Stores a font's name (cut to 31 bytes), colour, style and size; the ink fields stay.
void AssignRecordFromFont(TFontRecord& record, const TColoredFont& font);

QColor ColorFromBGR(int32_t color);
int32_t BGRFromColor(const QColor& color);

// ---- The settings record ------------------------------------------------------------------------

// The summary-item rows shown, in display order.
using TGaiYaoItemList = TByteList;

inline constexpr int SectionCount = 3;        // prologue, body, epilogue
inline constexpr int CatalogLevelCount = 4;
inline constexpr int SubtitleStyleCount = 6;  // 子标引题, 子标副题, 一级 to 四级子标题

// Alignment and indent codes of the extra byte after a font: 0 right, 1 centre, 2 left; 4, 8, 12,
// 16 indented by 2, 4, 6, 8 double-byte characters.
inline constexpr uint8_t AlignRight = 0;
inline constexpr uint8_t AlignCentre = 1;
inline constexpr uint8_t AlignLeft = 2;

struct TSystemParam {
  // The plain part: 11629 bytes on disc, in this order (offsets in SystemParamPlainBytes).
  uint8_t ReadAllItems = 0;      // stepping visits every row (0: only checked rows)
  uint8_t PdfPageImages = 0;     // page images shown as PDF (0: as pictures)
  uint8_t ShowRelated = 0;
  uint8_t FillWithPicture = 0;   // viewer background BackPicture (0: BackColor)
  uint8_t SameWidthCaption = 0;
  uint8_t ZoomPicture = 0;       // picture magnifier on
  uint8_t OpenLinkStyle = 0;     // 0 double click, 1 single click
  uint8_t TextSelectMode = 0;    // 1 text selection, 0 dragging
  uint8_t UseRelatedWords = 0;
  uint8_t WholeWord = 0;
  uint8_t IgnoreCase = 0;
  uint8_t IgnoreWidth = 0;
  uint8_t FormatTextFirst = 0;
  uint8_t ShowItemCount = 0;
  uint8_t BatchContent = 0;
  uint8_t SkipSingleList = 0;
  uint8_t PackLineTable = 0;
  uint8_t ShowEmptyNodes = 0;
  uint8_t ListHighlight = 0;
  uint8_t AutoHideIndex = 0;
  uint8_t PictureFrame = 0;
  uint8_t Transparent = 0;
  uint8_t ChineseScript = 0;     // 0 simplified, 1 traditional
  uint8_t HighlightStyle = 0;    // 0 none, 1 first match, 2 all matches
  uint8_t WindowParts = 0;       // set: 1 toolbar, 2 index, 4 publicity, 8 search panel, 16 page index, 32 adverts
  uint8_t SaveResultMode = 0;    // stored searches kept 0 not, 1 in the parameter file, 2 in ResultFile
  uint8_t PageImageScale = 0;    // 0 actual size, 1 fit width, 2 fit window, 3 free
  uint8_t LocateMatch = 0;       // 0 no, 1 first hit, 2 last hit
  uint8_t ThumbnailMode = 0;     // missing thumbnail: 0 blank, 1 ThumbColor, 2 from the item, 3 ThumbPicture
  uint8_t StatDataUnit = 0;
  uint8_t StatSegment = 0;
  uint32_t MainboardButtons = 0; // set of the 18 buttons
  uint8_t MusicMode = 0;         // 0 none, 1 single tune, 2 in order, 3 random
  int32_t BackColor = 0;
  int32_t TransColor = 0;
  int32_t MatchBackColor = 0;
  int32_t MatchFontColor = 0;
  int32_t SelectBackColor = 0;
  int32_t SelectFontColor = 0;
  int32_t LinkColor = 0;
  int32_t ThumbColor = 0;
  int32_t ZoomBorderColor = 0;
  int32_t SelectMatchBackColor = 0;
  int32_t SelectMatchFontColor = 0;
  int32_t TableLineColor = 0;
  uint8_t LinkStyle = 0;         // font style bits of article links
  uint8_t StatStartDay = 0;
  uint8_t StatLastDay = 0;
  uint8_t StatStartMonth = 0;
  uint8_t StatLastMonth = 0;
  uint8_t SingleMusic = 0;       // 255 none
  uint8_t AroundSpace = 0;       // points
  uint8_t Reserved = 0;
  uint8_t RowSpace = 0;          // points
  uint8_t HorzEdge = 0;
  uint8_t VertEdge = 0;
  uint8_t TableLineWidth = 0;
  float TextScale = 0;           // a value outside 0.1 to 4.0 is reset on load
  float LineTableScale = 0;      // negative: natural size, shrunk to fit
  float TextTableScale = 0;
  float PageImageZoom = 0;
  float PictureScale = 0;        // negative: natural size, shrunk to fit
  uint8_t ListStyle = 0;         // 0 no list page, 1 list page, 2 leaves of the index tree
  uint16_t StatStartYear = 0;
  uint16_t StatLastYear = 0;
  int32_t ZoomWidth = 0;
  int32_t ZoomHeight = 0;
  int32_t ZoomBorderWidth = 0;
  int32_t StatStartPage = 0;
  int32_t StatLastPage = 0;
  int32_t HistoryDays = 0;       // negated while the limit is off
  int32_t PrintTopEdge = 0;
  int32_t PrintLeftEdge = 0;
  int32_t PrintBottomEdge = 0;
  int32_t PrintRightEdge = 0;
  TFontRecord InTableFont;
  TFontRecord OutTableFont;
  uint8_t NormalSortItem = 0;    // summary-item row (38 = natural order)
  uint8_t ResultSortItem = 0;
  std::array<char, 8> LogicSymbols{};  // operator marks in LogicOperatorTable order
  int32_t OddRowColor = 0;
  int32_t EvenRowColor = 0;
  uint8_t NormalSortOrder = 0;   // 0 descending, 1 ascending
  uint8_t ResultSortOrder = 0;
  uint8_t ListOrder = 0;         // 0 descending, 1 ascending, 2 natural
  std::array<TBitSet40, ItemKindCount> FullTextItems{};
  TFontRecord HeaderFont;
  uint8_t HeaderAlign = 0;
  TFontRecord FooterFont;
  uint8_t FooterAlign = 0;       // 3: right on odd, left on even pages
  std::array<TFontRecord, ItemKindCount> ItemNameFonts;
  std::array<uint8_t, ItemKindCount> ShowItemNames{};
  // By kind and summary-item row - 1.
  std::array<std::array<TFontRecord, IndexedItemCount>, ItemKindCount> ItemFonts;
  std::array<std::array<uint8_t, IndexedItemCount>, ItemKindCount> ItemAligns{};
  // By section: [0] in paragraphs, [1] in captions.
  std::array<std::array<TFontRecord, 2>, SectionCount> TextTableFonts;
  std::array<std::array<TFontRecord, CatalogLevelCount>, SectionCount> CatalogFonts;
  std::array<std::array<uint8_t, CatalogLevelCount>, SectionCount> CatalogIndents{};
  std::array<TFontRecord, SectionCount> ParagraphFonts;
  std::array<uint8_t, SectionCount> ParagraphIndent{};  // first-line indent in single-byte units
  std::array<TFontRecord, SectionCount> CaptionParagraphFonts;
  std::array<uint8_t, SectionCount> CaptionParagraphIndent{};
  std::array<std::array<TFontRecord, SubtitleStyleCount>, SectionCount> SubtitleFonts;
  std::array<std::array<uint8_t, SubtitleStyleCount>, SectionCount> SubtitleIndents{};
  std::array<std::array<TFontRecord, SubtitleStyleCount>, SectionCount> CaptionSubtitleFonts;
  std::array<std::array<uint8_t, SubtitleStyleCount>, SectionCount> CaptionSubtitleIndents{};

  // The managed part.
  std::string WorkDir;  // the program's private work folder; never stored, kept by SetDefaultSystemParam
  std::string ResultFile;
  // Pictures are held by reference: a copy of the record shares them.
  std::shared_ptr<QImage> BackPicture;
  std::shared_ptr<QImage> ThumbPicture;
  std::shared_ptr<QImage> PrintBackPicture;
  std::string HeaderText;  // print-engine codes
  std::string FooterText;
  std::array<TGaiYaoItemList, ItemKindCount> ListItems;  // rows shown in lists and summary blocks
};

// Every plain field to its factory default, ResultFile, HeaderText and FooterText to theirs, the
// pictures dropped (not freed while another copy holds them), the operator marks from
// LogicOperatorTable and per kind the list rows: every row 1 to 37 the kind shows.
void SetDefaultSystemParam(TSystemParam& param);

extern TSystemParam SystemParam;         // in effect
extern TSystemParam DefaultSystemParam;  // the user's default style

// The plain part as it lies on disc: SystemParamPlainSize bytes, little-endian, fonts with their
// names as 32-byte short strings.
inline constexpr size_t SystemParamPlainSize = 11629;
std::vector<uint8_t> SystemParamPlainBytes(const TSystemParam& param);
// Replaces the plain fields from such an image; False (param untouched) unless it has the size.
bool ReadSystemParamPlainBytes(std::span<const uint8_t> bytes, TSystemParam& param);
// The same image through a stream; reading fails (param untouched) when fewer bytes remain.
bool WriteSystemParamPlain(TStream& stream, const TSystemParam& param);
bool ReadSystemParamPlain(TStream& stream, TSystemParam& param);

// ---- Statistics chart and series ----------------------------------------------------------------

struct TPenParams {       // 10 bytes
  uint8_t Visible = 0;
  uint8_t Style = 0;      // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  int32_t Color = 0;
  int32_t Width = 0;
};

struct TBrushParams {     // 5 bytes
  int32_t Color = 0;
  uint8_t Style = 0;      // 0 solid, 1 clear, 2 horizontal, 3 vertical, 4, 5 diagonals, 6 cross, 7 diagonal cross
};

struct TWallProperties {  // 25 bytes
  int32_t Size = 0;
  int32_t Color = 0;
  TPenParams Pen;
  TBrushParams Brush;
  uint8_t Transparent = 0;
  uint8_t Dark3D = 0;
};

struct TAxisString {
  std::string Caption;       // the axis title
  std::string ValuesFormat;
};

struct TAxisProperties {  // 221 plain bytes, then the two texts
  uint8_t LabelStyle = 0; // 0 automatic, 1 none, 2 value, 3 mark text, 4 point label text
  TFontRecord TitleFont;
  TFontRecord LabelsFont;
  float Maximum = 0;
  float Minimum = 0;
  float Increment = 0;
  TPenParams AxisPen, GridPen, TicksPen, TicksInnerPen, MinorTicksPen, MinorGridPen;
  int32_t TitleSize = 0, LabelsSize = 0, TitleAngle = 0, LabelsAngle = 0, LabelsSeparation = 0;
  int32_t TickLength = 0, TickInnerLength = 0, MinorTickLength = 0, MinorTickCount = 0;
  int32_t PositionPercent = 0, StartPosition = 0, EndPosition = 0;
  uint8_t Automatic = 0, AutomaticMaximum = 0, AutomaticMinimum = 0, Logarithmic = 0;
  uint8_t Inverted = 0, Visible = 0, Labels = 0, LabelsOnAxis = 0, LabelsMultiLine = 0;
  uint8_t RoundFirstLabel = 0, GridCentered = 0, TickOnLabelsOnly = 0;
  TAxisString Texts;
};

struct TTitleProperties {  // 66 plain bytes, then the text
  TFontRecord Font;
  int32_t Color = 0;
  TPenParams Frame;
  uint8_t Alignment = 0;   // 0 left, 1 right, 2 centre
  TBrushParams Brush;
  uint8_t Visible = 0;
  uint8_t AdjustFrame = 0;
  std::string Text;        // a template with &-codes, lines separated by CR LF
};

struct TLegendProperties {  // 94 bytes
  TFontRecord Font;
  uint8_t LegendStyle = 0;  // 0 automatic, 1 series names, 2 values, 3 last values
  uint8_t Alignment = 0;    // 0 left, 1 right, 2 top, 3 bottom
  uint8_t TextStyle = 0;
  int32_t Color = 0;
  int32_t ShadowColor = 0;
  TPenParams Frame;
  TPenParams DividingLines;
  uint8_t Visible = 0, ResizeChart = 0, Inverted = 0;
  int32_t TopPos = 0, ColorWidth = 0, ShadowSize = 0, HorizMargin = 0;
};

struct TView3DProperties {  // 31 bytes
  uint8_t View3D = 0, Orthogonal = 0, ZoomText = 0;
  int32_t Chart3DPercent = 0, Zoom = 0, Rotation = 0, Elevation = 0;
  int32_t HorizOffset = 0, VertOffset = 0, Perspective = 0;
};

struct TZoomProperties {  // 31 bytes
  uint8_t AllowPanning = 0;  // 0 none, 1 horizontal, 2 vertical, 3 both
  uint8_t AllowZoom = 0, AnimatedZoom = 0, ClipPoints = 0, AxisVisible = 0, WallsVisible = 0;
  uint8_t PictureTransparent = 0;
  int32_t AnimatedZoomSteps = 0, MinPointWidth = 0;
  int32_t MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
};

struct TPanelProperties {  // 36 bytes
  TPenParams Frame;
  int32_t InnerWidth = 0;   // the border width
  int32_t OuterWidth = 0;   // the bevel width
  uint8_t BackImageMode = 0;  // 0 stretch, 1 tile, 2 centre
  uint8_t BevelInner = 0;     // 0 none, 1 lowered, 2 raised
  uint8_t BevelOuter = 0;
  uint8_t GradientDirection = 0;
  int32_t Color = 0, GradientStartColor = 0, GradientEndColor = 0;
  uint8_t BackImageInside = 0, GradientVisible = 0;
};

using TAxisPropList = std::array<TAxisProperties, 5>;    // left, top, right, bottom, depth
using TTitlePropList = std::array<TTitleProperties, 2>;  // title, footer

// The statistics chart: a 1557-byte record on disc whose slots of the picture (offset 0) and of the
// texts hold no data of their own.
struct TChartProperties {
  std::shared_ptr<QImage> BackPicture;
  uint8_t SeriesType = 0;  // 0 table, 1 line, 2 vertical bar, 3 horizontal bar, 4 area, 5 point, 6 pie, 7 fast line, 8 shape, 9 gantt, 10 arrow
  std::array<TWallProperties, 3> Walls;  // left, bottom, back
  TAxisPropList Axes;
  TTitlePropList Titles;
  TLegendProperties Legend;
  TView3DProperties View3D;
  TZoomProperties Zoom;
  TPanelProperties Panel;
};

// Record offsets of the chart's parts; the parameter file stores the parts by them.
inline constexpr size_t ChartRecordSize = 1557;
inline constexpr size_t ChartSeriesTypeOffset = 4;
inline constexpr size_t ChartWallOffset = 5;      // three of 25 bytes
inline constexpr size_t ChartWallSize = 25;
inline constexpr size_t ChartAxisOffset = 80;     // five of 229 bytes: 221 plain, two 4-byte text slots
inline constexpr size_t ChartAxisSize = 229;
inline constexpr size_t ChartAxisPlainSize = 221;
inline constexpr size_t ChartTitleOffset = 1225;  // two of 70 bytes: 66 plain, one text slot
inline constexpr size_t ChartTitleSize = 70;
inline constexpr size_t ChartTitlePlainSize = 66;
inline constexpr size_t ChartLegendOffset = 1365;
inline constexpr size_t ChartLegendSize = 94;
inline constexpr size_t ChartView3DOffset = 1459;
inline constexpr size_t ChartView3DSize = 31;
inline constexpr size_t ChartZoomOffset = 1490;
inline constexpr size_t ChartZoomSize = 31;
inline constexpr size_t ChartPanelOffset = 1521;
inline constexpr size_t ChartPanelSize = 36;

// Mask bits of SetDefaultChartProperties (0 = every part).
inline constexpr uint16_t cpSeriesType = 0x0002;
inline constexpr uint16_t cpLegend = 0x0004;
inline constexpr uint16_t cpView3D = 0x0008;
inline constexpr uint16_t cpZoom = 0x0010;
inline constexpr uint16_t cpPanel = 0x0020;
inline constexpr uint16_t cpLeftWall = 0x0040;    // then bottom 0x0080, back 0x0100
inline constexpr uint16_t cpLeftAxis = 0x0200;    // then top, right, bottom, depth up to 0x2000
inline constexpr uint16_t cpTitle = 0x4000;
inline constexpr uint16_t cpFooter = 0x8000;

// Resets the parts selected by mask (0 = all); the background picture stays.
void SetDefaultChartProperties(TChartProperties& properties, uint16_t mask);

std::vector<uint8_t> ChartRecordBytes(const TChartProperties& properties);
// Replaces the plain fields from a whole record image; texts and picture stay. False (untouched)
// unless the image has ChartRecordSize bytes.
bool ReadChartRecordBytes(std::span<const uint8_t> bytes, TChartProperties& properties);

struct TMarksProperties {  // 76 bytes at 0
  TFontRecord Font;
  int32_t BackColor = 0;
  int32_t ArrowLength = 0;
  uint8_t Style = 0;
  TPenParams Frame;
  TPenParams Arrow;
  uint8_t Visible = 0, Transparent = 0, Clip = 0;
};

struct TPointProperties {  // 18 bytes at 76
  int32_t Color = 0, Width = 0, Height = 0;
  uint8_t Style = 0;
  uint8_t Visible = 0, View3D = 0, InflateMargins = 0, Dark3D = 0, UseDefaultColor = 0;
};

struct TLineProperties {  // 14 bytes at 94
  uint8_t FillStyle = 0;
  TPenParams Pen;
  uint8_t Dark3D = 0, Stairs = 0, InvertedStairs = 0;
};

struct TBarProperties {  // 33 bytes at 108
  uint8_t BarStyle = 0;
  uint8_t MultiBar = 0;
  TPenParams Pen;
  TBrushParams Brush;
  int32_t YOrigin = 0, WidthPercent = 0, OffsetPercent = 0;
  uint8_t UseYOrigin = 0, AutoMarkPosition = 0, Dark3D = 0, SideMargins = 0;
};

struct TAreaProperties {  // 24 bytes at 141
  uint8_t MultiArea = 0;
  uint8_t FillStyle = 0;
  uint8_t Stairs = 0, InvertedStairs = 0;
  TPenParams Line;
  TPenParams DividingLines;
};

struct TPieProperties {  // 42 bytes at 165
  int32_t Color = 0;
  TPenParams Pen;
  uint8_t Order = 0;
  uint8_t OtherSliceStyle = 0;
  int32_t ExplodeBiggest = 0, Rotation = 0, XRadius = 0, YRadius = 0, OtherSliceValue = 0;
  uint8_t Circled = 0, View3D = 0, Dark3D = 0, UsePatterns = 0, AutoXRadius = 0, AutoYRadius = 0;
};

struct TShapeProperties {  // 82 bytes at 217
  TFontRecord Font;
  int32_t Color = 0;
  uint8_t Transparent = 0;
  TPenParams Pen;
  uint8_t Alignment = 0;
  TBrushParams Brush;
  uint8_t Style = 0;
  float Left = 0, Right = 0, Top = 0, Bottom = 0;
};

struct TGanttProperties {  // 14 bytes at 299
  int32_t Height = 0;
  TPenParams Pen;
};

struct TArrowProperties {  // 23 bytes at 313
  TPenParams Pen;
  int32_t Width = 0, Height = 0;
  TBrushParams Brush;
};

struct TGeneralSeriesProperties {  // 7 bytes at 336
  int16_t Cursor = 0;
  uint8_t VertAxis = 0, HorizAxis = 0;
  uint8_t ShowInLegend = 0, XDateTime = 0, YDateTime = 0;
};

// The series of the statistics chart: a 359-byte record on disc, 343 plain bytes and four 4-byte
// text slots (343, 347, 351, 355) that hold no data of their own.
struct TSeriesProperties {
  TMarksProperties Marks;
  TPointProperties Point;
  TLineProperties Line;
  TBarProperties Bar;
  TAreaProperties Area;
  TPieProperties Pie;
  TPenParams FastLine;
  TShapeProperties Shape;
  TGanttProperties Gantt;
  TArrowProperties Arrow;
  TGeneralSeriesProperties General;
  std::string OtherSliceLabel;  // the caption of the collected rest of a pie
  std::string ShapeText;
  std::string ValueFormat;
  std::string PercentFormat;
};

inline constexpr size_t SeriesRecordSize = 359;
inline constexpr size_t SeriesPlainSize = 343;

// Mask bits of SetDefaultSeriesProperties (0 = every part).
inline constexpr uint16_t spLine = 0x0001;
inline constexpr uint16_t spBar = 0x0002;
inline constexpr uint16_t spArea = 0x0004;
inline constexpr uint16_t spPie = 0x0008;
inline constexpr uint16_t spFastLine = 0x0010;
inline constexpr uint16_t spShape = 0x0020;
inline constexpr uint16_t spArrow = 0x0040;
inline constexpr uint16_t spGantt = 0x0080;
inline constexpr uint16_t spPoint = 0x0100;
inline constexpr uint16_t spMarks = 0x0200;
inline constexpr uint16_t spGeneral = 0x0400;

void SetDefaultSeriesProperties(TSeriesProperties& properties, uint16_t mask);

std::vector<uint8_t> SeriesRecordBytes(const TSeriesProperties& properties);
bool ReadSeriesRecordBytes(std::span<const uint8_t> bytes, TSeriesProperties& properties);

extern TChartProperties ChartProperties;
extern TSeriesProperties SeriesProperties;

// ---- Used search words --------------------------------------------------------------------------

struct TGYItemWord {
  std::string Text;
  TUsageRecord Usage;
  // A run-time link of the entry (the search panel's scope entries name their stored search's node
  // in the result view); never stored.
  const void* Link = nullptr;
};
using TGYItemWords = std::vector<TGYItemWord>;  // most recently used first

// One history per summary-item row, indexed by the row itself: row 0 the full text, row 38 the
// search panel's scope list.
extern std::array<TGYItemWords, SummaryItemCount> ItemWords;

// The words of a row's history, each with its LastUsed date; empty for a row outside 0 to 38.
using TDatedWords = std::vector<std::pair<std::string, TPackedDate>>;
void FillItemWords(int row, TDatedWords& strings);

// Index of word in the row's history (exact comparison), or -1.
int IndexOfItemWord(int row, const std::string& word);

// Counts one more use today.
void TouchUsage(TUsageRecord& usage);

// ---- Edition and screen -------------------------------------------------------------------------

extern TBitSet40 EditionFeatures;
TBitSet40 DefaultEditionFeatures();

// Screen pixels per inch / 96, computed at start.
extern float DpiScale;
float ComputeDpiScale();

// A 16-bit bitmap the renderer measures text on.
extern QImage ScratchBitmap;

extern std::string ProductTitle;

// What the settings unit sets up at start, in order: both settings records to their defaults, the
// scratch bitmap, the chart and series defaults, the screen scale, the current script from the
// settings, the product title and the edition's features.
void InitializeSettings();
// What it releases at exit: the scratch bitmap, the chart's background picture and the stored
// searches.
void FinalizeSettings();
