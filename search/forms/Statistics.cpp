/*
 * Runs the keyword statistics window: it counts the keywords of a list per segment and shows the
 * result as a chart or an HTML table. ShowKeywordStatistics sets the order of calls: colours,
 * chart settings, item kind, first count, modal loop; SetItemKind must precede a count because it
 * creates the statistics object. The commands change the global SystemParam or ChartProperties,
 * let CheckCurrent bring the menus in line, and then either count again through RunCount or just
 * redraw. The window works directly on the caller's keyword list, from which DrawStatistics, Page
 * and TitleContext read the results.
 */
#include "search/forms/Statistics.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/TiffWriter.h"
#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureTables.h"
#include "foundation/SummaryItems.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"
#include "render/OutputFiles.h"
#include "render/forms/PrintDialog.h"
#include "render/forms/PrintPrinter.h"
#include "search/EnhancedMetafile.h"
#include "search/forms/ChartProp.h"
#include "search/forms/RelatedWords.h"
#include "search/forms/StatAera.h"
#include "search/forms/StatCounting.h"
#include "search/forms/StatWords.h"
#include "search/forms/StatisticsChart.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::FormText;
using platform::Gbk;
using platform::ToQString;

// Read in the constructor of a window, so a program has to install its factory before the window
// is made; a later change does not reach an open one.
TStatisticsTableViewFactory StatisticsTableViewFactory;

namespace {

constexpr int kEditionDownload = 7;  // 下载
constexpr int kEditionPrint = 8;     // 打印
// The modal result of both exit commands and of reject, so a caller sees the same number however
// the window was closed.
constexpr int kResultExit = 2;

// The page in a rich-text view, for a program without the browser.
class TPlainTableView : public TStatisticsTableView {
 public:
  // The parent widget owns the browser; this object keeps a plain pointer to it. Links are not
  // followed, so a click cannot replace the table with another page.
  explicit TPlainTableView(QWidget* parent) : browser_(new QTextBrowser(parent)) {
    browser_->setOpenLinks(false);
  }
  QWidget* Widget() override { return browser_; }
  // Hands the file's contents over as text instead of giving the browser its name, so a second
  // call shows what was written since. A file that cannot be opened leaves the previous page
  // standing.
  void ShowFile(const std::string& fileName) override {
    std::string page;
    if (ReadTextFile(fileName, page)) browser_->setHtml(ToQString(page));
  }

