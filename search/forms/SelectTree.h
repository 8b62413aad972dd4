#pragma once
// The picker of several values of an index tree (地区, 分类, the date tree and the like): the tree
// on the left, filled a level at a time as the user or a search reaches it; the chosen values on the
// right in the user's order, each with an operator ([或者] before it). Callers read the condition
// with ParseListTerms and write the result back with FormatListTerms.

#include "foundation/CountedLists.h"
#include "foundation/StructureTrees.h"
#include "search/SeleLogic.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDragListBox;

struct TSelectTreeParam {
  std::string Caption;   // caption and hint; empty keeps the form's own
  uint8_t FullPath = 0;  // 1: a value is the node's caption behind its ancestors' captions
  uint8_t Kind = 0;      // the item kind whose counts the tree shows
  uint8_t SingleChoice = 0;  // 1: one value only; a value moved right replaces the chosen one
};

class TfrmSelectTree : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSelectTree(QWidget* owner);

  QGroupBox* gbUnSelected;
  QLineEdit* edtUnSelected;
  QTreeWidget* tvUnSelected;
  QGroupBox* gbSelected;
  QLineEdit* edtSelected;
  TDragListBox* lbSelected;
  QWidget* pnlMoveButtons;
  QPushButton* btnMoveRight;
  QPushButton* btnMoveLeft;
  QPushButton* btnAllLeft;
  QPushButton* btnMoveUp;
  QPushButton* btnMoveDown;
  QPushButton* btnLogic;
  QPushButton* btnSaveAs;
  QPushButton* btnOKay;
  QPushButton* btnHelp;
  QPushButton* btnCancel;

  // A chosen value and its operator.
  struct TChosenValue {
    std::string Text;
    uint8_t Operator = loOr;
    int Id = 0;  // names its row in the list box
  };

  // Opens on the tree that starts at first, with the given values chosen.
  void Load(TIndexTreeNode* first, const TSelectTreeParam& param, const TTextStrList& texts,
            const TLogicList& operators);

  const std::vector<TChosenValue>& Chosen() const { return chosen_; }
  bool Changed() const { return changed_; }
  void Store(TTextStrList& texts, TLogicList& operators) const;
  // The value a node stands for: its caption, or its path with FullPath.
  std::string ValueText(const TIndexTreeNode* node) const;
  // The tree as the save command writes it: every node in view order, two blanks per level.
  TTextStrList TreeLines();

  void btnMoveRightClick();
  void btnMoveLeftClick();
  void btnAllLeftClick();
  void btnMoveUpClick();
  void btnMoveDownClick();
  void btnLogicClick();
  void MoveChosenRow(int from, int drop);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;

 private:
  // Adds the level below item unless it is there already; true when it added rows.
  bool LoadChildren(QTreeWidgetItem* item);
  void TreeSelectionChanged();
  void FindNode();
  void ChosenFilterChanged();
  std::string ChosenFilter() const;
  bool IsChosen(const std::string& text) const;
  int ChosenPosition(int id) const;
  void AddChosenRow(const TChosenValue& value);
  void SwapChosenRows(int row, int other);
  void UpdateChosenButtons();
  // The item after item in view order, loading levels on the way.
  QTreeWidgetItem* NextItem(QTreeWidgetItem* item);

  TSelectTreeParam param_;
  std::vector<TChosenValue> chosen_;
  int nextId_ = 0;
  bool changed_ = false;
};

// The picker over the tree that starts at first: 1 when OK was pressed after a change (texts and
// operators then hold the chosen values in their shown order), 5 for OK without a change, 2 for the
// exit button with both untouched.
int SelectTreeItems(TIndexTreeNode* first, const TSelectTreeParam& param, TTextStrList& texts,
                    TLogicList& operators);
