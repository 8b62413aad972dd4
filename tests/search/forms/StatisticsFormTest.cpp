// The statistics window over the search tests' written groups: counting behind the progress
// window, the commands, the table page and saving; and its chart, each series type drawn offscreen
// and refused stored parts reset to their defaults.
#include "search/forms/Statistics.h"

#include "PickerTesting.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/SummaryItems.h"
#include "search/EnhancedMetafile.h"
#include "search/forms/StatisticsChart.h"
#include "search/groups/SearchGroups.h"
#include "support/GlobalsGuard.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QChart>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>

using namespace pickertest;
using platform::Gbk;

namespace {

// The window counts into keywords_ itself: it is built on the fixture's list, and Counts reads the
// results back from there. The list must therefore outlive the form, which it does because the
// form is local to the test body.
class StatisticsWindow : public searchtest::RuleGroupsTest {
 protected:
  void SetUp() override {
    // The base class clears the search state and installs the written groups, so it has to run
    // before the settings below are made.
    RuleGroupsTest::SetUp();
    SetDefaultChartProperties(ChartProperties, 0);
    SetDefaultSeriesProperties(SeriesProperties, 0);
    // File names are appended directly to WorkDir, so it needs the closing slash.
    SystemParam.WorkDir = platform::FromQString(work_.path()) + "/";
    SystemParam.StatSegment = ssYear;
    SystemParam.StatDataUnit = suItems;
    // The leading 2 is the number of words and must agree with what the loop adds. WordCount below
    // repeats it for the whole list.
    TItemKeyWords titles{2, gyBiaoTi, {}};
    for (const char* word : {"经济", "新闻"}) {
      TWordInfo info;
      info.Word = Gbk(word);
      info.Colour = 0x2040E0;
      titles.Words.push_back(info);
    }
    keywords_.Groups.push_back(titles);
    keywords_.GroupCount = 1;
    keywords_.WordCount = 2;
  }

  std::unique_ptr<TfrmStatistics> OpenWindow() {
    auto form = std::make_unique<TfrmStatistics>(nullptr, keywords_);
    // The chart settings and the item kind are set before Recount, so the first count already
    // works on articles with the default chart.
    form->ApplyChartProperties();
    form->SetItemKind(asArticle);
    EXPECT_TRUE(form->Recount());
    return form;
  }

  // The counts of a keyword, "caption=count" joined by blanks.
  std::string Counts(const TfrmStatistics& form, size_t word) const {
    const TSegmentInformation& segments = form.Statistics().Segments(SystemParam.StatSegment);
    std::string text;
    // Captions and Segments run in parallel, one count per caption. at() throws when there are
    // fewer counts than captions, so a mismatch cannot pass unnoticed.
    const TStatisticsResult& result = keywords_.Groups[0].Words[word].Result;
    for (size_t s = 0; s < segments.Captions.size(); ++s)
      text += (text.empty() ? "" : " ") + platform::GbkToUtf8(segments.Captions[s].Caption).value_or("?") + "=" +
              FractionText(result.Segments.at(s));
    return text;
  }

