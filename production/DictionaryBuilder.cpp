#include "production/DictionaryBuilder.h"

#include "dataaccess/MarkupText.h"
#include "foundation/MyStreams.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

constexpr uint16_t kFirstHalfWidthCode = 256;
constexpr uint16_t kFirstFullWidthCode = 4352;
// GBK codes start at 0x8100: full-width self-made characters must stay below them.
constexpr uint32_t kLastFullWidthCode = 0x80FF;
constexpr uint32_t kParagraphGap = 10;

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

void TDictionary::Add(uint16_t code, uint8_t field, uint32_t position) {
  Keys.push_back(uint64_t(code) << 32 | uint64_t(field) << 24 | (position & 0xFFFFFF));
}

void TDictionary::ForEachPosting(
    uint32_t record, const std::function<void(uint16_t, const std::vector<uint8_t>&)>& sink) {
  std::sort(Keys.begin(), Keys.end());
  std::vector<uint8_t> posting;
  size_t i = 0;
  while (i < Keys.size()) {
    const uint16_t code = uint16_t(Keys[i] >> 32);
    posting.clear();
    PutU32(posting, record);
    PutU16(posting, 0);
    uint16_t segments = 0;
    while (i < Keys.size() && uint16_t(Keys[i] >> 32) == code) {
      const uint16_t fieldAndHigh = uint16_t(Keys[i] >> 16);
      size_t end = i;
      while (end < Keys.size() && uint16_t(Keys[end] >> 32) == code &&
             uint16_t(Keys[end] >> 16) == fieldAndHigh && end - i < 0xFFFF)
        ++end;
      posting.push_back(uint8_t(fieldAndHigh >> 8));
      posting.push_back(uint8_t(fieldAndHigh));
      PutU16(posting, uint16_t(end - i));
      for (; i < end; ++i) PutU16(posting, uint16_t(Keys[i]));
      ++segments;
    }
    posting[4] = uint8_t(segments);
    posting[5] = uint8_t(segments >> 8);
    sink(code, posting);
  }
  Keys.clear();
}

