#pragma once
// The search form of one item kind: built when it opens, one condition row per summary item the
// kind can search (a picker button or a name, an operator edit where the edition offers operators,
// and a condition combo or the two ends of a date range), with the options of the search beside.
// Its search button turns the filled rows into a search list, a scope and whether anything was
// entered at all, which the main window runs.

#include "foundation/CountedLists.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The edition switch 逻辑: the operator between condition rows can be chosen.
bool LogicOperatorsOffered();

// The scope of a search chosen in a scope list whose entries run newest first: the earlier result
// counted from the first one.
int ScopeOfEntry(int entries, int index);

// The first condition of a search that does not search within an earlier result combines with all
// items: a negating operator becomes 与非, any other 并且.
void SettleFirstOperator(TSearchList& query);

class TfrmSearch : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSearch(QWidget* owner);

  QLabel* lblStateShadow;
  QLabel* lblArticleState;
  QLabel* lblSearch;
  QLabel* lblGaiYaoItem;
  QLabel* lblItemLogic;
  QLabel* lblContent;
  QWidget* pnlRights;
  QCheckBox* ckUseRelated;
  QPushButton* btnRelatedWords;
  QCheckBox* ckScope;
  QComboBox* cbScope;
  QCheckBox* ckIgnoreCase;
  QCheckBox* ckIgnoreSDBC;
  QCheckBox* ckWholeWord;
  QScrollArea* scbSearchItems;
  QComboBox* cbLogic;
  QWidget* pnlButtons;
  QPushButton* btnSearch;
  QPushButton* btnDataGroups;
  QPushButton* btnAdvanced;
  QPushButton* btnHelp;
  QPushButton* btnReset;
  QPushButton* btnExit;

  TArticleState Kind = asArticle;
  TIntegerList Groups;
  std::unique_ptr<TSearchList> SearchList;
  int Scope = 0;
  uint8_t NothingEntered = 1;
  int ConditionLeft = 57;

  // Builds the rows of the kind's searchable items: valued items first, then measures and texts,
  // the full text last.
  void SetKind(TArticleState kind);
  // The row panels in the order they were built.
  const std::vector<QWidget*>& Rows() const { return rows_; }

  // Collects the filled rows into SearchList and settles Scope and NothingEntered.
  void btnSearchClick();
  void btnResetClick();
  void btnAdvancedClick();
  void btnDataGroupsClick();
  void btnZWGYItemsClick();
  void btnRelatedWordsClick();
  void btnTreeItemClick(QPushButton* button);
  void btnNumItemClick(QPushButton* button);
  void btnListItemClick(QPushButton* button);
  void btnDateItemClick(QPushButton* button);
  void cbDateDblClick(QComboBox* combo);
  void cbConditionDblClick(QComboBox* combo);
  // Alt+C in a condition combo; true when the key was taken.
  bool cbConditionKeyDown(QComboBox* combo, int key, Qt::KeyboardModifiers modifiers);
  // The operator list shows over the row's operator edit, and writes back when it loses the focus.
  void edtLogicEnter(QLineEdit* edit);
  void cbLogicExit();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void AddConditionRow(int item);
  void AddDateCombos(QWidget* row, int item, const char* end, const char* word, int sign);
  void LayoutRows();
  void CollectConditionRow(QWidget* row);
  QComboBox* RowCombo(int item) const;
  void Watch(QWidget* control);

  std::vector<QWidget*> rows_;
  int top_ = 0;
  QLineEdit* logicEdit_ = nullptr;  // the operator edit cbLogic stands over
};

// The search form of kind, shown modally: on 1 (search) query receives the search list (the
// caller's from then on), scope the earlier result to search within (0 none) and nothingEntered 1
// when no row was filled; on any other result (2 abandoned) they stay as they were.
int ShowSearchDialog(TArticleState kind, std::unique_ptr<TSearchList>& query, int& scope, uint8_t& nothingEntered);
