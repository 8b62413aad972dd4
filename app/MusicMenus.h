#pragma once
// The reading window's background-music commands: 音乐 of 功能 and the control panel's 音乐 button
// with its menu choose the music mode (none, in order, random) or one tune of the edition's
// playlist to repeat; the front page plays by the new mode.

#include <QObject>

#include <array>

class QAction;
class QMenu;
class TfrmMain;

class TMusicMenus : public QObject {
  Q_OBJECT

 public:
  // Fills the button's menu as 音乐 and builds both from the playlist (BuildMusicMenu).
  explicit TMusicMenus(TfrmMain& window);

  // One item per tune in both single-tune menus; the menus and the button show only with tunes.
  void BuildMusicMenu();
  // The tune's item: caption "&" + key + name, Ctrl+Alt+key, the key 0-9 then A, B, ...
  void AddMusicItem(QMenu* menu, int tune);
  // The items of the current music mode, and of the single tune in mode 1, are checked.
  void UpdateMusicMenu();
  void miSingleMusicClick(int tune);
  // mode: 0 none, 2 in order, 3 random.
  void pmiBackMusicClick(int mode);
  // Music off when it plays, else random.
  void btnBackMusicClick();

  // The button's menu: its mode items and its single-tune menu.
  QAction *pmiNoBackMusic, *pmiOrderMusic, *pmiRandomMusic;
  QMenu* pmiSingleMusic;

 private:
  void MusicModeChanged();
  TfrmMain& Window;
  // The checked items of the menu bar's and of the button's menu; none before the first update.
  std::array<QAction*, 2> checked_{};
};