void IndexText(TDictionary& dictionary, std::string_view text, uint32_t& position, uint8_t field,
               const TCharCoding& coding) {
  TMarkupScanner scanner(text);
  TMarkupEvent event;
  while (scanner.Next(event)) {
    if (event.Kind == TMarkupEventKind::Glyph) {
      if (coding.Minor < 8 || event.Query || event.Number < 0) continue;
      const uint32_t k = uint32_t(event.Number);
      if (k < coding.HalfWidthCount) {
        if (kFirstHalfWidthCode + k >= kFirstFullWidthCode) continue;
        dictionary.Add(uint16_t(kFirstHalfWidthCode + k), field, position);
        position += 1;
      } else if (kFirstFullWidthCode + (k - coding.HalfWidthCount) <= kLastFullWidthCode) {
        dictionary.Add(uint16_t(kFirstFullWidthCode + (k - coding.HalfWidthCount)), field, position);
        position += 2;
      }
      continue;
    }
    // Only characters are text: digits of a button or a link target belong to their mark.
    if (event.Kind != TMarkupEventKind::Text) continue;
    for (size_t i = size_t(event.Start); i < size_t(event.End);) {
      const uint8_t b = uint8_t(text[i]);
      if (b >= 0x81 && i + 1 < size_t(event.End)) {
        const uint8_t trail = uint8_t(text[i + 1]);
        if (!(b == 0xA1 && trail == 0xA1)) {
          const uint16_t code =
              coding.Minor >= 8 ? uint16_t(b << 8 | trail) : uint16_t(trail << 8 | b);
          dictionary.Add(code, field, position);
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
  position += kParagraphGap;
}

// A run: the postings that were in memory when the limit was reached, written code by code.
struct TVolumeDictionary::TRun {
  std::string Path;
  std::vector<std::pair<uint16_t, uint32_t>> Codes;  // (code, bytes), ascending by code
  std::FILE* File = nullptr;
  size_t Next = 0;  // index into Codes while the run is merged

  ~TRun() {
    if (File) std::fclose(File);
    std::error_code ignored;
    std::filesystem::remove(Path, ignored);
  }
};

TVolumeDictionary::TVolumeDictionary(std::string scratchFolder, std::string runPrefix)
    : ScratchFolder(std::move(scratchFolder)), RunPrefix(std::move(runPrefix)), PerCode(65536) {}

TVolumeDictionary::~TVolumeDictionary() = default;

bool TVolumeDictionary::AddItem(uint32_t record, TDictionary& dictionary) {
  dictionary.ForEachPosting(record, [&](uint16_t code, const std::vector<uint8_t>& bytes) {
    auto& target = PerCode[code];
    if (target.empty()) CodesInMemory.push_back(code);
    const size_t before = target.capacity();
    target.insert(target.end(), bytes.begin(), bytes.end());
    MemoryBytes += target.capacity() - before;
    TotalBytes += bytes.size();
  });
  return MemoryBytes <= MemoryLimit || Spill();
}

bool TVolumeDictionary::Spill() {
  auto run = std::make_unique<TRun>();
  run->Path = ScratchFolder + "/" + RunPrefix + std::to_string(RunNumber++);
  std::FILE* file = std::fopen(run->Path.c_str(), "wb");
  bool ok = file != nullptr;
  std::sort(CodesInMemory.begin(), CodesInMemory.end());
  for (uint16_t code : CodesInMemory) {
    auto& bytes = PerCode[code];
    ok = ok && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    run->Codes.emplace_back(code, uint32_t(bytes.size()));
    std::vector<uint8_t>().swap(bytes);
  }
  CodesInMemory.clear();
  MemoryBytes = 0;
  if (file && std::fclose(file) != 0) ok = false;
  Runs.push_back(std::move(run));
  return ok;
}

bool TVolumeDictionary::Write(TStream& out, const std::function<void(int, int)>& progress) {
  struct TEntry {
    uint16_t Code;
    uint32_t Offset;
    uint32_t Length;
  };
  std::vector<uint64_t> lengths(65536, 0);
  for (const auto& run : Runs)
    for (const auto& [code, bytes] : run->Codes) lengths[code] += bytes;
  for (uint16_t code : CodesInMemory) lengths[code] += PerCode[code].size();

  std::vector<TEntry> entries;
  const int64_t start = out.Position();
  uint64_t offset = uint64_t(start) + 2;
  for (uint32_t code = 0; code < lengths.size(); ++code)
    if (lengths[code] > 0) offset += 10;
  bool ok = start >= 0;
  for (uint32_t code = 0; code < lengths.size(); ++code) {
    if (lengths[code] == 0) continue;
    ok = ok && offset + lengths[code] <= UINT32_MAX;
    entries.push_back({uint16_t(code), uint32_t(offset), uint32_t(lengths[code])});
    offset += lengths[code];
  }

  // Room for the directory, written last.
  std::vector<uint8_t> head;
  PutU16(head, uint16_t(entries.size()));
  head.resize(2 + 10 * entries.size());
  ok = ok && out.WriteBuffer(head.data(), int64_t(head.size()));

  for (auto& run : Runs) {
    run->File = std::fopen(run->Path.c_str(), "rb");
    ok = ok && run->File != nullptr;
  }
  std::vector<uint8_t> copy;
  int done = 0;
  for (const TEntry& entry : entries) {
    if (!ok) break;
    for (auto& run : Runs) {
      if (run->Next >= run->Codes.size() || run->Codes[run->Next].first != entry.Code) continue;
      copy.resize(run->Codes[run->Next].second);
      ok = ok && std::fread(copy.data(), 1, copy.size(), run->File) == copy.size() &&
           out.WriteBuffer(copy.data(), int64_t(copy.size()));
      ++run->Next;
    }
    const auto& bytes = PerCode[entry.Code];
    ok = ok && out.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    if (progress) progress(int(entries.size()), ++done);
  }

  head.clear();
  PutU16(head, uint16_t(entries.size()));
  for (const TEntry& entry : entries) {
    PutU16(head, entry.Code);
    PutU32(head, entry.Offset);
    PutU32(head, entry.Length);
  }
  ok = ok && out.SetPosition(start) && out.WriteBuffer(head.data(), int64_t(head.size())) &&
       out.Seek(0, soEnd) >= 0;
  Reset();
  return ok;
}

void TVolumeDictionary::Reset() {
  for (uint16_t code : CodesInMemory) std::vector<uint8_t>().swap(PerCode[code]);
  CodesInMemory.clear();
  MemoryBytes = 0;
  TotalBytes = 0;
  Runs.clear();
}
