// The message boxes as the libraries below the windows see them: the buttons' rules, the test
// responder, and the presenter that the message dialog installs.
#include "foundation/MsgDlg.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <vector>

#include "platform/GbkText.h"
#include "support/MessageRecorder.h"

using platform::Gbk;

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Installs a presenter for the test's life; the presenter before it comes back afterwards.
class PresenterGuard {
public:
  // SetMessagePresenter hands back the presenter it replaces, and that one is kept for the
  // destructor, so nested guards unwind in reverse order.
  explicit PresenterGuard(TMessageResponder presenter)
      : previous_(SetMessagePresenter(std::move(presenter))) {}
  ~PresenterGuard() { SetMessagePresenter(std::move(previous_)); }

private:
  TMessageResponder previous_;
};

}  // namespace

TEST(MessageButtons, DefaultAndCancelButtons) {
  struct Case { TMessageButtons buttons, defaultButton, cancelButton; };
  const Case cases[] = {
      {mbYes | mbNo, mbYes, mbNo},
      {mbOK | mbCancel, mbOK, mbCancel},
      {mbOK, mbOK, mbOK},
      {mbYes | mbNo | mbCancel, mbYes, mbCancel},
      {mbAbort | mbRetry | mbIgnore, mbRetry, 0},
      {mbYes | mbNo | mbOK | mbCancel | mbRetry, mbOK, mbCancel},
      {mbAll | mbNoToAll | mbYesToAll, 0, 0},
      {mbRetry | mbIgnore | mbCancel, mbRetry, mbCancel},
  };
  // With abort, retry and ignore there is a default but no cancel button, and a box of only "to
  // all" buttons has neither; both show up as 0.
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultMessageButton(c.buttons), c.defaultButton) << c.buttons;
    EXPECT_EQ(CancelMessageButton(c.buttons), c.cancelButton) << c.buttons;
  }
}

TEST(MessageRecorder, RecordsAndAnswersWithoutShowing) {
  QGuiApplication::setApplicationDisplayName(Text("泓卷阅藏"));
  {
    TMessageRecorder boxes;
    // One queued answer serves the first box. The second finds the queue used up and gets mrRetry,
    // the result of its default button.
    boxes.Answers = {mrNo};
    EXPECT_EQ(ShowMessageBox(Gbk("您确定要终止本次检索吗？"), mtConfirmation, mbYes | mbNo), mrNo);
    EXPECT_EQ(ShowMessageBox(Gbk("书签名称不能为空。"), mtError, mbRetry | mbCancel), mrRetry);
    ShowInfoBox(Gbk("没有找到：书"));
    boxes.Inputs = {Gbk("新名")};
    // The value goes in and comes out through the same string, so it has to start with a text
    // other than the queued input.
    std::string value = Gbk("旧名");
    EXPECT_EQ(ShowInputBox(Gbk("书签命名"), Gbk("新的书签名称为："), value), mrOk);
    EXPECT_EQ(value, Gbk("新名"));

    // The fourth record keeps the text the box was opened with, not the reply that replaced it in
    // value.
    ASSERT_EQ(boxes.Boxes.size(), 4u);
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("您确定要终止本次检索吗？"));
    EXPECT_EQ(boxes.Boxes[0].Kind, mtConfirmation);
    EXPECT_EQ(boxes.Boxes[0].Buttons, mbYes | mbNo);
    EXPECT_EQ(boxes.Boxes[0].Caption, Gbk("确认信息"));
    EXPECT_EQ(boxes.Boxes[1].Caption, Gbk("错误信息"));
    EXPECT_EQ(boxes.Boxes[2].Kind, mtCustom);
    EXPECT_EQ(boxes.Boxes[2].Buttons, mbOK);
    // A box of kind mtCustom takes the application's display name as caption, which is why the
    // name is set at the start of the test.
    EXPECT_EQ(boxes.Boxes[2].Caption, Gbk("泓卷阅藏"));
    EXPECT_TRUE(boxes.Boxes[3].InputBox);
    EXPECT_EQ(boxes.Boxes[3].Caption, Gbk("书签命名"));
    EXPECT_EQ(boxes.Boxes[3].Text, Gbk("新的书签名称为："));
    EXPECT_EQ(boxes.Boxes[3].Value, Gbk("旧名"));
    EXPECT_EQ(boxes.Boxes[3].Buttons, mbOK | mbCancel);
  }
  // The display name belongs to the whole process, so it is cleared for the tests that follow.
  QGuiApplication::setApplicationDisplayName(QString());
}

TEST(MessagePresenter, ShowsWhatNoResponderAnswers) {
  std::vector<TMessageBoxRecord> shown;
  PresenterGuard presenter([&](TMessageBoxRecord& box) {
    // The record is copied before Value changes, so shown[0] keeps the old name while the caller
    // receives the new one.
    shown.push_back(box);
    if (box.InputBox) box.Value = Gbk("新名");
    return mrOk;
  });
  std::string value = Gbk("旧名");
  EXPECT_EQ(ShowInputBox(Gbk("书签命名"), Gbk("新的书签名称为："), value, "999"), mrOk);
  EXPECT_EQ(value, Gbk("新名"));
  EXPECT_EQ(ShowMessageBox(Gbk("文本"), mtError, mbOK | mbHelp, 42), mrOk);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Value, Gbk("旧名"));
  EXPECT_EQ(shown[0].EditMask, "999");
  EXPECT_EQ(shown[1].Caption, Gbk("错误信息"));
  EXPECT_EQ(shown[1].HelpContext, 42);

  // A responder comes first.
  TMessageRecorder boxes;
  boxes.Answers = {mrNo};
  EXPECT_EQ(ShowMessageBox(Gbk("文本"), mtConfirmation, mbYes | mbNo), mrNo);
  // The count stays at 2 because the recorder answered and the presenter was not called.
  EXPECT_EQ(shown.size(), 2u);
}

TEST(MessagePresenter, WithoutOneABoxIsAnsweredAsClosed) {
  PresenterGuard presenter(nullptr);
  // The result is mrCancel even though the box offers just yes and no, so callers must be ready
  // for a result that matches none of their buttons.
  EXPECT_EQ(ShowMessageBox(Gbk("您确定要删除吗？"), mtConfirmation, mbYes | mbNo), mrCancel);
  std::string value = Gbk("旧名");
  EXPECT_EQ(ShowInputBox(Gbk("书签命名"), Gbk("新的书签名称为："), value), mrCancel);
  // A cancelled input box leaves the caller's string as it was.
  EXPECT_EQ(value, Gbk("旧名"));
}
