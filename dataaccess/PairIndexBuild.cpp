// Building pair indexes (the layout is in PairIndex.cpp) and the one worker of the process that
// builds them.
//
// The builder reads the blocks of the common characters of a dictionary side by side, record by
// record, as the lookup reads them: per record it orders their positions and notes every place
// where a common character stands right after another one. The lists are gathered in memory for
// the first characters of one pass and written when the pass ends; a large dictionary takes
// several passes, so that memory stays bounded whatever the dictionary's size. A pass is shared
// out by records among a few threads, each gathering its records' share of every list; the shares
// are joined in record order, so the file is the same byte for byte whatever the number of threads.
// Every loop looks at the stop flag at least once per record read.
#include "dataaccess/PairIndex.h"

#include "dataaccess/DictionaryFormat.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <zlib.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <queue>
#include <system_error>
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
  // From `start` bytes into the block (the start of a record).
  TBlockReader(int file, const TCommonCode& code, uint64_t start = 0)
      : file_(file), offset_(code.Offset + start), length_(code.Length - start) {}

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
// False too when stop is set.
bool Orderly(int file, TCommonCode& code, const std::atomic<bool>& stop) {
  TBlockReader block(file, code);
  uint32_t previous = 0;
  std::vector<uint64_t> positions;
  for (uint32_t n = 0;; ++n) {
    if (stop) return false;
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

// Runs work(0) to work(count - 1) side by side, work(0) on the calling thread; the other threads
// inherit its priority. A share whose thread cannot be started runs on the calling thread.
template <typename Work>
void RunShares(unsigned count, Work work) {
  std::vector<std::thread> others;
  for (unsigned k = 1; k < count; ++k) {
    try {
      others.emplace_back(work, k);
    } catch (const std::system_error&) {
      work(k);
    }
  }
  work(0u);
  for (std::thread& thread : others) thread.join();
}

// The common characters of the dictionary, ascending by code. Where the directory names a code
// twice, the lookup takes the first entry; such a code is left to the dictionary. The blocks are
// read by `threads` threads; none are returned when stop was set.
std::vector<TCommonCode> CommonCodes(int file, uint64_t size, uint32_t commonBlockBytes, unsigned threads,
                                     const std::atomic<bool>& stop) {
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
    codes.push_back(std::move(code));
  }
  std::vector<uint8_t> orderly(codes.size(), 0);
  std::atomic<size_t> next{0};
  RunShares(threads, [&](unsigned) {
    for (size_t i = next++; i < codes.size(); i = next++) orderly[i] = Orderly(file, codes[i], stop);
  });
  if (stop) return {};
  std::vector<TCommonCode> kept;
  for (size_t i = 0; i < codes.size(); ++i)
    if (orderly[i]) kept.push_back(std::move(codes[i]));
  return kept;
}

// ---- Pair lists ---------------------------------------------------------------------------------

// The end of the varint at p in bytes this program wrote.
size_t SkipVarint(const std::vector<uint8_t>& bytes, size_t p) {
  while (bytes[p] & 0x80) ++p;
  return p + 1;
}

uint32_t TakeVarint(const std::vector<uint8_t>& bytes, size_t& p) {
  uint32_t value = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = bytes[p++];
    value |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return value;
  }
}

// One pair's list while it grows.
struct TListBuilder {
  std::vector<uint8_t> Bytes;
  std::vector<TCheckpoint> Checkpoints;
  uint32_t Records = 0;
  uint32_t Previous = 0;

  // positions: ascending tagged positions of one record, after the records already added.
  void Add(uint32_t record, const uint32_t* positions, size_t count) {
    StartRecord(record);
    const uint32_t field = positions[0] >> 24;
    const bool named = field >= 1 && field < kOtherField;
    PutVarint(Bytes, static_cast<uint32_t>(count - 1) << 3 | (named ? field : kOtherField));
    if (!named) Bytes.push_back(static_cast<uint8_t>(field));
    PutVarint(Bytes, positions[0] & 0xFFFFFF);
    for (size_t i = 1; i < count; ++i) PutVarint(Bytes, positions[i] - positions[i - 1]);
  }

