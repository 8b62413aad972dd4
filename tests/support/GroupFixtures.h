#pragma once
// Byte-level builders for data-group fixtures: little-endian values, content blocks in every
// stored form, files with the 16-byte header and scratch folders. Fixtures written with these are
// independent of the program's own data-group writer, so that a layout error made the same way in
// the writer and in a reader still shows.

#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fixtures {

// Little-endian byte builder.
class TBytes {
 public:
  TBytes& U8(uint8_t v);
  TBytes& U16(uint16_t v);
  TBytes& I32(int32_t v);
  TBytes& U32(uint32_t v);
  TBytes& F32(float v);
  TBytes& F64(double v);
  TBytes& Raw(std::string_view bytes);
  TBytes& Zeros(size_t n);
  TBytes& Str(std::string_view text);                 // i32 length, then the bytes
  TBytes& IntList(const std::vector<int32_t>& values);  // i32 count, then the values

  void PatchU16(size_t at, uint16_t v);
  void PatchI32(size_t at, int32_t v);

  size_t Size() const { return data_.size(); }
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
};

// How a content block's payload is stored: zlib (positive size) or scrambled (negative size).
enum class TBlockForm { Compressed, Scrambled };

struct TStoredBlock {
  std::string Bytes;  // what lies in the file
  int32_t Size = 0;   // the signed size that refers to it
};

// An empty payload gives size 0 and no bytes.
TStoredBlock EncodeBlock(std::string_view payload, TBlockForm form);

struct TEntry {
  int32_t Offset = 0;
  int32_t Size = 0;
};

struct THeaderFields {
  uint16_t FormatYear = 2005;
  uint16_t MinorVersion = 13;
  uint32_t UnitCode = 200501;
  uint32_t ProductCode = 1;
  int32_t GroupId = 0x1234ABCD;
};

TBytes HeaderBytes(const THeaderFields& header);

// A data file under construction: the header, then whatever is appended.
class TGroupFile : public TBytes {
 public:
  explicit TGroupFile(const THeaderFields& header);
  // Appends a referenced block (no size in front) and returns its entry.
  TEntry AddBlock(std::string_view payload, TBlockForm form = TBlockForm::Compressed);
  // Appends a prefixed block (i32 size, then the bytes).
  void AddPrefixedBlock(std::string_view payload, TBlockForm form = TBlockForm::Compressed);
};

// One posting of a hand-built dictionary file: a record's places of one character code, by
// segment (the group's field byte, the positions' high byte, their low words).
struct TDicSegment {
  uint8_t Field = 0;
  uint8_t High = 0;
  std::vector<uint16_t> Positions;
};
struct TDicPosting {
  uint16_t Code = 0;
  uint32_t Record = 0;
  std::vector<TDicSegment> Segments;
};

// A dictionary file: the header, the u16 entry count and the directory (ascending by code), then
// each code's postings in the order given.
TGroupFile DictionaryFile(const THeaderFields& header, const std::vector<TDicPosting>& postings);

// A text of one field of a record, to be indexed.
struct TFieldText {
  uint32_t Record;
  uint8_t Field;     // the group's byte of the field
  std::string Text;  // GBK
};
// The postings of plain texts: every character but a blank gets a code, a GBK character and a
// full-width blank take two positions; a self-made character "\x01n\x01" is 256 + n. newCodes:
// a GBK character is coded lead byte first, otherwise trail byte first. Positions past 65,535 go
// into segments of their high byte, as the writer puts them.
std::vector<TDicPosting> TextPostings(const std::vector<TFieldText>& texts, bool newCodes);

// The index files and content volumes of a data group under construction, in the frame and under
// the names of one format.
class TItemFiles {
 public:
  struct TFormat {
    std::array<std::string, 5> IndexNames;  // empty: the format has no such kind
    std::array<int, 5> RecordSizes{};
    // Record count and deleted count after the header, deleted items at the end; otherwise the
    // records follow the header, as many as fit.
    bool Counted = true;
    std::function<std::string(int kind, int volume)> VolumeName;
  };

  TItemFiles(const THeaderFields& header, TFormat format);

  // Content volume `volume` of a kind (created on first use).
  TGroupFile& Volume(int kind, int volume);
  // Appends a record (exactly the kind's record size) to the kind's index file.
  void AddRecord(int kind, const TBytes& record);
  void AddDeleted(int kind, int32_t item);
  // A kind whose index file is not written at all.
  void OmitIndexFile(int kind) { omitted_[kind] = true; }
  // Bytes written after the records of a kind's index file.
  void AddIndexTrailer(int kind, std::string bytes) { trailers_[kind] += std::move(bytes); }

  // Adds the index files and the volumes to files, by file name.
  void AddFiles(std::map<std::string, std::string>& files) const;

 private:
  THeaderFields header_;
  TFormat format_;
  std::array<std::vector<std::string>, 5> records_;
  std::array<std::vector<int32_t>, 5> deleted_;
  std::array<bool, 5> omitted_{};
  std::array<std::string, 5> trailers_;
  std::map<std::pair<int, int>, TGroupFile> volumes_;
};

// A temporary folder, removed with everything in it when the object goes.
class TScratchFolder {
 public:
  TScratchFolder();
  // The folder's path with a trailing "/".
  std::string Path() const;
  void Write(const std::string& name, std::string_view bytes) const;
  std::string Read(const std::string& name) const;

 private:
  QTemporaryDir dir_;
};

}  // namespace fixtures
