// Enter and F1 in every dialog of the program. Enter in any edit box presses the dialog's OK (or
// print, search, start) button, never the first button Qt would take (the printer set-up of the
// print settings, the colour chooser of the font chooser); a dialog without one presses none. F1
// opens the dialog's own help topic, which the help data carries.
//
// A new dialog joins by one row of kDialogs: how to make it, its OK button's name (empty: it has
// none) and the topic its Help button opens.
#include "app/Helper.h"
#include "app/SettingsForm.h"

#include "dataaccess/forms/InitDataForm.h"
#include "production/forms/AppendData.h"
#include "production/forms/DataManager.h"
#include "production/forms/DeriveForm.h"
#include "production/forms/GroupPropertiesForm.h"
#include "production/forms/MessageList.h"
#include "production/forms/RevertForm.h"
#include "render/HelpTopics.h"
#include "render/forms/ChooseColor.h"
#include "render/forms/ChooseFont.h"
#include "render/forms/ChoosePicture.h"
#include "render/forms/PictureViewer.h"
#include "render/forms/PrintDialog.h"
#include "render/forms/PrintPrinter.h"
#include "search/forms/AdvSearch.h"
#include "search/forms/ChartParts.h"
#include "search/forms/ChartProp.h"
#include "search/forms/CustomFonts.h"
#include "search/forms/RelatedWords.h"
#include "search/forms/SearchForm.h"
#include "search/forms/SeleGYItem.h"
#include "search/forms/SeleLogicForm.h"
#include "search/forms/SelectDate.h"
#include "search/forms/SelectGroup.h"
#include "search/forms/SelectList.h"
#include "search/forms/SelectTree.h"
#include "search/forms/SelectWords.h"
#include "search/forms/SeriesProp.h"
#include "search/forms/StatAera.h"
#include "search/forms/StatWords.h"
#include "webout/forms/FormatTextForm.h"
#include "webout/forms/SelectFormatForm.h"
#include "webout/forms/WebSiteForm.h"

#include "support/DataGlobalsGuard.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

struct TDialogRow {
  const char* name;
  // Builds a new dialog on each call, so the two tests share no dialog and neither sees what the
  // other typed or pressed.
  std::function<std::unique_ptr<QDialog>()> make;
  const char* okButton;              // objectName, or the caption of a button without one; empty: Enter
                                     // presses no button
  std::optional<THelpTopic> topic;   // what F1 opens; none: the dialog has no help
};

// This list and the next live at namespace scope because the dialogs are built from them long
// after the table has been filled.
TTextStrList noValues;
const TItemKeyWordList noKeywords;

// T must take its parent as the first argument. The others are copied into the function, as it
// runs only when a test asks for the dialog. A dialog that has to get an existing object, such as
// noValues, is given a lambda of its own in the table.
template <typename T, typename... A>
std::function<std::unique_ptr<QDialog>()> Make(A... args) {
  // There is no parent widget, so the unique_ptr is the dialog's only owner.
  return [=] { return std::unique_ptr<QDialog>(new T(nullptr, args...)); };
}

