/*
 * Moves bytes between a file and its callers through a fixed buffer, with an optional zlib stage
 * in between. When reading, nextByte and read draw on m_Buf and call fillBuf once it runs dry;
 * fillBuf takes plain bytes from the file or inflates them from m_InBuf. When writing, write
 * collects bytes in m_InBuf and emptyBuf sends them to the file, through deflate while
 * m_Compressed is set. The text readers are built on nextByte, so they work alike on plain and
 * compressed data.
 */
#include "libqel/qel_stream.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "libqel/qel_exception.h"

namespace {

const char* kUnit = "qel_stream";

[[noreturn]] void fail(const std::string& msg, uint64_t line) {
  qelThrow(msg.c_str(), kUnit, line);
}

// zlib can leave msg null, in which case its generic text for the return code is used.
[[noreturn]] void zfail(z_stream* zs, int rc, uint64_t line) {
  fail(zs->msg != nullptr ? zs->msg : zError(rc), line);
}

// The line buffer that readLine(bool) shares among all readers.
std::string& sharedLine() {
  static std::string line;
  return line;
}

}  // namespace

// ---------------------------------------------------------------- reader

qelStreamReader::qelStreamReader(const char* path)
    : m_BytesRead(0),
      m_File(nullptr),
      m_Fill(kBufSize),
      m_Remaining(0),
      m_Compressed(false),
      m_InBufSize(kInBufSize) {
  // Has to precede the assignment to m_Path, since building a std::string from a null pointer is
  // undefined.
  if (path == nullptr) fail("Filename is null!", 25);
  m_Path = path;
  m_Buf.reset(new unsigned char[kBufSize]);
  m_File = std::fopen(path, "rb");
  if (m_File == nullptr) fail("Unable to open file for read: " + m_Path + "\n", 41);
}

qelStreamReader::~qelStreamReader() {
  endInflate();
  if (m_File != nullptr) std::fclose(m_File);
}

int64_t qelStreamReader::size() {
  // Taken from the open descriptor, so the read position does not move; for compressed data this
  // is the compressed size.
  struct stat st;
  if (fstat(fileno(m_File), &st) != 0)
    fail(std::string("fstat failed: ") + std::strerror(errno) + "\n", 215);
  return st.st_size;
}

// windowBits selects the framing: 31 is the 32 KiB window (15) plus 16 for a gzip header and
// trailer, -15 the same window with raw deflate data.
void qelStreamReader::startInflate(int windowBits, uint64_t line) {
  // A second switch-on restarts instead of leaking the running state.
  endInflate();
  std::unique_ptr<z_stream> zs(new z_stream);
  // Null allocator fields select zlib's own allocator, and a zero avail_in makes the first fillBuf
  // read from the file.
  std::memset(zs.get(), 0, sizeof(z_stream));
  if (inflateInit2(zs.get(), windowBits) != Z_OK) fail("Error initialising zlib", line);
  m_InBuf.reset(new unsigned char[kInBufSize]);
  // Stored after a successful init, so endInflate does not call inflateEnd on a state that was
  // never set up.
  m_Zs = std::move(zs);
}

void qelStreamReader::endInflate() {
  if (m_Zs) inflateEnd(m_Zs.get());
  m_Zs.reset();
  m_InBuf.reset();
}

void qelStreamReader::gunzip(bool on) {
  if (on)
    startInflate(31, 236);
  else
    endInflate();
  m_Compressed = on;
}

void qelStreamReader::inflate(bool on) {
  if (on)
    startInflate(-15, 268);
  else
    endInflate();
  m_Compressed = on;
}

int32_t qelStreamReader::rewind() {
  std::rewind(m_File);
  // Without this the next read would still deliver bytes buffered before the jump.
  m_Remaining = 0;
  return 0;
}

// Returns the number of bytes now unread, 0 at the end of data. Unread bytes lie from m_Fill -
// m_Remaining up to m_Fill, so the two fields must change together.
int32_t qelStreamReader::fillBuf() {
  m_Fill = kBufSize;
  if (!m_Compressed) {
    const std::size_t n = std::fread(m_Buf.get(), 1, kBufSize, m_File);
    const int32_t got = static_cast<int32_t>(n);
    m_Remaining = got;
    if (got < kBufSize) m_Fill = got;
    m_BytesRead += got;
    return got;
  }
  z_stream* zs = m_Zs.get();
  zs->next_out = m_Buf.get();
  zs->avail_out = kBufSize;
  // Until some output, the end of the stream, or the end of a truncated one
  // (which zlib reports as an error).
  for (;;) {
    // Input left over from the last call goes first, because one block of compressed bytes can
    // inflate to more than m_Buf holds.
    if (zs->avail_in == 0) {
      const std::size_t n = std::fread(m_InBuf.get(), 1, kInBufSize, m_File);
      // Counts bytes taken from the file, hence compressed ones here.
      m_BytesRead += static_cast<int64_t>(n);
      zs->next_in = m_InBuf.get();
      zs->avail_in = static_cast<uInt>(n);
    }
    const int rc = ::inflate(zs, Z_SYNC_FLUSH);
    if (rc < 0) zfail(zs, rc, 533);
    const int32_t produced = kBufSize - static_cast<int32_t>(zs->avail_out);
    // A gzip header alone yields no output; returning 0 for it would look like the end of data to
    // the callers.
    if (produced > 0 || rc == Z_STREAM_END) {
      m_Fill = m_Remaining = produced;
      return produced;
    }
  }
}

