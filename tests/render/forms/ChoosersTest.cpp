// The colour, font and picture choosers: their tables, lookups and results.

#include "render/forms/ChooseColor.h"
#include "render/forms/ChooseFont.h"
#include "render/forms/ChoosePicture.h"

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>

namespace {

using platform::Gbk;

// Red sits in the lowest byte: (0x12, 0x34, 0x56) gives 0x00563412, the digits the sample text
// shows.
int32_t Bgr(int r, int g, int b) { return BGRFromColor(QColor(r, g, b)); }

// Runs `act` on the modal dialog once it shows.
void WhenModal(std::function<void(QWidget*)> act) {
  // Call this before opening the dialog, which blocks until it closes. The timer fires in the
  // dialog's own event loop, and the active window is looked up only then. The action must end by
  // closing the dialog, or the test hangs.
  QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

}  // namespace

// Order is by BGR value, so blue weighs most and names are not alphabetical. Equal neighbours are
// allowed, since two names may share a colour.
TEST(ColorChooser, TableIsOrderedByItsValue) {
  const auto colors = NamedColors();
  ASSERT_FALSE(colors.empty());
  EXPECT_STREQ(colors.front().Name, "Black");
  EXPECT_STREQ(colors.back().Name, "White");
  for (size_t i = 1; i < colors.size(); ++i) EXPECT_LE(colors[i - 1].Value(), colors[i].Value()) << colors[i].Name;
}

TEST(ColorChooser, Lookups) {
  struct Case {
    int32_t colour;
    const char* selected;
    std::string sample;
  };
  // A colour without a name selects the next higher entry, while the sample shows its hex value.
  // So 1 lies above Black (0) and lands on Maroon (0x80), and 0x563412 lands on SeaGreen
  // (0x578B2E).
  const Case cases[] = {
      {Bgr(255, 0, 0), "Red", "Red"},
      {Bgr(1, 0, 0), "Maroon", "00000001"},
      {Bgr(0, 0, 0), "Black", "Black"},
      {Bgr(0xDC, 0x14, 0x3C), "Crimson", "Crimson"},
      {Bgr(0x12, 0x34, 0x56), "SeaGreen", "00563412"},
  };
  for (const Case& c : cases) {
    const int row = NamedColorAtLeast(c.colour);
    ASSERT_GE(row, 0) << c.selected;
    EXPECT_STREQ(NamedColors()[size_t(row)].Name, c.selected);
    EXPECT_EQ(ColorSampleText(c.colour), c.sample);
  }
  // One above White (0xFFFFFF), so no entry is high enough.
  EXPECT_EQ(NamedColorAtLeast(0x01000000), -1);
  // Several names begin with "light". The first by value wins, LightSalmon at 0x7AA0FF. Case is
  // ignored, and an empty prefix matches nothing instead of everything.
  EXPECT_STREQ(NamedColors()[size_t(NamedColorStartingWith("light"))].Name, "LightSalmon");
  EXPECT_STREQ(NamedColors()[size_t(NamedColorStartingWith("NAVY"))].Name, "Navy");
  EXPECT_EQ(NamedColorStartingWith(""), -1);
  EXPECT_EQ(NamedColorStartingWith("xyz"), -1);
}

TEST(ColorChooser, FormFollowsSpinsListAndFilter) {
  TfrmColorParam form(nullptr);
  // Selecting the nearest row must not change the colour itself: Maroon is highlighted, yet red
  // stays 1 and the sample keeps the hex value.
  form.SetColor(Bgr(1, 0, 0));
  EXPECT_EQ(form.lbColorName->currentItem()->text(), "Maroon");
  EXPECT_EQ(form.pnlColorSample->text(), "00000001");
  EXPECT_EQ(form.seRedValue->value(), 1);
  // Typing a name works the other way and takes over the row's colour. The spin box then changes
  // blue alone, from 0x7A to 0x7B, so the sample has no name left to show.
  QTest::keyClicks(form.edtColorName, "light");
  EXPECT_EQ(form.lbColorName->currentItem()->text(), "LightSalmon");
  EXPECT_EQ(form.pnlColorSample->text(), "LightSalmon");
  EXPECT_EQ(form.Color, Bgr(0xFF, 0xA0, 0x7A));
  form.seBlueValue->setValue(0x7B);
  EXPECT_EQ(form.Color, Bgr(0xFF, 0xA0, 0x7B));
  EXPECT_EQ(form.pnlColorSample->text(), "007BA0FF");
}

// The result is 1 for OK and 2 for Cancel. Green is changed before either button is pressed, so
// the untouched colour after Cancel shows that the edit was discarded.
TEST(ColorChooser, ResultOnlyOnOk) {
  int32_t colour = Bgr(255, 0, 0);
  WhenModal([](QWidget* form) {
    form->findChild<QSpinBox*>("seGreenValue")->setValue(128);
    form->findChild<QPushButton*>("btnCancel")->click();
  });
  EXPECT_EQ(SelectColor(Gbk("前景"), colour), 2);
  EXPECT_EQ(colour, Bgr(255, 0, 0));
  WhenModal([](QWidget* form) {
    EXPECT_EQ(form->windowTitle(), platform::ToQString(Gbk("前景")));
    form->findChild<QSpinBox*>("seGreenValue")->setValue(128);
    form->findChild<QPushButton*>("btnOK")->click();
  });
  EXPECT_EQ(SelectColor(Gbk("前景"), colour), 1);
  EXPECT_EQ(colour, Bgr(255, 128, 0));
}

TEST(FontChooser, SizesOfScalableAndFixedFonts) {
  // A scalable font brings no sizes of its own and gets the full list. There 12 finds "小四" because
  // the last entry with a value wins, whereas 13 is absent and gives -1, which must not be used as
  // an index.
  const std::vector<TFontListEntry> scalable = FamilySizes(true, {});
  ASSERT_EQ(scalable.size(), 32u);
  EXPECT_EQ(scalable[LastEntryWithValue(scalable, 12)].Text, Gbk("小四"));
  EXPECT_EQ(scalable[LastEntryWithValue(scalable, 42)].Text, Gbk("初号"));
  EXPECT_EQ(scalable[LastEntryWithValue(scalable, 72)].Text, "72");
  EXPECT_EQ(LastEntryWithValue(scalable, 13), -1);

  // A fixed font offers only its own sizes, and the repeated 12 is dropped. Size 15 takes its
  // Chinese name, while 12 and 13 stay numerals.
  const std::vector<TFontListEntry> fixed = FamilySizes(false, {12, 13, 15, 12});
  ASSERT_EQ(fixed.size(), 3u);
  EXPECT_EQ(fixed[0].Text, "12");
  EXPECT_EQ(fixed[1].Text, "13");
  EXPECT_EQ(fixed[2].Text, Gbk("小三"));
}

TEST(FontChooser, TypedTextAndCharsetNames) {
  const std::vector<std::string> texts = {"Arial", "Courier New", Gbk("宋体")};
  // Leading blanks and case are ignored in what was typed, so "  cou " finds "Courier New". No
  // match gives -1.
  EXPECT_EQ(FirstEntryStartingWith(texts, "  cou "), 1);
  EXPECT_EQ(FirstEntryStartingWith(texts, "a"), 0);
  EXPECT_EQ(FirstEntryStartingWith(texts, Gbk("宋")), 2);
  EXPECT_EQ(FirstEntryStartingWith(texts, "z"), -1);
  EXPECT_EQ(CharsetName(134), Gbk("中文简体(中国大陆)"));
  EXPECT_EQ(CharsetName(130), Gbk("朝鲜语"));
  EXPECT_EQ(CharsetName(255), "OEM/DOS");
  EXPECT_EQ(CharsetName(99), Gbk("未知语系"));
}

TEST(FontChooser, ScalableFontAtTwelvePointsSelectsItsChineseName) {
  const QStringList families = QFontDatabase::families();
  // Any scalable family will do, as all of them get the same 32 sizes. The check that one exists
  // must come before the iterator is read.
  const auto scalable = std::find_if(families.begin(), families.end(),
                                     [](const QString& f) { return QFontDatabase::isSmoothlyScalable(f); });
  ASSERT_NE(scalable, families.end());
  TfrmFontParams form(nullptr);
  TFontRecord record;
  InitFontRecord(record, 12, platform::FromQString(*scalable));
  record.Style = fsBold | fsUnderline;
  form.LoadRecord(record);
  EXPECT_EQ(form.lbFontSize->count(), 32);
  EXPECT_EQ(form.lbFontSize->currentItem()->text(), platform::ToQString(Gbk("小四")));
  EXPECT_EQ(form.edtFontSize->text(), platform::ToQString(Gbk("小四")));
  EXPECT_TRUE(form.ckBold->isChecked());
  EXPECT_TRUE(form.ckUnderline->isChecked());
  EXPECT_FALSE(form.ckItalic->isChecked());
  // A click on one box adds its flag and keeps the two already set.
  form.ckItalic->click();
  EXPECT_EQ(form.Sample.Style, fsBold | fsUnderline | fsItalic);
  // The field still holds "小四", so it is cleared first; otherwise the typed 3 would join that text
  // and match no size.
  form.edtFontSize->clear();
  QTest::keyClicks(form.edtFontSize, "3");
  EXPECT_EQ(form.Sample.Size, 36) << "the first size whose text begins with 3";
}

TEST(PictureChooser, ClearedPictureGivesNone) {
  TGraphicRef graphic = std::make_shared<QImage>(20, 10, QImage::Format_RGB32);
  graphic->fill(Qt::red);
  // Transparency can be chosen only while there is a picture, so clearing it disables the box at
  // once. Cancel then leaves the caller's picture in place, and only OK in the second round sets
  // it to null.
  WhenModal([](QWidget* form) {
    EXPECT_TRUE(form->findChild<QCheckBox*>("ckTransparent")->isEnabled());
    form->findChild<QPushButton*>("btnClearImage")->click();
    EXPECT_FALSE(form->findChild<QCheckBox*>("ckTransparent")->isEnabled());
    form->findChild<QPushButton*>("btnCancel")->click();
  });
  EXPECT_EQ(SelectPicture(graphic), 2);
  ASSERT_TRUE(graphic);
  WhenModal([](QWidget* form) {
    form->findChild<QPushButton*>("btnClearImage")->click();
    form->findChild<QPushButton*>("btnOK")->click();
  });
  EXPECT_EQ(SelectPicture(graphic), 1);
  EXPECT_FALSE(graphic);
}

TEST(PictureChooser, TransparencyAndACopyOfItsOwn) {
  TGraphicRef graphic = std::make_shared<QImage>(20, 10, QImage::Format_RGB32);
  graphic->fill(Qt::blue);
  // A second reference keeps the first image alive after SelectPicture replaces the caller's one,
  // so the two can be compared. RGB32 has no alpha channel, so an alpha channel in the result can
  // come only from the check box.
  const TGraphicRef original = graphic;
  WhenModal([](QWidget* form) {
    form->findChild<QCheckBox*>("ckTransparent")->click();
    form->findChild<QPushButton*>("btnOK")->click();
  });
  EXPECT_EQ(SelectPicture(graphic), 1);
  ASSERT_TRUE(graphic);
  EXPECT_NE(graphic.get(), original.get());
  EXPECT_TRUE(graphic->hasAlphaChannel());
  EXPECT_FALSE(original->hasAlphaChannel()) << "the caller's picture is not changed in place";
}
