// Plain text files: whole-file replacement and line appends. Any thread.
//
// The files are made readable by their owner and group only (mode 0640, less
// what the umask takes away), and never through a symbolic link or a file
// that someone else has put in their place: they may hold personal data, and
// their directory may be shared.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace sys {

// A file that could not be written; the message names the file and the
// system's reason.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& message, int error) : std::runtime_error(message), error_(error) {}
  int Errno() const noexcept { return error_; }
  static const char* ClassName() noexcept { return "FileError"; }

 private:
  int error_;
};

// Writes the lines, each followed by '\n', as the file's whole new content.
// The new content goes to a temporary file of a fresh name beside it, created
// exclusively, and is renamed over the file once complete on disk: a failed
// write leaves the old content as it was, and a link at either name is
// replaced, never followed. Raises FileError.
void ReplaceTextFile(const std::string& path, const std::vector<std::string>& lines);

// Appends one line and '\n', creating the file when missing. Appends only to
// a regular file with no other name (not through a link, not to a file
// hard-linked elsewhere). False on any failure; never raises.
bool AppendLine(const std::string& path, const std::string& line) noexcept;

// Removes the file; false when it could not (absent included).
bool RemoveFile(const std::string& path) noexcept;

// Creates the directory and any missing parents, each new one with mode 0750
// (less the umask); directories already there are left as they are. Raises
// FileError when the path cannot be made a directory.
void CreateDirectories(const std::string& path);

}  // namespace sys
