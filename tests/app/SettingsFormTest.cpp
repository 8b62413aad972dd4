/*
 * Checks the settings dialog from its code conversions and change mask up to validation, storing,
 * cancelling, page defaults and the fonts kept per kind and section. Most form tests set
 * SystemParam, load a form from it, work the controls and then read SystemParam again after
 * StoreSettings, since edits stay in the form until then. Font, colour and item choosers and
 * message boxes are answered by the test. The cancelling test runs the real modal call and works
 * the form from a timer. SystemParam, its default, the script, the edition features and the tune
 * list are globals, so the fixture sets them again before each test.
 */
#include "app/SettingsForm.h"

#include "dataaccess/IndexFields.h"
#include "foundation/Chinese.h"
#include "platform/GbkText.h"

#include "support/DataGlobalsGuard.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

// A font record that differs from every default: a name and size no default style uses.
TFontRecord MarkedFont(int size) {
  // The size tells one marked font from another: MarkedFont(21) and MarkedFont(22) compare as
  // different, so a font that lands in the wrong slot is noticed.
  TFontRecord font;
  InitFontRecord(font, size, Gbk("隶书"));
  font.Style = fsItalic;
  return font;
}

std::string EditedText(const QLineEdit* edit) { return FromQString(edit->text()); }

// The settings the tests start from: the factory style in effect and as the default style, all
// three sections and every item kind switched on, no tunes.
class SettingsDialog : public testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSystemParam(SystemParam);
    SetDefaultSystemParam(DefaultSystemParam);
    CurrentScript = csSimplified;
    // Bits 23 to 25 switch on the three sections. With 23 and 25 taken out again, as in the last
    // test, the body alone remains.
    for (int bit : {0, 1, 2, 3, 4, 23, 24, 25}) EditionFeatures.Include(bit);
    MusicList.clear();
  }

  // A form loaded from SystemParam whose choosers answer from the test: fonts become the next of
  // `fonts`, colours `colour`.
  std::unique_ptr<TfrmSystemParams> NewForm(TArticleState kind = asArticle) {
    auto form = std::make_unique<TfrmSystemParams>(nullptr);
    // Each call is logged before the answer, so cancelled calls count too. An empty queue answers
    // 2, cancel; otherwise the first font is taken off and 1 returned. The function captures the
    // fixture, so the form must not outlive the test.
    form->Choosers.Font = [this](const std::string& title, bool sizeEditable, TFontRecord& font) {
      fontTitles.push_back(title);
      sizeEditables.push_back(sizeEditable);
      if (fonts.empty()) return 2;
      font = fonts.front();
      fonts.erase(fonts.begin());
      return 1;
    };
    // Always accepts. The colour is read when the chooser is called, so a test may change it after
    // the form has been made.
    form->Choosers.Color = [this](const std::string&, int32_t& chosen) {
      chosen = colour;
      return 1;
    };
    // The controls are filled here, so a test has to set SystemParam before it asks for a form, or
    // load again afterwards.
    form->LoadSettings(SystemParam, AllSettingsPages, kind);
    return form;
  }

  TDataGlobalsGuard globals;
  std::vector<TFontRecord> fonts;
  std::vector<std::string> fontTitles;
  std::vector<bool> sizeEditables;
  int32_t colour = 0x123456;
};

}  // namespace

// ---- Values and codes ---------------------------------------------------------------------------

