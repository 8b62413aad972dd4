// torva_view_item GROUP_FOLDER KIND NUMBER OUT.png [--width W] [--height H] [--scroll Y]
//                 [--zoom F] [--select X1,Y1,X2,Y2] [--window OUT.png]
// torva_view_item GROUP_FOLDER --demo PREFIX
//
// Shows one item of a data group in the viewer, as the main window does, and saves the viewer's
// back buffer as PNG, so that the viewer can be looked at without a display. --scroll moves the
// vertical bar, --zoom multiplies the text scale and lays the item out again, --select drags the
// mouse between two points of the window with text selection on; --window saves the window as
// the user would see it.
//
// --demo needs a display (xvfb-run): a real window opens the lead article (a picture and a table),
// scrolls it, selects a passage and zooms in, then a page image with its article areas under the
// mouse, then an advert, and takes a screenshot of the screen after each step (PREFIX-N-what.png).

#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "render/forms/Viewor.h"
#include "tools/ToolGroup.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

struct TOptions {
  std::string Folder;
  std::string Kind;
  int32_t Number = 0;
  std::string Output;
  int Width = 800;
  int Height = 600;
  int Scroll = 0;
  double Zoom = 1;
  std::optional<QRect> Select;
  std::string Window;
  std::string Demo;
};

void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s GROUP_FOLDER KIND NUMBER OUT.png [--width W] [--height H] [--scroll Y] [--zoom F]\n"
               "          [--select X1,Y1,X2,Y2] [--window OUT.png]\n"
               "       %s GROUP_FOLDER --demo PREFIX\n"
               "KIND: article, picture, table, advert or page\n",
               program, program);
}

std::optional<TOptions> ParseArguments(int argc, char** argv) {
  if (argc == 4 && std::string(argv[2]) == "--demo") {
    TOptions options;
    options.Folder = argv[1];
    options.Demo = argv[3];
    return options;
  }
  if (argc < 5) return std::nullopt;
  TOptions options;
  options.Folder = argv[1];
  options.Kind = argv[2];
  options.Number = std::atoi(argv[3]);
  options.Output = argv[4];
  for (int i = 5; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--width") {
      options.Width = std::atoi(value.c_str());
    } else if (flag == "--height") {
      options.Height = std::atoi(value.c_str());
    } else if (flag == "--scroll") {
      options.Scroll = std::atoi(value.c_str());
    } else if (flag == "--zoom") {
      options.Zoom = std::atof(value.c_str());
    } else if (flag == "--window") {
      options.Window = value;
    } else if (flag == "--select") {
      int x1, y1, x2, y2;
      if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &x1, &y1, &x2, &y2) != 4) return std::nullopt;
      options.Select = QRect(QPoint(x1, y1), QPoint(x2, y2));
    } else {
      return std::nullopt;
    }
  }
  if ((argc - 5) % 2 || options.Width < 100 || options.Height < 100 || !(options.Zoom > 0)) return std::nullopt;
  return options;
}

std::optional<TArticleState> KindNamed(const std::string& name) {
  static const std::map<std::string, TArticleState> kinds = {
      {"article", asArticle}, {"picture", asPicture}, {"table", asTable}, {"advert", asAdvert}, {"page", asFormat}};
  const auto found = kinds.find(name);
  if (found == kinds.end()) return std::nullopt;
  return found->second;
}

