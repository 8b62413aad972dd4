#pragma once
// The help of the printing and viewing forms (print settings, preview, choosers, picture viewer).
// The help window belongs to a higher layer; the program installs these hooks at start-up. Without
// them the forms' help buttons are disabled.

#include <functional>
#include <string>

class QDialog;
class QString;
class QPushButton;

// True while help can be shown (help data present, help window not open).
extern std::function<bool()> FormHelpUsable;
// Opens a help topic (GBK).
extern std::function<void(const std::string& topic)> FormHelpShow;

// The help button opens `topicUtf8`; enabled as FormHelpUsable says when the form is made; F1
// without shift keys presses it while it is enabled.
void ConnectHelp(QDialog* form, QPushButton* help, const char* topicUtf8);

// A built-in text (UTF-8 in the source) as a widget shows it.
QString FormText(const char* utf8);