TEST(SettingsValues, IndentCodesMapToTheSevenEntriesAndBack) {
  struct IndentCase {
    int code, entry, storedCode;
  };
  // Each row gives a stored code, its list entry and the code written back. Codes 3 and 4 share
  // entry 3, which is written as 4, so a stored 3 turns into 4 after one pass through the dialog;
  // the other codes come back unchanged.
  const IndentCase kCases[] = {{0, 0, 0},  {1, 1, 1},  {2, 2, 2},  {3, 3, 4},
                               {4, 3, 4},  {8, 4, 8},  {12, 5, 12}, {16, 6, 16}};
  for (const auto& c : kCases) {
    EXPECT_EQ(IndentCodeToIndex(c.code), c.entry) << c.code;
    EXPECT_EQ(IndexToIndentCode(IndentCodeToIndex(c.code)), c.storedCode) << c.code;
  }
  // With nothing chosen the index is -1, and the stored code is 255.
  EXPECT_EQ(IndexToIndentCode(-1), 255);
  ASSERT_EQ(IndentEntries().size(), 7u);
  EXPECT_STREQ(IndentEntries()[3], "2汉字");
}

TEST(SettingsValues, NumberTextsAndHelpTopics) {
  // The factor is multiplied by 100 and padded on the left to seven characters: -1.0 gives three
  // spaces and -100, 1.25 gives four spaces and 125.
  EXPECT_EQ(PercentText(-1.0), "   -100 %");
  EXPECT_EQ(PercentText(1.25), "    125 %");
  EXPECT_EQ(PlacesText(0, 3, Gbk("种")), "  0" + Gbk("种"));
  struct NumberCase {
    const char* text;
    int value;
  };
  // Spaces before the sign and between sign and digits are skipped, and reading stops at the first
  // character after the digits. A text with no leading number gives 0, as with x5.
  const NumberCase kNumbers[] = {{"   -100 %", -100}, {"  12 点", 12}, {"+7", 7}, {"", 0}, {"x5", 0}, {" - 30", -30}};
  for (const auto& c : kNumbers) EXPECT_EQ(LeadingNumber(Gbk(c.text)), c.value) << c.text;
  EXPECT_EQ(SettingsHelpTopic(0), Gbk("背景参数"));
  EXPECT_EQ(SettingsHelpTopic(4), Gbk("图表参数"));
  EXPECT_EQ(SettingsHelpTopic(7), Gbk("其它参数"));
  EXPECT_EQ(SortOptionOfItem(38), 0);
  EXPECT_EQ(SortOptionOfItem(32), 2);
  EXPECT_EQ(SortOptionOfItem(33), 3);
  EXPECT_EQ(SortOptionOfItem(7), 3);
}

TEST(SettingsValues, ChangeMaskNamesWhatTheWindowReactsTo) {
  // Each case changes one field, so the expected mask is one bit, or 0 for a setting such as the
  // text scale that has no bit of its own. The lambdas capture nothing, which lets them convert to
  // plain function pointers.
  struct MaskCase {
    void (*change)(TSystemParam&);
    uint8_t mask;
  };
  const MaskCase kCases[] = {
      {[](TSystemParam& p) { p.ChineseScript = 1; }, scScript},
      {[](TSystemParam& p) { p.SingleMusic = 3; }, scMusic},
      {[](TSystemParam& p) { p.MusicMode = 2; }, scMusic},
      {[](TSystemParam& p) { p.ListStyle = 2; }, scListStyle},
      {[](TSystemParam& p) { p.ShowItemCount ^= 1; }, scItemCount},
      {[](TSystemParam& p) { p.ListOrder = 2; }, scListOrder},
      {[](TSystemParam& p) { p.ListHighlight ^= 1; }, scListHighlight},
      {[](TSystemParam& p) { p.TextScale = 2; }, 0},
  };
  TSystemParam before;
  SetDefaultSystemParam(before);
  // Fixed at 1 so that the case setting the list style to 2 is a real change whatever the factory
  // value is.
  before.ListStyle = 1;
  for (const auto& c : kCases) {
    // A fresh copy for each case keeps the bits of earlier changes out of the mask.
    TSystemParam after = before;
    c.change(after);
    EXPECT_EQ(SettingsChangeMask(before, after), c.mask);
  }
}

// ---- Validation ---------------------------------------------------------------------------------

