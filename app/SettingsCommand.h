#pragma once
// The window's settings commands: 参数 and its eight page items open the settings dialog, and what
// the dialog changed shows in the open window.

#include "foundation/StructureSettings.h"

#include <QObject>

#include <cstdint>

class TfrmMain;

class TSettingsCommands : public QObject {
  Q_OBJECT

 public:
  // Gives 参数 its page items, fills the control panel's 参数 menu and binds its button.
  explicit TSettingsCommands(TfrmMain& window);
  ~TSettingsCommands() override;

  // Opens the dialog on a page; returns the change mask (0 when nothing changed), or
  // kSettingsCancelled.
  static constexpr int kSettingsCancelled = -1;
  int miParamsClick(int page);

 private:
  // The least that lets a change be seen: the window's texts in the new script, the list built
  // again in its new style, and every viewer laid out again in the new fonts, margins and scales.
  void ShowChangedSettings(const TSystemParam& before, uint8_t mask);

  TfrmMain& Window;
  // The commands whose dialog the help window's settings items open.
  static TSettingsCommands* handlerOwner;
};
