// What every form does when it is made: its texts in the display script, its size limits scaled.
#include "foundation/forms/FormSetup.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "support/GlobalsGuard.h"

using platform::Gbk;

namespace {

// Holds a TGlobalsGuard for the length of each test, because the tests overwrite WordPairs,
// CurrentScript and DpiScale.
class FormSetup : public testing::Test {
protected:
  TGlobalsGuard globals_;
};

}  // namespace

TEST_F(FormSetup, ConvertComponentTextsWalksTheWidgetTree) {
  // "發" → "髮" is there to catch a text converted twice.
  WordPairs.Assign({{4, Gbk("头发"), Gbk("頭髮")}, {2, Gbk("发"), Gbk("發")}, {2, Gbk("發"), Gbk("髮")},
                    {2, Gbk("书"), Gbk("書")}, {2, Gbk("乙"), Gbk("甲")}});
  auto text = [](const char* utf8) { return platform::ToQString(Gbk(utf8)); };

  QWidget form;
  form.setWindowTitle(text("发书"));
  auto* layout = new QVBoxLayout(&form);
  auto* menuBar = new QMenuBar(&form);
  QMenu* menu = menuBar->addMenu(text("书签"));
  QAction* plain = menu->addAction(text("&S发送..."));
  QAction* tipped = menu->addAction(text("头发"));
  tipped->setToolTip(text("提示书"));
  tipped->setStatusTip(text("状态书"));
  auto* label = new QLabel(text("发：<b>书</b>"), &form);
  label->setToolTip(text("书的提示"));
  auto* button = new QPushButton(text("&O发"), &form);
  auto* check = new QCheckBox(text("书"), &form);
  auto* group = new QGroupBox(text("头发"), &form);
  auto* combo = new QComboBox(&form);
  combo->addItems({text("书"), text("发")});
  auto* editableCombo = new QComboBox(&form);
  editableCombo->setEditable(true);
  editableCombo->setEditText(text("书"));
  auto* list = new QListWidget(&form);
  list->addItems({text("乙"), text("丙")});
  // With sorting on, a changed item can move at once, so a walk by index could miss one item or
  // meet another twice. The checks below therefore compare sorted copies and also ask that sorting
  // is still on.
  list->setSortingEnabled(true);  // 乙 before 丙; 甲 after the conversion would sort elsewhere
  auto* tree = new QTreeWidget(&form);
  tree->setHeaderLabels({text("书名"), text("发")});
  auto* top = new QTreeWidgetItem(tree, {text("书"), text("头发")});
  auto* child = new QTreeWidgetItem(top, {text("发")});
  auto* tabs = new QTabWidget(&form);
  // The page has no parent here; addTab() gives it to the tab widget.
  tabs->addTab(new QWidget, text("发书"));
  auto* edit = new QLineEdit(text("书"), &form);
  // The label mixes a convertible character with one outside GBK. The whole text has to stay as it
  // is, 发 included, rather than lose the emoji on the way through GBK.
  auto* emoji = new QLabel(QString::fromUtf8("发\xF0\x9F\x98\x80"), &form);
  for (QWidget* w : std::initializer_list<QWidget*>{label, button, check, group, combo, editableCombo,
                                                    list, tree, tabs, edit, emoji})
    layout->addWidget(w);

  CurrentScript = csSimplified;
  ConvertComponentTexts(&form, csSimplified);  // same script: nothing at all
  EXPECT_EQ(form.windowTitle(), text("发书"));

  CurrentScript = csTraditional;
  // The second argument names the script the texts are in now; the target is CurrentScript. That
  // is why the call above, with both simplified, changes nothing.
  ConvertComponentTexts(&form, csSimplified);
  EXPECT_EQ(form.windowTitle(), text("發書"));
  // Only characters with a pair change: 签 has none in this table and stays, as does 状态 in the
  // status tip.
  EXPECT_EQ(menu->title(), text("書签"));
  EXPECT_EQ(plain->text(), text("&S發送..."));
  EXPECT_EQ(tipped->text(), text("頭髮"));
  EXPECT_EQ(tipped->toolTip(), text("提示書"));
  EXPECT_EQ(tipped->statusTip(), text("状态書"));
  // Markup passes through untouched, as do the & shortcut marks in the menu and button texts.
  EXPECT_EQ(label->text(), text("發：<b>書</b>"));
  EXPECT_EQ(label->toolTip(), text("書的提示"));
  EXPECT_EQ(button->text(), text("&O發"));
  EXPECT_EQ(check->text(), text("書"));
  EXPECT_EQ(group->title(), text("頭髮"));
  EXPECT_EQ(combo->itemText(0), text("書"));
  EXPECT_EQ(combo->itemText(1), text("發"));
  // This text was typed into the edit field and is not an item of the list, so converting the
  // items alone would miss it.
  EXPECT_EQ(editableCombo->currentText(), text("書"));
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(list->isSortingEnabled());
  QStringList items{list->item(0)->text(), list->item(1)->text()};
  items.sort();
  QStringList expected{text("甲"), text("丙")};
  expected.sort();
  EXPECT_EQ(items, expected);
  EXPECT_EQ(tree->headerItem()->text(0), text("書名"));
  EXPECT_EQ(tree->headerItem()->text(1), text("發"));
  EXPECT_EQ(top->text(0), text("書"));
  EXPECT_EQ(top->text(1), text("頭髮"));
  EXPECT_EQ(child->text(0), text("發"));
  EXPECT_EQ(tabs->tabText(0), text("發書"));
  EXPECT_EQ(edit->text(), text("書"));
  EXPECT_EQ(emoji->text(), QString::fromUtf8("发\xF0\x9F\x98\x80"));  // GBK cannot hold it
}

TEST_F(FormSetup, ScaleConstraintsScalesLimitsAndLeavesUnlimitedOnesAlone) {
  DpiScale = 1.5f;
  QWidget form;
  form.setMinimumSize(101, 0);
  // QWIDGETSIZE_MAX is Qt's value for no maximum, so it must come back unscaled, while the height
  // limit goes from 200 to 200 × 1.5 = 300.
  form.setMaximumSize(QWIDGETSIZE_MAX, 200);
  ScaleConstraints(&form);
  EXPECT_EQ(form.minimumSize(), QSize(152, 0));  // 151.5 rounded
  EXPECT_EQ(form.maximumSize(), QSize(QWIDGETSIZE_MAX, 300));
}