 private:
  static bool ReadTextFile(const std::string& fileName, std::string& text) {
    QFile file(QString::fromStdString(platform::GbkPathToLocal(fileName)));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    text.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
  }
  QTextBrowser* browser_;
};

// One menu command. Name becomes the object name. Caption starts with "&" and one key character
// standing before the text proper, which WithoutAccelerator relies on.
struct TCommand {
  const char* Name;
  const char* Caption;
  QKeySequence Keys;
};

const TCommand kSeriesTypeCommands[] = {
    {"miTable", "&1数值表格", Qt::ALT | Qt::Key_1},        {"miLines", "&2带数值点的连线", Qt::ALT | Qt::Key_2},
    {"miBars", "&3纵向的柱状图", Qt::ALT | Qt::Key_3},      {"miHorizBars", "&4横向的柱状图", Qt::ALT | Qt::Key_4},
    {"miAreas", "&5用颜色区分的区域", Qt::ALT | Qt::Key_5}, {"miPoints", "&6离散分布的数值点", Qt::ALT | Qt::Key_6},
    {"miPies", "&7饼状图", Qt::ALT | Qt::Key_7},            {"miFaseLines", "&8简单的数值连线", Qt::ALT | Qt::Key_8},
};
// Here the position is the value kept in SystemParam.StatSegment and the index given to
// SegmentClick; the names in kSegmentNames follow the same order.
const TCommand kSegmentCommands[] = {
    {"miYear", "&Y年度", Qt::ALT | Qt::Key_Y}, {"miMonth", "&M月份", Qt::ALT | Qt::Key_M},
    {"miDay", "&D日期", Qt::ALT | Qt::Key_D},  {"miPage", "&P版面", Qt::ALT | Qt::Key_P},
    {"miArea", "&A区间", Qt::ALT | Qt::Key_A},
};
// The position is the value of SystemParam.StatDataUnit, and the hints in SetItemKind are listed
// in the same order. Alt+A already belongs to miArea, so the first unit answers to Alt+U although
// its caption shows A.
const TCommand kUnitCommands[] = {
    {"miArticleCount", "&A数量", Qt::ALT | Qt::Key_U}, {"miMatchTimes", "&N次数", Qt::ALT | Qt::Key_N},
    {"miArticleChars", "&F字数", Qt::ALT | Qt::Key_F}, {"miFormatArea", "&R面积", Qt::ALT | Qt::Key_R},
};
// Starting values for segmentNames_. SetItemKind replaces the page entry by the caption that the
// item kind has for it.
const char* const kSegmentNames[] = {"年度", "月份", "日期", "版号", "区间"};

// A caption without its accelerator ("&Y年度" gives 年度).
std::string WithoutAccelerator(const QString& caption) {
  // Drops two characters, the sign and the key letter. A caption whose key letter belongs to the
  // word itself would lose that letter, so new captions must follow the pattern of the tables
  // above.
  return platform::FromQString(caption.size() >= 2 && caption[0] == '&' ? caption.mid(2) : caption);
}

// Encodes the picture in memory first, so that a null image or a failed encoding returns false
// before the target file is touched.
bool SaveImage(const QImage& image, const char* format, const std::string& fileName) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, format)) return false;
  return WriteFileIfChanged(fileName, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// A request whose keywords all come without a colour (the search result's conditions give none)
// gets distinct ones, so that its series can be told apart.
void GiveKeywordsColours(TItemKeyWordList& keywords) {
  // The numbers are blue-green-red, as the chart reads them: 0x3050D0 has red D0, green 50 and
  // blue 30. There are eight, so a ninth keyword starts again with the first.
  static const int32_t kColours[] = {0x3050D0, 0xC07020, 0x30A040, 0x2090E0, 0x9040A0, 0xA0A000, 0x6060F0, 0x808080};
  // 0 counts as no colour. One coloured keyword is enough to leave the whole list as it is,
  // including words whose colour is 0.
  for (const TItemKeyWords& group : keywords.Groups)
    for (const TWordInfo& word : group.Words)
      if (word.Colour != 0) return;
  size_t next = 0;
  for (TItemKeyWords& group : keywords.Groups)
    for (TWordInfo& word : group.Words) word.Colour = kColours[next++ % std::size(kColours)];
}

}  // namespace

// The list is held by reference and must outlive the window. CreateCommands has to run before the
// layout is filled, because the layout takes over the menu bar and tool bar made there.
TfrmStatistics::TfrmStatistics(QWidget* owner, TItemKeyWordList& keywords)
    : QDialog(owner, Qt::Window), keywords_(keywords) {
  setObjectName("frmStatistics");
  for (int s = 0; s < SegmentationCount; ++s) segmentNames_[size_t(s)] = Gbk(kSegmentNames[s]);
  CreateCommands();

  // Chart and table view lie on top of each other in this stack; DrawStatistics brings the one to
  // the front that suits the series type.
  pnlClient = Named(new QStackedWidget(this), "pnlClient");
  chChart = new TStatisticsChart(pnlClient);
  tableView_ = StatisticsTableViewFactory ? StatisticsTableViewFactory(pnlClient)
                                          : std::make_unique<TPlainTableView>(pnlClient);
  wbBrowser = tableView_->Widget();
  wbBrowser->setObjectName("wbBrowser");
  pnlClient->addWidget(chChart);
  pnlClient->addWidget(wbBrowser);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(mmMenu);
  layout->addWidget(tbTools);
  layout->addWidget(pnlClient, 1);
  resize(1000, 700);
  ApplySkin(this);
}

TfrmStatistics::~TfrmStatistics() = default;

QToolButton* TfrmStatistics::AddButton(const char* name, const char* caption, const char* hint) {
  auto* button = Named(new QToolButton(tbTools), name);
  button->setText(FormText(caption));
  button->setToolTip(FormText(hint));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbTools->addWidget(button);
  return button;
}