int qelStreamReader::nextByte() {
  if (m_Remaining <= 0 && fillBuf() <= 0) return -1;
  // With m_Fill and m_Remaining both 10 this reads index 0 and leaves 9 unread; the last byte is
  // read at index 9.
  return m_Buf[m_Fill - m_Remaining--];
}

template <class Str>
bool qelStreamReader::readLineInto(Str& line, bool expandTabs, bool* sawEnd) {
  *sawEnd = false;
  for (;;) {
    const int c = nextByte();
    if (c < 0) return false;
    if (c == '\n') {
      *sawEnd = true;
      return true;
    }
    // Dropped wherever it occurs, so CRLF and LF files give the same lines.
    if (c == '\r') continue;
    if (c == '\t' && expandTabs) {
      for (int k = 0; k < 4; ++k) line.push_back(' ');
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
}

char* qelStreamReader::readLine(bool expandTabs) {
  std::string& line = sharedLine();
  line.clear();
  for (;;) {
    // Tested before the next byte is read: a line of 65530 characters still gets its line end,
    // while 65531 throw even if '\n' comes next.
    if (line.size() > kMaxLine) fail("line > 64k chars in qelStreamReader::readLine", 413);
    const int c = nextByte();
    if (c < 0) return line.empty() ? nullptr : line.data();
    if (c == '\n') return line.data();
    if (c == '\r') continue;
    if (c == '\t' && expandTabs)
      line.append(4, ' ');
    else
      line.push_back(static_cast<char>(c));
  }
}

namespace {

// Bytes become the characters of their codes.
struct Latin1Appender {
  QString& s;
  // Without the cast a byte such as 0xE9 could be a negative char and miss code 233.
  void push_back(char c) { s.append(QChar(static_cast<unsigned char>(c))); }
};

}  // namespace

bool qelStreamReader::readLine(QString& line, bool expandTabs) {
  line.clear();
  Latin1Appender a{line};
  bool sawEnd;
  readLineInto(a, expandTabs, &sawEnd);
  // An empty line still counts, because its line end was seen; false needs the end of data with
  // nothing collected.
  return sawEnd || !line.isEmpty();
}

bool qelStreamReader::readLine(std::string& line, bool expandTabs) {
  line.clear();
  bool sawEnd;
  readLineInto(line, expandTabs, &sawEnd);
  return sawEnd || !line.empty();
}

bool qelStreamReader::readString(std::string& text, bool expandTabs) {
  text.clear();
  bool sawEnd;
  readLineInto(text, expandTabs, &sawEnd);
  return sawEnd;
}

bool qelStreamReader::readString(QString& text, bool expandTabs) {
  text.clear();
  for (;;) {
    const int c = nextByte();
    if (c < 0) return false;
    if (c == 0) return true;
    if (c == '\t' && expandTabs)
      text.append(QStringLiteral("    "));
    else
      text.append(QChar(static_cast<unsigned char>(c)));
  }
}

int32_t qelStreamReader::readString(char* dst, int32_t maximum) {
  int32_t n = 0;
  while (n < maximum) {
    const int c = nextByte();
    // Covers both the NUL and the end of data. If maximum is reached first the NUL stays unread:
    // with maximum 4, "abcd" and its NUL give 4, and the next call gives 0.
    if (c <= 0) break;
    dst[n++] = static_cast<char>(c);
  }
  return n;
}

int32_t qelStreamReader::read(void* dst, int32_t length) {
  if (length <= 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(dst);
  int32_t done = 0;
  while (done < length) {
    if (m_Remaining <= 0 && fillBuf() <= 0) break;
    // A read of 100000 bytes from a long plain file with an empty buffer takes 65536, refills,
    // then takes 34464 and leaves 31072 unread.
    const int32_t take = std::min(m_Remaining, length - done);
    std::memcpy(out + done, m_Buf.get() + (m_Fill - m_Remaining), static_cast<std::size_t>(take));
    m_Remaining -= take;
    done += take;
  }
  // A request that used the buffer up exactly reads the next one at once.
  if (m_Remaining == 0 && done == length) fillBuf();
  return done;
}

bool qelStreamReader::readFloat(double& value) {
  // Bytes missing at the end of data stay zero; the value is taken in the machine's own byte
  // order.
  unsigned char b[sizeof(double)] = {};
  for (unsigned char& x : b) {
    const int c = nextByte();
    if (c < 0) break;
    x = static_cast<unsigned char>(c);
  }
  std::memcpy(&value, b, sizeof value);
  return true;
}

bool qelStreamReader::readComplex(double& re, double& im) {
  readFloat(re);
  readFloat(im);
  return true;
}

// ---------------------------------------------------------------- writer

qelStreamWriter::qelStreamWriter(const char* path, char mode)
    : m_BytesWritten(0),
      m_File(nullptr),
      m_Capacity(kBufSize),
      m_Pending(0),
      m_Compressed(false),
      m_OutBufSize(kOutBufSize) {
  if (path == nullptr) fail("Filename is null!", 557);
  m_Path = path;
  m_InBuf.reset(new unsigned char[kBufSize]);
  m_File = std::fopen(path, mode == 'a' ? "ab" : "wb");
  if (m_File == nullptr) fail("Unable to open file for write: " + m_Path + "\n", 575);
}

qelStreamWriter::~qelStreamWriter() {
  // emptyBuf can throw, and an exception leaving a destructor ends the program. It arrives as a
  // pointer, so the handler has to delete it.
  try {
    emptyBuf(true);
  } catch (qelException* e) {
    delete e;
  }
  endDeflate();
  std::fclose(m_File);
}

void qelStreamWriter::startDeflate(int windowBits, uint64_t line) {
  // A second switch-on completes the running stream instead of leaking it.
  if (m_Compressed) {
    emptyBuf(true);
    endDeflate();
    m_Compressed = false;
  }
  std::unique_ptr<z_stream> zs(new z_stream);
  std::memset(zs.get(), 0, sizeof(z_stream));
  if (deflateInit2(zs.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    fail("Error initialising zlib", line);
  m_OutBuf.reset(new unsigned char[kOutBufSize]);
  m_Zs = std::move(zs);
  m_Compressed = true;
}

void qelStreamWriter::endDeflate() {
  if (m_Zs) deflateEnd(m_Zs.get());
  m_Zs.reset();
  m_OutBuf.reset();
}

void qelStreamWriter::gzip(bool on) {
  if (on) {
    startDeflate(31, 618);
  } else if (m_Compressed) {
    // Must run while m_Compressed is still set, so that the pending bytes pass through deflate and
    // the stream gets its proper end.
    emptyBuf(true);
    endDeflate();
    m_Compressed = false;
  }
}

void qelStreamWriter::deflate(bool on) {
  if (on) {
    startDeflate(-15, 652);
  } else if (m_Compressed) {
    emptyBuf(true);
    endDeflate();
    m_Compressed = false;
  }
}

int32_t qelStreamWriter::write(const void* src, int32_t length) {
  if (length <= 0) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(src);
  // The sum is made in 64 bits because a length near the 32-bit limit would overflow. A write that
  // would fill the buffer exactly takes the slow path.
  if (static_cast<int64_t>(m_Pending) + length < m_Capacity) {
    std::memcpy(m_InBuf.get() + m_Pending, in, static_cast<std::size_t>(length));
    m_Pending += length;
    return length;
  }
  int32_t left = length;
  for (;;) {
    // Writing 40000 bytes to an empty writer sends two full buffers of 16384 on and leaves 7232
    // pending.
    emptyBuf(false);
    if (left < m_Capacity) {
      std::memcpy(m_InBuf.get(), in, static_cast<std::size_t>(left));
      m_Pending = left;
      return length;
    }
    std::memcpy(m_InBuf.get(), in, static_cast<std::size_t>(m_Capacity));
    m_Pending = m_Capacity;
    in += m_Capacity;
    left -= m_Capacity;
  }
}

int32_t qelStreamWriter::emptyBuf(bool finish) {
  if (!m_Compressed) {
    if (m_Pending > 0)
      m_BytesWritten += static_cast<int64_t>(
          std::fwrite(m_InBuf.get(), 1, static_cast<std::size_t>(m_Pending), m_File));
    m_Pending = 0;
    return 0;
  }
  z_stream* zs = m_Zs.get();
  zs->next_in = m_InBuf.get();
  zs->avail_in = static_cast<uInt>(m_Pending);
  // A completely filled m_OutBuf means deflate may hold more output, so the loop goes on until
  // some space is left over. By then the input has been consumed and m_Pending can drop to 0.
  do {
    zs->next_out = m_OutBuf.get();
    zs->avail_out = kOutBufSize;
    const int rc = ::deflate(zs, finish ? Z_FINISH : Z_NO_FLUSH);
    // Z_BUF_ERROR just says that no progress was possible, as when nothing is pending, and the
    // stream stays usable.
    if (rc < 0 && rc != Z_BUF_ERROR) zfail(zs, rc, 740);
    const std::size_t produced = kOutBufSize - zs->avail_out;
    if (produced > 0)
      m_BytesWritten += static_cast<int64_t>(std::fwrite(m_OutBuf.get(), 1, produced, m_File));
  } while (zs->avail_out == 0);
  m_Pending = 0;
  return 0;
}

int32_t qelStreamWriter::rewind() {
  std::rewind(m_File);
  m_Pending = 0;
  return 0;
}
