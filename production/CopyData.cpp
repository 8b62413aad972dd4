/*
 * Fills a target folder with a data group, either by copying the group's files or by converting an
 * older edition, and reports through hooks. Run makes the target and chooses by PrevData.Year
 * between CopyGroupFiles and ConvertGroup; CopyFileData serves both the plain copy and the
 * optional temporary copy of a source. These steps share progress_ and failures_, and a raised
 * failure count makes Run return false. The thread class takes the snapshot a conversion needs
 * before Run, and replaces the job's hooks so that dialog calls go through Synchronize.
 */
#include "production/CopyData.h"

#include "dataaccess/Data2005Format.h"
#include "dataaccess/DataInfo.h"
#include "foundation/Tools.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "production/GroupFiles.h"

#include <QFile>
#include <QStorageInfo>

#include <fnmatch.h>
#include <stdlib.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using platform::Gbk;

namespace {

// Bytes per read and write; a stop is noticed and progress advances once per block.
constexpr int64_t kCopyBlock = 1048576;

// A folder path without its trailing separator.
fs::path LocalFolder(const std::string& gbkFolder) {
  // Each trailing "/" goes, but a lone "/" stays, so the root does not become an empty path.
  std::string path = platform::GbkPathToLocal(gbkFolder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return fs::path(path);
}

std::string GbkOf(const fs::path& local) { return platform::FromQString(QString::fromStdString(local.string())); }

// A new, empty folder of this job's own inside folder, a scratch name of the word with six random
// characters (platform::ScratchName), which a later job removes when this one was killed; empty
// when none can be made. Only what lies inside it is ever removed again.
fs::path MakeScratchFolder(const fs::path& folder, const char* word) {
  platform::RemoveStaleScratch(QString::fromStdString(folder.string()));
  // mkdtemp writes the chosen characters over the X's in this string's own buffer, so name holds
  // the finished path afterwards.
  std::string name = (folder / platform::ScratchName(".", word, "XXXXXX").toStdString()).string();
  if (!mkdtemp(name.data())) return {};
  return fs::path(name);
}

}  // namespace

std::string SlowDriveWord(const std::string& folder) {
  const std::string local = platform::GbkPathToLocal(folder);
  if (local.starts_with("//")) return Gbk("网络");
  const QStorageInfo storage(QString::fromStdString(local));
  if (!storage.isValid()) return {};
  const QByteArray type = storage.fileSystemType().toLower();
  if (type == "iso9660" || type == "udf") return Gbk("光盘");
  for (const char* remote : {"nfs", "cifs", "smb", "9p", "afs", "fuse.sshfs", "davfs"})
    if (type.startsWith(remote)) return Gbk("网络");
  // A partition /dev/sdb1 lies on the disk sdb, whose "removable" attribute the kernel reports.
  QString disk = QString::fromLocal8Bit(storage.device()).section('/', -1);
  if (disk.startsWith("sd")) disk = disk.left(3);
  // A device without this attribute file fails to open here and counts as not removable.
  QFile removable("/sys/block/" + disk + "/removable");
  if (!disk.isEmpty() && removable.open(QIODevice::ReadOnly) && removable.read(1) == "1") return Gbk("可移动");
  return {};
}

void TCopyProgress::Reset(int64_t maximum, int64_t position) {
  maximum_ = maximum;
  position_ = position;
  step_ = int64_t(double(maximum) * 0.01);
}

bool TCopyProgress::Advance(int64_t delta) {
  const int64_t before = position_;
  position_ += delta;
  if (maximum_ < 200 || step_ <= 0) return true;
  // The remainder is how far the old position lies past the last multiple of the step. With
  // maximum 1000 the step is 10: from 8, an advance of 3 gives 8 + 3 = 11 and is shown; from 11,
  // the same advance gives 1 + 3 = 4 and is not.
  return before % step_ + delta >= step_;
}

TCopyDataJob::TCopyDataJob() { InitGroupProperties(Properties); }

void TCopyDataJob::AddMessage(const std::string& text) {
  if (Hooks.Message) Hooks.Message(text);
}

void TCopyDataJob::ShowCurrent(const std::string& name) {
  if (Hooks.CurrentFile) Hooks.CurrentFile(name);
}

void TCopyDataJob::ShowProgress() {
  if (Hooks.Progress) Hooks.Progress(progress_.Maximum(), progress_.Position());
}

void TCopyDataJob::StepProgress(int64_t delta) {
  if (progress_.Advance(delta)) ShowProgress();
}

void TCopyDataJob::TakeSnapshot() {
  // PrevData must be set before this, since its Year decides whether a snapshot is taken. Each
  // call draws a fresh group id.
  if (PrevData.Year != 0) writer_ = TakeMakerSettings();
}

bool TCopyDataJob::Run() {
  failures_ = 0;
  const fs::path target = LocalFolder(TargetFolder);
  std::error_code ec;
  fs::create_directories(target, ec);
  if (!fs::is_directory(target, ec)) {
    AddMessage(Gbk("不能创建目标文件夹:") + TargetFolder);
    return false;
  }
  if (PrevData.Year == 0) return CopyGroupFiles();

  std::string source = SourceFolder;
  fs::path temp;
  if (CopyToTemp) {
    temp = CopySourceToTemp();
    // CopySourceToTemp returns its folder even when a file failed, so it is removed here. After a
    // mere stop failures_ is still 0; the conversion is then skipped below and the folder removed
    // there.
    if (temp.empty() || failures_ > 0) {
      if (!temp.empty()) fs::remove_all(temp, ec);
      return false;
    }
    source = AddPathDelimiter(GbkOf(temp));
  }
  const bool converted = !Cancelled() && ConvertGroup(source);
  if (!temp.empty()) fs::remove_all(temp, ec);
  // failures_ is tested as well because ConvertGroup can return true although ReportLosses has
  // counted damaged items.
  return converted && failures_ == 0 && !Cancelled();
}

// The list file first, then each kind's index, content and dictionary files, by the names the
// source's format gives them; a file that two of its names match goes once.
bool TCopyDataJob::CopyGroupFiles() {
  const fs::path source = LocalFolder(SourceFolder);
  const fs::path target = LocalFolder(TargetFolder);
  std::error_code ec;
  if (fs::equivalent(source, target, ec)) return true;  // the group already lies there
  const std::unique_ptr<TDataServer> reader = ReaderClass ? ReaderClass() : nullptr;
  if (!reader) return false;
  std::vector<std::string> present;
  for (const auto& entry : fs::directory_iterator(source, ec))
    if (entry.is_regular_file(ec)) present.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order; sorting makes the copy order repeatable.
  std::sort(present.begin(), present.end());

  std::vector<std::string> names;
  std::set<std::string> taken;
  int64_t total = 0;
  std::vector<int> ids = {data2005::kListFileId};
  for (int kind = 0; kind < ItemKindCount; ++kind)
    for (int file = 0; file < 3; ++file) ids.push_back(3 * kind + file);
  for (const int id : ids) {
    const std::string pattern = reader->GetFileName(id);
    if (pattern.empty()) continue;
    const std::string mask = TemplateToMask(pattern);
    for (const std::string& name : present)
      if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0 && taken.insert(name).second) {
        names.push_back(name);
        total += int64_t(fs::file_size(source / name, ec));
      }
  }
  progress_.Reset(total);

