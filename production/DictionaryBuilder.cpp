#include "production/DictionaryBuilder.h"

#include "dataaccess/Data2005Format.h"
#include "dataaccess/DictionaryFormat.h"
#include "dataaccess/MarkupText.h"
#include "foundation/MyStreams.h"
#include "foundation/Tools.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <new>

#include <sys/mman.h>

using namespace dicfile;

namespace {

// Segments end where the field or the high byte changes, and after 65,535 positions.
inline bool SameSegment(uint64_t a, uint64_t b) { return ((a ^ b) >> 16) == 0; }

constexpr size_t kBlockSize = size_t(4) << 20;
constexpr size_t kRecordHead = 6;  // u16 code, u32 length
// An item's postings take at most this many bytes per character: a posting record of its own.
constexpr uint64_t kMostBytesPerKey = kPostingHeadSize + kSegmentHeadSize + 2;
// Items queued for the dictionary's thread before the writer waits for it.
constexpr size_t kQueuedItems = 32;
// Items queued before the dictionary's thread is woken: a wake-up per item costs more than
// taking the item in.
constexpr size_t kWakeBatch = 16;

// Keys arrive ordered by field and position, so a stable sort by code alone orders them
// completely: two byte-wide counting passes, both counted in one read of the keys.
void SortByCode(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch) {
  scratch.resize(keys.size());
  size_t low[257] = {}, high[257] = {};
  for (uint64_t key : keys) {
    ++low[((key >> 32) & 0xFF) + 1];
    ++high[((key >> 40) & 0xFF) + 1];
  }
  for (int b = 0; b < 256; ++b) {
    low[b + 1] += low[b];
    high[b + 1] += high[b];
  }
  for (uint64_t key : keys) scratch[low[(key >> 32) & 0xFF]++] = key;
  for (uint64_t key : scratch) keys[high[(key >> 40) & 0xFF]++] = key;
}

// The posting records of keys ordered by code, each behind its u16 code and u32 size, written in
// one pass: the counts are filled in when their segment, record or code is done. out has room for
// the most the keys can take. Returns the bytes written.
size_t WritePostingRecords(const std::vector<uint64_t>& keys, uint32_t record, uint8_t* out) {
  const size_t n = keys.size();
  uint8_t* at = out;
  size_t i = 0;
  while (i < n) {
    const uint64_t code = keys[i] >> 32;
    uint8_t* size = PutU16(at, uint16_t(code));
    uint8_t* body = size + 4;
    at = PutU32(body, record);
    uint8_t* segmentCount = at;
    at += 2;
    uint16_t segments = 0;
    while (i < n && keys[i] >> 32 == code) {
      const uint64_t first = keys[i];
      *at++ = uint8_t(first >> 24);
      *at++ = uint8_t(first >> 16);
      uint8_t* count = at;
      at += 2;
      size_t last = i;
      do {
        at = PutU16(at, uint16_t(keys[last]));
        ++last;
      } while (last < n && last - i < kMaxSegmentPositions && SameSegment(keys[last], first));
      PutU16(count, uint16_t(last - i));
      ++segments;
      i = last;
    }
    PutU16(segmentCount, segments);
    PutU32(size, uint32_t(at - body));
  }
  return size_t(at - out);
}

}  // namespace

// The records AppendPostings makes, handed out one by one: both ways give the same bytes.
void TDictionary::ForEachPosting(uint32_t record,
                                 const std::function<uint8_t*(uint16_t, size_t)>& space) {
  std::vector<uint8_t> records;
  AppendPostings(record, records);
  for (size_t at = 0; at + kRecordHead <= records.size();) {
    const size_t size = GetU32(records.data() + at + 2);
    std::memcpy(space(GetU16(records.data() + at), size), records.data() + at + kRecordHead, size);
    at += kRecordHead + size;
  }
}

// The records go into room for the most they can take, which the dictionary keeps from item to
// item: a vector grown to that room for each item would zero several times the bytes the records
// take. Only the records are copied to out.
void TDictionary::AppendPostings(uint32_t record, std::vector<uint8_t>& out) {
  SortByCode(Keys, Sorted);
  const size_t most = Keys.size() * (kMostBytesPerKey + kRecordHead);
  if (Records.size() < most) Records.resize(most);
  const size_t size = WritePostingRecords(Keys, record, Records.data());
  out.insert(out.end(), Records.begin(), Records.begin() + std::ptrdiff_t(size));
  Keys.clear();
}

