// Probes of process memory and of the operating system's process information.
// Every probe returns -1 for a value it cannot read.
#ifndef ZOVCOMMON_PLATFDEPEND_H
#define ZOVCOMMON_PLATFDEPEND_H

#include <cstddef>
#include <string>

// Current virtual size of the process in MB (field 23 of /proc/self/stat).
double getPeakMemoryUsage();
// Resident size in MB ("VmRSS:" of /proc/self/status).
double getVmRSS();
// Physical memory in MB ("MemTotal:" of /proc/meminfo).
double getTotalPhysMemSize();
// Memory in use by the program in MB, without free memory held by its own
// heap; -1 when it cannot be estimated (and for good after a failed
// allocation).
double getMemoryUsageEstimate();

// Target of the link /proc/self/<name>, at most 4095 characters and never more
// than bufSize - 1; empty when it cannot be read.
void getProcSymlink(const char* name, char* buf, std::size_t bufSize);
std::string getProcSymlink(const char* name);

// Value of the first line of `path` that begins with `key` (a number of kB,
// after optional blanks), in MB; -1 when the file or the line is missing.
double readProcKbLine(const char* path, const char* key);
// Field 23 (virtual size in bytes) of a stat file in the /proc/<pid>/stat
// form; -1 when it cannot be read.
double readStatVirtualBytes(const char* path);

#endif
