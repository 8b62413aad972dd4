#pragma once
// The list page of the reader: the rows of the listed node and kind built for the item list (which
// shows them), what selecting and opening a row does, the go-to-line box and the status line, the
// list's context menu, the size count and the batch commands on the ticked rows. The page and its
// tools are the window's controls.

#include "foundation/StructureRecords.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QPoint;
class TfrmMain;

class TListPage : public QObject {
  Q_OBJECT

 public:
  explicit TListPage(TfrmMain& window);

  // The list's hooks, the viewer's table of neighbours and the grid's signals.
  void ConnectList();

  // The rows of the listed node and kind, with the row to select (-1 none).
  void BuildList(int row);
  bool sgListViewSelectCell(int column, int gridRow);
  void SelectListCell(int column, int gridRow);
  void ShowRowStatus(int row);
  // The status line of an item the list does not hold, from its own summary values.
  void ShowItemStatus(int32_t groupId, const TGaiYaoSections& values);
  void OpenListRow(int row);
  void sgListViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position);
  void edtGotoLineDblClick();
  // A thumbnail grid takes as many columns as its page's new width holds; the current cell stays on
  // its item.
  void LayOutThumbnailGrid();

  // The list's context menu: the articles of a thumbnail's item, or the list's commands.
  void ListContextMenu(const QPoint& globalPosition);
  // The size count of the checked rows or of the node's items, and the job that sums it (the batch
  // jobs' unless a test replaces it); it returns the dialog's modal result and fills the total and
  // the item count.
  void pmiSizeCountClick();
  std::function<int(TArticleState kind, TItemIndexList& items, int32_t& total, int32_t& count)> OnRunSizeJob;
  // The batch commands of the list.
  void pmiBatchPrintClick();
  void pmiBatchCopyClick();

 private:
  TfrmMain& Window;
};