  QTemporaryDir work_;
  TItemKeyWordList keywords_;
};

TEST_F(StatisticsWindow, CountsOnAWorkerAndRecountsForSegmentationAndUnit) {
  auto form = OpenWindow();
  EXPECT_EQ(GbkOf(form->windowTitle()), Gbk("文章检索关键词频率统计图表"));
  // The three titles with 经济 are articles 0 and 3 of the first group and article 0 of the second,
  // all from 2004. The bodies do not count, since the keywords belong to the title item.
  EXPECT_EQ(Counts(*form, 0), "2004年=3 2005年=0");
  EXPECT_EQ(form->chChart->SeriesCount(), 1);  // vertical bars: one series of a set per keyword

  form->miSegments[ssMonth]->trigger();
  EXPECT_EQ(SystemParam.StatSegment, ssMonth);
  EXPECT_TRUE(form->miSegments[ssMonth]->isChecked());
  // Only months that have articles become segments, so June 2004 is absent while June 2005 appears
  // with 0. February gets 2 from 科技新闻 in the first group and one 新闻 in the second.
  EXPECT_EQ(Counts(*form, 1), "2004年01月=0 2004年02月=2 2004年03月=2 2004年04月=1 2004年05月=1 2005年01月=0 2005年06月=0");

  form->miUnits[suMatches]->trigger();
  EXPECT_EQ(SystemParam.StatDataUnit, suMatches);
  form->miSegments[ssYear]->trigger();
  EXPECT_EQ(Counts(*form, 0), "2004年=3 2005年=0");  // 经济 once in each of three titles
}

TEST_F(StatisticsWindow, SeriesTypeOnlyRedrawsAndTheTableShowsTheWebPage) {
  auto form = OpenWindow();
  const std::string before = Counts(*form, 0);
  form->miSeriesTypes[1]->trigger();
  EXPECT_EQ(ChartProperties.SeriesType, 1);
  // Type 1 draws one series per keyword, whereas the default bars put both keywords into a single
  // series.
  EXPECT_EQ(form->chChart->SeriesCount(), 2);
  EXPECT_EQ(form->pnlClient->currentWidget(), form->chChart);

  // Type 0 is the table. Choosing it writes the page into WorkDir and brings the browser to the
  // front in place of the chart.
  form->miSeriesTypes[0]->trigger();
  EXPECT_EQ(form->pnlClient->currentWidget(), form->wbBrowser);
  QFile page(work_.path() + "/STATISTICS.HTM");
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QByteArray html = page.readAll();
  // The page is stored in GBK, so the raw bytes are searched for the GBK form of the heading and
  // not for the UTF-8 source text.
  EXPECT_TRUE(html.contains(Gbk("<th style=\"border-left:none;border-top:none\" align=\"center\">经济</th>").c_str()));
  EXPECT_EQ(Counts(*form, 0), before);
}

TEST_F(StatisticsWindow, ChevronsStepThroughTheirMenusAndWrapRound) {
  auto form = OpenWindow();
  // One click leads to type 3, four more reach 7, and the next returns to 0, the table. The button
  // thus stops short of the types up to 10 that the chart itself can draw.
  form->btnSeriesType->click();
  EXPECT_EQ(ChartProperties.SeriesType, 3);
  for (int type = 4; type < 8; ++type) form->btnSeriesType->click();
  EXPECT_EQ(ChartProperties.SeriesType, 7);
  form->btnSeriesType->click();
  EXPECT_EQ(ChartProperties.SeriesType, 0);
  form->btnDataUnit->click();
  EXPECT_EQ(SystemParam.StatDataUnit, suMatches);
}

TEST_F(StatisticsWindow, TitleTemplateNamesTheCheckedCommands) {
  auto form = OpenWindow();
  // The letters stand for the item kind, the segmentation, the unit and the series type. The
  // numbers after &W are group and word, both counted from zero, so 0,1 is the second keyword, 新闻.
  ChartProperties.Titles[0].Text = Gbk("&S:&G:&Y:&N:&W0,1");
  EXPECT_EQ(form->Page().Title.Lines, TTextStrList{Gbk("文章:年度:数量:纵向的柱状图:新闻")});
}

TEST_F(StatisticsWindow, SavesEveryFormat) {
  auto form = OpenWindow();
  // The window is never shown here, so it gets an explicit size before pictures are made from it.
  form->resize(800, 600);
  struct Case {
    int code;
    const char* name;
    QByteArray start;
  };
  // Each format is recognised by its first bytes. The metafile's start contains zero bytes, so its
  // length is given explicitly; a plain literal would end at the first zero.
  const Case cases[] = {{1, "a.bmp", "BM"}, {2, "a.jpg", "\xFF\xD8"}, {6, "a.tif", "II"},
                        {3, "a.wmf", QByteArray("\x01\x00\x00\x00", 4)}, {7, "a.htm", "<!DOCTYPE"},
                        {10, "a.tab", "[JZ]"}};
  for (const Case& c : cases) {
    const std::string file = SystemParam.WorkDir + c.name;
    ASSERT_TRUE(form->SaveAs(c.code, file)) << c.name;
    QFile saved(QString::fromStdString(file));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << c.name;
    EXPECT_TRUE(saved.readAll().startsWith(c.start)) << c.name;
  }
}

TEST(EnhancedMetafile, HeaderRecordsAndSizesAgree) {
  QImage picture(7, 3, QImage::Format_RGB32);
  // A single colour gives each pixel the same four bytes, so the pixel check below does not depend
  // on the row order. The unused high byte must come out as zero.
  picture.fill(QColor(0x10, 0x20, 0x30));
  const QByteArray bytes = EnhancedMetafileBytes(picture);
  // Metafile fields are little-endian, so they are converted explicitly and the test gives the
  // same result on any host.
  const auto u32 = [&bytes](int at) { return qFromLittleEndian<uint32_t>(bytes.constData() + at); };
  EXPECT_EQ(u32(40), 0x464D4520u);                   // signature
  EXPECT_EQ(u32(48), static_cast<uint32_t>(bytes.size()));  // whole size
  EXPECT_EQ(u32(52), 3u);                            // records
  EXPECT_EQ(u32(108), 81u);                          // the bitmap record follows the header
  const uint32_t dib = u32(112);
  // The size is made up of 80 bytes of fixed fields, 40 of bitmap header and 84 of pixels (7 x 3 x
  // 4), 204 in all. Rows of four-byte pixels need no padding. The end record therefore starts at
  // 108 + 204 = 312.
  EXPECT_EQ(dib, 80u + 40u + 7u * 3u * 4u);
  EXPECT_EQ(u32(108 + 80 + 120), 0x00102030u);        // first pixel of the bottom row, BGRx
  EXPECT_EQ(u32(108 + int(dib)), 14u);                // the end record
}

// ---- The chart ----------------------------------------------------------------------------------

class StatisticsChart : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeSettings();
    SetDefaultChartProperties(chart_, 0);
    SetDefaultSeriesProperties(series_, 0);
    for (int k = 0; k < 3; ++k) {
      TChartSeriesData d;
      d.Title = Gbk("标题:关键词") + std::to_string(k);
      d.Colour = 0x3060C0 + k * 0x202000;
      for (int s = 0; s < 4; ++s) {
        d.Labels.push_back(std::to_string(2004 + s) + Gbk("年"));
        // Values grow along both directions and include fractions: the first keyword gets 1.5, 3,
        // 4.5 and 6, the third gets 3, 6, 9 and 12.
        d.Values.push_back((s + 1) * (k + 2) * 0.75);
      }
      data_.push_back(d);
    }
  }

  TGlobalsGuard globals_;
  TChartProperties chart_;
  TSeriesProperties series_;
  std::vector<TChartSeriesData> data_;
};

