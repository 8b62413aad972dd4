#pragma once
// The self-made character picker: every self-made character of the catalogue as a bitmap in a
// grid, numbered first over the half-width characters, then over the full-width ones.

#include <QDialog>

#include <cstdint>
#include <vector>

class QGroupBox;
class QPainter;
class QPushButton;
class QRect;
class QTableWidget;
class QWidget;

class TfrmCustomFonts : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmCustomFonts(QWidget* owner);

  QGroupBox* gbCustomFonts;
  QTableWidget* sgCustomFonts;
  QWidget* pnlButtons;
  QPushButton* btnOKay;
  QPushButton* btnHelp;
  QPushButton* btnCancel;

  // h + f: the half-width characters, then the full-width ones.
  int GlyphCount() const { return static_cast<int>(bitmaps_.size()); }
  // The number shown by the data cell in column x and row y (both from 1); -1 for a fixed cell.
  int NumberAt(int x, int y) const;
  // The number of the current cell when it shows a character; -1 otherwise.
  int CurrentNumber() const;
  // Paints the cell of number n into rect: highlighted when selected, the bitmap at the cell's
  // left + 4, top + 1, 8 pixels wide for a half-width and 16 for a full-width character.
  void DrawGlyphCell(QPainter& painter, const QRect& rect, int n, bool selected) const;

  void sgCustomFontsDblClick();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void LoadBitmaps();
  void Renumber();

  // Per number its bitmap: 16 bytes half-width, 32 bytes full-width.
  std::vector<std::vector<uint8_t>> bitmaps_;
  int columns_ = 2;
};

// The picker: 1 when OK or a double click chose a character (index is then its number), otherwise
// the result (2 cancelled) with index -1. The number always names a character of the catalogue.
int SelectCustomGlyph(int& index);
