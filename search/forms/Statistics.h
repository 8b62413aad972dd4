#pragma once
// The keyword statistics window: the counts of the keyword groups by year, month, day, page or a
// custom period, as a chart or as a table, with the commands that switch segmentation, unit,
// series type and related words, edit the keywords and the chart settings, save, print and close.
//
// Counting runs on a worker behind a progress window that can be stopped; a stopped count leaves
// the counts as they were. The table is a web page the window writes into the work folder and
// shows in a table view: the program installs a browser view with scripts off; without it the
// window shows the page in a plain rich-text view.

#include "search/Statistics.h"
#include "search/StatisticsOutput.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QStackedWidget;
class QToolBar;
class QToolButton;
class TStatisticsChart;

// The view that shows the table page.
class TStatisticsTableView {
 public:
  virtual ~TStatisticsTableView() = default;
  virtual QWidget* Widget() = 0;
  // Shows the page file (GBK path), read afresh, never from a cache.
  virtual void ShowFile(const std::string& fileName) = 0;
};
using TStatisticsTableViewFactory = std::function<std::unique_ptr<TStatisticsTableView>(QWidget* parent)>;
// Installed by the program; empty: the plain rich-text view.
extern TStatisticsTableViewFactory StatisticsTableViewFactory;

class TfrmStatistics : public QDialog {
  Q_OBJECT

 public:
  TfrmStatistics(QWidget* owner, TItemKeyWordList& keywords);
  ~TfrmStatistics() override;

  QMenuBar* mmMenu;
  QToolBar* tbTools;
  QStackedWidget* pnlClient;
  TStatisticsChart* chChart;
  QWidget* wbBrowser;

  QAction *miParams, *miSave, *miPrint, *miExit, *miKeyWords;
  std::array<QAction*, 8> miSeriesTypes{};  // miTable ... miFaseLines, Tag = series type
  std::array<QAction*, 5> miSegments{};     // miYear ... miArea
  std::array<QAction*, 4> miUnits{};        // miArticleCount ... miFormatArea
  QAction *miUseRelated, *miEditRelated, *miHelpTopic;
  QMenu* miHelp;
  QToolButton *btnParams, *btnSave, *btnPrint, *btnKeyWords, *btnSegment, *btnDataUnit, *btnSeriesType,
      *btnRelated, *btnHelp, *btnExit;

  void SetItemKind(TArticleState kind);
  // Builds the segment tables behind the progress window; false when stopped.
  bool BuildSegments();
  // Counts behind the progress window, then draws; false when stopped (the counts as before).
  bool Recount();
  void DrawStatistics();
  // Applies the chart settings (each refused part reset to its defaults).
  void ApplyChartProperties();

  void SeriesTypeClick(int type);
  void SegmentClick(int segmentation);
  void UnitClick(int unit);
  void UseRelatedClick();
  void EditRelatedClick();
  void KeyWordsClick();
  void ParamsClick();
  // Steps to the item after the first checked one of a button's menu, wrapping round.
  void ChevronClick(QToolButton* button);
  // Writes the result as the file type's format: 1 bmp, 2 jpg, 3 wmf (drawn as SVG), 6 tif,
  // 7 and 9 the web page, 10 the typesetting table. False when it could not be written.
  bool SaveAs(int formatCode, const std::string& fileName);
  void SaveClick();
  void PrintClick();

  // What the tables and titles are made of now.
  TStatisticsPage Page() const;
  TTitleContext TitleContext() const;
  const TKeywordStatistics& Statistics() const { return *statistics_; }
  TStatisticsTableView* TableView() const { return tableView_.get(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void CreateCommands();
  QToolButton* AddButton(const char* name, const char* caption, const char* hint);
  void CheckCurrent();
  void RestartStatistics();
  bool RunCount(bool build);
  std::string SegmentName(int segmentation) const;
  std::string CheckedCaption(const QActionGroup* group) const;

  TArticleState kind_ = asArticle;
  TItemKeyWordList& keywords_;
  std::unique_ptr<TKeywordStatistics> statistics_;
  std::unique_ptr<TStatisticsTableView> tableView_;
  std::array<std::string, SegmentationCount> segmentNames_;
  QActionGroup *seriesGroup_, *segmentGroup_, *unitGroup_;
  bool built_ = false;
};

// The statistics window for kind over keywords (whose counts stay in them); its modal result.
int ShowKeywordStatistics(TArticleState kind, TItemKeyWordList& keywords);
