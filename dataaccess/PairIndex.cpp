// The pair index file of one dictionary volume, little-endian:
//
//   offset        size     field
//   0             8        "TORVAPX" and the layout number 2
//   8             4        u32 group id of the dictionary (from its file header)
//   12            8        i64 dictionary file size
//   20            8        i64 dictionary file time of change, nanoseconds
//   28            4        u32 CRC-32 of every byte from offset 40 to the end
//   32            4        u32 code count k
//   36            4        u32 pair count m
//   40            ...      lists: code checkpoints and pair lists
//   end-12k-16m   12k      codes, ascending: u16 code, u16 0, u32 offset and u32 count of its
//                          checkpoints into its dictionary block (8 bytes each)
//   end-16m       16m      pairs, ascending by (first, second): u16 first code, u16 second code,
//                          u32 offset and u32 length of the list, u32 checkpoint count c
//
// A pair list: c checkpoints (u32 record, u32 offset from the end of the checkpoints), then per
// record: varint record step; varint (n - 1) << 3 | f for its n positions and their field f (1 to
// 6; 7: the field is the u8 that follows); varint first position; n - 1 varint steps to the next.
// The step of a record counts from 0 at every kCheckpointStride-th record (those are the
// checkpoints) and from the record before otherwise. A list holds the positions of one field
// after another within a record, so a record's positions after the first may reach into the next
// field by their steps.
// Varints hold 7 bits a byte, low bits first, at most 5 bytes. A position is that of the pair's
// first character; the second one stands right after it (one or two positions on, by its code).
//
// Nothing read here is trusted: every table entry and list is checked against the file before it
// is used, and a list ends where its bytes stop making sense.
#include "dataaccess/PairIndex.h"

#include "dataaccess/DictionaryFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace pairindex {

using dicfile::GetU16;
using dicfile::GetU32;

