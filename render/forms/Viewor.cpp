/*
 * Shows one item of a data group, or sections lent by a caller, in a scrolling window backed by an
 * off-screen bitmap. ShowItem, LoadItem and ShowSections fill item_; UpdateView then runs the
 * steps of layout, rendering and painting. Layout comes first because it sets the extent, the bars
 * and the bitmap's size that rendering relies on. viewOrigin_ and bufferOrigin_ are the content
 * positions of the window and of the bitmap; their difference is the part paintEvent copies, so
 * moving bufferOrigin_ calls for a new render.
 */
#include "render/forms/Viewor.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/MarkupText.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTrees.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"
#include "render/Canvas.h"
#include "render/ItemContent.h"
#include "render/PictureDraw.h"
#include "render/SummaryBlock.h"
#include "render/TextOutput.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kBufferScreens = 6;   // the back buffer's height in visible heights
constexpr int kTiledScreens = 5;    // with a background picture: whole tiles covering this many
constexpr int kBufferWidths = 3;    // the widest back buffer in visible widths
constexpr int kTimerInterval = 1000;  // a timer's own interval before the host sets a step

// The picture drawn in the auto-reading band: the program's resource "PAPER", when it has one.
const TGraphicRef& PaperPicture() {
  static const TGraphicRef picture = GraphicFromResource("PAPER");
  return picture;
}

bool BackgroundPictureOn() { return SystemParam.FillWithPicture && SystemParam.BackPicture && !SystemParam.BackPicture->isNull(); }

int ClampStep(int value) { return std::clamp(value, 0, 32767); }  // the bars' changes are 16-bit values

// Calls the event after the block in every case: it is raised as the block ends, also when the
// block throws (the exception then goes on).
template <typename Block>
void ThenAlways(Block&& block, const TTORVAViewor::TNotifyEvent& event, TTORVAViewor& sender) {
  try {
    block();
  } catch (...) {
    if (event) event(sender);
    throw;
  }
  // Stands outside the try, so an event that throws is not raised a second time.
  if (event) event(sender);
}

}  // namespace

