// Thread support: worker threads and recursive locks created on first use.
#include "quillbex.hpp"

#include <atomic>
#include <mutex>
#include <thread>

struct thread_lock_t
{
  std::recursive_mutex mutex;
};

namespace
{
std::mutex global_mutex;
std::atomic<bool> thread_initialized{ false };

void thread_execute(sim_t* sim)
{
  sim->iterate();
}
}  // namespace

void thread_t::init()
{
  thread_initialized = true;
}

// Starts a worker thread that runs the simulation's iterations.
void thread_t::launch(sim_t* sim)
{
  assert(thread_initialized);
  sim->thread_handle = new std::thread(thread_execute, sim);
}

// Waits for the simulation's worker thread and releases it.
void thread_t::wait(sim_t* sim)
{
  auto* t = static_cast<std::thread*>(sim->thread_handle);
  if (!t)
    return;
  t->join();
  delete t;
  sim->thread_handle = nullptr;
}

void thread_t::mutex_init(mutex_handle_t& handle)
{
  std::lock_guard<std::mutex> guard(global_mutex);
  if (!handle)
    handle = new thread_lock_t;
}

// Enters the handle's lock, creating it under the global lock on first use.
void thread_t::mutex_lock(mutex_handle_t& handle)
{
  std::atomic_ref<mutex_handle_t> ref(handle);
  if (!ref.load(std::memory_order_acquire))
  {
    std::lock_guard<std::mutex> guard(global_mutex);
    if (!ref.load(std::memory_order_relaxed))
      ref.store(new thread_lock_t, std::memory_order_release);
  }
  ref.load(std::memory_order_acquire)->mutex.lock();
}

void thread_t::mutex_unlock(mutex_handle_t& handle)
{
  handle->mutex.unlock();
}
