// render-item GROUP_FOLDER KIND NUMBER OUT.png [--width W] [--height H] [--zones OUT.json]
//             [--search TEXT] [--outline] [--picture-scale F]
//
// Draws one item of a data group as the viewer shows it (its summary block, its content with
// pictures, tables and links, the hits of a full-text search) into a PNG as tall as the item, and
// writes its hot zones as JSON. KIND is article, picture, table, advert or page, or thumbnails for
// a grid of the thumbnails of pictures, tables and page images from NUMBER on. --outline draws
// every zone's rectangle over the picture, so that one can see where a click lands.
// --picture-scale sets the setting of that name (negative: natural size, shrunk to fit the width).

#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/Canvas.h"
#include "render/ItemContent.h"
#include "render/PictureDraw.h"
#include "render/SectionItems.h"
#include "render/SummaryBlock.h"
#include "render/TableThumbnail.h"
#include "search/QueryParser.h"
#include "tools/ToolGroup.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kMargin = 15;     // the viewer's margins
constexpr int kThumbnails = 3;  // of each kind in the grid
constexpr int kCellWidth = 140, kLabelHeight = 30;

// The grid's rows: the kind and the thumbnail style that shows it.
const struct {
  TArticleState Kind;
  uint8_t Style;
  const char* Name;
} kThumbnailRows[] = {{asPicture, 6, "图片"}, {asTable, 4, "表格"}, {asFormat, 5, "版面"}};

struct TOptions {
  std::string Folder;
  std::string Kind;
  int32_t Number = 0;
  std::string Output;
  int Width = 800;
  int Height = 800;
  std::string Zones;
  std::string Search;
  bool Outline = false;
  std::optional<double> PictureScale;
};

void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s GROUP_FOLDER KIND NUMBER OUT.png [--width W] [--height H] [--zones OUT.json]\n"
               "          [--search TEXT] [--outline] [--picture-scale F]\n"
               "KIND: article, picture, table, advert, page or thumbnails\n",
               program);
}

std::optional<TOptions> ParseArguments(int argc, char** argv) {
  if (argc < 5) return std::nullopt;
  TOptions options;
  options.Folder = argv[1];
  if (!options.Folder.empty() && options.Folder.back() != '/') options.Folder += '/';
  options.Kind = argv[2];
  char* end = nullptr;
  options.Number = static_cast<int32_t>(std::strtol(argv[3], &end, 10));
  if (!end || *end) return std::nullopt;
  options.Output = argv[4];
  for (int i = 5; i < argc; ++i) {
    const std::string flag = argv[i];
    const bool hasValue = i + 1 < argc;
    if (flag == "--outline") {
      options.Outline = true;
    } else if (flag == "--width" && hasValue) {
      options.Width = std::atoi(argv[++i]);
    } else if (flag == "--height" && hasValue) {
      options.Height = std::atoi(argv[++i]);
    } else if (flag == "--zones" && hasValue) {
      options.Zones = argv[++i];
    } else if (flag == "--search" && hasValue) {
      options.Search = argv[++i];
    } else if (flag == "--picture-scale" && hasValue) {
      options.PictureScale = std::atof(argv[++i]);
    } else {
      return std::nullopt;
    }
  }
  if (options.Width < 2 * kMargin + 40 || options.Height < 2 * kMargin + 40) return std::nullopt;
  return options;
}

std::optional<TArticleState> KindNamed(const std::string& name) {
  static const std::map<std::string, TArticleState> kinds = {
      {"article", asArticle}, {"picture", asPicture}, {"table", asTable}, {"advert", asAdvert}, {"page", asFormat}};
  const auto found = kinds.find(name);
  if (found == kinds.end()) return std::nullopt;
  return found->second;
}

std::unique_ptr<TSearchList> FullTextSearch(TArticleState kind, const std::string& text) {
  std::unique_ptr<TStrSearchList> terms = ParseQueryText(platform::FromQString(QString::fromUtf8(text.c_str())));
  if (!terms) return nullptr;
  auto search = std::make_unique<TSearchList>();
  search->Kind = kind;
  search->Conditions.push_back(TSearchCondition{0, std::move(*terms), 0});
  return search;
}