// Both tests below go through the whole table. "related words" gives a caption, with its "&",
// because that button has no object name. The picture viewer and the message list have an empty
// name, so Enter must press nothing there.
const TDialogRow kDialogs[] = {
    {"print settings", [] { return std::unique_ptr<QDialog>(new TfrmPrintDlg(nullptr, ProgramPrinter(), nullptr, nullptr)); },
     "btnStartPrint", THelpTopic::PrintOutput},
    {"font chooser", Make<TfrmFontParams>(), "btnOK", THelpTopic::FontSettings},
    {"colour chooser", Make<TfrmColorParam>(), "btnOK", THelpTopic::ColourSettings},
    {"pattern chooser", Make<TfrmEditImage>(TGraphicRef{}), "btnOK", THelpTopic::PatternChoice},
    {"picture viewer", Make<TfrmPictViewer>(0, QImage(8, 8, QImage::Format_RGB32), std::vector<uint8_t>{}, std::string(),
                                            static_cast<const TGaiYaoSections*>(nullptr)),
     "", THelpTopic::PictureViewer},
    {"search", Make<TfrmSearch>(), "btnSearch", THelpTopic::SearchConditions},
    {"advanced search", Make<TfrmAdvSearch>(), "btnSearch", THelpTopic::SearchConditions},
    {"list values", [] { return std::unique_ptr<QDialog>(new TfrmSelectList(nullptr, noValues)); }, "btnOKay",
     THelpTopic::ListItems},
    {"tree values", Make<TfrmSelectTree>(), "btnOKay", THelpTopic::TreeItems},
    {"groups", Make<TfrmSelectGroup>(), "btnOKay", THelpTopic::ContentChoice},
    {"logic", Make<TfrmItemLogic>(), "btnOKay", THelpTopic::LogicRelations},
    {"body items", Make<TfrmSelectGYItems>(), "btnOKay", THelpTopic::BodyItems},
    {"word groups", Make<TfrmSelectWords>(), "btnOKay", THelpTopic::ChooseWords},
    {"self-made characters", Make<TfrmCustomFonts>(), "btnOKay", THelpTopic::CustomCharacters},
    {"calendar", Make<TfrmSelectDate>(), "btnOKay", THelpTopic::CalendarChoice},
    {"related words", Make<TfrmEditRelated>(), "&O确定", THelpTopic::RelatedWords},
    {"statistics words", [] { return std::unique_ptr<QDialog>(new TfrmStatWords(nullptr, noKeywords)); }, "btnOKay",
     THelpTopic::WordGroups},
    {"statistics range", Make<TfrmSetStatArea>(), "btnOKay", THelpTopic::StatisticsRange},
    {"group properties", Make<TfrmGroupProp>(), "btnOKay", THelpTopic::GroupProperties},
    {"data manager", Make<TfrmDataManager>(), "btnOKay", THelpTopic::DataManager},
    {"message list", Make<TfrmErrorMessages>(), "", THelpTopic::MessageList},
    {"append data", Make<TfrmAppendData>(), "btnStart", THelpTopic::AppendData},
    {"export", Make<TfrmDerive>(), "btnStart", THelpTopic::ExportData},
    {"revert to text", Make<TfrmRevert2Text>(std::string()), "btnStart", THelpTopic::RevertText},
    {"formatted text", Make<TfrmFormatText>(), "btnOKay", THelpTopic::FormattedText},
    {"page images", Make<TfrmSelectFormat>(), "btnOKay", THelpTopic::PageChoice},
    {"web site", [] {
       // As the main window's publish command sets them.
       WebSiteFormHooks.HelpUsable = [] { return HelpUsable(); };
       // Sends the form's request on to ShowHelpTopic, so that F1 here ends in the same handler as
       // in the other dialogs. The hooks are global and are set each time this row builds its
       // dialog.
       WebSiteFormHooks.ShowHelp = [](const std::string& topic) { ShowHelpTopic(topic); };
       return std::unique_ptr<QDialog>(new TfrmWebSite(nullptr));
     },
     "btnStart", THelpTopic::PublishSite},
    {"settings", Make<TfrmSystemParams>(), "btnOKay", THelpTopic::SettingsBackground},
    {"chart settings", Make<TfrmCharProperties>(), "btnOKay", THelpTopic::ChartPicture},
    {"series settings", Make<TfrmSeriesProperties>(), "btnOKay", THelpTopic::ChartLines},
    {"pen", Make<TfrmBorderParam>(), "btnOKay", THelpTopic::ChartStraightLines},
    {"brush", Make<TfrmPatternParam>(), "btnOKay", THelpTopic::ChartFill},
    {"topic chooser", [] {
       // Static, because the dialog is given this object and is used after the lambda has
       // returned.
       static TDataHelp help;
       help.Open("/program");
       return std::unique_ptr<QDialog>(new TfrmHelpTopic(nullptr, help));
     },
     "btnOKay", std::nullopt},
};

// The edit boxes of a dialog that take the keyboard.
std::vector<QWidget*> EditBoxes(QDialog& dialog) {
  std::vector<QWidget*> boxes;
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    // isVisibleTo asks whether the box would show along with the dialog. Boxes that are hidden
    // themselves or lie on a hidden page cannot take the focus and are passed over.
    if (!w->isVisibleTo(&dialog) || !w->isEnabled()) continue;
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* combo = qobject_cast<QComboBox*>(w);
    // A spin box and an editable combo box each contain a line edit of their own. That inner one
    // is skipped and the outer widget is taken instead, so an editable combo box gives one entry
    // and not two. Read-only line edits are left out as well.
    if ((line && !line->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
         !qobject_cast<QComboBox*>(w->parentWidget())) ||
        qobject_cast<QAbstractSpinBox*>(w) || (combo && combo->isEditable()))
      boxes.push_back(w);
  }
  return boxes;
}

