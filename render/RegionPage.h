#pragma once
// The page of a page-image region (a PDF file the reader copied into the work folder), painted into
// the item where the region stands: the first page at its actual size, scrolled to the region's
// offsets and cut to the box the layout gave it.

#include <QPoint>
#include <QRect>

#include <string>

class TCanvas;

// True when the file can be opened as a PDF with at least one page.
bool RegionPageReadable(const std::string& path);

// Paints the part of the first page that starts `offset` points from its top-left corner into the
// box, `pixelsPerPoint` pixels per point. False, painting nothing, when the page cannot be had.
bool DrawRegionPage(TCanvas& canvas, const std::string& path, QPoint offset, const QRect& box, double pixelsPerPoint);