QImage NewPage(int width, int height) {
  QImage image = NewCanvasImage(width, height);
  image.fill(ColorFromBGR(SystemParam.BackColor));
  return image;
}

// The item as the viewer's layout and render passes make it, one screen wide and as tall as it is.
QImage DrawItem(const TOptions& options, TShownItem& item, TFocusList& zones) {
  TDrawContext context(1);
  context.ErrorHook = ReportOnce([](const std::string& message) {
    std::fprintf(stderr, "%s\n", platform::ToQString(message).toUtf8().constData());
  });
  const int width = options.Width - 2 * kMargin;
  QPoint total(0, kMargin);
  TIntegerList hitLines;
  MeasureSummary(context, width, item.Summary, item.Kind, &hitLines, &total);
  MeasureContentSections(context, width, options.Height - 2 * kMargin, item.Content, nullptr, &hitLines, &total);
  const int height = total.y() + kMargin;
  QImage image = NewPage(std::max(options.Width, total.x() + 2 * kMargin), height);
  {
    TImageCanvas canvas(image);
    QPoint point(kMargin, kMargin);
    DrawSummary(context, canvas, width, item.Kind, TBrushStyle::Clear, item.Summary, point);
    DrawContentSections(context, canvas, width, height, TBrushStyle::Clear, item.Content, nullptr, &zones, point);
    if (point.y() != total.y()) std::fprintf(stderr, "drawing ended at %d, the layout at %d\n", point.y(), total.y());
  }
  if (item.Kind == asFormat) PageAreaZones(item.Page, zones);
  std::fprintf(stderr, "%zu lines with hits\n", hitLines.size());
  return image;
}

// One cell of the thumbnail grid.
struct TThumbnailCell {
  TPictureSection Thumbnail;
  uint8_t Style = 0;
  std::string Label;
};

// The thumbnails of a few pictures, tables and page images from `first` on, a row per kind, laid
// out the way a thumbnail section of the text is.
std::vector<std::vector<TThumbnailCell>> LayOutThumbnails(const TDrawContext& context, int32_t first) {
  std::vector<std::vector<TThumbnailCell>> rows;
  TDataServer* reader = CurrentDataServer();
  for (const auto& kind : kThumbnailRows) {
    rows.emplace_back();
    for (int32_t number = first; reader && number < first + kThumbnails; ++number) {
      if (number >= reader->GetRecordCount(kind.Kind)) break;
      TThumbnailCell cell;
      cell.Style = kind.Style;
      cell.Label = platform::Gbk(kind.Name) + " " + std::to_string(number);
      cell.Thumbnail.PictureNo = number;
      // A thumbnail section carries the thumbnail's own size; the group's records do not hold it.
      if (QImage stored; reader->MakeThumbnail(kind.Kind, number, stored)) {
        cell.Thumbnail.StoredWidth = stored.width();
        cell.Thumbnail.StoredHeight = stored.height();
      }
      MeasurePicture(context, kCellWidth, cell.Thumbnail, cell.Style, nullptr);
      rows.back().push_back(std::move(cell));
    }
  }
  return rows;
}

// Draws the cells, a row of each kind under the other, and adds a zone for each thumbnail.
void DrawThumbnailCells(TDrawContext& context, QImage& image, const std::vector<std::vector<TThumbnailCell>>& rows,
                        const std::vector<int>& heights, TFocusList& zones) {
  TImageCanvas canvas(image);
  int top = kMargin;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const TThumbnailCell& cell = rows[r][c];
      const int left = kMargin + static_cast<int>(c) * kCellWidth;
      TFocus zone;
      zone.Left = left + PlacementShift(kCellWidth, cell.Thumbnail.Width, cell.Style);
      zone.Top = top + context.LineGap;
      zone.Right = zone.Left + cell.Thumbnail.Width;
      zone.Bottom = zone.Top + cell.Thumbnail.Height;
      zone.Number = cell.Thumbnail.PictureNo;
      zone.Kind = 1;
      zones.push_back(zone);
      QPoint point(left, top);
      DrawPicture(context, canvas, kCellWidth, cell.Thumbnail, cell.Style, point);
      canvas.SetBrushStyle(TBrushStyle::Clear);
      canvas.TextOut(left + (kCellWidth - canvas.TextWidth(cell.Label)) / 2, point.y(), cell.Label);
    }
    top += heights[r];
  }
}

