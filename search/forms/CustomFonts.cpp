/*
 * Lets the user pick one of the catalogue's self-made characters from a grid of bitmaps and hands
 * back its number. The bitmaps are read once, at construction, into bitmaps_, where a character's
 * index is its number. The column count follows the grid's width, so a cell's number depends on
 * columns_ and changes with the layout. A resize of the viewport passes through eventFilter to
 * Renumber, which lays the cells out, and the delegate calls back into the form to paint them.
 * SelectCustomGlyph runs the dialog and reads the current cell once it has closed.
 */
#include "search/forms/CustomFonts.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/Canvas.h"
#include "render/DrawText.h"
#include "render/forms/PrintHelp.h"
#include "search/forms/PickerParts.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <map>
#include <memory>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

// A 16 by 16 bitmap drawn at left + 4 and top + 1 leaves 12 pixels free on its right and 1 below;
// the offsets in DrawGlyphCell depend on this size.
constexpr int kFontCellWidth = 32;
constexpr int kFontCellHeight = 18;
// Counted between neighbouring columns when they are fitted to the width: 12 columns need 12 * 32
// + 11 = 395 pixels.
constexpr int kLineWidth = 1;
constexpr int kHalfWidthBytes = 16;

// Paints the data cells with the character bitmaps; the fixed row and column as text.
class TGlyphDelegate : public QStyledItemDelegate {
 public:
  explicit TGlyphDelegate(TfrmCustomFonts* form) : QStyledItemDelegate(form), form_(form) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int n = form_->NumberAt(index.column(), index.row());
    // NumberAt gives -1 for these cells, which DrawGlyphCell would paint as blanks, so their
    // captions are left to the base class.
    if (index.row() == 0 || index.column() == 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    form_->DrawGlyphCell(*painter, option.rect, n, selected);
  }

 private:
  const TfrmCustomFonts* form_;
};

}  // namespace

TfrmCustomFonts::TfrmCustomFonts(QWidget* owner) : QDialog(owner) {
  setObjectName("frmCustomFonts");
  setWindowTitle(FormText("自造字符选择"));
  gbCustomFonts = new QGroupBox(FormText("自造字符列表"), this);
  gbCustomFonts->setObjectName("gbCustomFonts");
  sgCustomFonts = new QTableWidget(gbCustomFonts);
  sgCustomFonts->setObjectName("sgCustomFonts");
  sgCustomFonts->horizontalHeader()->hide();
  sgCustomFonts->verticalHeader()->hide();
  // The minimum is set as well, since Qt's own depends on style and font and may be larger than
  // these cells.
  sgCustomFonts->horizontalHeader()->setMinimumSectionSize(kFontCellWidth);
  sgCustomFonts->verticalHeader()->setMinimumSectionSize(kFontCellHeight);
  sgCustomFonts->horizontalHeader()->setDefaultSectionSize(kFontCellWidth);
  sgCustomFonts->verticalHeader()->setDefaultSectionSize(kFontCellHeight);
  sgCustomFonts->setSelectionMode(QAbstractItemView::SingleSelection);
  sgCustomFonts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgCustomFonts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A view does not take ownership of its delegate; the form, as the delegate's parent, deletes
  // it.
  sgCustomFonts->setItemDelegate(new TGlyphDelegate(this));
  // The column count follows the grid's client width, which is known once the grid has resized.
  sgCustomFonts->viewport()->installEventFilter(this);

  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName("pnlButtons");
  btnOKay = NewPickerButton(pnlButtons, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnHelp = NewPickerButton(pnlButtons, "btnHelp", "&H帮助");
  btnCancel = NewPickerButton(pnlButtons, "btnCancel", "&X放弃");
  btnOKay->move(0, 0);
  btnHelp->move(kPickerButtonWidth + 8, 0);
  btnCancel->move(2 * (kPickerButtonWidth + 8), 0);
  pnlButtons->resize(3 * kPickerButtonWidth + 16, kPickerButtonHeight);

  connect(sgCustomFonts, &QTableWidget::cellDoubleClicked, this, [this] { sgCustomFontsDblClick(); });
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::CustomCharacters);

  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
  setMinimumSize(301, 157);
  ScaleConstraints(this);
  // Has to come before the grid is first laid out, because Renumber takes the number of rows from
  // bitmaps_.
  LoadBitmaps();
  resize(420, 300);
}

