/*
 * Writes text files without following links. ReplaceTextFile builds the whole content, writes it
 * to an exclusively created temporary beside the target, syncs and closes it, then renames it into
 * place, removing the temporary on any failure. AppendLine writes in append mode only to a regular
 * file with a single link. CreateDirectories makes each prefix of the path in turn. Failures raise
 * FileError carrying errno through Fail, except in the two noexcept functions, which return false.
 */
#include "platform/system/text_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace sys {
namespace {

constexpr mode_t kFileMode = 0640;
constexpr mode_t kDirectoryMode = 0750;
// Fresh temporary names tried before giving up; a clash is already unlikely.
constexpr int kTemporaryNameAttempts = 16;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw FileError(what + " " + path + ": " + std::strerror(error), error);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A name nobody can have prepared for us in advance.
std::string TemporaryName(const std::string& path) {
  std::uint64_t bits = 0;
  // If the random source fails, the pid and the variable's address are mixed into whatever bits
  // are there.
  if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    bits ^= static_cast<std::uint64_t>(getpid()) << 32 ^ reinterpret_cast<std::uintptr_t>(&bits);
  }
  char suffix[24];
  // ".tmp." plus 16 hex digits and the terminator take 22 of the 24 bytes.
  std::snprintf(suffix, sizeof suffix, ".tmp.%016llx", static_cast<unsigned long long>(bits));
  return path + suffix;
}

// Creates a new file under a fresh name beside `path`: O_EXCL refuses
// anything already there, a link included.
int CreateTemporary(const std::string& path, std::string& temporary) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = TemporaryName(path);
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    // Only a name clash retries; any other failure returns -1 with errno left for the caller.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

void ReplaceTextFile(const std::string& path, const std::vector<std::string>& lines) {
  std::string content;
  std::size_t size = 0;
  // The size is summed first, so the content is built with one allocation.
  for (const std::string& line : lines) size += line.size() + 1;
  content.reserve(size);
  for (const std::string& line : lines) {
    content += line;
    content += '\n';
  }
  std::string temporary;
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) Fail("Cannot create", temporary, errno);
  // The content is synced before the rename makes it visible under the path.
  if (!WriteAll(fd, content.data(), content.size()) || fsync(fd) != 0) {
    // errno is saved before close and unlink can change it.
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    Fail("Cannot write", temporary, error);
  }
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    Fail("Cannot write", temporary, error);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    Fail("Cannot replace", path, error);
  }
}

bool AppendLine(const std::string& path, const std::string& line) noexcept {
  // O_NONBLOCK: a pipe put there must not hold the writer up; it is refused below.
  const int fd = open(
      path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode);
  if (fd < 0) return false;
  struct stat info {};
  // A pipe, a device, or a file with a second hard link is refused and left untouched.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
    close(fd);
    return false;
  }
  std::string text = line;
  text += '\n';
  const bool written = WriteAll(fd, text.data(), text.size());
  // A failed close counts as a failed write.
  return close(fd) == 0 && written;
}

bool RemoveFile(const std::string& path) noexcept { return unlink(path.c_str()) == 0; }

void CreateDirectories(const std::string& path) {
  // Starting the search at 1 skips a leading '/', so "/a/b" makes "/a" and then "/a/b"; EEXIST is
  // accepted for every prefix.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && mkdir(part.c_str(), kDirectoryMode) != 0 && errno != EEXIST) {
      Fail("Cannot create the directory", part, errno);
    }
    if (end == std::string::npos) break;
  }
  struct stat info {};
  // EEXIST also covers a file standing in the way, so the final stat confirms the path is a
  // directory.
  if (stat(path.c_str(), &info) != 0) Fail("Cannot create the directory", path, errno);
  if (!S_ISDIR(info.st_mode)) Fail("Cannot create the directory", path, ENOTDIR);
}

}  // namespace sys