QImage DrawThumbnails(const TOptions& options, TFocusList& zones) {
  TDrawContext context(1);
  context.ErrorHook = ReportOnce([](const std::string& message) {
    std::fprintf(stderr, "%s\n", platform::ToQString(message).toUtf8().constData());
  });
  std::vector<std::vector<TThumbnailCell>> rows = LayOutThumbnails(context, options.Number);
  std::vector<int> heights;
  int height = 2 * kMargin;
  for (const auto& row : rows) {
    int tallest = 0;
    for (const TThumbnailCell& cell : row) tallest = std::max(tallest, cell.Thumbnail.Height);
    heights.push_back(tallest + 2 * context.LineGap + kLabelHeight);
    height += heights.back();
  }
  QImage image = NewPage(2 * kMargin + kThumbnails * kCellWidth, height);
  DrawThumbnailCells(context, image, rows, heights, zones);
  return image;
}

void Outline(QImage& image, const TFocusList& zones) {
  QPainter painter(&image);
  for (const TFocus& zone : zones) {
    painter.setPen(zone.Kind == 2 ? QColor(0, 160, 0) : QColor(220, 0, 0));
    painter.drawRect(QRect(QPoint(zone.Left, zone.Top), QPoint(zone.Right, zone.Bottom)));
  }
}

bool WriteZones(const std::string& path, const TFocusList& zones) {
  QJsonArray list;
  for (const TFocus& zone : zones)
    list.append(QJsonObject{{"kind", zone.Kind},
                            {"left", zone.Left},
                            {"top", zone.Top},
                            {"right", zone.Right},
                            {"bottom", zone.Bottom},
                            {"number", zone.Number},
                            {"target", platform::ToQString(zone.Target)}});
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(list).toJson()) > 0 &&
         file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<TOptions> options = ParseArguments(argc, argv);
  if (!options) {
    Usage(argv[0]);
    return 2;
  }
  const std::optional<TArticleState> kind = KindNamed(options->Kind);
  if (!kind && options->Kind != "thumbnails") {
    Usage(argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InitializeSettings();
  InstallTableThumbnailPainter();
  QTemporaryDir work;
  if (!work.isValid()) return 1;
  const std::string scratch = work.path().toStdString() + "/";
  SystemParam.WorkDir = scratch;
  if (options->PictureScale) SystemParam.PictureScale = static_cast<float>(*options->PictureScale);
  if (!OpenToolGroup(options->Folder, scratch)) return 1;

  TFocusList zones;
  QImage image;
  if (kind) {
    std::unique_ptr<TSearchList> search = options->Search.empty() ? nullptr : FullTextSearch(*kind, options->Search);
    TShownItem item;
    if (!LoadShownItem(*kind, options->Number, search.get(), item)) {
      std::fprintf(stderr, "item %d of kind %s cannot be read\n", options->Number, options->Kind.c_str());
      return 1;
    }
    image = DrawItem(*options, item, zones);
  } else {
    image = DrawThumbnails(*options, zones);
  }
  if (options->Outline) Outline(image, zones);
  if (!image.save(QString::fromStdString(options->Output), "PNG")) {
    std::fprintf(stderr, "%s cannot be written\n", options->Output.c_str());
    return 1;
  }
  if (!options->Zones.empty() && !WriteZones(options->Zones, zones)) {
    std::fprintf(stderr, "%s cannot be written\n", options->Zones.c_str());
    return 1;
  }
  std::printf("%s: %d x %d, %zu zones\n", options->Output.c_str(), image.width(), image.height(), zones.size());
  return 0;
}
