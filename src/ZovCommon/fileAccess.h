// Why a file cannot be read or written, in the system's own words (the text
// of strerror, such as "No such file or directory"), asked before the work
// that needs the file.
#ifndef ZOVCOMMON_FILEACCESS_H
#define ZOVCOMMON_FILEACCESS_H

#include <fstream>
#include <string>
#include <string_view>

namespace zov_files {

// The system's text for an error number.
std::string reason(int err);
// The reason the last open, write or close failed: the text of errno, or of
// EIO when the library set none.
std::string lastReason();
// Closes `out`: empty when everything written reached the file, else the
// reason (clear errno before writing, so that the reason is the write's).
std::string closeAndCheck(std::ofstream& out);
// Appends the rest of `in` to `text`; false when reading failed (errno
// then tells why).
bool readAll(std::istream& in, std::string& text);
// True when `path` ends with `ext` (".aux"), without regard to case.
bool hasExtension(std::string_view path, std::string_view ext);
// Empty when `path` opens for reading as a file; else the reason.
std::string cannotRead(const std::string& path);
// The kind of compressed data ("gzip", "bzip2", "xz", "zstd", "compress",
// "lzip", "lz4", "zip") that `text` begins with, known by its first bytes;
// null for none.
const char* compressionOf(std::string_view text);
// Likewise for the first bytes of the plain file `path`, whatever its name;
// null also when it cannot be read.
const char* compressionOf(const std::string& path);
// The refusal of a compressed file, naming it and the kind of its data.
std::string compressedRefusal(const std::string& name, const char* kind);
// Empty when `path` can be written as a file: an existing one opened for
// writing (it is not changed), a new one created in its directory; else the
// reason. Nothing is created.
std::string cannotWrite(const std::string& path);
// Empty when new files can be made in the directory; else the reason.
std::string cannotCreateIn(const std::string& dir);

}  // namespace zov_files

#endif
