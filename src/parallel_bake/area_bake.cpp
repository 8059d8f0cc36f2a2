/*
 * Bakes a list of landblocks through one shared Run. Each worker, on its own jthread or on the
 * calling thread, claims an index from an atomic counter and bakes that landblock with its own
 * BakeCaches. It writes the landblock's file when an output directory is given and stores the
 * manifest row in that index's slot. The first error is kept and stops further claims. Running out
 * of memory is only flagged in the catch and turned into an error after the workers end. The
 * caller waits on a condition variable counting finished workers, reports progress every 100 ms,
 * then takes the result.
 */
#include "parallel_bake/area_bake.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "landblock_files/landblock_file.h"
#include "landblock_files/landblock_lines.h"

namespace ostrevane::parallel_bake {

// Grows the pool up to `index`, so asking for worker 3 first makes caches 0 to 3. bake_area asks
// for every worker's caches on the calling thread before any thread starts, so the vector is never
// grown concurrently. unique_ptr keeps earlier references valid as it grows.
bake::BakeCaches& CachePool::worker(std::size_t index) {
  while (caches_.size() <= index) caches_.push_back(std::make_unique<bake::BakeCaches>());
  return *caches_[index];
}

bake::SkipLog CachePool::skipped() const {
  bake::SkipLog merged;
  for (const auto& caches : caches_) merged.merge(caches->skipped);
  return merged;
}

// Scene and mesh records are summed over all workers' caches.
std::size_t CachePool::records_read() const {
  std::size_t read = 0;
  for (const auto& caches : caches_) {
    read += caches->scenes.records_read() + caches->meshes.records_read();
  }
  return read;
}

namespace {

// What the workers share: the next landblock to take, the slots they fill, the first failure.
class Run {
 public:
  Run(const bake::BakeInputs& inputs, std::span<const std::uint16_t> ids,
      const AreaBakeOptions& options, const landblock_files::OutputFiles* out)
      : inputs_(inputs), ids_(ids), options_(options), out_(out), rows_(ids.size()) {}

  // Bakes landblocks until none is left; after_each runs after every landblock.
  template <typename AfterEach>
  void work(bake::BakeCaches& caches, AfterEach after_each) {
    try {
      // The worker's lines, their room kept from one landblock to the next.
      landblock_files::LandblockLines lines;
      // A relaxed read is enough: the flag only stops further claims, and the error itself is
      // guarded by mutex_.
      while (!failed_.load(std::memory_order_relaxed)) {
        // fetch_add hands each index to exactly one worker. Claims past the end only end the loop,
        // so the counter may overshoot by up to the number of workers.
        const std::size_t taken = next_.fetch_add(1);
        if (taken >= ids_.size()) break;
        // With 5 ids, taken 0 bakes slot 4 and taken 4 bakes slot 0; the rows still land in the
        // order of the ids given.
        const std::size_t slot = options_.reverse_order ? ids_.size() - 1 - taken : taken;
        if (auto done = bake_one(caches, slot, lines); !done) {
          fail(std::move(done).error());
          break;
        }
        after_each();
      }
    } catch (const std::bad_alloc&) {
      // Nothing that allocates here: the error is made once the workers are done.
      out_of_memory_.store(true);
      // Other workers see this at their next claim and stop.
      failed_.store(true);
    }
    // Counted under the mutex even after a failure, so wait sees every worker end; the notify
    // wakes it before its 100 ms timeout.
    std::lock_guard lock(mutex_);
    ++finished_workers_;
    changed_.notify_all();
  }

  // The only worker, on the calling thread: progress between landblocks, about ten times a
  // second, and once at the end.
  void work_alone(bake::BakeCaches& caches, std::chrono::steady_clock::time_point start) {
    // The first report comes no sooner than 100 ms after the work begins.
    auto reported = std::chrono::steady_clock::now();
    work(caches, [&] {
      if (!options_.on_progress) return;
      const auto now = std::chrono::steady_clock::now();
      if (now - reported < std::chrono::milliseconds(100)) return;
      reported = now;
      options_.on_progress(progress(start));
    });
    // One last report after the final landblock, even when less than 100 ms has passed since the
    // previous one.
    if (options_.on_progress) options_.on_progress(progress(start));
  }

  // Waits for `workers` workers, reporting progress meanwhile.
  void wait(std::size_t workers, std::chrono::steady_clock::time_point start) {
    std::unique_lock lock(mutex_);
    while (finished_workers_ < workers) {
      // Wakes when a worker finishes, or every 100 ms to report. The lock is dropped around the
      // callback so that finishing workers are not held up.
      changed_.wait_for(lock, std::chrono::milliseconds(100));
      if (options_.on_progress) {
        lock.unlock();
        options_.on_progress(progress(start));
        lock.lock();
      }
    }
  }

