// The main window's data commands: their dialogs come through the production services.
#include "app/ProductionServices.h"
#include "app/RunModal.h"
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/LibraryCommands.h"
#include "app/SearchPanel.h"
#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/InitDataForm.h"
#include "production/ExportGroup.h"
#include "production/forms/MessageList.h"
#include "search/forms/SelectGroup.h"
#include "webout/forms/FormatTextForm.h"

#include <QToolButton>
#include <QTreeWidget>

// Ties the main-menu and popup actions for exporting, reverting to text, managing data and
// formatting text to one handler per command, so both ways in behave alike. The three list
// commands pass on the kind now listed and a callback, and the dialog decides through checkedOnly
// which rows List->CollectListItems gathers. The data manager follows another path: it rebuilds
// the catalogue and then ends this window with result 1.
void TfrmMain::ConnectExportCommands() {
  for (QAction* item : {miExport, pmiExport, pmiDerive})
    connect(item, &QAction::triggered, this, &TfrmMain::miExportClick);
  for (QAction* item : {miRevert, pmiRevert, pmiRevert2Text})
    connect(item, &QAction::triggered, this, &TfrmMain::miRevertClick);
  for (QAction* item : {miDataManager, pmiDataManager})
    connect(item, &QAction::triggered, this, &TfrmMain::miDataManagerClick);
  for (QAction* item : {miFormatText, pmiFormatText})
    connect(item, &QAction::triggered, this, &TfrmMain::miFormatTextClick);
  connect(btnSystemData, &QToolButton::clicked, this, [this] {
    // The button obeys the menu item's visibility, so hiding that item also shuts this route.
    if (miDataManager->isVisible()) miDataManagerClick();
  });
}

void TfrmMain::miExportClick() {
  RunDeriveData(dmExport, List->ListRows.Kind,
                [this](bool checkedOnly, TItemIndexList& items) { List->CollectListItems(checkedOnly, items); });
}

void TfrmMain::miFormatTextClick() {
  // The hooks are set before the dialog opens; a group choice counts as confirmed only on result
  // 1.
  FormatTextFormHooks.ChooseGroups = [](TIntegerList& groups) { return SelectDataGroups(groups) == 1; };
  FormatTextFormHooks.ShowMessages = [](TTORVAThread* worker, const TTextStrList* messages) {
    ShowErrorMessages(worker, messages);
  };
  ShowFormatTextExport(List->ListRows.Kind,
                       [this](bool checkedOnly, TItemIndexList& items) { List->CollectListItems(checkedOnly, items); }, this);
}

void TfrmMain::miRevertClick() {
  RunRevertToText(List->ListRows.Kind,
                  [this](bool checkedOnly, TItemIndexList& items) { List->CollectListItems(checkedOnly, items); });
}

void TfrmMain::miDataManagerClick() {
  // Any result but 1 leaves the window, its trees and the catalogue as they were.
  if (ShowDataManager() != 1) return;
  hide();
  SaveInstalledGroups(ProgramIniFileName());
  ForgetNotesOfUninstalledGroups();
  // The trees' nodes point into the catalogue that is rebuilt now: nothing may react to them.
  std::vector<QTreeWidget*> trees = {Search->tvSearch};
  for (const TKindView& view : KindViews) trees.insert(trees.end(), {view.DateTree, view.ColumnTree});
  for (QTreeWidget* tree : trees)
    if (tree) disconnect(tree, nullptr, Index, nullptr);
  RunInitData();
  // Both pointers refer to nodes from before the rebuild, so they are cleared before the window
  // closes.
  Index->CurrentIndexNode = nullptr;
  Index->CurrentTreeNode = nullptr;
  SetModalResult(this, 1);
}
