/*
 * Lets the user tick which summary items a full-text search also covers, and turns the ticks into
 * a set of item numbers and back. The constructor makes one check box per entry of a fixed table;
 * ShowItems then shows, captions and places those that the article kind and Mode allow. LoadSet
 * and StoreSet work on every box, hidden ones included, while shown_ holds just the visible items.
 * SelectSummaryItems has to set Mode before ShowItems, which reads it, and changes the caller's
 * set only when the dialog ends with 1.
 */
#include "search/forms/SeleGYItem.h"

#include "dataaccess/IndexFields.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"
#include "search/forms/PickerParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

// The summary items that can be searched with the full text, each with its box's name and its
// caption, whose first two characters are the accelerator.
struct TGYItemBox {
  // The same number indexes boxes_ and SummaryItemTable and is the member in the bit sets. Numbers
  // absent from the table, such as 7 and 17, have no box.
  int Item;
  const char* Name;
  // Once ShowItems has run, just the two accelerator characters of this text are still in use; the
  // rest gives way to the caption for the article kind.
  const char* Caption;
};
constexpr TGYItemBox kItemBoxes[] = {
    {1, "ckGYQiHao", "&Q期号"},     {2, "ckGYZQiHao", "&G总期号"},  {3, "ckGYRiQi", "&R日期"},
    {4, "ckGYBanHao", "&B版号"},    {5, "ckGYBanMing", "&M版名"},   {6, "ckGYZhuanKan", "&K专刊"},
    {8, "ckGYZhuanTi", "&W专题"},   {9, "ckGYLanMu", "&U栏目"},     {10, "ckGYFenLei", "&C分类"},
    {11, "ckGYTiaoHao", "&I条号"},  {12, "ckGYYinTi", "&Y引题"},    {13, "ckGYBiaoTi", "&T标题"},
    {14, "ckGYFuTi", "&F副题"},     {15, "ckGYGuanJC", "&J关键词"}, {16, "ckGYZuoZhe", "&Z作者"},
    {18, "ckGYTiCai", "&E体裁"},    {19, "ckGYRenWu", "&1人物"},    {20, "ckGYJiGou", "&V机构"},
    {21, "ckGYDiQu", "&2地区"},     {24, "ckGYDaXiao", "&S大小"},   {25, "ckGYSeCai", "&L颜色"},
    {26, "ckGYDanWei", "&N单位"},   {27, "ckGYChanPin", "&P产品"},  {36, "ckGYCustom", "&3自定义"},
};
constexpr int kItemColumns = 5;
// Five columns of 88 pixels with 12 at either side give 464.
constexpr int kFormWidth = 12 + kItemColumns * 88 + 12;

}  // namespace

// Builds the boxes without a position; a caller has to run ShowItems before showing the dialog,
// since placing and sizing happen there.
TfrmSelectGYItems::TfrmSelectGYItems(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSelectGYItems");
  gbGaiYaoItemList = new QGroupBox(FormText("正文概要项目"), this);
  gbGaiYaoItemList->setObjectName("gbGaiYaoItemList");
  for (const TGYItemBox& entry : kItemBoxes) {
    auto* box = new QCheckBox(FormText(entry.Caption), gbGaiYaoItemList);
    box->setObjectName(entry.Name);
    box->resize(86, 20);
    // Slots without a box keep the null they are initialised with, which ItemBox hands out and the
    // loops over item numbers test for.
    boxes_[size_t(entry.Item)] = box;
  }
  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName("pnlButtons");
  btnClearAll = NewPickerButton(pnlButtons, "btnClearAll", "&A重选");
  btnSelectAll = NewPickerButton(pnlButtons, "btnSelectAll", "&A全选");
  btnDefault = NewPickerButton(pnlButtons, "btnDefault", "&D缺省");
  btnOKay = NewPickerButton(pnlButtons, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnHelp = NewPickerButton(pnlButtons, "btnHelp", "&H帮助");
  btnCancel = NewPickerButton(pnlButtons, "btnCancel", "&X放弃");
  // The select-all button is left out of the row because it is moved onto the clear-all button
  // below.
  LayOutButtonRow(pnlButtons, {btnClearAll, btnDefault, btnOKay, btnHelp, btnCancel});
  // The two toggles share one place; only one shows at a time.
  btnSelectAll->move(btnClearAll->pos());

  connect(btnClearAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(btnClearAll); });
  connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(btnSelectAll); });
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  // The result codes are 1 for OK and 2 for cancel; SelectSummaryItems takes the ticks over on 1
  // alone.
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::BodyItems);

  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
}

QCheckBox* TfrmSelectGYItems::ItemBox(int item) const {
  return item >= 1 && item <= IndexedItemCount ? boxes_[size_t(item)] : nullptr;
}

