#pragma once
// The font chooser: a settings font (TFontRecord) by family, size (in points or by its Chinese size
// name), style, colour and character set, with a sample.

#include "foundation/StructureSettings.h"

#include <QDialog>

#include <span>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

struct TFontSize {
  int Points;
  const char* Name;  // UTF-8
};
// The 32 sizes a scalable font offers, in the order they are listed.
std::span<const TFontSize> FontSizeTable();

// The name of a character set (GBK): "中文简体(中国大陆)" for 134, "未知语系" for one without a name.
std::string CharsetName(int charset);

// An entry of the size or character-set list: its text (GBK) and value.
struct TFontListEntry {
  std::string Text;
  int Value = 0;
};
// Adds an entry unless one with its text is already there.
void AddFontListEntry(std::vector<TFontListEntry>& list, const std::string& text, int value);
// The sizes of a family: every table size when it is scalable, else its own sizes, each under the
// first table name of that value or as its number.
std::vector<TFontListEntry> FamilySizes(bool scalable, const std::vector<int>& ownSizes);
// The last entry with that value; -1 when none has it.
int LastEntryWithValue(const std::vector<TFontListEntry>& list, int value);
// The first entry whose upper-cased text begins with the trimmed, upper-cased typed text; -1 none.
int FirstEntryStartingWith(const std::vector<std::string>& texts, const std::string& typed);
// The character sets the installed family covers (by its writing systems).
std::vector<int> FamilyCharsets(const QString& family);

class TfrmFontParams : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmFontParams(QWidget* owner);

  QLineEdit* edtFontName;
  QListWidget* lbFontName;
  QGroupBox* gbFontSize;
  QLineEdit* edtFontSize;
  QListWidget* lbFontSize;
  QComboBox* cbCharSet;
  QCheckBox* ckBold;
  QCheckBox* ckItalic;
  QCheckBox* ckUnderline;
  QCheckBox* ckStrikeout;
  QPlainTextEdit* memSample;
  QPushButton* btnFontColor;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

  TFontRecord Sample;  // what the sample shows

  void LoadRecord(const TFontRecord& record);
  // A family chosen: sizes and character sets listed, the sample's size and set selected.
  void ChooseName(const QString& family);
  void ChooseSize(int row);

  std::vector<TFontListEntry> Sizes;
  std::vector<TFontListEntry> Charsets;

 protected:
  void reject() override;

 private:
  void ShowSample();
  void StyleClicked(uint8_t bit, bool on);

  bool quiet_ = false;
};

// The chooser titled `title` (GBK); the size group is disabled unless sizeEditable. On 1 the record
// takes the sample's name, size, style, colour and character set.
int SelectFont(const std::string& title, bool sizeEditable, TFontRecord& font);
