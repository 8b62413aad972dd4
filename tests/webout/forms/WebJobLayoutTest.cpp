// The formatted-text and publishing dialogs lay out their boxes and buttons as the other job
// dialogs do: the parameters above the progress, the buttons in one row below them, the dialog as
// large as its contents.

#include "webout/forms/FormatTextForm.h"
#include "webout/forms/WebSiteForm.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Each case carries its own factory, so the loop gets a fresh dialog per round. The names are
// looked up as Qt object names, so renaming a widget in a dialog breaks its case here.
struct TWebJobDialogCase {
  std::function<std::unique_ptr<TJobDialog>()> Make;
  std::vector<const char*> Buttons;  // the row, left to right
  const char* Cancel;
};

TEST(WebJobDialogs, BoxesStandAboveOneRowOfButtonsAndCancelLeavesWithTwo) {
  const TWebJobDialogCase cases[] = {
      {[] { return std::make_unique<TfrmFormatText>(nullptr); },
       {"btnOKay", "btnBreak", "btnClose", "btnDataGroups", "btnHelp", "btnMessages"},
       "btnClose"},
      {[] { return std::make_unique<TfrmWebSite>(nullptr); },
       {"btnStart", "btnBreak", "btnCancel", "btnDataGroups", "btnHelp", "btnMessages"},
       "btnCancel"},
  };
  for (const TWebJobDialogCase& c : cases) {
    const std::unique_ptr<TJobDialog> form = c.Make();
    const std::string name = form->objectName().toStdString();
    form->show();
    // Qt settles the layout when the window is shown, so positions are read only after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get())) << name;
    const auto* params = form->findChild<QGroupBox*>("gbParams");
    const auto* progress = form->findChild<QGroupBox*>("gbProgress");
    ASSERT_TRUE(params && progress) << name;
    // Qt's bottom() is y + height - 1: a box at 10 that is 100 high ends at 109, and a progress
    // box at 110 passes. Positions are relative to the parent, so these comparisons need the boxes
    // and buttons to be siblings.
    EXPECT_LT(params->geometry().bottom(), progress->y()) << name;
    EXPECT_EQ(params->x(), progress->x()) << name;
    EXPECT_EQ(params->width(), progress->width()) << name;
    const QPushButton* previous = nullptr;
    for (const char* buttonName : c.Buttons) {
      const auto* button = form->findChild<QPushButton*>(buttonName);
      ASSERT_NE(button, nullptr) << name << " " << buttonName;
      EXPECT_TRUE(button->isVisible()) << buttonName;
      EXPECT_GT(button->y(), progress->geometry().bottom()) << buttonName;
      EXPECT_LE(button->geometry().right(), form->width()) << buttonName;
      if (previous) {
        EXPECT_EQ(button->y(), previous->y()) << buttonName;
        EXPECT_GT(button->x(), previous->geometry().right()) << buttonName;
      }
      previous = button;
    }
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << name << " is as large as its contents";
    // The dialog was opened with show(), not exec(), so the click returns here and the result can
    // be read from the hidden form.
    form->findChild<QPushButton*>(c.Cancel)->click();
    EXPECT_FALSE(form->isVisible()) << name;
    EXPECT_EQ(form->result(), TJobDialog::kResultClosed) << name;
  }
}

}  // namespace
