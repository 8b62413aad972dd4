/*
 * Holds the table of reader shortcuts and puts them on a window's existing actions.
 * AssignReaderKeys walks the table, finds each action by object name or by its place in a named
 * menu, and skips entries the window does not have.
 */
#include "app/ReaderKeys.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <array>

namespace {

constexpr QKeyCombination Plain(Qt::Key key) { return QKeyCombination(Qt::NoModifier, key); }
constexpr QKeyCombination Ctrl(Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); }
constexpr QKeyCombination Alt(Qt::Key key) { return QKeyCombination(Qt::AltModifier, key); }

// The auto-reading menu: the stop item, then the nine speeds, slowest first.
constexpr const char* kAutoScrollMenu = "miAutoScroll";

// Positions 0 to 9 of the auto-reading menu pair with Ctrl+0 to Ctrl+9, so the order of that
// menu's items decides which key gives which speed.
constexpr std::array<TReaderKey, 23> kReaderKeys = {{
    {"miTextZoomIn", -1, Plain(Qt::Key_F7)},
    {"miTextZoomOut", -1, Plain(Qt::Key_F8)},
    {"miActualSize", -1, Plain(Qt::Key_F9)},
    {"miTextSelect", -1, Ctrl(Qt::Key_L)},
    {"miViewerMove", -1, Ctrl(Qt::Key_M)},
    {"miSelectAll", -1, Ctrl(Qt::Key_A)},
    {"miBlockCopy", -1, Ctrl(Qt::Key_C)},
    {"miFirstMatch", -1, Alt(Qt::Key_Home)},
    {"miPrevMatch", -1, Alt(Qt::Key_PageUp)},
    {"miNextMatch", -1, Alt(Qt::Key_PageDown)},
    {"miLastMatch", -1, Alt(Qt::Key_End)},
    {kAutoScrollMenu, 0, Ctrl(Qt::Key_0)},
    {kAutoScrollMenu, 1, Ctrl(Qt::Key_1)},
    {kAutoScrollMenu, 2, Ctrl(Qt::Key_2)},
    {kAutoScrollMenu, 3, Ctrl(Qt::Key_3)},
    {kAutoScrollMenu, 4, Ctrl(Qt::Key_4)},
    {kAutoScrollMenu, 5, Ctrl(Qt::Key_5)},
    {kAutoScrollMenu, 6, Ctrl(Qt::Key_6)},
    {kAutoScrollMenu, 7, Ctrl(Qt::Key_7)},
    {kAutoScrollMenu, 8, Ctrl(Qt::Key_8)},
    {kAutoScrollMenu, 9, Ctrl(Qt::Key_9)},
    {"miJianTiFont", -1, Alt(Qt::Key_J)},
    {"miFanTiFont", -1, Alt(Qt::Key_N)},
}};

QAction* KeyedItem(QWidget& window, const TReaderKey& key) {
  const QString name = QString::fromLatin1(key.Item);
  if (key.Position < 0) return window.findChild<QAction*>(name);
  const auto* menu = window.findChild<QMenu*>(name);
  if (!menu) return nullptr;
  const QList<QAction*> items = menu->actions();
  // A position past the end of the menu gives null, so a shorter menu leaves the remaining keys
  // unassigned.
  return key.Position < items.size() ? items[key.Position] : nullptr;
}

}  // namespace

std::span<const TReaderKey> ReaderKeyTable() { return kReaderKeys; }

void AssignReaderKeys(QWidget& window) {
  for (const TReaderKey& key : kReaderKeys) {
    QAction* item = KeyedItem(window, key);
    if (!item) continue;
    item->setShortcut(QKeySequence(key.Key));
    item->setShortcutContext(Qt::WindowShortcut);
    // Qt delivers a shortcut only through a widget that holds the action, so each item is also
    // added to the window itself.
    window.addAction(item);
  }
}
