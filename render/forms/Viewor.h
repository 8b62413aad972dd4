#pragma once
// TTORVAViewor: the control in which the reader reads every item, an article, picture, table,
// advert or page image of a data group (ShowItem), or content the caller made itself, such as a
// note or a help topic (ShowSections). It lays the item out with the renderer (summary block, then
// prologue, body and epilogue, then an optional table of the previous and next item), paints it
// into a back buffer six screens tall and copies the visible window of that buffer to the screen;
// scrolling re-renders only when the window leaves the buffer.
//
// Coordinates. Document: the laid-out item, its top-left corner at (0, 0), the auto-reading band
// included. Buffer: the back buffer's pixels; the buffer's top-left corner lies at the buffer
// origin of the document. The hot zones of the last render pass and the mouse point are in buffer
// coordinates; the selection is kept in document coordinates, so that it stays on its text when
// scrolling moves the buffer.
//
// Line tables without units are painted by the renderer's text document and page regions by QtPdf,
// into the buffer like everything else: the viewer makes no browser control.

#include "foundation/StructureRecords.h"
#include "render/DrawText.h"
#include "render/Focus.h"
#include "render/SectionItems.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QMenu;
class QScrollBar;
class QTimer;
struct TShownItem;
struct TSearchList;
struct TIndexTreeNode;

// An item of a data group: the group's id and the item number (-1: none).
struct TItemRef {
  int32_t GroupId = 0;
  int32_t ItemNumber = -1;
  bool operator==(const TItemRef&) const = default;
};

// A reference that names an item.
inline bool ValidItemRef(const TItemRef* ref) { return ref && ref->ItemNumber >= 0; }

// Before a display, over the prologue, body and epilogue and every caption in them: a page region
// whose file type the system has no program for is reported in a box and shown by its text.
// Tables stored as HTML need nothing here; the renderer lays their pages out itself.
void PrepareEmbeddedPages(TSectionList& list);

class TTORVAViewor : public QWidget {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(TTORVAViewor& sender)>;
  using TFocusNotifyEvent = std::function<void(TTORVAViewor& sender, int zone)>;
  using TFocusMouseEvent = std::function<void(TTORVAViewor& sender, int zone, int x, int y)>;
  using TBeforeDisplayEvent = std::function<void(TTORVAViewor& sender, bool& canDisplay)>;
  using TLocalHostRequestEvent = std::function<void(TTORVAViewor& sender, std::string& baseAddress)>;
  // key: a Qt key code, set to 0 to stop the viewer's own handling.
  using TKeyEvent = std::function<void(TTORVAViewor& sender, int& key, Qt::KeyboardModifiers shift)>;

  explicit TTORVAViewor(QWidget* parent = nullptr);
  ~TTORVAViewor() override;

  // ---- Display ----
  // Shows item `item` of the kind with the table of its neighbours (either may be null) and the
  // hits of the search (borrowed; null: none). BeforeDisplay may veto it; once past the veto
  // AfterDisplay is raised at the end, also when a step throws (the exception then goes on).
  void ShowItem(TArticleState kind, const TItemRef& item, const TItemRef* previous, const TItemRef* next,
                int hitCount, TSearchList* search);
  // Reads item `item` of the kind with its summary values into the viewer, without laying it out,
  // painting it or raising an event: for an item that another control shows (a page as a PDF).
  void LoadItem(TArticleState kind, const TItemRef& item, TSearchList* search);
  // Shows content of the caller's as the body, with summary values when given. The body stays the
  // caller's: it must live until the viewer shows something else. No veto, no AfterDisplay.
  void ShowSections(TSectionList& body, const TGaiYaoSections* values, const TItemRef* previous,
                    const TItemRef* next);
  // 0 full update, 1 layout only, 2 render only, 3 paint only, 4 clear the selected text, render
  // and paint.
  void UpdateView(uint8_t mode);
  // Lays out and renders again after a zoom or a change of settings, keeping the relative vertical
  // position.
  void Relayout();
  void SetItemKind(TArticleState kind);

  // ---- What is shown ----
  TArticleState ItemKind() const { return kind_; }
  const TItemRef& GetItemRef() const { return ref_; }
  const TFocusList& GetFocusList() const { return zones_; }
  const TIntegerList& GetMatchPositions() const { return matchPositions_; }
  const TGaiYaoSections& GetSummarySections() const;
  TContentLists GetContentSections();
  const TSectionItem& ExtraItem() const { return extra_; }
  const TArticleIndex* GetArticleIndex() const;
  const TPictureIndex* GetPictureIndex() const;
  const TTableIndex* GetTableIndex() const;
  const TAdvertIndex* GetAdvertIndex() const;
  const TFormatIndex* GetFormatIndex() const;
  TIndexTreeNode* Catalogue() const;
  int HitCount() const { return hitCount_; }
  // A search is being freed: the viewer stops marking its hits when it lays the item out again.
  void ForgetSearch(const TSearchList* search) {
    if (search_ == search) search_ = nullptr;
  }
  bool LaidOut() const { return laidOut_; }

