#pragma once
// Rasterizes SVG pictures on threads of their own, so that a big picture (a full-view
// background takes 100 ms and more at full size) never stalls a frame, and the many
// pictures of a scene's first frame are made side by side. Only pixels cross over: the
// main thread turns them into textures.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop/raster.h"

namespace salon::desktop {

class SvgWorker {
 public:
  struct Job {
    std::string key;     // what the result is filed under
    std::string family;  // the picture (and whether as a silhouette), whatever its size
    std::string name;
    std::shared_ptr<const std::string> document;
    int w = 0, h = 0;
    bool white = false;
    int bandY = 0, bandRows = 0;  // a band of rows of the picture; 0 rows: all of it
    uint64_t ticket = 0;          // handed back with the result
    int partX = 0, partCols = 0;  // of the band, only these columns; 0 columns: all of them
    // What is drawn of the w x h picture.
    int firstCol() const { return partCols > 0 ? partX : 0; }
    int cols() const { return partCols > 0 ? partCols : w; }
    int firstRow() const { return bandRows > 0 ? bandY : 0; }
    int rows() const { return bandRows > 0 ? bandRows : h; }
  };
  struct Done {
    std::string key;
    std::string family;
    std::string name;
    Pixels pixels;  // empty on failure
    std::string error;
    int bandY = 0, bandRows = 0;
    int w = 0, h = 0;  // of the whole picture
    uint64_t ticket = 0;
    size_t bytes = 0;  // counted in flight until taken
  };

  // `threads` 0: one fewer than the cores the process may use, from 2 to 6. `maxBytes` caps the
  // pixels in flight (being drawn, or made and not yet taken): a job waits while it would
  // go over, unless nothing is in flight. 0: no cap.
  explicit SvgWorker(unsigned threads = 0, size_t maxBytes = 0);
  ~SvgWorker();
  SvgWorker(const SvgWorker&) = delete;
  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }
  // The threads' nice level above the process's own.
  static constexpr int kNice = 10;

  // Urgent jobs (nothing can be drawn in their place) go ahead of the others.
  void request(Job job, bool urgent = false);
  // Drops the jobs of these keys that have not started; returns the keys dropped.
  std::vector<std::string> cancel(const std::vector<std::string>& keys);
  std::vector<Done> take();
  // Waits until nothing is queued or being drawn: true. False when it returns early, the
  // workers being held back by the cap until the results are taken.
  bool waitIdle();
  // Waits until none of these keys is queued or being drawn (or, false, held back).
  bool waitFor(const std::vector<std::string>& keys);
  bool idle() const;
  // Once nothing is queued, a thread hands the memory freed since back to the system:
  // what a batch of pictures took (parsed documents, librsvg's intermediate pictures,
  // results just under the size glibc maps on its own) stays in the threads' arenas
  // otherwise. Call it after freeing the results taken.
  void handBackMemory();
  // Pixels in flight now, and the most there have been.
  size_t bytesInFlight() const;
  size_t peakBytesInFlight() const;
  static size_t bytesOf(const Job& job) { return static_cast<size_t>(job.cols()) * static_cast<size_t>(job.rows()) * 4; }

 private:
  void run();
  bool heldBack() const;  // with the lock held

  mutable std::mutex mutex_;
  std::condition_variable wake_, quiet_;
  std::deque<Job> queue_;
  std::vector<Done> done_;
  int working_ = 0;              // threads drawing now
  std::vector<std::string> busy_;  // the keys they draw
  bool stop_ = false;
  bool handBack_ = false;
  size_t maxBytes_ = 0;
  size_t inFlight_ = 0, peakInFlight_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace salon::desktop
