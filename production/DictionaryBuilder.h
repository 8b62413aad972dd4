#pragma once
// The full-text dictionaries of a data group: every character of an item's indexed text becomes a
// posting (record number, field, position) under its character code, and the postings of one
// content volume are written as that volume's DIC file.
//
// The file layout and the character codes are those of dataaccess/DictionaryFormat.h, which the
// lookup reads by; what becomes a code, and how many positions each character takes, is this
// writer's (the lookup chains a phrase character by character at consecutive positions):
//   byte 0x21-0x7E                 its own code, 1 position
//   GBK pair lead,trail            DoubleByteCode in the group's byte order, 2 positions
//   ASCII blank 0x20               no code, 1 position      full-width blank A1A1: no code, 2
//   self-made char 0x01 k 0x01     minor >= 8: k < half-width count h: 256+k, 1 position;
//                                  otherwise 4352+(k-h), 2 positions; minor < 8: nothing
//   link targets, button numbers   nothing (they are not text a reader sees)
//   other control bytes            nothing
// Every text (paragraph) ends with a gap of 10 positions.
//
// Memory: one item's postings are a flat array ordered by code in two counting passes; a volume's
// posting records are appended to a log in memory, put in code order and spilled to a run file in
// the scratch folder when they outgrow the memory limit, so a volume of any size is written in one
// merge pass over its runs.
//
// Threads: an item's characters may be ordered into posting records on any thread (the writer
// does it on its compression threads, TItemTexts and AppendPostings); the log and the spills run
// on a thread of the volume's own, which takes the items in record order, a few items behind. The
// log's blocks are kept for the next spill and, up to the memory limit, for the next group.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TStream;

// Field codes of the indexed texts: the control bytes of the title and content rows of TagTable.
enum TDictionaryField : uint8_t {
  dfLeadTitle = 1,  // 引题
  dfTitle = 2,      // 标题
  dfSubtitle = 3,   // 副题
  dfPrologue = 4,   // 序言
  dfBody = 5,       // 正文
  dfEpilogue = 6,   // 尾言
};

// What decides the code of a character: the group's minor version and its half-width self-made
// character count (full-width ones are numbered after them).
struct TCharCoding {
  uint16_t Minor = 13;
  uint16_t HalfWidthCount = 0;
};

// The dictionary of one item while it is indexed.
class TDictionary {
public:
  // Characters are added field by field in ascending field order and, within a field, at rising
  // positions (as IndexText adds them).
  void Add(uint16_t code, uint8_t field, uint32_t position) {
    Keys.push_back(uint64_t(code) << 32 | uint64_t(field) << 24 | (position & 0xFFFFFF));
  }
  bool Empty() const { return Keys.empty(); }
  size_t Size() const { return Keys.size(); }
  void Clear() { Keys.clear(); }

  // The item's posting records, one per code in ascending code order:
  //   u32 record, u16 segment count, then per segment (ascending by field, then position bits
  //   16-23): u8 field, u8 position bits 16-23, u16 n, n x u16 low position bits, ascending.
  // For each code, space(code, size) gives the place where the record's size bytes go. A segment
  // holds at most 65,535 positions; more of the same field and high byte continue in a second
  // segment. Positions beyond 16,777,215 repeat high bytes of lower ones: the format's limit. The
  // dictionary is empty afterwards.
  void ForEachPosting(uint32_t record, const std::function<uint8_t*(uint16_t code, size_t size)>& space);
  // The same records appended to out, each behind its u16 code and u32 size, as
  // TVolumeDictionary::AddPostings takes them.
  void AppendPostings(uint32_t record, std::vector<uint8_t>& out);

private:
  std::vector<uint64_t> Keys;     // code << 32 | field << 24 | position (24 bits)
  std::vector<uint64_t> Sorted;   // the keys ordered by code, arrival order kept within a code
  std::vector<uint8_t> Records;   // room for the posting records of the most keys so far
};

// Adds every character of text at its position (see the table above) and moves position past
// the text and the paragraph gap of 10.
void IndexText(TDictionary& dictionary, std::string_view text, uint32_t& position, uint8_t field,
               const TCharCoding& coding);

// The texts of one item in the order they are indexed, copied so that they can be indexed on
// another thread once the item's sections are gone. Each field's texts start at position 0.
class TItemTexts {
public:
  void StartField() { Restart = true; }
  void Add(std::string_view text, uint8_t field);
  bool Empty() const { return Entries.empty(); }
  // At least the bytes of the posting records the texts make.
  uint64_t PostingBytesBound() const;
  void Clear();
  // IndexText over every text.
  void IndexInto(TDictionary& dictionary, const TCharCoding& coding) const;

private:
  struct TEntry {
    size_t Start = 0, Length = 0;
    uint8_t Field = 0;
    bool Restart = false;
  };
  std::string Text;
  std::vector<TEntry> Entries;
  bool Restart = true;
};

