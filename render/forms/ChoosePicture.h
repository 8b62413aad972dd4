#pragma once
// The picture chooser ("选择图案"): a picture setting loaded from a file, cleared, or made
// see-through. A picture counts as see-through when it has an alpha channel; making one see-through
// clears every pixel of its bottom-left pixel's colour.

#include "foundation/GraphicUtils.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TfrmEditImage : public QDialog {
  Q_OBJECT

 public:
  TfrmEditImage(QWidget* owner, const TGraphicRef& graphic);

  QLabel* imgImage;
  QCheckBox* ckTransparent;
  QPushButton* btnLoadFromFile;
  QPushButton* btnClearImage;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

  TGraphicRef Working;  // the form's own copy

  // Loads a picture file into the working copy; False (working copy kept) when it cannot be read.
  bool LoadFile(const std::string& gbkPath, const char* format);
  void ShowPicture();

 protected:
  void reject() override;

 private:
  void SetTransparent(bool on);
};

// On 1 the graphic becomes a copy of the chosen picture (none when it was cleared).
int SelectPicture(TGraphicRef& graphic);
