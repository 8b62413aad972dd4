#pragma once
// The program's own TIFF writer for pictures and charts saved as TIFF.

#include <string>

class QImage;

// Writes the bitmap as one uncompressed, single-strip, 24-bit RGB TIFF of exactly
// 249 + width x height x 3 bytes (the layout is documented at the definition), replacing the file
// atomically. False for an empty bitmap, one too large for the file's 32-bit offsets, or a file
// that cannot be written (an existing file then stays as it was).
bool SaveBitmapAsTiff(const QImage& bitmap, const std::string& fileName);
