#pragma once
// Installing a data group by copying its files into a target folder, or by converting the data of
// an older edition into a new group there: the job of the add-data dialog's worker.
//
// A copy grows in a scratch folder inside the target and takes the place of whatever group lies
// there only when every file arrived, so a stop or a file that could not be copied leaves the
// target as it was. A conversion writes into the target itself and, also after a stop, finishes
// the list file and each kind so that the folder stays readable; the dialog then registers
// nothing. A conversion from a slow drive may first copy the whole source into a scratch folder
// inside the target, which is removed afterwards. Scratch folders that a killed job left (their
// names carry the process id, platform::ScratchName) go at the next job into the same target.
// The source is only ever read.

#include "dataaccess/DataServer.h"
#include "foundation/TorvaThread.h"
#include "production/ConvertBase.h"
#include "production/DataMaker.h"
#include "production/GroupProperties.h"
#include "production/PrevEdition.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// "可移动", "网络" or "光盘" for a folder on a removable, network or optical drive, whose reading
// is slow; empty for any other (GBK).
std::string SlowDriveWord(const std::string& folder);

// Shows progress about a hundred times: every advance while the maximum is below 200, otherwise
// each time the position reaches or passes the next multiple of the step (a hundredth of the
// maximum).
class TCopyProgress {
 public:
  void Reset(int64_t maximum, int64_t position = 0);
  // True when the new position is to be shown.
  bool Advance(int64_t delta);
  int64_t Maximum() const { return maximum_; }
  int64_t Position() const { return position_; }

 private:
  int64_t maximum_ = 0, position_ = 0, step_ = 0;
};

// Where a job reports to; every hook may be empty.
struct TCopyHooks {
  std::function<bool()> Cancelled;
  std::function<void(const std::string& text)> Message;
  std::function<void(int64_t maximum, int64_t position)> Progress;
  std::function<void(const std::string& name)> CurrentFile;
};

class TCopyDataJob {
 public:
  TCopyDataJob();

  std::string SourceFolder;  // GBK, with a trailing separator
  std::string TargetFolder;  // GBK, with a trailing separator
  // An older edition to convert (Year not 0), else the group in SourceFolder is copied.
  TPrevDataResult PrevData;
  TGroupProperties Properties;
  // The reader class of the source's format, which names its files (a copy only).
  TDataServerClass ReaderClass = nullptr;
  // A conversion copies the whole source into the target first.
  bool CopyToTemp = false;
  TCopyHooks Hooks;

  // On the interface thread, once the fields above are set: what a conversion's writer reads of
  // the program's state (its group id, checked against the installed groups, and the work folder).
  void TakeSnapshot();
  // The whole run on the calling thread. True when the new group stands in TargetFolder and every
  // file was read and written. A conversion uses up the snapshot: each needs one of its own.
  bool Run();
  // Files that could not be read, created or written.
  int Failures() const { return failures_; }

 private:
  bool Cancelled() const { return Hooks.Cancelled && Hooks.Cancelled(); }
  void AddMessage(const std::string& text);
  void ShowCurrent(const std::string& name);
  void ShowProgress();
  void StepProgress(int64_t delta);

  bool CopyGroupFiles();
  // Copies from/name into to/name (local folders); name (UTF-8, "/" between folders) is shown.
  void CopyFileData(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& name);
  // The whole source into a scratch folder inside the target; that folder, empty when none could be
  // made.
  std::filesystem::path CopySourceToTemp();
  bool ConvertGroup(const std::string& source);
  void ReportLosses(const TDataUpgrader::TLosses& losses);

  TCopyProgress progress_;
  int failures_ = 0;
  std::optional<TMakerSettings> writer_;
};

// The add-data dialog's worker: runs a TCopyDataJob, reaching the dialog through synchronised
// calls. Made on the interface thread, where it takes the job's snapshot. Status: tsNormal when the group is complete, tsCancelled after a stop, tsError when it
// could not be written whole.
class TCopyDataThread : public TTORVAThread {
  Q_OBJECT

 public:
  explicit TCopyDataThread(TCopyDataJob job);
  TCopyDataJob& Job() { return job_; }

 protected:
  void Execute() override;

 private:
  TCopyDataJob job_;
};
