#pragma once
// The progress window of a search, and StartSearch, which runs a search behind it. The window
// starts the worker when it shows, follows its progress, lets the user stop it (after asking) and
// cannot be closed while the worker runs; when the worker ends, the caller's done callback gets
// it, and the window closes.

#include "foundation/forms/JobDialog.h"
#include "search/Searching.h"

#include <functional>
#include <memory>

class QProgressBar;
class QPushButton;
class QTimer;

// Receives the finished worker on the user-interface thread, before the window closes: reads its
// Status, Search() and ResultNode() and takes what it keeps (TakeResultNode, TakeSearch); what it
// leaves goes with the worker.
using TSearchDone = std::function<void(TSearchThread* thread)>;

class TfrmSearching : public TWorkerDialog {
  Q_OBJECT

 public:
  explicit TfrmSearching(QWidget* owner);

  QProgressBar* pbProgress;
  QPushButton* btnStopSearch;
  QTimer* tmCloseWindow;
  TSearchDone OnSearchDone;

  // Creates the worker for the search within scope (or none), shows the window modally until the
  // worker has ended and done has run, and returns the window's modal result.
  int Run(std::unique_ptr<TSearchList> search, TIndexTreeNode* scope, TSearchDone done);

  void ShowProgress(TSearchThread* sender, int32_t maximum, int32_t position);
  // The worker's completion hook.
  void SearchDone(TTORVAThread* sender);
  void btnStopSearchClick();

 protected:
  std::string BreakQuestion() const override;
  std::string BusyCloseText() const override;
  void showEvent(QShowEvent* event) override;

 private:
  void tmCloseWindowTimer();
};

// Runs search (within scope, the earlier result's node, or none) over the installed data groups
// behind the progress window; returns when the window has closed. done gets the worker.
void StartSearch(std::unique_ptr<TSearchList> search, TIndexTreeNode* scope, TSearchDone done);
