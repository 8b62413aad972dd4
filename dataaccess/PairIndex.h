#pragma once
// The pair index of one dictionary volume: where two characters that are both common stand one
// right after the other. A phrase of common characters is slow to find through the dictionary
// alone, which holds one block per character and no pair data (two common characters mean
// millions of positions decoded), and fast through the list of its pairs. The index is this
// program's own extra file, kept in the user's cache folder and built on a worker the first time
// a volume is searched; lookups use the dictionary alone until it is ready and find exactly the
// same with it. It may be deleted at any time.
//
// The file layout is described in PairIndex.cpp, where it is read.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pairindex {

// Characters whose dictionary block holds at least this many bytes are the common ones.
inline constexpr uint32_t kCommonBlockBytes = 131072;

// The first bytes of an index file: its name and the number of its layout.
inline constexpr char kFileMagic[8] = {'T', 'O', 'R', 'V', 'A', 'P', 'X', 2};

// What an index was built from: the dictionary's group id and its size and time of change.
struct TKey {
  uint32_t GroupId = 0;
  int64_t Size = -1;
  int64_t Changed = 0;
  bool operator==(const TKey&) const = default;
};

// A place to start reading a list from: the record there and its byte offset in the list.
struct TCheckpoint {
  uint32_t Record = 0;
  uint32_t Offset = 0;
};

// The checkpoints of a list: every kCheckpointStride-th record of it.
class TCheckpoints {
public:
  TCheckpoints() = default;
  explicit TCheckpoints(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Size() const { return bytes_.size() / 8; }
  TCheckpoint At(size_t i) const;

private:
  std::span<const uint8_t> bytes_;
};
inline constexpr uint32_t kCheckpointStride = 64;
// Fields 1 to 6 are named in a list's record heads; others follow them in a byte of their own.
inline constexpr uint32_t kOtherField = 7;

// The positions of one pair in a volume: per record, the field-tagged positions of its first
// character (field << 24 | position), ascending by record and within a record.
struct TPairList {
  TCheckpoints Checkpoints;
  std::span<const uint8_t> Postings;
};

// Reads a pair list's postings forward, one record at a time; a record's positions are decoded
// only when asked for. Damaged bytes end the list.
class TPairListReader {
public:
  explicit TPairListReader(const TPairList& list) : list_(list) {}
  // Moves to the next record. False at the end.
  bool NextRecord(uint32_t& record);
  // The positions of the record NextRecord moved to (replacing what `positions` held); nothing
  // when they were read already.
  void Positions(std::vector<uint32_t>& positions);
  // The next record and its positions. False at the end.
  bool Next(uint32_t& record, std::vector<uint32_t>& positions);
  // Moves to the last checkpoint at or before `record` when that lies ahead, looking on from the
  // checkpoint it moved to last (the records asked for ascend).
  void SkipTowards(uint32_t record);

private:
  bool Fail();

  TPairList list_;
  size_t position_ = 0;
  uint32_t index_ = 0;       // of the next record in the list
  uint32_t previous_ = 0;    // record the next one counts from
  size_t checkpoint_ = 0;    // the first checkpoint SkipTowards has not passed
  uint32_t upcoming_ = 0;    // its record (as far as SkipTowards has looked)
  uint32_t pending_ = 0;     // positions of the current record not read yet
  uint32_t firstValue_ = 0;  // the first of them, field-tagged
};

// An index file's bytes, read as untrusted: every table and list is checked against the file
// before it is used. The bytes stay the caller's.
class TPairIndex {
public:
  // False when the bytes are not a whole index; with verify the checksum and every table entry
  // are checked too (as a worker does before it calls an index ready). A set stop ends the check
  // with false.
  bool Open(std::span<const uint8_t> file, bool verify = false, const std::atomic<bool>* stop = nullptr);
  const TKey& Key() const { return key_; }
  // CRC-32 of the header and the tables, through which every list is found.
  uint32_t DirectoryChecksum() const;

  // Whether the code is one of the common characters the index covers.
  bool Covers(uint16_t code) const { return CodeEntry(code) != nullptr; }
  // Checkpoints into a common character's block in the dictionary (ascending records only).
  TCheckpoints BlockCheckpoints(uint16_t code) const;
  // The list of a pair of common characters; none when they never stand together.
  std::optional<TPairList> Pair(uint16_t first, uint16_t second) const;

private:
  const uint8_t* CodeEntry(uint16_t code) const;
  bool VerifyTables() const;

  std::span<const uint8_t> file_;
  std::span<const uint8_t> codes_, pairs_;  // the two tables
  size_t dataEnd_ = 0;
  TKey key_;
};

// A whole file mapped read-only (a local path), for as long as the object lives.
class TMappedFile {
public:
  explicit TMappedFile(const std::string& localPath);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;
  bool IsOpen() const { return data_ != nullptr; }
  std::span<const uint8_t> Bytes() const { return {data_, size_}; }

private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// A dictionary's key as it is now (a local path); none when it cannot be read.
std::optional<TKey> DictionaryKey(const std::string& localPath);

// Reads the key from the first bytes of an index file; none when they are no index header.
std::optional<TKey> ReadKey(std::span<const uint8_t> head);

// Writes the index of a dictionary file (local paths) atomically, for the dictionary as `key` says
// it is, reading it on `threads` threads; the file is the same whatever their number. False when
// the dictionary cannot be read, the index cannot be written or `stop` was set; nothing is left
// behind then.
bool BuildPairIndex(const std::string& dictionaryPath, const std::string& indexPath, const TKey& key,
                    uint32_t commonBlockBytes, const std::atomic<bool>& stop, unsigned threads = 1);

// The threads an index is built on: the cores but one, at most four (they run at the lowest
// priority, so they take only time nothing else wants).
unsigned PairIndexBuildThreads();

// ---- Indexes ready for lookups -------------------------------------------------------------------

// One request: a dictionary (local path), what it is now, and where its index belongs (local).
struct TPairIndexRequest {
  std::string DictionaryPath;
  std::string IndexPath;
  TKey Key;
  uint32_t CommonBlockBytes = kCommonBlockBytes;
};

// Where the index of a dictionary (local path) is kept: in the user's cache folder, named after
// the group, the dictionary's folder and its name. Empty when there is no cache folder.
std::string PairIndexPath(uint32_t groupId, const std::string& dictionaryPath);

// True when the index of the request is on disk, checked and matching the dictionary as it is.
// Otherwise the one worker of the process is asked to check or build it (each once per
// dictionary state) and the caller goes on without it. An index is checked whole once, not once
// per run: see PairIndexCheckedBefore.
bool PairIndexReady(const TPairIndexRequest& request);

// True when the index of the request was checked whole (or built) as the file it is now: a record
// beside it ("<index>.checked") names the file (device, inode, size, times of change and of status
// change, which every write or replacement moves) and the checksum of its header and tables, and
// both still fit, as does the dictionary's key. Costs a read of the header and the tables only.
bool PairIndexCheckedBefore(const TPairIndexRequest& request);

// Waits until the worker has nothing left to do (for tests and benchmarks).
void WaitForPairIndexes();

}  // namespace pairindex
