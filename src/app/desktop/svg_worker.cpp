#include "app/desktop/svg_worker.h"

#include <algorithm>
#include <utility>

namespace salon::desktop {

SvgWorker::SvgWorker(unsigned threads) {
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 2u, 7u) - 1;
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
  return dropped;
}

std::vector<SvgWorker::Done> SvgWorker::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(done_, {});
}

void SvgWorker::waitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  quiet_.wait(lock, [&] { return queue_.empty() && working_ == 0; });
}

void SvgWorker::waitFor(const std::vector<std::string>& keys) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto among = [&](const std::string& k) {
    if (std::find(busy_.begin(), busy_.end(), k) != busy_.end()) return true;
    for (const Job& j : queue_)
      if (j.key == k) return true;
    return false;
  };
  quiet_.wait(lock, [&] { return std::none_of(keys.begin(), keys.end(), among); });
}

bool SvgWorker::idle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.empty() && working_ == 0;
}

void SvgWorker::run() {
  std::map<std::string, std::unique_ptr<SvgPicture>> pictures;  // this thread's own, by name
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      ++working_;
      busy_.push_back(job.key);
    }
    Done done{job.key, job.family, job.name, {}, {}, job.bandY, job.bandRows, job.w, job.h, job.ticket};
    auto& picture = pictures[job.name];
    if (!picture) {
      picture = std::make_unique<SvgPicture>();
      if (!job.document || !picture->load(*job.document, done.error)) picture.reset();
    }
    if (picture) {
      done.pixels = job.bandRows > 0 ? picture->renderRows(job.w, job.h, job.bandY, job.bandRows, done.error)
                                     : picture->render(job.w, job.h, done.error);
      if (job.white && !done.pixels.empty()) done.pixels = whiteSilhouette(done.pixels);
    } else if (done.error.empty()) {
      done.error = "not a usable SVG";
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.push_back(std::move(done));
      busy_.erase(std::find(busy_.begin(), busy_.end(), job.key));
      --working_;
    }
    quiet_.notify_all();
  }
}

}  // namespace salon::desktop
