#pragma once
// What the print engine's tests share: a print target that keeps every page as a bitmap, items of
// sample text, and the text of a PDF's pages as pdftotext reads them.

#include "render/PrintEngine.h"

#include "dataaccess/MarkupText.h"
#include "platform/GbkText.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace print_fixture {

// Pages of width x height pixels at `dpi` pixels per inch, at most kMaxPages of them. NewPage fails
// from page `failAt` on (0: never), as a printer that runs into an error. The pages are bands of one
// tall bitmap, so that the one canvas of the job draws on all of them.
class TImagePages : public TPrintTarget {
 public:
  static constexpr int kMaxPages = 16;
  TImagePages(int width, int height, int failAt = 0, int dpi = 96)
      : width_(width), height_(height), failAt_(failAt), sheet_(NewCanvasImage(width, height * kMaxPages, dpi)) {}
  bool BeginDocument(const std::string& title) override {
    Title = title;
    painter_ = std::make_unique<QPainter>(&sheet_);
    canvas_ = std::make_unique<TPainterCanvas>(*painter_);
    count_ = 1;
    return true;
  }
  bool NewPage() override {
    if ((failAt_ > 0 && count_ + 1 >= failAt_) || count_ == kMaxPages) return false;
    ++count_;
    painter_->translate(0, height_);
    return true;
  }
  bool EndDocument() override {
    canvas_.reset();
    painter_.reset();
    for (int k = 0; k < count_; ++k)
      Pages.push_back(std::make_unique<QImage>(sheet_.copy(0, k * height_, width_, height_)));
    Ended = true;
    return true;
  }
  TCanvas& Canvas() override { return *canvas_; }
  QSize PageSize() const override { return QSize(width_, height_); }

  std::vector<std::unique_ptr<QImage>> Pages;  // when the document has ended
  std::string Title;
  bool Ended = false;

 private:
  int width_, height_, failAt_;
  int count_ = 0;
  QImage sheet_;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<TPainterCanvas> canvas_;
};

inline TParagraphSection Paragraph(const std::string& text) {
  TParagraphSection p;
  p.Text = text;
  p.Width = static_cast<float>(MarkupTextWidth(text, 1));
  p.Height = static_cast<float>(MarkupTextHeight(text));
  return p;
}

// A body of `paragraphs` paragraphs of sample text.
inline TContentSections Body(int paragraphs) {
  TContentSections sections;
  const std::string text = platform::Gbk(
      "春天的早晨，河边的柳树发出了新芽，孩子们沿着堤岸奔跑，老人坐在石凳上晒太阳，"
      "远处传来卖豆腐的吆喝声。镇上的集市一早就热闹起来，菜农把带着露水的青菜摆满了摊位。");
  for (int i = 0; i < paragraphs; ++i) {
    TSectionItem item;
    item.Kind = skParagraph;
    item.Style = 2;
    item.Section = std::make_unique<TParagraphSection>(Paragraph(text));
    sections[1].push_back(std::move(item));
  }
  return sections;
}

// Summary values with a title (row 13) and an author (row 16).
inline TGaiYaoSections Summary(const std::string& title, const std::string& author = {}) {
  TGaiYaoSections values;
  values[12].push_back(Paragraph(title));
  if (!author.empty()) values[15].push_back(Paragraph(author));
  return values;
}

// The text of page `page` (1-based) of a PDF file, in UTF-8.
inline QString PdfPageText(const std::string& path, int page) {
  QProcess process;
  process.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-enc", "UTF-8",
                              QString::fromStdString(path), "-"});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline int PdfPageCount(const std::string& path) {
  QProcess process;
  process.start("pdfinfo", {QString::fromStdString(path)});
  process.waitForFinished(30000);
  const QString info = QString::fromUtf8(process.readAllStandardOutput());
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

}  // namespace print_fixture
