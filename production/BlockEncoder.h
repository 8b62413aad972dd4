#pragma once
// Content blocks encoded apart from where they are written, so that the data-group writer can
// compress the blocks of its latest items (and put their words in order) on threads of their own
// while it takes the next items.

#include <zlib.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

// A block ready to be stored: its bytes and its signed size (n > 0 zlib data, n < 0 scrambled,
// 0 empty).
struct TEncodedBlock {
  std::vector<uint8_t> Bytes;
  int32_t Size = 0;
  bool Failed = false;  // compression failed or the payload is too large for a block
};

// zlib at level 9 with one deflate state for many blocks: setting the state up anew for each
// block costs more than compressing a small property block. The streams are those of
// CompressBytes.
class TDeflater {
public:
  TDeflater();
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // False on a zlib error.
  bool Compress(std::span<const uint8_t> payload, std::vector<uint8_t>& out);

private:
  z_stream Stream{};
  bool Ready = false;
};

// Compressed when compress is set and that makes the payload smaller, scrambled otherwise. The
// block's bytes keep their storage for the next block encoded into it.
void EncodeBlock(std::span<const uint8_t> payload, bool compress, TDeflater& deflater, TEncodedBlock& block);

// The blocks of one item: each payload is encoded into its block. The payloads stay untouched
// until the job is done.
struct TEncodeJob {
  std::vector<std::pair<const std::vector<uint8_t>*, TEncodedBlock*>> Blocks;
  std::function<void()> Also;  // more of the item's work, done on the same thread first
  bool Compress = true;
  bool Done = false;
  bool Awaited = false;  // a caller waits for it: the thread that finishes it wakes the caller
};

class TBlockEncoder {
public:
  explicit TBlockEncoder(int threads);
  ~TBlockEncoder();  // finishes the jobs submitted
  TBlockEncoder(const TBlockEncoder&) = delete;
  TBlockEncoder& operator=(const TBlockEncoder&) = delete;

  // The job may wait in the queue until a few more come or a caller waits for one.
  void Submit(TEncodeJob& job);
  // Returns when the job is done.
  void Wait(TEncodeJob& job);

private:
  void Run();

  std::mutex Mutex;
  std::condition_variable Queued;  // a job or the stop for the threads
  std::condition_variable Done;    // an awaited job done, for Wait
  std::deque<TEncodeJob*> Queue;
  bool Stopping = false;
  std::vector<std::thread> Threads;  // last: they start when everything else is ready
};
