#pragma once
// The chooser of the summary items that a full-text condition searches besides the body text, for
// one item kind: one check box per item that can be chosen, laid out five to a row.

#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QWidget;

class TfrmSelectGYItems : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSelectGYItems(QWidget* owner);

  QGroupBox* gbGaiYaoItemList;
  QWidget* pnlButtons;
  QPushButton* btnClearAll;
  QPushButton* btnSelectAll;
  QPushButton* btnDefault;
  QPushButton* btnOKay;
  QPushButton* btnHelp;
  QPushButton* btnCancel;

  // The check box of a summary item; none for an item that cannot be chosen.
  QCheckBox* ItemBox(int item) const;

  TBitSet40 DefaultSet;
  uint8_t Mode = 2;

  void LoadSet(const TBitSet40& set);
  // Shows the boxes of the items the kind offers in mode, places them and sizes the form.
  void ShowItems(TArticleState kind);
  TBitSet40 StoreSet() const;
  // The set of every item shown.
  const TBitSet40& ShownSet() const { return shown_; }

  void btnSelectAllClick(QPushButton* pressed);
  void btnDefaultClick();

 protected:
  void reject() override;

 private:
  std::array<QCheckBox*, SummaryItemCount> boxes_{};
  TBitSet40 shown_;
};

// Edits itemSet for kind (mode 2 the search form, 3 the advanced one): 1 on OK, itemSet then being
// the ticked items; 2 cancelled with itemSet as it was. Default loads defaultSet into the boxes.
int SelectSummaryItems(TArticleState kind, uint8_t mode, const TBitSet40& defaultSet, TBitSet40& itemSet);
