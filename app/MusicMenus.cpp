/*
 * Keeps the music choices of the menu bar and of the button's popup in step with the mode stored
 * in SystemParam. A click writes the mode, and for a single tune its index, then calls the
 * window's music hook, moves the check marks and returns the focus to the reader. Tune items hold
 * positions in MusicList, so BuildMusicMenu has to run again whenever that list changes.
 */
#include "app/MusicMenus.h"

#include "app/ReaderPages.h"
#include "app/SplashMusic.h"
#include "app/UnitMain.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>

#include <utility>

using platform::FormText;
using platform::Gbk;
using platform::ToQString;

namespace {

enum TMusicMode : uint8_t { mmNone = 0, mmSingle = 1, mmInOrder = 2, mmRandom = 3 };

// Tunes from index 0 to 9 take their digit as key, 10 on the letters A to Z.
constexpr int kKeyedTunes = 36;

// Valid for 0 to 35 only, so callers test kKeyedTunes first: 9 gives '9', 10 gives 'A', 35 gives
// 'Z'.
char TuneKey(int tune) { return tune < 10 ? static_cast<char>('0' + tune) : static_cast<char>('A' + tune - 10); }

QAction* AddModeItem(QMenu* menu, const char* name, const char* caption) {
  QAction* item = menu->addAction(FormText(caption));
  item->setObjectName(name);
  item->setCheckable(true);
  return item;
}

}  // namespace

TMusicMenus::TMusicMenus(TfrmMain& window) : QObject(&window), Window(window) {
  QMenu* popup = Window.pmBackMusic;
  pmiNoBackMusic = AddModeItem(popup, "pmiNoBackMusic", "&N不播放");
  pmiOrderMusic = AddModeItem(popup, "pmiOrderMusic", "&O顺序播放");
  pmiRandomMusic = AddModeItem(popup, "pmiRandomMusic", "&R随机播放");
  pmiSingleMusic = popup->addMenu(FormText("&S单一乐曲"));
  pmiSingleMusic->setObjectName("pmiSingleMusic");
  // setChecked has no effect on an action that is not checkable, so the menu bar's items need this
  // before the first update.
  for (QAction* item : {Window.miNoMusic, Window.miOrderMusic, Window.miRandomMusic}) item->setCheckable(true);
  const std::array<std::pair<QAction*, uint8_t>, 6> modeItems = {{{Window.miNoMusic, mmNone},
                                                                  {pmiNoBackMusic, mmNone},
                                                                  {Window.miOrderMusic, mmInOrder},
                                                                  {pmiOrderMusic, mmInOrder},
                                                                  {Window.miRandomMusic, mmRandom},
                                                                  {pmiRandomMusic, mmRandom}}};
  for (auto [item, mode] : modeItems)
    connect(item, &QAction::triggered, this, [this, mode = mode] { pmiBackMusicClick(mode); });
  connect(Window.btnBackMusic, &QToolButton::clicked, this, &TMusicMenus::btnBackMusicClick);
  // Comes last: it fills pmiSingleMusic and checks the mode items, which must exist by then.
  BuildMusicMenu();
}

void TMusicMenus::BuildMusicMenu() {
  for (QMenu* menu : {Window.miSingleMusic, pmiSingleMusic}) {
    menu->clear();
    for (int tune = 0; tune < static_cast<int>(MusicList.size()); ++tune) AddMusicItem(menu, tune);
  }
  // Clearing the menus deleted their tune items, so the remembered pointers must be dropped before
  // UpdateMusicMenu would uncheck through them.
  checked_ = {};
  const bool tunes = !MusicList.empty();
  Window.miBackMusic->menuAction()->setVisible(tunes);
  Window.miBackMusic->menuAction()->setEnabled(tunes);
  Window.btnBackMusic->setVisible(tunes);
  Window.btnBackMusic->setEnabled(tunes);
  UpdateMusicMenu();
}

void TMusicMenus::AddMusicItem(QMenu* menu, int tune) {
  const std::string name = TuneNameOf(MusicList[static_cast<size_t>(tune)]);
  const bool keyed = tune < kKeyedTunes;
  // Tune 10 named "Song" becomes "&ASong"; from tune 36 on the caption is the bare name and there
  // is no shortcut.
  QAction* item = menu->addAction(ToQString(keyed ? std::string("&") + TuneKey(tune) + name : name));
  item->setData(tune);
  item->setCheckable(true);
  item->setStatusTip(ToQString(Gbk("重复播放“") + name + Gbk("”")));
  if (keyed) {
    // Qt's key codes for 0-9 and A-Z equal the character codes, so the cast is enough.
    item->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier,
                                                   static_cast<Qt::Key>(QChar(TuneKey(tune)).unicode()))));
    // The button's twin shows the key; the menu bar's item answers it.
    if (menu == pmiSingleMusic) item->setShortcutContext(Qt::WidgetShortcut);
  }
  connect(item, &QAction::triggered, this, [this, tune] { miSingleMusicClick(tune); });
}

void TMusicMenus::UpdateMusicMenu() {
  for (QAction*& item : checked_) {
    if (item) item->setChecked(false);
    item = nullptr;
  }
  // Items were added in playlist order to an empty menu, so position equals tune index. A stored
  // index past the end, say 5 with three tunes, yields null and nothing is checked.
  auto tuneItem = [](QMenu* menu) -> QAction* {
    const QList<QAction*> items = menu->actions();
    return SystemParam.SingleMusic < items.size() ? items[SystemParam.SingleMusic] : nullptr;
  };
  switch (SystemParam.MusicMode) {
    case mmNone:
      checked_ = {Window.miNoMusic, pmiNoBackMusic};
      break;
    case mmSingle:
      checked_ = {tuneItem(Window.miSingleMusic), tuneItem(pmiSingleMusic)};
      break;
    case mmInOrder:
      checked_ = {Window.miOrderMusic, pmiOrderMusic};
      break;
    case mmRandom:
      checked_ = {Window.miRandomMusic, pmiRandomMusic};
      break;
    // An unknown mode leaves both entries null, so no item is checked.
    default:
      break;
  }
  for (QAction* item : checked_)
    if (item) item->setChecked(true);
}

void TMusicMenus::miSingleMusicClick(int tune) {
  // Both values are set before MusicModeChanged, since the update reads the mode and the tune
  // together.
  SystemParam.MusicMode = mmSingle;
  SystemParam.SingleMusic = static_cast<uint8_t>(tune);
  MusicModeChanged();
}

void TMusicMenus::pmiBackMusicClick(int mode) {
  SystemParam.MusicMode = static_cast<uint8_t>(mode);
  MusicModeChanged();
}

void TMusicMenus::btnBackMusicClick() {
  // The earlier mode is not remembered: in order (2) goes to none (0), and the next click gives
  // random (3).
  SystemParam.MusicMode = SystemParam.MusicMode != mmNone ? mmNone : mmRandom;
  MusicModeChanged();
}

void TMusicMenus::MusicModeChanged() {
  // Calling an empty std::function would throw, hence the test.
  if (Window.OnNextBackMusic) Window.OnNextBackMusic();
  // Qt toggles a checkable item on each click, so clicking the current mode would uncheck it; the
  // update checks it again.
  UpdateMusicMenu();
  if (TTORVAViewor* viewer = Window.Reader->CurrentViewer()) viewer->setFocus();
}