  const fs::path staging = MakeScratchFolder(target, "copy");
  if (staging.empty()) {
    AddMessage(Gbk("不能创建目标文件夹:") + TargetFolder);
    return false;
  }
  for (const std::string& name : names) {
    if (Cancelled() || failures_ > 0) break;
    CopyFileData(source, staging, name);
  }
  // The order of the tests matters: files move into the target only when nothing was stopped or
  // failed. The scratch folder goes in either case, with whatever part copies it holds.
  const bool complete = !Cancelled() && failures_ == 0 && MoveGroupFiles(staging, TargetFolder);
  fs::remove_all(staging, ec);
  if (complete) NoteGroupWritten(TargetFolder);
  return complete;
}

// The outcome shows only in failures_. A stop in the middle leaves a shortened file without
// counting a failure, so callers must also ask Cancelled() before they use the result.
void TCopyDataJob::CopyFileData(const fs::path& from, const fs::path& to, const std::string& name) {
  const std::string shown = platform::FromQString(QString::fromStdString(name));
  ShowCurrent(shown);
  const fs::path destination = to / name;
  std::error_code ec;
  // name may contain subfolders when a whole source is copied, so the parent folder is made for
  // each file.
  fs::create_directories(destination.parent_path(), ec);
  if (!fs::is_directory(destination.parent_path(), ec)) {
    AddMessage(Gbk("不能创建目标文件夹:") + GbkOf(destination.parent_path()));
    ++failures_;
    return;
  }
  QFile in(QString::fromStdString((from / name).string()));
  QFile out(QString::fromStdString(destination.string()));
  const bool readable = in.open(QIODevice::ReadOnly);
  const bool writable = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
  if (!readable || !writable) {
    AddMessage(Gbk("打开或创建数据文件错误:") + shown);
    ++failures_;
  }
  ShowProgress();
  if (!readable || !writable) return;
  QByteArray buffer(kCopyBlock, Qt::Uninitialized);
  const int64_t size = in.size();
  for (int64_t position = 0; position < size && !Cancelled();) {
    // The last block is the remainder: a file of 2500000 bytes goes as 1048576, 1048576 and
    // 402848.
    const int64_t length = std::min(kCopyBlock, size - position);
    if (in.read(buffer.data(), length) != length) {
      AddMessage(Gbk("读写数据文件错误:") + shown);
      ++failures_;
      return;
    }
    if (out.write(buffer.constData(), length) != length) break;
    position += length;
    StepProgress(length);
  }
  // Writes are buffered, so an error such as a full disk may surface only at the flush. A short
  // write leaves the loop and is reported here too, with its reason.
  if (!out.flush() || out.error() != QFileDevice::NoError) {
    AddMessage(Gbk("读写数据文件错误:") + shown + " " + WriteFailureReason(GbkOf(to)));
    ++failures_;
  }
}

