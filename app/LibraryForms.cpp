/*
 * Builds the common frame of the library dialogs and routes their file choices into the guarded
 * import and save. A derived or calling form constructs the frame, adds grids and buttons, and
 * calls Finish once they are in place. Cell texts arrive in GBK and are turned into display text
 * when a row is written. The file helpers first ask for a name and touch no file when none is
 * chosen.
 */
#include "app/LibraryForms.h"

#include "app/LibraryData.h"

#include "app/RunModal.h"
#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/MsgDlg.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

using platform::FormText;
using platform::Gbk;
using platform::ToQString;

// While this is empty, the real file dialogs are used.
std::function<bool(bool forSaving, const std::string& title, std::string& fileName)> LibraryFileChooser;

bool ChooseLibraryFile(bool forSaving, const std::string& title, uint32_t types, std::string& fileName) {
  // The replacement is not told the file types; an empty name counts as no choice even if it
  // returns true.
  if (LibraryFileChooser) return LibraryFileChooser(forSaving, title, fileName) && !fileName.empty();
  const std::string offered = fileName;
  // A file of an extension outside the table comes back without a row, under its own name.
  const TFileFormatInfo* chosen =
      forSaving ? SelectSaveFile(title, types, fileName) : SelectOpenFile(title, types, fileName);
  // Without a row, a changed name is the only sign of a choice: offered "a.dat" and returned
  // "b.xyz" is accepted, while an unchanged name counts as cancelled.
  return (chosen || fileName != offered) && !fileName.empty();
}

QPushButton* NewDialogButton(QWidget* form, QBoxLayout* row, const char* name, const char* captionUtf8) {
  auto* button = new QPushButton(FormText(captionUtf8), form);
  button->setObjectName(name);
  // Qt makes push buttons in a dialog auto-default, which would let Enter press whichever has the
  // focus.
  button->setAutoDefault(false);
  if (row) row->addWidget(button);
  return button;
}

bool ImportChosenLibraryFile(const char* defaultName, const std::string& title, uint32_t types, const TLibraryFileAction& load) {
  std::string file = defaultName;
  return ChooseLibraryFile(false, title, types, file) && ImportLibraryFile(file, load);
}

void SaveChosenLibraryFile(const char* defaultName, const std::string& title, uint32_t types, const TLibraryFileAction& save,
                           const char* whatUtf8) {
  std::string file = defaultName;
  // The failure text is built after the choice because it names the chosen file, not the offered
  // one.
  if (ChooseLibraryFile(true, title, types, file)) SaveLibraryFile(file, save, WriteFailureText(whatUtf8, file));
}

// Any answer other than Yes counts as a refusal.
bool ConfirmLibraryChange(const std::string& question) {
  return ShowMessageBox(question, mtConfirmation, mbYes | mbNo) == mrYes;
}

TLibraryDialog::TLibraryDialog(const char* name, const char* captionUtf8, const char* groupUtf8) {
  setObjectName(name);
  setWindowTitle(FormText(captionUtf8));
  resize(720, 420);
  auto* column = new QVBoxLayout(this);
  gbList = new QGroupBox(FormText(groupUtf8), this);
  gbList->setObjectName("gbList");
  ListLayout = new QVBoxLayout(gbList);
  column->addWidget(gbList, 1);
  buttonRow_ = new QHBoxLayout;
  // The two stretches centre the buttons; AddButton relies on the second one staying last in the
  // row.
  buttonRow_->addStretch(1);
  buttonRow_->addStretch(1);
  column->addLayout(buttonRow_);
}

// The grid starts without rows, and SetRowCells adds them. Cells cannot be edited in place.
QTableWidget* TLibraryDialog::AddGrid(const char* name, const std::vector<const char*>& titlesUtf8, bool convert) {
  auto* grid = new QTableWidget(0, static_cast<int>(titlesUtf8.size()), gbList);
  grid->setObjectName(name);
  QStringList titles;
  for (const char* title : titlesUtf8) titles << (convert ? ShownInScript(Gbk(title)) : FormText(title));
  grid->setHorizontalHeaderLabels(titles);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
  grid->horizontalHeader()->setStretchLastSection(false);
  grid->verticalHeader()->setVisible(false);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The data columns take what their texts need; the name column the width left over.
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Section 1 must exist before its mode can be set, hence the test for a second column.
  if (titlesUtf8.size() > 1) grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  grid->horizontalHeader()->setMinimumSectionSize(40);
  ListLayout->addWidget(grid);
  return grid;
}

