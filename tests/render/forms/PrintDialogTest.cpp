// The print settings dialog and the preview, on a PDF printer of A4 paper.

#include "render/forms/PrintDialog.h"
#include "render/forms/PrintPreview.h"

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

namespace {

using platform::Gbk;

// The dialog works on global settings and on a real QPrinter, so each test starts from default
// settings and the same portrait A4 page. The recorder keeps the message boxes that the dialog
// raises, so that their text can be checked.
class PrintDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSystemParam(SystemParam);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // With the full page set, Qt measures from the corner of the paper and not from the printable
    // area, so the margins are shares of the whole sheet.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
  }
  void TearDown() override { SetDefaultSystemParam(SystemParam); }
  QPrinter printer{QPrinter::HighResolution};
  TMessageRecorder boxes;
};

}  // namespace

TEST_F(PrintDialog, MarginsInEachUnit) {
  // The margins are stored as percentages of the paper, not as lengths. Only the text in the edit
  // fields depends on the unit.
  SystemParam.PrintTopEdge = SystemParam.PrintBottomEdge = SystemParam.PrintLeftEdge = SystemParam.PrintRightEdge = 5;
  TfrmPrintDlg dialog(nullptr, printer, nullptr, nullptr);
  struct Case {
    int unit;
    const char *top, *left, *width;
  };
  // The lengths come from whole printer pixels at 1200 per inch. The width of 595 points is 9917
  // pixels, which is 8.26 inches or 209.91 mm, and 5 percent of it shows as 496 pixels, 0.41
  // inches or 10.50 mm.
  const Case cases[] = {
      {1, "14.85", "10.50", "209.91"},  // A4 as the printer has it: 595 x 842 points
      {0, "0.58", "0.41", "8.26"},
      {2, "702", "496", "9917"},
  };
  for (const Case& c : cases) {
    dialog.ApplyUnit(c.unit);
    EXPECT_EQ(dialog.edtEdges[peTop]->text().trimmed().toStdString(), c.top) << c.unit;
    EXPECT_EQ(dialog.edtEdges[peBottom]->text().trimmed().toStdString(), c.top) << c.unit;
    EXPECT_EQ(dialog.edtEdges[peLeft]->text().trimmed().toStdString(), c.left) << c.unit;
    EXPECT_EQ(dialog.edtEdges[peRight]->text().trimmed().toStdString(), c.left) << c.unit;
    EXPECT_EQ(dialog.edtPageWidth->text().toStdString(), c.width) << c.unit;
  }
  const TPrinterPage page = PrinterPage(printer);
  // The print area is left, top, right and bottom in printer pixels, cut to whole numbers. For a
  // width of 9917 the left edge is 495, although the field shows the rounded 496, and the right
  // edge is 9421.
  EXPECT_EQ(PrintArea, (TPrintArea{page.Width * 5 / 100, page.Height * 5 / 100, int(page.Width * 0.95),
                                   int(page.Height * 0.95)}));
  // The factor is negative and is the printer's resolution over the dialog's: with 96 dots per
  // inch on screen it would be -12.5.
  EXPECT_FLOAT_EQ(PrintDrawFactor, -1200.0f / dialog.logicalDpiY());
}

TEST_F(PrintDialog, MarginOutsideThePaperIsRefused) {
  SystemParam.PrintTopEdge = 10;
  TfrmPrintDlg dialog(nullptr, printer, nullptr, nullptr);
  const QString before = dialog.edtEdges[peTop]->text();
  // In millimetres 400 is more than the paper's height of 297. The commit must return false, put
  // the old text back, raise exactly one box and leave the percentage at 10.
  dialog.edtEdges[peTop]->setText("400");
  EXPECT_FALSE(dialog.CommitMarginEdit(peTop));
  EXPECT_EQ(dialog.edtEdges[peTop]->text(), before);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, MarginRangeMessage(dialog.PaperHeight, 1));
  EXPECT_EQ(boxes.Boxes[0].Text.substr(0, Gbk("数值取值范围为0到297.0").size()), Gbk("数值取值范围为0到297.0"));
  EXPECT_EQ(dialog.udEdges[peTop]->value(), 10);

  // Accepted lengths are rounded to a whole percentage. 29.70 of about 297.03 mm is just under 10
  // percent and must give 10, not 9. The left margin is measured against the width: 42 of 209.91
  // mm gives 20.
  dialog.edtEdges[peTop]->setText("29.70");
  EXPECT_TRUE(dialog.CommitMarginEdit(peTop));
  EXPECT_EQ(dialog.udEdges[peTop]->value(), 10);
  dialog.edtEdges[peLeft]->setText("42");
  EXPECT_TRUE(dialog.CommitMarginEdit(peLeft));
  EXPECT_EQ(dialog.udEdges[peLeft]->value(), 20);
  EXPECT_EQ(PrintArea.Left, PrinterPage(printer).Width / 5);
}

