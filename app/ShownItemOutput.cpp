/*
 * Writes one item to a file or to paper. A save first builds the lines of the file in memory, in
 * the format asked for, and hands them to the writer only when every part was made. A print wraps
 * one item in one job, and a PDF is turned into pictures page by page. The three entry points
 * share no state here, and each reports failure only through its bool result.
 */
#include "app/ShownItemOutput.h"

#include "app/BatchJobs.h"
#include "foundation/CountedLists.h"
#include "platform/GbkText.h"
#include "render/ItemHtml.h"
#include "render/OutputFiles.h"
#include "render/PrintEngine.h"
#include "render/TextOutput.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfDocument>

#include <algorithm>

namespace {

// The file's folder with its trailing separator; empty for a bare name.
std::string FolderOf(const std::string& fileName) {
  const size_t separator = fileName.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : fileName.substr(0, separator + 1);
}

bool ItemLines(const std::string& fileName, int fileType, TArticleState kind, const TGaiYaoSections& values,
               const TContentSections& sections, TTextStrList& lines) {
  switch (fileType) {
    case kSaveHtml:
      // Opening, body and closing fill the same lines in this order. A failure part way leaves
      // lines incomplete, which does no harm because SaveItemAs then skips the write.
      return OpenHtmlPage(fileName, std::string(), kind, lines) && ItemToHtml(fileName, values, &sections, kind, lines) &&
             CloseHtmlPage(lines);
    case kSaveText: {
      std::string summary, content;
      SummaryToText(kind, values, summary);
      SectionsToText(sections, true, content);
      lines = {summary, content};
      return true;
    }
    case kSaveRecord:
      return WriteRecBlock(values, &sections, FolderOf(fileName), lines);
    case kSaveRecordExtended:
      return WriteRecBlockExtended(values, &sections, FolderOf(fileName), lines);
    default:
      return false;
  }
}

// Pages of a PDF are drawn from pictures of at most this resolution: enough for paper, and a page
// at a printer's full resolution would take hundreds of megabytes.
constexpr int kPdfPrintDpi = 300;

}  // namespace

bool SaveItemAs(const std::string& fileName, int fileType, TArticleState kind, const TGaiYaoSections& values,
                const TContentSections& sections) {
  TTextStrList lines;
  return ItemLines(fileName, fileType, kind, values, sections, lines) && SaveTextLines(lines, fileName);
}

bool PrintItemOn(TPrintTarget& target, const std::string& title, const TGaiYaoSections& values,
                 TContentSections& sections, TArticleState kind) {
  TPrintJob job(target);
  QPoint origin;
  if (!job.Begin(title, origin)) return false;
  job.PrintItem(origin, values, &sections, kind, false);
  // End runs before Failed is asked, so the job is closed even when drawing went wrong.
  return job.End() && !job.Failed();
}

bool PrintPdfPages(QPagedPaintDevice& device, const std::string& gbkPath) {
  QPdfDocument document;
  if (document.load(QString::fromStdString(platform::GbkPathToLocal(gbkPath))) != QPdfDocument::Error::None ||
      document.pageCount() <= 0)
    return false;
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const QSizeF paper(device.width(), device.height());
  // A 600 dpi device gives 0.5, so a page fitted to 4800 dots is rendered 2400 wide; a 200 dpi
  // device keeps 1.0, as pictures are never enlarged here.
  const double shrink = std::min(1.0, double(kPdfPrintDpi) / std::max(device.logicalDpiX(), 1));
  for (int page = 0; page < document.pageCount(); ++page) {
    // Beginning the painter already opened the first sheet, so only later pages ask for a new one.
    if (page > 0 && !device.newPage()) return false;
    const QSizeF points = document.pagePointSize(page);
    if (points.isEmpty()) continue;
    const QSizeF fitted = points.scaled(paper, Qt::KeepAspectRatio);
    const QImage picture = document.render(page, (fitted * shrink).toSize());
    // The box keeps the full fitted size, and drawImage stretches the smaller picture back over
    // it.
    const QRectF box(QPointF((paper.width() - fitted.width()) / 2, (paper.height() - fitted.height()) / 2), fitted);
    painter.drawImage(box, picture);
  }
  return painter.end();
}
