#pragma once
// The one table of file types: extensions, descriptions, picture classes and numeric format codes.
// It builds the filters of every open and save dialog, chooses the class of a stored picture and
// names the type of exported files.

#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The picture classes of the table. Metafiles have no reader in this program.
enum TGraphicClass : uint8_t { gcNone, gcIcon, gcBitmap, gcJpeg, gcMetafile };

// The class name of a picture class, as FindByClassName matches it ("TIcon", "TBitmap",
// "TJPEGImage", "TMetafile"; empty for gcNone).
std::string_view GraphicClassName(TGraphicClass graphicClass);
// The QImage reader format of a picture class ("ICO", "BMP", "JPG"), nullptr when none.
const char* QImageFormatOf(TGraphicClass graphicClass);

struct TFileFormatInfo {
  uint8_t Code;
  TGraphicClass GraphicClass;
  std::string Extension;    // lower case, without "."
  std::string Description;  // GBK
};

class TFileFormatsList {
public:
  TFileFormatsList();

  int Count() const { return static_cast<int>(Rows.size()); }
  // nullptr outside the table.
  const TFileFormatInfo* GetRow(int index) const;
  // A leading "." is dropped; case is ignored. nullptr when no row has the extension.
  const TFileFormatInfo* FindByExtension(std::string_view extension) const;
  // The first row whose picture class has exactly that class name.
  const TFileFormatInfo* FindByClassName(std::string_view className) const;
  // The first row with that code (code 6 is "tif", not "tiff").
  const TFileFormatInfo* FindByCode(uint8_t code) const;

  // The dialog filter, Windows form "desc (*.ext)|*.ext|desc (*.ext)|*.ext..." (GBK), of every row
  // whose code bit is set in codeMask (every row when codeMask is 0; codes of 32 and more never
  // match), in table order. With more than one row and withAll an entry
  // "所有(*.a;*.b)|*.a;*.b" comes first; bit 0 of codeMask appends "所有文件(*.*)|*.*".
  std::string BuildFileFilter(uint32_t codeMask, bool withAll) const;

private:
  std::vector<TFileFormatInfo> Rows;
};

// The table, created on first use.
const TFileFormatsList& FileFormats();

// The bit of a format code in a code mask.
constexpr uint32_t FormatBit(uint8_t code) { return code < 32 ? uint32_t{1} << code : 0; }

// A Windows-form filter ("desc|patterns|desc|patterns", GBK) as the filter list of a Qt file
// dialog, one entry per pair in the same order, so that filter indexes stay the same: each entry is
// the description without a trailing parenthesised part, " (", the patterns separated by blanks,
// ")"; for example "JPEG (*.jpg)|*.jpg" gives "JPEG (*.jpg)" and "所有(*.a;*.b)|*.a;*.b" gives
// "所有 (*.a *.b)".
QStringList QtFileFilters(std::string_view windowsFilter);