void TfrmSelectGYItems::LoadSet(const TBitSet40& set) {
  // Boxes outside the set are cleared, so no earlier tick survives a load.
  for (int item = 1; item <= IndexedItemCount; ++item)
    if (QCheckBox* box = ItemBox(item)) box->setChecked(set.Contains(item));
}

TBitSet40 TfrmSelectGYItems::StoreSet() const {
  TBitSet40 set;
  // A member of a loaded set that has no box is not carried through: it is absent from the result.
  for (int item = 1; item <= IndexedItemCount; ++item)
    if (QCheckBox* box = ItemBox(item); box && box->isChecked()) set.Include(item);
  return set;
}

void TfrmSelectGYItems::ShowItems(TArticleState kind) {
  const std::string title = Gbk("选择") + SummaryItemTable[0].Captions[kind] + Gbk("所包含的概要项目");
  setWindowTitle(ToQString(ConvertText(title, csSimplified)));
  setToolTip(windowTitle());
  // Starting from an empty set keeps items of an earlier kind from staying in it when the form is
  // shown for another one.
  shown_ = TBitSet40();
  int n = 0;
  for (const TGYItemBox& entry : kItemBoxes) {
    QCheckBox* box = boxes_[size_t(entry.Item)];
    const bool available = FieldAvailableFor(kind, entry.Item, Mode, nullptr);
    box->setVisible(available);
    // A hidden box does not advance n, so the visible ones close up without gaps.
    if (!available) continue;
    // The seventh visible box has n = 6, so column 1 and row 1, which puts it at x = 100, y = 40.
    box->move(12 + (n % kItemColumns) * 88, 16 + (n / kItemColumns) * 24);
    const std::string& caption = SummaryItemTable[entry.Item].Captions[kind];
    box->setToolTip(ToQString(ConvertText(caption, csSimplified)));
    // The accelerator, such as &Q, stays the same for all kinds and is put before the caption this
    // kind uses for the item.
    box->setText(ToQString(std::string(entry.Caption, 2) + ConvertText(caption, csSimplified)));
    shown_.Include(entry.Item);
    ++n;
  }
  // Tab order follows the placing.
  QWidget* previous = nullptr;
  for (const TGYItemBox& entry : kItemBoxes) {
    QCheckBox* box = boxes_[size_t(entry.Item)];
    if (!shown_.Contains(entry.Item)) continue;
    if (previous) setTabOrder(previous, box);
    previous = box;
  }
  // Counting from the last box rather than from n avoids an empty row when n is a multiple of
  // five: 10 boxes give last = 9, row 1 and a height of 65. With no box at all the group keeps the
  // height of one row.
  const int last = n > 0 ? n - 1 : 0;
  gbGaiYaoItemList->setGeometry(8, 8, kFormWidth - 16, (last / kItemColumns) * 24 + 41);
  // QRect's bottom() is the last pixel inside the group, so 1 is added before the gap of 19.
  pnlButtons->move((kFormWidth - pnlButtons->width()) / 2, gbGaiYaoItemList->geometry().bottom() + 1 + 19);
  const int height = pnlButtons->y() + 32;
  setFixedSize(kFormWidth, height);
}

// Serves both toggles; which one was pressed decides whether the boxes are ticked or cleared. The
// pressed button then makes way for its counterpart in the same place.
void TfrmSelectGYItems::btnSelectAllClick(QPushButton* pressed) {
  const bool tick = pressed == btnSelectAll;
  for (int item = 1; item <= IndexedItemCount; ++item)
    if (QCheckBox* box = ItemBox(item)) box->setChecked(tick);
  pressed->hide();
  (pressed == btnSelectAll ? btnClearAll : btnSelectAll)->show();
}

// Replaces the ticks and leaves the two toggle buttons as they are.
void TfrmSelectGYItems::btnDefaultClick() { LoadSet(DefaultSet); }

// Escape and the window's close button arrive here, so they end with the same 2 as the cancel
// button instead of Qt's 0.
void TfrmSelectGYItems::reject() { done(2); }

int SelectSummaryItems(TArticleState kind, uint8_t mode, const TBitSet40& defaultSet, TBitSet40& itemSet) {
  TfrmSelectGYItems form(QApplication::activeWindow());
  form.DefaultSet = defaultSet;
  form.Mode = mode;
  form.LoadSet(itemSet);
  form.ShowItems(kind);
  // ShownSet is filled by ShowItems, so the comparison has to follow it. The clear-all button
  // opens visible when the given set is exactly the shown items; otherwise select-all does.
  const bool all = itemSet == form.ShownSet();
  form.btnClearAll->setVisible(all);
  form.btnSelectAll->setVisible(!all);
  const int result = form.exec();
  if (result == 1) itemSet = form.StoreSet();
  return result;
}
