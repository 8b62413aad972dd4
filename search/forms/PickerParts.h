#pragma once
// What the value pickers share: the texts of operators as option captions and as marks before a
// chosen value, the list box whose rows the user reorders by dragging, the file a picker saves its
// values to, and the edition switch that allows saving.

#include "foundation/CountedLists.h"

#include <QList>
#include <QListWidget>

#include <cstdint>
#include <string>

class QPushButton;

// "&" + the operator's hot key + its name, in the display script: the caption of its option.
std::string OperatorChoiceText(int op);

// A chosen value as the pickers list it: "[" + the operator's name + "]" + text for an operator
// 0 to 7, the text alone for any other.
std::string ChosenValueText(uint8_t op, const std::string& text);

// Where a row dragged from `from` and dropped on row `drop` ends: moved step by step over its
// neighbours, it stops above the drop row when dragged down and on it when dragged up.
int DroppedRowTarget(int from, int drop);

// The edition switch 下载: values may be saved to a file.
bool SavingAllowed();

// Asks for a file (SelectSaveFile with title and the formats of codeMask) and writes lines into
// it, one GBK line each, ending CRLF. False when the user gave no name or the file could not be
// written.
bool SaveLinesAs(const std::string& title, uint32_t codeMask, const TTextStrList& lines);

// The SelectSaveFile mask of the formats with these codes.
uint32_t FormatCodes(std::initializer_list<int> codes);

// File format codes the pickers save as.
inline constexpr int kTextFormat = 11;       // 文本
inline constexpr int kItemListFormat = 12;   // 项目列表
inline constexpr int kItemIndexFormat = 22;  // 项目索引

inline constexpr int kPickerButtonWidth = 75;
inline constexpr int kPickerButtonHeight = 25;

// A push button of the pickers' size named `name`, with its caption and hint (UTF-8 here).
QPushButton* NewPickerButton(QWidget* parent, const char* name, const char* caption,
                             const char* hint = nullptr);

// Puts picker buttons side by side in panel, 8 pixels apart from its left edge, and makes the
// panel as large as the row.
void LayOutButtonRow(QWidget* panel, std::initializer_list<QPushButton*> buttons);
// Stacks the move buttons of a two-list picker in their panel, 32 pixels a step, 4 in from its
// left edge, and makes the panel as large as the stack.
void StackMoveButtons(QWidget* panel, std::initializer_list<QPushButton*> buttons);

// One side of a two-list picker: its group box with the filter edit above the list.
struct TPickerSide {
  QWidget* Group;
  QWidget* Filter;
  QWidget* List;
};

// Lays out a two-list picker of the form's size: the two sides share the width left beside the
// move-button panel ((width - panel width - 32) / 2 each) and the height less 54, their lists less
// 16 in width and 44 in height with the filter edits as wide; the panel stands 8 pixels right of
// the left side and centred in height, the right side 8 pixels further; the button row is centred
// 35 pixels above the bottom.
void LayOutTwoLists(const QWidget* form, const TPickerSide& left, QWidget* panel, const TPickerSide& right,
                    const QList<QWidget*>& buttonRow);

// A list box whose rows are moved by dragging one onto another: it reports the row pressed and the
// row it was dropped on, and leaves the moving to its owner, who keeps a model beside the rows.
class TDragListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TDragListBox(QWidget* parent);

 signals:
  void RowDropped(int from, int drop);

 protected:
  void dropEvent(QDropEvent* event) override;
};