// Adds one entry for every character, readable or not, since a skipped one would shift the numbers
// of all that follow. With 3 half-width characters the first full-width one is number 3.
void TfrmCustomFonts::LoadBitmaps() {
  // Each character comes from the first group that has it, read by a reader of the picker's own:
  // the current group stays what it is, and each group is opened once.
  std::map<int32_t, std::unique_ptr<TDataServer>> readers;
  for (int set : {HalfWidthGlyphs, FullWidthGlyphs}) {
    for (const TCustomFont& font : CatalogueGlyphs[size_t(set)]) {
      std::vector<uint8_t> bitmap;
      if (!font.GroupIds.empty() && !font.Glyphs.empty()) {
        // The map entry starts out null and stays null when the group is not installed; once
        // opened, the reader also serves the later characters of that group.
        std::unique_ptr<TDataServer>& reader = readers[font.GroupIds[0]];
        const int found = FindGroupById(font.GroupIds[0]);
        if (!reader && found >= 0) {
          const TDataGroupInfo& group = InstalledGroups.Items[size_t(found)];
          reader = ReaderClassOf(group.Header)();
          reader->Open(group.Folder);
        }
        if (reader) {
          const auto bytes = set == HalfWidthGlyphs ? reader->GetDBCGlyph(font.Glyphs[0])
                                                    : reader->GetSBCGlyph(font.Glyphs[0]);
          bitmap.assign(bytes.begin(), bytes.end());
        }
      }
      // A character whose bitmap cannot be read keeps its number and shows empty.
      if (bitmap.empty()) bitmap.assign(set == HalfWidthGlyphs ? kHalfWidthBytes : 2 * kHalfWidthBytes, 0);
      bitmaps_.push_back(std::move(bitmap));
    }
  }
}

int TfrmCustomFonts::NumberAt(int x, int y) const {
  // The fixed column takes no numbers, so a row holds columns_ - 1 characters: with 12 columns, x
  // = 3 and y = 2 give 1 * 11 + 2 = 13. The result can lie past the last character, which the
  // callers test.
  if (x < 1 || y < 1 || x >= columns_) return -1;
  return (y - 1) * (columns_ - 1) + x - 1;
}

int TfrmCustomFonts::CurrentNumber() const {
  const int n = NumberAt(sgCustomFonts->currentColumn(), sgCustomFonts->currentRow());
  return n >= 0 && n < GlyphCount() ? n : -1;
}

void TfrmCustomFonts::DrawGlyphCell(QPainter& painter, const QRect& rect, int n, bool selected) const {
  TPainterCanvas canvas(painter);
  const QPalette colours = sgCustomFonts->palette();
  canvas.SetBrushColor(selected ? colours.color(QPalette::Highlight) : colours.color(QPalette::Base));
  // QRect's right() and bottom() are the last pixels inside, hence the + 1: a cell 32 wide at 0
  // has right() 31 and is filled up to 32.
  canvas.FillRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
  if (n < 0 || n >= GlyphCount()) return;
  canvas.SetFontColor(selected ? QColor(Qt::white) : colours.color(QPalette::Text));
  const std::vector<uint8_t>& bitmap = bitmaps_[size_t(n)];
  // The length alone tells the width: 16 rows of 1 byte are 8 pixels wide, 16 rows of 2 bytes are
  // 16. The zero bitmaps of LoadBitmaps keep to these lengths for that reason.
  const int width = bitmap.size() == kHalfWidthBytes ? 8 : 16;
  DrawGlyphBitmap(canvas, rect.left() + 4, rect.top() + 1, width, 16, bitmap);
}

