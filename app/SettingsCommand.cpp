// The main window's settings commands: 参数 and its pages open the settings dialog, and what it
// changed shows in the open window.
#include "app/UnitMain.h"

#include "app/ItemList.h"
#include "app/SettingsForm.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

void TfrmMain::ConnectSettingsCommands() {
  auto* pages = new QMenu(this);
  pages->setObjectName("miParamsPages");
  AddSettingsPageItems(pages, "miParams", [this](int page) { miParamsClick(page); });
  miParams->setMenu(pages);
  AddSettingsPageItems(pmParameters, "pmiParams", [this](int page) { miParamsClick(page); });
  connect(btnParameters, &QToolButton::clicked, this, [this] { miParamsClick(0); });
}

uint8_t TfrmMain::miParamsClick(int page) {
  const TSystemParam before = SystemParam;
  if (ShowSystemParams(page, CurrentKind()) != 1) return 0;
  const uint8_t mask = SettingsChangeMask(before, SystemParam);
  ShowChangedSettings(before, mask);
  return mask;
}

// The least that lets the change be seen: the window's texts in the new script, the list built
// again in its new style, and every viewer laid out again in the new fonts, margins and scales.
void TfrmMain::ShowChangedSettings(const TSystemParam& before, uint8_t mask) {
  if (mask & scScript) {
    const auto script = static_cast<TChineseScript>(SystemParam.ChineseScript);
    SystemParam.ChineseScript = before.ChineseScript;  // the script the texts are in now
    SetChineseScript(script);
  }
  if ((mask & (scListStyle | scItemCount | scListHighlight)) && CurrentTreeNode) {
    if (TreeNodeType(CurrentTreeNode) == 4) {
      DropItemLeaves();
      CurrentTreeNode = CurrentTreeNode->parent();
    }
    QTreeWidgetItem* node = CurrentTreeNode;
    DropItemLeaves();
    CurrentTreeNode = nullptr;
    if (node) tvTreeNodeChange(node->treeWidget(), node);
  }
  for (TKindView& view : KindViews)
    if (view.Viewer && ValidItemRef(&view.Viewer->GetItemRef())) view.Viewer->Relayout();
  List->sgListView->viewport()->update();
}
