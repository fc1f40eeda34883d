// Linux: the host program's own definitions come first in the dynamic symbol lookup, so the
// plug-in module's calls to the allocators, to the Win32 layer's Sleep and to libc's waits
// land here first and are passed on. Under a sanitizer the sanitizer owns malloc; then only
// C++ allocations and the waits are counted, which still covers the plug-in's own code.
#include "tools/hostcheck/CallCounter.h"
#include "tools/hostcheck/CallCounterTally.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HOSTCHECK_SANITIZER 1
#endif

namespace {
using CallCounter::Tally::CountAllocation;
using CallCounter::Tally::CountBlocking;

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void* CountedNew(std::size_t size) {
  CountAllocation();
  return std::malloc(size ? size : 1);
}
}  // namespace

namespace CallCounter {
bool Prepare(void*, std::string*) { return true; }
}  // namespace CallCounter

// ---- C++ allocation (paired with free below, as malloc is).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = CountedNew(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedNew(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

extern "C" {

#if !defined(HOSTCHECK_SANITIZER)
// glibc's own entry points, exported for exactly this use.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
  CountAllocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  CountAllocation();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  CountAllocation();
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
#endif

// ---- Waiting.
void Sleep(unsigned int milliseconds) {  // the Win32 layer's
  CountBlocking();
  static auto next = Next<void (*)(unsigned int)>("Sleep");
  if (next) next(milliseconds);
}
int nanosleep(const struct timespec* wait, struct timespec* left) {
  CountBlocking();
  static auto next = Next<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
  return next(wait, left);
}
int usleep(useconds_t microseconds) {
  CountBlocking();
  static auto next = Next<int (*)(useconds_t)>("usleep");
  return next(microseconds);
}
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
  CountBlocking();
  static auto next = Next<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
  return next(condition, mutex);
}
int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until) {
  CountBlocking();
  static auto next = Next<int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*)>("pthread_cond_timedwait");
  return next(condition, mutex, until);
}
FILE* fopen(const char* path, const char* mode) {
  CountBlocking();
  static auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
  return next(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
  CountBlocking();
  static auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
  return next(path, mode);
}

}  // extern "C"
