#pragma once
// The window's settings commands: 参数 and its eight page items open the settings dialog, the
// default style is restored or replaced, the settings are saved to and read from a parameter
// file, and what changed shows in the open window.

#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"

#include <QObject>

#include <cstdint>

class QAction;
class QTreeWidget;
class TfrmMain;

class TSettingsCommands : public QObject {
  Q_OBJECT

 public:
  // Gives 参数 its page items and the default-style items, fills the control panel's 参数 menu,
  // binds its button and the parameter-file items of 文件.
  explicit TSettingsCommands(TfrmMain& window);
  ~TSettingsCommands() override;

  // Opens the dialog on a page; returns the change mask (0 when nothing changed), or
  // kSettingsCancelled.
  static constexpr int kSettingsCancelled = -1;
  int miParamsClick(int page);

  // Makes the open window show SystemParam after a change; mask (SettingsChangeMask) names the
  // changes that need more than margins, check marks and a new layout: the script, the music, the
  // list style, item counts in captions, the order of the column tree and the list's hit marks.
  void ApplyDisplayParams(uint8_t mask);
  // Every index node shown in the tree takes its caption again, with or without its item count
  // as SystemParam.ShowItemCount says; the count is that of the node's search kind for a result
  // node, else of kind. Nodes without items of their kind, item leaves and anchors keep theirs.
  void RecaptionTreeNodes(QTreeWidget* tree, TArticleState kind);

  // 系统默认: the default style becomes the settings in effect. 设为默认: the settings in effect
  // become the default style.
  void miDefaultStyleClick();
  void miSetDefaultStyleClick();
  // 参数 保存 and 读取: the parameter file the program starts from changes only when the file was
  // written or read.
  void miSaveParamClick();
  void miReadParamClick();

  // The default-style items of 参数 and of the control panel's 参数 menu.
  QAction *miDefaultStyle, *miSetDefaultStyle, *pmiDefaultStyle, *pmiSetDefaultStyle;

 private:
  // The column trees follow a new order of the column item's values, or its item counts.
  void RebuildColumnTrees(uint8_t mask);
  // The list is made again in the new style from the node it shows (or the active page's).
  void RebuildListInStyle();

  TfrmMain& Window;
  // The commands whose dialog the help window's settings items open.
  static TSettingsCommands* handlerOwner;
};