// Builds the menus first, then the tool buttons, whose popup menus reuse the same actions.
// CheckCurrent comes last because it touches the related-word actions and the three groups of
// checkable ones.
void TfrmStatistics::CreateCommands() {
  mmMenu = Named(new QMenuBar(this), "mmMenu");
  tbTools = Named(new QToolBar(this), "tbTools");
  const auto action = [this](QMenu* menu, const char* name, const char* caption, const QKeySequence& keys) {
    auto* item = Named(menu->addAction(FormText(caption)), name);
    item->setShortcut(keys);
    addAction(item);  // short cuts work while the menu is closed
    return item;
  };

  QMenu* fileMenu = Named(mmMenu->addMenu(FormText("文件")), "miFile");
  miSave = action(fileMenu, "miSave", "&S保存", QKeySequence(Qt::CTRL | Qt::Key_S));
  miPrint = action(fileMenu, "miPrint", "&P打印", QKeySequence(Qt::Key_F6));
  fileMenu->addSeparator();
  miExit = action(fileMenu, "miExit", "&X退出", QKeySequence(Qt::ALT | Qt::Key_X));

  QMenu* chartMenu = Named(mmMenu->addMenu(FormText("图表")), "miChart");
  miParams = action(chartMenu, "miParams", "&C参数", QKeySequence(Qt::Key_F4));
  chartMenu->addSeparator();
  // An action group is exclusive by default, so checking one item unchecks the others.
  // CheckedCaption depends on there being at most one checked item.
  seriesGroup_ = new QActionGroup(this);
  for (int t = 0; t < 8; ++t) {
    const TCommand& c = kSeriesTypeCommands[t];
    miSeriesTypes[size_t(t)] = action(chartMenu, c.Name, c.Caption, c.Keys);
    miSeriesTypes[size_t(t)]->setCheckable(true);
    miSeriesTypes[size_t(t)]->setData(t);
    seriesGroup_->addAction(miSeriesTypes[size_t(t)]);
    // The index is captured by value, since the loop variable is gone when the item is clicked.
    // The signal is triggered rather than toggled, so that setChecked in CheckCurrent does not
    // start the handler again.
    connect(miSeriesTypes[size_t(t)], &QAction::triggered, this, [this, t] { SeriesTypeClick(t); });
  }

  QMenu* dataMenu = Named(mmMenu->addMenu(FormText("数据")), "miData");
  miKeyWords = action(dataMenu, "miKeyWords", "&W词组", QKeySequence(Qt::ALT | Qt::Key_W));
  dataMenu->addSeparator();
  segmentGroup_ = new QActionGroup(this);
  for (int s = 0; s < SegmentationCount; ++s) {
    const TCommand& c = kSegmentCommands[s];
    miSegments[size_t(s)] = action(dataMenu, c.Name, c.Caption, c.Keys);
    miSegments[size_t(s)]->setCheckable(true);
    miSegments[size_t(s)]->setData(s);
    segmentGroup_->addAction(miSegments[size_t(s)]);
    connect(miSegments[size_t(s)], &QAction::triggered, this, [this, s] { SegmentClick(s); });
  }
  dataMenu->addSeparator();
  unitGroup_ = new QActionGroup(this);
  for (int u = 0; u < 4; ++u) {
    const TCommand& c = kUnitCommands[u];
    miUnits[size_t(u)] = action(dataMenu, c.Name, c.Caption, c.Keys);
    miUnits[size_t(u)]->setCheckable(true);
    miUnits[size_t(u)]->setData(u);
    unitGroup_->addAction(miUnits[size_t(u)]);
    connect(miUnits[size_t(u)], &QAction::triggered, this, [this, u] { UnitClick(u); });
  }
  miUnits[1]->setToolTip(FormText("统计关键词的匹配次数"));
  dataMenu->addSeparator();
  QMenu* relatedMenu = Named(dataMenu->addMenu(FormText("关联词组")), "miRelated");
  miUseRelated = action(relatedMenu, "miUseRelated", "&U使用", QKeySequence(Qt::ALT | Qt::Key_S));
  miUseRelated->setCheckable(true);
  miEditRelated = action(relatedMenu, "miEditRelated", "&E编辑", QKeySequence(Qt::ALT | Qt::Key_E));

  miHelp = Named(mmMenu->addMenu(FormText("&H帮助")), "miHelp");
  miHelpTopic = action(miHelp, "miHelpTopic", "&T主题", QKeySequence(Qt::Key_F1));

  btnParams = AddButton("btnParams", "参数", "设置统计图表的参数");
  btnSave = AddButton("btnSave", "保存", "将统计结果保存到文件");
  btnPrint = AddButton("btnPrint", "打印", "打印统计结果");
  tbTools->addSeparator();
  btnKeyWords = AddButton("btnKeyWords", "词组", "选择统计的关键词");
  // With this popup mode the arrow opens the menu, while a click on the button's face goes to
  // ChevronClick and steps to the next item.
  const auto chevron = [this](const char* name, const char* caption, const char* hint, QMenu* menu) {
    QToolButton* button = AddButton(name, caption, hint);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    return button;
  };
  // Puts the existing actions into a second menu instead of copying them, so check marks, enabling
  // and handlers are shared with the main menu.
  const auto popup = [this](const char* name, const auto& actions) {
    auto* menu = Named(new QMenu(this), name);
    for (QAction* item : actions) menu->addAction(item);
    return menu;
  };
  btnSegment = chevron("btnSegment", "时段", "统计的时段", popup("pmSegments", miSegments));
  btnDataUnit = chevron("btnDataUnit", "单位", "统计的单位", popup("pmUnits", miUnits));
  btnSeriesType = chevron("btnSeriesType", "图线", "统计图的类型", popup("pmSeriesTypes", miSeriesTypes));
  btnRelated = AddButton("btnRelated", "关联", "关联词组");
  btnRelated->setMenu(popup("pmRelated", std::array<QAction*, 2>{miUseRelated, miEditRelated}));
  btnRelated->setPopupMode(QToolButton::InstantPopup);
  tbTools->addSeparator();
  btnHelp = AddButton("btnHelp", "帮助", "关于词组统计的帮助信息");
  btnExit = AddButton("btnExit", "退出", "关闭统计窗口");

  connect(miParams, &QAction::triggered, this, [this] { ParamsClick(); });
  connect(btnParams, &QToolButton::clicked, this, [this] { ParamsClick(); });
  connect(miSave, &QAction::triggered, this, [this] { SaveClick(); });
  connect(btnSave, &QToolButton::clicked, this, [this] { SaveClick(); });
  connect(miPrint, &QAction::triggered, this, [this] { PrintClick(); });
  connect(btnPrint, &QToolButton::clicked, this, [this] { PrintClick(); });
  connect(miExit, &QAction::triggered, this, [this] { done(kResultExit); });
  connect(btnExit, &QToolButton::clicked, this, [this] { done(kResultExit); });
  connect(btnKeyWords, &QToolButton::clicked, this, [this] { KeyWordsClick(); });
  connect(btnSegment, &QToolButton::clicked, this, [this] { ChevronClick(btnSegment); });
  connect(btnDataUnit, &QToolButton::clicked, this, [this] { ChevronClick(btnDataUnit); });
  connect(btnSeriesType, &QToolButton::clicked, this, [this] { ChevronClick(btnSeriesType); });
  connect(miUseRelated, &QAction::triggered, this, [this] { UseRelatedClick(); });
  connect(miEditRelated, &QAction::triggered, this, [this] { EditRelatedClick(); });
  const auto help = [] { ShowHelpTopic(THelpTopic::WordStatistics); };
  connect(miHelpTopic, &QAction::triggered, this, help);
  connect(btnHelp, &QToolButton::clicked, this, help);

  // What FormCreate sets: help, the edition's save and print, related words, the checks.
  btnHelp->setEnabled(HelpUsable());
  miHelpTopic->setEnabled(HelpUsable());
  const bool saving = EditionFeatures.Contains(kEditionDownload);
  const bool printing = EditionFeatures.Contains(kEditionPrint);
  miSave->setVisible(saving);
  btnSave->setVisible(saving);
  miPrint->setVisible(printing);
  btnPrint->setVisible(printing);
  CheckCurrent();
}

