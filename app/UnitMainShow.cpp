// Showing the reading window: the brand column on the first showing, the edition's switches on
// every showing, the start row given in Tag; resizing, hiding, closing and destruction.
#include "app/UnitMain.h"
#include "app/ListPage.h"
#include "app/IndexColumn.h"
#include "app/ReaderPages.h"
#include "app/ItemList.h"
#include "app/BrandColumn.h"
#include "app/SearchPanel.h"

#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/StructureSettings.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QWebEngineView>
#include <QWindowStateChangeEvent>

using platform::Gbk;
using platform::ToQString;

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmMain::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  if (!event->spontaneous()) FormHide();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TfrmMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) seSkinFormMinimize();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::StatusTip && watched != this) {
    ShowApplicationHint(static_cast<QStatusTipEvent*>(event)->tip());
  } else if (watched == edtShowScale && event->type() == QEvent::MouseButtonDblClick) {
    Reader->edtShowScaleDblClick();
  } else if (watched == pcViewer && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    PlaceToolPanels();
    if (event->type() == QEvent::Resize) ListPage->LayOutThumbnailGrid();
  } else if (watched == List->sgListView->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    ListPage->sgListViewMouseDown(mouse->button(), mouse->modifiers(), mouse->position().toPoint());
  } else if (watched == List->sgListView->viewport() && event->type() == QEvent::Paint) {
    List->sgListViewTopLeftChanged();
  } else if (watched == edtGotoLine && event->type() == QEvent::KeyPress &&
             (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
              static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)) {
    ListPage->edtGotoLineDblClick();
    return true;
  } else if ((watched == edtGotoLine || watched == lblGotoLine) && event->type() == QEvent::MouseButtonDblClick) {
    ListPage->edtGotoLineDblClick();
  } else if (event->type() == QEvent::MouseButtonPress) {
    if (auto* label = qobject_cast<QLabel*>(watched); label && label->buddy()) {
      // A label's click focuses its box (lblLabelClick).
      label->buddy()->setFocus();
    }
  }
  if ((event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease) &&
      (watched == edtGotoLine || watched == edtGotoPage || watched == edtShowScale)) {
    // Entering or clicking a box selects its whole text (edtTextEnter), once the box has placed its
    // cursor.
    auto* box = static_cast<QLineEdit*>(watched);
    QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::FormShow() {
  // 1. The brand column, once.
  if (FirstShowPending) {
    if (!Brand->CreateBrandControls()) {
      miAdvertColumn->setVisible(false);
      Brand->pnlAdvertColumn->setVisible(false);
    }
    FirstShowPending = false;
    FormResize();
  }
  // 2.
  ApplyEditionFeatures();
  // The floating adverts open with the adverts window; until one opens its item stays hidden.
  miPopupAdvert->setVisible(false);
  miHelp->menuAction()->setVisible(miTopic->isVisible() || miAbout->isVisible());

  // 3 and 4: the start row. While the window was hidden a node change only emptied the list, so
  // the list is built here, where it can be laid out.
  if (Tag < 0)
    ShowWithoutStartRow();
  else
    ShowAtStartRow(Tag);
  // 5.
  if (OnMainShow) OnMainShow();
}

void TfrmMain::ShowWithoutStartRow() {
  TKindView* view = KindView(Index->SearchState);
  if (!view) return;
  if (!Index->CurrentIndexNode) {
    if (view->DateTree->topLevelItemCount() > 0) view->DateTree->setCurrentItem(view->DateTree->topLevelItem(0));
  } else if (List->ListRows.Count == 0 || Index->CurrentKind() != Index->SearchState) {
    ListPage->BuildList(-1);
    Index->LeaveTreeNode();
    if (SystemParam.ListStyle == 2) {
      QTreeWidgetItem* node = view->DateTree->currentItem();
      if (node && Index->TreeNodeType(node) == 4) node = node->parent();
      if (node) {
        Index->FillTreeWithItems(node, 0, Index->LeafBatch, true);
        if (node->childCount() > 0) view->DateTree->setCurrentItem(node->child(0));
      }
    } else {
      // Page 0 and back, so that the page's show handler runs for the new list.
      const int page = pcViewer->currentIndex();
      pcViewer->setCurrentIndex(0);
      pcViewer->setCurrentIndex(page);
    }
  }
  if (SystemParam.ListStyle == 2) Index->SelectListRowLeaf(*view);
  if (Index->ReaderPageActive()) {
    pcViewer->setCurrentWidget(tsListView);
    pcViewer->setCurrentWidget(view->Page);
  }
}

void TfrmMain::ShowAtStartRow(int row) {
  ListPage->BuildList(row);
  if (!Index->ReaderPageActive()) return;
  TKindView& view = KindViews[Index->CurrentKind()];
  pcViewer->setCurrentWidget(tsListView);
  if (List->ValidRow(row)) {
    view.ListRow = row;
    view.GroupId = List->ListRows.Rows[row].GroupId;
    view.ItemNo = List->ListRows.Rows[row].ItemNo;
  }
  pcViewer->setCurrentWidget(view.Page);
  if (SystemParam.ListStyle != 2 || !Index->CurrentTreeNode) return;
  Index->CurrentTreeNode->setExpanded(true);
  if (row < Index->CurrentTreeNode->childCount()) Index->CurrentTreeNode->treeWidget()->setCurrentItem(Index->CurrentTreeNode->child(row));
}

// The visible tool panels sit side by side in the row of the page tabs, at its right end, the page
// tools rightmost; all inside the reader area.
void TfrmMain::PlaceToolPanels() {
  LayOutFormatTools();
  const QPoint origin = pcViewer->mapTo(centralWidget(), QPoint(0, 0));
  int right = origin.x() + pcViewer->width();
  for (QWidget* panel : {pnlFormatTools, pnlTextTools, pnlListTools}) {
    const int top = origin.y() + std::max(0, (pcViewer->tabBar()->height() - panel->height()) / 2);
    panel->move(std::max(origin.x(), right - panel->width()), top);
    if (!panel->isHidden()) right -= panel->width();
  }
}

void TfrmMain::ShowPageTools() {
  const int page = pcViewer->currentIndex();
  pnlListTools->setVisible(page == 0 && List->ListRows.Count > 1);
  pnlTextTools->setVisible(Reader->ViewerPageShown());
  pnlFormatTools->setVisible(page == ItemKindCount);
  PlaceToolPanels();
}

void TfrmMain::FormResize() {
  PlaceToolPanels();
  Brand->LayOut(width());
  Search->PlaceButtons(Search->pnlSearchCtrls->width());
}

void TfrmMain::FormHide() {
  // The floating adverts close with the adverts window, which owns them.
  Index->LeaveTreeNode();
}

void TfrmMain::FormClose() {
  // Auto-reading stops with the current kind's viewer, which the reader pages own.
}

void TfrmMain::FormDestroy() {
  for (TKindView& view : KindViews) view.Viewer = nullptr;
  if (qApp) qApp->removeEventFilter(this);
}

void TfrmMain::ShowApplicationHint(const QString& hint) { StatusPanels[0]->setText(hint); }

void TfrmMain::seSkinFormMinimize() { setWindowState(windowState() & ~Qt::WindowMinimized); }
