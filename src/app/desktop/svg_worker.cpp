#include "app/desktop/svg_worker.h"

#include <algorithm>
#include <utility>

#include "app/desktop/usable_cores.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace salon::desktop {

SvgWorker::SvgWorker(unsigned threads, size_t maxBytes) : maxBytes_(maxBytes) {
  if (threads == 0) threads = std::clamp(usableCores(), 3u, 7u) - 1;
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

SvgWorker::~SvgWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void SvgWorker::request(Job job, bool urgent) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (urgent)
      queue_.push_front(std::move(job));
    else
      queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

std::vector<std::string> SvgWorker::cancel(const std::vector<std::string>& keys) {
  std::vector<std::string> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (std::find(keys.begin(), keys.end(), it->key) != keys.end()) {
      dropped.push_back(it->key);
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  if (queue_.empty() && working_ == 0) quiet_.notify_all();
  if (maxBytes_ && !dropped.empty()) wake_.notify_all();  // a smaller job may fit now
  return dropped;
}

std::vector<SvgWorker::Done> SvgWorker::take() {
  std::vector<Done> out;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    out = std::exchange(done_, {});
    for (const Done& d : out) inFlight_ -= std::min(inFlight_, d.bytes);
  }
  if (!out.empty() && maxBytes_) wake_.notify_all();  // room again for jobs held back
  return out;
}

bool SvgWorker::heldBack() const {
  // Jobs wait for room that only taking the results makes.
  return maxBytes_ && !done_.empty() && !queue_.empty() && inFlight_ + bytesOf(queue_.front()) > maxBytes_;
}

bool SvgWorker::waitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  bool done = false;
  quiet_.wait(lock, [&] { return (done = queue_.empty() && working_ == 0) || heldBack(); });
  return done;
}

bool SvgWorker::waitFor(const std::vector<std::string>& keys) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto among = [&](const std::string& k) {
    if (std::find(busy_.begin(), busy_.end(), k) != busy_.end()) return true;
    for (const Job& j : queue_)
      if (j.key == k) return true;
    return false;
  };
  bool done = false;
  quiet_.wait(lock, [&] { return (done = std::none_of(keys.begin(), keys.end(), among)) || heldBack(); });
  return done;
}

bool SvgWorker::idle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.empty() && working_ == 0;
}

size_t SvgWorker::bytesInFlight() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inFlight_;
}

size_t SvgWorker::peakBytesInFlight() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peakInFlight_;
}

void SvgWorker::run() {
#ifdef __linux__
  // Below the main thread and the driver's threads: on few cores the drawing of a frame
  // goes first, and the pictures take what is left (all of it while a frame waits).
  const auto self = static_cast<id_t>(gettid());
  setpriority(PRIO_PROCESS, self, getpriority(PRIO_PROCESS, self) + kNice);
#endif
  // This thread's own parsed documents, stamped by the job that last drew from each.
  ParsedDocuments documents;
  uint64_t jobs = 0;
  for (;;) {
    Job job;
    size_t bytes = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] {
        return stop_ || (handBack_ && queue_.empty()) ||
               (!queue_.empty() && (inFlight_ == 0 || !maxBytes_ || inFlight_ + bytesOf(queue_.front()) <= maxBytes_));
      });
      if (stop_) return;
      if (queue_.empty()) {  // woken to hand memory back
        handBack_ = false;
        lock.unlock();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        continue;
      }
      job = std::move(queue_.front());
      queue_.pop_front();
      bytes = bytesOf(job);
      inFlight_ += bytes;
      peakInFlight_ = std::max(peakInFlight_, inFlight_);
      ++working_;
      busy_.push_back(job.key);
    }
    Done done{job.key, job.family, job.name, {}, {}, job.bandY, job.bandRows, job.w, job.h, job.ticket, bytes};
    if (const SvgPicture* picture = documents.get(job.name, job.document.get(), ++jobs, done.error)) {
      done.pixels = picture->renderPart(job.w, job.h, job.firstCol(), job.firstRow(), job.cols(), job.rows(), done.error);
      if (job.white) whiten(done.pixels);
    } else if (done.error.empty()) {
      done.error = "not a usable SVG";
    }
    // Documents are kept parsed only while there is more to draw: a batch of pictures
    // (a scene's first frame, a zoom) parses each once a thread, and nothing stays. Freed
    // before the result is handed over, so that the memory handed back after it counts.
    bool more = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      more = !queue_.empty();
    }
    if (!more) documents.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.push_back(std::move(done));
      busy_.erase(std::find(busy_.begin(), busy_.end(), job.key));
      --working_;
    }
    quiet_.notify_all();
  }
}

void SvgWorker::handBackMemory() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handBack_ = true;
  }
  wake_.notify_one();
}

}  // namespace salon::desktop
