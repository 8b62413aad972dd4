/*
 * Connects the window's menu items and callbacks to the library dialogs and afterwards refreshes
 * the views that a change affects. The changed categories travel as a bit set from the history
 * manager through OnLibraryChanged to RebuildLibraryViews, and the result editor uses the same way
 * with a single bit. InstallLibraryCommands needs the window's index column, reader and menu items
 * to exist already. Most handlers hold the window by a guarded pointer, as a dialog or a global
 * callback may outlast it.
 */
#include "app/LibraryCommands.h"

#include "app/ArticleNotes.h"
#include "app/FloatingAdverts.h"
#include "app/HtmlWindow.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/LibraryManager.h"
#include "app/ListEditors.h"
#include "app/ListPage.h"
#include "app/ReaderPages.h"
#include "app/SearchPanel.h"
#include "app/UnitMain.h"
#include "app/WordPairs.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/MsgDlg.h"
#include "platform/GbkText.h"

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

// The window's showing opens the floating adverts, its hiding closes them.
class TAdvertsFollowWindow : public QObject {
 public:
  explicit TAdvertsFollowWindow(TfrmMain& window) : QObject(&window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Spontaneous events come from the window system, as when the window is minimised or restored;
    // they neither open nor close the adverts.
    if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) {
      // After the window's own showing, which hides the adverts' menu item.
      QTimer::singleShot(0, this, [this] { window_.miPopupAdvert->setVisible(ShowFloatingAdverts() > 0); });
    } else if (watched == &window_ && event->type() == QEvent::Hide && !event->spontaneous()) {
      CloseFloatingAdverts();
    }
    // The event is passed on, so the window still handles its own showing and hiding.
    return QObject::eventFilter(watched, event);
  }

 private:
  TfrmMain& window_;
};

// Shows the note count of the item in the list and the viewer after a note was added.
void ShowNewNote(TfrmMain& window, TArticleState kind) {
  if (window.Index->CurrentIndexNode) window.ListPage->BuildList(-1);
  TKindView* view = window.KindView(kind);
  // The item is shown again only if its kind's page is the one in front; a page behind it is left
  // as it is.
  if (view && view->ShowItem && window.pcViewer->currentWidget() == view->Page) view->ShowItem();
}

void miAppendNoteClick(TfrmMain& window) {
  const TArticleState kind = window.Index->CurrentKind();
  TKindView* view = window.KindView(kind);
  // A negative item number means that this kind has no item open to attach a note to.
  if (!view || view->ItemNo < 0) return;
  if (AppendArticleNote(kind, view->GroupId, view->ItemNo) == 1) ShowNewNote(window, kind);
}

}  // namespace

void RebuildLibraryViews(TfrmMain& window, unsigned changedSet) {
  // Each category is one bit, 1u << its number, so several changes can be handled in one call.
  if (changedSet & (1u << hcStoredSearches)) window.Search->RebuildResultTree();
  else if (changedSet & (1u << hcSearchWords)) window.Search->FillSearchCombos();
  // Topics and notes appear in the list, which can be built anew only while a node is listed.
  if ((changedSet & ((1u << hcCustomTopics) | (1u << hcArticleNotes))) && window.Index->CurrentIndexNode) window.ListPage->BuildList(-1);
}

void ForgetNotesOfUninstalledGroups() {
  const int dropped = DropNotesOfUninstalledGroups();
  // The user is told only when notes were really dropped.
  if (dropped > 0)
    ShowMessageBox(platform::Gbk("已卸载的数据组的") + std::to_string(dropped) + platform::Gbk("条文章批注已被一并删除。"),
                   mtInformation, mbOK);
}

void InstallLibraryCommands(TfrmMain& window) {
  // The pointer turns null when the window is destroyed, and the handlers test it before use, some
  // of them after their dialog has closed.
  QPointer<TfrmMain> guard(&window);
  window.Index->OnManageHistory = [](uint32_t& clearSet, uint32_t& changedSet, int& category, int& index) {
    THistorySet clear = 0, changed = 0;
    THistoryTarget target;
    const int result = ManageHistory(clear, changed, target);
    clearSet = clear;
    changedSet = changed;
    index = target.Index;
    // The category counts only together with an entry to open; without one it is -1, whatever the
    // dialog left in the target.
    category = target.Index >= 0 ? target.Category : -1;
    return result == 1;
  };
  window.Index->OnEditBookmarks = [](int& index) {
    THistoryTarget target;
    const int result = EditBookmarks(target);
    index = target.Index;
    return result == 1;
  };
  window.Index->OnLibraryChanged = [guard](uint32_t changedSet) {
    if (guard) RebuildLibraryViews(*guard, changedSet);
  };
  // This callback is not a member of the window, so a later installation replaces it. An entry
  // that leads to no tree node here, or a window already gone, gives null.
  HistoryNodeItems = [guard](const TBookMark& entry) -> const TItemIndexList* {
    QTreeWidgetItem* item = guard ? guard->Index->HistoryNode(entry) : nullptr;
    const TIndexTreeNode* node = item ? TreeNodeOfItem(item) : nullptr;
    return node ? node->Items : nullptr;
  };
  window.Reader->OnShowNoteViewer = [](const std::string& title, int32_t number) { ShowNoteViewer(title, number); };
  window.Reader->OnShowHtmlWindow = [](const std::string& folder, const std::string& text) { ShowHtmlWindow(folder, text); };

  QObject::connect(window.miAppendNote, &QAction::triggered, &window, [guard] {
    if (guard) miAppendNoteClick(*guard);
  });
  QObject::connect(window.miEditResult, &QAction::triggered, &window, [guard] {
    THistoryTarget target;
    if (EditSearchResults(target) == 1 && guard) RebuildLibraryViews(*guard, 1u << hcStoredSearches);
  });
  QObject::connect(window.miChinList, &QAction::triggered, &window, [guard] {
    // The shown item is drawn again only in the traditional script, and only when the dialog
    // reports 1.
    if (EditChineseWordList() == 1 && guard && CurrentScript == csTraditional) {
      TKindView* view = guard->KindView(guard->Index->CurrentKind());
      if (view && view->ShowItem && guard->pcViewer->currentWidget() == view->Page) view->ShowItem();
    }
  });
  // The window's own handler has switched the adverts' bit when this runs.
  QObject::connect(window.miPopupAdvert, &QAction::triggered, &window, [guard] {
    // Closing comes first in both cases: unticking needs nothing more, and ticking opens the
    // adverts afresh.
    CloseFloatingAdverts();
    if (guard && guard->miPopupAdvert->isChecked()) ShowFloatingAdverts();
  });
  window.installEventFilter(new TAdvertsFollowWindow(window));
  // The handler takes nothing from the window, whose own part is already destroyed when this
  // signal comes.
  QObject::connect(&window, &QObject::destroyed, [] { CloseFloatingAdverts(); });
}
