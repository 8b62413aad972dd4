#pragma once
// What the parts of the data-group writer share: the summary-item rows it names, the number of
// compressing threads and the little-endian fields of a fixed-size index record.

#include "foundation/Compress.h"
#include "foundation/StructureRecords.h"

#include <array>
#include <utility>

#include <cstdint>
#include <cstring>
#include <vector>

namespace maker_rows {
inline constexpr int kQiHao = 1, kZQiHao = 2, kRiQi = 3, kBanHao = 4, kBanMing = 5, kZhuanKan = 6,
                     kBianJi = 7, kZhuanTi = 8, kLanMu = 9, kFenLei = 10, kTiaoHao = 11,
                     kGuanJC = 15, kZuoZhe = 16, kLaiYuan = 17, kTiCai = 18, kRenWu = 19,
                     kJiGou = 20, kDiQu = 21, kFaBu = 22, kShiShi = 23, kDaXiao = 24, kSeCai = 25,
                     kDanWei = 26, kChanPin = 27, kGGFenLei = 28, kPinPai = 29, kLeiXing = 30,
                     kMianJi = 31, kZiShu = 32;

// The value lists that each kind's record carries, with their summary-item rows: the writer
// attaches the item to each value, an export renumbers each value.
using TValueField = std::pair<int, TIntegerList*>;
inline std::array<TValueField, 12> ArticleValueFields(TArticleIndex& index) {
  return {{{kBanHao, &index.BanHao}, {kZuoZhe, &index.ZuoZhe}, {kLanMu, &index.LanMu},
           {kBanMing, &index.BanMing}, {kZhuanTi, &index.ZhuanTi}, {kZhuanKan, &index.ZhuanKan},
           {kTiCai, &index.TiCai}, {kRenWu, &index.RenWu}, {kJiGou, &index.JiGou},
           {kGuanJC, &index.GuanJC}, {kBianJi, &index.BianJi}, {kLaiYuan, &index.LaiYuan}}};
}
template <typename TPictureOrTable>
std::array<TValueField, 10> GraphicValueFields(TPictureOrTable& index) {
  return {{{kBanHao, &index.BanHao}, {kLanMu, &index.LanMu}, {kZuoZhe, &index.ZuoZhe},
           {kBanMing, &index.BanMing}, {kZhuanTi, &index.ZhuanTi}, {kZhuanKan, &index.ZhuanKan},
           {kRenWu, &index.RenWu}, {kJiGou, &index.JiGou}, {kBianJi, &index.BianJi},
           {kLaiYuan, &index.LaiYuan}}};
}
inline std::array<TValueField, 7> AdvertValueFields(TAdvertIndex& index) {
  return {{{kBanHao, &index.BanHao}, {kGuanJC, &index.GuanJC}, {kBanMing, &index.BanMing},
           {kDanWei, &index.DanWei}, {kChanPin, &index.ChanPin}, {kPinPai, &index.PinPai},
           {kLeiXing, &index.LeiXing}}};
}
inline std::array<TValueField, 4> FormatValueFields(TFormatIndex& index) {
  return {{{kBanHao, &index.BanHao}, {kBanMing, &index.BanMing}, {kZhuanKan, &index.ZhuanKan},
           {kBianJi, &index.BianJi}}};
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