class DialogKeysTest : public ::testing::Test {
 protected:
  TDataGlobalsGuard guard_;
  TMessageRecorder messages_;
};

TEST_F(DialogKeysTest, EnterInAnEditBoxPressesOnlyTheOkButton) {
  for (const TDialogRow& row : kDialogs) {
    std::unique_ptr<QDialog> dialog = row.make();
    // Shown before the boxes are collected, because a box can take the keyboard focus only in a
    // visible window.
    dialog->show();
    QCoreApplication::processEvents();
    // Every button only tells that it was pressed.
    std::vector<std::string> pressed;
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
      // The dialog's own reactions are cut off. Otherwise the first Enter could start a search or
      // a print job or close the dialog, and the remaining boxes would not be tested.
      QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
      QObject::connect(button, &QAbstractButton::clicked, [&pressed, button] {
        // The object name, or the caption if there is none, which is the same rule as for
        // okButton, so the two can be compared directly.
        pressed.push_back((button->objectName().isEmpty() ? button->text() : button->objectName()).toStdString());
      });
    }
    const std::vector<QWidget*> boxes = EditBoxes(*dialog);
    for (QWidget* box : boxes) {
      // Emptied for each box, so that a press is charged to the box it came from.
      pressed.clear();
      box->setFocus();
      QTest::keyClick(box, Qt::Key_Return);
      // A disabled OK button (a job without its folder yet) is not pressed either.
      const bool okEnabled = std::any_of(buttons.begin(), buttons.end(), [&row](QPushButton* b) {
        // Matches by either form of okButton. The caption is converted from UTF-8, since it may
        // hold Chinese characters.
        return b->isEnabled() && (b->objectName() == row.okButton || b->text() == QString::fromUtf8(row.okButton));
      });
      const std::vector<std::string> expected =
          *row.okButton && okEnabled ? std::vector<std::string>{row.okButton} : std::vector<std::string>{};
      // The whole list is compared, so a second button, or the same one pressed twice, fails as
      // surely as no press at all. A dialog without edit boxes never gets here.
      EXPECT_EQ(pressed, expected) << row.name << ", in " << box->objectName().toStdString();
    }
  }
}

TEST_F(DialogKeysTest, F1OpensTheDialogsTopicWhichTheHelpCarries) {
  TDataHelp help;
  // The help data is opened separately to look up the topics; no help window is needed for that.
  help.Open("/program");
  HelpDataPresent = true;
  HelpWindowOpen = false;
  std::vector<std::string> opened;
  // Takes the place of the real help display and only notes the key it was asked for.
  ShowHelpTopicHandler = [&opened](const std::string& key) { opened.push_back(key); };
  // The "web site" row overwrites these global hooks when it builds its dialog, so they are copied
  // here and put back at the end.
  const auto hooks = WebSiteFormHooks;
  for (const TDialogRow& row : kDialogs) {
    // Passes over the topic chooser, the only row without a topic.
    if (!row.topic) continue;
    opened.clear();
    std::unique_ptr<QDialog> dialog = row.make();
    dialog->show();
    // Makes the dialog the active window explicitly, so the test does not depend on the window
    // system giving it the focus.
    QApplication::setActiveWindow(dialog.get());
    QCoreApplication::processEvents();
    // The key goes to the dialog itself and not to one of its boxes, so this checks the dialog's
    // own handling of F1.
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    // An ASSERT, as the next line reads element 0. The exact count also catches a topic opened
    // twice by one key press.
    ASSERT_EQ(opened.size(), 1u) << row.name;
    EXPECT_EQ(opened[0], HelpTopicKey(*row.topic)) << row.name;
    // A key can match the table and still be absent from the help data; a negative index would
    // show that.
    EXPECT_GE(help.IndexOfTopic(opened[0]), 0) << row.name;
  }
  // The handler refers to the local list opened, so it must not outlive this test.
  ShowHelpTopicHandler = nullptr;
  HelpDataPresent = false;
  WebSiteFormHooks = hooks;
}

}  // namespace