TEST_F(SettingsDialog, ScaleEditsRefuseMagnitudesOutsideTenToFourHundred) {
  auto form = NewForm();
  struct ScaleCase {
    QLineEdit* edit;
    const char* typed;
    bool accepted;
    const char* shown;  // after leaving
  };
  // Set before the loading in the loop, so the table scale shows -100 %. That is the text its edit
  // must go back to when -9 is refused, while the other refused edits go back to 100 %.
  SystemParam.LineTableScale = -1.0f;
  // Only the magnitude is limited: 10 and -400 lie just on the bounds and pass, while 401 and -9
  // lie just outside and are refused. Zero is refused too.
  const ScaleCase kCases[] = {
      {form->meTextScale, "   5 %", false, "    100 %"},
      {form->meTextScale, "401", false, "    100 %"},
      {form->meTextScale, "10", true, "     10 %"},
      {form->meTextScale, "400 %", true, "    400 %"},
      {form->meYXZoomScale, "   -100 %", true, "   -100 %"},
      {form->meYXZoomScale, "-9", false, "   -100 %"},
      {form->mePictZoomScale, "-400", true, "   -400 %"},
      {form->meWXZoomScale, "0", false, "    100 %"},
  };
  for (const auto& c : kCases) {
    // Loads again for each case, so a value accepted in one row is not the text that the next row
    // goes back to.
    form->LoadSettings(SystemParam, AllSettingsPages, asArticle);
    TMessageRecorder boxes;
    boxes.Answers = {mrCancel};
    // Entering comes before the typing, in the order in which focus would call the two handlers.
    form->EnterEdit(c.edit);
    c.edit->setText(ToQString(Gbk(c.typed)));
    EXPECT_EQ(form->LeaveScaleEdit(c.edit), c.accepted) << c.typed;
    EXPECT_EQ(EditedText(c.edit), Gbk(c.shown)) << c.typed;
    if (c.accepted) {
      EXPECT_TRUE(boxes.Boxes.empty()) << c.typed;
    } else {
      ASSERT_EQ(boxes.Boxes.size(), 1u) << c.typed;
      EXPECT_EQ(boxes.Boxes[0].Text, Gbk("文本和图表的放缩比例应该在±10％到±400％之间。"));
      EXPECT_EQ(boxes.Boxes[0].Kind, mtError);
      EXPECT_EQ(boxes.Boxes[0].Buttons, mbRetry | mbCancel);
    }
  }
  // -100 % tabbed through is stored as -1.
  form->LoadSettings(SystemParam, AllSettingsPages, asArticle);
  form->EnterEdit(form->meYXZoomScale);
  EXPECT_TRUE(form->LeaveScaleEdit(form->meYXZoomScale));
  // Overwritten behind the form's back, so the -1 found after storing can only have come from the
  // form.
  SystemParam.LineTableScale = 0.5f;
  form->StoreSettings();
  EXPECT_FLOAT_EQ(SystemParam.LineTableScale, -1.0f);
}

TEST_F(SettingsDialog, MarkEditsRefuseBlanksAndDuplicatesWhateverTheAnswer) {
  struct MarkCase {
    int edit;
    const char* typed;
    int answer;
    const char* message;  // none: accepted
  };
  // The star and the plus are refused because other edits already hold them, and the percent sign
  // passes because none does. Both answers appear among the blanks and among the duplicates, as
  // neither may let a bad mark through.
  const MarkCase kCases[] = {
      {0, " ", mrRetry, "逻辑连接符号不能被设置为空格。"},
      {1, "", mrIgnore, "逻辑连接符号不能被设置为空格。"},
      {2, "*", mrIgnore, "逻辑连接符号不能与其它逻辑连接符号相同。"},
      {3, "+", mrRetry, "逻辑连接符号不能与其它逻辑连接符号相同。"},
      {6, "%", 0, nullptr},
  };
  auto form = NewForm();
  for (const auto& c : kCases) {
    form->LoadSettings(SystemParam, AllSettingsPages, asArticle);
    // The edit is addressed by its place in LogicEdits, the same number that LeaveMarkEdit takes.
    QLineEdit* edit = form->LogicEdits[c.edit];
    const std::string before = EditedText(edit);
    TMessageRecorder boxes;
    boxes.Answers = {c.answer};
    form->EnterEdit(edit);
    edit->setText(ToQString(Gbk(c.typed)));
    EXPECT_EQ(form->LeaveMarkEdit(c.edit), c.message == nullptr) << c.typed;
    if (!c.message) {
      EXPECT_TRUE(boxes.Boxes.empty());
      continue;
    }
    // The old mark comes back whether the box is answered with retry or ignore, so the marks stay
    // distinct and not blank.
    EXPECT_EQ(EditedText(edit), before) << c.typed;
    ASSERT_EQ(boxes.Boxes.size(), 1u) << c.typed;
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk(c.message));
    EXPECT_EQ(boxes.Boxes[0].Buttons, mbRetry | mbIgnore);
  }
}

