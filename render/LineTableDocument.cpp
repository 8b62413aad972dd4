/*
 * Lays out an HTML table at construction and serves both its height and its pixels from that one
 * layout. The constructor gives the text document its device, default font, style sheet and margin
 * before the markup, and the wrapping width last; Height and Draw only read the result. Font and
 * rule colour are taken from the global SystemParam once, the text colour anew at each Draw.
 */
#include "render/LineTableDocument.h"

#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Colour attributes written as bare hexadecimal digits ("FF0000"), which browsers accept and the
// rich-text engine rejects (and then draws black), get their "#".
QString WithColourSigns(const QString& html) {
  // Only a quoted value of exactly six digits matches, so color="FF0000" gains its sign while
  // color="#FF0000" and color="red" pass unchanged.
  static const QRegularExpression bare(QStringLiteral("\\b(bordercolor|bgcolor|color)\\s*=\\s*\"([0-9A-Fa-f]{6})\""),
                                       QRegularExpression::CaseInsensitiveOption);
  QString result = html;
  result.replace(bare, QStringLiteral("\\1=\"#\\2\""));
  return result;
}

}  // namespace

TLineTableDocument::TLineTableDocument(const std::string& html, int width, QPaintDevice* device)
    : document_(std::make_unique<QTextDocument>()) {
  if (device) document_->documentLayout()->setPaintDevice(device);
  const TFontRecord& record = SystemParam.InTableFont;
  QFont font(platform::ToQString(record.Name));
  // Whole points, as every other font of the renderer.
  font.setPointSize(std::max(1, int(std::nearbyint(double(record.Size)))));
  font.setBold(record.Style & fsBold);
  font.setItalic(record.Style & fsItalic);
  font.setUnderline(record.Style & fsUnderline);
  font.setStrikeOut(record.Style & fsStrikeOut);
  document_->setDefaultFont(font);
  // For tables whose markup names no rule colour.
  const std::string colour = ColorToHex(uint32_t(SystemParam.TableLineColor));
  document_->setDefaultStyleSheet(QString::fromLatin1("table, td, th { border-color: #%1; border-style: solid; }")
                                      .arg(QString::fromLatin1(colour.c_str())));
  // The document's default margin would otherwise add to the height and shift the table off the
  // origin.
  document_->setDocumentMargin(0);
  document_->setHtml(WithColourSigns(platform::ToQString(html)));
  document_->setTextWidth(std::max(1, width));
}

TLineTableDocument::~TLineTableDocument() = default;

// Rounded up, so that a layout 40.2 pixels high reserves 41 and its last row is kept.
int TLineTableDocument::Height() const { return int(std::ceil(document_->size().height())); }

void TLineTableDocument::Draw(QPainter& painter, QPoint origin, int height) const {
  if (height <= 0) return;
  painter.save();
  painter.translate(origin);
  const QRectF clip(0, 0, document_->textWidth(), height);
  // Intersecting keeps a clip the caller has already set in force.
  painter.setClipRect(clip, Qt::IntersectClip);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = clip;
  context.palette.setColor(QPalette::Text, ColorFromBGR(SystemParam.InTableFont.Color));
  document_->documentLayout()->draw(&painter, context);
  painter.restore();
}
