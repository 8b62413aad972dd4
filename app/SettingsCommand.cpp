#include "app/SettingsCommand.h"

#include "app/Helper.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/SettingsForm.h"
#include "app/UnitMain.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

TSettingsCommands* TSettingsCommands::handlerOwner = nullptr;

TSettingsCommands::TSettingsCommands(TfrmMain& window) : QObject(&window), Window(window) {
  auto* pages = new QMenu(&window);
  pages->setObjectName("miParamsPages");
  AddSettingsPageItems(pages, "miParams", [this](int page) { miParamsClick(page); });
  window.miParams->setMenu(pages);
  AddSettingsPageItems(window.pmParameters, "pmiParams", [this](int page) { miParamsClick(page); });
  connect(window.btnParameters, &QToolButton::clicked, this, [this] { miParamsClick(0); });
  // The help window's settings items open the same dialog on the newest window while it lives.
  HelpSettingsHandler = [guard = QPointer<TSettingsCommands>(this)](int page) {
    return guard && guard->miParamsClick(page) != kSettingsCancelled ? 1 : 2;
  };
  handlerOwner = this;
}

TSettingsCommands::~TSettingsCommands() {
  if (handlerOwner != this) return;  // a newer window has taken the help window's settings items
  HelpSettingsHandler = nullptr;
  handlerOwner = nullptr;
}

int TSettingsCommands::miParamsClick(int page) {
  const TSystemParam before = SystemParam;
  if (ShowSystemParams(page, Window.Index->CurrentKind()) != 1) return kSettingsCancelled;
  const uint8_t mask = SettingsChangeMask(before, SystemParam);
  ShowChangedSettings(before, mask);
  return mask;
}

void TSettingsCommands::ShowChangedSettings(const TSystemParam& before, uint8_t mask) {
  if (mask & scScript) {
    const auto script = static_cast<TChineseScript>(SystemParam.ChineseScript);
    SystemParam.ChineseScript = before.ChineseScript;  // the script the texts are in now
    if (script == csSimplified) Window.btnJianTiFontClick();
    else if (script == csTraditional) Window.btnFanTiFontClick();
  }
  TIndexColumn& index = *Window.Index;
  if ((mask & (scListStyle | scItemCount | scListHighlight)) && index.CurrentTreeNode) {
    if (index.TreeNodeType(index.CurrentTreeNode) == 4) {
      index.DropItemLeaves();
      index.CurrentTreeNode = index.CurrentTreeNode->parent();
    }
    QTreeWidgetItem* node = index.CurrentTreeNode;
    index.DropItemLeaves();
    index.CurrentTreeNode = nullptr;
    if (node) index.tvTreeNodeChange(node->treeWidget(), node);
  }
  for (TKindView& view : Window.KindViews)
    if (view.Viewer && ValidItemRef(&view.Viewer->GetItemRef())) view.Viewer->Relayout();
  Window.List->sgListView->viewport()->update();
}
