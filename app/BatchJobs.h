#pragma once
// The workers of the list's batch jobs: sorting the rows by a column, printing the checked rows,
// saving them into one file (web page, plain text, or one of the two customer record formats) and
// summing the character counts of a node's items. Each runs on its own thread while the window
// waits in the progress dialog (app/Processing.h), and reaches that thread only through the
// synchronised progress report.
//
// A worker reads items through the reader of its own thread (SetCurrentGroup acts per thread), and
// takes the settings it needs when it is made; the rows it is given are its own for the run: the
// window neither paints nor reads them until the job has ended.

#include "app/ListView.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureTrees.h"
#include "foundation/TorvaThread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPrintTarget;

class TProcessThread : public TTORVAThread {
  Q_OBJECT

 public:
  using TProgressEvent = std::function<void(TProcessThread* sender, int32_t total, int32_t done)>;

  std::string Text;                // job title (print) or target file name (save), GBK
  TRowInfoList* Rows = nullptr;    // the list's rows; not owned
  TIndexTreeNode* Node = nullptr;  // the list's index node; not owned
  TProgressEvent OnProgress;       // runs on the user-interface thread
  int32_t Done = 0;

  // The note line and the dialog caption (without "……"), GBK.
  virtual std::string GetNote() const;
  virtual std::string GetCaption() const;
  // Number of items the job will process: the checked rows.
  virtual int32_t CountItems() const;
  virtual void SetItems(TRowInfoList* rows) { Rows = rows; }

  // The total, counted at its first use.
  int32_t GetTotal();
  // Reports (total, done) to OnProgress on the user-interface thread and waits for it.
  void DoProgress();
  // Whether a step should report: every step of a job under 100 items, else once per 1 %.
  bool ProgressDue();

 private:
  int32_t total_ = 0;
  bool counted_ = false;
};

// Three-way comparison results of the sort (the foundation's CompareIntegers/CompareStrings).
inline constexpr int kLess = 0;
inline constexpr int kEqual = 1;
inline constexpr int kGreater = 2;

// The decimal numbers of a text in order (ASCII and full-width digits), into numbers (emptied).
void NumberSequence(const std::string& text, std::vector<int64_t>& numbers);
// Element by element over the shorter length, then by length.
int CompareNumberSequences(const std::vector<int64_t>& a, const std::vector<int64_t>& b);
// Whether a summary item's column sorts by its numbers: types none, number and measure, and 日期;
// every other column sorts by its text, ordinal bytes.
bool SortsByNumbers(int item);

class TSortThread : public TProcessThread {
  Q_OBJECT

 public:
  using TLoadRowEvent = std::function<void(int row)>;

  int32_t Column = 0;
  uint8_t Ascending = 0;  // 1 ascending
  uint8_t SortItem = 0;   // the column's summary item
  // Fills an unloaded row's cells; runs on the worker thread and touches no control.
  TLoadRowEvent OnLoadRow;
  std::string FieldName;

  std::string GetNote() const override;
  std::string GetCaption() const override;
  // Also names the field in the note: the sort item's caption for the rows' kind.
  void SetItems(TRowInfoList* rows) override;

 protected:
  void Execute() override;

 private:
  void QuickSort(int lo, int hi);
  int Compare(int a, int b);
  void CheckRow(int row);
  void RowNumbers(const TRowInformation& row, std::vector<int64_t>& numbers) const;
  bool numbers_ = false;
  std::vector<int64_t> left_, right_;  // reused by every comparison
};

// A job that loads whole items: summary values and, when asked, their content.
class TContentThread : public TProcessThread {
  Q_OBJECT

 public:
  TContentThread();
  ~TContentThread() override;

  uint8_t WithContent = 0;  // 1: pictures, tables and page images as their own section item
  TGaiYaoSections Values;
  TContentSections Sections;

 protected:
  // Makes the row's group current and loads its item into Values and Sections; false when the
  // group cannot be made current or the item does not load.
  bool LoadRowItem(const TRowInformation& row);
  void ClearSections();
  bool batchContent_;  // TSystemParam.BatchContent when the job was made
};

class TPrintThread : public TContentThread {
  Q_OBJECT

 public:
  // The target is the caller's and outlives the job.
  explicit TPrintThread(TPrintTarget& target) : target_(target) {}
  std::string GetNote() const override;
  std::string GetCaption() const override;

 protected:
  void Execute() override;

 private:
  TPrintTarget& target_;
};

// File-type codes of the save: web page, plain text, the 松岭月刊 and the 栖霞文苑 record.
inline constexpr int kSaveHtml = 7;
inline constexpr int kSaveText = 11;
inline constexpr int kSaveRecord = 24;
inline constexpr int kSaveRecordExtended = 25;
// The file-type bits a save offers: web page and text, and each record format whose edition switch
// (岭月, 霞苑) is on.
uint32_t ItemSaveTypes();

class TCopyThread : public TContentThread {
  Q_OBJECT

 public:
  int32_t FileType = kSaveText;
  std::string GetNote() const override;
  std::string GetCaption() const override;

 protected:
  void Execute() override;
};

class TSizeThread : public TProcessThread {
  Q_OBJECT

 public:
  TArticleState Kind = asArticle;
  int32_t* TotalOut = nullptr;  // the caller's total and count
  int32_t* CountOut = nullptr;
  const TItemIndexList* Items = nullptr;
  std::string GetNote() const override;
  std::string GetCaption() const override;
  int32_t CountItems() const override;

 protected:
  void Execute() override;
};
