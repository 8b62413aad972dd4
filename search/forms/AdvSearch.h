#pragma once
// The advanced search form: the conditions of a search as an ordered grid of rows, each an
// operator, a summary item and a condition text, appended one by one (each item in one row only),
// moved and deleted; its search list keeps the grid's order.

#include "foundation/CountedLists.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TfrmAdvSearch : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAdvSearch(QWidget* owner);

  QLabel* lblStateShadow;
  QLabel* lblArticleState;
  QLabel* lblSearch;
  QLabel* lblGaiYaoItem;
  QComboBox* cbGaiYaoItem;
  QLabel* lblLogic;
  QComboBox* cbLogic;
  QPushButton* btnZWGYItems;
  QLabel* lblCondition;
  QPushButton* btnSelect;
  QComboBox* cbCondition;
  QPushButton* btnAppend;
  QGroupBox* gbConditions;
  QTableWidget* sgConditions;
  QWidget* pnlEditButtons;
  QPushButton* btnMoveUp;
  QPushButton* btnMoveDown;
  QPushButton* btnDelete;
  QWidget* pnlRights;
  QCheckBox* ckUseRelated;
  QPushButton* btnRelatedWords;
  QCheckBox* ckScope;
  QComboBox* cbScope;
  QCheckBox* ckIgnoreCase;
  QCheckBox* ckIgnoreSDBC;
  QWidget* pnlButtons;
  QPushButton* btnSearch;
  QPushButton* btnDataGroups;
  QPushButton* btnHelp;
  QPushButton* btnExit;

  TArticleState Kind = asArticle;
  TIntegerList Groups;
  int ConditionCount = 0;

  // Offers the kind's items for the advanced form, the first one chosen.
  void SetKind(TArticleState kind);
  // The summary item chosen in cbGaiYaoItem; -1 when none is left.
  int ChosenItem() const;
  // The operator and item of a condition row (from 0).
  uint8_t RowOperator(int row) const;
  int RowItem(int row) const;

  void cbGaiYaoItemChange();
  void cbConditionChange();
  void btnAppendClick();
  // Asks first; true when the row went.
  bool btnDeleteClick();
  void btnMoveUpClick();
  void btnMoveDownClick();
  void sgConditionsSelectCell(int row);
  void btnSelectClick();
  // A new search list of the grid's rows in order; scope receives the earlier result to search
  // within (0 none).
  std::unique_ptr<TSearchList> BuildSearchList(int& scope);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void SetRow(int row, uint8_t op, int item, const QString& condition);
  void SwapRows(int a, int b);
  void LayoutControls();
};

// The advanced form of kind, shown modally: on 1 query is replaced by the new search list (the
// caller's from then on), scope set, and nothingEntered 1 when the grid had no row; other results
// change nothing.
int ShowAdvancedSearchDialog(std::unique_ptr<TSearchList>& query, int& scope, uint8_t& nothingEntered,
                             TArticleState kind);
