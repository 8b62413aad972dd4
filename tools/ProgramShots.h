#pragma once
// What the screenshot tools share: starting as the program does from a program folder, letting the
// event loop run, and saving the screen.

#include <QString>
#include <QStringList>

// After the application object exists: installs what the program's main installs and starts from
// programFolder (its TORVA.INI names the data groups), the parameter file read and the catalogue
// built. False when the start-up fails or another instance of the program runs.
bool StartAsProgram(const char* programFolder);
// Writes back what the start-up configuration and the settings keep.
void EndAsProgram();

class QWidget;
class TfrmMain;

// Shows a window over the whole screen, as the program's reading window opens.
void ShowOnWholeScreen(QWidget& window);

// Shows the reading window as the front page opens it without a start row, over the whole screen,
// and lets it settle.
void OpenReadingWindow(TfrmMain& window);

// The folder named on the command line, absolute, with a trailing "/".
QString ShotsFolder(const char* argument);

// Runs the event loop for rounds x 25 ms.
void Settle(int rounds);

// The screen saved as file with ImageMagick's import (on an X display); options go before the file
// (e.g. "-crop", "WxH+X+Y").
void SaveScreen(const QString& file, const QStringList& options = {});
