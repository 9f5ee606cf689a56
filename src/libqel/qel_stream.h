// Buffered binary file streams that can switch to gzip-framed or raw deflate
// data at any time, so the same calls read and write plain and compressed
// files. Every failure throws qelException*.
#pragma once

#include <QString>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "libqel/qel_api.h"

struct z_stream_s;

class QEL_API qelStreamReader {
 public:
  static constexpr int32_t kBufSize = 65536;
  static constexpr int32_t kInBufSize = 16384;
  // Longest line readLine(bool) returns.
  static constexpr std::size_t kMaxLine = 65530;

  explicit qelStreamReader(const char* path);
  ~qelStreamReader();
  qelStreamReader(const qelStreamReader&) = delete;
  qelStreamReader& operator=(const qelStreamReader&) = delete;

  int64_t size();
  void gunzip(bool on);
  void inflate(bool on);
  int32_t rewind();
  int32_t fillBuf();
  int32_t read(void* dst, int32_t length);
  // Up to `maximum` bytes until a NUL byte (consumed, not copied); no terminator.
  int32_t readString(char* dst, int32_t maximum);
  // The line in a buffer shared by every reader, valid until the next call;
  // null at the end. Longer lines than kMaxLine throw.
  char* readLine(bool expandTabs);
  bool readLine(QString& line, bool expandTabs);
  bool readLine(std::string& line, bool expandTabs);
  // Until a NUL byte; false at the end of data.
  bool readString(QString& text, bool expandTabs);
  // As readLine, but false at the end of data even after a last partial line.
  bool readString(std::string& text, bool expandTabs);
  bool readFloat(double& value);
  bool readComplex(double& re, double& im);

  int64_t getBytesRead() const { return m_BytesRead; }

 private:
  // The next byte, or -1 at the end of data.
  int nextByte();
  void startInflate(int windowBits, uint64_t line);
  void endInflate();
  template <class Str>
  bool readLineInto(Str& line, bool expandTabs, bool* sawEnd);

  int64_t m_BytesRead;
  std::string m_Path;
  std::FILE* m_File;
  std::unique_ptr<unsigned char[]> m_Buf;
  int32_t m_Fill;
  int32_t m_Remaining;
  bool m_Compressed;
  std::unique_ptr<unsigned char[]> m_InBuf;
  uint64_t m_InBufSize;
  std::unique_ptr<z_stream_s> m_Zs;
};

class QEL_API qelStreamWriter {
 public:
  static constexpr int32_t kBufSize = 16384;
  static constexpr int32_t kOutBufSize = 65536;

  // Mode 'a' appends; anything else truncates.
  qelStreamWriter(const char* path, char mode);
  // Flushes with finish and closes; errors then are dropped.
  ~qelStreamWriter();
  qelStreamWriter(const qelStreamWriter&) = delete;
  qelStreamWriter& operator=(const qelStreamWriter&) = delete;

  int32_t write(const void* src, int32_t length);
  int32_t emptyBuf(bool finish);
  // Switching on while on completes the running stream first.
  void gzip(bool on);
  void deflate(bool on);
  // Drops the pending bytes.
  int32_t rewind();

  int32_t pending() const { return m_Pending; }
  int64_t getBytesWritten() const { return m_BytesWritten; }

 private:
  void startDeflate(int windowBits, uint64_t line);
  void endDeflate();

  int64_t m_BytesWritten;
  std::string m_Path;
  std::FILE* m_File;
  std::unique_ptr<unsigned char[]> m_InBuf;
  int32_t m_Capacity;
  int32_t m_Pending;
  bool m_Compressed;
  std::unique_ptr<unsigned char[]> m_OutBuf;
  uint64_t m_OutBufSize;
  std::unique_ptr<z_stream_s> m_Zs;
};
