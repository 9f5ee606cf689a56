// Scratch files and directories with names no other run shares, removed when
// their owner goes out of scope.
#ifndef DRIVER_SCRATCHFILE_H
#define DRIVER_SCRATCHFILE_H

#include <string>

// The directory part of a path ("." for a bare name).
std::string dirOfPath(const std::string& path);

class ScratchFile {
 public:
  // Creates an empty file dir/prefix.XXXXXX (fatal when that fails).
  ScratchFile(const std::string& dir, const std::string& prefix);
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();
  const std::string& name() const { return _name; }

 private:
  std::string _name;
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
};

#endif