// Brings the menus in line with the stored settings. A clicked checkable item has already changed
// its mark by itself, so handlers that give up must call this too, or the menu would show a choice
// that was not made.
void TfrmStatistics::CheckCurrent() {
  const bool related = SystemParam.UseRelatedWords != 0;
  miUseRelated->setChecked(related);
  miEditRelated->setEnabled(related);
  // Series types 8 to 10 can be drawn by DrawSeries but have no menu item; with one of them no
  // item of the group stays checked, and its title caption is empty.
  if (ChartProperties.SeriesType < miSeriesTypes.size()) miSeriesTypes[ChartProperties.SeriesType]->setChecked(true);
  else if (QAction* checked = seriesGroup_->checkedAction()) checked->setChecked(false);
  if (SystemParam.StatSegment < miSegments.size()) miSegments[SystemParam.StatSegment]->setChecked(true);
  if (SystemParam.StatDataUnit < miUnits.size()) miUnits[SystemParam.StatDataUnit]->setChecked(true);
}

// Takes over the kind for captions, hints and titles, and makes the statistics object. It has to
// be called before Recount, BuildSegments or Page, which use that object without testing it.
void TfrmStatistics::SetItemKind(TArticleState kind) {
  kind_ = kind;
  const std::string& name = ItemKindTable[kind].Name;
  setWindowTitle(ToQString(name + Gbk("检索关键词频率统计图表")));
  segmentNames_[ssPage] = SummaryItemTable[gyBanHao].Captions[kind];
  const std::string hints[] = {Gbk("统计包含关键词的") + name + Gbk("数量"), Gbk("统计关键词的匹配次数"),
                               Gbk("统计包含关键词的") + name + Gbk("的字数"),
                               Gbk("统计包含关键词的") + name + Gbk("所占版位面积")};
  for (size_t u = 0; u < miUnits.size(); ++u) miUnits[u]->setToolTip(ToQString(hints[u]));
  ConvertComponentTexts(this, csSimplified);
  RestartStatistics();
}

