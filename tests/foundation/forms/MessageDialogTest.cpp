/*
 * Tests message and input boxes in two ways. CreateMessageBox builds a dialog that is inspected
 * without being run, for captions, icons and layout. ShowMessageBox and ShowInputBox block until
 * the dialog ends, so WhenShown must be called first: it queues an action that the dialog's own
 * event loop then carries out. The last test puts a TMessageRecorder in place of the dialog and
 * checks that the real one returns afterwards.
 */
#include "foundation/forms/MessageDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

#include "support/MessageRecorder.h"
#include "foundation/Chinese.h"
#include "platform/GbkText.h"
#include "support/GlobalsGuard.h"

using platform::Gbk;

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs `act` on the modal dialog once it is shown, from the event loop of its exec().
void WhenShown(std::function<void(TfrmMessageDialog*)> act) {
  // The zero timer fires once exec() starts handling events. The action is copied into it, as the
  // caller's copy is gone by then. The action has to end the dialog, or the blocked call would not
  // return.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<TfrmMessageDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(dialog);
  });
}

}  // namespace

TEST(MessageButtons, CaptionsNamesAndResults) {
  struct Case { TMessageButtons bit; const char* name; const char* caption; int result; };
  const Case cases[] = {
      {mbYes, "dbYes", "&Y是", 6},          {mbNo, "dbNo", "&N否", 7},
      {mbOK, "dbOK", "&O确定", 1},          {mbCancel, "dbCancel", "&C放弃", 2},
      {mbAbort, "dbAbort", "&A终止", 3},    {mbRetry, "dbRetry", "&R重试", 4},
      {mbIgnore, "dbIgnore", "&I忽略", 5},  {mbAll, "dbAll", "&L所有", 8},
      {mbNoToAll, "dbNoToAll", "&T全否", 9}, {mbYesToAll, "dbYesToAll", "&S全是", 10},
      {mbHelp, "dbHelp", "&H帮助", 0},
  };
  // 2047 is 2^11 - 1, so the eleven lowest bits are set and the box gets every button of the
  // table.
  auto dialog = CreateMessageBox(Gbk("全部按钮"), mtWarning, 2047, false);
  ASSERT_EQ(dialog->Buttons.size(), 11u);
  // Starts below zero so that a first button at x = 0 still passes; from then on each button must
  // stand to the right of the one before.
  int previousX = -1;
  for (const auto& c : cases) {
    EXPECT_EQ(MessageButtonResult(c.bit), c.result) << c.name;
    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(c.name));
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->text(), Text(c.caption)) << c.name;
    EXPECT_GT(button->x(), previousX) << c.name << " stands in bit order";
    previousX = button->x();
  }
}

TEST(MessageBox, KindCaptionsAndIcons) {
  // A custom box has no caption of its own and shows the application's display name, so the test
  // sets one and clears it at the end.
  QGuiApplication::setApplicationDisplayName(Text("泓卷阅藏"));
  struct Case { TMessageKind kind; const char* caption; bool icon; };
  const Case cases[] = {
      {mtWarning, "警告信息", true},     {mtError, "错误信息", true},
      {mtInformation, "提示信息", true}, {mtConfirmation, "确认信息", true},
      {mtCustom, "泓卷阅藏", false},
  };
  for (const auto& c : cases) {
    auto dialog = CreateMessageBox(Gbk("文本"), c.kind, mbOK, false);
    EXPECT_EQ(dialog->windowTitle(), Text(c.caption)) << c.kind;
    EXPECT_EQ(dialog->imgIcon != nullptr, c.icon) << c.kind;
    EXPECT_EQ(dialog->lblMessage->text(), Text("文本"));
  }
  QGuiApplication::setApplicationDisplayName(QString());
}

