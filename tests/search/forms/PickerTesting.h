#pragma once
// Driving a picker while it runs modally: the step acts on the dialog once its loop runs.

#include "foundation/StructureTrees.h"
#include "platform/GbkText.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace pickertest {

inline void WhenModal(std::function<void(QWidget*)> step) {
  QTimer::singleShot(0, [step] { step(QApplication::activeModalWidget()); });
}

template <typename T>
T* Find(const QWidget* form, const char* name) {
  return form->findChild<T*>(name);
}

inline void Click(const QWidget* form, const char* name) {
  QTest::mouseClick(Find<QPushButton>(form, name), Qt::LeftButton);
}

// A widget's text as GBK.
inline std::string GbkOf(const QString& text) { return platform::FromQString(text); }

// Appends a node captioned `caption` (UTF-8 here) as the last child of parent, or as the last top
// node of the tree that starts at first.
inline TIndexTreeNode* AddTreeNode(TIndexTreeNode*& first, TIndexTreeNode* parent, const char* caption) {
  TIndexTreeNode* node = NewTreeNode(false);
  node->Caption = platform::Gbk(caption);
  node->Parent = parent;
  node->Level = parent ? uint16_t(parent->Level + 1) : 0;
  TIndexTreeNode** link = parent ? &parent->FirstChild : &first;
  while (*link) {
    node->Prev = *link;
    link = &(*link)->Next;
  }
  *link = node;
  return node;
}

}  // namespace pickertest
