#include "production/BlockEncoder.h"

#include "foundation/Compress.h"

#include <climits>

TDeflater::TDeflater() { Ready = deflateInit(&Stream, Z_BEST_COMPRESSION) == Z_OK; }

TDeflater::~TDeflater() {
  if (Ready) deflateEnd(&Stream);
}

bool TDeflater::Compress(std::span<const uint8_t> payload, std::vector<uint8_t>& out) {
  if (!Ready || deflateReset(&Stream) != Z_OK) return false;
  // The bound lets one call with Z_FINISH end the stream.
  out.resize(deflateBound(&Stream, uLong(payload.size())));
  Stream.next_in = const_cast<Bytef*>(payload.data());
  Stream.avail_in = uInt(payload.size());
  Stream.next_out = out.data();
  Stream.avail_out = uInt(out.size());
  const int rc = deflate(&Stream, Z_FINISH);
  out.resize(Stream.total_out);
  return rc == Z_STREAM_END;
}

void EncodeBlock(std::span<const uint8_t> payload, bool compress, TDeflater& deflater, TEncodedBlock& block) {
  block.Bytes.clear();
  block.Size = 0;
  block.Failed = false;
  if (payload.empty()) return;
  if (payload.size() > size_t(INT32_MAX)) {
    block.Failed = true;
    return;
  }
  try {
    if (compress) {
      if (!deflater.Compress(payload, block.Bytes)) {
        block.Bytes.clear();
        block.Failed = true;
        return;
      }
      if (!block.Bytes.empty() && block.Bytes.size() < payload.size()) {
        block.Size = int32_t(block.Bytes.size());
        return;
      }
    }
    block.Bytes = XorScramble(payload);
    block.Size = -int32_t(block.Bytes.size());
  } catch (const std::exception&) {  // memory
    block = TEncodedBlock();
    block.Failed = true;
  }
}

TBlockEncoder::TBlockEncoder(int threads) {
  for (int i = 0; i < threads; ++i) Threads.emplace_back([this] { Run(); });
}

TBlockEncoder::~TBlockEncoder() {
  {
    std::lock_guard lock(Mutex);
    Stopping = true;
  }
  Queued.notify_all();
  for (std::thread& thread : Threads) thread.join();
}

namespace {

// Jobs queued before a thread is woken for them: a wake-up costs a system call on each side,
// more than a small job, and the caller waits for a job only a good many jobs later.
constexpr size_t kWakeBatch = 4;

}  // namespace

void TBlockEncoder::Submit(TEncodeJob& job) {
  bool wake = false;
  {
    std::lock_guard lock(Mutex);
    job.Done = false;
    job.Awaited = false;
    Queue.push_back(&job);
    wake = Queue.size() >= kWakeBatch;
  }
  if (wake) Queued.notify_one();
}

// The threads are woken for the jobs queued short of a batch; the caller is woken only when the
// job it waits for is done, not by every job done before it.
void TBlockEncoder::Wait(TEncodeJob& job) {
  std::unique_lock lock(Mutex);
  if (job.Done) return;
  Queued.notify_all();
  job.Awaited = true;
  Done.wait(lock, [&job] { return job.Done; });
  job.Awaited = false;
}

void TBlockEncoder::Run() {
  TDeflater deflater;
  std::unique_lock lock(Mutex);
  for (;;) {
    Queued.wait(lock, [this] { return !Queue.empty() || Stopping; });
    if (Queue.empty()) return;  // stopping, and nothing left to do
    TEncodeJob* job = Queue.front();
    Queue.pop_front();
    lock.unlock();
    if (job->Also) job->Also();
    for (const auto& [payload, block] : job->Blocks) EncodeBlock(*payload, job->Compress, deflater, *block);
    lock.lock();
    job->Done = true;
    if (job->Awaited) Done.notify_all();
  }
}
