/*
 * Builds data-group files in memory from typed values. Numbers and text are appended to one
 * growing string; a block is encoded first and appended second, which is how its offset and signed
 * size become known. Dictionaries take two steps: TextPostings turns text into sorted postings,
 * and DictionaryFile lays them out behind a directory. Item records, deletions and volumes are
 * collected separately and joined only by AddFiles. Nothing reaches the disk before a scratch
 * folder writes it.
 */
#include "GroupFixtures.h"

#include "foundation/Compress.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <map>
#include <iterator>
#include <stdexcept>

namespace fixtures {

namespace {

template <typename T>
void PutLittleEndian(std::string& out, T value, size_t bytes) {
  uint64_t bits = 0;
  // The bits are copied, not converted, so a float keeps its bit pattern. T may be at most 8
  // bytes, and a little-endian host is assumed. With bytes = 2, 0x1234 goes out as 34 12.
  std::memcpy(&bits, &value, sizeof(T));
  for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

std::string Compress(std::string_view payload) {
  // compressBound gives the worst case; compress2 then sets length to what it really wrote, and
  // the resize drops the unused tail.
  uLongf length = compressBound(payload.size());
  std::string out(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                reinterpret_cast<const Bytef*>(payload.data()), payload.size(), 9) != Z_OK)
    throw std::runtime_error("fixture compression failed");
  out.resize(length);
  return out;
}

}  // namespace

TBytes& TBytes::U8(uint8_t v) { PutLittleEndian(data_, v, 1); return *this; }
TBytes& TBytes::U16(uint16_t v) { PutLittleEndian(data_, v, 2); return *this; }
TBytes& TBytes::I32(int32_t v) { PutLittleEndian(data_, v, 4); return *this; }
TBytes& TBytes::U32(uint32_t v) { PutLittleEndian(data_, v, 4); return *this; }
TBytes& TBytes::F32(float v) { PutLittleEndian(data_, v, 4); return *this; }
TBytes& TBytes::F64(double v) { PutLittleEndian(data_, v, 8); return *this; }
TBytes& TBytes::Raw(std::string_view bytes) { data_.append(bytes); return *this; }
TBytes& TBytes::Zeros(size_t n) { data_.append(n, '\0'); return *this; }

TBytes& TBytes::Str(std::string_view text) {
  // The length counts bytes, so two GBK characters store 4.
  I32(static_cast<int32_t>(text.size()));
  return Raw(text);
}

TBytes& TBytes::IntList(const std::vector<int32_t>& values) {
  I32(static_cast<int32_t>(values.size()));
  for (int32_t v : values) I32(v);
  return *this;
}

// Both bytes must already be there: close to the end, replace would lengthen the data instead of
// overwriting it.
void TBytes::PatchU16(size_t at, uint16_t v) {
  std::string bytes;
  PutLittleEndian(bytes, v, 2);
  data_.replace(at, 2, bytes);
}

void TBytes::PatchI32(size_t at, int32_t v) {
  std::string bytes;
  PutLittleEndian(bytes, v, 4);
  data_.replace(at, 4, bytes);
}

TStoredBlock EncodeBlock(std::string_view payload, TBlockForm form) {
  TStoredBlock block;
  if (payload.empty()) return block;
  if (form == TBlockForm::Compressed) {
    block.Bytes = Compress(payload);
    block.Size = static_cast<int32_t>(block.Bytes.size());
  } else {
    // The key rule of scrambled blocks is the program's own; only it can produce them.
    const auto scrambled = XorScramble(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    block.Bytes.assign(scrambled.begin(), scrambled.end());
    // The sign alone tells the two forms apart: 20 scrambled bytes give -20, 20 compressed bytes
    // give 20.
    block.Size = -static_cast<int32_t>(block.Bytes.size());
  }
  return block;
}

TBytes HeaderBytes(const THeaderFields& header) {
  TBytes bytes;
  bytes.U16(header.FormatYear).U16(header.MinorVersion).U32(header.UnitCode);
  bytes.U32(header.ProductCode).I32(header.GroupId);
  return bytes;
}

TGroupFile::TGroupFile(const THeaderFields& header) { Raw(HeaderBytes(header).Data()); }

TEntry TGroupFile::AddBlock(std::string_view payload, TBlockForm form) {
  TStoredBlock block = EncodeBlock(payload, form);
  // The offset is taken before the bytes are appended, so it points at the block's start; the
  // first block behind the 16-byte header gets 16.
  TEntry entry{static_cast<int32_t>(Size()), block.Size};
  Raw(block.Bytes);
  return entry;
}

void TGroupFile::AddPrefixedBlock(std::string_view payload, TBlockForm form) {
  TStoredBlock block = EncodeBlock(payload, form);
  I32(block.Size);
  Raw(block.Bytes);
}

TGroupFile DictionaryFile(const THeaderFields& header, const std::vector<TDicPosting>& postings) {
  // The ordered map yields the ascending directory, and both loops below walk it, so the blocks
  // land in the order their offsets were added up.
  std::map<uint16_t, std::string> blocks;
  for (const auto& posting : postings) {
    TBytes bytes;
    bytes.U32(posting.Record).U16(static_cast<uint16_t>(posting.Segments.size()));
    for (const auto& segment : posting.Segments) {
      bytes.U8(segment.Field).U8(segment.High).U16(static_cast<uint16_t>(segment.Positions.size()));
      for (uint16_t low : segment.Positions) bytes.U16(low);
    }
    blocks[posting.Code] += bytes.Data();
  }
  TGroupFile file(header);
  file.U16(static_cast<uint16_t>(blocks.size()));
  // A directory row takes 10 bytes: u16 code, u32 offset, u32 length. With two codes, header and
  // count end at 18 and the first block starts at 38.
  uint32_t offset = static_cast<uint32_t>(file.Size() + 10 * blocks.size());
  for (const auto& [code, block] : blocks) {
    file.U16(code).U32(offset).U32(static_cast<uint32_t>(block.size()));
    offset += static_cast<uint32_t>(block.size());
  }
  for (const auto& [code, block] : blocks) file.Raw(block);
  return file;
}

std::vector<TDicPosting> TextPostings(const std::vector<TFieldText>& texts, bool newCodes) {
  // Keyed by code, then record, then field, so the postings come out sorted whatever the order of
  // the texts.
  std::map<std::pair<uint16_t, uint32_t>, std::map<uint8_t, std::vector<uint32_t>>> places;
  for (const auto& [record, field, text] : texts) {
    // Counting restarts with each text, so a field's whole text must come in one entry or its
    // positions overlap.
    uint32_t position = 0;
    for (size_t i = 0; i < text.size();) {
      const auto b = static_cast<uint8_t>(text[i]);
      if (b == 1) {
        // The closing mark is required, with a decimal number before it. A 5 between the marks
        // gives code 261 and takes one position, though it fills three bytes.
        const size_t end = text.find('\x01', i + 1);
        places[{uint16_t(256 + std::stoi(text.substr(i + 1, end - i - 1))), record}][field].push_back(position);
        position += 1;
        i = end + 1;
      } else if (b >= 0x81) {
        const auto trail = static_cast<uint8_t>(text[i + 1]);
        // A full-width blank gets no posting but still moves the position on by two. The bytes D6
        // D0 give code 0xD6D0 with newCodes and 0xD0D6 without.
        if (!(b == 0xA1 && trail == 0xA1))
          places[{uint16_t(newCodes ? b << 8 | trail : trail << 8 | b), record}][field].push_back(position);
        position += 2;
        i += 2;
      } else {
        if (b != ' ') places[{b, record}][field].push_back(position);
        position += 1;
        i += 1;
      }
    }
  }
  // A segment holds the positions of one field that share bits 16-23, at most 65,535 of them.
  std::vector<TDicPosting> postings;
  for (const auto& [key, fields] : places) {
    TDicPosting posting{key.first, key.second, {}};
    for (const auto& [field, positions] : fields)
      for (const uint32_t position : positions) {
        const auto high = static_cast<uint8_t>(position >> 16);
        // The limit is 65,535 because DictionaryFile stores the count as u16, where 65,536 would
        // become 0. Position 70,000 goes to high byte 1, low word 4,464.
        if (posting.Segments.empty() || posting.Segments.back().Field != field ||
            posting.Segments.back().High != high || posting.Segments.back().Positions.size() == 0xFFFF)
          posting.Segments.push_back({field, high, {}});
        posting.Segments.back().Positions.push_back(static_cast<uint16_t>(position));
      }
    postings.push_back(posting);
  }
  return postings;
}

TItemFiles::TItemFiles(const THeaderFields& header, TFormat format)
    : header_(header), format_(std::move(format)) {}

// Map nodes do not move, so a returned reference stays valid while further volumes are added.
TGroupFile& TItemFiles::Volume(int kind, int volume) {
  auto key = std::make_pair(kind, volume);
  auto found = volumes_.find(key);
  if (found == volumes_.end()) found = volumes_.emplace(key, TGroupFile(header_)).first;
  return found->second;
}

void TItemFiles::AddRecord(int kind, const TBytes& record) {
  // Records are written end to end, so one of the wrong length would shift every record after it.
  if (static_cast<int>(record.Size()) != format_.RecordSizes[kind])
    throw std::logic_error("fixture record of the wrong size");
  records_[kind].push_back(record.Data());
}

void TItemFiles::AddDeleted(int kind, int32_t item) { deleted_[kind].push_back(item); }

void TItemFiles::AddFiles(std::map<std::string, std::string>& files) const {
  for (int kind = 0; kind < 5; ++kind) {
    // An omitted or empty kind gets no index file, yet its volumes are still written below.
    if (omitted_[kind] || format_.IndexNames[kind].empty() ||
        (records_[kind].empty() && deleted_[kind].empty() && trailers_[kind].empty()))
      continue;
    TGroupFile index(header_);
    if (format_.Counted) {
      index.I32(static_cast<int32_t>(records_[kind].size()));
      index.I32(static_cast<int32_t>(deleted_[kind].size()));
    }
    for (const auto& record : records_[kind]) index.Raw(record);
    index.Raw(trailers_[kind]);
    for (int32_t item : deleted_[kind]) index.I32(item).I32(-1);
    files[format_.IndexNames[kind]] = index.Data();
  }
  for (const auto& [key, volume] : volumes_) files[format_.VolumeName(key.first, key.second)] = volume.Data();
}

TScratchFolder::TScratchFolder() {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder for a fixture");
}

std::string TScratchFolder::Path() const { return dir_.path().toStdString() + "/"; }

void TScratchFolder::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(Path() + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("fixture file not written: " + name);
}

std::string TScratchFolder::Read(const std::string& name) const {
  std::ifstream in(Path() + name, std::ios::binary);
  // A missing file reads as an empty string, with no error.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fixtures
