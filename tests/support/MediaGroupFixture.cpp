/*
 * Adds pictures, tables and page images to a 2005 group, one call per item. Each call first
 * appends the item's blocks to volume 0 of its kind and then writes an index record holding their
 * entries, because offsets are known only once the blocks are placed. Record fields that a test
 * does not choose get fixed values, and AddRecord throws if the record's length is wrong.
 */
#include "MediaGroupFixture.h"

namespace fixtures {

namespace {

constexpr int kMinor = 13;
constexpr int kPicture = 1, kTable = 2, kPage = 4;
const TEntry kNoBlock{-1, 0};

TBytes& Entry(TBytes& bytes, const TEntry& entry) { return bytes.I32(entry.Offset).I32(entry.Size); }

TEntry OptionalBlock(TGroupFile& volume, const std::string& payload) {
  // Through AddBlock an empty payload would get the current offset with size 0, not the offset -1
  // of kNoBlock.
  return payload.empty() ? kNoBlock : volume.AddBlock(payload);
}

// The property block of a picture or a table: 分类, 地区, three empty titles, two dates, thirteen
// empty lists and no caption.
std::string EmptyMediaProperty() {
  TBytes property;
  property.Str("").Str("");
  // A zero i32 stands for an empty title. The whole property comes to 80 zero bytes: 8 + 12 + 8 +
  // 52.
  for (int title = 0; title < 3; ++title) property.I32(0);
  property.I32(0).I32(0);
  for (int list = 0; list < 13; ++list) property.IntList({});
  return property.Data();
}

}  // namespace

TGroup2005Builder MediaGroup2005(int32_t groupId) {
  TGroup2005Builder group(kMinor, groupId);
  group.SettingsLine = std::string(25, ',');
  group.TagBytes = GoldenTagBytes(kMinor);
  return group;
}

void AddPicture(TGroup2005Builder& group, const TMediaPicture& picture) {
  TGroupFile& volume = group.Volume(kPicture, 0);
  const TEntry property = volume.AddBlock(EmptyMediaProperty());
  const TEntry data = volume.AddBlock(picture.Data);
  const TEntry thumbnail = OptionalBlock(volume, picture.Thumbnail);
  TBytes record;
  record.I32(0).U8(picture.FormatCode).U16(0).U16(1).U16(1);
  Entry(record, property);
  Entry(record, data);
  Entry(record, thumbnail);
  // These ten values complete the record: 11 + 24 + 40 = 75 bytes.
  record.I32(0).I32(0).I32(-1).I32(0).I32(0).I32(0).I32(-1).I32(-1).I32(0).I32(0);
  group.AddRecord(kPicture, record);
}

void AddTable(TGroup2005Builder& group, const TMediaTable& table) {
  TGroupFile& volume = group.Volume(kTable, 0);
  const TEntry property = volume.AddBlock(EmptyMediaProperty());
  const TEntry data = volume.AddBlock(table.Data);
  const TEntry thumbnail = OptionalBlock(volume, table.Thumbnail);
  TBytes record;
  record.I32(0).F64(0).F64(0).U8(table.FormatCode).U16(0).U16(1).U16(1);
  Entry(record, property);
  Entry(record, data);
  Entry(record, thumbnail);
  record.I32(0).I32(0).I32(0).I32(-1).I32(-1).I32(0).I32(0);
  group.AddRecord(kTable, record);
}

void AddPage(TGroup2005Builder& group, const TMediaPage& page) {
  TGroupFile& volume = group.Volume(kPage, 0);
  const TEntry picture = OptionalBlock(volume, page.Picture);
  const TEntry thumbnail = OptionalBlock(volume, page.Thumbnail);
  // One offset and a count stand for all the pieces, so they must lie back to back; the offset
  // points at the first piece's size.
  int32_t offset = page.PageFile.empty() ? 0 : static_cast<int32_t>(volume.Size());
  int32_t blocks = static_cast<int32_t>(page.PageFile.size());
  for (size_t i = 0; i < page.PageFile.size(); ++i) {
    // With FirstDamagedPiece = 1, piece 0 stays whole and the later ones are damaged.
    if (i < page.FirstDamagedPiece) {
      volume.AddPrefixedBlock(page.PageFile[i]);
    } else {
      // A zlib header followed by bytes that are no deflate stream.
      const std::string damaged = "\x78\x9c\xff\xff\xff\xff" + page.PageFile[i];
      // The size counts the six added bytes, so the pieces can still be stepped over one by one
      // and only unpacking fails.
      volume.I32(static_cast<int32_t>(damaged.size())).Raw(damaged);
    }
  }
  // The pieces stay in the volume; only the record's entry changes.
  if (page.OwnEntry) {
    offset = page.PageFileOffset;
    blocks = page.PageFileBlocks;
  }
  TBytes property;
  property.Str(page.Name);
  for (int list = 0; list < 8; ++list) property.IntList({});
  const TEntry propertyBlock = volume.AddBlock(property.Data());
  TBytes record;
  record.I32(page.Date).U16(0).U8(page.FormatCode);
  Entry(record, propertyBlock);
  record.I32(offset).I32(blocks);
  Entry(record, picture);
  Entry(record, thumbnail);
  record.I32(page.QiHao).I32(0).I32(0).I32(-1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
  group.AddRecord(kPage, record);
}

std::string TableBlockOfSize(double width, double height) {
  TBytes block;
  block.U8(1).F64(width).F64(height);
  return block.Data();
}

}  // namespace fixtures