TEST(MessageBox, LayoutWrapsLongTextAndKeepsRoomForTheIcon) {
  int halfScreen = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
  std::string longText;
  // Five characters 200 times make 1000, far too many for one line of half a screen. The label
  // must therefore wrap, which the height of more than three text lines confirms.
  for (int i = 0; i < 200; ++i) longText += Gbk("很长的消息");
  auto wide = CreateMessageBox(longText, mtError, mbOK, false);
  EXPECT_LE(wide->lblMessage->width(), halfScreen);
  EXPECT_GT(wide->lblMessage->height(), 3 * wide->fontMetrics().height());

  auto small = CreateMessageBox(Gbk("好"), mtInformation, mbOK, false);
  ASSERT_NE(small->imgIcon, nullptr);
  EXPECT_EQ(small->imgIcon->size(), QSize(32, 32));
  EXPECT_GE(small->lblMessage->x(), small->imgIcon->geometry().right());
  QPushButton* ok = small->Buttons.at(mbOK);
  EXPECT_GE(ok->y(), small->imgIcon->geometry().bottom());  // the text area is at least 32 high
  // Equal minimum and maximum sizes mean that the user cannot resize the box.
  EXPECT_EQ(small->minimumSize(), small->maximumSize());
  EXPECT_LE(ok->geometry().bottom(), small->height());

  // A button mask of 0 is allowed; without a button row or an icon the box must come out lower
  // than the small one.
  auto bare = CreateMessageBox(Gbk("没有按钮"), mtCustom, 0, false);
  EXPECT_TRUE(bare->Buttons.empty());
  EXPECT_LT(bare->height(), small->height());
}

TEST(MessageBox, RealDialogReturnsTheClickedButton) {
  // Clears any responder, so that the dialog itself is shown and the click below decides the
  // result.
  SetMessageResponder(nullptr);
  WhenShown([](TfrmMessageDialog* dialog) {
    EXPECT_EQ(dialog->lblMessage->text(), Text("您确定要删除吗？"));
    EXPECT_EQ(dialog->DefaultButton, dialog->Buttons.at(mbYes));
    EXPECT_TRUE(dialog->Buttons.at(mbYes)->isDefault());
    QTest::mouseClick(dialog->Buttons.at(mbYes), Qt::LeftButton);
  });
  EXPECT_EQ(ShowMessageBox(Gbk("您确定要删除吗？"), mtConfirmation, mbYes | mbNo, 0), mrYes);
}