// ---- Working copy, storing, Cancel --------------------------------------------------------------

TEST_F(SettingsDialog, ControlsShowAndStoreTheirConventions) {
  // The sign holds the switch and the magnitude the number of days: -30 shows 30 with the box
  // unticked. Ticking it below stores +30, so switching off does not lose the number.
  SystemParam.HistoryDays = -30;
  SystemParam.SingleMusic = 7;  // beyond the (empty) tune list
  SystemParam.LinkStyle = fsItalic | fsStrikeOut;
  SystemParam.PdfPageImages = 1;
  SystemParam.ReadAllItems = 0;
  SystemParam.NormalSortItem = 5;  // none of the options
  SystemParam.HighlightStyle = 2;
  auto form = NewForm();
  EXPECT_EQ(EditedText(form->edtItemIndate), Gbk("    30 天"));
  EXPECT_FALSE(form->ckItemIndate->isChecked());
  EXPECT_FALSE(form->edtItemIndate->isEnabled());
  // Tune 7 has no entry, so nothing is selected, and storing turns that into tune 0 further down.
  EXPECT_EQ(form->cbSingleMusic->currentIndex(), -1);
  EXPECT_FALSE(form->rgMusicStyle.Box->isEnabled());
  EXPECT_TRUE(form->ckLinkItalic->isChecked() && form->ckLinkStrikeout->isChecked() && !form->ckLinkBold->isChecked());
  // The stored flag and the choice run in opposite directions: 1 shows as choice 0, and choice 1
  // is stored as 0.
  EXPECT_EQ(form->rgFormatStyle.Index(), 0);
  // This box is the reverse of the field: ReadAllItems 0 means that only the selected ones are
  // read, so it is ticked.
  EXPECT_TRUE(form->ckOnlySelect->isChecked());
  EXPECT_EQ(form->rgNormalItem.Index(), -1);

  form->ckItemIndate->setChecked(true);
  form->ckLinkBold->setChecked(true);
  form->rgFormatStyle.SetIndex(1);
  form->rgNormalItem.SetIndex(2);
  form->rgListStyle.SetIndex(2);
  // Leading blanks must not matter when the number is read back: this text is stored as 12.
  form->edtHorzEdge->setText("  12");
  // The click goes through the colour chooser, which answers with the fixture's colour.
  QTest::mouseClick(form->pnlMatchBack, Qt::LeftButton);
  // Changed after the form was loaded. Storing may write only the fields the dialog edits; putting
  // back a whole earlier copy would lose this value.
  SystemParam.WindowParts = 0x2A;  // not the dialog's
  form->StoreSettings();
  EXPECT_EQ(SystemParam.HistoryDays, 30);
  EXPECT_EQ(SystemParam.SingleMusic, 0);
  EXPECT_EQ(SystemParam.LinkStyle, fsBold | fsItalic | fsStrikeOut);
  EXPECT_EQ(SystemParam.PdfPageImages, 0);
  EXPECT_EQ(SystemParam.ReadAllItems, 0);
  // Choice 2 is stored as item 32, the reverse of SortOptionOfItem, which gives 2 for 32.
  EXPECT_EQ(SystemParam.NormalSortItem, 32);
  EXPECT_EQ(SystemParam.ListStyle, 2);
  EXPECT_EQ(SystemParam.HorzEdge, 12);
  EXPECT_EQ(SystemParam.MatchBackColor, colour);
  EXPECT_EQ(SystemParam.WindowParts, 0x2A);
}