// Takes a new snapshot and forgets the segment tables, so the next count builds them again.
// Pointers into the old object, such as the Segments of a TStatisticsPage, are invalid afterwards.
void TfrmStatistics::RestartStatistics() {
  statistics_ = std::make_unique<TKeywordStatistics>(TakeStatisticsSnapshot(kind_));
  built_ = false;
}

// Runs the count behind the progress window, building the segment tables as well when asked. The
// built_ flag is set after a completed build; a stopped build leaves it false, so the next count
// tries again.
bool TfrmStatistics::RunCount(bool build) {
  TfrmStatCounting progress(this);
  const TStatisticsRequest request = StatisticsRequestFromSettings(SystemParam.UseRelatedWords != 0);
  const bool completed = progress.Run(*statistics_, build, keywords_, request);
  if (build && completed) built_ = true;
  return completed;
}

// Builds the tables with an empty keyword list and without related words. A later Recount then
// finds built_ set and just counts.
bool TfrmStatistics::BuildSegments() {
  if (built_) return true;
  TfrmStatCounting progress(this);
  TItemKeyWordList none;
  const TStatisticsRequest request = StatisticsRequestFromSettings(false);
  built_ = progress.Run(*statistics_, true, none, request);
  return built_;
}

// Builds the segment tables on the first count after a restart and reuses them afterwards. The
// drawing follows whether or not the count ran to its end.
bool TfrmStatistics::Recount() {
  const bool completed = RunCount(!built_);
  DrawStatistics();
  return completed;
}

std::string TfrmStatistics::CheckedCaption(const QActionGroup* group) const {
  const QAction* checked = group->checkedAction();
  return checked ? WithoutAccelerator(checked->text()) : std::string();
}

