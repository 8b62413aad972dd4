/*
 * Gives the value pickers their operator texts, file saving, button and list geometry, and a list
 * box that reports drops instead of moving rows. Buttons and the move-button panel need their
 * final sizes before LayOutTwoLists runs, since it reads those sizes to share out the form.
 * RowDropped carries the same pair of rows that DroppedRowTarget turns into a final index.
 */
#include "search/forms/PickerParts.h"

#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/FormWidgets.h"
#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "foundation/forms/FormSetup.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"

#include <QDropEvent>
#include <QPushButton>

namespace {

// The EditionFeatures element of 下载.
constexpr int kDownloadFeature = 7;

}  // namespace

// op must be a valid index of LogicOperatorTable; unlike ChosenValueText, nothing here checks it.
std::string OperatorChoiceText(int op) {
  const TLogicProperty& row = LogicOperatorTable[op];
  return "&" + std::string(1, row.HotKey) + ConvertText(row.Name, csSimplified);
}

std::string ChosenValueText(uint8_t op, const std::string& text) {
  if (op >= LogicOperatorTable.size()) return text;
  return "[" + ConvertText(LogicOperatorTable[op].Name, csSimplified) + "]" + text;
}

// From 1 dropped on 4 gives 3, from 4 dropped on 1 gives 1, and a row dropped on itself stays.
int DroppedRowTarget(int from, int drop) { return drop > from ? drop - 1 : drop; }

bool SavingAllowed() { return EditionFeatures.Contains(kDownloadFeature); }

// Code n sets bit n, so codes 11 and 12 give 0x1800. Codes must lie in 0 to 31, as a wider shift
// is undefined.
uint32_t FormatCodes(std::initializer_list<int> codes) {
  uint32_t mask = 0;
  for (int code : codes) mask |= uint32_t{1} << code;
  return mask;
}

bool SaveLinesAs(const std::string& title, uint32_t codeMask, const TTextStrList& lines) {
  std::string fileName;
  SelectSaveFile(title, codeMask, fileName);
  if (fileName.empty()) return false;
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return platform::SaveFileAtomically(QString::fromStdString(platform::GbkPathToLocal(fileName)),
                                      QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QPushButton* NewPickerButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  QPushButton* button = NewButton(parent, name, caption, hint);
  button->resize(kPickerButtonWidth, kPickerButtonHeight);
  return button;
}

void LayOutButtonRow(QWidget* panel, std::initializer_list<QPushButton*> buttons) {
  int x = 0;
  for (QPushButton* button : buttons) {
    button->move(x, 0);
    x += kPickerButtonWidth + 8;
  }
  // x ends one gap past the last button: three buttons leave x at 249 and the panel 241 wide.
  panel->resize(x - 8, kPickerButtonHeight);
}

void StackMoveButtons(QWidget* panel, std::initializer_list<QPushButton*> buttons) {
  int y = 0;
  for (QPushButton* button : buttons) {
    button->move(4, y);
    y += 32;
  }
  panel->resize(kPickerButtonWidth + 8, y - 7);
}

void LayOutTwoLists(const QWidget* form, const TPickerSide& left, QWidget* panel, const TPickerSide& right,
                    const QList<QWidget*>& buttonRow) {
  const int width = form->width();
  const int height = form->height();
  // The 32 is four gaps of 8: a form 600 wide with a panel of 83 gives sides of 242.
  const int sideWidth = (width - panel->width() - 32) / 2;
  const int sideHeight = height - 54;
  left.Group->setGeometry(8, 8, sideWidth, sideHeight);
  panel->move(8 + sideWidth + 8, 8 + (sideHeight - panel->height()) / 2);
  right.Group->setGeometry(panel->x() + panel->width() + 8, 8, sideWidth, sideHeight);
  for (const TPickerSide* side : {&left, &right}) {
    side->Filter->setGeometry(8, 18, sideWidth - 16, 22);
    side->List->setGeometry(8, 40, sideWidth - 16, sideHeight - 44);
  }
  int rowWidth = 8 * (int(buttonRow.size()) - 1);
  for (const QWidget* button : buttonRow) rowWidth += button->width();
  int x = (width - rowWidth) / 2;
  for (QWidget* button : buttonRow) {
    button->move(x, height - 35);
    x += button->width() + 8;
  }
}

TDragListBox::TDragListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
}

void TDragListBox::dropEvent(QDropEvent* event) {
  // The owner moves the row in its model and in this box alike; the view must not move it too.
  const int from = currentRow();
  const QListWidgetItem* target = itemAt(event->position().toPoint());
  // A drag that ends as a move makes the view delete the dragged row afterwards; IgnoreAction
  // prevents that.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  // A drop below the last row hits no item and is not reported.
  if (from >= 0 && target) emit RowDropped(from, row(target));
}
