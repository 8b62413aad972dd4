#pragma once
// The page index beside the reader: the page image that the item being read lies on, captioned
// with its date, page and page name, the items of the listed kind on that page (the one being read
// unlinked), and links to the pages before and after it among the listed node's page images.

#include "foundation/StructureRecords.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;
class TTORVAViewor;

class TPageIndex : public QObject {
  Q_OBJECT

 public:
  // What the index asks of the window.
  struct THooks {
    // Whether the index is wanted at all (switched on in the window menu).
    std::function<bool()> Wanted;
    // A viewer filling a panel, with the settings' margins; its popup is the page's articles menu.
    std::function<TTORVAViewor*(QWidget* panel)> CreateViewer;
    // The articles of the page shown, for the window's articles menu.
    std::function<void(const TIntegerList& articles)> ArticlesOnPage;
    // The listed kind, the item its page reads, and the listed node's items (none without a node).
    std::function<TArticleState()> ListedKind;
    std::function<int32_t(TArticleState kind)> ReadingItem;
    std::function<const TItemIndexList*()> NodeItems;
    // Opens an item of a kind in its reader page.
    std::function<void(TArticleState kind, int32_t group, int32_t item)> OpenItem;
  };

  // Builds the panel, hidden, in owner.
  explicit TPageIndex(QWidget* owner);

  THooks Hooks;
  QWidget* pnlFormatIndex;
  TTORVAViewor* PageIndexViewer = nullptr;
  // The index's content and the page it shows (group and page-image number).
  TSectionList PageIndexBody;
  int32_t PageIndexGroup = 0;
  int32_t PageIndexItem = -1;

  // The index of the item a viewer shows; with no viewer, or an item on no page, it is hidden.
  void BuildPageIndex(TTORVAViewor* viewer);
  // Shown again, in the script now used.
  void Redraw();
  void PageIndexFocusDblClick(TTORVAViewor& viewer, int zone);

 private:
  TTORVAViewor* Viewer();
  // Kept while the viewer paints at the window's own size.
  float KeptPageIndexScale = 1.0f;
};
