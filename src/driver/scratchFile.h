// Scratch files and directories with names no other run shares, removed when
// their owner goes out of scope, and also when the process ends early: by
// exit(), by a fatal report's abort, or by a signal that ends it.
#ifndef DRIVER_SCRATCHFILE_H
#define DRIVER_SCRATCHFILE_H

#include <new>
#include <string>

// The directory part of a path ("." for a bare name).
std::string dirOfPath(const std::string& path);
// The path without its directory part.
std::string baseOfPath(const std::string& path);

class ScratchFile {
 public:
  // Creates an empty file dir/prefix.XXXXXX (fatal when that fails).
  ScratchFile(const std::string& dir, const std::string& prefix);
  // The same; when the file cannot be made, ok() is false and reason() says
  // why.
  ScratchFile(const std::string& dir, const std::string& prefix, std::nothrow_t);
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();
  const std::string& name() const { return _name; }
  bool ok() const { return !_name.empty(); }
  const std::string& reason() const { return _reason; }
  // The file is no longer scratch (it was renamed or is to be kept).
  void release();

 private:
  // Takes the file just made under that name.
  void _take(const char* made);

  std::string _name;
  std::string _reason;
  int _slot = -2;
};

class ScratchDir {
 public:
  // Creates the directory dir/prefix.XXXXXX (fatal when that fails).
  ScratchDir(const std::string& dir, const std::string& prefix);
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // Removes the directory with everything in it.
  ~ScratchDir();
  const std::string& name() const { return _name; }

 private:
  std::string _name;
  int _slot;
};

// Removes every scratch file and directory that is still registered (what an
// early end of the process does).
void removeAllScratch();

#endif