namespace {

// The characters of a run of text without marks.
void IndexCharacters(TDictionary& dictionary, std::string_view text, size_t start, size_t end,
                     uint32_t& position, uint8_t field, bool newCodes) {
  for (size_t i = start; i < end;) {
    const uint8_t b = uint8_t(text[i]);
    if (GbkCharLength(text, i, end) == 2) {
      const uint8_t trail = uint8_t(text[i + 1]);
      if (!(b == 0xA1 && trail == 0xA1)) {
        dictionary.Add(DoubleByteCode(b, trail, newCodes), field, position);
      }
      position += 2;
      i += 2;
      continue;
    }
    if (b >= 0x21 && b <= 0x7E) {
      dictionary.Add(b, field, position);
      position += 1;
    } else if (b == 0x20) {
      position += 1;
    }
    ++i;
  }
}

// Marks start with a control byte: a text without one is a single run of characters.
bool HasMarks(std::string_view text) {
  bool control = false;
  for (const char c : text) control |= uint8_t(c) < 0x20;
  return control;
}

}  // namespace

void IndexText(TDictionary& dictionary, std::string_view text, uint32_t& position, uint8_t field,
               const TCharCoding& coding) {
  const bool newCodes = data2005::NewCharacterCodes(coding.Minor);
  if (!HasMarks(text)) {
    IndexCharacters(dictionary, text, 0, text.size(), position, field, newCodes);
    position += kParagraphGap;
    return;
  }
  TMarkupScanner scanner(text);
  TMarkupEvent event;
  while (scanner.Next(event)) {
    if (event.Kind == TMarkupEventKind::Glyph) {
      if (!newCodes || event.Query || event.Number < 0) continue;
      const uint32_t k = uint32_t(event.Number);
      if (k < coding.HalfWidthCount) {
        if (kFirstHalfGlyphCode + k >= kFirstFullGlyphCode) continue;
        dictionary.Add(uint16_t(kFirstHalfGlyphCode + k), field, position);
        position += 1;
      } else if (kFirstFullGlyphCode + (k - coding.HalfWidthCount) <= kLastFullGlyphCode) {
        dictionary.Add(uint16_t(kFirstFullGlyphCode + (k - coding.HalfWidthCount)), field, position);
        position += 2;
      }
      continue;
    }
    // Only characters are text: digits of a button or a link target belong to their mark.
    if (event.Kind == TMarkupEventKind::Text)
      IndexCharacters(dictionary, text, size_t(event.Start), size_t(event.End), position, field, newCodes);
  }
  position += kParagraphGap;
}

void TItemTexts::Add(std::string_view text, uint8_t field) {
  Entries.push_back({Text.size(), text.size(), field, std::exchange(Restart, false)});
  Text.append(text);
}

uint64_t TItemTexts::PostingBytesBound() const { return kMostBytesPerKey * Text.size(); }

void TItemTexts::Clear() {
  Text.clear();
  Entries.clear();
  Restart = true;
}

void TItemTexts::IndexInto(TDictionary& dictionary, const TCharCoding& coding) const {
  uint32_t position = 0;
  for (const TEntry& entry : Entries) {
    if (entry.Restart) position = 0;
    IndexText(dictionary, std::string_view(Text).substr(entry.Start, entry.Length), position, entry.Field, coding);
  }
}

namespace {

// Log blocks that a finished volume leaves for the next one, of this group or the next: fresh
// memory costs a page fault per page on its first write.
class TSpareBlocks {
public:
  // Never destroyed: a writer on a worker may still give its blocks back while the program exits.
  static TSpareBlocks& Instance() {
    static TSpareBlocks& spare = *new TSpareBlocks;
    return spare;
  }
  TPostingMemory Take() {
    std::lock_guard lock(mutex_);
    if (blocks_.empty()) return TPostingMemory(kBlockSize);
    TPostingMemory block = std::move(blocks_.back());
    blocks_.pop_back();
    return block;
  }
  void Give(TPostingMemory block, size_t limit) {
    std::lock_guard lock(mutex_);
    if (blocks_.size() * kBlockSize < limit) blocks_.push_back(std::move(block));
  }
  // The buffer in which a volume's postings are put in code order, kept whole: a volume needs
  // one as large as its postings in memory.
  TPostingMemory TakeOrdered() {
    std::lock_guard lock(mutex_);
    return std::move(ordered_);
  }
  void GiveOrdered(TPostingMemory buffer, size_t limit) {
    std::lock_guard lock(mutex_);
    if (buffer.size() > ordered_.size() && buffer.size() <= limit + kBlockSize) ordered_ = std::move(buffer);
  }

private:
  std::mutex mutex_;
  std::vector<TPostingMemory> blocks_;
  TPostingMemory ordered_;
};

constexpr size_t kLargePage = size_t(2) << 20;

}  // namespace

