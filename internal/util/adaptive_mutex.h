#pragma once

#include <pthread.h>

namespace util {

// A mutex for short critical sections that many threads take at once (the
// database pool's lists). A thread that finds it held spins a little before
// it sleeps in the kernel (glibc's adaptive kind): for a hold of a few
// hundred nanoseconds that is cheaper than the futex wait and wake a plain
// std::mutex makes under contention. Not for a lock taken hundreds of
// thousands of times a second by every loop (the log's queue): there the
// spinning doubled the slowest answers. Lockable, for std::lock_guard and
// std::unique_lock.
class AdaptiveMutex {
 public:
  AdaptiveMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~AdaptiveMutex() { pthread_mutex_destroy(&mutex_); }
  AdaptiveMutex(const AdaptiveMutex&) = delete;
  AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;

  void lock() { pthread_mutex_lock(&mutex_); }
  bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
  void unlock() { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

}  // namespace util