// Gathers what the title templates can refer to. The context points at the window's keyword list
// instead of copying it, so it should be used at once and not stored.
TTitleContext TfrmStatistics::TitleContext() const {
  TTitleContext context;
  context.Kind = kind_;
  context.Keywords = &keywords_;
  context.Segmentation = SystemParam.StatSegment;
  context.Period = StatisticsRequestFromSettings(false).Period;
  context.SegmentationCaption = CheckedCaption(segmentGroup_);
  context.UnitCaption = CheckedCaption(unitGroup_);
  context.SeriesTypeCaption = CheckedCaption(seriesGroup_);
  context.ProductTitle = ProductTitle;
  // Dates and page numbers are formatted by the data server, as start date, start page, 到, end
  // date, end page. Without a server the period text stays empty.
  if (const TDataServer* server = CurrentDataServer()) {
    const TStatisticsPeriod& p = context.Period;
    context.PeriodText = server->FormatDate(PackDate(p.StartYear, p.StartMonth, p.StartDay)) +
                         server->NumberToKey(SystemParam.StatStartPage) + Gbk("到") +
                         server->FormatDate(PackDate(p.EndYear, p.EndMonth, p.EndDay)) +
                         server->NumberToKey(SystemParam.StatLastPage);
  }
  return context;
}

// The settings fill the page first and the lines below then set the parts that depend on this
// window. Keywords and Segments are pointers into the window, so the page must not outlive it or a
// restart of the statistics.
TStatisticsPage TfrmStatistics::Page() const {
  TStatisticsPage page;
  FillPageFromSettings(page);
  page.Kind = kind_;
  page.Keywords = &keywords_;
  // A stored segmentation outside the range falls back to 0, which keeps both the Segments call
  // and the segmentNames_ index within bounds.
  const uint8_t segmentation = SystemParam.StatSegment < SegmentationCount ? SystemParam.StatSegment : 0;
  page.Segments = &statistics_->Segments(segmentation);
  page.SegmentName = segmentNames_[segmentation];
  const TTitleContext context = TitleContext();
  page.Title.Lines = TextLines(ExpandTitleTemplate(ChartProperties.Titles[0].Text, context));
  page.Footer.Lines = TextLines(ExpandTitleTemplate(ChartProperties.Titles[1].Text, context));
  return page;
}

void TfrmStatistics::ApplyChartProperties() { chChart->ApplyChartProperties(ChartProperties); }

// Sets the titles, then takes one of two ways: series type 0 writes the HTML table to a file and
// shows that file, the others turn the results into series for the chart. It does not count
// anything itself.
void TfrmStatistics::DrawStatistics() {
  const TTitleContext context = TitleContext();
  chChart->SetTitleTexts(ExpandTitleTemplate(ChartProperties.Titles[0].Text, context),
                         ExpandTitleTemplate(ChartProperties.Titles[1].Text, context));
  if (ChartProperties.SeriesType == 0) {
    // The name is appended directly, so WorkDir must end with a path separator.
    const std::string file = SystemParam.WorkDir + "STATISTICS.HTM";
    SaveTextLines(WriteHtmlTable(Page()), file);
    pnlClient->setCurrentWidget(wbBrowser);
    tableView_->ShowFile(file);
    return;
  }
  pnlClient->setCurrentWidget(chChart);
  const uint8_t segmentation = SystemParam.StatSegment < SegmentationCount ? SystemParam.StatSegment : 0;
  const TSegmentInformation& segments = statistics_->Segments(segmentation);
  // Results are fractions and become plain numbers just here: 3 over 4 is drawn as 0.75.
  const auto value = [](const TFraction& f) { return static_cast<double>(f.Numerator) / static_cast<double>(f.Denominator); };
  const auto caption = [this](const TItemKeyWords& group) { return SummaryItemTable[group.Item].Captions[kind_]; };
  std::vector<TChartSeriesData> data;
  // A custom period gives one segment, so a series per keyword would have a single point. The
  // keywords become the points instead: three words with 5, 2 and 9 make one series with three
  // labelled values.
  if (segmentation == ssPeriod && !keywords_.Groups.empty()) {
    // One series of one point per keyword.
    TChartSeriesData series;
    series.Title = Gbk("区间：") + (segments.Captions.empty() ? std::string() : segments.Captions.front().Caption);
    series.ColourEachPoint = true;
    bool first = true;
    for (const TItemKeyWords& group : keywords_.Groups)
      for (const TWordInfo& word : group.Words) {
        // The series as a whole takes the colour of the first keyword; its points are told apart
        // by ColourEachPoint.
        if (first) series.Colour = word.Colour;
        first = false;
        series.Labels.push_back(caption(group) + ":" + word.Word);
        series.Values.push_back(word.Result.Segments.empty() ? 0.0 : value(word.Result.Segments.front()));
      }
    data.push_back(std::move(series));
  } else {
    // Counts the keywords over all groups. With exactly one there is no second series to compare
    // with, so its points get different colours.
    int32_t total = 0;
    for (const TItemKeyWords& group : keywords_.Groups) total += static_cast<int32_t>(group.Words.size());
    for (const TItemKeyWords& group : keywords_.Groups)
      for (const TWordInfo& word : group.Words) {
        TChartSeriesData series;
        series.Title = caption(group) + ":" + word.Word;
        series.Colour = word.Colour;
        series.ColourEachPoint = total == 1;
        for (size_t s = 0; s < segments.Captions.size(); ++s) {
          series.Labels.push_back(segments.Captions[s].Caption);
          // A word with fewer results than there are segments gets 0 for the rest, which keeps
          // Labels and Values equally long; the pie drawing indexes both with the same counter.
          series.Values.push_back(s < word.Result.Segments.size() ? value(word.Result.Segments[s]) : 0.0);
        }
        data.push_back(std::move(series));
      }
  }
  // SeriesProperties is passed by reference, and DrawSeries resets parts it refuses in that global
  // record.
  chChart->DrawSeries(ChartProperties.SeriesType, SeriesProperties, data);
}

