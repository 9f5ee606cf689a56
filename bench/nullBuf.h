// A stream buffer that drops everything: the measurement programs send the
// libraries' progress messages there so that their own output lines stand alone.
#ifndef BENCH_NULLBUF_H
#define BENCH_NULLBUF_H

#include <streambuf>

struct NullBuf : std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

#endif
