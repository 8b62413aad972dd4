/*
 * Thumbnails sit in a list ordered by use, with a hash index of iterators into it. Find moves a
 * hit to the front; Add evicts from the back. List, index and byte total change together under the
 * lock.
 */
#include "dataaccess/ThumbnailCache.h"

size_t TThumbnailCache::TKeyHash::operator()(const TThumbnailKey& key) const noexcept {
  // Kinds from 8 up overlap the group's bits; key equality settles such collisions.
  const uint64_t packed = uint64_t(uint32_t(key.GroupId)) << 32 ^ uint64_t(key.Kind) << 29 ^
                          uint64_t(uint32_t(key.Number));
  return std::hash<uint64_t>()(packed);
}

bool TThumbnailCache::Find(const TThumbnailKey& key, QImage& thumbnail) {
  std::lock_guard guard(lock_);
  const auto found = index_.find(key);
  if (found == index_.end()) return false;
  // Relinks the node, so the iterator in index_ stays valid.
  entries_.splice(entries_.begin(), entries_, found->second);
  thumbnail = found->second->Thumbnail;
  return true;
}

void TThumbnailCache::Add(const TThumbnailKey& key, const QImage& thumbnail) {
  const int64_t size = thumbnail.sizeInBytes();
  if (thumbnail.isNull() || size > byteLimit_) return;
  std::lock_guard guard(lock_);
  // emplace would not overwrite an existing key.
  if (const auto found = index_.find(key); found != index_.end()) Remove(found->second);
  entries_.push_front(TEntry{key, thumbnail});
  index_.emplace(key, entries_.begin());
  bytes_ += size;
  while (bytes_ > byteLimit_) Remove(std::prev(entries_.end()));
}

// Needs lock_ already held; the entry goes last because its key is still read.
void TThumbnailCache::Remove(std::list<TEntry>::iterator entry) {
  bytes_ -= entry->Thumbnail.sizeInBytes();
  index_.erase(entry->Key);
  entries_.erase(entry);
}

void TThumbnailCache::Clear() {
  std::lock_guard guard(lock_);
  index_.clear();
  entries_.clear();
  bytes_ = 0;
}

int64_t TThumbnailCache::Bytes() const {
  std::lock_guard guard(lock_);
  return bytes_;
}

size_t TThumbnailCache::Count() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

TThumbnailCache& MadeThumbnails() {
  static TThumbnailCache cache(int64_t{32} << 20);
  return cache;
}