fs::path TCopyDataJob::CopySourceToTemp() {
  const fs::path source = LocalFolder(SourceFolder);
  std::vector<std::string> names;
  int64_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(source, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    names.push_back(fs::relative(it->path(), source, ec).generic_string());
    total += int64_t(it->file_size(ec));
  }
  std::sort(names.begin(), names.end());
  // The list is complete before the scratch folder is made, so a target lying inside the source
  // does not have its own new scratch folder copied.
  progress_.Reset(total);
  const fs::path temp = MakeScratchFolder(LocalFolder(TargetFolder), "copy");
  if (temp.empty()) {
    AddMessage(Gbk("不能创建目标文件夹:") + TargetFolder);
    return {};
  }
  for (const std::string& name : names) {
    if (Cancelled() || failures_ > 0) break;
    CopyFileData(source, temp, name);
  }
  return temp;
}

bool TCopyDataJob::ConvertGroup(const std::string& source) {
  progress_.Reset(0);
  ShowCurrent(Gbk("准备"));
  ShowProgress();
  const TUpgraderClass* upgraderClass = UpgraderClassFor(PrevData);
  // A snapshot's group id names one group only.
  const std::optional<TMakerSettings> writer = std::exchange(writer_, std::nullopt);
  // A missing upgrader class, a snapshot already used up and a failed Create all end as a null
  // upgrader and share the message below.
  std::unique_ptr<TDataUpgrader> upgrader =
      upgraderClass && writer
          ? upgraderClass->Create(PrevData.Year, PrevData.Kinds, &Properties, source, TargetFolder, *writer)
          : nullptr;
  if (!upgrader) {
    AddMessage(Gbk("打开或创建数据文件错误:") + TargetFolder + " " + WriteFailureReason(TargetFolder));
    return false;
  }
  const TDataMaker& maker = upgrader->Writer();
  const auto stopped = [&] { return Cancelled() || maker.Failed(); };
  int64_t total = 0;
  for (int kind = 0; kind < ItemKindCount; ++kind) total += upgrader->GetItemCount(kind);
  progress_.Reset(total);

  ShowCurrent(Gbk("文章图表"));
  // ConvertArticle returns how far the progress moves, which need not be one per article.
  for (int32_t i = 0; i < upgrader->GetItemCount(asArticle) && !stopped(); ++i)
    StepProgress(upgrader->ConvertArticle(i));
  ShowCurrent(Gbk("版图信息"));
  for (int32_t i = 0; i < upgrader->GetItemCount(asFormat) && !stopped(); ++i)
    if (upgrader->ConvertPageImage(i)) StepProgress(1);

  // A source of which no article could be read gives no group: a folder holding only a list file
  // would pass for a converted edition.
  if (!stopped() && maker.GetRecordCount(asArticle) == 0) {
    AddMessage(Gbk("源数据中没有可以读取的文章，其索引文件可能已损坏:") + SourceFolder);
    // Returning here skips FinishList and FinishKind; a TDataMaker destroyed uncommitted discards
    // its staging folder.
    return false;
  }
  // Also after a stop: a folder with a list file and finished kinds stays readable.
  progress_.Reset(progress_.Maximum());
  ShowCurrent(Gbk("文章字典"));
  ShowProgress();
  bool complete = !maker.Failed() && upgrader->FinishList();
  progress_.Reset(ItemKindCount);
  // Only a write failure ends this loop, not a stop: the writer moves its files into the target
  // once the list and every chosen kind are finished, so leaving early would commit nothing.
  for (int kind = 0; kind < ItemKindCount && !maker.Failed(); ++kind) {
    // FinishKind stands before && so that it runs even when an earlier step has already made
    // complete false.
    complete = upgrader->FinishKind(TArticleState(kind), [this](int maximum, int position) {
                 // A new maximum keeps the position, and smaller positions are ignored, so the
                 // display does not run backwards. At position 1 of 3, a report of 40 of 1000 sets
                 // the maximum to 1000 and advances by 39.
                 if (maximum != progress_.Maximum()) progress_.Reset(maximum, progress_.Position());
                 if (position > progress_.Position()) StepProgress(position - progress_.Position());
               }) && complete;
    StepProgress(1);
  }
  if (maker.Failed()) {
    AddMessage(Gbk("写入数据文件错误：") + WriteFailureReason(TargetFolder));
    complete = false;
  }
  ReportLosses(upgrader->Losses());
  // The upgrader goes before NoteGroupWritten, so its cleanup is over when readers are told of the
  // group. maker must not be used after this.
  upgrader.reset();
  NoteGroupWritten(TargetFolder);
  return complete && !Cancelled();
}

