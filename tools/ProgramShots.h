#pragma once
// What the screenshot tools share: their opening (the arguments checked, the application created and
// the start as the program from a program folder), letting the event loop run, and saving the screen.

#include "foundation/StructureTables.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QTreeWidget;
class QWidget;
class TfrmMain;

// The opening every screenshot tool shares, then the tool's own part. `usage` names the arguments
// after the tool's name; those from the first bracketed one on may be left out, and more may follow
// them. A command line that does not fit gets the usage line and exit code 2; otherwise the
// application is created as the program creates it, and the exit code is the tool's.
int RunTool(int& argc, char** argv, const char* usage, const std::function<int()>& tool);

// RunTool, the tool's part preceded by the start as the program from the first argument, the
// program folder (exit code 1 when the start fails).
int RunAsProgram(int& argc, char** argv, const char* usage, const std::function<int()>& tool);

// After the application object exists: installs what the program's main installs and starts from
// programFolder (its TORVA.INI names the data groups), the parameter file read and the catalogue
// built. False when the start-up fails or another instance of the program runs.
bool StartAsProgram(const char* programFolder);
// Writes back what the start-up configuration and the settings keep.
void EndAsProgram();

// Shows a window over the whole screen, as the program's reading window opens.
void ShowOnWholeScreen(QWidget& window);

// Shows the reading window as the front page opens it without a start row, over the whole screen,
// and lets it settle.
void OpenReadingWindow(TfrmMain& window);

// The search panel shown with text in its full-text row; false when the panel has no such row.
bool FillFullTextRow(TfrmMain& window, const QString& text);

// Lists the first node of the tree, depth first, that gives list rows of the kind, and lets the
// list settle; false when none does.
bool ListFirstNode(TfrmMain& window, QTreeWidget* tree, TArticleState kind);

// The folder named on the command line, absolute, without a trailing "/".
QString FolderArgument(const char* argument);
// The folder named on the command line, absolute, with a trailing "/".
QString ShotsFolder(const char* argument);

// Says on stderr which step did not happen; gives the exit code for it, 1.
int Fail(const char* step);

// Message boxes answered with their default button, their text printed; `seen` hears of each box.
void AnswerMessagesWithDefault(const std::function<void(const std::string& text)>& seen = nullptr);

// Runs the event loop for rounds x 25 ms.
void Settle(int rounds);

// The screen saved as file with ImageMagick's import (on an X display); options go before the file
// (e.g. "-crop", "WxH+X+Y").
void SaveScreen(const QString& file, const QStringList& options = {});

// The screen cut to a window: without a window manager dialogs have no frame to set them apart.
void SaveWindow(const QWidget& window, const QString& file);
