// Every picker's Help button: usable only while the program has help data and the help window is
// closed, and opening its own topic, by click or by F1.
#include "PickerTesting.h"
#include "render/HelpTopics.h"
#include "search/forms/CustomFonts.h"
#include "search/forms/SeleGYItem.h"
#include "search/forms/SeleLogicForm.h"
#include "search/forms/SelectDate.h"
#include "search/forms/SelectGroup.h"
#include "search/forms/SelectList.h"
#include "search/forms/SelectTree.h"
#include "search/forms/SelectWords.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pickertest;

namespace {

// Makes each picker from a table of topics and factories, and checks when its Help button is
// enabled and which topic it asks for. Three globals steer the outcome: two flags for help data
// and an open help window, and a handler that receives the topic in GBK. The flags are set before
// a form is made, because the button is read straight after construction. TearDown puts all three
// back, so no state reaches the next test.
struct HelpCase {
  const char* topic;
  std::function<QDialog*()> make;
};

// At namespace scope, so that the captureless factory below can name it and it outlives the form
// made with it.
TTextStrList noValues;

const HelpCase kPickers[] = {
    {"逻辑关系", [] { return new TfrmItemLogic(nullptr); }},
    {"列表项目", [] { return new TfrmSelectList(nullptr, noValues); }},
    {"树型项目", [] { return new TfrmSelectTree(nullptr); }},
    {"内容选择", [] { return new TfrmSelectGroup(nullptr); }},
    {"正文项目", [] { return new TfrmSelectGYItems(nullptr); }},
    {"选择词组", [] { return new TfrmSelectWords(nullptr); }},
    {"自造字符", [] { return new TfrmCustomFonts(nullptr); }},
    {"日历选择", [] { return new TfrmSelectDate(nullptr); }},
};

class PickerHelp : public testing::Test {
 protected:
  void TearDown() override {
    HelpDataPresent = false;
    HelpWindowOpen = false;
    ShowHelpTopicHandler = nullptr;
  }
};

TEST_F(PickerHelp, UsableOnlyWithHelpDataAndTheHelpWindowClosed) {
  struct StateCase {
    bool data;
    bool open;
    bool enabled;
  };
  // A handler is present in all three states, so only the two flags differ between them.
  ShowHelpTopicHandler = [](const std::string&) {};
  for (const StateCase& state : {StateCase{true, false, true}, StateCase{false, false, false}, StateCase{true, true, false}}) {
    HelpDataPresent = state.data;
    HelpWindowOpen = state.open;
    for (const HelpCase& c : kPickers) {
      std::unique_ptr<QDialog> form(c.make());
      EXPECT_EQ(Find<QPushButton>(form.get(), "btnHelp")->isEnabled(), state.enabled)
          << c.topic << " data " << state.data << " open " << state.open;
    }
  }
}

TEST_F(PickerHelp, OpensThePickersTopicByClickAndByF1) {
  HelpDataPresent = true;
  std::vector<std::string> topics;
  ShowHelpTopicHandler = [&topics](const std::string& topic) { topics.push_back(topic); };
  for (const HelpCase& c : kPickers) {
    topics.clear();
    std::unique_ptr<QDialog> form(c.make());
    form->show();
    // Qt matches shortcuts against the active window, so the form is made active before F1 is
    // sent.
    QApplication::setActiveWindow(form.get());
    Click(form.get(), "btnHelp");
    QTest::keyClick(form.get(), Qt::Key_F1);
    // Exactly two entries, one from the click and one from F1; a key handled twice would fail too.
    EXPECT_EQ(topics, (std::vector<std::string>{platform::Gbk(c.topic), platform::Gbk(c.topic)})) << c.topic;
  }
}

}  // namespace