TPostingMemory::TPostingMemory(size_t size) : Size(size) {
  const size_t mapped = (size + kLargePage - 1) / kLargePage * kLargePage;
  void* data = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) throw std::bad_alloc();
  madvise(data, mapped, MADV_HUGEPAGE);
  Data = static_cast<uint8_t*>(data);
}

TPostingMemory::~TPostingMemory() {
  if (Data) munmap(Data, (Size + kLargePage - 1) / kLargePage * kLargePage);
}

TPostingMemory& TPostingMemory::operator=(TPostingMemory&& other) noexcept {
  if (this != &other) {
    this->~TPostingMemory();
    Data = std::exchange(other.Data, nullptr);
    Size = std::exchange(other.Size, 0);
  }
  return *this;
}

TVolumeDictionary::TVolumeDictionary(std::string scratchFolder, std::string runPrefix)
    : ScratchFolder(std::move(scratchFolder)),
      RunPrefix(std::move(runPrefix)),
      CodeBytes(65536, 0),
      Ordered(TSpareBlocks::Instance().TakeOrdered()) {}

TVolumeDictionary::~TVolumeDictionary() {
  {
    std::lock_guard lock(Mutex);
    Stopping = true;
  }
  Changed.notify_all();
  if (Worker.joinable()) Worker.join();
  for (TBlock& block : Blocks)
    if (block.Capacity == kBlockSize) TSpareBlocks::Instance().Give(std::move(block.Bytes), MemoryLimit);
  TSpareBlocks::Instance().GiveOrdered(std::move(Ordered), MemoryLimit);
}

bool TVolumeDictionary::AddItem(uint32_t record, TDictionary& dictionary) {
  std::unique_lock lock(Mutex);
  TQueued& queued = Admit(lock);
  queued.Record = record;
  if (!Spare.empty()) {
    queued.Dictionary = std::move(Spare.back());
    Spare.pop_back();
  }
  std::swap(queued.Dictionary, dictionary);
  dictionary.Clear();
  return Admitted(lock, kMostBytesPerKey * queued.Dictionary.Size());
}

bool TVolumeDictionary::AddPostings(std::vector<uint8_t>& postings) {
  std::unique_lock lock(Mutex);
  TQueued& queued = Admit(lock);
  if (!SparePostings.empty()) {
    queued.Postings = std::move(SparePostings.back());
    SparePostings.pop_back();
  }
  queued.Postings.swap(postings);
  postings.clear();
  return Admitted(lock, queued.Postings.size());
}

TVolumeDictionary::TQueued& TVolumeDictionary::Admit(std::unique_lock<std::mutex>& lock) {
  if (!Worker.joinable()) Worker = std::thread([this] { Run(); });
  Changed.wait(lock, [this] { return Queue.size() < kQueuedItems; });
  return Queue.emplace_back();
}

// The thread is woken once a few items wait: Drain wakes it for the rest.
bool TVolumeDictionary::Admitted(std::unique_lock<std::mutex>& lock, uint64_t bound) {
  Queue.back().Bound = bound;
  QueuedBound += bound;
  const bool failed = std::exchange(Failed, false);
  const bool wake = Queue.size() >= kWakeBatch;
  lock.unlock();
  if (wake) Changed.notify_all();
  return !failed;
}

void TVolumeDictionary::TakeIn(TQueued& item) {
  if (item.Postings.empty()) {
    item.Dictionary.ForEachPosting(item.Record, [this](uint16_t code, size_t size) { return Append(code, size); });
    return;
  }
  // The log holds the records in the form they come in: as many whole records as the last block
  // has room for go in with one copy.
  const uint8_t* postings = item.Postings.data();
  const size_t total = item.Postings.size();
  for (size_t at = 0; at + kRecordHead <= total;) {
    const size_t room = BlocksInUse == 0 ? 0 : Blocks[BlocksInUse - 1].Capacity - Blocks[BlocksInUse - 1].Used;
    size_t end = at;
    while (end + kRecordHead <= total) {
      const size_t size = GetU32(postings + end + 2);
      if (end + kRecordHead + size - at > room) break;
      Count(GetU16(postings + end), size);
      end += kRecordHead + size;
    }
    if (end > at) {
      TBlock& block = Blocks[BlocksInUse - 1];
      std::memcpy(block.Bytes.get() + block.Used, postings + at, end - at);
      block.Used += end - at;
      at = end;
      continue;
    }
    const size_t size = GetU32(postings + at + 2);
    std::memcpy(Append(GetU16(postings + at), size), postings + at + kRecordHead, size);
    at += kRecordHead + size;
  }
}

