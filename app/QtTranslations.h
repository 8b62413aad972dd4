#pragma once
// Qt's own dialogs (file open and save, colours, fonts) and the words of its standard buttons in
// Chinese, as the rest of the program speaks: Qt's Chinese translations from the system's Qt
// translations folder, when they are installed (Debian: qt6-translations-l10n).

class QCoreApplication;

// Installs the translations in app; false when the system has none (the dialogs stay English).
bool LoadQtChineseTranslations(QCoreApplication& app);
