#pragma once
// What the personal library's dialogs share: a form with a grid in a group box above a centred row
// of buttons, its Modified flag, the hint that names the grid cell under the mouse, the questions
// they ask and the files they choose.

#include "render/HelpTopics.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QTableWidget;

// File types of the library's files, as masks of the file-type table's codes.
inline constexpr uint32_t BookmarkFileTypes = (1u << 15) | (1u << 18);      // 数据, 阅读书签
inline constexpr uint32_t StoredSearchFileTypes = (1u << 14) | (1u << 15);  // 检索结果, 数据
inline constexpr uint32_t ItemListFileTypes = (1u << 12) | (1u << 15);      // 项目列表, 数据
inline constexpr uint32_t WordPairFileTypes = (1u << 15) | (1u << 19);      // 数据, 汉字词表

// Asks for a file to read or to write (title and fileName GBK; fileName offers a name and receives
// the one chosen). False when none was chosen. Tests replace the dialogs through LibraryFileChooser.
bool ChooseLibraryFile(bool forSaving, const std::string& title, uint32_t types, std::string& fileName);
extern std::function<bool(bool forSaving, const std::string& title, std::string& fileName)> LibraryFileChooser;

// A push button of a dialog's button row, named name, that Enter does not press unless it is made
// the default; added to row when one is given.
QPushButton* NewDialogButton(QWidget* form, QBoxLayout* row, const char* name, const char* captionUtf8);

using TLibraryFileAction = std::function<bool(const std::string& fileName)>;
// Asks for a file to read (offering defaultName) and reads it through load, refusing a bad file
// with a message (ImportLibraryFile). False when none was chosen or it was refused: the caller
// then puts back what it kept.
bool ImportChosenLibraryFile(const char* defaultName, const std::string& title, uint32_t types, const TLibraryFileAction& load);
// Asks for a file to write and saves through save; a failure is reported as
// "<whatUtf8>不能被写入到文件“…”，可能是磁盘满了或者您没有写入的权限。".
void SaveChosenLibraryFile(const char* defaultName, const std::string& title, uint32_t types, const TLibraryFileAction& save,
                           const char* whatUtf8);

// A confirmation (GBK, script 0) with Yes and No; true for Yes.
bool ConfirmLibraryChange(const std::string& question);

// A library dialog: a group box holding the form's grid(s), a centred row of buttons below it.
// Esc closes with EscapeResult (the editors' "&X关闭" is also their cancel button); the close box
// gives 2.
class TLibraryDialog : public QDialog {
  Q_OBJECT

 public:
  TLibraryDialog(const char* name, const char* captionUtf8, const char* groupUtf8);

  bool Modified = false;
  int EscapeResult = 1;
  QGroupBox* gbList;
  QBoxLayout* ListLayout;  // the group box's contents

  // A grid of whole-row selection with these column titles (UTF-8), converted to the display
  // script when convert.
  QTableWidget* AddGrid(const char* name, const std::vector<const char*>& titlesUtf8, bool convert);
  QPushButton* AddButton(const char* name, const char* captionUtf8, std::function<void()> click);
  // The help button of the form's topic, as every dialog has one.
  QPushButton* AddHelpButton(THelpTopic topic);
  void CloseWith(int result);
  // Converts the form's texts to the display script and gives it the skin; call when it is built.
  void Finish();

  // Writes one row of cells (GBK), converted to the display script when convert; the grid grows to
  // hold the row.
  static void SetRowCells(QTableWidget* grid, int row, const std::vector<std::string>& cells, bool convert);
  // Renumbers the first column from row `from` on: " " + row number.
  static void RenumberRows(QTableWidget* grid, int from);
  // Hints of a grid: "第" + number cell + noun, and over a data column "的" + title + ":" + text.
  void ShowCellHints(QTableWidget* grid, const char* nounUtf8, bool convert);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QHBoxLayout* buttonRow_;
};