TEST_F(SettingsDialog, EnabledStatesFollowTheirSwitches) {
  auto form = NewForm();
  struct SwitchCase {
    std::function<void(bool)> turn;
    QWidget* follower;
  };
  const SwitchCase kCases[] = {
      {[&](bool on) { form->cbFormatScale->setCurrentIndex(on ? 3 : 0); }, form->edtPDFScale},
      {[&](bool on) { form->ckTransparent->setChecked(on); }, form->pnlTransColor},
      {[&](bool on) { form->rgSaveResult.SetIndex(on ? 2 : 1); }, form->edtResultFile},
      {[&](bool on) { form->rgHLStyle.SetIndex(on ? 1 : 0); }, form->gbHLColor},
      {[&](bool on) { form->rgHLStyle.SetIndex(on ? 2 : 0); }, form->ckListHighlight},
      {[&](bool on) { form->rgThumbnail.SetIndex(on ? 1 : 0); }, form->gbThumbColor},
      {[&](bool on) { form->rgThumbnail.SetIndex(on ? 3 : 1); }, form->gbThumbPicture},
      {[&](bool on) { form->ckItemIndate->setChecked(on); }, form->edtItemIndate},
      {[&](bool on) { form->gbZoomPicture->setChecked(on); }, form->meZoomWidth},
  };
  for (const auto& c : kCases) {
    // On comes before off, so both transitions are seen even if the follower started out disabled.
    c.turn(true);
    EXPECT_TRUE(c.follower->isEnabled()) << c.follower->objectName().toStdString();
    c.turn(false);
    EXPECT_FALSE(c.follower->isEnabled()) << c.follower->objectName().toStdString();
  }
}

TEST_F(SettingsDialog, CancelAndTheCloseBoxLeaveTheSettingsAsTheyWere) {
  // The byte image compares the plain fields in one step. The shown items are kept in lists of
  // varying length, so they are copied and compared separately.
  const std::vector<uint8_t> before = SystemParamPlainBytes(SystemParam);
  const auto listItems = SystemParam.ListItems;
  // OK has to come last, because it changes SystemParam, and the copies made above would no longer
  // match for an ending tried after it.
  for (const char* ending : {"btnCancel", "close", "btnOKay"}) {
    // Queued before the modal call, which does not return until the form is closed. The lambda
    // finds the form as the active modal widget.
    QTimer::singleShot(0, [ending] {
      auto* form = qobject_cast<TfrmSystemParams*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->pcParameters->currentIndex(), 6);
      form->rgListStyle.SetIndex(0);
      form->ckArticleCount->setChecked(!form->ckArticleCount->isChecked());
      form->cbContentState->setCurrentIndex(0);
      // With the first section selected, row 2 stands for CatalogFonts[0][0]. After OK the marked
      // font has to be there and not in section 1.
      form->ContentRows[2].Font->SetRecord(MarkedFont(31));
      if (std::string(ending) == "close") form->close();
      else QTest::mouseClick(form->findChild<QPushButton*>(ending), Qt::LeftButton);
    });
    const int result = ShowSystemParams(6, asArticle);
    if (std::string(ending) != "btnOKay") {
      // The close box counts as Cancel: both return 2, while OK returns 1.
      EXPECT_EQ(result, 2) << ending;
      EXPECT_EQ(SystemParamPlainBytes(SystemParam), before) << ending;
      EXPECT_EQ(SystemParam.ListItems, listItems);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(SystemParam.ListStyle, 0);
      EXPECT_EQ(SystemParam.CatalogFonts[0][0], MarkedFont(31));
      EXPECT_NE(SystemParam.CatalogFonts[1][0], MarkedFont(31));
    }
  }
}