// Memory for a volume's postings, in the system's large pages where it offers them: fresh memory
// costs a page fault per page on its first write, and the postings are written once through.
// Throws std::bad_alloc as new does when there is none.
class TPostingMemory {
public:
  TPostingMemory() = default;
  explicit TPostingMemory(size_t size);
  ~TPostingMemory();
  TPostingMemory(TPostingMemory&& other) noexcept { *this = std::move(other); }
  TPostingMemory& operator=(TPostingMemory&& other) noexcept;
  uint8_t* get() const { return Data; }
  size_t size() const { return Size; }

private:
  uint8_t* Data = nullptr;
  size_t Size = 0;
};

// The postings of one content volume of one item kind.
class TVolumeDictionary {
public:
  // Spilled runs go to files named runPrefix + number in scratchFolder (a local path).
  TVolumeDictionary(std::string scratchFolder, std::string runPrefix);
  ~TVolumeDictionary();
  TVolumeDictionary(const TVolumeDictionary&) = delete;
  TVolumeDictionary& operator=(const TVolumeDictionary&) = delete;

  // Bytes of posting records held in memory before they go to a run file.
  void SetMemoryLimit(size_t bytes) { MemoryLimit = bytes; }

  // Moves one item's postings in and empties the dictionary (which gets the storage of an earlier
  // item's). False when a run file could not be written.
  bool AddItem(uint32_t record, TDictionary& dictionary);
  // The same with the item's records already made (TDictionary::AppendPostings); postings gets
  // the storage of an earlier item's, empty.
  bool AddPostings(std::vector<uint8_t>& postings);

  // Posting bytes gathered since the volume was started (they count against its size limit),
  // once the items added so far are in.
  uint64_t PostingBytes();
  // At least PostingBytes, known without waiting for the items still on their way.
  uint64_t PostingBytesBound();
  bool Empty() { return PostingBytes() == 0; }

  // Writes the dictionary after the 16-byte header that out already holds: the directory, then
  // the posting records code by code in entry order.
  // progress (codes in total, codes done) is called after each code when given. The volume is
  // emptied afterwards, whether or not the write succeeded.
  bool Write(TStream& out, const std::function<void(int, int)>& progress = {});

  // Drops every posting and deletes the run files.
  void Reset();

private:
  struct TRun;
  struct TQueued {
    uint32_t Record = 0;
    TDictionary Dictionary;
    std::vector<uint8_t> Postings;  // the records when they are made already
    uint64_t Bound = 0;             // at least the bytes of its posting records
  };
  struct TBlock {
    TPostingMemory Bytes;
    size_t Capacity = 0;
    size_t Used = 0;
  };
  // The posting records in memory lie in large blocks in the order they came, each behind its
  // u16 code and u32 length; Gather puts them in code order when they are needed.
  uint8_t* Append(uint16_t code, size_t size);
  // A record of the code that went into the log.
  void Count(uint16_t code, size_t size);
  // The records in memory ordered by code (arrival order within a code); offsets[code] tells where
  // each code's records start, CodesInMemory is sorted.
  std::span<const uint8_t> Gather(std::vector<uint64_t>& offsets);
  void DropMemory();
  bool Spill();
  // Waits for room in the queue (starting the thread with the first item) and queues an empty
  // item; Admitted counts the item's bound in and unlocks. False when a spill failed since the
  // last item.
  TQueued& Admit(std::unique_lock<std::mutex>& lock);
  bool Admitted(std::unique_lock<std::mutex>& lock, uint64_t bound);
  void TakeIn(TQueued& item);
  // The thread that takes in the queued items; Drain waits until it has taken every one.
  void Run();
  void Drain();

  std::string ScratchFolder;
  std::string RunPrefix;
  size_t MemoryLimit = size_t(128) << 20;
  std::vector<TBlock> Blocks;  // the first BlocksInUse hold the log, the others wait empty
  size_t BlocksInUse = 0;
  std::vector<uint64_t> CodeBytes;      // bytes in memory per code
  std::vector<uint16_t> CodesInMemory;  // codes with records in memory
  size_t MemoryBytes = 0;
  uint64_t TotalBytes = 0;
  int RunNumber = 0;
  std::vector<std::unique_ptr<TRun>> Runs;
  TPostingMemory Ordered;  // Gather's, kept for the next spill and the next volume

  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<TQueued> Queue;           // items not yet taken in, oldest first
  std::vector<TDictionary> Spare;      // dictionaries whose storage the next items get
  std::vector<std::vector<uint8_t>> SparePostings;  // the same for made records
  uint64_t QueuedBound = 0;            // at least the posting bytes of the items not yet taken in
  uint64_t Settled = 0;                // TotalBytes as the thread last left it
  bool Taking = false;                 // the thread is taking an item in
  bool Failed = false;                 // a spill failed since the last AddItem reported
  bool Stopping = false;
  std::thread Worker;                  // started with the first item
};