void TVolumeDictionary::Run() {
  std::unique_lock lock(Mutex);
  while (true) {
    Changed.wait(lock, [this] { return Stopping || !Queue.empty(); });
    if (Stopping) return;
    TQueued item = std::move(Queue.front());
    Queue.pop_front();
    Taking = true;
    lock.unlock();
    TakeIn(item);
    const bool spilled = MemoryBytes <= MemoryLimit || Spill();
    lock.lock();
    Settled = TotalBytes;
    QueuedBound -= item.Bound;
    Failed = Failed || !spilled;
    if (item.Postings.empty()) {
      Spare.push_back(std::move(item.Dictionary));
    } else {
      item.Postings.clear();
      SparePostings.push_back(std::move(item.Postings));
    }
    Taking = false;
    Changed.notify_all();
  }
}

void TVolumeDictionary::Drain() {
  std::unique_lock lock(Mutex);
  Changed.notify_all();
  Changed.wait(lock, [this] { return Queue.empty() && !Taking; });
}

uint64_t TVolumeDictionary::PostingBytes() {
  Drain();
  return TotalBytes;
}

uint64_t TVolumeDictionary::PostingBytesBound() {
  std::lock_guard lock(Mutex);
  return Settled + QueuedBound;
}

uint8_t* TVolumeDictionary::Append(uint16_t code, size_t size) {
  const size_t need = kRecordHead + size;
  if (BlocksInUse == 0 || Blocks[BlocksInUse - 1].Used + need > Blocks[BlocksInUse - 1].Capacity) {
    if (need > kBlockSize) {
      Blocks.insert(Blocks.begin() + std::ptrdiff_t(BlocksInUse),
                    TBlock{TPostingMemory(need), need, 0});
    } else if (BlocksInUse == Blocks.size()) {
      Blocks.push_back(TBlock{TSpareBlocks::Instance().Take(), kBlockSize, 0});
    }
    ++BlocksInUse;
  }
  TBlock& block = Blocks[BlocksInUse - 1];
  uint8_t* record = block.Bytes.get() + block.Used;
  PutU32(PutU16(record, code), uint32_t(size));
  block.Used += need;
  Count(code, size);
  return record + kRecordHead;
}

void TVolumeDictionary::Count(uint16_t code, size_t size) {
  if (CodeBytes[code] == 0) CodesInMemory.push_back(code);
  CodeBytes[code] += size;
  MemoryBytes += kRecordHead + size;
  TotalBytes += size;
}

std::span<const uint8_t> TVolumeDictionary::Gather(std::vector<uint64_t>& offsets) {
  std::sort(CodesInMemory.begin(), CodesInMemory.end());
  offsets.assign(65536, 0);
  uint64_t total = 0;
  for (uint16_t code : CodesInMemory) {
    offsets[code] = total;
    total += CodeBytes[code];
  }
  if (Ordered.size() < total) {
    Ordered = TPostingMemory();  // the old one goes first: the two would pass the memory limit
    Ordered = TPostingMemory((total + kBlockSize - 1) / kBlockSize * kBlockSize);
  }
  uint8_t* ordered = Ordered.get();
  std::vector<uint64_t> cursor = offsets;
  for (size_t b = 0; b < BlocksInUse; ++b)
    for (size_t at = 0, used = Blocks[b].Used; at < used;) {
      const TBlock& block = Blocks[b];
      const uint8_t* record = block.Bytes.get() + at;
      const uint16_t code = GetU16(record);
      const size_t size = GetU32(record + 2);
      std::memcpy(ordered + cursor[code], record + kRecordHead, size);
      cursor[code] += size;
      at += kRecordHead + size;
    }
  return {ordered, total};
}

// The blocks stay for the next postings; one made for a record larger than a block goes.
void TVolumeDictionary::DropMemory() {
  for (uint16_t code : CodesInMemory) CodeBytes[code] = 0;
  CodesInMemory.clear();
  std::erase_if(Blocks, [](const TBlock& block) { return block.Capacity != kBlockSize; });
  for (TBlock& block : Blocks) block.Used = 0;
  BlocksInUse = 0;
  MemoryBytes = 0;
}

