/* Preloaded into the harness (LD_PRELOAD), this records every call that creates, writes, flushes,
 * renames or removes a file or a folder below one folder, in the order the calls were made, so that
 * a test can rebuild what a power cut after any of them would have left on the disk
 * (power_cut.hpp). It can also end the process before one of the calls, as a kill would, or make
 * calls fail as a failing disk would.
 *
 * Environment:
 *   KORVANTA_FILE_CALLS_ROOT     the folder (absolute, without links) below which calls count
 *   KORVANTA_FILE_CALLS_LOG      where the calls are written, one line each; the bytes they wrote go
 *                                to the same name followed by ".data". Both lie outside the root.
 *   KORVANTA_FILE_CALLS_KILL_AT  N: the process is killed (SIGKILL) before its Nth counted call
 *   KORVANTA_FILE_CALLS_FAIL_AT  N: the Nth counted call fails without being made
 *   KORVANTA_FILE_CALLS_FAIL_FROM N: every counted call from the Nth on that would change the disk
 *                                (a write, a flush, a rename, a removal, a creating open) fails
 *   KORVANTA_FILE_CALLS_ERRNO    the errno of those failures, as a number (default EIO)
 *
 * A log line holds, separated by tabs: the count (0 for a descriptor met open, "adopt"), the call,
 * its result, its errno, whether the failure was injected, the descriptor, a number argument (open
 * flags, the descriptor a dup copied, fallocate's mode), the offset, the length, where the written
 * bytes start in the data file, the path and a second path (a rename's target). Paths are absolute,
 * with '%', tab and line feed written as %25, %09 and %0A; a descriptor's path is the one it had
 * when it was opened.
 *
 * The calls are those of the C library: what the program, libstdc++'s std::filesystem and SQLite
 * call. Writes through a memory map are not seen (SQLite maps only its -shm file, which it rebuilds),
 * nor are calls the C library makes inside itself (fclose's close; a descriptor met again after
 * such a close is checked by its inode and adopted anew). Calls are serialised by one lock, so the
 * order of the log is the order in which they took effect. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum { kPathBytes = PATH_MAX * 2, kTrackedDescriptors = 4096 };

struct Descriptor {
  int tracked;
  dev_t dev;
  ino_t ino;
  char path[PATH_MAX];
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static struct Descriptor descriptors[kTrackedDescriptors];
static char root[PATH_MAX];
static size_t root_length;
static int log_fd = -1;
static int data_fd = -1;
static unsigned long long data_offset;
static unsigned long long counted;
static unsigned long long kill_at;
static unsigned long long fail_at;
static unsigned long long fail_from;
static int fail_errno = EIO;

static int (*real_open)(const char*, int, ...);
static int (*real_openat)(int, const char*, int, ...);
static FILE* (*real_fopen)(const char*, const char*);
static FILE* (*real_fopen64)(const char*, const char*);
static ssize_t (*real_write)(int, const void*, size_t);
static ssize_t (*real_pwrite)(int, const void*, size_t, off_t);
static ssize_t (*real_pwrite64)(int, const void*, size_t, off64_t);
static ssize_t (*real_writev)(int, const struct iovec*, int);
static ssize_t (*real_pwritev)(int, const struct iovec*, int, off_t);
static ssize_t (*real_pwritev64)(int, const struct iovec*, int, off64_t);
static int (*real_ftruncate)(int, off_t);
static int (*real_ftruncate64)(int, off64_t);
static int (*real_truncate)(const char*, off_t);
static int (*real_truncate64)(const char*, off64_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static void (*real_sync)(void);
static int (*real_syncfs)(int);
static int (*real_rename)(const char*, const char*);
static int (*real_renameat)(int, const char*, int, const char*);
static int (*real_renameat2)(int, const char*, int, const char*, unsigned int);
static int (*real_unlink)(const char*);
static int (*real_unlinkat)(int, const char*, int);
static int (*real_remove)(const char*);
static int (*real_mkdir)(const char*, mode_t);
static int (*real_mkdirat)(int, const char*, mode_t);
static int (*real_rmdir)(const char*);
static int (*real_link)(const char*, const char*);
static int (*real_linkat)(int, const char*, int, const char*, int);
static int (*real_symlink)(const char*, const char*);
static int (*real_symlinkat)(const char*, int, const char*);
static int (*real_close)(int);
static int (*real_dup)(int);
static int (*real_dup2)(int, int);
static int (*real_dup3)(int, int, int);
static ssize_t (*real_copy_file_range)(int, off64_t*, int, off64_t*, size_t, unsigned int);
static ssize_t (*real_sendfile)(int, int, off_t*, size_t);
static ssize_t (*real_sendfile64)(int, int, off64_t*, size_t);
static int (*real_fallocate)(int, int, off_t, off_t);
static int (*real_fallocate64)(int, int, off64_t, off64_t);
static int (*real_posix_fallocate)(int, off_t, off_t);
static int (*real_posix_fallocate64)(int, off64_t, off64_t);

/* The object-pointer form of dlsym's answer, as POSIX has it stored into a function pointer. */
#define RESOLVE(name) *(void**)(&real_##name) = dlsym(RTLD_NEXT, #name)

