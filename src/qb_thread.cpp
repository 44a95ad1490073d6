// Thread support: worker threads and recursive locks created on first use.
#include "quillbex.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

thread_local std::string* quit_run_message = nullptr;

bool stops_quietly(const std::function<void()>& call, std::string& message)
{
  std::string* outer = quit_run_message;
  quit_run_message = &message;
  bool stopped = false;
  try
  {
    call();
  }
  catch (const run_stop_t&)
  {
    stopped = true;
  }
  quit_run_message = outer;
  return stopped;
}

struct thread_lock_t
{
  std::recursive_mutex mutex;
};

namespace
{
std::mutex global_mutex;
std::atomic<bool> thread_initialized { false };
// Where the next range of statistic stamps starts: the main thread's is the
// first, from 1.
constexpr uint64_t stat_stamp_range = uint64_t(1) << 40;
std::atomic<uint64_t> next_stat_stamp_range { stat_stamp_range };

// A worker's whole life.  A user error stops this simulation and asks the
// others to stop after their current fight; its status and message wait in
// the simulation for the parent, which ends the run once every worker has
// finished.  Any stop of a worker ends the run, and so does any other
// failure, which would otherwise end the program from inside the thread.
void thread_execute(sim_t* sim)
{
  stat_stamp_take_range();
  std::string* outer = quit_run_message;
  quit_run_message = &sim->thread_stop_message;
  try
  {
    sim->iterate();
  }
  catch (const run_stop_t& stop)
  {
    sim->thread_stop_status = stop.status != 0 ? stop.status : 1;
  }
  catch (const std::bad_alloc&)
  {
    sim->thread_stop_status = 1;
    sim->thread_stop_message = "quillbex: Out of memory\n";
  }
  catch (const std::exception& e)
  {
    sim->thread_stop_status = 1;
    sim->thread_stop_message = string_printf("quillbex: Unexpected failure: %s\n", e.what());
  }
  // the parent and the other workers stop at their next iteration
  if (sim->thread_stop_status)
    sim->stop_workers();
  quit_run_message = outer;
}

}  // namespace

// A range no thread has used: the simulation's players may have kept values
// on the thread that built it, whose stamps this thread's must never meet.
void stat_stamp_take_range()
{
  stat_stamp = next_stat_stamp_range.fetch_add(stat_stamp_range, std::memory_order_relaxed);
}

namespace
{
// Handles are read before global_mutex is taken, so every access is atomic.
std::atomic_ref<mutex_handle_t> handle_ref(mutex_handle_t& handle)
{
  return std::atomic_ref<mutex_handle_t>(handle);
}

// Creates the handle's lock unless another thread got there first.
thread_lock_t* create_lock(mutex_handle_t& handle)
{
  std::lock_guard<std::mutex> guard(global_mutex);
  auto ref = handle_ref(handle);
  thread_lock_t* lock = ref.load(std::memory_order_relaxed);
  if (!lock)
  {
    lock = new thread_lock_t;
    ref.store(lock, std::memory_order_release);
  }
  return lock;
}
}  // namespace

// Run first of all, on the main thread, before any worker starts.
void thread_t::init()
{
  thread_initialized = true;
}

// Starts a worker thread that runs the simulation's iterations.  The thread
// owns the simulation until thread_t::wait returns.  When the system cannot
// start one more thread, the share runs here and now on the caller's
// thread: the same fights, only later.
void thread_t::launch(sim_t* sim)
{
  assert(thread_initialized);
  assert(!sim->thread_handle);
  sim->thread_stop_status = 0;
  sim->thread_stop_message.clear();
  try
  {
    sim->thread_handle = new std::thread(thread_execute, sim);
  }
  catch (const std::system_error& e)
  {
    printf("quillbex: Unable to start worker thread %d (%s); its iterations run on the main "
           "thread.\n",
           sim->thread_index, e.what());
    fflush(stdout);
    thread_execute(sim);
  }
}

// Waits without a time limit for the simulation's worker thread, then
// releases it.  A simulation that was never launched returns at once.
void thread_t::wait(sim_t* sim)
{
  auto* t = static_cast<std::thread*>(sim->thread_handle);
  if (!t)
    return;
  t->join();
  delete t;
  sim->thread_handle = nullptr;
}

// Creates the handle's lock now, when it has none yet.
void thread_t::mutex_init(mutex_handle_t& handle)
{
  if (!handle_ref(handle).load(std::memory_order_acquire))
    create_lock(handle);
}

// Enters the handle's lock, creating it under the global lock on first use.
// Recursive: the holder may enter again, and leaves as often.
void thread_t::mutex_lock(mutex_handle_t& handle)
{
  thread_lock_t* lock = handle_ref(handle).load(std::memory_order_acquire);
  if (!lock)
    lock = create_lock(handle);
  lock->mutex.lock();
}

// Leaves the handle's lock, which the calling thread holds.
void thread_t::mutex_unlock(mutex_handle_t& handle)
{
  handle_ref(handle).load(std::memory_order_acquire)->mutex.unlock();
}