// A run: the postings that were in memory when the limit was reached, in code order.
struct TVolumeDictionary::TRun {
  std::string Path;
  std::vector<std::pair<uint16_t, uint64_t>> Codes;  // (code, bytes), ascending by code
  std::FILE* File = nullptr;
  size_t Next = 0;  // index into Codes while the run is merged

  ~TRun() {
    if (File) std::fclose(File);
    std::error_code ignored;
    std::filesystem::remove(Path, ignored);
  }
};

bool TVolumeDictionary::Spill() {
  auto run = std::make_unique<TRun>();
  run->Path = ScratchFolder + "/" + RunPrefix + std::to_string(RunNumber++);
  std::vector<uint64_t> offsets;
  const std::span<const uint8_t> ordered = Gather(offsets);
  for (uint16_t code : CodesInMemory) run->Codes.emplace_back(code, CodeBytes[code]);
  DropMemory();
  std::FILE* file = std::fopen(run->Path.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(ordered.data(), 1, ordered.size(), file) == ordered.size();
  if (file && std::fclose(file) != 0) ok = false;
  Runs.push_back(std::move(run));
  return ok;
}

bool TVolumeDictionary::Write(TStream& out, const std::function<void(int, int)>& progress) {
  Drain();
  bool ok = !std::exchange(Failed, false);
  std::vector<uint64_t> memoryOffsets;
  const std::span<const uint8_t> memory = Gather(memoryOffsets);
  std::vector<uint64_t> lengths = CodeBytes;
  for (const auto& run : Runs)
    for (const auto& [code, bytes] : run->Codes) lengths[code] += bytes;

  TDictionaryList entries;
  const int64_t start = out.Position();
  uint64_t offset = uint64_t(start) + (kDirectoryOffset - kCountOffset);
  for (uint64_t length : lengths)
    if (length > 0) offset += kEntrySize;
  ok = ok && start >= 0;
  for (uint32_t code = 0; code < lengths.size(); ++code) {
    if (lengths[code] == 0) continue;
    ok = ok && offset + lengths[code] <= UINT32_MAX;
    entries.push_back({uint16_t(code), uint32_t(offset), uint32_t(lengths[code])});
    offset += lengths[code];
  }

  // Room for the directory, written last.
  std::vector<uint8_t> head((kDirectoryOffset - kCountOffset) + kEntrySize * entries.size(), 0);
  ok = ok && out.WriteBuffer(head.data(), int64_t(head.size()));

  for (auto& run : Runs) {
    run->File = std::fopen(run->Path.c_str(), "rb");
    ok = ok && run->File != nullptr;
  }
  // The postings in memory lie in code order, as the entries do: those of codes without spilled
  // postings go out together, in a few large writes rather than a copy per code.
  size_t unwritten = 0, unwrittenEnd = 0;  // memory postings not yet written
  const auto writeMemory = [&] {
    ok = ok && out.WriteBuffer(memory.data() + unwritten, int64_t(unwrittenEnd - unwritten));
    unwritten = unwrittenEnd;
  };
  std::vector<uint8_t> copy;
  int done = 0;
  for (const TDictionaryEntry& entry : entries) {
    if (!ok) break;
    for (auto& run : Runs) {
      if (run->Next >= run->Codes.size() || run->Codes[run->Next].first != entry.Code) continue;
      writeMemory();
      copy.resize(run->Codes[run->Next].second);
      ok = ok && std::fread(copy.data(), 1, copy.size(), run->File) == copy.size() &&
           out.WriteBuffer(copy.data(), int64_t(copy.size()));
      ++run->Next;
    }
    if (CodeBytes[entry.Code] > 0) unwrittenEnd = memoryOffsets[entry.Code] + CodeBytes[entry.Code];
    if (unwrittenEnd - unwritten >= kBlockSize) writeMemory();
    if (progress) progress(int(entries.size()), ++done);
  }
  writeMemory();

  uint8_t* at = PutU16(head.data(), uint16_t(entries.size()));
  for (const TDictionaryEntry& entry : entries) at = PutEntry(at, entry);
  ok = ok && out.SetPosition(start) && out.WriteBuffer(head.data(), int64_t(head.size())) &&
       out.Seek(0, soEnd) >= 0;
  Reset();
  return ok;
}

void TVolumeDictionary::Reset() {
  Drain();
  DropMemory();
  TotalBytes = 0;
  Runs.clear();
  std::lock_guard lock(Mutex);
  Settled = 0;
  Failed = false;
}