// Another series type shows the same counts, so a redraw is enough.
void TfrmStatistics::SeriesTypeClick(int type) {
  if (type == ChartProperties.SeriesType) return;
  ChartProperties.SeriesType = static_cast<uint8_t>(type);
  CheckCurrent();
  DrawStatistics();
}

// Choosing the period opens its dialog even if it is already the current segmentation, because its
// bounds may change. Result 1 then forces a recount, while 2 cancels even a real switch. For the
// other segmentations a click on the current one counts nothing.
void TfrmStatistics::SegmentClick(int segmentation) {
  bool goOn = segmentation != SystemParam.StatSegment;
  if (segmentation == ssPeriod) {
    const int result = SetStatArea();
    if (result == 2) goOn = false;
    if (result == 1) goOn = true;
  }
  if (!goOn) {
    CheckCurrent();
    return;
  }
  SystemParam.StatSegment = static_cast<uint8_t>(segmentation);
  CheckCurrent();
  Recount();
}

void TfrmStatistics::UnitClick(int unit) {
  if (unit == SystemParam.StatDataUnit) return;
  SystemParam.StatDataUnit = static_cast<uint8_t>(unit);
  CheckCurrent();
  Recount();
}

// Flips the stored setting, not the action's own check mark; CheckCurrent then sets the mark and
// enables or disables the edit command to match.
void TfrmStatistics::UseRelatedClick() {
  SystemParam.UseRelatedWords = SystemParam.UseRelatedWords ? 0 : 1;
  CheckCurrent();
  Recount();
}

void TfrmStatistics::EditRelatedClick() {
  if (::EditRelatedWords() != 1) return;
  // The counts read the related words from the snapshot the statistics were made with.
  RestartStatistics();
  Recount();
}

void TfrmStatistics::KeyWordsClick() {
  // The segment tables are built without keywords, so a changed list needs a new count but no new
  // snapshot and no rebuild.
  if (SelectStatWords(kind_, keywords_) == 1) Recount();
}

// The dialog may change the series type, hence the CheckCurrent at the end. The settings are
// applied before the drawing, since applying them also resets refused parts in ChartProperties.
void TfrmStatistics::ParamsClick() {
  if (EditChartProperties(ChartProperties) == 1) {
    ApplyChartProperties();
    DrawStatistics();
  }
  CheckCurrent();
}