// The settings are spread over several pages and moved away from their defaults, so a reset that
// reaches beyond the page on show is noticed. The form is then stored to see which values
// survived.
TEST_F(SettingsDialog, DefaultResetsThePageOnShowOnly) {
  SystemParam.TextScale = 2.0f;
  SystemParam.HorzEdge = 40;
  SystemParam.ListStyle = 0;
  SystemParam.ParagraphFonts[1] = MarkedFont(30);
  auto form = NewForm();
  // Changed only in the control. If the default button reloaded the whole form from SystemParam,
  // this choice would be lost.
  form->rgFontState.SetIndex(1);  // on page 7, not yet stored
  form->pcParameters->setCurrentIndex(0);
  QTest::mouseClick(form->btnDefault, Qt::LeftButton);
  EXPECT_EQ(EditedText(form->meTextScale), PercentText(DefaultSystemParam.TextScale));
  EXPECT_EQ(LeadingNumber(EditedText(form->edtHorzEdge)), DefaultSystemParam.HorzEdge);
  // The list style and the paragraph font are on other pages, so they keep their changed values
  // after page 0 is reset.
  EXPECT_EQ(form->rgListStyle.Index(), 0);
  EXPECT_EQ(form->rgFontState.Index(), 1);
  EXPECT_EQ(form->edtDuanLuoFont->Record, MarkedFont(30));

  form->pcParameters->setCurrentIndex(2);
  QTest::mouseClick(form->btnDefault, Qt::LeftButton);
  EXPECT_EQ(form->edtDuanLuoFont->Record, DefaultSystemParam.ParagraphFonts[1]);
  form->StoreSettings();
  EXPECT_EQ(SystemParam.ListStyle, 0);
  // The font state chosen before either reset is stored as 1, so it outlived both.
  EXPECT_EQ(SystemParam.ChineseScript, 1);
  EXPECT_EQ(SystemParam.ParagraphFonts[1], DefaultSystemParam.ParagraphFonts[1]);
  EXPECT_FLOAT_EQ(SystemParam.TextScale, DefaultSystemParam.TextScale);
}

// ---- Fonts and indents per kind and section -----------------------------------------------------

