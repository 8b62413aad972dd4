#pragma once
// The progress window of a keyword count: it runs the building of the segment tables and the count
// on a worker, follows their progress, and lets the user stop them (after asking); it cannot be
// closed while the worker runs.

#include "foundation/forms/JobDialog.h"
#include "search/Statistics.h"

class QProgressBar;
class QPushButton;

class TfrmStatCounting : public TWorkerDialog {
  Q_OBJECT

 public:
  explicit TfrmStatCounting(QWidget* owner);

  QProgressBar* pbProgress;
  QPushButton* btnStopCount;

  // With build, the segment tables are built first. The keywords are counted on a copy that
  // replaces them only when the count was not stopped. True when the work ran to its end.
  bool Run(TKeywordStatistics& statistics, bool build, TItemKeyWordList& keywords,
           const TStatisticsRequest& request);
  void btnStopCountClick();

 protected:
  std::string BreakQuestion() const override;
  std::string BusyCloseText() const override;
  void showEvent(QShowEvent* event) override;
};
