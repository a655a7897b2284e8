// Preloaded into a program to end or fail it at one exact moment: it counts
// the calls that change the file system under VEMRA_FAULT_UNDER and, at call
// number VEMRA_FAULT_AT, kills the process (VEMRA_FAULT=kill) or fails the
// call with EIO (VEMRA_FAULT=fail), saying so on standard error first.
// VEMRA_FAULT_NO_EXCHANGE=1 answers renameat2's RENAME_EXCHANGE with EINVAL,
// as NFS, vfat and overlay file systems do.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

std::atomic<long> calls{0};

const char* setting(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? value : "";
}

std::string absolute(int dirfd, const char* path) {
  if (path == nullptr) return {};
  if (path[0] == '/') return path;
  char base[PATH_MAX] = {};
  if (dirfd == AT_FDCWD) {
    if (getcwd(base, sizeof base) == nullptr) return path;
  } else {
    const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
    if (readlink(link.c_str(), base, sizeof base - 1) < 0) return path;
  }
  return std::string(base) + "/" + path;
}

// True when this call is the one to fail; never returns when it is the one to kill.
bool fault(const char* call, int dirfd, const char* path) {
  const std::string under = setting("VEMRA_FAULT_UNDER");
  if (under.empty() || absolute(dirfd, path).rfind(under, 0) != 0) return false;
  const long at = atol(setting("VEMRA_FAULT_AT"));
  if (++calls != at) return false;
  dprintf(2, "fault shim: %s at call %ld, %s(%s)\n", setting("VEMRA_FAULT"), at, call, path);
  if (strcmp(setting("VEMRA_FAULT"), "kill") == 0) raise(SIGKILL);
  errno = EIO;
  return true;
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool writes(int flags) {
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

bool writes(const char* mode) {
  return mode != nullptr && (mode[0] != 'r' || strchr(mode, '+') != nullptr);
}

mode_t mode_argument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

#define VEMRA_OPEN(name)                                                   \
  int name(const char* path, int flags, ...) {                             \
    va_list args;                                                          \
    va_start(args, flags);                                                 \
    const mode_t mode = mode_argument(flags, args);                        \
    va_end(args);                                                          \
    if (writes(flags) && fault(#name, AT_FDCWD, path)) return -1;          \
    return next<int (*)(const char*, int, ...)>(#name)(path, flags, mode); \
  }
#define VEMRA_OPENAT(name)                                                             \
  int name(int dirfd, const char* path, int flags, ...) {                              \
    va_list args;                                                                      \
    va_start(args, flags);                                                             \
    const mode_t mode = mode_argument(flags, args);                                    \
    va_end(args);                                                                      \
    if (writes(flags) && fault(#name, dirfd, path)) return -1;                         \
    return next<int (*)(int, const char*, int, ...)>(#name)(dirfd, path, flags, mode); \
  }
VEMRA_OPEN(open)
VEMRA_OPEN(open64)
VEMRA_OPENAT(openat)
VEMRA_OPENAT(openat64)

#define VEMRA_FOPEN(name)                                                \
  FILE* name(const char* path, const char* mode) {                       \
    if (writes(mode) && fault(#name, AT_FDCWD, path)) return nullptr;    \
    return next<FILE* (*)(const char*, const char*)>(#name)(path, mode); \
  }
VEMRA_FOPEN(fopen)
VEMRA_FOPEN(fopen64)

#define VEMRA_PATH_CALL(name, params, args, path) \
  int name params {                               \
    if (fault(#name, AT_FDCWD, path)) return -1;  \
    return next<int(*) params>(#name) args;       \
  }
#define VEMRA_AT_CALL(name, params, args, dirfd, path) \
  int name params {                                    \
    if (fault(#name, dirfd, path)) return -1;          \
    return next<int(*) params>(#name) args;            \
  }
VEMRA_PATH_CALL(mkdir, (const char* p, mode_t m), (p, m), p)
VEMRA_AT_CALL(mkdirat, (int d, const char* p, mode_t m), (d, p, m), d, p)
VEMRA_PATH_CALL(rename, (const char* a, const char* b), (a, b), a)
VEMRA_AT_CALL(renameat, (int da, const char* a, int db, const char* b), (da, a, db, b), da, a)
VEMRA_PATH_CALL(symlink, (const char* t, const char* l), (t, l), l)
VEMRA_AT_CALL(symlinkat, (const char* t, int d, const char* l), (t, d, l), d, l)
VEMRA_PATH_CALL(link, (const char* a, const char* b), (a, b), b)
VEMRA_PATH_CALL(unlink, (const char* p), (p), p)
VEMRA_AT_CALL(unlinkat, (int d, const char* p, int f), (d, p, f), d, p)
VEMRA_PATH_CALL(rmdir, (const char* p), (p), p)
VEMRA_PATH_CALL(remove, (const char* p), (p), p)
VEMRA_PATH_CALL(chmod, (const char* p, mode_t m), (p, m), p)
VEMRA_AT_CALL(fchmodat, (int d, const char* p, mode_t m, int f), (d, p, m, f), d, p)
VEMRA_PATH_CALL(truncate, (const char* p, off_t n), (p, n), p)

int renameat2(int da, const char* a, int db, const char* b, unsigned flags) {
  if ((flags & RENAME_EXCHANGE) != 0 && strcmp(setting("VEMRA_FAULT_NO_EXCHANGE"), "1") == 0) {
    errno = EINVAL;
    return -1;
  }
  if (fault("renameat2", da, a)) return -1;
  return next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(da, a, db, b,
                                                                                  flags);
}

}  // extern "C"
