#pragma once
// Building the catalogue (Catalogue.h) from every installed group in use: at start-up, after the
// data-group manager changed the list, and when other groups are switched on. The build runs on a
// worker behind a small borderless picture window; a catalogue of two or more groups is kept in the
// cache file (CatalogueCache.h) and read from it while the same groups are in use.

#include "foundation/TorvaThread.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>

class QLabel;
class QTimer;

// What a build needs of the start-up configuration.
struct TInitDataOptions {
  std::string CacheFileName;  // "TORVA.DAT" in the program folder
  int DateTreeItem = 3;       // the summary-item row of the main window's date tree
  int ColumnTreeItem = 0;     // the row of its column tree; none outside 1..37
};

// The options as the start-up configured the program (StartupConfig.h).
TInitDataOptions StartupInitDataOptions();

// Empties the catalogue (the user's own topics aside), the reading history and the catalogue's
// glyphs and prefix marks, then fills them again: from the cache when it fits the groups in use,
// else by merging every installed group that is available, can be made current and is in use, in
// list order; a cache that fails part of the way is dropped and the groups merged instead. Every
// available group gets its first and last date; every group in use its record counts, its prefix
// marks joined into the catalogue's, its id in InstalledGroups.ActiveIds and its month and day
// levels in EditionFeatures. Then the value-list rows of the date and column trees become trees,
// empty list-row settings get every available row, and a merged catalogue is ordered (descending
// years) and, for two or more groups, written to the cache. Switches the calling thread's current
// group.
void BuildCatalogue(const TInitDataOptions& options);

// The worker of a build.
class TInitDataThread : public TTORVAThread {
  Q_OBJECT

 public:
  explicit TInitDataThread(TInitDataOptions options);
  const TInitDataOptions Options;

 protected:
  void Execute() override;
};

// Where the window of a build goes on a screen: hint 0 puts its left edge at the screen's right
// edge (out of sight); 1 to 9 number a 3 x 3 grid row by row (top, centre, bottom; left, centre,
// right); any other hint keeps the current position.
QPoint InitDataFormPosition(int hint, const QRect& screen, const QSize& form, const QPoint& current);

// The window shown while a build runs. Its worker is started when the window shows; when it ends
// the window closes. It cannot be closed before.
class TfrmInitData : public QDialog {
  Q_OBJECT

 public:
  TfrmInitData(QWidget* owner, int hintPosition);

  QLabel* imgInitSysData;
  QTimer* tmCloseWindow;
  // The running worker; none once it has ended.
  TTORVAThread* Tag = nullptr;

  // The worker's completion hook (on the user-interface thread).
  void ThreadTerminated(TTORVAThread* sender);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void tmCloseWindowTimer();

  int hintPosition_;
};

// Builds the catalogue on a worker behind TfrmInitData, placed by hintPosition, and returns the
// window's modal result.
int RunInitData(const TInitDataOptions& options, int hintPosition);
// The same with the start-up's options and StartupHintPosition.
int RunInitData();
