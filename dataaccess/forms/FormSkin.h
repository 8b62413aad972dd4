#pragma once
// The program's skin for a single form, for a form that replaces the application's style sheet
// with its own.

class QWidget;

// Gives the form the skin that the start-up loaded (StartupConfig.h); nothing before it has.
void ApplySkin(QWidget* form);