TEST(MessageBox, EscapePressesTheCancelButton) {
  struct Case { TMessageButtons buttons; int result; };
  // Escape picks Cancel where there is one, No for a yes/no box, and OK when that is the only
  // button.
  const Case cases[] = {{mbYes | mbNo, mrNo}, {mbOK | mbCancel, mrCancel}, {mbOK, mrOk}};
  for (const auto& c : cases) {
    WhenShown([](TfrmMessageDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(ShowMessageBox(Gbk("文本"), mtWarning, c.buttons, 0), c.result) << c.buttons;
  }
}

TEST(MessageBox, EnterPressesTheDefaultButtonAndClosingGivesCancel) {
  WhenShown([](TfrmMessageDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
  // With these three buttons the default is Retry, not the first one, Abort.
  EXPECT_EQ(ShowMessageBox(Gbk("文本"), mtError, mbAbort | mbRetry | mbIgnore, 0), mrRetry);
  WhenShown([](TfrmMessageDialog* dialog) { dialog->close(); });
  // Closing the window gives mrCancel even though this box has no Cancel button, unlike Escape,
  // which gives mrNo for the same pair.
  EXPECT_EQ(ShowMessageBox(Gbk("文本"), mtConfirmation, mbYes | mbNo, 0), mrCancel);
}

TEST(MessageBox, HelpButtonOpensTheHelpContextWithoutClosing) {
  int opened = -1;
  SetMessageHelpHandler([&](int context) { opened = context; });
  WhenShown([&](TfrmMessageDialog* dialog) {
    // mouseClick() delivers the click before it returns, so the handler has already run when
    // opened is checked. Help does not end the dialog, so OK has to be clicked as well.
    QTest::mouseClick(dialog->Buttons.at(mbHelp), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(opened, 42);
    QTest::mouseClick(dialog->Buttons.at(mbOK), Qt::LeftButton);
  });
  EXPECT_EQ(ShowMessageBox(Gbk("文本"), mtInformation, mbOK | mbHelp, 42), mrOk);
  // The handler refers to the local opened and must not outlive this test.
  SetMessageHelpHandler(nullptr);
}

TEST(MessageBox, TextsShowInTheCurrentScript) {
  TGlobalsGuard globals;
  // 确 has a pair only as part of 确定, so the button and the message get 確定 while the title keeps
  // its 确 and reads 确認信息. The & mark before the caption does not hinder the match.
  WordPairs.Assign({TChineseInfo{4, Gbk("确定"), Gbk("確定")}, TChineseInfo{2, Gbk("删"), Gbk("刪")},
                    TChineseInfo{2, Gbk("认"), Gbk("認")}});
  CurrentScript = csTraditional;
  WhenShown([](TfrmMessageDialog* dialog) {
    EXPECT_EQ(dialog->lblMessage->text(), Text("您確定要刪除吗？"));
    EXPECT_EQ(dialog->Buttons.at(mbOK)->text(), Text("&O確定"));
    EXPECT_EQ(dialog->windowTitle(), Text("确認信息"));
    dialog->Buttons.at(mbOK)->click();
  });
  EXPECT_EQ(ShowMessageBox(Gbk("您确定要删除吗？"), mtConfirmation, mbOK, 0), mrOk);
}

TEST(InputBox, OkReturnsTheEditedValue) {
  // The value goes both ways: it fills the edit field at first and receives the edited text on OK.
  std::string value = Gbk("旧名");
  WhenShown([](TfrmMessageDialog* dialog) {
    ASSERT_NE(dialog->edtInput, nullptr);
    EXPECT_EQ(dialog->windowTitle(), Text("书签命名"));
    EXPECT_EQ(dialog->lblMessage->text(), Text("新的书签名称为："));
    EXPECT_EQ(dialog->edtInput->text(), Text("旧名"));
    EXPECT_EQ(dialog->imgIcon, nullptr);
    dialog->edtInput->setText(Text("新名"));
    QTest::mouseClick(dialog->Buttons.at(mbOK), Qt::LeftButton);
  });
  EXPECT_EQ(ShowInputBox(Gbk("书签命名"), Gbk("新的书签名称为："), value), mrOk);
  EXPECT_EQ(value, Gbk("新名"));
}

TEST(InputBox, CancelLeavesTheValue) {
  std::string value = Gbk("旧名");
  WhenShown([](TfrmMessageDialog* dialog) {
    // The field is changed before Cancel, so the test shows that the edit is dropped and not just
    // that nothing was typed.
    dialog->edtInput->setText(Text("新名"));
    QTest::mouseClick(dialog->Buttons.at(mbCancel), Qt::LeftButton);
  });
  EXPECT_EQ(ShowInputBox(Gbk("书签更名"), Gbk("将书签更名为："), value), mrCancel);
  EXPECT_EQ(value, Gbk("旧名"));
}

TEST(MessageRecorder, ReplacesTheDialogWhileItLives) {
  {
    // No action is queued here: the recorder answers by itself, and a real dialog would block the
    // test. The inner scope ends the recorder's life before the second half.
    TMessageRecorder boxes;
    EXPECT_EQ(ShowMessageBox(Gbk("文本"), mtWarning, mbOK), mrOk);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
  }
  WhenShown([](TfrmMessageDialog* dialog) { dialog->Buttons.at(mbOK)->click(); });
  EXPECT_EQ(ShowMessageBox(Gbk("文本"), mtWarning, mbOK), mrOk);
}