static unsigned long long number_from(const char* name) {
  const char* text = getenv(name);
  return text != NULL ? strtoull(text, NULL, 10) : 0;
}

static void start_recording(void) {
  RESOLVE(open);
  RESOLVE(openat);
  RESOLVE(fopen);
  RESOLVE(fopen64);
  RESOLVE(write);
  RESOLVE(pwrite);
  RESOLVE(pwrite64);
  RESOLVE(writev);
  RESOLVE(pwritev);
  RESOLVE(pwritev64);
  RESOLVE(ftruncate);
  RESOLVE(ftruncate64);
  RESOLVE(truncate);
  RESOLVE(truncate64);
  RESOLVE(fsync);
  RESOLVE(fdatasync);
  RESOLVE(sync);
  RESOLVE(syncfs);
  RESOLVE(rename);
  RESOLVE(renameat);
  RESOLVE(renameat2);
  RESOLVE(unlink);
  RESOLVE(unlinkat);
  RESOLVE(remove);
  RESOLVE(mkdir);
  RESOLVE(mkdirat);
  RESOLVE(rmdir);
  RESOLVE(link);
  RESOLVE(linkat);
  RESOLVE(symlink);
  RESOLVE(symlinkat);
  RESOLVE(close);
  RESOLVE(dup);
  RESOLVE(dup2);
  RESOLVE(dup3);
  RESOLVE(copy_file_range);
  RESOLVE(sendfile);
  RESOLVE(sendfile64);
  RESOLVE(fallocate);
  RESOLVE(fallocate64);
  RESOLVE(posix_fallocate);
  RESOLVE(posix_fallocate64);

  const char* folder = getenv("KORVANTA_FILE_CALLS_ROOT");
  const char* log_path = getenv("KORVANTA_FILE_CALLS_LOG");
  if (folder == NULL || log_path == NULL || strlen(folder) >= sizeof root - 1 || strlen(log_path) >= PATH_MAX - 8) {
    return;
  }
  strcpy(root, folder);
  root_length = strlen(root);
  while (root_length > 1 && root[root_length - 1] == '/') root[--root_length] = '\0';
  char data[PATH_MAX];
  snprintf(data, sizeof data, "%s.data", log_path);
  log_fd = real_open(log_path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  data_fd = real_open(data, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  kill_at = number_from("KORVANTA_FILE_CALLS_KILL_AT");
  fail_at = number_from("KORVANTA_FILE_CALLS_FAIL_AT");
  fail_from = number_from("KORVANTA_FILE_CALLS_FAIL_FROM");
  if (getenv("KORVANTA_FILE_CALLS_ERRNO") != NULL) fail_errno = (int)number_from("KORVANTA_FILE_CALLS_ERRNO");
}

/* Another library's start-up may call in before this one's constructor has run. */
static pthread_once_t started = PTHREAD_ONCE_INIT;
static void start(void) { pthread_once(&started, start_recording); }
__attribute__((constructor)) static void start_early(void) { start(); }

static int recording(void) { return log_fd >= 0 && data_fd >= 0; }

static void write_fully(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = real_write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= (size_t)n;
  }
}

/* The absolute form of `path`, read from where `dirfd` points, with "." and ".." taken away
 * lexically; an empty text when it cannot be formed. */
static void absolute_path(int dirfd, const char* path, char* out) {
  char joined[kPathBytes];
  out[0] = '\0';
  if (path == NULL) return;
  if (path[0] == '/') {
    snprintf(joined, sizeof joined, "%s", path);
  } else {
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
      if (getcwd(base, sizeof base) == NULL) return;
    } else {
      char proc[64];
      snprintf(proc, sizeof proc, "/proc/self/fd/%d", dirfd);
      const ssize_t n = readlink(proc, base, sizeof base - 1);
      if (n < 0) return;
      base[n] = '\0';
    }
    snprintf(joined, sizeof joined, "%s/%s", base, path);
  }
  size_t used = 0;
  const char* p = joined;
  while (*p != '\0') {
    while (*p == '/') ++p;
    if (*p == '\0') break;
    const char* end = strchr(p, '/');
    const size_t length = end != NULL ? (size_t)(end - p) : strlen(p);
    if (length == 1 && p[0] == '.') {
    } else if (length == 2 && p[0] == '.' && p[1] == '.') {
      while (used > 0 && out[used - 1] != '/') --used;
      if (used > 0) --used;
    } else {
      if (used + 1 + length >= PATH_MAX) {
        out[0] = '\0';
        return;
      }
      out[used++] = '/';
      memcpy(out + used, p, length);
      used += length;
    }
    p += length;
  }
  if (used == 0) out[used++] = '/';
  out[used] = '\0';
}

