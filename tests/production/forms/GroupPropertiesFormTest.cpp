/*
 * Checks the dialog that edits a new data group's properties: how a record is shown, how edits are
 * read back, and what it refuses or asks about. Most tests pass a record through SetProperties and
 * GetProperties without showing the form. Focus changes are therefore sent as events, and only the
 * OK and Cancel test runs the dialog modally. The help test changes global hooks that the defaults
 * test expects to be unset, so it must put them back.
 */
#include "production/forms/GroupPropertiesForm.h"

#include "platform/GbkText.h"
#include "production/HelpTopics.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

using platform::Gbk;
using platform::ToQString;

namespace {

// Sends focus in and then focus out straight to the size edit, which triggers its check on leaving
// without a visible window. sendEvent delivers at once and takes no ownership, so events on the
// stack will do.
void LeaveEdit(TfrmGroupProp& form) {
  QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
  QCoreApplication::sendEvent(form.edtFileSize, &in);
  QCoreApplication::sendEvent(form.edtFileSize, &out);
}

}  // namespace

TEST(GroupProperties, DefaultsAreShown) {
  TGroupProperties properties;
  // A value other than the default, to show that InitGroupProperties overwrites what was there.
  // The expected size 2097152000 is 2000 times 1048576, shown below as 2000 megabytes.
  properties.DataMinor = 2;
  InitGroupProperties(properties);
  EXPECT_EQ(properties, (TGroupProperties{13, 2097152000, 1, 1}));

  TfrmGroupProp form(nullptr);
  form.SetProperties(properties);
  EXPECT_TRUE(form.ckCompress->isChecked());
  EXPECT_TRUE(form.ckDictionary->isChecked());
  // The 14 entries run downwards from 13 to 0, so the value is 13 minus the index: index 0 gives
  // 13, index 5 gives 8 and index 13 gives 0.
  EXPECT_EQ(form.cbDataMinor->count(), 14);
  EXPECT_EQ(form.cbDataMinor->currentIndex(), 0);
  EXPECT_EQ(form.cbDataMinor->currentText(), "      13");
  EXPECT_EQ(form.edtFileSize->displayText(), ToQString(Gbk("2000 兆字节")));
  EXPECT_EQ(form.windowTitle(), ToQString(Gbk("新数据组属性")));
  for (const char* name : {"lblFileSize", "edtFileSize", "lblDataMinor", "cbDataMinor", "ckCompress",
                           "ckDictionary", "btnOKay", "btnCancel", "btnHelp"})
    EXPECT_TRUE(form.findChild<QWidget*>(name)) << name;
  EXPECT_FALSE(form.btnHelp->isEnabled()) << "no help window installed";
}

TEST(GroupProperties, EditedValuesComeBack) {
  struct Case {
    const char* typed;
    int minorIndex;
    bool compress;
    uint32_t size;
    uint16_t minor;
  };
  // Sizes are typed in megabytes and come back in bytes, so 16 becomes 16 shifted left by 20,
  // which is 16777216.
  const Case cases[] = {
      {"16", 13, false, 16u << 20, 0},
      {"1999", 5, true, 1999u << 20, 8},
      {"", 0, true, 0, 13},  // blanks only: 0, which the writer ignores
  };
  for (const Case& c : cases) {
    TfrmGroupProp form(nullptr);
    form.SetProperties(TGroupProperties());
    form.edtFileSize->clear();
    // The unit is part of the edit's text, so reading the size back has to cope with it after the
    // digits, or with no digits at all.
    form.edtFileSize->setText(ToQString(std::string(c.typed) + Gbk(" 兆字节")));
    form.cbDataMinor->setCurrentIndex(c.minorIndex);
    form.ckCompress->setChecked(c.compress);
    TGroupProperties properties;
    form.GetProperties(properties);
    EXPECT_EQ(properties.MaxFileSize, c.size) << c.typed;
    EXPECT_EQ(properties.DataMinor, c.minor) << c.typed;
    EXPECT_EQ(properties.Compress, c.compress ? 1 : 0) << c.typed;
  }
}