  // Adds the records of a list of later records, as Add would have added them: only the steps
  // between records depend on where a record stands in the whole list.
  void Append(const TListBuilder& later) {
    const std::vector<uint8_t>& in = later.Bytes;
    size_t p = 0;
    uint32_t previous = 0;
    for (uint32_t n = 0; n < later.Records; ++n) {
      if (n % kCheckpointStride == 0) previous = 0;
      const uint32_t record = previous + TakeVarint(in, p);
      previous = record;
      const size_t body = p;
      const uint32_t head = TakeVarint(in, p);
      if ((head & 7) == kOtherField) ++p;
      for (uint32_t i = 0; i <= head >> 3; ++i) p = SkipVarint(in, p);
      StartRecord(record);
      Bytes.insert(Bytes.end(), in.begin() + static_cast<std::ptrdiff_t>(body), in.begin() + static_cast<std::ptrdiff_t>(p));
    }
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

private:
  void StartRecord(uint32_t record) {
    if (Records % kCheckpointStride == 0) {
      Checkpoints.push_back({record, static_cast<uint32_t>(Bytes.size())});
      Previous = 0;
    }
    PutVarint(Bytes, record - Previous);
    Previous = record;
    ++Records;
  }
};

// The records one thread of a pass reads: from `From` up to `To`.
struct TRecordRange {
  uint64_t From = 0;
  uint64_t To = uint64_t{1} << 32;
};

// Lists of the pairs whose first character is one of codes[first, last), over a range of records:
// a pass's share.
class TPassShare {
public:
  TPassShare(int file, const std::vector<TCommonCode>& codes, uint16_t first, uint16_t last, TRecordRange records)
      : file_(file), codes_(codes), first_(first), last_(last), records_(records) {}