void Send(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// A mouse drag from one point of the window to another, in a few moves.
void DragSelect(TTORVAViewor& viewer, QPoint from, QPoint to) {
  SystemParam.TextSelectMode = 1;
  Send(viewer, QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step) Send(viewer, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
  Send(viewer, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void Zoom(TTORVAViewor& viewer, double factor) {
  SystemParam.TextScale = static_cast<float>(SystemParam.TextScale * factor);
  viewer.Relayout();
}

bool Save(const QImage& image, const std::string& path) {
  if (image.save(QString::fromStdString(path), "PNG")) return true;
  std::fprintf(stderr, "%s cannot be written\n", path.c_str());
  return false;
}

int ShowOne(const TOptions& options, TArticleState kind) {
  TTORVAViewor viewer;
  viewer.resize(options.Width, options.Height);
  viewer.ShowItem(kind, TItemRef{InstalledGroups.Items.front().Header.GroupId, options.Number}, nullptr, nullptr, 0,
                  nullptr);
  if (viewer.GetFocusList().empty() && viewer.ContentExtent().y() <= viewer.VertMargin)
    std::fprintf(stderr, "item %d shows nothing\n", options.Number);
  if (options.Zoom != 1) Zoom(viewer, options.Zoom);
  if (options.Scroll) viewer.SetScrollPosition(options.Scroll);
  if (options.Select) DragSelect(viewer, options.Select->topLeft(), options.Select->bottomRight());
  if (!Save(viewer.Buffer(), options.Output)) return 1;
  if (!options.Window.empty() && !Save(viewer.grab().toImage(), options.Window)) return 1;
  std::printf("%s: buffer %d x %d at %d, content %d x %d, %zu zones, %zu bytes selected\n", options.Output.c_str(),
              viewer.Buffer().width(), viewer.Buffer().height(), viewer.BufferOrigin().y(), viewer.ContentExtent().x(),
              viewer.ContentExtent().y(), viewer.GetFocusList().size(), viewer.SelectedText().size());
  return 0;
}

// ---- The demonstration in a real window ----

class TDemo {
 public:
  explicit TDemo(std::string prefix) : prefix_(std::move(prefix)) {
    viewer_.setWindowTitle(QStringLiteral("torva_view_item"));
    viewer_.resize(900, 700);
    viewer_.move(0, 0);
    viewer_.show();
    group_ = InstalledGroups.Items.front().Header.GroupId;
  }

  bool Run() {
    Show(asArticle, 0);
    Shot("article");
    // Down to the ruled table, the second picture-or-table zone.
    int tableTop = viewer_.ScrollPosition() + 260;
    int seen = 0;
    for (const TFocus& zone : viewer_.GetFocusList())
      if (zone.Kind == 1 && ++seen == 2) tableTop = zone.Top + viewer_.BufferOrigin().y() - 60;
    viewer_.SetScrollPosition(tableTop);
    Shot("article-scrolled");
    DragSelect(viewer_, QPoint(40, 30), QPoint(420, 90));
    Shot("article-selected");
    Send(viewer_, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    Send(viewer_, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    viewer_.SetScrollPosition(0);
    Zoom(viewer_, 1.5);
    Shot("article-zoomed");
    Zoom(viewer_, 1 / 1.5);

    Show(asFormat, 0);
    viewer_.OnFocusMouseEnter = [](TTORVAViewor&, int) {};
    if (!viewer_.GetFocusList().empty()) {
      const TFocus& area = viewer_.GetFocusList().front();
      const QPoint inside((area.Left + area.Right) / 2, (area.Top + area.Bottom) / 2);
      Send(viewer_, QEvent::MouseMove, inside - viewer_.ViewOrigin() + viewer_.BufferOrigin(), Qt::NoButton);
    }
    Shot("page-area");
    viewer_.OnFocusMouseEnter = nullptr;

    Show(asAdvert, 0);
    Shot("advert");
    return ok_;
  }

 private:
  void Show(TArticleState kind, int32_t number) {
    viewer_.ShowItem(kind, TItemRef{group_, number}, nullptr, nullptr, 0, nullptr);
  }

  // The screen as it is after the window has painted.
  void Shot(const char* what) {
    for (int i = 0; i < 20; ++i) {
      QApplication::processEvents();
      QThread::msleep(25);
    }
    const std::string path = prefix_ + "-" + std::to_string(++shots_) + "-" + what + ".png";
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect window = viewer_.frameGeometry();
    ok_ = screen && Save(screen->grabWindow(0, window.x(), window.y(), window.width(), window.height()).toImage(), path) &&
          ok_;
    std::printf("%s\n", path.c_str());
  }

  std::string prefix_;
  TTORVAViewor viewer_;
  int32_t group_ = 0;
  int shots_ = 0;
  bool ok_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  const std::optional<TOptions> options = ParseArguments(argc, argv);
  const std::optional<TArticleState> kind = options ? KindNamed(options->Kind) : std::nullopt;
  if (!options || (options->Demo.empty() && !kind)) {
    Usage(argv[0]);
    return 2;
  }
  if (options->Demo.empty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitializeSettings();
  QTemporaryDir work;
  if (!work.isValid()) return 1;
  const std::string scratch = work.path().toStdString() + "/";
  SystemParam.WorkDir = scratch;
  std::string folder = options->Folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (!OpenToolGroup(folder, scratch)) return 1;
  if (!options->Demo.empty()) return TDemo(options->Demo).Run() ? 0 : 1;
  return ShowOne(*options, *kind);
}
