#pragma once

// Items prepared in order on one worker thread while the caller uses the
// ones before them: the print job's coming pictures are loaded, filtered
// and prepared while the current one is drawn.
//
// Items 0 .. count - 1 are prepared in that order and taken in that order.
// The worker starts item i only when i < taken + ahead, so at most `ahead`
// items (prepared or being prepared) exist beyond the last one taken,
// whatever the caller's pace. An exception thrown by `prepare` is kept and
// rethrown by the take of that item, as if the caller had prepared it.
//
// stop() (and the destructor) ends the worker: no item starts afterwards,
// the one being prepared is finished and dropped with every item not taken.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace lumora::print {

template <typename T>
class PrepareAhead {
 public:
  using Prepare = std::function<T(int32_t index)>;

  // `prepare` runs on the worker only. ahead >= 1.
  PrepareAhead(int32_t count, int32_t ahead, Prepare prepare)
      : m_count(count), m_ahead(std::max<int32_t>(1, ahead)), m_prepare(std::move(prepare)) {
    if (m_count > 0) m_worker = std::thread([this] { work(); });
  }
  ~PrepareAhead() { stop(); }
  PrepareAhead(const PrepareAhead&) = delete;
  PrepareAhead& operator=(const PrepareAhead&) = delete;

  // The next item, waiting at most `wait` for it; std::nullopt when it is
  // not ready by then (the caller may let events run and ask again).
  // Throws std::logic_error past the last item or after stop().
  std::optional<T> tryTake(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopped || m_taken >= m_count) throw std::logic_error("PrepareAhead: no item left to take");
    if (!m_changed.wait_for(lock, wait, [this] { return !m_ready.empty(); })) return std::nullopt;
    Ready ready = std::move(m_ready.front());
    m_ready.pop_front();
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
    if (m_worker.joinable()) m_worker.join();
    m_ready.clear();
  }

  // Items started by the worker so far.
  [[nodiscard]] int32_t started() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
  }

  // Waits until the worker has nothing it may do: every item started, or
  // no room for the next one (tests).
  void waitUntilIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || (!m_busy && !mayStart()); });
  }

 private:
  struct Ready {
    std::optional<T> item;
    std::exception_ptr error;
  };

  [[nodiscard]] bool mayStart() const { return m_started < m_count && m_started < m_taken + m_ahead; }

  void work() {
    for (;;) {
      int32_t index = 0;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || mayStart(); });
        if (m_stopped) return;
        index = m_started++;
        m_busy = true;
      }
      Ready ready;
      try {
        ready.item.emplace(m_prepare(index));
      } catch (...) {
        ready.error = std::current_exception();
      }
      {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_busy = false;
        if (!m_stopped) m_ready.push_back(std::move(ready));
      }
      m_changed.notify_all();
    }
  }

  const int32_t m_count;
  const int32_t m_ahead;
  const Prepare m_prepare;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Ready> m_ready;
  int32_t m_started = 0;
  int32_t m_taken = 0;
  bool m_busy = false;
  bool m_stopped = false;
  std::thread m_worker;
};

}  // namespace lumora::print