static int inside_root(const char* path) {
  if (root_length == 0 || path[0] == '\0') return 0;
  if (strncmp(path, root, root_length) != 0) return 0;
  return path[root_length] == '\0' || path[root_length] == '/' || root_length == 1;
}

static void escape_into(char* out, size_t room, const char* text) {
  size_t used = 0;
  for (; *text != '\0' && used + 4 < room; ++text) {
    if (*text == '%' || *text == '\t' || *text == '\n') {
      used += (size_t)snprintf(out + used, room - used, "%%%02X", (unsigned char)*text);
    } else {
      out[used++] = *text;
    }
  }
  out[used] = '\0';
}

struct Entry {
  unsigned long long count;
  const char* call;
  long long result;
  int error;
  int injected;
  int fd;
  long long argument;
  long long offset;
  long long length;
  const char* path;
  const char* path2;
};

/* One line, and the bytes a write wrote (the iovecs in order), kept in the data file. */
static void log_entry(const struct Entry* e, const struct iovec* bytes, int pieces) {
  unsigned long long blob = data_offset;
  for (int i = 0; i < pieces; ++i) {
    write_fully(data_fd, bytes[i].iov_base, bytes[i].iov_len);
    data_offset += bytes[i].iov_len;
  }
  char path[kPathBytes];
  char path2[kPathBytes];
  escape_into(path, sizeof path, e->path != NULL ? e->path : "");
  escape_into(path2, sizeof path2, e->path2 != NULL ? e->path2 : "");
  char line[3 * kPathBytes];
  const int n = snprintf(line, sizeof line, "%llu\t%s\t%lld\t%d\t%d\t%d\t%lld\t%lld\t%lld\t%llu\t%s\t%s\n", e->count,
                         e->call, e->result, e->error, e->injected, e->fd, e->argument, e->offset, e->length, blob, path,
                         path2);
  if (n > 0) write_fully(log_fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
}

static void forget(int fd) {
  if (fd >= 0 && fd < kTrackedDescriptors) descriptors[fd].tracked = 0;
}

static void remember(int fd, const char* path) {
  if (fd < 0 || fd >= kTrackedDescriptors) return;
  struct stat info;
  if (fstat(fd, &info) != 0) return;
  descriptors[fd].tracked = 1;
  descriptors[fd].dev = info.st_dev;
  descriptors[fd].ino = info.st_ino;
  snprintf(descriptors[fd].path, sizeof descriptors[fd].path, "%s", path);
}

/* The path of a descriptor below the root, or NULL. One that was opened in a way not seen here (or
 * whose number the C library closed and reused unseen) is looked up and adopted with a line of its
 * own. */
static const char* tracked_path(int fd) {
  if (!recording() || fd < 0) return NULL;
  struct stat info;
  if (fd < kTrackedDescriptors && descriptors[fd].tracked) {
    if (fstat(fd, &info) == 0 && info.st_dev == descriptors[fd].dev && info.st_ino == descriptors[fd].ino) {
      return descriptors[fd].path;
    }
    descriptors[fd].tracked = 0;
  }
  char proc[64];
  char target[PATH_MAX];
  snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(proc, target, sizeof target - 1);
  if (n <= 0) return NULL;
  target[n] = '\0';
  if (!inside_root(target)) return NULL;
  remember(fd, target);
  struct Entry e = {0, "adopt", fd, 0, 0, fd, fcntl(fd, F_GETFL), 0, 0, target, NULL};
  log_entry(&e, NULL, 0);
  return fd < kTrackedDescriptors ? descriptors[fd].path : NULL;
}

enum Change { reads, changes };

/* Counts the call; kills the process or answers the injected errno when told to. Zero means: make
 * the call. */
static int before_call(enum Change change) {
  ++counted;
  if (kill_at != 0 && counted == kill_at) raise(SIGKILL);
  if (fail_at != 0 && counted == fail_at) return fail_errno;
  if (fail_from != 0 && counted >= fail_from && change == changes) return fail_errno;
  return 0;
}

static int opens_to_change(int flags) {
  return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_ACCMODE) != O_RDONLY;
}

