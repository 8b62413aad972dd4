#pragma once
// Connects the personal library (history manager, list editors, notes), the word-pair editor, the
// about box, the HTML window and the floating adverts to the reading window's menu items and hooks,
// and rebuilds what the window shows of the library after each.

class TfrmMain;

void InstallLibraryCommands(TfrmMain& window);

// What the window shows of the categories in changedSet (bits of THistorySet), rebuilt.
void RebuildLibraryViews(TfrmMain& window, unsigned changedSet);

// The notes of data groups that the data manager uninstalled are removed; the user is told how
// many went.
void ForgetNotesOfUninstalledGroups();
