/*
 * Wires a form's help button and its F1 key to one path: the key clicks the button, so both obey
 * the button's enabled state.
 */
#include "render/forms/PrintHelp.h"

#include "render/HelpTopics.h"

#include <QDialog>
#include <QPushButton>
#include <QShortcut>

void ConnectHelp(QDialog* form, QPushButton* help, THelpTopic topic) {
  help->setEnabled(HelpUsable());
  QObject::connect(help, &QPushButton::clicked, form, [topic] {
    ShowHelpTopic(topic);
  });
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), form);
  QObject::connect(key, &QShortcut::activated, help, [help] {
    if (help->isEnabled()) help->click();
  });
}
