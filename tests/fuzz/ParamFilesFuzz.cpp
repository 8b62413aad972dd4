// Feeds arbitrary bytes, as the payload of one content block, to every reader of the parameter file
// and the personal-library files (users exchange .sch and .bmk files), and checks that what a reader
// accepts, once written, reads back and writes again to the same bytes.
#include "foundation/Chinese.h"
#include "foundation/ParamFiles.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

TBufferStream Block(const uint8_t* data, size_t size) {
  TBufferStream file;
  TBufferStream payload(1, std::make_shared<std::vector<uint8_t>>(data, data + size));
  if (!WriteContentBlock(file, nullptr, payload)) __builtin_trap();
  file.SetPosition(0);
  return file;
}

std::vector<uint8_t> Payload(TBufferStream& file) {
  file.SetPosition(0);
  TBufferStream payload;
  if (!ReadContentBlock(file, nullptr, payload)) __builtin_trap();
  return payload.Data ? *payload.Data : std::vector<uint8_t>();
}

template <typename DataSet, typename Write>
std::vector<uint8_t> Written(const DataSet& set, Write write) {
  TBufferStream out;
  if (!write(out, set)) __builtin_trap();
  return Payload(out);
}

template <typename DataSet, typename Read, typename Write>
void Check(const uint8_t* data, size_t size, Read read, Write write) {
  DataSet first{};
  TBufferStream in = Block(data, size);
  if (!read(in, first)) return;
  const std::vector<uint8_t> once = Written(first, write);
  DataSet second{};
  TBufferStream again = Block(once.data(), once.size());
  if (!read(again, second) || Written(second, write) != once) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);  // the GBK texts of the tables need no more

  Check<TBookmarkList>(data, size, ReadBookmarks, WriteBookmarks);
  Check<TArticleNotes>(data, size, ReadArticleNotes, WriteArticleNotes);
  Check<TRelatedWordList>(data, size, ReadRelatedWords, WriteRelatedWords);
  Check<std::array<TGYItemWords, SummaryItemCount>>(data, size, ReadItemWords, WriteItemWords);

  TCustomTopicList topics;
  TBufferStream topicBlock = Block(data, size);
  ReadCustomTopics(topicBlock, topics);
  TChineseList pairs;
  TBufferStream pairBlock = Block(data, size);
  ReadChineseList(pairBlock, pairs);
  TSystemParam param;
  TBufferStream paramBlock = Block(data, size);
  ReadSystemParam(paramBlock, param);
  TChartProperties chart;
  TBufferStream chartBlock = Block(data, size);
  ReadChartProperties(chartBlock, chart);
  TSeriesProperties series;
  TBufferStream seriesBlock = Block(data, size);
  ReadSeriesProperties(seriesBlock, series);

  TBufferStream searches = Block(data, size);
  ReadStoredSearches(searches);
  TBufferStream again;
  if (!WriteStoredSearches(again)) __builtin_trap();
  FreeTreeNodes(SearchResultTree);
  return 0;
}
