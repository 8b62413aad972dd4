#pragma once
// The reader pages: the viewer of each item kind and what opening an item does (its related items
// become the current items of the other kinds), the hot zones of the viewers and the windows they
// open, links between items, the text and element scales, selection and copying, going to hits,
// auto-reading and the reader tabs. The pages, their tool panels and the commands are the window's
// controls; the page images (PageImages) show the last kind.

#include "foundation/StructureRecords.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QImage;
class QWidget;
class TfrmMain;
class TTORVAViewor;
struct TItemRef;

class TReaderPages : public QObject {
  Q_OBJECT

 public:
  explicit TReaderPages(TfrmMain& window);

  // The display routines of the kinds, the element and text commands, the reader tabs.
  void ConnectReaderPages();

  // ---- Viewers and display ----
  // The kind's viewer, made in the kind's host panel on first use.
  TTORVAViewor* KindViewer(int kind);
  // The viewer of the kind of the date trees shown (none before it has one).
  TTORVAViewor* CurrentViewer();
  // A viewer filling a panel, with the settings' margins.
  TTORVAViewor* CreatePanelViewer(QWidget* panel);
  // The list page's viewer of a search's description, made on first use.
  TTORVAViewor* DescriptionViewer();
  // A search's description shown above its list: the listed node has one.
  bool NodeDescribed() const;
  // What the viewers show, drawn again (in the script now used).
  void RedrawViewers();
  // Opens an item in its reader page: the kind view takes it and the kind's display routine runs.
  // The list opens its rows through it.
  void OpenKindItem(TArticleState kind, int32_t groupId, int32_t itemNo, int32_t hitCount);
  void ShowArticleItem();
  void ShowPictureItem();
  void ShowTableItem();
  void ShowAdvertItem();
  // The kind's current item in its viewer, between the rows before and after it in the list.
  TTORVAViewor* ShowInViewer(TArticleState kind);
  // The kind's browse item disabled, its page shown and current.
  void MakeKindPageCurrent(TArticleState kind);
  // How every display begins and ends: the index column lists the kind displayed, and the status
  // line names the item displayed.
  void ListShownKind(TArticleState kind);
  void ShowDisplayedStatus(TArticleState kind);
  // The related items of the shown item, in the order the shown kind hands them on.
  void TakeRelatedItems(TArticleState kind);
  // Each related kind takes the first of its linked items unless it already shows one of them; its
  // page is shown while it has an item.
  void LinkRelatedItem(TArticleState source, TArticleState kind, const TIntegerList& items);
  // The hits a search-result node holds for an item of its kind; 0 for any other.
  int32_t NodeHitCount(TArticleState kind, int32_t groupId, int32_t item) const;
  // The search whose hits the kind's viewer marks: the node's for articles, else the one shown.
  TSearchList* DisplaySearch(TArticleState kind) const;
  // The key of the item shown by a viewer (empty when it shows none).
  std::string ViewerItemKey(TTORVAViewor& viewer);
  // The rows before and after an item in the list, filled by the list when it is there; without it
  // the viewer shows no previous/next table.
  std::function<void(TArticleState kind, TItemRef& previous, TItemRef& next)> FindItemSteps;
  int32_t CurrentArticle = -1;
  std::string ItemKey;

  // ---- After display, links and the hot zones ----
  void ViewerAfterDisplay(TTORVAViewor& viewer);
  void ViewerBlockChanged(TTORVAViewor& viewer);
  void ViewerNextArticle(TTORVAViewor& viewer);
  void ViewerFocusDblClick(TTORVAViewor& viewer, int zone);
  void ViewerFocusMouseEnter(TTORVAViewor& viewer, int zone);
  void ViewerFocusMouseMove(TTORVAViewor& viewer, int zone, int x, int y);
  void ViewerFocusMouseout();
  void OpenZoneElement(int32_t number);
  void FollowArticleLink(uint8_t linkType, uint8_t linkKind, int32_t number, const std::string& text);
  void OpenLinkedItem(TArticleState kind);
  // Opens the item a link path names (an article number, or an item key) in the group; false, with
  // the message, when the group has no such item: the kind's current item stays.
  bool OpenItemByPath(const std::string& path, TArticleState kind, int32_t groupId);
  void GoToAnchorPath(TArticleState kind, const std::string& path);
  // Windows the hot zones open. The picture viewer is the real one unless a test replaces it; the
  // note viewer and the link-folder HTML window are installed by the units that build them.
  std::function<void(int mode, const QImage& picture, const std::vector<uint8_t>& table,
                     const std::string& title, const TGaiYaoSections* values)>
      OnShowPictureViewer;
  std::function<void(const std::string& target, int32_t number)> OnShowNoteViewer;
  std::function<void(const std::string& folder, const std::string& text)> OnShowHtmlWindow;
  QWidget* Magnifier = nullptr;  // the magnifier while the mouse is over a magnifiable zone

  // ---- Text and element scales, selection, hits, auto-reading ----
  void ShowTextScale();
  void btnZoomInClick();
  void btnZoomOutClick();
  void miActualSizeClick();
  void edtShowScaleDblClick();
  // The element scales: 0 pictures, 1 ruled tables, 2 unruled tables; command 0 enlarge, 1 shrink,
  // 2 fixed width, 3 actual size.
  void ElementScaleClick(int element, int command);
  void pmiTransparentClick();
  void miFormatSectionClick();
  void ShowFormatSectionChecks();
  void btnTextSelectClick();
  void btnViewerMoveClick();
  void miSelectAllClick();
  void miBlockCopyClick();
  void miGotoMatchClick(int tag);
  void miAutoScrollClick(QAction* item);
  void miStopScrollClick();
  void btnAutoScrollClick();
  void tkbAutoScrollChange();
  std::array<QAction*, 2> SpeedItem{};

  // ---- The reader tabs: the page of a kind shown, and leaving and changing the page ----
  void tsKindShow(TArticleState kind);
  bool pcViewerChanging(int from, int to);
  void pcViewerChange();
  // A page that a viewer shows: an item kind's, or the page images' in the JPG view.
  bool ViewerPageShown() const;
  // A kind's page opened with no item taken (from the front page, say) takes the first item of
  // the list, when the list is of that kind, rather than stay blank.
  void TakeFirstListedItem(TArticleState kind);

 private:
  TfrmMain& Window;
  void ConnectElementCommands();
  void ShowKindItem(TArticleState kind);
  void AddItemHistoryEntry(TTORVAViewor& viewer);
  TTORVAViewor* descriptionViewer_ = nullptr;
  int pageBeforeChange_ = 0;
  bool displaying_ = false;  // a display routine is making its page current
};
