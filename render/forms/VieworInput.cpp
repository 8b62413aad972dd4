// The viewer under the scroll bars, the mouse, the wheel, the keys and the clock: scrolling over
// the back buffer, the hot zones and their events, panning or selecting by dragging, and
// auto-reading.
#include "render/forms/Viewor.h"

#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "render/Canvas.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Only zones of this Kind get a frame from FrameZone; other zones change just the cursor and raise
// events.
constexpr int kPageAreaZone = 3;

// The keypad modifier is left out on purpose of the test: HandleKeyDown needs it to tell keypad
// digits from ordinary ones.
bool AnyShift(Qt::KeyboardModifiers shift) {
  return (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

// An exception that reaches the event loop ends the program; the user sees it in a box instead.
template <typename Block>
void ReportingFaults(Block&& block) {
  try {
    block();
  } catch (const std::exception& fault) {
    ShowMessageBox(fault.what(), mtError, mbOK);
  }
}

// What a key of the table does to a bar.
enum class TStep { PageUp, PageDown, End, Home, LineUp, LineDown };

}  // namespace

// ---- Scroll bars ----------------------------------------------------------------------------------

void TTORVAViewor::VertScrollChange(int position) {
  // Until a layout exists there is no content to scroll, so changes of the bar are ignored.
  if (!laidOut_) return;
  viewOrigin_.setY(position);
  const QPoint before = bufferOrigin_;
  KeepViewInBuffer();
  // While the window still lies inside the buffer, painting copies another part of it; only a
  // moved buffer origin makes the pixels and zones stale.
  if (bufferOrigin_ != before) RenderContent();
  Paint();
  SetFocusQuietly();
}

void TTORVAViewor::HorzScrollChange(int position) {
  if (!laidOut_) return;
  viewOrigin_.setX(position);
  const QPoint before = bufferOrigin_;
  KeepViewInBuffer();
  if (bufferOrigin_ != before) RenderContent();
  Paint();
  SetFocusQuietly();
}

// Callers may pass a target beyond either end: with a maximum of 500, a target of 516 becomes 500
// and -20 becomes 0.
void TTORVAViewor::MoveBar(QScrollBar* bar, int position) { bar->setValue(std::clamp(position, 0, bar->maximum())); }

int TTORVAViewor::ScrollPosition() const { return vertBar_->value(); }

void TTORVAViewor::SetScrollPosition(int position) {
  if (!vertBar_->isHidden()) vertBar_->setValue(position);
}

int TTORVAViewor::RelativePosition() const { return vertBar_->value(); }

// Unlike SetScrollPosition, this also sets a hidden bar; QScrollBar keeps the value within its
// range.
void TTORVAViewor::SetRelativePosition(int position) { vertBar_->setValue(position); }

void TTORVAViewor::SetFocusQuietly() {
  if (isEnabled() && focusPolicy() != Qt::NoFocus) setFocus(Qt::OtherFocusReason);
}

// The inverse of MousePointAt. With the buffer origin at y 2000 and the view origin at y 2600,
// zone point y 700 lies at y 100 in the viewer.
QPoint TTORVAViewor::ViewerToScreen(QPoint zonePoint) const {
  return mapToGlobal(zonePoint + bufferOrigin_ - viewOrigin_);
}

// ---- Auto-reading ---------------------------------------------------------------------------------

void TTORVAViewor::SetAutoScroll(bool on) {
  // The lead is the height of the parent, or of the viewer when it has none, and 0 when
  // auto-reading is off. It is only noted here; this method does not lay out again.
  autoReadLead_ = on ? (parentWidget() ? parentWidget()->height() : height()) : 0;
  autoScroll_ = on;
  if (on)
    timer_->start();
  else
    timer_->stop();
}

// Reverses SetScrollStep: step 3 is stored as an interval of 200, which reads back as 5 - 2 = 3.
int TTORVAViewor::ScrollStep() const { return 5 - timer_->interval() / 100; }

// A higher step means a shorter interval. Step 5 gives 0, and so does any larger one, which
// therefore reads back as 5.
void TTORVAViewor::SetScrollStep(int step) { timer_->setInterval(std::max(500 - 100 * step, 0)); }

void TTORVAViewor::PauseAutoScroll() { timer_->stop(); }

// The timer restarts only while auto-reading is switched on, so a pause and resume around a
// handler cannot start it by accident.
void TTORVAViewor::ResumeAutoScroll() {
  if (autoScroll_) timer_->start();
}

bool TTORVAViewor::AutoReadRunning() const { return timer_->isActive(); }

int TTORVAViewor::AutoReadInterval() const { return timer_->interval(); }

void TTORVAViewor::AutoReadTick() {
  // Speed grows twice over with the step, by shorter intervals and longer moves: step 3 advances
  // 26 pixels a tick. At the end the host is asked for the next item with the timer left alone;
  // without a host handler the timer stops.
  if (vertBar_->value() < vertBar_->maximum()) {
    MoveBar(vertBar_, vertBar_->value() + 2 * ScrollStep() + 20);
  } else if (OnNextArticle) {
    OnNextArticle(*this);
  } else {
    timer_->stop();
  }
}

// ---- Hot zones ------------------------------------------------------------------------------------

QPoint TTORVAViewor::MousePointAt(int x, int y) const { return QPoint(x, y) + viewOrigin_ - bufferOrigin_; }

// Without one of these handlers HandleMouseMove treats every point as lying outside the zones.
bool TTORVAViewor::ZoneEventsAssigned() const {
  return OnFocusDblClick || OnFocusPopup || OnFocusMouseEnter || OnFocusMouseMove;
}

// The frames of a page image's article areas: the areas lead the zone list.
bool TTORVAViewor::IsPageArea(int zone) const {
  // The bounds are checked because a render may have replaced the zone list since the number was
  // taken.
  return kind_ == asFormat && zone >= 0 && zone < static_cast<int>(zones_.size()) &&
         zones_[static_cast<size_t>(zone)].Kind == kPageAreaZone;
}

// Drawn twice, the not-xor frame gives the buffer back as it was.
void TTORVAViewor::FrameZone(int zone) {
  if (!IsPageArea(zone)) return;
  const TFocus& area = zones_[static_cast<size_t>(zone)];
  {
    // The inner block ends the canvas's life before the repaint is requested.
    TImageCanvas canvas(buffer_);
    canvas.SetPenMode(TPenMode::NotXor);
    canvas.SetPenWidth(1);
    canvas.SetPenColor(ColorFromBGR(SystemParam.MatchBackColor));
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.Rectangle(area.Left, area.Top, area.Right, area.Bottom);
  }
  Paint();
}

// Compares the zone under the mouse with hovered_ and acts on the change. hovered_ is updated
// last, so handlers that ask HoveredZone still get the earlier zone.
void TTORVAViewor::HandleMouseMove(int x, int y) {
  setToolTip(QString());
  mouse_ = MousePointAt(x, y);
  const int zone = ZoneEventsAssigned() ? FocusAt(zones_, mouse_.x(), mouse_.y()) : -1;
  const int before = hovered_;
  if (zone < 0) {
    setCursor(Qt::ArrowCursor);
    if (before >= 0) {
      if (OnFocusMouseout) OnFocusMouseout(*this, before);
      FrameZone(before);
    }
    hovered_ = -1;
    return;
  }
  setCursor(Qt::PointingHandCursor);
  if (before < 0) {
    if (OnFocusMouseEnter) OnFocusMouseEnter(*this, zone);
    FrameZone(zone);
  } else if (before != zone) {
    // Straight from one area into the next: the frame moves with the mouse.
    FrameZone(before);
    FrameZone(zone);
  }
  // The move that enters a zone does not count as a move within it; this event starts with the
  // next one.
  if (zone == before && OnFocusMouseMove) OnFocusMouseMove(*this, zone, mouse_.x(), mouse_.y());
  hovered_ = zone;
}

// The timer is paused so that auto-reading does not scroll while the handler runs. On success the
// caller must resume it; on an exception it is resumed here, because the caller's remaining lines
// are skipped.
void TTORVAViewor::RunZoneHandler(const std::function<void()>& handler) {
  PauseAutoScroll();
  setCursor(Qt::WaitCursor);
  try {
    handler();
  } catch (...) {
    setCursor(Qt::ArrowCursor);
    ResumeAutoScroll();
    throw;
  }
  setCursor(Qt::ArrowCursor);
}

void TTORVAViewor::ActivateFocus() {
  if (hovered_ < 0 || hovered_ >= static_cast<int>(zones_.size()) || !OnFocusDblClick) return;
  const int zone = hovered_;
  RunZoneHandler([&] { OnFocusDblClick(*this, zone); });
  // The handler may have shown something else, so the old number is dropped and the next move over
  // a zone counts as entering it.
  hovered_ = -1;
  ResumeAutoScroll();
  SetFocusQuietly();
}

void TTORVAViewor::PopupFocus(QPoint globalPosition) {
  if (hovered_ >= 0 && hovered_ < static_cast<int>(zones_.size()) && OnFocusPopup) {
    const int zone = hovered_;
    // The handler gets the mouse in buffer coordinates, like the zones, whereas the menu below
    // needs the global position.
    RunZoneHandler([&] { OnFocusPopup(*this, zone, mouse_.x(), mouse_.y()); });
    ResumeAutoScroll();
    SetFocusQuietly();
  } else if (PopupMenu) {
    PopupMenu->popup(globalPosition);
  }
}

bool TTORVAViewor::eventFilter(QObject* watched, QEvent* event) {
  // Over a bar the mouse is no longer over the content, so a later click must not find the old
  // zone. The event itself goes on to the bar.
  if ((watched == vertBar_ || watched == horzBar_) && event->type() == QEvent::Enter) {
    hovered_ = -1;
    setCursor(Qt::ArrowCursor);
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Dragging -------------------------------------------------------------------------------------

void TTORVAViewor::HandleStartDrag(int x, int y) {
  mouse_ = MousePointAt(x, y);
  // Adding the buffer origin turns the buffer point into a document point. Both corners start
  // there, so the selection is empty until the mouse is dragged.
  const QPoint at = mouse_ + bufferOrigin_;
  selection_ = {at.x(), at.y(), at.x(), at.y()};
  dragging_ = true;
}

void TTORVAViewor::HandleDragOver(int x, int y) {
  if (!SystemParam.TextSelectMode) {
    // The grabbed document point stays under the mouse.
    if (!horzBar_->isHidden()) MoveBar(horzBar_, horzBar_->value() + bufferOrigin_.x() + mouse_.x() - x - viewOrigin_.x());
    // The grabbed document point minus the mouse position is the wanted view origin; the bar moves
    // by its difference from the present one. Grabbed at 2700 with the view at 2600, a drag from y
    // 100 to y 80 moves the bar by 20.
    if (!vertBar_->isHidden()) MoveBar(vertBar_, vertBar_->value() + bufferOrigin_.y() + mouse_.y() - y - viewOrigin_.y());
    mouse_ = MousePointAt(x, y);
    return;
  }
  // Selecting: near an edge the content scrolls by one small change per move.
  if (!vertBar_->isHidden()) {
    // With a margin of 15, a mouse at y 10 scrolls back and one in the last 15 pixels scrolls
    // ahead.
    if (y < VertMargin && vertBar_->value() > 1)
      MoveBar(vertBar_, vertBar_->value() - vertBar_->singleStep());
    else if (y > height() - VertMargin && vertBar_->value() < vertBar_->maximum())
      MoveBar(vertBar_, vertBar_->value() + vertBar_->singleStep());
  }
  if (!horzBar_->isHidden()) {
    if (x < HorzMargin && horzBar_->value() > 0)
      MoveBar(horzBar_, horzBar_->value() - horzBar_->singleStep());
    else if (x > width() - HorzMargin && horzBar_->value() < horzBar_->maximum())
      MoveBar(horzBar_, horzBar_->value() + horzBar_->singleStep());
  }
  // Taken after the scrolling, since that may have moved both origins.
  mouse_ = MousePointAt(x, y);
  const QPoint at = mouse_ + bufferOrigin_;
  // Corner 1 stays where the drag began and corner 2 follows the mouse, so corner 2 may lie above
  // or left of it.
  if (at == QPoint(selection_.X1, selection_.Y1)) return;
  selection_.X2 = at.x();
  selection_.Y2 = at.y();
  UpdateView(4);
}

// ---- Wheel and keys -------------------------------------------------------------------------------

void TTORVAViewor::HandleMouseWheel(int delta, Qt::KeyboardModifiers shift) {
  const int d = delta / 4;  // a notch of 120 moves 30 pixels
  const bool anyShift = AnyShift(shift);
  // A modifier key, or a hidden vertical bar, turns the wheel to the horizontal bar.
  if (!horzBar_->isHidden() && (anyShift || vertBar_->isHidden())) {
    MoveBar(horzBar_, horzBar_->value() - d);
    // The mouse rests while the content slides beneath it, so its buffer point is shifted along.
    mouse_.rx() -= d;
  } else if (!anyShift && !vertBar_->isHidden()) {
    MoveBar(vertBar_, vertBar_->value() - d);
    mouse_.ry() -= d;
  }
}

void TTORVAViewor::HandleKeyDown(int& key, Qt::KeyboardModifiers shift) {
  // The host goes first and may replace the key or set it to 0.
  if (OnKeyDown) OnKeyDown(*this, key, shift);
  if (key == 0 || AnyShift(shift)) return;
  // Digits scroll only when they come from the keypad; those of the main row fall through to the
  // final return.
  const bool keypad = shift & Qt::KeypadModifier;
  QScrollBar* bar = vertBar_;
  int target = 0;
  const int position = vertBar_->value();
  if (key == Qt::Key_PageUp || (keypad && key == Qt::Key_9)) {
    target = position > vertBar_->pageStep() ? position - vertBar_->pageStep() : 0;
  } else if (key == Qt::Key_PageDown || (keypad && key == Qt::Key_3)) {
    target = position + vertBar_->pageStep();
  } else if (key == Qt::Key_End || (keypad && key == Qt::Key_1)) {
    target = vertBar_->maximum();
  } else if (key == Qt::Key_Home || (keypad && key == Qt::Key_7)) {
    target = 0;
  } else if (keypad && key == Qt::Key_2) {
    target = position + vertBar_->singleStep();
  } else if (keypad && key == Qt::Key_8) {
    target = position - vertBar_->singleStep();
  } else if (keypad && (key == Qt::Key_4 || key == Qt::Key_6)) {
    bar = horzBar_;
    target = horzBar_->value() + (key == Qt::Key_4 ? -1 : 1) * horzBar_->singleStep();
  } else {
    // The arrow keys end here too and act on release, in HandleKeyUp.
    return;
  }
  if (!bar->isHidden()) MoveBar(bar, target);
  // Zero tells keyPressEvent that the key is used up, even when the bar is hidden and nothing
  // moved.
  key = 0;
}

void TTORVAViewor::HandleKeyUp(int& key, Qt::KeyboardModifiers shift) {
  if (OnKeyUp) OnKeyUp(*this, key, shift);
  if (key == 0 || AnyShift(shift)) return;
  QScrollBar* bar = key == Qt::Key_Left || key == Qt::Key_Right ? horzBar_ : vertBar_;
  int sign = 0;
  if (key == Qt::Key_Up || key == Qt::Key_Left)
    sign = -1;
  else if (key == Qt::Key_Down || key == Qt::Key_Right)
    sign = 1;
  else
    return;
  if (!bar->isHidden()) MoveBar(bar, bar->value() + sign * bar->singleStep());
  key = 0;
}

// ---- Qt events ------------------------------------------------------------------------------------

void TTORVAViewor::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    ReportingFaults([&] { PopupFocus(event->globalPosition().toPoint()); });
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  SetFocusQuietly();
  WholeItemSelected = false;
  // All zero means nothing is selected, which spares a plain click the render.
  if (selection_.X1 > 0 || selection_.Y1 > 0 || selection_.X2 > 0 || selection_.Y2 > 0) {
    selection_ = {};
    UpdateView(4);
  }
  // In single-click mode the press opens the zone and returns before a drag can start.
  if (hovered_ >= 0 && hovered_ < static_cast<int>(zones_.size()) && SystemParam.OpenLinkStyle == 1 &&
      OnFocusDblClick) {
    ReportingFaults([&] { ActivateFocus(); });
    return;
  }
  HandleStartDrag(at.x(), at.y());
}

void TTORVAViewor::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  ReportingFaults([&] { ActivateFocus(); });
}

void TTORVAViewor::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  ReportingFaults([&] {
    // The button is tested as well, so a drag whose release was not received ends at the next
    // move.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
      HandleDragOver(at.x(), at.y());
    else
      HandleMouseMove(at.x(), at.y());
  });
}

void TTORVAViewor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

void TTORVAViewor::wheelEvent(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  // The horizontal angle counts only when there is no vertical one.
  HandleMouseWheel(angle.y() != 0 ? angle.y() : angle.x(), event->modifiers());
  event->accept();
}

void TTORVAViewor::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  ReportingFaults([&] { HandleKeyDown(key, event->modifiers()); });
  if (key != 0) QWidget::keyPressEvent(event);
}

void TTORVAViewor::keyReleaseEvent(QKeyEvent* event) {
  // A held arrow acts once, when it is let go.
  if (event->isAutoRepeat()) return;
  int key = event->key();
  ReportingFaults([&] { HandleKeyUp(key, event->modifiers()); });
  if (key != 0) QWidget::keyReleaseEvent(event);
}