// A converted group short of items is no success: the articles and pictures that could not be
// read are counted into the failures.
void TCopyDataJob::ReportLosses(const TDataUpgrader::TLosses& losses) {
  if (losses.Articles > 0) {
    AddMessage(Gbk("源数据中有") + std::to_string(losses.Articles) + Gbk("篇文章已损坏，没有被转换:") + SourceFolder);
    // One failure per sort of loss, not per item: five damaged articles and two damaged pictures
    // add 2.
    ++failures_;
  }
  if (losses.Graphics > 0) {
    AddMessage(Gbk("源数据中有") + std::to_string(losses.Graphics) + Gbk("幅图片或表格已损坏，没有被转换:") +
               SourceFolder);
    ++failures_;
  }
}

TCopyDataThread::TCopyDataThread(TCopyDataJob job) : job_(std::move(job)) {
  job_.TakeSnapshot();
  // Keeps the caller's hooks before they are replaced. Only Progress and CurrentFile are passed
  // on; Cancelled and Message are answered by the thread itself.
  const TCopyHooks dialog = job_.Hooks;
  TCopyHooks& hooks = job_.Hooks;
  hooks.Cancelled = [this] { return Terminated() || Status != tsNormal; };
  hooks.Message = [this](const std::string& text) { AddMessage(text); };
  if (dialog.Progress)
    hooks.Progress = [progress = dialog.Progress](int64_t maximum, int64_t position) {
      // Capturing by reference relies on Synchronize returning only after the call has run.
      Synchronize([&] { progress(maximum, position); });
    };
  if (dialog.CurrentFile)
    hooks.CurrentFile = [current = dialog.CurrentFile](const std::string& name) {
      Synchronize([&] { current(name); });
    };
}

void TCopyDataThread::Execute() {
  const bool complete = job_.Run();
  uint8_t expected = tsNormal;
  // The exchange succeeds only while Status is still tsNormal, so a status set meanwhile, such as
  // a cancellation, is not overwritten by tsError.
  if (!complete) Status.compare_exchange_strong(expected, tsError);
}
