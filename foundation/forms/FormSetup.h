#pragma once
// What every form does when it is made: its widgets get their names, its texts go into the display
// script and its size limits follow the screen's scale.

#include "foundation/Chinese.h"

#include <string>

class QObject;
class QString;
class QWidget;

// The widget, named `name` (its objectName, by which tests find it).
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// Converts, with ConvertText, the texts of a widget tree from `fromScript` to CurrentScript: window
// titles; texts of labels, buttons and check boxes; titles of group boxes; tool tips and status
// tips; the items of combo boxes, list widgets (sorting off while they change) and tree widgets
// (every column, header included); tab captions; line-edit texts; actions and menus. Then the same
// for every object the component owns, recursively. Nothing at all when `fromScript` is
// CurrentScript. A text that GBK cannot hold is left as it is.
void ConvertComponentTexts(QObject* component, TChineseScript fromScript);

// Multiplies each limited minimum and maximum width and height of the form by DpiScale, rounded.
void ScaleConstraints(QWidget* form);

// A simplified text (GBK) as a widget shows it: in the current script.
QString ShownInScript(const std::string& simplifiedGbk);
