/*
 * Puts the texts of a live widget tree into the display script and enlarges a form's size limits
 * to the screen's scale. A walk goes from the given object down through its children; a text is
 * read from its widget or action, taken to GBK, passed through ConvertText and written back if it
 * changed. The walk keeps a set of the actions it has handled, because an action can hang on
 * several widgets. The texts carry no mark of their script, so the caller has to name the right
 * source script and convert a tree once.
 */
#include "foundation/forms/FormSetup.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QTreeWidget>
#include <QWidget>

#include <cmath>

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

namespace {

// Lives for one walk: its memory of converted actions does not reach from one
// ConvertComponentTexts call to the next.
class TextConverter {
public:
  explicit TextConverter(TChineseScript from) : from_(from) {}

  void Walk(QObject* object) {
    if (auto* widget = qobject_cast<QWidget*>(object)) {
      ConvertWidget(widget);
      // An action shown by a widget may be owned by an object elsewhere, so going through the
      // children alone could miss it.
      for (QAction* action : widget->actions()) ConvertAction(action);
    } else if (auto* action = qobject_cast<QAction*>(object)) {
      ConvertAction(action);
    }
    // Children that are neither widgets nor actions are entered too, since they may own some that
    // are.
    for (QObject* child : object->children()) Walk(child);
  }

private:
  // Converts a text through GBK; false (text untouched) when nothing changes or when the text
  // holds a character that GBK cannot hold.
  bool Convert(QString& text) const {
    if (text.isEmpty()) return false;
    bool ok = false;
    // The text is taken to GBK because ConvertText works on GBK bytes; ok turns false for a
    // character outside it.
    std::string gbk = platform::FromQString(text, &ok);
    if (!ok) return false;
    std::string converted = ConvertText(gbk, from_);
    if (converted == gbk) return false;
    text = platform::ToQString(converted);
    return true;
  }

  template <typename Getter, typename Setter>
  void Apply(Getter get, Setter set) const {
    QString text = get();
    // Leaving the setter alone for an unchanged text matters: QLineEdit::setText, for one, would
    // clear the undo history and move the cursor.
    if (Convert(text)) set(text);
  }

  // The tool tip that QAction derives from its text when none was set: "&" marks and "..." gone.
  static QString DerivedToolTip(QString text) {
    text.remove(QStringLiteral("..."));
    QString out;
    // A mark is skipped and the character after it kept, so "&Open..." gives "Open" and "A&&B"
    // gives "A&B". A lone "&" at the very end has nothing after it and is dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] == u'&' && i + 1 < text.size()) ++i;
      else if (text[i] == u'&') continue;
      out += text[i];
    }
    return out;
  }

  void ConvertAction(QAction* action) {
    // A second pass would take the already converted text for one in the source script.
    if (!action || done_.contains(action)) return;
    done_.insert(action);
    // The tip must be read and compared before the text changes, because a derived tip changes
    // along with it. For the text "&Open..." with no tip set, toolTip() gives "Open", which equals
    // the derived form: the tip is left alone and goes on following the text. Setting it would fix
    // it for good.
    QString tip = action->toolTip();
    bool ownTip = tip != DerivedToolTip(action->text());
    Apply([&] { return action->text(); }, [&](const QString& t) { action->setText(t); });
    if (ownTip) Apply([&] { return tip; }, [&](const QString& t) { action->setToolTip(t); });
    Apply([&] { return action->statusTip(); }, [&](const QString& t) { action->setStatusTip(t); });
  }

  // Converts the item's columns, then its children depth first. It serves for the header item as
  // well.
  void ConvertTreeItem(QTreeWidgetItem* item) {
    for (int column = 0; column < item->columnCount(); ++column)
      Apply([&] { return item->text(column); }, [&](const QString& t) { item->setText(column, t); });
    for (int i = 0; i < item->childCount(); ++i) ConvertTreeItem(item->child(i));
  }

