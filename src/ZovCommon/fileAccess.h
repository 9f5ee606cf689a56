// Why a file cannot be read or written, in the system's own words (the text
// of strerror, such as "No such file or directory"), asked before the work
// that needs the file.
#ifndef ZOVCOMMON_FILEACCESS_H
#define ZOVCOMMON_FILEACCESS_H

#include <string>

namespace zov_files {

// The system's text for an error number.
std::string reason(int err);
// Empty when `path` opens for reading as a file; else the reason.
std::string cannotRead(const std::string& path);
// Empty when `path` can be written as a file: an existing one opened for
// writing (it is not changed), a new one created in its directory; else the
// reason. Nothing is created.
std::string cannotWrite(const std::string& path);
// Empty when new files can be made in the directory; else the reason.
std::string cannotCreateIn(const std::string& dir);

}  // namespace zov_files

#endif
