#pragma once
// A small archive from the sample writer for the tests of the exports: short poems as articles.

#include "platform/GbkText.h"
#include "support/GroupFixtures.h"
#include "tools/SampleArchive.h"

#include <memory>
#include <string>
#include <vector>

namespace webouttest {

// The archive of plan written from the first `poems` poems (at most three) into a scratch folder;
// none when it could not be written.
inline std::unique_ptr<fixtures::TScratchFolder> WriteTinyArchive(const samples::TArchivePlan& plan, size_t poems = 3) {
  using platform::Gbk;
  std::vector<samples::TPassage> passages = {
      {Gbk("春晓"), Gbk("孟浩然"), {Gbk("春眠不觉晓，处处闻啼鸟。"), Gbk("夜来风雨声，花落知多少。")}},
      {Gbk("静夜思"), Gbk("李白"), {Gbk("床前明月光，疑是地上霜。"), Gbk("举头望明月，低头思故乡。")}},
      {Gbk("登鹳雀楼"), Gbk("王之涣"), {Gbk("白日依山尽，黄河入海流。"), Gbk("欲穷千里目，更上一层楼。")}},
  };
  passages.resize(std::min(poems, passages.size()));
  auto archive = std::make_unique<fixtures::TScratchFolder>();
  samples::TArchiveCounts counts;
  std::string error;
  if (!samples::WriteSampleArchive(archive->Path(), plan, passages, counts, error)) archive.reset();
  return archive;
}

}  // namespace webouttest