  void ConvertWidget(QWidget* widget) {
    Apply([&] { return widget->windowTitle(); }, [&](const QString& t) { widget->setWindowTitle(t); });
    Apply([&] { return widget->toolTip(); }, [&](const QString& t) { widget->setToolTip(t); });
    Apply([&] { return widget->statusTip(); }, [&](const QString& t) { widget->setStatusTip(t); });

    // The first matching class decides, and qobject_cast accepts subclasses too: check boxes and
    // radio buttons are handled as QAbstractButton.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      Apply([&] { return label->text(); }, [&](const QString& t) { label->setText(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      Apply([&] { return button->text(); }, [&](const QString& t) { button->setText(t); });
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      Apply([&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); });
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
      ConvertAction(menu->menuAction());  // the menu's title is its action's text
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      for (int i = 0; i < combo->count(); ++i)
        Apply([&] { return combo->itemText(i); }, [&](const QString& t) { combo->setItemText(i, t); });
      // The edit of an editable combo box can hold a typed text that is none of the items, so the
      // items alone do not cover it.
      if (combo->isEditable())
        Apply([&] { return combo->currentText(); }, [&](const QString& t) { combo->setEditText(t); });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
      // With sorting on, a changed text could move its item at once, and the loop by index would
      // then skip some items and meet others twice.
      bool sorted = list->isSortingEnabled();
      list->setSortingEnabled(false);
      for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        Apply([&] { return item->text(); }, [&](const QString& t) { item->setText(t); });
      }
      list->setSortingEnabled(sorted);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
      // Sorting is off for the same reason as in the list: rows must not move while they are
      // visited by index.
      bool sorted = tree->isSortingEnabled();
      tree->setSortingEnabled(false);
      if (QTreeWidgetItem* header = tree->headerItem()) ConvertTreeItem(header);
      for (int i = 0; i < tree->topLevelItemCount(); ++i) ConvertTreeItem(tree->topLevelItem(i));
      // Switching sorting on again makes the tree sort itself at once, now by the converted texts.
      tree->setSortingEnabled(sorted);
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      // The captions of a QTabWidget are converted here as well, since its tab bar is one of its
      // children.
      for (int i = 0; i < tabs->count(); ++i) {
        Apply([&] { return tabs->tabText(i); }, [&](const QString& t) { tabs->setTabText(i, t); });
        Apply([&] { return tabs->tabToolTip(i); }, [&](const QString& t) { tabs->setTabToolTip(i, t); });
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      // The edit inside a combo box or a spin box belongs to its owner, converted above or holding
      // a number.
      QWidget* owner = edit->parentWidget();
      if (!qobject_cast<QComboBox*>(owner) && !qobject_cast<QAbstractSpinBox*>(owner))
        Apply([&] { return edit->text(); }, [&](const QString& t) { edit->setText(t); });
    }
  }

  TChineseScript from_;
  QSet<QObject*> done_;  // actions already converted (an action may be reached more than once)
};

}  // namespace

QString ShownInScript(const std::string& simplifiedGbk) {
  return platform::ToQString(ConvertText(simplifiedGbk, csSimplified));
}

void ConvertComponentTexts(QObject* component, TChineseScript fromScript) {
  // With equal scripts the whole walk is saved.
  if (!component || fromScript == CurrentScript) return;
  TextConverter(fromScript).Walk(component);
}

// ---- Size limits ----

void ScaleConstraints(QWidget* form) {
  if (!form) return;
  // A minimum of 0 and a maximum of QWIDGETSIZE_MAX mean "no limit" in Qt and have to stay exactly
  // so; width and height are judged separately. With a scale of 1.25 a minimum of 321 by 0 becomes
  // 401 by 0. The result replaces the old limits, so a second call would scale them again.
  auto scaled = [](int value, bool limited) {
    return limited ? static_cast<int>(std::lround(value * static_cast<double>(DpiScale))) : value;
  };
  const QSize minimum = form->minimumSize();
  const QSize maximum = form->maximumSize();
  form->setMinimumSize(scaled(minimum.width(), minimum.width() > 0),
                       scaled(minimum.height(), minimum.height() > 0));
  form->setMaximumSize(
      scaled(maximum.width(), maximum.width() > 0 && maximum.width() < QWIDGETSIZE_MAX),
      scaled(maximum.height(), maximum.height() > 0 && maximum.height() < QWIDGETSIZE_MAX));
}