void TfrmStatistics::ChevronClick(QToolButton* button) {
  const QList<QAction*> items = button->menu()->actions();
  if (items.isEmpty()) return;
  // The item count stands for "none checked" and leads to the first item. With five items, index 1
  // steps to 2, while 4 and the start value 5 both give 0.
  qsizetype checked = items.size();
  for (qsizetype i = 0; i < items.size(); ++i)
    if (items[i]->isChecked()) {
      checked = i;
      break;
    }
  const qsizetype next = checked + 1 < items.size() ? checked + 1 : 0;
  // Triggering the action runs its normal handler, so stepping onto the period opens its dialog
  // just as the menu does.
  items[next]->trigger();
}

bool TfrmStatistics::SaveAs(int formatCode, const std::string& fileName) {
  // The picture formats take the chart widget at its present size; the web page and the
  // typesetting table are made from Page() and do not need the chart.
  switch (formatCode) {
    case 1: return SaveImage(chChart->Picture(), "BMP", fileName);
    case 2: return SaveImage(chChart->Picture(), "JPG", fileName);
    case 3: {
      const QByteArray bytes = EnhancedMetafileBytes(chChart->Picture());
      return WriteFileIfChanged(fileName, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    }
    case 6: return SaveBitmapAsTiff(chChart->Picture(), fileName);
    case 7:
    case 9: return SaveTextLines(WriteHtmlTable(Page()), fileName);
    case 10: return SaveTextLines(WriteTypesetTable(Page()), fileName);
    default: return true;  // 扩展图元 has no output
  }
}

void TfrmStatistics::SaveClick() {
  // Bit n offers the file type with code n. For the table that is 7, 9 and 10, or 128 + 512 + 1024
  // = 1664; a chart adds the picture formats.
  uint32_t types = (1u << 7) | (1u << 9) | (1u << 10);
  if (ChartProperties.SeriesType != 0) types |= (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 6);
  std::string name;
  const TFileFormatInfo* row = SelectSaveFile(Gbk("将统计结果保存到文件"), types, name);
  if (!row || name.empty()) return;
  if (!SaveAs(row->Code, name)) ShowMessageBox(Gbk("无法保存文件：") + name, mtError, mbOK);
}

void TfrmStatistics::PrintClick() {
  if (!PrinterInstalled()) {
    ShowMessageBox(Gbk("您必须先安装打印机然后才能打印。"), mtInformation, mbOK);
    return;
  }
  if (ShowPrintDialog(nullptr, nullptr) != 1) return;
  QImage picture;
  // Both kinds of result end up as one image, so they share the same printing call below.
  if (ChartProperties.SeriesType != 0) {
    picture = chChart->Picture();
  } else {
    QTextDocument document;
    TTextStrList lines = WriteHtmlTable(Page());
    std::string html;
    for (const std::string& line : lines) html += line + "\n";
    document.setHtml(ToQString(html));
    // Sets the layout width to what the contents need, so that size() below gives an image that
    // fits the table closely.
    document.setTextWidth(document.idealWidth());
    picture = QImage(document.size().toSize(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels; without the fill they would show wherever the page
    // paints nothing.
    picture.fill(Qt::white);
    // The painter is destroyed at the end of this block, which finishes the painting before the
    // picture is handed to the printer.
    QPainter painter(&picture);
    document.drawContents(&painter);
  }
  const std::unique_ptr<TPrintTarget> target = PrinterTarget(ProgramPrinter());
  PrintBitmapTiled(*target, PrintArea, PrintDrawFactor, picture, platform::FromQString(windowTitle()), nullptr, 1.0);
}

void TfrmStatistics::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Without a window manager maximising does nothing: the screen's room is given as well.
  if (const QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
}

// Escape and the window's close button arrive here. The base class would end with 0; this gives
// them the result of the exit commands.
void TfrmStatistics::reject() { done(kResultExit); }

// Blocks until the window is closed. The caller's list is changed on the way: it may receive
// colours here, and the keyword dialog can replace its groups.
int ShowKeywordStatistics(TArticleState kind, TItemKeyWordList& keywords) {
  GiveKeywordsColours(keywords);
  TfrmStatistics form(QApplication::activeWindow(), keywords);
  form.ApplyChartProperties();
  form.SetItemKind(kind);
  form.Recount();
  return form.exec();
}
