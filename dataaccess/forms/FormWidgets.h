#pragma once
// The widgets the dialogs are built from, made in one call each with their object name (as the
// dialog's code and tests find them), caption and hint.

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;

// Widgets with their object name; captions and hints are UTF-8 source texts, shown as GBK
// converts them. A caption, title or hint of nullptr is left empty.
QGroupBox* NewGroupBox(QWidget* parent, const char* name, const char* title, const char* hint = nullptr);
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption);
QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr);
QRadioButton* NewRadioButton(QWidget* parent, const char* name, const char* caption);
QLineEdit* NewEdit(QWidget* parent, const char* name, const char* hint = nullptr, const QString& text = {});
// A field the running job fills in; the user reads it and cannot type into it.
QLineEdit* NewReadout(QWidget* parent, const char* name, const char* hint = nullptr, const QString& text = {});
QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr);
QProgressBar* NewProgressBar(QWidget* parent, const char* name, const char* hint = nullptr);
