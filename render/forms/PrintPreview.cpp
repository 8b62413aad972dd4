/*
 * Shows the pages of a print job in a fixed-size dialog that ends with 1 when the user asks to
 * print and 2 when the user closes it. The constructor builds the widgets, makes the bitmap and
 * shows page 0; after that the four page buttons go through ShowPage. ShowPage calls RenderChunk
 * when the bitmap lacks the page, and a render also refreshes Total, on which the page limits, the
 * buttons and the label depend.
 */
#include "render/forms/PrintPreview.h"

#include "dataaccess/forms/FormSkin.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using platform::FormText;

// Both sides are raised to at least 1 first, so a printer that reports no size causes no division
// by zero. Paper of 2480 by 3508 gives a ratio of 400 / 3508 = 0.114 and a page of 282 by 400;
// turned to landscape it gives 500 by 353. Square paper takes the portrait branch.
QSize PreviewPageSize(int printerWidth, int printerHeight, double& ratio) {
  printerWidth = std::max(1, printerWidth);
  printerHeight = std::max(1, printerHeight);
  if (printerWidth > printerHeight) {
    ratio = 500.0 / printerWidth;
    return QSize(500, std::max(1, static_cast<int>(500.0 * printerHeight / printerWidth)));
  }
  ratio = 400.0 / printerHeight;
  return QSize(std::max(1, static_cast<int>(400.0 * printerWidth / printerHeight)), 400);
}

TfrmPreview::TfrmPreview(QWidget* owner, TContentSections* sections, const TGaiYaoSections* values, QSize page,
                         const TPrintArea& area, float factor)
    : TfrmPreview(owner, sections, values, page, TPreviewPaper{area, page.width(), page.height(), factor, 96}) {}

TfrmPreview::TfrmPreview(QWidget* owner, TContentSections* sections, const TGaiYaoSections* values, QSize page,
                         const TPreviewPaper& paper)
    : QDialog(owner), sections_(sections), values_(values), page_(page), paper_(paper) {
  setObjectName("frmPreview");
  setWindowTitle(FormText("打印效果预览"));
  pnlShadow = Named(new QFrame(this), "pnlShadow");
  pnlShadow->setStyleSheet("background: gray;");
  pnlShadow->setGeometry(20, 20, page.width(), page.height());
  pnlPaper = Named(new QFrame(this), "pnlPaper");
  pnlPaper->setStyleSheet("background: white;");
  pnlPaper->setGeometry(12, 12, page.width(), page.height());
  imgPaintor = Named(new QLabel(pnlPaper), "imgPaintor");
  imgPaintor->setGeometry(0, 0, page.width(), page.height());
  lblPageNum = Named(new QLabel(FormText("第1页(共1页)"), this), "lblPageNum");
  pnlButtons = Named(new QWidget(this), "pnlButtons");
  pnlButtons->setGeometry(page.width() + 35, 12, 96, 7 * 32);
  const struct {
    QPushButton*& button;
    const char* name;
    const char* caption;
  } buttons[] = {
      {btnFirstPage, "btnFirstPage", "&F首页"}, {btnForePage, "btnForePage", "&R上页"},
      {btnNextPage, "btnNextPage", "&N下页"},   {btnLastPage, "btnLastPage", "&L末页"},
      {btnPrintOut, "btnPrintOut", "&P打印"},   {btnHelp, "btnHelp", "&H帮助"},
      {btnClose, "btnClose", "&X关闭"},
  };
  int y = 0;
  for (const auto& b : buttons) {
    b.button = Named(new QPushButton(FormText(b.caption), pnlButtons), b.name);
    b.button->setGeometry(0, y, 90, 26);
    y += 32;
  }
  connect(btnFirstPage, &QPushButton::clicked, this, [this] { ShowPage(0); });
  connect(btnForePage, &QPushButton::clicked, this, [this] { ShowPage(CurrentPage - 1); });
  connect(btnNextPage, &QPushButton::clicked, this, [this] { ShowPage(CurrentPage + 1); });
  connect(btnLastPage, &QPushButton::clicked, this, [this] { ShowPage(Total - 1); });
  connect(btnPrintOut, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnClose, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::PrintPreview);
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
  setFixedSize(page.width() + 144, page.height() + 88);

  // The bitmap has to exist before ShowPage(0), which renders into it because FirstPage is still
  // -1.
  Bitmap = QImage(page.width(), kChunkPages * page.height(), QImage::Format_RGB32);
  ShowPage(0);
}

// Escape and the window's close box end here and give the same 2 as the Close button, not
// QDialog's usual 0.
void TfrmPreview::reject() { done(2); }

void TfrmPreview::RenderChunk(int first) {
  // A last chunk with fewer than five pages would otherwise leave pages of the previous chunk
  // below its own.
  Bitmap.fill(Qt::white);
  Total = RenderPreviewPages(paper_, page_.width(), page_.height(), first, values_, sections_, TArticleState(0),
                             Bitmap);
  FirstPage = first;
  ++ChunksRendered;
}

// Total is known only after a render, so a page past the end is limited after its chunk was
// rendered. Asked for n = 7 when there are 3 pages, this renders the chunk from 5, limits n to 2
// and then renders the chunk from 0, which holds it.
void TfrmPreview::ShowPage(int n) {
  n = std::max(0, n);
  if (FirstPage < 0 || n < FirstPage || n >= FirstPage + kChunkPages) RenderChunk(n / kChunkPages * kChunkPages);
  n = std::min(n, std::max(0, Total - 1));
  if (n < FirstPage) RenderChunk(n / kChunkPages * kChunkPages);
  CurrentPage = n;
  btnFirstPage->setEnabled(n != 0);
  btnForePage->setEnabled(n != 0);
  btnNextPage->setEnabled(n < Total - 1);
  btnLastPage->setEnabled(n < Total - 1);
  lblPageNum->setText(platform::ToQString(platform::Gbk("第 ") + std::to_string(n + 1) + platform::Gbk(" 页(共 ") +
                                          std::to_string(Total) + platform::Gbk(" 页)")));
  lblPageNum->adjustSize();
  lblPageNum->move(12 + (page_.width() - lblPageNum->width()) / 2, 12 + page_.height() + 27 - lblPageNum->height());
  const QImage band = Bitmap.copy(0, (n - FirstPage) * page_.height(), page_.width(), page_.height());
  imgPaintor->setPixmap(QPixmap::fromImage(band));
}
