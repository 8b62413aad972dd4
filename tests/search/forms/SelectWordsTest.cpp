// The search-word picker: the operators it offers by item type, and how a chosen used word joins
// the condition text.
#include "search/forms/SelectWords.h"

#include "PickerTesting.h"
#include "foundation/StructureSettings.h"
#include "search/SeleLogic.h"
#include "support/GlobalsGuard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace pickertest;
using platform::Gbk;

namespace {

class WordPicker : public testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSystemParam(SystemParam);
    CurrentScript = csSimplified;
    // The word lists are global, so those the tests use are emptied before they are filled.
    for (int item : {gyBanHao, gyBiaoTi, gyZuoZhe}) ItemWords[size_t(item)].clear();
    // The third word contains an operator mark on purpose, for the doubling case further down.
    for (const char* word : {"经济", "新闻", "a*b"}) ItemWords[gyBiaoTi].push_back({Gbk(word), {}});
    for (const char* word : {"1", "5"}) ItemWords[gyBanHao].push_back({word, {}});
    ItemWords[gyZuoZhe].push_back({Gbk("张三"), {}});
  }

  TGlobalsGuard globals_;
};

// Lists the captions in the form's own order and puts the checked one in brackets, so one string
// shows both the offer and the default.
std::string Options(const TfrmSelectWords& form) {
  std::string text;
  for (const QRadioButton* option : form.Options()) {
    const std::string caption = GbkOf(option->text());
    text += (text.empty() ? "" : " ") + (option->isChecked() ? "[" + caption + "]" : caption);
  }
  return text;
}

// Title and author start on OR, while gyBanHao has the range as a seventh choice and starts on it.
// The columns keep the options to two rows: six need three columns and seven need four.
TEST_F(WordPicker, OffersTheOperatorsOfTheItemsType) {
  struct TypeCase {
    int item;
    const char* options;
    int columns;
  };
  const TypeCase cases[] = {
      {gyBiaoTi, "&A并且 [&R或者] &X异或 &N与非 &T或非 &Y异或非", 3},
      {gyZuoZhe, "&A并且 [&R或者] &X异或 &N与非 &T或非 &Y异或非", 3},
      {gyBanHao, "&A并且 &R或者 &X异或 &N与非 &T或非 &Y异或非 [&E区间]", 4},
  };
  for (const TypeCase& c : cases) {
    TfrmSelectWords form(nullptr);
    form.SetItem(asArticle, c.item);
    EXPECT_EQ(Options(form), Gbk(c.options)) << c.item;
    EXPECT_EQ(form.Columns(), c.columns) << c.item;
    // The drop-down holds just the used words of its own item, two for gyBanHao and three for
    // gyBiaoTi.
    EXPECT_EQ(size_t(form.cbUsedWords->count()), ItemWords[size_t(c.item)].size()) << c.item;
  }
  TfrmSelectWords form(nullptr);
  form.SetItem(asArticle, gyBiaoTi);
  EXPECT_EQ(GbkOf(form.windowTitle()), Gbk("关于") + SummaryItemTable[gyBiaoTi].Captions[asArticle] + Gbk("的检索词组"));
}

struct ChoiceCase {
  const char* name;
  int item;
  const char* start;
  int op;                           // the default operator clicked first, -1 as offered
  std::vector<const char*> words;  // used words chosen in turn
  const char* text;
};

// A word is joined with the checked operator only if the condition lacks it. For gyBanHao, "1"
// goes into the empty text bare and "5" then follows with the default range, giving "1~5";
// choosing 5 again finds it as the range's end and adds nothing.
TEST_F(WordPicker, AChosenWordJoinsTheConditionOnce) {
  const ChoiceCase cases[] = {
      {"first word without a mark", gyBiaoTi, "", -1, {"经济"}, "经济"},
      {"the same word twice", gyBiaoTi, "", -1, {"经济", "经济"}, "经济"},
      {"joined by the default OR", gyBiaoTi, "经济", -1, {"新闻"}, "经济+新闻"},
      {"joined by AND NOT", gyBiaoTi, "经济", loAndNot, {"新闻"}, "经济-新闻"},
      {"a word already typed", gyBiaoTi, "新闻 * 经济", -1, {"经济"}, "新闻 * 经济"},
      {"two numbers make a range", gyBanHao, "", -1, {"1", "5"}, "1~5"},
      {"a range end counts as present", gyBanHao, "1~5", -1, {"5"}, "1~5"},
      // A mark inside a used word is doubled, so that the condition reads the word back whole.
      {"a word with a mark in it", gyBiaoTi, "", -1, {"a*b", "a*b"}, "a**b"},
  };
  for (const ChoiceCase& c : cases) {
    TfrmSelectWords form(nullptr);
    // The condition is in place before SetItem, so the case also shows that choosing an item does
    // not clear it.
    form.edtConditions->setText(platform::ToQString(Gbk(c.start)));
    form.SetItem(asArticle, c.item);
    // The option buttons are named by operator number, so the constant itself picks the button.
    if (c.op >= 0) Find<QRadioButton>(&form, QString("rbLogic%1").arg(c.op).toUtf8())->click();
    // The handler is called with the word's index directly, so choosing the same word twice really
    // runs it twice; a combo whose index does not change sends no signal.
    for (const char* word : c.words) form.cbUsedWordsChange(form.cbUsedWords->findText(platform::ToQString(Gbk(word))));
    EXPECT_EQ(GbkOf(form.edtConditions->text()), Gbk(c.text)) << c.name;
  }
}

// Typed text comes back exactly as it stands, double space and trailing mark included: OK does not
// tidy or check it.
TEST_F(WordPicker, OkGivesTheEditsTextAndCancelKeepsTheOld) {
  struct ResultCase {
    const char* button;
    int result;
    const char* text;
  };
  for (const ResultCase& c : {ResultCase{"btnOKay", 1, "typed  freely*"}, ResultCase{"btnCancel", 2, "old"}}) {
    std::string text = "old";
    // The edit is changed before cancel too, so "old" proves that the text was dropped.
    WhenModal([&c](QWidget* form) {
      Find<QLineEdit>(form, "edtConditions")->setText("typed  freely*");
      Click(form, c.button);
    });
    EXPECT_EQ(SelectSearchWords(asArticle, gyBiaoTi, text), c.result);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