TTORVAViewor::TTORVAViewor(QWidget* parent)
    : QWidget(parent), item_(std::make_unique<TShownItem>()) {
  setObjectName(QStringLiteral("TTORVAViewor"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Qt no longer clears the window before painting, so paintEvent has to cover the whole of it
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  vertBar_ = new QScrollBar(Qt::Vertical, this);
  vertBar_->setObjectName(QStringLiteral("VertScrollBar"));
  horzBar_ = new QScrollBar(Qt::Horizontal, this);
  horzBar_->setObjectName(QStringLiteral("HorzScrollBar"));
  for (QScrollBar* bar : {vertBar_, horzBar_}) {
    bar->hide();
    bar->installEventFilter(this);
    bar->setFocusPolicy(Qt::NoFocus);
  }
  connect(vertBar_, &QScrollBar::valueChanged, this, &TTORVAViewor::VertScrollChange);
  connect(horzBar_, &QScrollBar::valueChanged, this, &TTORVAViewor::HorzScrollChange);
  timer_ = new QTimer(this);
  timer_->setInterval(kTimerInterval);
  connect(timer_, &QTimer::timeout, this, [this] {
    // An exception must not travel through Qt's event loop. The timer is stopped before the
    // message appears, so that further ticks cannot fail and add messages while it is open.
    try {
      AutoReadTick();
    } catch (const std::exception& fault) {
      timer_->stop();
      ShowMessageBox(fault.what(), mtError, mbOK);
    }
  });
  // A tiny bitmap stands in until the first layout, so the buffer can be painted from and measured
  // at any time.
  buffer_ = NewCanvasImage(1, 1);
}

TTORVAViewor::~TTORVAViewor() = default;

// ---- What is shown --------------------------------------------------------------------------------

const TGaiYaoSections& TTORVAViewor::GetSummarySections() const { return item_->Summary; }

// Lent sections take the middle place and leave the other two null, so measuring, drawing and text
// export treat both sources alike. The list still belongs to the caller and has to live until
// StartDisplay drops the pointer.
TContentLists TTORVAViewor::GetContentSections() {
  if (sharedBody_) return {nullptr, sharedBody_, nullptr};
  return ContentLists(item_->Content);
}

// These five answer only for the kind being shown, so at most one of them is not null.
const TArticleIndex* TTORVAViewor::GetArticleIndex() const { return kind_ == asArticle ? &item_->Article : nullptr; }
const TPictureIndex* TTORVAViewor::GetPictureIndex() const { return kind_ == asPicture ? &item_->Picture : nullptr; }
const TTableIndex* TTORVAViewor::GetTableIndex() const { return kind_ == asTable ? &item_->Table : nullptr; }
const TAdvertIndex* TTORVAViewor::GetAdvertIndex() const { return kind_ == asAdvert ? &item_->Advert : nullptr; }
const TFormatIndex* TTORVAViewor::GetFormatIndex() const { return kind_ == asFormat ? &item_->Page : nullptr; }
TIndexTreeNode* TTORVAViewor::Catalogue() const { return item_->Catalogue; }

// Clears the index inside the current item_, so a new TShownItem has to be in place before the
// call.
void TTORVAViewor::SetItemKind(TArticleState kind) {
  kind_ = kind;
  switch (kind) {
    case asArticle: ClearArticleIndex(item_->Article); break;
    case asPicture: ClearPictureIndex(item_->Picture); break;
    case asTable: ClearTableIndex(item_->Table); break;
    case asAdvert: ClearAdvertIndex(item_->Advert); break;
    case asFormat: ClearFormatIndex(item_->Page); break;
  }
}

// ---- Display --------------------------------------------------------------------------------------

void TTORVAViewor::StartDisplay() {
  // Hover and zones refer to the previous item. With laidOut_ false, resizeEvent does nothing
  // until the new item has had its first layout.
  hovered_ = -1;
  zones_.clear();
  laidOut_ = false;
  sharedBody_ = nullptr;
  // One report of a broken picture per display, however often scrolling redraws it.
  errorHook_ = ReportOnce([](const std::string& message) { ShowMessageBox(message, mtError, mbOK); });
}

void TTORVAViewor::ShowItem(TArticleState kind, const TItemRef& item, const TItemRef* previous,
                            const TItemRef* next, int hitCount, TSearchList* search) {
  bool canDisplay = true;
  if (BeforeDisplay) BeforeDisplay(*this, canDisplay);
  // A refusal leaves the former item in place, and AfterDisplay is not raised because ThenAlways
  // was not entered.
  if (!canDisplay) return;
  ThenAlways(
      [&] {
        search_ = MarkAllSearchTerms(search);
        item_ = std::make_unique<TShownItem>();
        ref_ = item;
        hitCount_ = hitCount;
        StartDisplay();
        SetItemKind(kind);
        BuildPrevNextTable(previous, next);
        // A group that cannot be read still shows the item as far as it was loaded: empty.
        if (SetCurrentGroup(item.GroupId)) LoadShownItem(kind, item.ItemNumber, search, *item_);
        item_->Kind = kind;
        for (TSectionList& list : item_->Content) PrepareEmbeddedPages(list);
        // Section numbers count from 1 and the array from 0. The hit count is added before
        // UpdateView so that it is measured and drawn with the rest of the summary.
        if (hitCount > 0) AddParagraphSection(std::to_string(hitCount) + platform::Gbk("次"), item_->Summary[gyPiPei - 1]);
        selection_ = {};
        WholeItemSelected = false;
        UpdateView(0);
        SetFocusQuietly();
      },
      AfterDisplay, *this);
}

// Loads without showing: no display events are raised and no layout is run, so the window keeps
// its old picture until the view is updated.
void TTORVAViewor::LoadItem(TArticleState kind, const TItemRef& item, TSearchList* search) {
  search_ = MarkAllSearchTerms(search);
  item_ = std::make_unique<TShownItem>();
  ref_ = item;
  hitCount_ = 0;
  StartDisplay();
  SetItemKind(kind);
  BuildPrevNextTable(nullptr, nullptr);
  if (SetCurrentGroup(item.GroupId)) LoadShownItem(kind, item.ItemNumber, search, *item_);
  item_->Kind = kind;
  selection_ = {};
  WholeItemSelected = false;
}

void TTORVAViewor::ShowSections(TSectionList& body, const TGaiYaoSections* values, const TItemRef* previous,
                                const TItemRef* next) {
  selectedText_.clear();
  search_ = nullptr;
  item_ = std::make_unique<TShownItem>();
  item_->Kind = kind_;
  StartDisplay();
  if (values) item_->Summary = *values;
  // Must follow StartDisplay, which sets this pointer to null. The body is kept by address, while
  // the values were copied into the summary.
  sharedBody_ = &body;
  BuildPrevNextTable(previous, next);
  selection_ = {};
  ref_ = TItemRef{};
  WholeItemSelected = false;
  UpdateView(0);
  SetFocusQuietly();
}

// ---- Updates --------------------------------------------------------------------------------------

void TTORVAViewor::UpdateView(uint8_t mode) {
  // The horizontal offset follows the bar, so that the window and the bar never disagree.
  viewOrigin_.setX(!horzBar_->isHidden() ? horzBar_->value() : 0);
  MakeGroupCurrent();
  viewOrigin_.setY(vertBar_->value());
  // Mode 0 goes back to the top and runs all three steps, 1 to 3 run a single step, and 4 renders
  // and paints at the current position. Any other mode still refreshes the selected text below and
  // raises OnBlockChanged.
  switch (mode) {
    case 0: {
      // Without the blockers these calls would reach the scroll handlers while the origins and the
      // layout are still those of the old content. The ranges are provisional: LayoutContent
      // replaces them for the bars that are needed.
      const QSignalBlocker vertical(vertBar_), horizontal(horzBar_);
      vertBar_->setRange(0, height());
      vertBar_->setPageStep(ClampStep(height()));
      vertBar_->setSingleStep(ClampStep(height() / 10));
      vertBar_->setValue(0);
      horzBar_->setRange(0, width());
      horzBar_->setPageStep(ClampStep(width()));
      horzBar_->setSingleStep(ClampStep(width() / 10));
      horzBar_->setValue(0);
      bufferOrigin_ = viewOrigin_ = QPoint(0, 0);
      LayoutContent();
      RenderContent();
      Paint();
      break;
    }
    case 1:
      LayoutContent();
      break;
    case 2:
      RenderContent();
      break;
    case 3:
      Paint();
      break;
    case 4:
      selectedText_.clear();
      RenderContent();
      Paint();
      break;
    default:
      break;
  }
  // Comes after the switch because RenderContent overwrites selectedText_ with what its own pass
  // selected. With the whole item selected, the text is built from the data, since a render covers
  // only the bitmap's stretch of the content.
  if (WholeItemSelected) {
    std::string summary, sections;
    SummaryToText(kind_, item_->Summary, summary);
    const TContentLists lists = GetContentSections();
    SectionsToText({lists[0], lists[1], lists[2]}, true, sections);
    selectedText_ = summary + "\r\n" + sections;
  }
  if (OnBlockChanged) OnBlockChanged(*this);
}

// Lays the item out again and keeps the reading position in proportion. Position 300 in a range of
// 1200 becomes 300 * 2000 / 1200 = 500 when the new range is 2000. A bar that was hidden counts as
// position 0, and content barely longer than the window starts at the top.
void TTORVAViewor::Relayout() {
  zones_.clear();
  int range = 1, position = 0;
  if (!vertBar_->isHidden()) {
    range = vertBar_->maximum() - vertBar_->minimum();
    position = vertBar_->value();
  }
  laidOut_ = false;
  {
    // UpdateView takes the view's origin from the bars, so they go to 0 first, to agree with the
    // bitmap that is rendered from the top below.
    const QSignalBlocker vertical(vertBar_), horizontal(horzBar_);
    vertBar_->setValue(0);
    horzBar_->setValue(0);
  }
  UpdateView(1);
  bufferOrigin_ = viewOrigin_ = QPoint(0, 0);
  UpdateView(2);
  if (!vertBar_->isHidden()) {
    const int newRange = vertBar_->maximum() - vertBar_->minimum();
    const int kept = range > 0 ? static_cast<int>(std::lround(double(position) * newRange / range)) : 0;
    // Signals are live again here, so a changed value reaches VertScrollChange.
    vertBar_->setValue(height() + 2 < newRange ? kept : 0);
  }
  UpdateView(3);
}

void TTORVAViewor::resizeEvent(QResizeEvent*) {
  if (!laidOut_) return;
  // The order matters: layout gives the new window size and may replace the bitmap,
  // KeepViewInBuffer then settles bufferOrigin_, and rendering draws relative to it.
  LayoutContent();
  KeepViewInBuffer();
  RenderContent();
  Paint();
}

// ---- Layout ---------------------------------------------------------------------------------------

// Another viewer may have made another group current since; pictures, tables and self-made
// characters are read through the current group.
void TTORVAViewor::MakeGroupCurrent() const {
  if (ShowsGroupItem()) SetCurrentGroup(ref_.GroupId);
}

void TTORVAViewor::PreparePass(TDrawContext& context) const {
  MakeGroupCurrent();
  context.ErrorHook = errorHook_;
  // The selection is converted with the present bufferOrigin_, so the bitmap must not be moved
  // between this call and the drawing.
  context.SelectionRect = BufferSelection();
}

// Summary and sections share one running point, so its final value gives the extent of both
// together. Content that cannot be fitted into the inner width makes the extent wider than the
// window, which is how LayoutContent sees the need for a horizontal bar.
void TTORVAViewor::MeasureAt(TDrawContext& context, int width) {
  QPoint point(HorzMargin, VertMargin + leadBand_);
  const int inner = width - 2 * HorzMargin;
  MeasureSummary(context, inner, item_->Summary, kind_, &matchPositions_, &point);
  MeasureContentSections(context, inner, visibleHeight_ - 2 * VertMargin, GetContentSections(), &extra_,
                         &matchPositions_, &point);
  extent_ = QPoint(point.x() + 2 * HorzMargin, point.y());
}

// Each bar takes room from the other direction, so the bars are decided one after the other. In a
// window of 800 by 600 with bars 16 thick, content of 1000 by 590 needs a horizontal bar; that
// leaves a height of 584, which is less than 590, so a vertical bar follows and the content is
// measured again at a width of 784.
void TTORVAViewor::LayoutContent() {
  ThenAlways(
      [&] {
        if (BeforePaintContent) BeforePaintContent(*this);
        // Changing a range can change a bar's value, which would start scrolling in the middle of
        // the layout.
        const QSignalBlocker vertical(vertBar_), horizontal(horzBar_);
        visibleWidth_ = std::max(width(), 1);
        visibleHeight_ = std::max(height(), 1);
        // Copied once, so that rendering uses the band the content was measured with even if
        // autoReadLead_ changes in between.
        leadBand_ = autoReadLead_;
        matchPositions_.clear();
        TDrawContext context(1);
        PreparePass(context);
        MeasureAt(context, visibleWidth_);
        const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        int bufferWidth = visibleWidth_;
        const bool wide = visibleWidth_ < extent_.x();
        if (wide) {
          // A table or page as wide as a data group may claim would not fit in memory six screens
          // tall: the buffer takes a few widths of the window, and scrolling sideways past it
          // renders it again where the window went.
          bufferWidth = std::min(extent_.x(), kBufferWidths * visibleWidth_);
          visibleHeight_ = std::max(visibleHeight_ - thickness, 1);
        }
        const bool tall = visibleHeight_ < extent_.y();
        if (tall) {
          // Positions found at the full width do not hold for the narrower one.
          matchPositions_.clear();
          visibleWidth_ = std::max(visibleWidth_ - thickness, 1);
          MeasureAt(context, visibleWidth_);
        }
        horzBar_->setVisible(wide);
        vertBar_->setVisible(tall);
        horzBar_->setGeometry(0, height() - thickness, visibleWidth_, thickness);
        vertBar_->setGeometry(width() - thickness, 0, thickness, visibleHeight_);

        int bufferHeight = kBufferScreens * visibleHeight_;
        if (BackgroundPictureOn()) {
          const int tile = std::max(SystemParam.BackPicture->height(), 1);
          // Rounds to whole tiles and comes out taller than five windows: with a height of 584 and
          // a tile of 300, 2920 / 300 = 9, plus 1, gives 10 tiles or 3000 pixels.
          bufferHeight = (visibleHeight_ * kTiledScreens / tile + 1) * tile;
        }
        if (buffer_.width() != bufferWidth || buffer_.height() != bufferHeight)
          buffer_ = NewCanvasImage(bufferWidth, bufferHeight, logicalDpiY());

        // The second measure may have changed extent_, so wide alone does not prove that the range
        // is positive.
        if (wide && visibleWidth_ < extent_.x()) {
          const int small = visibleWidth_ / 20;
          horzBar_->setRange(0, extent_.x() - visibleWidth_);
          horzBar_->setSingleStep(ClampStep(small));
          horzBar_->setPageStep(ClampStep(visibleWidth_ - small));
        }
        if (tall) {
          const int small = visibleHeight_ / 20;
          // A page step leaves one small step of overlap: at a height of 584 the steps are 29 and
          // 555, so some lines stay in sight.
          vertBar_->setSingleStep(ClampStep(small));
          // The end of the content can be scrolled up to the middle of the window.
          vertBar_->setRange(0, extent_.y() - visibleHeight_ / 2);
          vertBar_->setPageStep(ClampStep(visibleHeight_ - small));
        }
        // Read after the ranges are set, because a shorter range pulls the bar's value back.
        viewOrigin_ = QPoint(wide ? horzBar_->value() : 0, tall ? vertBar_->value() : 0);
        laidOut_ = true;
      },
      AfterPaintContent, *this);
}

// ---- Render ---------------------------------------------------------------------------------------

// Moves the buffer so that the visible window lies inside it: the window at the buffer's top when
// it ran past the buffer's end, at its bottom when it ran past its top.
void TTORVAViewor::KeepViewInBuffer() {
  // With a bitmap 3504 high at 0 and a window 584 high at 3000, the window would end at 3584, so
  // the bitmap moves to 3000. Going back to 2900 gives 2900 + 584 - 3504 = -20, which is raised to
  // 0. The pixels do not move along: the caller has to render afterwards.
  if (bufferOrigin_.y() + buffer_.height() < viewOrigin_.y() + visibleHeight_)
    bufferOrigin_.setY(viewOrigin_.y());
  else if (viewOrigin_.y() < bufferOrigin_.y())
    bufferOrigin_.setY(std::max(viewOrigin_.y() + visibleHeight_ - buffer_.height(), 0));
  if (bufferOrigin_.x() + buffer_.width() < viewOrigin_.x() + visibleWidth_)
    bufferOrigin_.setX(viewOrigin_.x());
  else if (viewOrigin_.x() < bufferOrigin_.x())
    bufferOrigin_.setX(std::max(viewOrigin_.x() + visibleWidth_ - buffer_.width(), 0));
}

// selection_ is kept in content positions and so survives moves of the bitmap. An empty selection
// is returned as it is, because shifting it would make it look like a real one.
TSelectionRect TTORVAViewor::BufferSelection() const {
  if (selection_ == TSelectionRect{}) return {};
  return {selection_.X1 - bufferOrigin_.x(), selection_.Y1 - bufferOrigin_.y(), selection_.X2 - bufferOrigin_.x(),
          selection_.Y2 - bufferOrigin_.y()};
}

void TTORVAViewor::DrawBackground(TCanvas& canvas) {
  if (!BackgroundPictureOn()) {
    buffer_.fill(ColorFromBGR(SystemParam.BackColor));
    return;
  }
  const QImage& tile = *SystemParam.BackPicture;
  for (int y = 0; y < buffer_.height(); y += tile.height())
    for (int x = 0; x < buffer_.width(); x += tile.width()) canvas.Draw(x, y, tile);
}

// Redraws the bitmap from scratch for its present origin. Zones and selected text are rebuilt in
// the same pass, so they describe the latest render only.
void TTORVAViewor::RenderContent() {
  ThenAlways(
      [&] {
        if (BeforePaintContent) BeforePaintContent(*this);
        TDrawContext context(1);
        PreparePass(context);
        {
          TImageCanvas canvas(buffer_);
          DrawBackground(canvas);
          // Negative once the bitmap has moved down: at an origin of 3000 without a lead band, the
          // content starts at VertMargin - 3000, far above the bitmap.
          QPoint origin(HorzMargin - bufferOrigin_.x(), VertMargin + leadBand_ - bufferOrigin_.y());
          const TGraphicRef& paper = PaperPicture();
          if (leadBand_ > 0 && VertMargin + leadBand_ > bufferOrigin_.y() && paper && paper->width() > 0 &&
              paper->height() > 0) {
            const QImage picture = SystemParam.Transparent ? TransparentCopy(*paper) : *paper;
            // Centres the picture in the lead band: a band of 600 and a picture 400 high give a
            // top of 100. Its height is kept and only its width is stretched.
            const int top = (leadBand_ - picture.height()) / 2 - bufferOrigin_.y();
            canvas.StretchDraw(0, top, visibleWidth_, top + picture.height(), picture);
          }
          zones_.clear();
          // The same inner width as in the last measure; another one would break lines differently
          // from the measured extent.
          const int inner = visibleWidth_ - 2 * HorzMargin;
          DrawSummary(context, canvas, inner, kind_, TBrushStyle::Clear, item_->Summary, origin);
          DrawContentSections(context, canvas, inner, buffer_.height(), TBrushStyle::Clear, GetContentSections(),
                              &extra_, &zones_, origin);
        }
        if (kind_ == asFormat && ShowsGroupItem()) PageAreaZones(item_->Page, zones_);
        selectedText_ = std::move(context.SelectedText);
      },
      AfterPaintContent, *this);
}

void TTORVAViewor::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The window's place inside the bitmap: a view at 3100 over a bitmap at 3000 is copied from row
  // 100.
  const QPoint from = viewOrigin_ - bufferOrigin_;
  // Covers the parts the copy leaves out, such as the corner between the two bars.
  painter.fillRect(rect(), ColorFromBGR(SystemParam.BackColor));
  painter.drawImage(QPoint(0, 0), buffer_, QRect(from, QSize(visibleWidth_, visibleHeight_)));
}
