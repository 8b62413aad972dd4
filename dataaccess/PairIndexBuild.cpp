// Building pair indexes (the layout is in PairIndex.cpp) and the one worker of the process that
// builds them.
//
// The builder reads the blocks of the common characters of a dictionary side by side, record by
// record, as the lookup reads them: per record it orders their positions and notes every place
// where a common character stands right after another one. The lists are gathered in memory for
// the first characters of one pass and written when the pass ends; a large dictionary takes
// several passes, so that memory stays bounded whatever the dictionary's size.
#include "dataaccess/PairIndex.h"

#include "dataaccess/DictionaryFormat.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <zlib.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <queue>
#include <thread>
#include <unordered_map>

namespace pairindex {

using dicfile::GetU16;
using dicfile::GetU32;

// ---- Files --------------------------------------------------------------------------------------

TMappedFile::TMappedFile(const std::string& localPath) {
  const int fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    void* view = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (view != MAP_FAILED) {
      data_ = static_cast<const uint8_t*>(view);
      size_ = static_cast<size_t>(info.st_size);
    }
  }
  ::close(fd);
}

TMappedFile::~TMappedFile() {
  if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

std::optional<TKey> DictionaryKey(const std::string& localPath) {
  const int fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  uint8_t header[16];
  const bool read = ::fstat(fd, &info) == 0 && ::pread(fd, header, sizeof header, 0) == sizeof header;
  ::close(fd);
  if (!read) return std::nullopt;
  return TKey{GetU32(header + 12), info.st_size, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

namespace {

// ---- Writing ------------------------------------------------------------------------------------

void PutVarint(std::vector<uint8_t>& out, uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  dicfile::PutU32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

// The index file as it is written: the lists first, their tables last, the checksum kept as it
// goes.
class TIndexWriter {
public:
  explicit TIndexWriter(const std::string& path) : file_(QString::fromStdString(path)) {
    file_.Seek(40);
  }
  bool IsOpen() const { return file_.IsOpen(); }
  // Writes bytes at the end; false when the file would outgrow the 32-bit offsets.
  bool Append(const std::vector<uint8_t>& bytes, uint32_t& offset) {
    if (file_.Position() + static_cast<int64_t>(bytes.size()) > int64_t{UINT32_MAX}) return false;
    offset = static_cast<uint32_t>(file_.Position());
    if (bytes.empty()) return true;  // (zlib takes no bytes at no address as a new start)
    crc_ = crc32(crc_, bytes.data(), static_cast<uInt>(bytes.size()));
    return file_.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  bool Finish(const TKey& key, uint32_t codes, uint32_t pairs) {
    std::vector<uint8_t> header(std::begin(kFileMagic), std::end(kFileMagic));
    PutU32(header, key.GroupId);
    PutU32(header, static_cast<uint32_t>(key.Size));
    PutU32(header, static_cast<uint32_t>(static_cast<uint64_t>(key.Size) >> 32));
    PutU32(header, static_cast<uint32_t>(key.Changed));
    PutU32(header, static_cast<uint32_t>(static_cast<uint64_t>(key.Changed) >> 32));
    PutU32(header, static_cast<uint32_t>(crc_));
    PutU32(header, codes);
    PutU32(header, pairs);
    return file_.Seek(0) && file_.Write(header.data(), static_cast<int64_t>(header.size())) && file_.Commit();
  }

private:
  platform::TAtomicFile file_;
  uLong crc_ = crc32(0, nullptr, 0);
};

// ---- Reading the dictionary ---------------------------------------------------------------------

// A common character: where its block lies in the dictionary, and checkpoints into it.
struct TCommonCode {
  uint16_t Code = 0;
  uint32_t Width = 1;
  uint64_t Offset = 0;
  uint64_t Length = 0;
  std::vector<TCheckpoint> Checkpoints;
};

// A block read from the dictionary file piece by piece. The file is read, not mapped: a group may
// be replaced while its index is built, and a mapped file cut short under a reader stops the
// program. Bytes the file no longer has end the block.
class TBlockReader {
public:
  TBlockReader(int file, const TCommonCode& code) : file_(file), offset_(code.Offset), length_(code.Length) {}

  // The block's bytes from the reading position on: at least `need` of them where it has them.
  std::span<const uint8_t> Window(size_t need) {
    if (buffer_.size() - at_ < need && read_ < length_) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at_));
      at_ = 0;
      const size_t kept = buffer_.size();
      const auto more = static_cast<size_t>(std::min<uint64_t>(length_ - read_, std::max(need, kReadSize) - kept));
      buffer_.resize(kept + more);
      const ssize_t got = ::pread(file_, buffer_.data() + kept, more, static_cast<off_t>(offset_ + read_));
      const size_t taken = got > 0 ? static_cast<size_t>(got) : 0;
      buffer_.resize(kept + taken);
      read_ = taken == more ? read_ + taken : length_;
    }
    return {buffer_.data() + at_, buffer_.size() - at_};
  }
  void Advance(size_t n) { at_ += n; }
  void Finish() { at_ = buffer_.size(), read_ = length_; }
  bool AtEnd() const { return at_ == buffer_.size() && read_ == length_; }
  // Of the reading position within the block.
  uint64_t Position() const { return read_ - (buffer_.size() - at_); }

private:
  static constexpr size_t kReadSize = 32768;
  int file_;
  uint64_t offset_, length_;
  uint64_t read_ = 0;  // bytes of the block read into the buffer so far
  std::vector<uint8_t> buffer_;
  size_t at_ = 0;
};

// The tagged positions of the next posting record, as the lookup takes them, appended to `out`
// with the code's index; a record cut short by the block's end ends the block (the lookup still
// takes its whole segments). False when no record is left.
bool ReadPosting(TBlockReader& block, uint32_t& record, uint16_t index, std::vector<uint64_t>& out) {
  const size_t before = out.size();
  for (size_t need = dicfile::kPostingHeadSize;; need *= 2) {
    const std::span<const uint8_t> view = block.Window(need);
    if (view.size() < dicfile::kPostingHeadSize) {
      block.Finish();
      return false;
    }
    size_t p = 0;
    const bool whole = dicfile::WalkPosting(view, p, record, [&](uint8_t field, uint8_t high, const uint8_t* lows, uint16_t n) {
      const uint32_t tag = uint32_t{field} << 24 | uint32_t{high} << 16;
      for (uint16_t i = 0; i < n; ++i) out.push_back(uint64_t{tag | GetU16(lows + 2 * i)} << 16 | index);
    });
    if (whole) {
      block.Advance(p);
      return true;
    }
    if (view.size() < need) {  // the block ends inside the record
      block.Finish();
      return true;
    }
    out.resize(before);
  }
}

// The block of a common character when the lookup may take it from the index: its records ascend
// and so do the positions within each record (a dictionary written by this program always holds
// them so). Checkpoints are noted on the way.
bool Orderly(int file, TCommonCode& code) {
  TBlockReader block(file, code);
  uint32_t previous = 0;
  std::vector<uint64_t> positions;
  for (uint32_t n = 0;; ++n) {
    const uint64_t at = block.Position();
    uint32_t record = 0;
    positions.clear();
    if (!ReadPosting(block, record, 0, positions)) break;
    if (n > 0 && record <= previous) return false;
    for (size_t i = 1; i < positions.size(); ++i)
      if (positions[i] >> 16 <= positions[i - 1] >> 16) return false;
    if (n % kCheckpointStride == 0) code.Checkpoints.push_back({record, static_cast<uint32_t>(at)});
    previous = record;
  }
  return true;
}

// The common characters of the dictionary, ascending by code. Where the directory names a code
// twice, the lookup takes the first entry; such a code is left to the dictionary.
std::vector<TCommonCode> CommonCodes(int file, uint64_t size, uint32_t commonBlockBytes) {
  std::vector<TCommonCode> codes;
  uint8_t head[2];
  if (size < dicfile::kDirectoryOffset || ::pread(file, head, 2, dicfile::kCountOffset) != 2) return codes;
  const uint16_t count = GetU16(head);
  std::vector<uint8_t> entries(size_t{count} * dicfile::kEntrySize);
  if (::pread(file, entries.data(), entries.size(), dicfile::kDirectoryOffset) != static_cast<ssize_t>(entries.size()))
    return codes;
  TDictionaryList directory(count);
  for (uint16_t i = 0; i < count; ++i) directory[i] = dicfile::GetEntry(entries.data() + i * dicfile::kEntrySize);
  std::stable_sort(directory.begin(), directory.end(),
                   [](const TDictionaryEntry& a, const TDictionaryEntry& b) { return a.Code < b.Code; });
  for (size_t i = 0; i < directory.size(); ++i) {
    const TDictionaryEntry& entry = directory[i];
    const bool twice = (i > 0 && directory[i - 1].Code == entry.Code) ||
                       (i + 1 < directory.size() && directory[i + 1].Code == entry.Code);
    if (twice || entry.Length < commonBlockBytes || entry.Offset > size || entry.Length > size - entry.Offset)
      continue;
    TCommonCode code;
    code.Code = entry.Code;
    code.Width = entry.Code > dicfile::kLastNarrowCode ? 2 : 1;
    code.Offset = entry.Offset;
    code.Length = entry.Length;
    if (Orderly(file, code)) codes.push_back(std::move(code));
  }
  return codes;
}

// ---- Pair lists ---------------------------------------------------------------------------------

// One pair's list while it grows.
struct TListBuilder {
  std::vector<uint8_t> Bytes;
  std::vector<TCheckpoint> Checkpoints;
  uint32_t Records = 0;
  uint32_t Previous = 0;

  // positions: ascending tagged positions of one record, after the records already added.
  void Add(uint32_t record, const uint32_t* positions, size_t count) {
    if (Records % kCheckpointStride == 0) {
      Checkpoints.push_back({record, static_cast<uint32_t>(Bytes.size())});
      Previous = 0;
    }
    PutVarint(Bytes, record - Previous);
    Previous = record;
    ++Records;
    const uint32_t field = positions[0] >> 24;
    const bool named = field >= 1 && field < kOtherField;
    PutVarint(Bytes, static_cast<uint32_t>(count - 1) << 3 | (named ? field : kOtherField));
    if (!named) Bytes.push_back(static_cast<uint8_t>(field));
    PutVarint(Bytes, positions[0] & 0xFFFFFF);
    for (size_t i = 1; i < count; ++i) PutVarint(Bytes, positions[i] - positions[i - 1]);
  }

  std::vector<uint8_t> Take() {
    std::vector<uint8_t> out;
    out.reserve(Checkpoints.size() * 8 + Bytes.size());
    for (const TCheckpoint& checkpoint : Checkpoints) {
      PutU32(out, checkpoint.Record);
      PutU32(out, checkpoint.Offset);
    }
    out.insert(out.end(), Bytes.begin(), Bytes.end());
    Bytes = {};
    return out;
  }
};

// Lists of the pairs whose first character is one of codes[first, last): what one pass gathers.
class TPass {
public:
  TPass(int file, const std::vector<TCommonCode>& codes, uint16_t first, uint16_t last)
      : file_(file), codes_(codes), first_(first), last_(last) {}

  bool Run(const std::atomic<bool>& stop) {
    // Every block's next record, smallest first.
    using TNext = std::pair<uint32_t, uint16_t>;
    std::priority_queue<TNext, std::vector<TNext>, std::greater<>> due;
    std::vector<TBlockReader> blocks;
    blocks.reserve(codes_.size());
    for (const TCommonCode& code : codes_) blocks.emplace_back(file_, code);
    const auto queue = [&](uint16_t i) {
      const std::span<const uint8_t> next = blocks[i].Window(dicfile::kPostingHeadSize);
      if (next.size() >= dicfile::kPostingHeadSize) due.push({GetU32(next.data()), i});
    };
    for (size_t i = 0; i < codes_.size(); ++i) queue(static_cast<uint16_t>(i));
    for (uint32_t records = 0; !due.empty(); ++records) {
      if (records % 1024 == 0 && stop) return false;
      const uint32_t record = due.top().first;
      entries_.clear();
      while (!due.empty() && due.top().first == record) {
        const uint16_t i = due.top().second;
        due.pop();
        uint32_t listed = 0;
        ReadPosting(blocks[i], listed, i, entries_);
        queue(i);
      }
      Pairs(record);
    }
    return true;
  }

  // The pairs' lists in the order of their codes: (first index << 16 | second index, list).
  std::vector<std::pair<uint32_t, TListBuilder>> Lists() {
    std::vector<std::pair<uint32_t, TListBuilder>> lists;
    lists.reserve(lists_.size());
    for (auto& [pair, list] : lists_) lists.emplace_back(pair, std::move(list));
    std::sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return lists;
  }

private:
  // Notes, for one record, every place where a character of this pass stands right before a
  // common character.
  void Pairs(uint32_t record) {
    std::sort(entries_.begin(), entries_.end());
    found_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
      const auto code = static_cast<uint16_t>(entries_[i]);
      if (code < first_ || code >= last_) continue;
      const auto position = static_cast<uint32_t>(entries_[i] >> 16);
      const uint64_t next = uint64_t{position} + codes_[code].Width;
      for (size_t j = i + 1; j < entries_.size() && entries_[j] >> 16 <= next; ++j)
        if (entries_[j] >> 16 == next)
          found_.push_back(uint64_t{uint32_t{code} << 16 | static_cast<uint16_t>(entries_[j])} << 32 | position);
    }
    std::sort(found_.begin(), found_.end());
    for (size_t i = 0; i < found_.size();) {
      const auto pair = static_cast<uint32_t>(found_[i] >> 32);
      positionsOf_.clear();
      for (; i < found_.size() && found_[i] >> 32 == pair; ++i) positionsOf_.push_back(static_cast<uint32_t>(found_[i]));
      lists_[pair].Add(record, positionsOf_.data(), positionsOf_.size());
    }
  }

  int file_;
  const std::vector<TCommonCode>& codes_;
  uint16_t first_, last_;
  std::vector<uint64_t> entries_;  // tagged position << 16 | code index
  std::vector<uint64_t> found_;    // pair << 32 | position
  std::vector<uint32_t> positionsOf_;
  std::unordered_map<uint32_t, TListBuilder> lists_;
};

// Pair lists of a pass are held in memory until it ends; first characters whose blocks together
// pass this many bytes go to the next pass.
constexpr uint64_t kPassBlockBytes = uint64_t{384} << 20;

}  // namespace

bool BuildPairIndex(const std::string& dictionaryPath, const std::string& indexPath, const TKey& key,
                    uint32_t commonBlockBytes, const std::atomic<bool>& stop) {
  const int file = ::open(dictionaryPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  const std::unique_ptr<int, void (*)(int*)> closer(new int(file), [](int* f) { ::close(*f), delete f; });
  const std::vector<TCommonCode> codes = CommonCodes(file, static_cast<uint64_t>(key.Size), commonBlockBytes);
  TIndexWriter writer(indexPath);
  if (!writer.IsOpen() || codes.size() > 0x10000) return false;

  std::vector<uint8_t> table;  // the pair table
  uint32_t pairs = 0;
  for (size_t first = 0; first < codes.size();) {
    size_t last = first;
    for (uint64_t bytes = 0; last < codes.size() && (last == first || bytes + codes[last].Length <= kPassBlockBytes); ++last)
      bytes += codes[last].Length;
    TPass pass(file, codes, static_cast<uint16_t>(first), static_cast<uint16_t>(last));
    if (!pass.Run(stop)) return false;
    for (auto& [pair, list] : pass.Lists()) {
      const auto checkpoints = static_cast<uint32_t>(list.Checkpoints.size());
      const std::vector<uint8_t> bytes = list.Take();
      uint32_t offset = 0;
      if (!writer.Append(bytes, offset)) return false;
      uint8_t entry[16];
      uint8_t* out = dicfile::PutU16(entry, codes[pair >> 16].Code);
      out = dicfile::PutU16(out, codes[pair & 0xFFFF].Code);
      out = dicfile::PutU32(out, offset);
      out = dicfile::PutU32(out, static_cast<uint32_t>(bytes.size()));
      dicfile::PutU32(out, checkpoints);
      table.insert(table.end(), entry, entry + 16);
      ++pairs;
    }
    first = last;
  }

  std::vector<uint8_t> codeTable;
  for (const TCommonCode& code : codes) {
    std::vector<uint8_t> bytes;
    for (const TCheckpoint& checkpoint : code.Checkpoints) {
      PutU32(bytes, checkpoint.Record);
      PutU32(bytes, checkpoint.Offset);
    }
    uint32_t offset = 0;
    if (!writer.Append(bytes, offset)) return false;
    uint8_t entry[12] = {};
    dicfile::PutU32(dicfile::PutU32(dicfile::PutU16(dicfile::PutU16(entry, code.Code), 0), offset),
                    static_cast<uint32_t>(code.Checkpoints.size()));
    codeTable.insert(codeTable.end(), entry, entry + 12);
  }
  // A dictionary that changed while it was read gets no index.
  uint32_t offset = 0;
  return !stop && writer.Append(codeTable, offset) && writer.Append(table, offset) &&
         DictionaryKey(dictionaryPath) == key && writer.Finish(key, static_cast<uint32_t>(codes.size()), pairs);
}

// ---- The worker ---------------------------------------------------------------------------------

std::string PairIndexPath(uint32_t groupId, const std::string& dictionaryPath) {
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (cache.isEmpty()) return {};
  const QFileInfo dictionary(QString::fromStdString(dictionaryPath));
  const QString name = QStringLiteral("%1-%2-%3.pairs")
                           .arg(groupId, 8, 16, QLatin1Char('0'))
                           .arg(qHash(dictionary.absolutePath()), 16, 16, QLatin1Char('0'))
                           .arg(dictionary.fileName().toUpper());
  return (cache + QStringLiteral("/pairs/") + name).toStdString();
}

namespace {

enum class TState { Pending, Ready, Failed };

// One thread for the whole process: an index is built once however many readers ask for it, and
// building several at once would only compete with the searches for the same disk.
class TWorker {
public:
  static TWorker& Instance() {
    static TWorker worker;
    return worker;
  }

  bool Ready(const TPairIndexRequest& request) {
    std::unique_lock lock(mutex_);
    const auto known = states_.find(request.IndexPath);
    if (known != states_.end() && known->second.first == request.Key) return known->second.second == TState::Ready;
    states_[request.IndexPath] = {request.Key, TState::Pending};
    queue_.push_back(request);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    wake_.notify_all();
    return false;
  }

  void WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }

  ~TWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

private:
  TWorker() = default;

  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      const TPairIndexRequest request = queue_.front();
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      const TState state = Make(request);
      lock.lock();
      busy_ = false;
      auto& known = states_[request.IndexPath];
      if (known.first == request.Key) known.second = state;
      idle_.notify_all();
    }
  }

  // An index already on disk is checked whole before it is used; otherwise it is built.
  TState Make(const TPairIndexRequest& request) {
    {
      const TMappedFile file(request.IndexPath);
      TPairIndex index;
      if (file.IsOpen() && index.Open(file.Bytes(), true) && index.Key() == request.Key) return TState::Ready;
    }
    if (DictionaryKey(request.DictionaryPath) != request.Key) return TState::Failed;
    if (!QDir().mkpath(QFileInfo(QString::fromStdString(request.IndexPath)).absolutePath())) return TState::Failed;
    return BuildPairIndex(request.DictionaryPath, request.IndexPath, request.Key, request.CommonBlockBytes, stopping_)
               ? TState::Ready
               : TState::Failed;
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<TPairIndexRequest> queue_;
  std::map<std::string, std::pair<TKey, TState>> states_;  // by index path
  std::thread thread_;
  bool busy_ = false;
  bool stop_ = false;
  std::atomic<bool> stopping_{false};
};

}  // namespace

bool PairIndexReady(const TPairIndexRequest& request) { return TWorker::Instance().Ready(request); }

void WaitForPairIndexes() { TWorker::Instance().WaitIdle(); }

}  // namespace pairindex