namespace {

constexpr size_t kHeaderSize = 40;
constexpr size_t kCodeEntrySize = 12;
constexpr size_t kPairEntrySize = 16;

int64_t GetI64(const uint8_t* p) {
  return static_cast<int64_t>(uint64_t{GetU32(p)} | uint64_t{GetU32(p + 4)} << 32);
}

// A varint at p, not reading at or past end; false when it does not end in time.
bool GetVarint(const uint8_t* data, size_t end, size_t& p, uint32_t& value) {
  value = 0;
  for (int shift = 0; shift < 35 && p < end; shift += 7) {
    const uint8_t byte = data[p++];
    value |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// The codes of a pair table entry as one number, in the table's order.
uint32_t PairOf(const uint8_t* entry) { return uint32_t{GetU16(entry)} << 16 | GetU16(entry + 2); }

// A set stop ends the sum early (its value is then of no use).
uint32_t Crc(std::span<const uint8_t> bytes, const std::atomic<bool>* stop = nullptr, uLong crc = crc32(0, nullptr, 0)) {
  for (size_t at = 0; at < bytes.size() && !(stop && *stop);) {
    const auto chunk = static_cast<uInt>(std::min<size_t>(bytes.size() - at, 1u << 22));
    crc = crc32(crc, bytes.data() + at, chunk);
    at += chunk;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace

// ---- Checkpoints and lists ------------------------------------------------------------------------

TCheckpoint TCheckpoints::At(size_t i) const {
  const uint8_t* p = bytes_.data() + 8 * i;
  return {GetU32(p), GetU32(p + 4)};
}

bool TPairListReader::Fail() {
  position_ = list_.Postings.size();
  pending_ = 0;
  return false;
}

bool TPairListReader::NextRecord(uint32_t& record) {
  const uint8_t* data = list_.Postings.data();
  const size_t end = list_.Postings.size();
  // Positions the caller did not ask for are passed over: only where each varint ends matters.
  if (pending_ > 1) {
    for (uint32_t left = pending_ - 1; left > 0 && position_ < end; ++position_)
      left -= (data[position_] & 0x80) == 0;
  }
  pending_ = 0;
  if (position_ >= end) return false;
  uint32_t step = 0, head = 0, low = 0;
  if (index_ % kCheckpointStride == 0) previous_ = 0;
  if (!GetVarint(data, end, position_, step) || !GetVarint(data, end, position_, head) ||
      (head >> 3) >= end - position_)
    return Fail();
  uint32_t field = head & 7;
  if (field == kOtherField) field = data[position_++];
  if (!GetVarint(data, end, position_, low)) return Fail();
  record = previous_ + step;
  previous_ = record;
  ++index_;
  pending_ = (head >> 3) + 1;
  firstValue_ = field << 24 | (low & 0xFFFFFF);
  return true;
}

void TPairListReader::Positions(std::vector<uint32_t>& positions) {
  const uint8_t* data = list_.Postings.data();
  const size_t end = list_.Postings.size();
  positions.resize(pending_);
  if (pending_ == 0) return;
  uint32_t value = firstValue_;
  positions[0] = value;
  for (uint32_t i = 1; i < pending_; ++i) {
    uint32_t step = 0;
    if (!GetVarint(data, end, position_, step)) {
      positions.resize(i);
      Fail();
      return;
    }
    value += step;
    positions[i] = value;
  }
  pending_ = 0;
}

bool TPairListReader::Next(uint32_t& record, std::vector<uint32_t>& positions) {
  if (!NextRecord(record)) return false;
  Positions(positions);
  return true;
}

void TPairListReader::SkipTowards(uint32_t record) {
  const TCheckpoints& checkpoints = list_.Checkpoints;
  if (record < upcoming_) return;
  while (checkpoint_ < checkpoints.Size() && checkpoints.At(checkpoint_).Record <= record) ++checkpoint_;
  upcoming_ = checkpoint_ < checkpoints.Size() ? checkpoints.At(checkpoint_).Record : UINT32_MAX;
  if (checkpoint_ == 0) return;
  const auto index = static_cast<uint32_t>((checkpoint_ - 1) * kCheckpointStride);
  if (index <= index_ - (pending_ > 0)) return;
  position_ = checkpoints.At(checkpoint_ - 1).Offset;
  index_ = index;
  pending_ = 0;
}

// ---- The file -------------------------------------------------------------------------------------

std::optional<TKey> ReadKey(std::span<const uint8_t> head) {
  if (head.size() < kHeaderSize || std::memcmp(head.data(), kFileMagic, sizeof kFileMagic) != 0) return std::nullopt;
  return TKey{GetU32(head.data() + 8), GetI64(head.data() + 12), GetI64(head.data() + 20)};
}

bool TPairIndex::Open(std::span<const uint8_t> file, bool verify, const std::atomic<bool>* stop) {
  *this = TPairIndex();
  const std::optional<TKey> key = ReadKey(file);
  if (!key) return false;
  const uint64_t codes = GetU32(file.data() + 32), pairs = GetU32(file.data() + 36);
  const uint64_t tables = codes * kCodeEntrySize + pairs * kPairEntrySize;
  if (codes > 0x10000 || tables > file.size() - kHeaderSize) return false;
  dataEnd_ = file.size() - static_cast<size_t>(tables);
  codes_ = file.subspan(dataEnd_, codes * kCodeEntrySize);
  pairs_ = file.subspan(dataEnd_ + codes_.size());
  file_ = file;
  key_ = *key;
  if (verify && (Crc(file.subspan(kHeaderSize), stop) != GetU32(file.data() + 28) || (stop && *stop) ||
                 !VerifyTables())) {
    *this = TPairIndex();
    return false;
  }
  return true;
}

uint32_t TPairIndex::DirectoryChecksum() const {
  return Crc(file_.subspan(dataEnd_), nullptr, Crc(file_.first(std::min(kHeaderSize, file_.size()))));
}

// The lists of the tables lie between the header and the tables, and both tables ascend.
bool TPairIndex::VerifyTables() const {
  const auto inside = [&](uint64_t offset, uint64_t length) {
    return offset >= kHeaderSize && offset <= dataEnd_ && length <= dataEnd_ - offset;
  };
  for (size_t i = 0; i < codes_.size(); i += kCodeEntrySize) {
    const uint8_t* entry = codes_.data() + i;
    if (i > 0 && GetU16(entry) <= GetU16(entry - kCodeEntrySize)) return false;
    if (!inside(GetU32(entry + 4), uint64_t{GetU32(entry + 8)} * 8)) return false;
  }
  for (size_t i = 0; i < pairs_.size(); i += kPairEntrySize) {
    const uint8_t* entry = pairs_.data() + i;
    if (i > 0 && PairOf(entry) <= PairOf(entry - kPairEntrySize)) return false;
    if (!inside(GetU32(entry + 4), GetU32(entry + 8)) || uint64_t{GetU32(entry + 12)} * 8 > GetU32(entry + 8))
      return false;
  }
  return true;
}

const uint8_t* TPairIndex::CodeEntry(uint16_t code) const {
  size_t low = 0, high = codes_.size() / kCodeEntrySize;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const uint16_t at = GetU16(codes_.data() + middle * kCodeEntrySize);
    if (at == code) return codes_.data() + middle * kCodeEntrySize;
    if (at < code) low = middle + 1;
    else high = middle;
  }
  return nullptr;
}

TCheckpoints TPairIndex::BlockCheckpoints(uint16_t code) const {
  const uint8_t* entry = CodeEntry(code);
  if (!entry) return {};
  const uint64_t offset = GetU32(entry + 4), length = uint64_t{GetU32(entry + 8)} * 8;
  if (offset < kHeaderSize || offset > dataEnd_ || length > dataEnd_ - offset) return {};
  return TCheckpoints(file_.subspan(offset, length));
}

std::optional<TPairList> TPairIndex::Pair(uint16_t first, uint16_t second) const {
  const uint32_t wanted = uint32_t{first} << 16 | second;
  size_t low = 0, high = pairs_.size() / kPairEntrySize;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const uint8_t* entry = pairs_.data() + middle * kPairEntrySize;
    const uint32_t at = PairOf(entry);
    if (at < wanted) {
      low = middle + 1;
    } else if (at > wanted) {
      high = middle;
    } else {
      const uint64_t offset = GetU32(entry + 4), length = GetU32(entry + 8);
      const uint64_t checkpoints = uint64_t{GetU32(entry + 12)} * 8;
      if (offset < kHeaderSize || offset > dataEnd_ || length > dataEnd_ - offset || checkpoints > length)
        return std::nullopt;
      const std::span<const uint8_t> list = file_.subspan(offset, length);
      return TPairList{TCheckpoints(list.first(checkpoints)), list.subspan(checkpoints)};
    }
  }
  return std::nullopt;
}

}  // namespace pairindex