  Progress progress(std::chrono::steady_clock::time_point start) const {
    // The atomics are read one by one, so the counts may come from slightly different moments.
    return {done_.load(), ids_.size(), placements_.load(),
            std::chrono::steady_clock::now() - start};
  }

  [[nodiscard]] std::expected<AreaBakeResult, error_chain::ErrorChain> result(
      std::chrono::steady_clock::time_point start) && {
    // Running out of memory takes precedence over any stored error.
    if (out_of_memory_.load()) return std::unexpected(error_chain::out_of_memory_error());
    if (error_) return std::unexpected(std::move(*error_));
    AreaBakeResult result;
    result.rows = std::move(rows_);
    result.placements = placements_.load();
    result.elapsed = std::chrono::steady_clock::now() - start;
    return result;
  }

 private:
  [[nodiscard]] std::expected<void, error_chain::ErrorChain> bake_one(
      bake::BakeCaches& caches, std::size_t slot, landblock_files::LandblockLines& lines) {
    const std::uint16_t id = ids_[slot];
    // A fresh placement vector for each landblock, while `lines` keeps its room across landblocks.
    std::vector<scenery::Placement> placements =
        bake::bake_landblock_from_archives(inputs_, caches, id);
    if (options_.adjust_placements) options_.adjust_placements(id, placements);
    landblock_files::format_landblock_lines(lines, id, placements, options_.floats);
    if (out_ != nullptr) {
      auto written = landblock_files::write_landblock_file(*out_, lines);
      // On a write failure the slot stays unfilled and the landblock is not counted as done.
      if (!written) return written;
    }
    // Each slot is written by one worker only, so rows_ needs no lock; it is read only after every
    // worker has finished.
    rows_[slot] = bake_manifest::manifest_row(lines, placements);
    placements_.fetch_add(lines.count);
    done_.fetch_add(1);
    return {};
  }

  void fail(error_chain::ErrorChain error) {
    std::lock_guard lock(mutex_);
    // Only the first failure is kept; later ones are dropped.
    if (!error_) error_ = std::move(error);
    failed_.store(true);
  }

  const bake::BakeInputs& inputs_;
  std::span<const std::uint16_t> ids_;
  const AreaBakeOptions& options_;
  const landblock_files::OutputFiles* out_;  // none when the files are not written
  std::vector<bake_manifest::ManifestRow> rows_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> done_{0};
  std::atomic<std::uint64_t> placements_{0};
  std::atomic<bool> failed_{false};
  std::atomic<bool> out_of_memory_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t finished_workers_ = 0;
  std::optional<error_chain::ErrorChain> error_;
};

}  // namespace

std::expected<AreaBakeResult, error_chain::ErrorChain> bake_area(const bake::BakeInputs& inputs,
                                                                 std::span<const std::uint16_t> ids,
                                                                 const AreaBakeOptions& options,
                                                                 CachePool& caches) {
  const auto start = std::chrono::steady_clock::now();
  // Jobs are clamped to 1 through ids.size(): 8 jobs for 3 ids start 3 workers, and an empty id
  // list still runs one job that finds nothing to take.
  const std::size_t jobs = std::max<std::size_t>(1, std::min(options.jobs, ids.size()));
  std::optional<landblock_files::OutputFiles> out;
  // The directory is opened before any work, so a failure here returns before anything is baked.
  if (options.out_dir) {
    auto opened = landblock_files::OutputFiles::open(*options.out_dir);
    if (!opened) return std::unexpected(std::move(opened).error());
    out.emplace(std::move(*opened));
  }
  Run run(inputs, ids, options, out ? &*out : nullptr);
  if (jobs == 1) {
    // No thread for one job: the calling thread does the work.
    run.work_alone(caches.worker(0), start);
    return std::move(run).result(start);
  }
  {
    // The jthreads join when this block ends, after wait has seen all of them finish, so result
    // reads rows_ only once every thread is gone.
    std::vector<std::jthread> workers;
    workers.reserve(jobs);
    for (std::size_t w = 0; w < jobs; ++w) {
      // Taken here, on the calling thread, before the thread that uses it starts.
      bake::BakeCaches& worker_caches = caches.worker(w);
      workers.emplace_back([&run, &worker_caches] { run.work(worker_caches, [] {}); });
    }
    run.wait(jobs, start);
  }
  return std::move(run).result(start);
}

}  // namespace ostrevane::parallel_bake