static int open_at(int dirfd, const char* path, int flags, mode_t mode) {
  char absolute[PATH_MAX];
  if (recording()) absolute_path(dirfd, path, absolute);
  if (!recording() || !inside_root(absolute)) {
    const int fd = real_openat(dirfd, path, flags, mode);
    if (recording()) {
      pthread_mutex_lock(&lock);
      forget(fd);
      pthread_mutex_unlock(&lock);
    }
    return fd;
  }
  pthread_mutex_lock(&lock);
  const int injected = before_call(opens_to_change(flags) ? changes : reads);
  const int fd = injected != 0 ? -1 : real_openat(dirfd, path, flags, mode);
  const int error = injected != 0 ? injected : errno;
  if (fd >= 0) remember(fd, absolute);
  struct Entry e = {counted, "open", fd, fd < 0 ? error : 0, injected != 0, fd, flags, 0, 0, absolute, NULL};
  log_entry(&e, NULL, 0);
  pthread_mutex_unlock(&lock);
  errno = error;
  return fd;
}

static mode_t mode_argument(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
  start();
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return open_at(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  start();
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return open_at(AT_FDCWD, path, flags | O_LARGEFILE, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  start();
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return open_at(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  start();
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return open_at(dirfd, path, flags | O_LARGEFILE, mode);
}

int __open_2(const char* path, int flags) {
  start();
  return open_at(AT_FDCWD, path, flags, 0);
}
int __open64_2(const char* path, int flags) {
  start();
  return open_at(AT_FDCWD, path, flags | O_LARGEFILE, 0);
}
int __openat_2(int dirfd, const char* path, int flags) {
  start();
  return open_at(dirfd, path, flags, 0);
}
int __openat64_2(int dirfd, const char* path, int flags) {
  start();
  return open_at(dirfd, path, flags | O_LARGEFILE, 0);
}
int creat(const char* path, mode_t mode) {
  start();
  return open_at(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}
int creat64(const char* path, mode_t mode) {
  start();
  return open_at(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_LARGEFILE, mode);
}

/* fopen opens inside the C library; its descriptor is recorded as the open its mode stands for. */
static int flags_of_mode(const char* mode) {
  int flags = 0;
  switch (mode[0]) {
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: flags = O_RDONLY; break;
  }
  if (strchr(mode, '+') != NULL) flags = (flags & ~O_ACCMODE) | O_RDWR;
  if (strchr(mode, 'x') != NULL) flags |= O_EXCL;
  return flags;
}

static FILE* open_stream(FILE* (*real)(const char*, const char*), const char* path, const char* mode) {
  char absolute[PATH_MAX];
  if (recording()) absolute_path(AT_FDCWD, path, absolute);
  if (!recording() || !inside_root(absolute)) return real(path, mode);
  pthread_mutex_lock(&lock);
  const int flags = flags_of_mode(mode);
  const int injected = before_call(opens_to_change(flags) ? changes : reads);
  FILE* file = injected != 0 ? NULL : real(path, mode);
  const int error = injected != 0 ? injected : errno;
  const int fd = file != NULL ? fileno(file) : -1;
  if (fd >= 0) remember(fd, absolute);
  struct Entry e = {counted, "open", fd, fd < 0 ? error : 0, injected != 0, fd, flags, 0, 0, absolute, NULL};
  log_entry(&e, NULL, 0);
  pthread_mutex_unlock(&lock);
  errno = error;
  return file;
}

FILE* fopen(const char* path, const char* mode) {
  start();
  return open_stream(real_fopen, path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
  start();
  return open_stream(real_fopen64, path, mode);
}

/* Where a write through the descriptor's own position began, told after it from the new position. */
static long long start_of_write(int fd, ssize_t written) {
  const off64_t now = lseek64(fd, 0, SEEK_CUR);
  return now < 0 ? -1 : (long long)now - (written > 0 ? written : 0);
}

/* The first `written` bytes of the iovecs. */
static int written_pieces(const struct iovec* in, int count, ssize_t written, struct iovec* out, int room) {
  int used = 0;
  size_t left = written > 0 ? (size_t)written : 0;
  for (int i = 0; i < count && left > 0 && used < room; ++i) {
    const size_t take = in[i].iov_len < left ? in[i].iov_len : left;
    out[used].iov_base = in[i].iov_base;
    out[used].iov_len = take;
    ++used;
    left -= take;
  }
  return used;
}

enum { kPieces = 1024 };

/* Every write: at the descriptor's position (offset < 0) or at `offset`. */
static ssize_t write_call(int fd, const struct iovec* pieces, int count, long long offset,
                          ssize_t (*make)(int, const struct iovec*, int, long long)) {
  pthread_mutex_lock(&lock);
  const char* path = tracked_path(fd);
  if (path == NULL) {
    pthread_mutex_unlock(&lock);
    return make(fd, pieces, count, offset);
  }
  const int injected = before_call(changes);
  const ssize_t written = injected != 0 ? -1 : make(fd, pieces, count, offset);
  const int error = injected != 0 ? injected : errno;
  struct iovec kept[kPieces];
  const int used = written_pieces(pieces, count < kPieces ? count : kPieces, written, kept, kPieces);
  const long long at = offset >= 0 ? offset : (written > 0 ? start_of_write(fd, written) : 0);
  struct Entry e = {counted, "write", written, written < 0 ? error : 0, injected != 0, fd, 0, at,
                    written > 0 ? written : 0, path, NULL};
  log_entry(&e, kept, used);
  pthread_mutex_unlock(&lock);
  errno = error;
  return written;
}

static ssize_t make_write(int fd, const struct iovec* pieces, int count, long long offset) {
  (void)offset;
  return count == 1 ? real_write(fd, pieces[0].iov_base, pieces[0].iov_len) : real_writev(fd, pieces, count);
}

static ssize_t make_pwrite(int fd, const struct iovec* pieces, int count, long long offset) {
  return count == 1 ? real_pwrite64(fd, pieces[0].iov_base, pieces[0].iov_len, offset)
                    : real_pwritev64(fd, pieces, count, offset);
}

ssize_t write(int fd, const void* bytes, size_t length) {
  start();
  const struct iovec piece = {(void*)bytes, length};
  return write_call(fd, &piece, 1, -1, make_write);
}

ssize_t pwrite(int fd, const void* bytes, size_t length, off_t offset) {
  start();
  const struct iovec piece = {(void*)bytes, length};
  return write_call(fd, &piece, 1, offset, make_pwrite);
}

ssize_t pwrite64(int fd, const void* bytes, size_t length, off64_t offset) {
  start();
  const struct iovec piece = {(void*)bytes, length};
  return write_call(fd, &piece, 1, offset, make_pwrite);
}

ssize_t writev(int fd, const struct iovec* pieces, int count) {
  start();
  return write_call(fd, pieces, count, -1, make_write);
}

ssize_t pwritev(int fd, const struct iovec* pieces, int count, off_t offset) {
  start();
  return write_call(fd, pieces, count, offset, make_pwrite);
}

ssize_t pwritev64(int fd, const struct iovec* pieces, int count, off64_t offset) {
  start();
  return write_call(fd, pieces, count, offset, make_pwrite);
}

/* A call on one descriptor that changes its file or makes it durable. */
static int descriptor_call(int fd, const char* call, long long argument, long long offset, long long length,
                           int (*make)(int, long long, long long, long long), enum Change change) {
  pthread_mutex_lock(&lock);
  const char* path = tracked_path(fd);
  if (path == NULL) {
    pthread_mutex_unlock(&lock);
    return make(fd, argument, offset, length);
  }
  const int injected = before_call(change);
  const int result = injected != 0 ? -1 : make(fd, argument, offset, length);
  const int error = injected != 0 ? injected : errno;
  struct Entry e = {counted, call, result, result < 0 ? error : 0, injected != 0, fd, argument, offset, length,
                    path, NULL};
  log_entry(&e, NULL, 0);
  pthread_mutex_unlock(&lock);
  errno = error;
  return result;
}

static int make_ftruncate(int fd, long long a, long long o, long long length) {
  (void)a;
  (void)o;
  return real_ftruncate64(fd, length);
}
static int make_fsync(int fd, long long a, long long o, long long l) {
  (void)a;
  (void)o;
  (void)l;
  return real_fsync(fd);
}
static int make_fdatasync(int fd, long long a, long long o, long long l) {
  (void)a;
  (void)o;
  (void)l;
  return real_fdatasync(fd);
}
static int make_fallocate(int fd, long long mode, long long offset, long long length) {
  return real_fallocate64(fd, (int)mode, offset, length);
}
/* posix_fallocate answers its error instead of setting errno. */
static int make_posix_fallocate(int fd, long long a, long long offset, long long length) {
  (void)a;
  const int error = real_posix_fallocate64(fd, offset, length);
  if (error == 0) return 0;
  errno = error;
  return -1;
}

int ftruncate(int fd, off_t length) {
  start();
  return descriptor_call(fd, "truncate", 0, 0, length, make_ftruncate, changes);
}
int ftruncate64(int fd, off64_t length) {
  start();
  return descriptor_call(fd, "truncate", 0, 0, length, make_ftruncate, changes);
}
int fsync(int fd) {
  start();
  return descriptor_call(fd, "fsync", 0, 0, 0, make_fsync, changes);
}
int fdatasync(int fd) {
  start();
  return descriptor_call(fd, "fdatasync", 0, 0, 0, make_fdatasync, changes);
}
int fallocate(int fd, int mode, off_t offset, off_t length) {
  start();
  return descriptor_call(fd, "fallocate", mode, offset, length, make_fallocate, changes);
}
int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
  start();
  return descriptor_call(fd, "fallocate", mode, offset, length, make_fallocate, changes);
}
int posix_fallocate(int fd, off_t offset, off_t length) {
  start();
  return descriptor_call(fd, "fallocate", 0, offset, length, make_posix_fallocate, changes) == 0 ? 0 : errno;
}
int posix_fallocate64(int fd, off64_t offset, off64_t length) {
  start();
  return descriptor_call(fd, "fallocate", 0, offset, length, make_posix_fallocate, changes) == 0 ? 0 : errno;
}

int close(int fd) {
  start();
  pthread_mutex_lock(&lock);
  const char* path = tracked_path(fd);
  if (path == NULL) {
    pthread_mutex_unlock(&lock);
    return real_close(fd);
  }
  const int injected = before_call(reads);
  /* A close is always made: a descriptor kept open would only leak. */
  const int result = real_close(fd);
  const int error = injected != 0 ? injected : errno;
  struct Entry e = {counted, "close", injected != 0 ? -1 : result, injected != 0 ? injected : (result < 0 ? error : 0),
                    injected != 0, fd, 0, 0, 0, path, NULL};
  log_entry(&e, NULL, 0);
  forget(fd);
  pthread_mutex_unlock(&lock);
  if (injected != 0) {
    errno = injected;
    return -1;
  }
  errno = error;
  return result;
}

static int dup_call(int from, int (*make)(int, int, int), int to, int flags) {
  pthread_mutex_lock(&lock);
  const char* path = tracked_path(from);
  if (path == NULL) {
    const int fd = make(from, to, flags);
    if (recording()) forget(fd);
    pthread_mutex_unlock(&lock);
    return fd;
  }
  const int injected = before_call(reads);
  const int fd = injected != 0 ? -1 : make(from, to, flags);
  const int error = injected != 0 ? injected : errno;
  char copied[PATH_MAX];
  snprintf(copied, sizeof copied, "%s", path);
  if (fd >= 0) remember(fd, copied);
  struct Entry e = {counted, "dup", fd, fd < 0 ? error : 0, injected != 0, fd, from, 0, 0, copied, NULL};
  log_entry(&e, NULL, 0);
  pthread_mutex_unlock(&lock);
  errno = error;
  return fd;
}

static int make_dup(int from, int to, int flags) {
  (void)to;
  (void)flags;
  return real_dup(from);
}
static int make_dup2(int from, int to, int flags) {
  (void)flags;
  return real_dup2(from, to);
}
static int make_dup3(int from, int to, int flags) { return real_dup3(from, to, flags); }

int dup(int fd) {
  start();
  return dup_call(fd, make_dup, -1, 0);
}
int dup2(int fd, int to) {
  start();
  return dup_call(fd, make_dup2, to, 0);
}
int dup3(int fd, int to, int flags) {
  start();
  return dup_call(fd, make_dup3, to, flags);
}

/* A call on one or two paths. `call` may depend on what the path names (remove). */
static int path_call(const char* call, int dirfd, const char* path, int dirfd2, const char* path2, long long argument,
                     int (*make)(const void*), const void* context) {
  char absolute[PATH_MAX];
  char absolute2[PATH_MAX];
  absolute2[0] = '\0';
  if (recording()) {
    absolute_path(dirfd, path, absolute);
    if (path2 != NULL) absolute_path(dirfd2, path2, absolute2);
  }
  if (!recording() || (!inside_root(absolute) && !inside_root(absolute2))) return make(context);
  pthread_mutex_lock(&lock);
  const int injected = before_call(changes);
  const int result = injected != 0 ? -1 : make(context);
  const int error = injected != 0 ? injected : errno;
  struct Entry e = {counted, call, result, result < 0 ? error : 0, injected != 0, -1, argument, 0, 0, absolute,
                    path2 != NULL ? absolute2 : NULL};
  log_entry(&e, NULL, 0);
  pthread_mutex_unlock(&lock);
  errno = error;
  return result;
}

struct PathArguments {
  int dirfd;
  const char* path;
  int dirfd2;
  const char* path2;
  long long number;
};

static int make_rename(const void* c) {
  const struct PathArguments* a = c;
  return real_renameat2 != NULL ? real_renameat2(a->dirfd, a->path, a->dirfd2, a->path2, (unsigned int)a->number)
                                : real_renameat(a->dirfd, a->path, a->dirfd2, a->path2);
}
static int make_unlink(const void* c) {
  const struct PathArguments* a = c;
  return real_unlinkat(a->dirfd, a->path, (int)a->number);
}
static int make_remove(const void* c) { return real_remove(((const struct PathArguments*)c)->path); }
static int make_mkdir(const void* c) {
  const struct PathArguments* a = c;
  return real_mkdirat(a->dirfd, a->path, (mode_t)a->number);
}
static int make_truncate(const void* c) {
  const struct PathArguments* a = c;
  return real_truncate64(a->path, a->number);
}
static int make_link(const void* c) {
  const struct PathArguments* a = c;
  return real_linkat(a->dirfd, a->path, a->dirfd2, a->path2, (int)a->number);
}
static int make_symlink(const void* c) {
  const struct PathArguments* a = c;
  return real_symlinkat(a->path, a->dirfd2, a->path2);
}

int rename(const char* from, const char* to) {
  start();
  const struct PathArguments a = {AT_FDCWD, from, AT_FDCWD, to, 0};
  return path_call("rename", AT_FDCWD, from, AT_FDCWD, to, 0, make_rename, &a);
}
int renameat(int fromfd, const char* from, int tofd, const char* to) {
  start();
  const struct PathArguments a = {fromfd, from, tofd, to, 0};
  return path_call("rename", fromfd, from, tofd, to, 0, make_rename, &a);
}
int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags) {
  start();
  const struct PathArguments a = {fromfd, from, tofd, to, flags};
  return path_call("rename", fromfd, from, tofd, to, flags, make_rename, &a);
}
int unlink(const char* path) {
  start();
  const struct PathArguments a = {AT_FDCWD, path, 0, NULL, 0};
  return path_call("unlink", AT_FDCWD, path, 0, NULL, 0, make_unlink, &a);
}
int unlinkat(int dirfd, const char* path, int flags) {
  start();
  const struct PathArguments a = {dirfd, path, 0, NULL, flags};
  return path_call((flags & AT_REMOVEDIR) != 0 ? "rmdir" : "unlink", dirfd, path, 0, NULL, 0, make_unlink, &a);
}
int rmdir(const char* path) {
  start();
  const struct PathArguments a = {AT_FDCWD, path, 0, NULL, AT_REMOVEDIR};
  return path_call("rmdir", AT_FDCWD, path, 0, NULL, 0, make_unlink, &a);
}
/* remove() unlinks or removes a folder inside the C library, unseen: it is recorded as what the
 * path names. */
int remove(const char* path) {
  start();
  struct stat info;
  const int folder = lstat(path, &info) == 0 && S_ISDIR(info.st_mode);
  const struct PathArguments a = {AT_FDCWD, path, 0, NULL, 0};
  return path_call(folder ? "rmdir" : "unlink", AT_FDCWD, path, 0, NULL, 0, make_remove, &a);
}
int mkdir(const char* path, mode_t mode) {
  start();
  const struct PathArguments a = {AT_FDCWD, path, 0, NULL, mode};
  return path_call("mkdir", AT_FDCWD, path, 0, NULL, 0, make_mkdir, &a);
}
int mkdirat(int dirfd, const char* path, mode_t mode) {
  start();
  const struct PathArguments a = {dirfd, path, 0, NULL, mode};
  return path_call("mkdir", dirfd, path, 0, NULL, 0, make_mkdir, &a);
}
int truncate(const char* path, off_t length) {
  start();
  const struct PathArguments a = {AT_FDCWD, path, 0, NULL, length};
  return path_call("truncate", AT_FDCWD, path, 0, NULL, length, make_truncate, &a);
}
int truncate64(const char* path, off64_t length) {
  start();
  const struct PathArguments a = {AT_FDCWD, path, 0, NULL, length};
  return path_call("truncate", AT_FDCWD, path, 0, NULL, length, make_truncate, &a);
}
int link(const char* from, const char* to) {
  start();
  const struct PathArguments a = {AT_FDCWD, from, AT_FDCWD, to, 0};
  return path_call("link", AT_FDCWD, from, AT_FDCWD, to, 0, make_link, &a);
}
int linkat(int fromfd, const char* from, int tofd, const char* to, int flags) {
  start();
  const struct PathArguments a = {fromfd, from, tofd, to, flags};
  return path_call("link", fromfd, from, tofd, to, flags, make_link, &a);
}
int symlink(const char* target, const char* path) {
  start();
  const struct PathArguments a = {AT_FDCWD, target, AT_FDCWD, path, 0};
  return path_call("symlink", AT_FDCWD, target, AT_FDCWD, path, 0, make_symlink, &a);
}
int symlinkat(const char* target, int dirfd, const char* path) {
  start();
  const struct PathArguments a = {AT_FDCWD, target, dirfd, path, 0};
  return path_call("symlink", AT_FDCWD, target, dirfd, path, 0, make_symlink, &a);
}

void sync(void) {
  start();
  pthread_mutex_lock(&lock);
  if (recording()) {
    const int injected = before_call(changes);
    if (injected == 0) real_sync();
    struct Entry e = {counted, "sync", 0, injected, injected != 0, -1, 0, 0, 0, root, NULL};
    log_entry(&e, NULL, 0);
  } else {
    real_sync();
  }
  pthread_mutex_unlock(&lock);
}

static int make_syncfs(int fd, long long a, long long o, long long l) {
  (void)a;
  (void)o;
  (void)l;
  return real_syncfs(fd);
}
int syncfs(int fd) {
  start();
  return descriptor_call(fd, "sync", 0, 0, 0, make_syncfs, changes);
}

/* A copy inside the kernel is recorded as the write it makes, with the bytes read back from the
 * source (the target may be open for writing only). */
static ssize_t copy_call(int in, long long in_offset, int out, long long out_offset,
                         ssize_t (*make)(const void*), const void* context) {
  pthread_mutex_lock(&lock);
  const char* path = tracked_path(out);
  if (path == NULL) {
    pthread_mutex_unlock(&lock);
    return make(context);
  }
  const long long source_at = in_offset >= 0 ? in_offset : (long long)lseek64(in, 0, SEEK_CUR);
  const int injected = before_call(changes);
  const ssize_t copied = injected != 0 ? -1 : make(context);
  const int error = injected != 0 ? injected : errno;
  const long long at = out_offset >= 0 ? out_offset : (copied > 0 ? start_of_write(out, copied) : 0);
  char* bytes = NULL;
  ssize_t read_back = 0;
  if (copied > 0 && source_at >= 0 && (bytes = malloc((size_t)copied)) != NULL) {
    while (read_back < copied) {
      const ssize_t n = pread64(in, bytes + read_back, (size_t)(copied - read_back), source_at + read_back);
      if (n <= 0) break;
      read_back += n;
    }
  }
  /* Bytes that could not be read back are recorded as a write the replay refuses (length past them). */
  const struct iovec piece = {bytes, (size_t)read_back};
  struct Entry e = {counted, "write", copied, copied < 0 ? error : 0, injected != 0, out, 0, at,
                    copied > 0 ? copied : 0, path, NULL};
  log_entry(&e, &piece, bytes != NULL ? 1 : 0);
  free(bytes);
  pthread_mutex_unlock(&lock);
  errno = error;
  return copied;
}

struct CopyArguments {
  int in;
  off64_t* in_offset;
  int out;
  off64_t* out_offset;
  size_t length;
  unsigned int flags;
};

static ssize_t make_copy_file_range(const void* c) {
  const struct CopyArguments* a = c;
  return real_copy_file_range(a->in, a->in_offset, a->out, a->out_offset, a->length, a->flags);
}
static ssize_t make_sendfile(const void* c) {
  const struct CopyArguments* a = c;
  return real_sendfile64(a->out, a->in, a->in_offset, a->length);
}

ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset, size_t length, unsigned int flags) {
  start();
  const struct CopyArguments a = {in, in_offset, out, out_offset, length, flags};
  return copy_call(in, in_offset != NULL ? *in_offset : -1, out, out_offset != NULL ? *out_offset : -1,
                   make_copy_file_range, &a);
}
ssize_t sendfile(int out, int in, off_t* offset, size_t length) {
  start();
  off64_t wide = offset != NULL ? *offset : 0;
  const struct CopyArguments a = {in, offset != NULL ? &wide : NULL, out, NULL, length, 0};
  const ssize_t copied = copy_call(in, offset != NULL ? *offset : -1, out, -1, make_sendfile, &a);
  if (offset != NULL) *offset = (off_t)wide;
  return copied;
}
ssize_t sendfile64(int out, int in, off64_t* offset, size_t length) {
  start();
  const struct CopyArguments a = {in, offset, out, NULL, length, 0};
  return copy_call(in, offset != NULL ? *offset : -1, out, -1, make_sendfile, &a);
}
