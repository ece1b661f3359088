// SPDX-License-Identifier: MIT
// Loaded before the C library (LD_PRELOAD) into a run of the program, this makes every write a
// short one, as a pipe, a terminal or a full disk may: each call passes on no more than the next
// of a few counts (kGrenzen), and the real call writes that part and says so. A program that
// takes a short write for a whole one then loses bytes or writes them twice, which the
// comparison of its output with that of a plain run shows (tests/e2e/run_e2e.py
// --short-writes). The counts fall inside a piece of a writev and on its edges alike.
#include <dlfcn.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {

constexpr std::size_t kGrenzen[] = {1, 4093, 7, 65539, 512, 2, 1048573};
std::atomic<unsigned> naechste{0};

std::size_t Grenze(std::size_t n) {
  const std::size_t g = kGrenzen[naechste.fetch_add(1, std::memory_order_relaxed) % std::size(kGrenzen)];
  return std::min(n, g);
}

template <class F>
F Echt(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* p, std::size_t n) {
  static const auto echt = Echt<ssize_t (*)(int, const void*, std::size_t)>("write");
  return echt(fd, p, Grenze(n));
}

ssize_t pwrite(int fd, const void* p, std::size_t n, off_t wo) {
  static const auto echt = Echt<ssize_t (*)(int, const void*, std::size_t, off_t)>("pwrite");
  return echt(fd, p, Grenze(n), wo);
}

ssize_t pwrite64(int fd, const void* p, std::size_t n, off64_t wo) {
  static const auto echt = Echt<ssize_t (*)(int, const void*, std::size_t, off64_t)>("pwrite64");
  return echt(fd, p, Grenze(n), wo);
}

// The pieces up to the count, the last one cut where the count ends inside it.
ssize_t writev(int fd, const iovec* teile, int anzahl) {
  static const auto echt = Echt<ssize_t (*)(int, const iovec*, int)>("writev");
  std::size_t gesamt = 0;
  for (int i = 0; i < anzahl; ++i) gesamt += teile[i].iov_len;
  std::size_t rest = Grenze(gesamt);
  constexpr int kHoechstens = 1024;
  iovec kurz[kHoechstens];
  int n = 0;
  for (int i = 0; i < anzahl && n < kHoechstens && (rest > 0 || n == 0); ++i) {
    kurz[n] = teile[i];
    kurz[n].iov_len = std::min(kurz[n].iov_len, rest);
    rest -= kurz[n].iov_len;
    ++n;
  }
  return echt(fd, kurz, n);
}

// A call copies a few bytes at most, and the next finds that the system cannot copy between
// the two files, so that the copy goes on, where the call before left it, through reads and
// writes.
ssize_t copy_file_range(int von, off64_t* von_wo, int nach, off64_t* nach_wo, std::size_t n, unsigned int flags) {
  static const auto echt =
      Echt<ssize_t (*)(int, off64_t*, int, off64_t*, std::size_t, unsigned int)>("copy_file_range");
  static std::atomic<unsigned> aufrufe{0};
  if (aufrufe.fetch_add(1, std::memory_order_relaxed) % 2 == 1) {
    errno = EXDEV;
    return -1;
  }
  return echt(von, von_wo, nach, nach_wo, std::min<std::size_t>(Grenze(n), 7), flags);
}

}  // extern "C"
