#pragma once
// A picture as an enhanced metafile (EMF): a header, one stretched device-independent bitmap of
// 32 bits per pixel and the end record. No library here writes metafiles; this is the smallest file
// that metafile readers accept and show at the picture's size (96 pixels per inch).

#include <QByteArray>
#include <QImage>

QByteArray EnhancedMetafileBytes(const QImage& picture);
