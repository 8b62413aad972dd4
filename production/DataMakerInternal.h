#pragma once
// What the parts of the data-group writer share: the value lists of each kind with their summary
// items, the number of compressing threads and the little-endian fields of a fixed-size index
// record.

#include "foundation/Compress.h"
#include "foundation/StructureRecords.h"

#include <array>
#include <utility>

#include <cstdint>
#include <cstring>
#include <vector>

namespace maker_rows {

// The value lists that each kind's record carries, with their summary-item rows: the writer
// attaches the item to each value, an export renumbers each value.
using TValueField = std::pair<int, TIntegerList*>;
inline std::array<TValueField, 12> ArticleValueFields(TArticleIndex& index) {
  return {{{gyBanHao, &index.BanHao}, {gyZuoZhe, &index.ZuoZhe}, {gyLanMu, &index.LanMu},
           {gyBanMing, &index.BanMing}, {gyZhuanTi, &index.ZhuanTi}, {gyZhuanKan, &index.ZhuanKan},
           {gyTiCai, &index.TiCai}, {gyRenWu, &index.RenWu}, {gyJiGou, &index.JiGou},
           {gyGuanJC, &index.GuanJC}, {gyBianJi, &index.BianJi}, {gyLaiYuan, &index.LaiYuan}}};
}
template <typename TPictureOrTable>
std::array<TValueField, 10> GraphicValueFields(TPictureOrTable& index) {
  return {{{gyBanHao, &index.BanHao}, {gyLanMu, &index.LanMu}, {gyZuoZhe, &index.ZuoZhe},
           {gyBanMing, &index.BanMing}, {gyZhuanTi, &index.ZhuanTi}, {gyZhuanKan, &index.ZhuanKan},
           {gyRenWu, &index.RenWu}, {gyJiGou, &index.JiGou}, {gyBianJi, &index.BianJi},
           {gyLaiYuan, &index.LaiYuan}}};
}
inline std::array<TValueField, 7> AdvertValueFields(TAdvertIndex& index) {
  return {{{gyBanHao, &index.BanHao}, {gyGuanJC, &index.GuanJC}, {gyBanMing, &index.BanMing},
           {gyDanWei, &index.DanWei}, {gyChanPin, &index.ChanPin}, {gyPinPai, &index.PinPai},
           {gyLeiXing, &index.LeiXing}}};
}
inline std::array<TValueField, 4> FormatValueFields(TFormatIndex& index) {
  return {{{gyBanHao, &index.BanHao}, {gyBanMing, &index.BanMing}, {gyZhuanKan, &index.ZhuanKan},
           {gyBianJi, &index.BianJi}}};
}

}  // namespace maker_rows

// Threads that compress the blocks of articles and adverts: level-9 compression is most of the
// writer's work, so every processor the writer may run on but one (the writer's own) takes part,
// and never fewer than two.
int EncoderThreads();
// Items that wait at most for their blocks beyond the one being indexed: enough that the writer
// seldom waits for one, which on a busy machine costs a wake-up of its thread each time, and that
// every encoder has an item to take.
inline constexpr size_t kPendingItems = 16;
// When more items wait, the writer waits for this many of the oldest and writes them together:
// waiting for each item alone wakes the writer's thread once an item, and a wake-up (two thread
// switches, on a virtual machine an interrupt through the host) costs more than writing the item.
inline constexpr size_t kFlushBatch = 8;
static_assert(kFlushBatch <= kPendingItems);

namespace maker_record {

inline void PutU8(std::vector<uint8_t>& record, int at, uint8_t value) { record.at(at) = value; }

inline void PutU16(std::vector<uint8_t>& record, int at, uint16_t value) {
  record.at(at) = uint8_t(value);
  record.at(at + 1) = uint8_t(value >> 8);
}

inline void PutI32(std::vector<uint8_t>& record, int at, int32_t value) {
  const auto v = uint32_t(value);
  for (int i = 0; i < 4; ++i) record.at(at + i) = uint8_t(v >> (8 * i));
}

inline void PutF64(std::vector<uint8_t>& record, int at, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) record.at(at + i) = uint8_t(bits >> (8 * i));
}

inline void PutEntry(std::vector<uint8_t>& record, int at, const TBlockEntry& entry) {
  PutI32(record, at, entry.Offset);
  PutI32(record, at + 4, entry.Size);
}

}  // namespace maker_record
