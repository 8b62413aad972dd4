/*
 * Keeps one constant table of file types and finds rows by scanning it from the top, so where rows
 * share a code or class the earlier one wins. BuildFileFilter turns chosen rows into a
 * Windows-form dialog string, and QtFileFilters rewrites such a string as Qt's list. Descriptions
 * are UTF-8 in the source, GBK in the table and the filter string, and QString for Qt. Row
 * pointers handed out point into the table, which FileFormats keeps for the whole run.
 */
#include "foundation/FileFormats.h"

#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QRegularExpression>

#include <algorithm>

std::string_view GraphicClassName(TGraphicClass graphicClass) {
  switch (graphicClass) {
    case gcIcon: return "TIcon";
    case gcBitmap: return "TBitmap";
    case gcJpeg: return "TJPEGImage";
    case gcMetafile: return "TMetafile";
    case gcNone: break;
  }
  return {};
}

const char* QImageFormatOf(TGraphicClass graphicClass) {
  switch (graphicClass) {
    case gcIcon: return "ICO";
    case gcBitmap: return "BMP";
    case gcJpeg: return "JPG";
    case gcMetafile:
    case gcNone: break;
  }
  return nullptr;
}

TFileFormatsList::TFileFormatsList() {
  struct Row {
    const char* extension;
    const char* description;  // UTF-8 here, GBK in the table
    TGraphicClass graphicClass;
    uint8_t code;
  };
  // Order matters: lookups by code and by class take the first row.
  static const Row kRows[] = {
      {"htm", "网页", gcNone, 7},         {"html", "网页", gcNone, 7},
      {"xml", "XML文件", gcNone, 8},      {"xls", "Excel表", gcNone, 9},
      {"tab", "华光表", gcNone, 10},      {"txt", "文本", gcNone, 11},
      {"lst", "项目列表", gcNone, 12},    {"sch", "检索结果", gcNone, 14},
      {"dat", "数据", gcNone, 15},        {"cfg", "系统参数", gcNone, 16},
      {"bmk", "阅读书签", gcNone, 18},    {"chn", "汉字词表", gcNone, 19},
      {"dic", "字典词典", gcNone, 17},    {"ini", "系统配置", gcNone, 20},
      {"qvf", "字符索引", gcNone, 21},    {"idx", "项目索引", gcNone, 22},
      {"swf", "Flash动画", gcNone, 23},   {"qpx", "松岭月刊", gcNone, 24},
      {"wvr", "栖霞文苑", gcNone, 25},    {"pdf", "PDF", gcNone, 13},
      {"tif", "TIFF", gcNone, 6},         {"tiff", "TIFF", gcNone, 6},
      {"ico", "图标", gcIcon, 5},         {"bmp", "位图", gcBitmap, 1},
      {"jpg", "JPEG", gcJpeg, 2},         {"jpe", "JPEG", gcJpeg, 2},
      {"jpeg", "JPEG", gcJpeg, 2},        {"wmf", "图元", gcMetafile, 3},
      {"emf", "扩展图元", gcMetafile, 4},
  };
  Rows.reserve(std::size(kRows));
  for (const Row& r : kRows)
    Rows.push_back({r.code, r.graphicClass, r.extension, platform::Gbk(r.description)});
}

const TFileFormatInfo* TFileFormatsList::GetRow(int index) const {
  return index >= 0 && index < Count() ? &Rows[size_t(index)] : nullptr;
}

const TFileFormatInfo* TFileFormatsList::FindByExtension(std::string_view extension) const {
  // Drops one dot only, so ".jpg" and "jpg" find the same row. A lone dot becomes empty and finds
  // none.
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  auto it = std::find_if(Rows.begin(), Rows.end(),
                         [extension](const TFileFormatInfo& row) { return SameTextNoCase(row.Extension, extension); });
  return it != Rows.end() ? &*it : nullptr;
}

const TFileFormatInfo* TFileFormatsList::FindByClassName(std::string_view className) const {
  auto it = std::find_if(Rows.begin(), Rows.end(), [className](const TFileFormatInfo& row) {
    // gcNone is skipped because its class name is empty: an empty className would otherwise match
    // the htm row.
    return row.GraphicClass != gcNone && GraphicClassName(row.GraphicClass) == className;
  });
  return it != Rows.end() ? &*it : nullptr;
}

const TFileFormatInfo* TFileFormatsList::FindByCode(uint8_t code) const {
  auto it = std::find_if(Rows.begin(), Rows.end(),
                         [code](const TFileFormatInfo& row) { return row.Code == code; });
  return it != Rows.end() ? &*it : nullptr;
}

std::string TFileFormatsList::BuildFileFilter(uint32_t codeMask, bool withAll) const {
  std::string filter;
  std::string allPattern;
  int taken = 0;
  for (const TFileFormatInfo& row : Rows) {
    // A code may cover several rows: mask 6, the bits of codes 1 and 2, takes bmp, jpg, jpe and
    // jpeg. No row has code 0, which leaves bit 0 free for the all-files entry.
    if (codeMask != 0 && (codeMask & FormatBit(row.Code)) == 0) continue;
    if (taken++ > 0) {
      filter += '|';
      allPattern += ';';
    }
    filter += row.Description + " (*." + row.Extension + ")|*." + row.Extension;
    allPattern += "*." + row.Extension;
  }
  // With a single row the combined entry would only repeat it.
  if (taken > 1 && withAll)
    filter = platform::Gbk("所有") + "(" + allPattern + ")|" + allPattern + "|" + filter;
  // Without any row the filter starts with the all-files pair itself, not with an empty pair.
  if (codeMask & 1) filter += (filter.empty() ? "" : "|") + platform::Gbk("所有文件(*.*)|*.*");
  return filter;
}

const TFileFormatsList& FileFormats() {
  // Built on the first call, so it is ready even for a static initialiser in another file.
  static const TFileFormatsList table;
  return table;
}

QStringList QtFileFilters(std::string_view windowsFilter) {
  QStringList result;
  // Splitting an empty text would still give one part, and so a stray " (*)" entry.
  if (windowsFilter.empty()) return result;
  const QStringList parts = platform::ToQString(windowsFilter).split(QLatin1Char('|'));
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  // Parts come in pairs; a last description without patterns still gets an entry, with "*" as its
  // pattern.
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    QString description = parts[i];
    // The old pattern list goes before Qt's is added, otherwise both would show: "JPEG (*.jpg)" is
    // cut to "JPEG" and then rebuilt from the patterns part.
    description.remove(trailingPatterns);
    QStringList patterns;
    if (i + 1 < parts.size())
      patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    result << description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                  QLatin1Char(')');
  }
  return result;
}
