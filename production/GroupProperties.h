#pragma once
// The settings with which a new data group is written: the minor version of the 2005 format, the
// largest data file, compression of the content blocks and the full-text dictionaries. Export,
// merge and adding a group keep one record, let the user edit it in TfrmGroupProp and hand it to
// TDataMaker (ApplyGroupProperties).

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataMaker;

struct TGroupProperties {
  uint16_t DataMinor = 13;           // minor version to write, 0 to 13
  uint32_t MaxFileSize = 2097152000; // largest data file in bytes (2000 MB)
  uint8_t Compress = 1;              // 1: compress content blocks
  uint8_t MakeDictionary = 1;        // 1: build the DIC files
  bool operator==(const TGroupProperties&) const = default;
};

// The four defaults.
void InitGroupProperties(TGroupProperties& properties);

// Shows TfrmGroupProp filled from properties; on OK (result 1) the edited values are copied back.
// Returns the dialog's result (1 OK, 2 Cancel).
int EditGroupProperties(TGroupProperties& properties);

// Hands the settings to a writer whose output is open and which holds no item yet. The writer
// ignores a minor version above 13 and a size outside 1 MB to 2000 MB and keeps its own.
void ApplyGroupProperties(const TGroupProperties& properties, TDataMaker& maker);

// The dialog "新数据组属性".
class TfrmGroupProp : public QDialog {
  Q_OBJECT

public:
  explicit TfrmGroupProp(QWidget* owner);

  void SetProperties(const TGroupProperties& properties);
  // The edited values; the record's other fields are not touched.
  void GetProperties(TGroupProperties& properties) const;

  QLabel* lblFileSize;
  QLineEdit* edtFileSize;  // "!9999 兆字节": up to four digits of megabytes
  QLabel* lblDataMinor;
  QComboBox* cbDataMinor;  // minor versions 13 down to 0
  QCheckBox* ckCompress;
  QCheckBox* ckDictionary;
  QPushButton* btnOKay;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void edtFileSizeEnter();
  void edtFileSizeExit();
  void ckDictionaryClick();
  void btnHelpClick();

  std::string EnteredText;  // the edit's text when it took the focus
};
