#pragma once

// Items prepared in order on worker threads while the caller uses the ones
// before them: the print job's coming pictures are loaded, filtered and
// prepared while the current one is drawn.
//
// Items 0 .. count - 1 are started in that order, one worker each, and
// taken in that order. An item starts only when its index is below
// taken + ahead, so at most `ahead` items (prepared or being prepared)
// exist beyond the last one taken, whatever the caller's pace. An
// exception thrown by a preparation is kept and rethrown by the take of
// that item, as if the caller had prepared it.
//
// stop() (and the destructor) ends the workers: no item starts afterwards,
// those being prepared are finished and dropped with every item not taken.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace lumora::print {

template <typename T>
class PrepareAhead {
 public:
  using Prepare = std::function<T(int32_t index)>;

  // One worker per function, which only that worker calls (each may hold
  // what must not be shared between threads, such as a decoder). ahead >= 1.
  PrepareAhead(int32_t count, int32_t ahead, std::vector<Prepare> workers)
      : m_count(count), m_ahead(std::max<int32_t>(1, ahead)) {
    for (Prepare& prepare : workers) {
      if (m_count <= 0 || !prepare) continue;
      try {
        m_workers.emplace_back([this, prepare = std::move(prepare)] { work(prepare); });
      } catch (const std::system_error&) {
        break;  // no thread to be had: the workers started serve alone
      }
    }
  }
  ~PrepareAhead() { stop(); }
  PrepareAhead(const PrepareAhead&) = delete;
  PrepareAhead& operator=(const PrepareAhead&) = delete;

  // The next item, waiting at most `wait` for it; std::nullopt when it is
  // not ready by then (the caller may let events run and ask again).
  // Throws std::logic_error past the last item, after stop() or without a
  // worker.
  std::optional<T> tryTake(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopped || m_taken >= m_count || m_workers.empty()) {
      throw std::logic_error("PrepareAhead: no item left to take");
    }
    if (!m_changed.wait_for(lock, wait, [this] { return m_ready.count(m_taken) != 0; })) return std::nullopt;
    auto found = m_ready.find(m_taken);
    Ready ready = std::move(found->second);
    m_ready.erase(found);
    ++m_taken;
    lock.unlock();
    m_changed.notify_all();  // room for one more
    if (ready.error) std::rethrow_exception(ready.error);
    return std::move(ready.item);
  }

  // The next item, however long it takes.
  T take() {
    for (;;) {
      if (std::optional<T> item = tryTake(std::chrono::milliseconds(1000))) return std::move(*item);
    }
  }

  void stop() {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stopped) return;
      m_stopped = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) {
      if (worker.joinable()) worker.join();
    }
    m_ready.clear();
  }

  // The workers running: none when no thread could be started.
  [[nodiscard]] size_t workerCount() const { return m_workers.size(); }

  // Items started by the workers so far.
  [[nodiscard]] int32_t started() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
  }

  // Waits until no worker has anything it may do: every item started and
  // finished, or no room for the next one (tests).
  void waitUntilIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || (m_busy == 0 && !mayStart()); });
  }

 private:
  struct Ready {
    std::optional<T> item;
    std::exception_ptr error;
  };

  [[nodiscard]] bool mayStart() const { return m_started < m_count && m_started < m_taken + m_ahead; }

  void work(const Prepare& prepare) {
    for (;;) {
      int32_t index = 0;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || mayStart(); });
        if (m_stopped) return;
        index = m_started++;
        ++m_busy;
      }
      Ready ready;
      try {
        ready.item.emplace(prepare(index));
      } catch (...) {
        ready.error = std::current_exception();
      }
      {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_busy;
        if (!m_stopped) m_ready.emplace(index, std::move(ready));
      }
      m_changed.notify_all();
    }
  }

  const int32_t m_count;
  const int32_t m_ahead;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<int32_t, Ready> m_ready;
  int32_t m_started = 0;
  int32_t m_taken = 0;
  int32_t m_busy = 0;
  bool m_stopped = false;
  // Last: the workers use every member above.
  std::vector<std::thread> m_workers;
};

}  // namespace lumora::print
