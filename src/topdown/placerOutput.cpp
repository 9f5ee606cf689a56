/*
 * Turns a file name into an open output stream, truncating or appending, with errno's text in the
 * fatal report.
 */
#include "topdown/placerOutput.h"

#include <cerrno>
#include <cstring>

#include "ZovCommon/zovassert.h"

std::ofstream openPlacerOutput(const std::string& fileName, bool append) {
  std::ofstream out(fileName, append ? std::ios::app : std::ios::trunc);
  zovfatal(out.is_open(),
           "Cannot open \"" << fileName << "\" for writing: " << std::strerror(errno));
  return out;
}
