#pragma once
// The reader's control keys: the command item each key gives. The keys are set on the items
// themselves, so that the menus show them beside the captions and a key does exactly what its item
// does.

#include <QKeyCombination>

#include <span>

class QWidget;

struct TReaderKey {
  const char* Item;   // objectName of the command item, or of the menu whose items are numbered
  int Position;       // -1: the item itself; else the item at this place in that menu
  QKeyCombination Key;
};

std::span<const TReaderKey> ReaderKeyTable();

// Gives each item of the table that window holds its key. The content menu opens only over a page,
// so its items are given to the window as well: their keys work while it is closed.
void AssignReaderKeys(QWidget& window);
