#pragma once
// The two-list picker of several values of a string list: the values of a list field for a search
// condition, custom topics, statistics keywords, the summary items a list shows. Unchosen values
// stand on the left in list order, chosen ones on the right in the user's order, each chosen value
// with an operator ([或者] before it) and a whole-word check box. Both sides filter by text or by
// pinyin initials. Callers turn the result into query text with FormatListTerms.

#include "foundation/CountedLists.h"
#include "search/SeleLogic.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;
class TDragListBox;

// Fills newValues with the values that a typed text stands for (the list as it is, the text).
using TListAppendHook =
    std::function<void(const TTextStrList& list, const std::string& text, TTextStrList& newValues)>;
// The text shown after the unchosen value at index.
using TListSuffixHook = std::function<void(const TTextStrList& list, int index, std::string& suffix)>;

struct TSelectListParam {
  std::string Caption;      // caption and hint; empty keeps "同时选择多个项目"
  uint8_t Operators = 0;    // bit n: operator n offered by the operator button
  uint8_t AllowAppend = 0;  // 1: a typed value the list does not hold may be added
  TListAppendHook OnAppend;      // none: the typed text alone
  TListSuffixHook OnItemSuffix;  // none: no suffix
};

// A chosen value: its operator (255 none), whole-word flag and index into the string list.
struct TChosenListValue {
  uint8_t Operator = 255;
  uint8_t WholeWord = 0;
  int32_t Index = 0;
};

class TfrmSelectList : public QDialog {
  Q_OBJECT

 public:
  // The dialog over values, which it extends when the user appends values.
  TfrmSelectList(QWidget* owner, TTextStrList& values);

  QGroupBox* gbUnSelected;
  QLineEdit* edtUnSelected;
  QListWidget* lbUnSelected;
  QGroupBox* gbSelected;
  QLineEdit* edtSelected;
  TDragListBox* lbSelected;
  QWidget* pnlMoveButtons;
  QPushButton* btnMoveRight;
  QPushButton* btnAllRight;
  QPushButton* btnMoveLeft;
  QPushButton* btnAllLeft;
  QPushButton* btnMoveUp;
  QPushButton* btnMoveDown;
  QPushButton* btnLogic;
  QPushButton* btnAppend;
  QPushButton* btnSaveAs;
  QPushButton* btnOKay;
  QPushButton* btnHelp;
  QPushButton* btnCancel;

  // Opens on the given chosen values (indexes into the list, in order), with their flags and
  // operators when given: the check boxes show only with flags, the operator button works only
  // with operators.
  void Load(const TSelectListParam& param, const TIntegerList& selection, const TByteList* wholeWords,
            const TLogicList* operators);

  const std::vector<TChosenListValue>& Chosen() const { return chosen_; }
  // The unchosen values' indexes in list order.
  const TIntegerList& Unchosen() const { return unchosen_; }
  bool Changed() const { return changed_; }
  // The chosen values in their order; flags and operators only where asked for.
  void Store(TIntegerList& selection, TByteList* wholeWords, TLogicList* operators) const;

  void btnMoveRightClick();
  void btnMoveLeftClick();
  void btnAllRightClick();
  void btnAllLeftClick();
  void btnMoveUpClick();
  void btnMoveDownClick();
  void btnLogicClick();
  void btnAppendClick();
  // Moves the chosen row `from` to where a drop on row `drop` puts it.
  void MoveChosenRow(int from, int drop);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void reject() override;

 private:
  bool PassesFilter(int index, const std::string& filter) const;
  std::string FilterText(const QLineEdit* edit) const;
  int ChosenPosition(int index) const;
  QListWidgetItem* NewChosenRow(const TChosenListValue& value);
  QListWidgetItem* NewUnchosenRow(int index);
  void FillUnchosen();
  void FillChosen();
  void UnchosenFilterChanged();
  void ChosenFilterChanged();
  void ChosenRowChecked(QListWidgetItem* row);
  void SwapChosenRows(int row, int other);
  void UpdateButtons();
  void SaveValues(const std::string& title, uint32_t codeMask);

  TTextStrList& values_;
  TSelectListParam param_;
  std::vector<std::string> keys_;  // pinyin initials per value, made once
  std::vector<TChosenListValue> chosen_;
  TIntegerList unchosen_;
  bool withFlags_ = false;
  bool withOperators_ = false;
  bool changed_ = false;
  bool filling_ = false;
};

// The picker over values: 1 when OK was pressed after a change (selection, and the flags and
// operators when given, then hold the chosen values in order), 5 for OK without a change, 2 for
// the exit button with the outputs untouched. Values the user appends stay in values whatever the
// result.
int SelectListItems(TTextStrList& values, const TSelectListParam& param, TIntegerList& selection,
                    TByteList* wholeWords = nullptr, TLogicList* operators = nullptr);
