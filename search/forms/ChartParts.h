#pragma once
// What the chart and series dialogs share: the small buttons whose 16 x 16 glyph shows a colour,
// pen or brush and holds its value, the pen and brush dialogs, and the binding of controls to the
// fields of a settings record.
//
// The dialogs edit a working copy of their record through bindings: loading sets each control
// from its field without writing anything, and only a change the user makes writes its field. So
// storing the copy back leaves every field nobody changed with its bytes as they were, also fields
// whose controls show less than they hold (reals shown with three decimals, sizes clamped by a
// spin's range).

#include "foundation/StructureSettings.h"
#include "render/HelpTopics.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// ---- Value buttons ------------------------------------------------------------------------------

void SetColorGlyph(QAbstractButton* button, int32_t colour);
int32_t GetGlyphColor(const QAbstractButton* button);
void SetPenGlyph(QAbstractButton* button, const TPenParams& pen);
TPenParams GetPenFromGlyph(const QAbstractButton* button);
void SetBrushGlyph(QAbstractButton* button, const TBrushParams& brush);
TBrushParams GetBrushFromGlyph(const QAbstractButton* button);

// ---- Pen and brush dialogs ----------------------------------------------------------------------

class TfrmBorderParam : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmBorderParam(QWidget* owner);

  QCheckBox* ckLineVisible;
  QGroupBox* rgLineStyle;
  QButtonGroup* LineStyles;
  QLabel* lblLineWidth;
  QSpinBox* edtLineWidth;
  QPushButton* btnLineColor;
  QPushButton* btnOKay;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

  void LoadPen(const TPenParams& pen);
  TPenParams StorePen() const;
  void ckLineVisibleClick();

 protected:
  void reject() override;
};

class TfrmPatternParam : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPatternParam(QWidget* owner);

  QGroupBox* rgPatternStyle;
  QButtonGroup* PatternStyles;
  QPushButton* btnPatternColor;
  QPushButton* btnOKay;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

  void LoadBrush(const TBrushParams& brush);
  TBrushParams StoreBrush() const;

 protected:
  void reject() override;
};

// The pen or brush dialog, titled "设置" + partName when one is given (GBK); the record is written
// only on 1.
int EditBorderParams(TPenParams& pen, const std::string& partName = {});
int EditPatternParams(TBrushParams& brush, const std::string& partName = {});

// ---- Bindings -----------------------------------------------------------------------------------

template <typename T>
using TFieldOf = std::function<T&()>;

class TFieldBinder {
 public:
  // Every bound control from its field, then the enabling rules.
  void Load();
  // The enabling rules alone.
  void Refresh();

  QCheckBox* Check(QWidget* parent, const char* name, const char* caption, TFieldOf<uint8_t> field);
  QSpinBox* Spin(QWidget* parent, const char* name, int minimum, int maximum, int step, TFieldOf<int32_t> field);
  // An option group of captions laid out in columns; the field is the index of the chosen option.
  QGroupBox* Options(QWidget* parent, const char* name, const char* title, std::initializer_list<const char*> captions,
                     int columns, TFieldOf<uint8_t> field);
  QGroupBox* CursorOptions(QWidget* parent, const char* name, const char* title, TFieldOf<int16_t> field);
  QLineEdit* Text(QWidget* parent, const char* name, TFieldOf<std::string> field);
  QPlainTextEdit* Memo(QWidget* parent, const char* name, TFieldOf<std::string> field);
  // A real shown with three decimals; WholeAsReal reads it back as a whole number.
  QLineEdit* Real(QWidget* parent, const char* name, TFieldOf<float> field);
  QLineEdit* WholeAsReal(QWidget* parent, const char* name, TFieldOf<int32_t> field);
  // Angles 0, 90, 180, 270 as the combo's index.
  QComboBox* Angle(QWidget* parent, const char* name, TFieldOf<int32_t> field);
  QPushButton* Colour(QWidget* parent, const char* name, const char* caption, const char* hint, TFieldOf<int32_t> field);
  QPushButton* Pen(QWidget* parent, const char* name, const char* caption, const char* hint, TFieldOf<TPenParams> field);
  QPushButton* Brush(QWidget* parent, const char* name, const char* caption, const char* hint,
                     TFieldOf<TBrushParams> field);
  QPushButton* Font(QWidget* parent, const char* name, const char* caption, const char* hint,
                    TFieldOf<TFontRecord> field, std::function<void()> changed = {});
  // While box is checked the widgets are enabled.
  void Enables(QCheckBox* box, std::initializer_list<QWidget*> widgets);
  // A rule of its own, run after loading and after every change.
  void Rule(std::function<void()> rule);

 private:
  void Changed();

  std::vector<std::function<void()>> loads_;
  std::vector<std::function<void()>> rules_;
  bool loading_ = false;
};

// ---- Layout of the dialogs' pages --------------------------------------------------------------

// The page's controls in rows from the top, each row from the left.
void LayRows(QWidget* page, std::initializer_list<std::initializer_list<QWidget*>> rows);
// A label before its control (a click on the label focuses the control), as one widget.
QWidget* Labeled(QWidget* parent, const char* caption, QWidget* control);
// A titled group holding rows of controls.
QGroupBox* Group(QWidget* parent, const char* name, const char* title,
                 std::initializer_list<std::initializer_list<QWidget*>> rows);
// An option group of captions in a grid of columns, each option's index its id in group.
QGroupBox* OptionGroup(QWidget* parent, const char* name, const char* title, std::initializer_list<const char*> captions,
                       int columns, QButtonGroup*& group);
// The buttons of a dialog in a row, centred.
QWidget* ButtonBar(QWidget* parent, std::initializer_list<QPushButton*> buttons);
QPushButton* DialogButton(QWidget* parent, const char* name, const char* caption);

// The buttons of the chart and series dialogs: 确定 (1), 放弃 (2), 保存 (no command) and 帮助.
struct TSettingsButtons {
  QPushButton* OKay;
  QPushButton* Cancel;
  QPushButton* Help;
  QPushButton* Save;
};
// Lays the pages out above the buttons, connects them with help on topicUtf8, and gives the form
// its script, skin and scaled limits.
TSettingsButtons FinishSettingsDialog(QDialog* form, QWidget* pages, THelpTopic topic);

// The cursor numbers of the series' cursor options, in option order.
const std::vector<int16_t>& CursorTable();
