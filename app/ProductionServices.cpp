// The production dialogs' slots and what they say while the dialogs are not part of the program.
#include "app/ProductionServices.h"

#include "foundation/MsgDlg.h"
#include "platform/GbkText.h"
#include "production/forms/DataManager.h"
#include "production/forms/DeriveForm.h"

using platform::Gbk;

namespace {

int Missing(const char* what) {
  ShowMessageBox(Gbk(what), mtInformation, mbOK);
  return 2;
}

TProductionServices MakeDefaults() {
  TProductionServices services;
  services.ShowDataManager = [] { return ShowDataManagerDialog(); };
  services.RunDeriveData = [](int mode, TArticleState kind, const TExportRowsFiller& fill) {
    return RunDeriveDialog(mode, kind, [fill](int selection, TItemIndexList& list) { fill(selection == 1, list); });
  };
  services.RunRevertToText = [](TArticleState, const TExportRowsFiller&) {
    return Missing("本程序尚未带有还原为标引文本的功能。");
  };
  return services;
}

}  // namespace

TProductionServices& ProductionServices() {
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