void TfrmCustomFonts::Renumber() {
  const int viewWidth = sgCustomFonts->viewport()->width();
  // Two columns at least, as the divisions by columns_ - 1 below need one data column.
  columns_ = std::max(2, (viewWidth + kLineWidth) / (kFontCellWidth + kLineWidth));
  const int count = GlyphCount();
  // Rounded up, plus the fixed row: 23 characters in 12 columns give (23 + 10) / 11 + 1 = 4 rows,
  // and no characters give 1.
  const int rows = (count + columns_ - 2) / (columns_ - 1) + 1;
  const int currentNumber = CurrentNumber();
  sgCustomFonts->setColumnCount(columns_);
  sgCustomFonts->setRowCount(rows);
  auto fixed = [](const std::string& text) {
    auto* cell = new QTableWidgetItem(ToQString(text));
    cell->setFlags(Qt::ItemIsEnabled);
    cell->setBackground(QApplication::palette().color(QPalette::Button));
    return cell;
  };
  sgCustomFonts->setItem(0, 0, fixed(ConvertText(Gbk(" 序号"), csSimplified)));
  for (int x = 1; x < columns_; ++x) sgCustomFonts->setItem(0, x, fixed(" " + std::to_string(x)));
  // Row and column captions add up to the position counted from 1: in 12 columns, row 2 shows 11,
  // so its third cell is the 14th character, number 13.
  for (int y = 1; y < rows; ++y) sgCustomFonts->setItem(y, 0, fixed(" " + std::to_string((y - 1) * (columns_ - 1))));
  for (int y = 1; y < rows; ++y)
    for (int x = 1; x < columns_; ++x)
      if (!sgCustomFonts->item(y, x)) sgCustomFonts->setItem(y, x, new QTableWidgetItem());
  const int keep = currentNumber >= 0 ? currentNumber : 0;
  // The inverse of NumberAt: in 12 columns number 13 lies in row 13 / 11 + 1 = 2 and column 13 %
  // 11 + 1 = 3. Without characters there is no data row to go to.
  if (count > 0) sgCustomFonts->setCurrentCell(keep / (columns_ - 1) + 1, keep % (columns_ - 1) + 1);
}

void TfrmCustomFonts::sgCustomFontsDblClick() {
  if (CurrentNumber() >= 0) done(1);
}

void TfrmCustomFonts::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  pnlButtons->move((width() - pnlButtons->width()) / 2, height() - 34);
  gbCustomFonts->setGeometry(8, 8, width() - 16, height() - 53);
  // Resizing the grid resizes its viewport, and that event is what leads to Renumber.
  sgCustomFonts->setGeometry(8, 18, gbCustomFonts->width() - 16, gbCustomFonts->height() - 24);
}

bool TfrmCustomFonts::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sgCustomFonts->viewport() && event->type() == QEvent::Resize) {
    // The same formula as in Renumber, so that a change of height alone rebuilds nothing. The test
    // for 0 columns forces the first layout even when the width gives the initial 2.
    const int columns = std::max(2, (sgCustomFonts->viewport()->width() + kLineWidth) / (kFontCellWidth + kLineWidth));
    if (columns != columns_ || sgCustomFonts->columnCount() == 0) Renumber();
  }
  return QDialog::eventFilter(watched, event);
}

// Escape and the window's close button end here; QDialog's own reject would return 0 instead of
// the 2 of a cancelled picker.
void TfrmCustomFonts::reject() { done(2); }

int SelectCustomGlyph(int& index) {
  TfrmCustomFonts form(QApplication::activeWindow());
  int result = form.exec();
  index = result == 1 ? form.CurrentNumber() : -1;
  // OK on an empty cell chooses nothing.
  if (result == 1 && index < 0) result = 2;
  return result;
}
