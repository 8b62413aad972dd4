#pragma once
// Line tables without units (tables stored as HTML markup) are laid out by a QTextDocument and
// painted into the viewer's back buffer, the printer and the preview alike: no browser is made
// per table, and the same document gives the height for layout and the pixels for drawing.

#include <QPoint>

#include <memory>
#include <string>

class QPaintDevice;
class QPainter;
class QTextDocument;

class TLineTableDocument {
public:
  // The page text of a line table (GBK, as LineTableToHtml writes it), laid out `width` pixels
  // wide for `device`, whose resolution turns the table font's points into pixels (none: the
  // screen). Table rules take TSystemParam.TableLineColor, texts TSystemParam.InTableFont.
  TLineTableDocument(const std::string& html, int width, QPaintDevice* device);
  ~TLineTableDocument();
  TLineTableDocument(const TLineTableDocument&) = delete;
  TLineTableDocument& operator=(const TLineTableDocument&) = delete;

  // The laid-out height in pixels.
  int Height() const;
  // Paints the document with its top-left at origin, clipped to `height` pixels (the place the
  // control had); the painter's state is left as it was.
  void Draw(QPainter& painter, QPoint origin, int height) const;

private:
  std::unique_ptr<QTextDocument> document_;
};