TEST_F(SettingsDialog, SummaryRowsKeepTheirFontsPerKind) {
  const std::vector<uint8_t> choosable = ChoosableSummaryItems(asArticle);
  ASSERT_GE(choosable.size(), 2u);
  // A shown item the kind can no longer show (no group holds values of it) is dropped.
  uint8_t gone = 1;
  // Walks past items that have no caption and items that are still available, and stops at the
  // first that has a caption but cannot be shown. Running beyond IndexedItemCount would mean there
  // is none, which the next check rules out.
  while (gone <= IndexedItemCount && (SummaryItemCaption(gone, asArticle).empty() || FieldAvailable(asArticle, gone, nullptr)))
    ++gone;
  ASSERT_LE(gone, IndexedItemCount);
  // The order is kept when the middle item is dropped, so row 0 is choosable[1] and row 1 is
  // choosable[0]. The checks below rely on this crossing.
  SystemParam.ListItems[asArticle] = {choosable[1], gone, choosable[0]};
  SystemParam.ListItems[asPicture].clear();
  // Items are numbered from 1 and the arrays from 0, hence the minus one. Code 3 shows as entry 3.
  SystemParam.ItemAligns[asArticle][choosable[0] - 1] = 3;
  auto form = NewForm(asArticle);
  ASSERT_EQ(form->SummaryRows.size(), 2u);
  EXPECT_EQ(form->SummaryRows[0].Item, choosable[1]);
  EXPECT_EQ(form->SummaryRows[1].Space->currentIndex(), 3);
  EXPECT_EQ(form->SummaryRows[1].Panel->geometry(), QRect(12, 48, 273, 22));
  EXPECT_EQ(EditedText(form->edtGaiYaoItems), Gbk("  2种"));

  fonts = {MarkedFont(29)};
  QTest::mouseClick(form->SummaryRows[1].Font, Qt::LeftButton);
  EXPECT_EQ(fontTitles.back(), SummaryItemCaption(choosable[0], asArticle) + Gbk("的显示字体"));
  // The kind is looked up by its data, not by its place in the list. Going to pictures and back
  // rebuilds the rows, so the font just chosen has to be kept outside the row itself.
  form->cbArticleState->setCurrentIndex(form->cbArticleState->findData(int(asPicture)));
  EXPECT_TRUE(form->SummaryRows.empty());
  EXPECT_EQ(EditedText(form->edtGaiYaoItems), Gbk("  0种"));
  form->cbArticleState->setCurrentIndex(form->cbArticleState->findData(int(asArticle)));
  ASSERT_EQ(form->SummaryRows.size(), 2u);
  EXPECT_EQ(form->SummaryRows[1].Font->Record, MarkedFont(29));

  // Choosing the shown items keeps the changed font of an item that stays.
  form->Choosers.ListItems = [&](TTextStrList& values, const TSelectListParam& param, TIntegerList& selection) {
    EXPECT_EQ(param.Caption, Gbk("选择文章的概要显示项目"));
    EXPECT_EQ(values.size(), choosable.size());
    // The selection holds positions in the offered list, in the order shown: the rows are
    // choosable[1] and choosable[0], so it reads 1, 0. Answering with 0 alone keeps choosable[0],
    // which moves up to row 0 and brings its font along.
    EXPECT_EQ(selection, (TIntegerList{1, 0}));
    selection = {0};
    return 1;
  };
  form->edtGaiYaoItemsEnter();
  ASSERT_EQ(form->SummaryRows.size(), 1u);
  EXPECT_EQ(form->SummaryRows[0].Font->Record, MarkedFont(29));
  EXPECT_EQ(EditedText(form->edtGaiYaoItems), Gbk("  1种"));

  // Showing the item names enables the font for them and disables the spacing of the rows, and
  // unticking reverses both.
  form->ckGYItemName->setChecked(true);
  EXPECT_TRUE(form->edtGYItemNameFont->isEnabled());
  EXPECT_FALSE(form->SummaryRows[0].Space->isEnabled());
  form->ckGYItemName->setChecked(false);
  EXPECT_FALSE(form->edtGYItemNameFont->isEnabled());
  EXPECT_TRUE(form->SummaryRows[0].Space->isEnabled());

  form->StoreSettings();
  EXPECT_EQ(SystemParam.ListItems[asArticle], TGaiYaoItemList{choosable[0]});
  EXPECT_EQ(SystemParam.ItemFonts[asArticle][choosable[0] - 1], MarkedFont(29));
  EXPECT_EQ(SystemParam.ItemAligns[asArticle][choosable[0] - 1], 4);  // code 3 is stored as its entry's
}

