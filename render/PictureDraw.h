#pragma once
// Pictures in the text: laid out in a width from the scale setting or fitted to it, and drawn at
// the current point, aligned, with a gap above and below, an optional raised frame and the
// transparency setting. The screen gets pictures resampled smoothly to their laid-out size; paper
// (the print engine and the preview) stretches them as they come.
//
// The Style byte of a picture's section item says which picture and where:
//   0 right, 1 centre, 2 left   the group's picture PictureNo
//   3                           nothing is drawn
//   4, 5, 6                     the thumbnail of table, page image or picture PictureNo, at its
//                               stored size
//   7                           the page image PictureNo, centred
//
// Settings read: PictureScale (negative: natural size, shrunk to fit), PictureFrame, Transparent,
// ThumbnailMode.

#include "foundation/StructureRecords.h"
#include "render/DrawText.h"

#include <QImage>
#include <QPoint>

#include <cstdint>

// The message a picture that cannot be decoded or resampled is reported with.
extern const char* const kPictureDrawError;

// Sets the picture's Width and Height in pixels (frame included); with a running total, total.X
// grows to Width and total.Y by Height + 2 x LineGap.
void MeasurePicture(const TDrawContext& context, int width, TPictureSection& picture, uint8_t style, QPoint* total);

// How far a picture or table Width pixels wide moves right in a line `width` pixels wide by its
// style: to the right edge (0), centred (1, 4 to 7), or not at all; not at all when it is wider
// than the line.
int PlacementShift(int width, int itemWidth, uint8_t style);

// Draws the picture as laid out, aligned in the width, and moves point.Y down by 2 x LineGap +
// Height, drawn or not (a picture the group lacks leaves its place empty). A picture whose data
// cannot be decoded, or that cannot be resampled, is reported through the pass's error hook.
void DrawPicture(TDrawContext& context, TCanvas& canvas, int width, const TPictureSection& picture, uint8_t style,
                 QPoint& point);

// The raised frame two pixels wide around the box (x, y, width x height): white above and left,
// grey below and right.
void DrawFrame3D(TCanvas& canvas, QPoint topLeft, int width, int height);

// The picture with every pixel of its bottom-left pixel's colour made see-through.
QImage TransparentCopy(const QImage& picture);