  // ---- Buffer and geometry ----
  const QImage& Buffer() const { return buffer_; }
  QPoint ContentExtent() const { return extent_; }
  QPoint BufferOrigin() const { return bufferOrigin_; }
  QPoint ViewOrigin() const { return viewOrigin_; }
  int VisibleWidth() const { return visibleWidth_; }
  int VisibleHeight() const { return visibleHeight_; }
  int LeadBand() const { return leadBand_; }
  QScrollBar* VertScrollBar() const { return vertBar_; }
  QScrollBar* HorzScrollBar() const { return horzBar_; }
  int HoveredZone() const { return hovered_; }
  QPoint MousePoint() const { return mouse_; }
  // A point of the zones (buffer coordinates) on the screen: hosts place hints and windows next to
  // a hot zone by it.
  QPoint ViewerToScreen(QPoint zonePoint) const;

  // ---- Selection ----
  // Document coordinates; all zero: nothing selected.
  const TSelectionRect& SelectionRect() const { return selection_; }
  const std::string& SelectedText() const { return selectedText_; }
  // Document coordinates; the next render marks it and collects its text.
  void SetSelectionRect(const TSelectionRect& rect) { selection_ = rect; }
  bool WholeItemSelected = false;

  // ---- Scrolling and auto-reading ----
  int ScrollPosition() const;
  void SetScrollPosition(int position);  // ignored while the vertical bar is hidden
  int RelativePosition() const;
  void SetRelativePosition(int position);
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool on);
  int ScrollStep() const;
  void SetScrollStep(int step);
  void PauseAutoScroll();
  void ResumeAutoScroll();
  bool AutoReadRunning() const;
  int AutoReadInterval() const;

  // ---- Zones ----
  // Double click, or single click by the settings: the hovered zone goes to OnFocusDblClick. A
  // handler that throws still gets the cursor and the auto-reading timer back; the exception goes
  // on to the caller.
  void ActivateFocus();
  // Right click on a zone: OnFocusPopup; elsewhere the pop-up menu.
  void PopupFocus(QPoint globalPosition);

  int HorzMargin = 15;
  int VertMargin = 15;
  QMenu* PopupMenu = nullptr;

  // ---- Events ----
  TKeyEvent OnKeyUp, OnKeyDown;
  TNotifyEvent AfterDisplay, OnNextArticle, OnBlockChanged, AfterPaintContent, BeforePaintContent;
  TBeforeDisplayEvent BeforeDisplay;
  TFocusMouseEvent OnFocusPopup, OnFocusMouseMove;
  TFocusNotifyEvent OnFocusMouseout, OnFocusDblClick, OnFocusMouseEnter;
  TLocalHostRequestEvent OnLocalHostRequest;  // held for the host; the viewer never raises it

  // The handlers of the mouse, the wheel and the keys, in the viewer's own coordinates.
  void HandleMouseMove(int x, int y);
  void HandleStartDrag(int x, int y);
  void HandleDragOver(int x, int y);
  void HandleMouseWheel(int delta, Qt::KeyboardModifiers shift);
  void HandleKeyDown(int& key, Qt::KeyboardModifiers shift);
  void HandleKeyUp(int& key, Qt::KeyboardModifiers shift);
  void AutoReadTick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void VertScrollChange(int position);
  void HorzScrollChange(int position);
  void SetFocusQuietly();

  // Display.
  bool ShowsGroupItem() const { return ref_.ItemNumber >= 0; }
  void BuildPrevNextTable(const TItemRef* previous, const TItemRef* next);
  void StartDisplay();

  // Passes.
  void LayoutContent();
  void MeasureAt(TDrawContext& context, int width);
  void RenderContent();
  void DrawBackground(TCanvas& canvas);
  void KeepViewInBuffer();
  TSelectionRect BufferSelection() const;
  void MakeGroupCurrent() const;
  void PreparePass(TDrawContext& context) const;
  void Paint() { update(); }

  // Mouse.
  QPoint MousePointAt(int x, int y) const;
  bool ZoneEventsAssigned() const;
  bool IsPageArea(int zone) const;
  void FrameZone(int zone);
  void RunZoneHandler(const std::function<void()>& handler);
  void MoveBar(QScrollBar* bar, int position);

  TArticleState kind_ = asArticle;
  TItemRef ref_;
  TSectionItem extra_;
  TSearchList* search_ = nullptr;
  std::unique_ptr<TShownItem> item_;
  TSectionList* sharedBody_ = nullptr;
  int hitCount_ = 0;
  bool laidOut_ = false;
  int autoReadLead_ = 0;
  int leadBand_ = 0;
  QPoint mouse_;
  QPoint extent_;
  QPoint bufferOrigin_;
  QPoint viewOrigin_;
  int visibleWidth_ = 0;
  int visibleHeight_ = 0;
  QImage buffer_;
  int hovered_ = -1;
  TFocusList zones_;
  TIntegerList matchPositions_;
  TSelectionRect selection_;
  std::string selectedText_;
  bool autoScroll_ = false;
  bool dragging_ = false;
  TDrawErrorHook errorHook_;
  QTimer* timer_ = nullptr;
  QScrollBar* vertBar_ = nullptr;
  QScrollBar* horzBar_ = nullptr;
};