  bool Run(const std::atomic<bool>& stop) {
    // Every block's next record, smallest first.
    using TNext = std::pair<uint32_t, uint16_t>;
    std::priority_queue<TNext, std::vector<TNext>, std::greater<>> due;
    std::vector<TBlockReader> blocks;
    blocks.reserve(codes_.size());
    for (const TCommonCode& code : codes_) blocks.emplace_back(file_, code, StartOffset(code));
    std::vector<uint64_t> passed;
    const auto queue = [&](uint16_t i) {
      while (true) {
        const std::span<const uint8_t> next = blocks[i].Window(dicfile::kPostingHeadSize);
        if (next.size() < dicfile::kPostingHeadSize) return;
        const uint32_t record = GetU32(next.data());
        if (record >= records_.To) return;
        if (record >= records_.From) {
          due.push({record, i});
          return;
        }
        uint32_t listed = 0;
        passed.clear();
        ReadPosting(blocks[i], listed, i, passed);
      }
    };
    for (size_t i = 0; i < codes_.size(); ++i) {
      if (stop) return false;
      queue(static_cast<uint16_t>(i));
    }
    while (!due.empty()) {
      if (stop) return false;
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
  // Where the block's reading starts: at its last checkpoint not after the range.
  uint64_t StartOffset(const TCommonCode& code) const {
    const auto after = std::upper_bound(code.Checkpoints.begin(), code.Checkpoints.end(), records_.From,
                                        [](uint64_t record, const TCheckpoint& c) { return record < c.Record; });
    return after == code.Checkpoints.begin() ? 0 : std::prev(after)->Offset;
  }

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
  TRecordRange records_;
  std::vector<uint64_t> entries_;  // tagged position << 16 | code index
  std::vector<uint64_t> found_;    // pair << 32 | position
  std::vector<uint32_t> positionsOf_;
  std::unordered_map<uint32_t, TListBuilder> lists_;
};

// Pair lists of a pass are held in memory until it ends; first characters whose blocks together
// pass this many bytes go to the next pass.
constexpr uint64_t kPassBlockBytes = uint64_t{384} << 20;

// The record ranges of the shares of a pass: about as many records in each, by the checkpoints of
// the largest block.
std::vector<TRecordRange> RecordRanges(const std::vector<TCommonCode>& codes, unsigned shares) {
  const auto largest = std::max_element(codes.begin(), codes.end(), [](const TCommonCode& a, const TCommonCode& b) {
    return a.Checkpoints.size() < b.Checkpoints.size();
  });
  std::vector<TRecordRange> ranges(1);
  if (largest == codes.end() || largest->Checkpoints.empty()) return ranges;
  const std::vector<TCheckpoint>& checkpoints = largest->Checkpoints;
  for (unsigned k = 1; k < shares; ++k) {
    const uint32_t from = checkpoints[checkpoints.size() * k / shares].Record;
    if (from <= ranges.back().From) continue;
    ranges.back().To = from;
    ranges.push_back({from, uint64_t{1} << 32});
  }
  return ranges;
}

// The lists of every share of a pass joined in record order, one pair after another in the order of
// their codes, for `write`; each share's part is let go as soon as it is joined. False when `write`
// is, or stop was set.
template <typename Write>
bool JoinShares(std::vector<std::vector<std::pair<uint32_t, TListBuilder>>>& shares, const std::atomic<bool>& stop,
                Write write) {
  std::vector<size_t> at(shares.size(), 0);
  while (!stop) {
    uint64_t pair = uint64_t{1} << 32;
    for (size_t k = 0; k < shares.size(); ++k)
      if (at[k] < shares[k].size()) pair = std::min<uint64_t>(pair, shares[k][at[k]].first);
    if (pair >> 32) return true;
    TListBuilder list;
    bool started = false;
    for (size_t k = 0; k < shares.size(); ++k) {
      if (at[k] >= shares[k].size() || shares[k][at[k]].first != pair) continue;
      TListBuilder& part = shares[k][at[k]++].second;
      if (started) list.Append(part);
      else list = std::move(part);
      part = {};
      started = true;
    }
    if (!write(static_cast<uint32_t>(pair), list)) return false;
  }
  return false;
}

}  // namespace

unsigned PairIndexBuildThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
}

bool BuildPairIndex(const std::string& dictionaryPath, const std::string& indexPath, const TKey& key,
                    uint32_t commonBlockBytes, const std::atomic<bool>& stop, unsigned threads) {
  const int file = ::open(dictionaryPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  const std::unique_ptr<int, void (*)(int*)> closer(new int(file), [](int* f) { ::close(*f), delete f; });
  threads = std::max(threads, 1u);
  const std::vector<TCommonCode> codes =
      CommonCodes(file, static_cast<uint64_t>(key.Size), commonBlockBytes, threads, stop);
  if (stop || codes.size() > 0x10000) return false;
  TIndexWriter writer(indexPath);
  if (!writer.IsOpen()) return false;

  const std::vector<TRecordRange> ranges = RecordRanges(codes, threads);
  std::vector<uint8_t> table;  // the pair table
  uint32_t pairs = 0;
  const auto writeList = [&](uint32_t pair, TListBuilder& list) {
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
    return true;
  };
  for (size_t first = 0; first < codes.size();) {
    size_t last = first;
    for (uint64_t bytes = 0; last < codes.size() && (last == first || bytes + codes[last].Length <= kPassBlockBytes); ++last)
      bytes += codes[last].Length;
    std::vector<std::vector<std::pair<uint32_t, TListBuilder>>> shares(ranges.size());
    std::vector<uint8_t> complete(ranges.size(), 0);
    RunShares(static_cast<unsigned>(ranges.size()), [&](unsigned k) {
      try {
        TPassShare share(file, codes, static_cast<uint16_t>(first), static_cast<uint16_t>(last), ranges[k]);
        if (share.Run(stop)) shares[k] = share.Lists(), complete[k] = 1;
      } catch (const std::bad_alloc&) {
        complete[k] = 0;
      }
    });
    if (std::find(complete.begin(), complete.end(), 0) != complete.end() || !JoinShares(shares, stop, writeList))
      return false;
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

// ---- Where an index is kept -------------------------------------------------------------------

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

// ---- The record of a whole check ---------------------------------------------------------------

namespace {

// Which file a path names and whether it was written since: a new file has a new inode or device,
// and every write moves the time of status change, whatever it does to the time of change.
struct TFileIdentity {
  uint64_t Device = 0, Inode = 0;
  int64_t Size = 0, Changed = 0, StatusChanged = 0;
  bool operator==(const TFileIdentity&) const = default;
};

std::optional<TFileIdentity> IdentityOf(const std::string& localPath) {
  struct stat info {};
  if (::stat(localPath.c_str(), &info) != 0) return std::nullopt;
  return TFileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                       info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec};
}

// The record: "TORVAPXC", the identity's five numbers (8 bytes each) and the directory checksum.
constexpr char kCheckedMagic[8] = {'T', 'O', 'R', 'V', 'A', 'P', 'X', 'C'};
constexpr size_t kCheckedSize = 8 + 5 * 8 + 4;

std::string CheckedPath(const std::string& indexPath) { return indexPath + ".checked"; }

std::vector<uint8_t> CheckedRecord(const TFileIdentity& identity, uint32_t directory) {
  std::vector<uint8_t> record(std::begin(kCheckedMagic), std::end(kCheckedMagic));
  for (const uint64_t value : {identity.Device, identity.Inode, static_cast<uint64_t>(identity.Size),
                               static_cast<uint64_t>(identity.Changed), static_cast<uint64_t>(identity.StatusChanged)}) {
    PutU32(record, static_cast<uint32_t>(value));
    PutU32(record, static_cast<uint32_t>(value >> 32));
  }
  PutU32(record, directory);
  return record;
}

// Notes that the index file, as `identity` names it, was checked whole. Without a record the next
// run checks it again, so a failure to write one costs time only.
void RecordChecked(const std::string& indexPath, const TFileIdentity& identity) {
  const TMappedFile file(indexPath);
  TPairIndex index;
  if (!file.IsOpen() || !index.Open(file.Bytes())) return;
  const std::vector<uint8_t> record = CheckedRecord(identity, index.DirectoryChecksum());
  platform::TAtomicFile out(QString::fromStdString(CheckedPath(indexPath)));
  if (out.Write(record.data(), static_cast<int64_t>(record.size()))) out.Commit();
}

// The identity of the request's index when PairIndexCheckedBefore holds.
std::optional<TFileIdentity> CheckedIdentity(const TPairIndexRequest& request) {
  const std::optional<TFileIdentity> identity = IdentityOf(request.IndexPath);
  if (!identity) return std::nullopt;
  uint8_t stored[kCheckedSize + 1];
  {
    const int fd = ::open(CheckedPath(request.IndexPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const ssize_t got = ::pread(fd, stored, sizeof stored, 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(kCheckedSize)) return std::nullopt;
  }
  const TMappedFile file(request.IndexPath);
  TPairIndex index;
  if (!file.IsOpen() || !index.Open(file.Bytes()) || index.Key() != request.Key ||
      IdentityOf(request.IndexPath) != identity)
    return std::nullopt;
  const std::vector<uint8_t> expected = CheckedRecord(*identity, index.DirectoryChecksum());
  if (std::memcmp(stored, expected.data(), kCheckedSize) != 0) return std::nullopt;
  return identity;
}

// Lowers the calling thread, and the threads it starts after, to the lowest priority.
void RunAtLowestPriority() { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19); }

}  // namespace

bool PairIndexCheckedBefore(const TPairIndexRequest& request) { return CheckedIdentity(request).has_value(); }

// ---- The worker ---------------------------------------------------------------------------------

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

  // A file checked in this run is trusted while it stays the same file; one that changed since, or
  // is asked for the first time, is trusted when its record says it was checked whole as it is.
  bool Ready(const TPairIndexRequest& request) {
    std::unique_lock lock(mutex_);
    const auto known = states_.find(request.IndexPath);
    if (known != states_.end() && known->second.Key == request.Key) {
      if (known->second.State != TState::Ready) return false;
      if (known->second.Identity && IdentityOf(request.IndexPath) == known->second.Identity) return true;
    }
    if (const std::optional<TFileIdentity> identity = CheckedIdentity(request)) {
      states_[request.IndexPath] = {request.Key, TState::Ready, identity};
      return true;
    }
    states_[request.IndexPath] = {request.Key, TState::Pending, std::nullopt};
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
    RunAtLowestPriority();
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      const TPairIndexRequest request = queue_.front();
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      const std::optional<TFileIdentity> made = Make(request);
      lock.lock();
      busy_ = false;
      TKnown& known = states_[request.IndexPath];
      if (known.Key == request.Key) known = {request.Key, made ? TState::Ready : TState::Failed, made};
      idle_.notify_all();
    }
  }

  // An index already on disk is checked whole before it is used; otherwise it is built. Either way
  // the file is recorded as checked; the identity of the file made ready, none when there is none.
  std::optional<TFileIdentity> Make(const TPairIndexRequest& request) {
    if (const std::optional<TFileIdentity> identity = IdentityOf(request.IndexPath)) {
      const TMappedFile file(request.IndexPath);
      TPairIndex index;
      if (file.IsOpen() && index.Open(file.Bytes(), true, &stopping_) && index.Key() == request.Key &&
          IdentityOf(request.IndexPath) == identity) {
        RecordChecked(request.IndexPath, *identity);
        return identity;
      }
    }
    if (stopping_ || DictionaryKey(request.DictionaryPath) != request.Key ||
        !QDir().mkpath(QFileInfo(QString::fromStdString(request.IndexPath)).absolutePath()) ||
        !BuildPairIndex(request.DictionaryPath, request.IndexPath, request.Key, request.CommonBlockBytes, stopping_,
                        PairIndexBuildThreads()))
      return std::nullopt;
    const std::optional<TFileIdentity> identity = IdentityOf(request.IndexPath);
    if (identity) RecordChecked(request.IndexPath, *identity);
    return identity;
  }

  struct TKnown {
    TKey Key;
    TState State = TState::Pending;
    std::optional<TFileIdentity> Identity;  // of the file made ready
  };
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<TPairIndexRequest> queue_;
  std::map<std::string, TKnown> states_;  // by index path
  std::thread thread_;
  bool busy_ = false;
  bool stop_ = false;
  std::atomic<bool> stopping_{false};
};

}  // namespace

bool PairIndexReady(const TPairIndexRequest& request) { return TWorker::Instance().Ready(request); }

void WaitForPairIndexes() { TWorker::Instance().WaitIdle(); }

}  // namespace pairindex