TEST_F(PrintDialog, SettingsChangeOnlyWhenPrinting) {
  SystemParam.PrintBottomEdge = 0;
  TfrmPrintDlg dialog(nullptr, printer, nullptr, nullptr);
  EXPECT_FALSE(dialog.btnPreview->isEnabled());
  dialog.udEdges[peBottom]->setValue(12);
  dialog.edtPageContent->setText(platform::ToQString(Gbk("页眉&P")));
  // Switching between header and footer writes the edited text to SystemParam at once, while the
  // margins wait for the print button. The one text field serves both items, so without this the
  // edit would be lost when the footer is loaded.
  dialog.SelectPageItem(1);
  EXPECT_EQ(SystemParam.HeaderText, Gbk("页眉&P")) << "the edited item is kept when the other is chosen";
  EXPECT_EQ(dialog.edtPageContent->text().toStdString(), platform::ToQString(SystemParam.FooterText).toStdString());
  EXPECT_EQ(SystemParam.PrintBottomEdge, 0);
  dialog.btnExitPrint->click();
  EXPECT_EQ(dialog.result(), 2);
  EXPECT_EQ(SystemParam.PrintBottomEdge, 0);

  // A second dialog makes the same change but ends with the print button, which returns 1 and not
  // 2. Only on this path does the margin of 12 reach SystemParam.
  TfrmPrintDlg again(nullptr, printer, nullptr, nullptr);
  again.udEdges[peBottom]->setValue(12);
  again.btnStartPrint->click();
  EXPECT_EQ(again.result(), 1);
  EXPECT_EQ(SystemParam.PrintBottomEdge, 12);
}

// Both containers are empty here. The button depends on whether a pointer was passed, not on
// whether there is anything in it.
TEST_F(PrintDialog, PreviewButtonNeedsSomethingToShow) {
  TGaiYaoSections values;
  TfrmPrintDlg withValues(nullptr, printer, nullptr, &values);
  EXPECT_TRUE(withValues.btnPreview->isEnabled());
  TContentSections sections;
  TfrmPrintDlg withSections(nullptr, printer, &sections, nullptr);
  EXPECT_TRUE(withSections.btnPreview->isEnabled());
}

TEST(PrintPreview, PageSizes) {
  double ratio = 0;
  EXPECT_EQ(PreviewPageSize(9921, 14031, ratio), QSize(282, 400));
  EXPECT_DOUBLE_EQ(ratio, 400.0 / 14031);
  EXPECT_EQ(PreviewPageSize(14031, 9921, ratio), QSize(500, 353));
  EXPECT_DOUBLE_EQ(ratio, 500.0 / 14031);
}

TEST(PrintPreview, PagesComeInChunksOfFive) {
  SetDefaultSystemParam(SystemParam);
  TContentSections sections;
  TParagraphSection paragraph;
  paragraph.Text = Gbk("预览的正文，一段一段地排下去，直到占满好几页纸。");
  paragraph.Width = static_cast<float>(MarkupTextWidth(paragraph.Text, 1));
  paragraph.Height = 1;
  for (int i = 0; i < 300; ++i) {
    TSectionItem item;
    item.Kind = skParagraph;
    item.Style = 2;
    // Every item owns its own copy of the paragraph, and an item holding a unique pointer can only
    // be moved into the list.
    item.Section = std::make_unique<TParagraphSection>(paragraph);
    sections[1].push_back(std::move(item));
  }
  const float before = PrintDrawFactor;
  TfrmPreview preview(nullptr, &sections, nullptr, QSize(282, 400), {14, 20, 268, 380}, 0.3f);
  // The bitmap holds five pages one below the other, 5 * 400 = 2000 pixels high, and FirstPage is
  // the number of the page at its top.
  EXPECT_EQ(preview.Bitmap.size(), QSize(282, 2000));
  EXPECT_EQ(preview.FirstPage, 0);
  const int total = preview.Total;
  // More than six pages are needed so that page 5, the first of the second chunk, is not also the
  // last one.
  ASSERT_GT(total, 6);
  EXPECT_FALSE(preview.btnFirstPage->isEnabled());
  EXPECT_FALSE(preview.btnForePage->isEnabled());
  EXPECT_TRUE(preview.btnNextPage->isEnabled());
  EXPECT_EQ(preview.lblPageNum->text(), QString("第 1 页(共 %1 页)").arg(total));
  // Pages are counted from 0, so page 4 is the last of the first chunk and needs no new rendering.
  // The next click crosses into pages 5 to 9 and renders the second chunk, without changing the
  // total.
  preview.ShowPage(4);
  EXPECT_EQ(preview.ChunksRendered, 1);
  preview.btnNextPage->click();
  EXPECT_EQ(preview.CurrentPage, 5);
  EXPECT_EQ(preview.FirstPage, 5);
  EXPECT_EQ(preview.ChunksRendered, 2);
  EXPECT_EQ(preview.Total, total);
  preview.btnLastPage->click();
  EXPECT_EQ(preview.CurrentPage, total - 1);
  EXPECT_FALSE(preview.btnNextPage->isEnabled());
  EXPECT_TRUE(preview.btnForePage->isEnabled());
  preview.btnClose->click();
  EXPECT_EQ(preview.result(), 2);
  EXPECT_EQ(PrintDrawFactor, before) << "the print scale stays as the dialog left it";
}