TEST_F(SettingsDialog, SectionFontsAndIndentsStayWithTheirSection) {
  SystemParam.SubtitleIndents[1][2] = 12;
  auto form = NewForm();
  ASSERT_EQ(form->cbContentState->count(), 3);
  EXPECT_EQ(form->ContentSectionShown, 1);
  EXPECT_EQ(form->CaptionSectionShown, 1);
  EXPECT_EQ(form->TextTableSectionShown, 1);
  // Code 12 is entry 5, shown as six characters: the code counts two for each Chinese character.
  EXPECT_EQ(form->ContentRows[6].Space->currentText(), ToQString(Gbk("6汉字")));

  // Body: row 一级目录 and the paragraph of the body section; caption: 子标副题 of the epilogue;
  // text tables: both fonts of the prologue.
  fonts = {MarkedFont(21), MarkedFont(22), MarkedFont(23), MarkedFont(24), MarkedFont(25)};
  // The clicks use up the queue in order: 21 for this row, 22 for the paragraph, 23 for the
  // caption and 24 and 25 for the text tables. Moving a click would change which font the checks
  // below expect.
  QTest::mouseClick(form->ContentRows[2].Font, Qt::LeftButton);
  QTest::mouseClick(form->edtDuanLuoFont, Qt::LeftButton);
  form->ContentRows[2].Space->setCurrentIndex(5);
  form->meDuanLuoSpace->setText("  6");
  // Switching sections has to save the rows of the section being left before it loads the next.
  // The first section still shows its stored font, and coming back shows 21 although nothing has
  // been written to SystemParam.
  form->cbContentState->setCurrentIndex(0);
  EXPECT_EQ(form->ContentRows[2].Font->Record, SystemParam.CatalogFonts[0][0]);
  form->cbContentState->setCurrentIndex(1);
  EXPECT_EQ(form->ContentRows[2].Font->Record, MarkedFont(21));

  // The three section lists work independently, so choosing the third section for captions leaves
  // the body rows on section 1.
  form->cbNoteState->setCurrentIndex(2);
  QTest::mouseClick(form->CaptionRows[1].Font, Qt::LeftButton);
  form->cbWXTableState->setCurrentIndex(0);
  QTest::mouseClick(form->edtWXDuanFont, Qt::LeftButton);
  QTest::mouseClick(form->edtWXNoteFont, Qt::LeftButton);
  QTest::mouseClick(form->edtInTableFont, Qt::LeftButton);  // no font left: cancelled
  // The last entry shows that the font inside tables is the one whose size may not be edited. Its
  // call is logged although it was cancelled.
  EXPECT_EQ(sizeEditables, (std::vector<bool>{true, true, true, true, true, false}));

  // Copied just before storing, so the neighbouring sections and the cancelled font can be shown
  // to be unchanged.
  const TSystemParam before = SystemParam;
  form->StoreSettings();
  EXPECT_EQ(SystemParam.CatalogFonts[1][0], MarkedFont(21));
  EXPECT_EQ(SystemParam.CatalogIndents[1][0], 12);
  EXPECT_EQ(SystemParam.ParagraphFonts[1], MarkedFont(22));
  EXPECT_EQ(SystemParam.ParagraphIndent[1], 6);
  EXPECT_EQ(SystemParam.CatalogFonts[0], before.CatalogFonts[0]);
  EXPECT_EQ(SystemParam.CaptionSubtitleFonts[2][1], MarkedFont(23));
  EXPECT_EQ(SystemParam.CaptionSubtitleFonts[1], before.CaptionSubtitleFonts[1]);
  EXPECT_EQ(SystemParam.TextTableFonts[0][0], MarkedFont(24));
  EXPECT_EQ(SystemParam.TextTableFonts[0][1], MarkedFont(25));
  EXPECT_EQ(SystemParam.TextTableFonts[1], before.TextTableFonts[1]);
  EXPECT_EQ(SystemParam.InTableFont, before.InTableFont);
}

TEST_F(SettingsDialog, OnlyTheBodySectionLeavesTheSectionListsDisabled) {
  EditionFeatures.Exclude(23);
  EditionFeatures.Exclude(25);
  // Made after the features are taken out, so that the section lists are filled without them.
  auto form = NewForm();
  for (QComboBox* combo : {form->cbContentState, form->cbNoteState, form->cbWXTableState}) {
    EXPECT_EQ(combo->count(), 1);
    EXPECT_FALSE(combo->isEnabled());
    // The single entry has index 0 but carries section number 1 as its data. Taking the index for
    // the section would edit the wrong one here.
    EXPECT_EQ(combo->currentData().toInt(), 1);
  }
  EXPECT_EQ(form->ContentSectionShown, 1);
}
