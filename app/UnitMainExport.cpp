// The main window's export command: its dialog comes through the production services.
#include "app/ProductionServices.h"
#include "app/UnitMain.h"
#include "production/ExportGroup.h"

void TfrmMain::ConnectExportCommands() {
  for (QAction* item : {miExport, pmiExport, pmiDerive})
    connect(item, &QAction::triggered, this, &TfrmMain::miExportClick);
}

void TfrmMain::miExportClick() {
  RunDeriveData(dmExport, ListRows.Kind,
                [this](bool checkedOnly, TItemIndexList& items) { CollectListItems(checkedOnly, items); });
}