TEST_F(StatisticsChart, EverySeriesTypeDrawsOffscreen) {
  TStatisticsChart view(nullptr);
  view.resize(640, 480);
  view.ApplyChartProperties(chart_);
  view.SetTitleTexts(Gbk("标题\r\n第二行"), Gbk("注脚"));
  // The same view is drawn thirty times, so each drawing has to clear away the one before. Axes
  // left behind would push the count above two.
  for (uint8_t type = 1; type <= 10; ++type) {
    for (uint8_t multi : {0, 2, 3}) {
      series_.Bar.MultiBar = multi;
      // The loop's bar codes 0, 2 and 3 become the area codes 0, 1 and 2, so one loop goes through
      // the stacking choices of both kinds.
      series_.Area.MultiArea = multi == 3 ? 2 : multi == 2 ? 1 : 0;
      ASSERT_TRUE(view.DrawSeries(type, series_, data_)) << int(type);
      EXPECT_GT(view.SeriesCount(), 0) << int(type);
      const QImage picture = view.Picture();
      EXPECT_EQ(picture.size(), QSize(640, 480)) << int(type);
      EXPECT_LE(view.Chart()->axes().size(), 2) << int(type);
    }
  }
  EXPECT_FALSE(view.DrawSeries(0, series_, data_));
  EXPECT_FALSE(view.DrawSeries(11, series_, data_));
  // A refused type also removes the series of the last successful drawing and does not leave an
  // old chart standing.
  EXPECT_EQ(view.SeriesCount(), 0);
  EXPECT_EQ(view.lblTitle->Lines().size(), 2);
}

TEST_F(StatisticsChart, RefusedPartsAreResetToTheirDefaultsAndTheRestKept) {
  TChartProperties defaults;
  SetDefaultChartProperties(defaults, 0);
  chart_.Legend.Alignment = 9;
  // A manual axis whose maximum 1 lies below its minimum 5 is refused, which puts it back to
  // automatic. The legend's 9 is refused separately, while the valid panel colour and title text
  // stay.
  chart_.Axes[0].Automatic = 0;
  chart_.Axes[0].Maximum = 1;
  chart_.Axes[0].Minimum = 5;
  chart_.Titles[1].Alignment = 2;
  chart_.Titles[1].Text = Gbk("注脚");
  chart_.Panel.Color = 0x123456;
  TStatisticsChart view(nullptr);
  // The record is corrected in place, so the checks below read the caller's chart_ and not a copy
  // inside the view.
  view.ApplyChartProperties(chart_);
  EXPECT_EQ(chart_.Legend.Alignment, defaults.Legend.Alignment);
  EXPECT_EQ(chart_.Axes[0].Automatic, 1);
  EXPECT_EQ(chart_.Titles[1].Text, Gbk("注脚"));
  EXPECT_EQ(chart_.Panel.Color, 0x123456);

  series_.Bar.MultiBar = 7;
  series_.Line.Pen.Style = 9;
  series_.Point.Style = 3;
  // Only the parts used by the drawn type are checked. Drawing bars resets MultiBar from 7 to 1
  // but leaves the bad pen style 9, which is reset once type 1 is drawn.
  ASSERT_TRUE(view.DrawSeries(2, series_, data_));
  EXPECT_EQ(series_.Bar.MultiBar, 1);
  EXPECT_EQ(series_.Line.Pen.Style, 9);  // not a part of bars
  ASSERT_TRUE(view.DrawSeries(1, series_, data_));
  EXPECT_EQ(series_.Line.Pen.Style, 0);
  EXPECT_EQ(series_.Point.Style, 3);
}