TEST(GroupProperties, SizeAbove2000MegabytesIsRefusedWhenLeavingTheEdit) {
  TMessageRecorder boxes;
  boxes.Answers = {mrIgnore};
  TfrmGroupProp form(nullptr);
  // Starts from a valid 16 megabytes. After 2500 is refused and the box is answered with Ignore,
  // the edit must show this 16 again.
  form.SetProperties(TGroupProperties{13, 16u << 20, 1, 1});
  QFocusEvent in(QEvent::FocusIn);
  QCoreApplication::sendEvent(form.edtFileSize, &in);
  form.edtFileSize->setText(ToQString(Gbk("2500 兆字节")));
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(form.edtFileSize, &out);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("输出的数据文件最大不能超过2000兆字节。"));
  EXPECT_EQ(boxes.Boxes[0].Buttons, mbRetry | mbIgnore);
  EXPECT_EQ(form.edtFileSize->displayText(), ToQString(Gbk("  16 兆字节")));

  // Emptied so that the next check counts only boxes raised by leaving the edit a second time, now
  // with 16 in it.
  boxes.Boxes.clear();
  LeaveEdit(form);
  EXPECT_TRUE(boxes.Boxes.empty()) << "a size within the limit passes";
}

TEST(GroupProperties, UncheckingTheDictionaryAsksFirst) {
  TMessageRecorder boxes;
  TfrmGroupProp form(nullptr);
  form.SetProperties(TGroupProperties());
  // The replies serve the first two clicks: Cancel leaves the box ticked, OK lets it be cleared.
  // The third click ticks it again and must use no reply, so the count stays at 2.
  boxes.Answers = {mrCancel, mrOk};
  form.ckDictionary->click();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("警告：不创建检索字典将不能检索标题和正文等文字型项目。"));
  EXPECT_TRUE(form.ckDictionary->isChecked()) << "Cancel keeps the dictionaries";
  form.ckDictionary->click();
  EXPECT_FALSE(form.ckDictionary->isChecked());
  form.ckDictionary->click();
  EXPECT_EQ(boxes.Boxes.size(), 2u) << "checking it again asks nothing";
}

TEST(GroupProperties, OkCopiesBackAndCancelLeavesTheRecord) {
  for (const bool ok : {true, false}) {
    TGroupProperties properties;
    // EditGroupProperties does not return until its dialog closes, so the clicks are queued
    // beforehand. The zero timer fires once the dialog's own event loop runs, when it is the
    // active modal widget.
    QTimer::singleShot(0, [ok] {
      auto* form = qobject_cast<TfrmGroupProp*>(QApplication::activeModalWidget());
      ASSERT_TRUE(form);
      form->cbDataMinor->setCurrentIndex(13);
      (ok ? form->btnOKay : form->btnCancel)->click();
    });
    EXPECT_EQ(EditGroupProperties(properties), ok ? 1 : 2);
    // Index 13 stands for the value 0. OK writes that 0 into the record, while Cancel leaves the
    // 13 it was created with.
    EXPECT_EQ(properties.DataMinor, ok ? 0 : 13);
  }
}

TEST(GroupProperties, HelpOpensItsTopicWhenHelpIsThere) {
  std::string topic;
  // Set before the form is built, since the Help button's state is checked right after
  // construction.
  HelpDataPresent = true;
  ShowHelpTopicHandler = [&](const std::string& key) { topic = key; };
  {
    TfrmGroupProp form(nullptr);
    ASSERT_TRUE(form.btnHelp->isEnabled());
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_EQ(topic, Gbk("数据属性"));
  }
  // Both globals outlive the test, and the handler refers to the local topic, so it must not
  // remain installed after the return.
  HelpDataPresent = false;
  ShowHelpTopicHandler = nullptr;
}
