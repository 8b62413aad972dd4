#pragma once
// The chart of the keyword statistics: a Qt chart between the title and the footer, all three
// dressed by the stored chart settings, with one series per keyword dressed by the stored series
// settings.
//
// Applying a part of the settings checks its values first; a part holding a value the chart cannot
// take (an option number out of its range, a size out of reason) is reset to its defaults in the
// settings record itself and applied again, so the defaults are what is saved later.
//
// The series types map onto what Qt Charts draws: lines, bars (vertical and horizontal, side by
// side, stacked or stacked to 100 %), areas (stacked alike), points, pies (one pie per keyword,
// side by side) and fast lines as such; a shape is drawn as the stored rectangle with its text, a
// gantt series as rectangle marks of the stored height on their connecting line, an arrow series
// as a line of triangle marks. There is no 3D view, no zoom animation and no panning.

#include "foundation/StructureSettings.h"

#include <QBarCategoryAxis>
#include <QBrush>
#include <QImage>
#include <QPen>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QChart;
class QChartView;
class QAbstractSeries;

// One series of the statistics: its title, colour, point labels and values.
struct TChartSeriesData {
  std::string Title;  // GBK
  int32_t Colour = 0;  // 0x00BBGGRR
  bool ColourEachPoint = false;
  std::vector<std::string> Labels;  // GBK, one per point
  std::vector<double> Values;
};

// The title or footer above or below the chart: lines in the stored font, alignment, fill and
// frame.
class TChartTitleBox : public QWidget {
  Q_OBJECT

 public:
  explicit TChartTitleBox(QWidget* parent);
  void Apply(const TTitleProperties& title);
  void SetText(const std::string& text);  // GBK, lines separated by CR LF
  QStringList Lines() const { return lines_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList lines_;
  QColor textColour_;
  QBrush brush_;
  QPen frame_;
  Qt::Alignment alignment_ = Qt::AlignHCenter;
  bool adjustFrame_ = true;
};

class TStatisticsChart : public QWidget {
  Q_OBJECT

 public:
  explicit TStatisticsChart(QWidget* parent);

  TChartTitleBox* lblTitle;
  QChartView* chChart;
  TChartTitleBox* lblFoot;

  QChart* Chart() const;

  // Every part of properties onto the chart, each with its reset, then the background picture.
  void ApplyChartProperties(TChartProperties& properties);
  // The expanded title and footer texts (GBK, lines separated by CR LF).
  void SetTitleTexts(const std::string& title, const std::string& footer);
  // Removes every series and axis.
  void ClearSeries();
  // Draws the series of seriesType with the series settings (whose refused parts are reset);
  // false when the type draws nothing (outside 1 to 10).
  bool DrawSeries(uint8_t seriesType, TSeriesProperties& series, const std::vector<TChartSeriesData>& data);
  // The container as it is drawn now, or at size when given.
  QImage Picture(QSize size = {});

  // The number of series now on the chart.
  int SeriesCount() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class TAxisLayout { Categories, HorizontalCategories, Values, None };
  void ApplyAxes(const std::vector<QAbstractSeries*>& series, TAxisLayout layout,
                 const TSeriesProperties& properties, const std::vector<std::string>& labels);
  // The settings last applied onto the chart now shown.
  void ApplyLook();
  void ApplyBackPicture();
  // Captions that the category axis would cut to the same "2023年01…" are stood on end while the
  // chart is too narrow for them.
  void TurnCrowdedLabels();

  TChartProperties properties_;
  QPointer<QBarCategoryAxis> turnableAxis_;  // a category axis whose settings leave its labels level  // as last applied: the axes of the next series take it
};

// Checks that decide whether a stored part can be applied; exposed for the tests.
bool ChartPartAcceptable(const TChartProperties& properties, uint16_t part);
bool SeriesPartAcceptable(const TSeriesProperties& properties, uint16_t part);
