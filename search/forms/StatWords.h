#pragma once
// The keyword groups of the statistics: per summary item a group of keywords, taken from the
// item's used words, its value list or its index tree, each with the colour of its chart line.
// The dialog works on a copy of the caller's list; nothing reaches the caller before OK.

#include "foundation/CountedLists.h"
#include "foundation/StructureTables.h"
#include "search/Statistics.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TfrmStatWords : public QDialog {
  Q_OBJECT

 public:
  TfrmStatWords(QWidget* owner, const TItemKeyWordList& keywords);

  QGroupBox* gbSelectWords;
  QLabel* lblGaiYaoItem;
  QComboBox* cbGaiYaoItem;
  QPushButton* btnHistories;
  QPushButton* btnItemList;
  QGroupBox* gbSeriesColors;
  QTableWidget* sgSeriesColors;
  QPushButton* btnOKay;
  QPushButton* btnHelp;
  QPushButton* btnCancel;

  // Offers the summary items that a statistic can count for kind (trees, value lists, full text),
  // the first one chosen.
  void SetKind(TArticleState kind);
  // The working copy, with the grid's colours when stored.
  const TItemKeyWordList& Keywords() const { return keywords_; }
  void StoreColours();
  void LoadGrid();

  // The summary item chosen in the combo; -1 for none.
  int ChosenItem() const;
  void cbGaiYaoItemChange();
  void btnHistoriesClick();
  void btnItemListClick();
  // The colour cell of a keyword row: the colour chooser on its colour.
  void sgSeriesColorsSelectCell(int row, int column);

 protected:
  void reject() override;

 private:
  // The group of item in the working copy; none when it has none.
  TItemKeyWords* GroupOf(int item);
  // Replaces the item's group by words (or appends one); removes it when words is empty.
  void SetGroup(int item, std::vector<TWordInfo> words);
  void PickFromList(int item, TTextStrList& values, bool allowAppend);
  // Puts words at the top of the item's used words when missing there, and counts a use of each.
  static void RememberWords(int item, const TTextStrList& words);
  static TWordInfo NewKeyword(const std::string& text, uint8_t wholeWord);

  TArticleState kind_ = asArticle;
  TItemKeyWordList keywords_;
};

// The dialog over keywords for kind: on 1 keywords is the edited list with the grid's colours; on 2
// it is untouched. The used-word history keeps what a picker added to it either way.
int SelectStatWords(TArticleState kind, TItemKeyWordList& keywords);
