#pragma once
// The colour chooser: a colour by name from the program's table of named colours, or by its red,
// green and blue values. Colours are $BBGGRR integers, as the settings keep them.

#include <QDialog>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

struct TNamedColor {
  uint32_t Rgb;      // RRGGBB
  const char* Name;  // as the list shows it
  int32_t Value() const;  // $BBGGRR
};

// The 139 named colours, ordered by their $BBGGRR value.
std::span<const TNamedColor> NamedColors();
// The first entry whose value is at least `colour`; -1 when none is.
int NamedColorAtLeast(int32_t colour);
// The first entry whose name begins with `text`, letter case ignored; -1 for none or an empty text.
int NamedColorStartingWith(std::string_view text);
// What the sample shows for a colour: the name of the entry with exactly that value, else the
// value as 8 hexadecimal digits.
std::string ColorSampleText(int32_t colour);

class TfrmColorParam : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmColorParam(QWidget* owner);

  QSpinBox* seRedValue;
  QSpinBox* seGreenValue;
  QSpinBox* seBlueValue;
  QLineEdit* edtColorName;
  QListWidget* lbColorName;
  QLabel* pnlColorSample;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

  int32_t Color = 0;

  // Selects the first entry at or above the colour and shows the colour.
  void SetColor(int32_t colour);

 protected:
  void reject() override;

 private:
  void ShowSample(const std::string& text);
  void SpinChanged();
  void ListClicked(int row);

  bool quiet_ = false;
};

// The chooser titled `title` (GBK; none: the form's own) on `colour`; on 1 the colour is the one chosen.
int SelectColor(const std::string& title, int32_t& colour);
