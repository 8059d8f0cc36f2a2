// A least-recently-used cache of shared, immutable values, bounded by the sum of their costs
// (bytes, roughly). Safe to use from many threads at once. A value costlier than the whole
// bound is handed back but not kept.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace ostrevane::serve {

template <class Key, class Value, class Hash = std::hash<Key>>
class BoundedCache {
 public:
  explicit BoundedCache(std::size_t max_cost) : max_cost_(max_cost) {}

  // The value kept for `key`, now the most recently used; null when none is kept.
  std::shared_ptr<const Value> find(const Key& key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it == index_.end()) {
      ++misses_;
      return nullptr;
    }
    ++hits_;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->value;
  }

  // Keeps `value` under `key` (replacing what was there), dropping the least recently used
  // values while the costs exceed the bound.
  void insert(const Key& key, std::shared_ptr<const Value> value, std::size_t cost) {
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(key); it != index_.end()) {
      cost_ -= it->second->cost;
      order_.erase(it->second);
      index_.erase(it);
    }
    if (cost > max_cost_) return;
    order_.push_front(Entry{key, std::move(value), cost});
    index_.emplace(key, order_.begin());
    cost_ += cost;
    while (cost_ > max_cost_) {
      const Entry& last = order_.back();
      cost_ -= last.cost;
      index_.erase(last.key);
      order_.pop_back();
    }
  }

  struct Stats {
    std::size_t entries = 0;
    std::size_t cost = 0;
    std::size_t max_cost = 0;
    std::size_t hits = 0;
    std::size_t misses = 0;
  };
  Stats stats() const {
    std::lock_guard lock(mutex_);
    return {index_.size(), cost_, max_cost_, hits_, misses_};
  }

 private:
  struct Entry {
    Key key;
    std::shared_ptr<const Value> value;
    std::size_t cost = 0;
  };

  mutable std::mutex mutex_;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
  std::size_t max_cost_;
  std::size_t cost_ = 0;
  std::size_t hits_ = 0;
  std::size_t misses_ = 0;
};

}  // namespace ostrevane::serve
