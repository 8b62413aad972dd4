#pragma once
// The help window belongs to the main window, above the libraries whose dialogs open it: it
// installs itself here at start-up, so that every dialog's Help button and F1 can reach it. Until
// it does, help is unavailable.

#include <functional>
#include <string>

// Set at start-up when the program carries help data.
extern bool HelpDataPresent;
// Set while the help window is open.
extern bool HelpWindowOpen;
// Opens the help window on a topic (GBK key); installed by the help window.
extern std::function<void(const std::string& topic)> ShowHelpTopicHandler;

// Whether a Help button may work now.
inline bool HelpUsable() { return HelpDataPresent && !HelpWindowOpen && ShowHelpTopicHandler; }
void ShowHelpTopic(const std::string& topic);
