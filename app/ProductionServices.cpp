// The production dialogs' slots and what they say while the dialogs are not part of the program.
#include "app/ProductionServices.h"

#include "production/forms/DataManager.h"
#include "production/forms/DeriveForm.h"
#include "production/forms/RevertForm.h"
#include "search/forms/SelectGroup.h"

namespace {

// Fills each slot with a lambda calling the real dialog, adapting the signature where the two
// differ.
TProductionServices MakeDefaults() {
  TProductionServices services;
  services.ShowDataManager = [] { return ShowDataManagerDialog(); };
  services.RunDeriveData = [](int mode, TArticleState kind, const TExportRowsFiller& fill) {
    // The dialog passes a selection number and fill expects a bool, so selection 1 becomes true
    // and any other number false.
    return RunDeriveDialog(mode, kind, [fill](int selection, TItemIndexList& list) { fill(selection == 1, list); });
  };
  services.RunRevertToText = [](TArticleState kind, const TExportRowsFiller& fill) {
    // The group picker's result 1 becomes true; any other result counts as not chosen.
    return RunRevertDialog(kind, fill, [](TIntegerList& groups) { return SelectDataGroups(groups) == 1; });
  };
  return services;
}

}  // namespace

TProductionServices& ProductionServices() {
  // Built on the first call and returned by reference, so a slot replaced by a caller stays
  // replaced for later calls.
  static TProductionServices services = MakeDefaults();
  return services;
}

int ShowDataManager() { return ProductionServices().ShowDataManager(); }

int RunDeriveData(int mode, TArticleState kind, const TExportRowsFiller& fill) {
  return ProductionServices().RunDeriveData(mode, kind, fill);
}

int RunRevertToText(TArticleState kind, const TExportRowsFiller& fill) {
  return ProductionServices().RunRevertToText(kind, fill);
}
