#pragma once
// The page-image chooser: a small list from which the user picks one page image by its name, for
// example another page of the same number in the current issue.

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class TfrmSelectFormat : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSelectFormat(QWidget* owner);

  QLabel* lblFormatList;
  QListWidget* lbFormatList;
  QPushButton* btnOKay;
  QPushButton* btnHelp;
  QPushButton* btnCancel;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// Lets the user pick one of the names (one a line); the one at index, the first for a negative
// index, is chosen at first. The index chosen, -1 when cancelled or closed.
int SelectPageImage(const std::vector<std::string>& names, int index);
