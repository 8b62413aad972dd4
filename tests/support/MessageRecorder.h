#pragma once
// Answers the program's message boxes in a test without showing anything, and keeps every box
// asked (text, kind, buttons, caption) for the test to check. While a recorder lives it replaces
// the dialog; on destruction the responder before it comes back.
//
//   TMessageRecorder boxes;            // every box answered with its default button
//   boxes.Answers = {mrNo};            // or: the next boxes answered in this order
//   ... code under test ...
//   ASSERT_EQ(boxes.Boxes.size(), 1u);
//   EXPECT_EQ(boxes.Boxes[0].Text, Gbk("您确定要删除这个书签吗？"));

#include <deque>
#include <string>
#include <vector>

#include "foundation/MsgDlg.h"

class TMessageRecorder {
public:
  TMessageRecorder()
      : previous_(SetMessageResponder([this](TMessageBoxRecord& box) { return Respond(box); })) {}
  ~TMessageRecorder() { SetMessageResponder(std::move(previous_)); }
  TMessageRecorder(const TMessageRecorder&) = delete;
  TMessageRecorder& operator=(const TMessageRecorder&) = delete;

  std::vector<TMessageBoxRecord> Boxes;  // every box asked, in order
  std::deque<int> Answers;               // results for the next boxes; then the default button's
  std::deque<std::string> Inputs;        // edited texts for the next input boxes (GBK)

private:
  int Respond(TMessageBoxRecord& box) {
    Boxes.push_back(box);
    if (box.InputBox && !Inputs.empty()) {
      box.Value = Inputs.front();
      Inputs.pop_front();
    }
    if (!Answers.empty()) {
      int answer = Answers.front();
      Answers.pop_front();
      return answer;
    }
    return MessageButtonResult(DefaultMessageButton(box.Buttons));
  }

  TMessageResponder previous_;
};
