#pragma once
// The search page of the index column: the condition panel built from the summary items that the
// panel's kind can search, its pickers, the search it builds and runs, the stored searches in the
// result tree with the scope list of "二次检索：", and the other ways into a search (the search
// dialog, the reader's context menu, the statistics). The window hands it what it needs of the
// rest through a few hooks.

#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TFinishedSearch;
class TTORVAViewor;

class TSearchPanel : public QObject {
  Q_OBJECT

 public:
  // What the panel asks of the window.
  struct THooks {
    // The viewer of the current kind (none before it has one), and the kind of the reader page
    // shown (-1 on the list's page).
    std::function<TTORVAViewor*()> CurrentViewer;
    std::function<int()> ReaderPageKind;
    std::function<void()> StopAutoScroll;
    // The search page is shown; a result node that already is current is opened again.
    std::function<void()> ShowSearchPage;
    std::function<void(QTreeWidgetItem* node)> ResultNodeChanged;
    // The outcome of a search for the front page: 1 a result is shown, -1 none.
    std::function<void(int outcome)> SetOutcome;
    // The result tree is about to be rebuilt; after it, it holds no stored search any more.
    std::function<void()> ResultTreeRebuilding;
    std::function<void()> ResultTreeEmptied;
    // Whether stored searches exist (their commands follow), and what the index column must widen.
    std::function<void(bool any)> StoredSearchesChanged;
    std::function<void(int change)> WidenColumn;
    // The node listed and its kind, for the statistics.
    std::function<const TIndexTreeNode*()> ListedNode;
    std::function<TArticleState()> ListedKind;
  };

  // Builds the search page (tsSearch) with its panel and result tree; the menus belong to owner.
  explicit TSearchPanel(QWidget* owner);

  THooks Hooks;

  QWidget* tsSearch;
  QSplitter* spSearch;
  QScrollArea* pnlSearchCtrls;
  QComboBox* cbSearchScope;
  QCheckBox* ckSearchScope;
  QPushButton *btnStartSearch, *btnNoteHelp, *btnReset;
  // The related-word switch in force for every search, shown and set where the user searches.
  QCheckBox* ckUseRelated = nullptr;
  QTreeWidget* tvSearch;
  QLabel* lblGaiYaoItem = nullptr;
  // The reader's context-menu items that search for the selection; the window adds them to its menu.
  QMenu* miConditions = nullptr;
  QAction* miRapidSearch = nullptr;
  // The condition rows in build order.
  std::vector<QWidget*> ConditionRows;

  // The kind the panel searches, and its rows built for a kind.
  TArticleState PanelKind() const;
  void BuildConditionPanel(TArticleState kind);
  // The rows and the scope list follow the panel's width; the buttons are centred in a width.
  void spLeftIndexMoved();
  void PlaceButtons(int width);
  // The stored searches in the result tree and the scope list, when the window is made.
  void FillSearchScope();
  // The used words of each row and the scope list.
  void FillSearchCombos();
  void RebuildResultTree();

  void btnStartSearchClick();
  void btnResetClick();
  void miSaveResultClick();
  void miReadResultClick();
  void miSearchClick(int kind);
  void btnSearchClick();
  void miConditionsClick(int item);
  void miRapidSearchClick();
  void miStatisticsClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildPage(QWidget* owner);
  void btnTreeItemClick(QPushButton* button);
  void btnNumItemClick(QPushButton* button);
  void btnListItemClick(QPushButton* button);
  void btnDateItemClick(QPushButton* button);
  void cbDateDblClick(QComboBox* combo);
  void cbConditionDblClick(QComboBox* combo);
  // Enter searches, Ctrl+C inserts a self-made character; true when the key was taken.
  bool schControlKeyDown(QWidget* control, int key, Qt::KeyboardModifiers modifiers);
  void RunSearch(std::unique_ptr<TSearchList> query, QTreeWidgetItem* scope, bool nothingFilled);
  void SearchDone(TFinishedSearch& search);

  // A press on a date combo opens its list only when no second click follows within the double-click
  // time: the list would otherwise take the second click, and a double click would never reach the
  // calendar.
  QTimer* datePopupTimer_ = nullptr;
  QPointer<QComboBox> datePopupCombo_;

  // What the widest condition button added to the index column's width; applied once, so that
  // building the panel again never widens the column further.
  int ConditionButtonExtra = 0;
};