// ---- Settings files -----------------------------------------------------------------------------

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  // Opening for writing truncates the old contents. The file is closed when the helper returns, so
  // the bytes are on hand for the load that follows.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A parameter file cut short or written by another program is refused: the chart and series settings
// are their defaults or those the file holds whole, never a part of them, and the file stays as it was.
// A file whose head is not the program's own is refused with a message naming it.
TEST(StatisticsSettingsFile, DamagedOrForeignFilesGiveTheDefaultsAndStayUntouched) {
  TGlobalsGuard globals;
  InitializeSettings();
  QTemporaryDir folder;
  const QString path = folder.path() + "/TORVA.PRM";
  SetDefaultChartProperties(ChartProperties, 0);
  // These values differ from the defaults, so the record saved here can be told apart from the
  // default record in the comparisons below.
  ChartProperties.SeriesType = 6;
  ChartProperties.Legend.Alignment = 3;
  ChartProperties.Titles[0].Text = Gbk("自己的标题");
  SeriesProperties.Bar.MultiBar = 3;
  ASSERT_TRUE(SaveConfiguration(path.toStdString()));
  const QByteArray whole = FileBytes(path);
  TChartProperties defaults;
  SetDefaultChartProperties(defaults, 0);
  const std::vector<uint8_t> saved = ChartRecordBytes(ChartProperties);

  QByteArray foreign("\x89PNG\r\n\x1a\n");
  foreign.append(QByteArray(200, '\x55'));
  // The cases are a file missing its last three bytes, one cut to three quarters, one of just 40
  // bytes, a foreign file and an empty one.
  const QByteArray damaged[] = {whole.left(whole.size() - 3), whole.left(whole.size() * 3 / 4), whole.left(40), foreign,
                                QByteArray()};
  for (const QByteArray& bytes : damaged) {
    WriteBytes(path, bytes);
    // The globals still hold the result of the previous round. Without this reset an earlier load
    // could pass for the outcome of this one.
    SetDefaultChartProperties(ChartProperties, 0);  // as the program starts
    TMessageRecorder boxes;
    EXPECT_FALSE(LoadConfiguration(path.toStdString())) << bytes.size();
    if (bytes == foreign) {
      ASSERT_EQ(boxes.Boxes.size(), 1u) << bytes.size();
      EXPECT_EQ(boxes.Boxes[0].Text, Gbk("参数文件") + path.toStdString() + Gbk("不是由本系统保存的，所以不能读人本系统。"));
    }
    const std::vector<uint8_t> now = ChartRecordBytes(ChartProperties);
    // The record has to equal one of two whole states. A mixture, such as the saved title with a
    // default legend, would match neither.
    EXPECT_TRUE(now == ChartRecordBytes(defaults) || now == saved) << bytes.size();
    EXPECT_EQ(FileBytes(path), bytes);
    TStatisticsChart view(nullptr);
    view.ApplyChartProperties(ChartProperties);
    // ApplyChartProperties resets parts it refuses, so an unchanged record shows that loading left
    // nothing for it to correct.
    EXPECT_EQ(ChartRecordBytes(ChartProperties), now);
  }
  // Cut inside the chart's block: the defaults, none of the file's own values.
  for (qsizetype cut = whole.size() - 1; cut > 0; cut -= 97) {
    WriteBytes(path, whole.left(cut));
    SetDefaultChartProperties(ChartProperties, 0);
    TMessageRecorder boxes;
    LoadConfiguration(path.toStdString());
    // The title serves as the marker. If it came from the file, the rest of the record must have
    // come too; otherwise the record must equal the defaults. The result of the load is not
    // checked, since only the record matters here.
    const bool ownTitle = ChartProperties.Titles[0].Text == Gbk("自己的标题");
    EXPECT_EQ(ChartRecordBytes(ChartProperties), ownTitle ? saved : ChartRecordBytes(defaults)) << cut;
  }
}

}  // namespace