QPushButton* TLibraryDialog::AddButton(const char* name, const char* captionUtf8, std::function<void()> click) {
  QPushButton* button = NewDialogButton(this, nullptr, name, captionUtf8);
  // Inserting before the closing stretch keeps the buttons in the order of the calls: the first
  // goes to index 1, the second to index 2.
  buttonRow_->insertWidget(buttonRow_->count() - 1, button);
  // An empty click leaves the button unconnected, so the caller can connect it itself, as
  // AddHelpButton does.
  if (click) connect(button, &QPushButton::clicked, this, std::move(click));
  return button;
}

QPushButton* TLibraryDialog::AddHelpButton(THelpTopic topic) {
  QPushButton* help = AddButton("btnHelp", "&H帮助", nullptr);
  ConnectHelp(this, help, topic);
  return help;
}

void TLibraryDialog::CloseWith(int result) { SetModalResult(this, result); }

void TLibraryDialog::Finish() {
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
}

// Cells beyond the last column are dropped, and columns without a cell keep their old item. The
// grid only grows here; surplus rows must be removed by the caller. It owns the items, and setItem
// deletes the one it replaces.
void TLibraryDialog::SetRowCells(QTableWidget* grid, int row, const std::vector<std::string>& cells, bool convert) {
  if (grid->rowCount() <= row) grid->setRowCount(row + 1);
  for (int column = 0; column < static_cast<int>(cells.size()) && column < grid->columnCount(); ++column) {
    const QString text = convert ? ShownInScript(cells[static_cast<size_t>(column)]) : ToQString(cells[static_cast<size_t>(column)]);
    grid->setItem(row, column, new QTableWidgetItem(text));
  }
}

// After row 4 is removed, calling this with 4 is enough, since the rows above keep their numbers.
void TLibraryDialog::RenumberRows(QTableWidget* grid, int from) {
  for (int row = from; row < grid->rowCount(); ++row)
    grid->setItem(row, 0, new QTableWidgetItem(QString(" %1").arg(row + 1)));
}

void TLibraryDialog::ShowCellHints(QTableWidget* grid, const char* nounUtf8, bool convert) {
  // Without mouse tracking, cellEntered would come only while a mouse button is held down.
  grid->setMouseTracking(true);
  const std::string noun = Gbk(nounUtf8);
  // The captures are copies, apart from the grid pointer, because the handler outlives this call.
  // Cell texts and titles are already in display form, so only the fixed words and the noun are
  // converted.
  connect(grid, &QTableWidget::cellEntered, this, [grid, noun, convert](int row, int column) {
    auto cell = [grid](int r, int c) {
      const QTableWidgetItem* item = grid->item(r, c);
      return item ? item->text().trimmed() : QString();
    };
    auto shown = [convert](const std::string& gbk) { return convert ? ShownInScript(gbk) : ToQString(gbk); };
    QString hint = shown(Gbk("第")) + cell(row, 0) + shown(noun);
    // Over the number column the hint stops at the noun, because the number is already in it.
    if (column > 0) {
      const QTableWidgetItem* title = grid->horizontalHeaderItem(column);
      hint += shown(Gbk("的")) + (title ? title->text().trimmed() : QString()) + ":" + cell(row, column);
    }
    grid->setToolTip(hint);
    QToolTip::showText(QCursor::pos(), hint, grid);
  });
}

void TLibraryDialog::keyPressEvent(QKeyEvent* event) {
  // Handled before QDialog sees the key, as its own Esc handling would reject the dialog instead
  // of giving EscapeResult. Esc with a modifier and other keys go on to QDialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    CloseWith(EscapeResult);
    return;
  }
  QDialog::keyPressEvent(event);
}
