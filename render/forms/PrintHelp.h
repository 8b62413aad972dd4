#pragma once
// The Help button of a form (print settings, preview, choosers, picture viewer, the search pickers):
// it opens the help window through the shared help services (render/HelpTopics.h).

#include "render/HelpTopics.h"

class QDialog;
class QPushButton;

// The help button opens the topic; enabled when help is usable as the form is made; F1 without
// shift keys presses it while it is enabled.
void ConnectHelp(QDialog* form, QPushButton* help, THelpTopic topic);
