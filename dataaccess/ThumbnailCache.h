#pragma once
// Thumbnails made from an item's own picture, table or page picture cost a full decode or a table
// drawing each; the item list asks for them on every repaint. They are kept here while the program
// runs, per item of a data group, up to a fixed amount of memory: when a new one would pass it,
// the thumbnails asked for least recently go first.
//
// One cache serves every thread (the current reader is per thread, the thumbnails of a group are
// the same for all); each call holds the cache's lock.

#include <QImage>

#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>

struct TThumbnailKey {
  int32_t GroupId = 0;
  uint8_t Kind = 0;     // TArticleState
  int32_t Number = 0;   // item number within the kind

  bool operator==(const TThumbnailKey&) const = default;
};

class TThumbnailCache {
 public:
  explicit TThumbnailCache(int64_t byteLimit) : byteLimit_(byteLimit) {}

  // The thumbnail kept for key; false, with thumbnail untouched, when there is none.
  bool Find(const TThumbnailKey& key, QImage& thumbnail);
  // Keeps thumbnail for key (replacing what was kept), then lets the least recently asked for go
  // until the whole fits the limit again. A null image, or one larger than the limit, is not kept.
  void Add(const TThumbnailKey& key, const QImage& thumbnail);
  void Clear();

  // The pixel memory of the kept thumbnails, and their number.
  int64_t Bytes() const;
  size_t Count() const;

 private:
  struct TKeyHash {
    size_t operator()(const TThumbnailKey& key) const noexcept;
  };
  struct TEntry {
    TThumbnailKey Key;
    QImage Thumbnail;
  };
  void Remove(std::list<TEntry>::iterator entry);

  const int64_t byteLimit_;
  mutable std::mutex lock_;
  std::list<TEntry> entries_;  // most recently asked for first
  std::unordered_map<TThumbnailKey, std::list<TEntry>::iterator, TKeyHash> index_;
  int64_t bytes_ = 0;
};

// The program's cache of made thumbnails: 32 MiB, room for more than 1,000 thumbnails of the full
// 84 x 120 box.
TThumbnailCache& MadeThumbnails();
