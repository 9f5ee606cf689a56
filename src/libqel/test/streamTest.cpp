/*
 * Checks the stream reader and writer through real files in the working directory: bytes go out by
 * writeFile, a qelStreamWriter or the gzip command, and are compared after coming back another
 * way. Writers sit in an inner scope because their destructor puts out what is still pending, so
 * the file is complete only after the closing brace. The compression tests need a gzip program
 * that std::system can find. Two tests write t.txt, so running them at the same time in one
 * directory would mix their data.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "libqel/qel_exception.h"
#include "libqel/qel_stream.h"

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before a reader opens it.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream is(path, std::ios::binary);
  std::stringstream ss;
  ss << is.rdbuf();
  return ss.str();
}

template <class F>
std::string thrown(F f) {
  try {
    f();
  } catch (qelException* e) {
    std::string s = e->what();
    delete e;
    return s;
  }
  return "(nothing thrown)";
}

std::string randomText(std::size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, ' ');
  // The alphabet has newlines and tabs but no carriage return or NUL, which the reader treats
  // specially, so its lines can be compared with those of std::getline.
  for (char& c : s) c = static_cast<char>("abcdefgh \n\t0123"[rng() % 15]);
  return s;
}

}  // namespace

TEST(QelStreamReader, LinesDropCarriageReturns) {
  writeFile("crlf.txt", std::string("a\r\nb"));
  qelStreamReader r("crlf.txt");
  EXPECT_STREQ(r.readLine(false), "a");
  EXPECT_STREQ(r.readLine(false), "b");
  EXPECT_EQ(r.readLine(false), nullptr);
  EXPECT_EQ(r.size(), 4);
}

TEST(QelStreamReader, LineLengthLimit) {
  writeFile("ok.txt", std::string(65530, 'x') + "\nnext\n");
  qelStreamReader ok("ok.txt");
  EXPECT_EQ(std::string(ok.readLine(false)).size(), 65530u);
  EXPECT_STREQ(ok.readLine(false), "next");

  writeFile("long.txt", std::string(65531, 'x') + "\n");
  qelStreamReader tooLong("long.txt");
  EXPECT_EQ(thrown([&] { tooLong.readLine(false); }),
            "line > 64k chars in qelStreamReader::readLine [file qel_stream line 413]\n");

  // A tab becomes four spaces, and the limit applies to the expanded line: 16383 tabs make 65532
  // characters, above the 65530 accepted earlier, while the raw line is far below it.
  writeFile("tabs.txt", std::string(16383, '\t') + "\n");
  qelStreamReader tabs("tabs.txt");
  EXPECT_NE(thrown([&] { tabs.readLine(true); }), "(nothing thrown)");
  qelStreamReader tabsRaw("tabs.txt");
  EXPECT_EQ(std::string(tabsRaw.readLine(false)).size(), 16383u);

  // The string forms have no limit.
  qelStreamReader s("long.txt");
  std::string line;
  EXPECT_TRUE(s.readLine(line, false));
  EXPECT_EQ(line.size(), 65531u);
}

TEST(QelStreamReader, StringAndQStringForms) {
  writeFile("t.txt", std::string("x\ty\r\nlast"));
  {
    qelStreamReader r("t.txt");
    std::string s;
    EXPECT_TRUE(r.readLine(s, true));
    EXPECT_EQ(s, "x    y");
    EXPECT_TRUE(r.readLine(s, false));
    EXPECT_EQ(s, "last");
    EXPECT_FALSE(r.readLine(s, false));
    EXPECT_EQ(s, "");
  }
  {
    qelStreamReader r("t.txt");
    std::string s;
    EXPECT_TRUE(r.readString(s, false));
    EXPECT_EQ(s, "x\ty");
    // False here means that no line end followed the text, not that nothing was read: "last" is
    // still delivered. readLine above returns true for the same text.
    EXPECT_FALSE(r.readString(s, false));
    EXPECT_EQ(s, "last");
  }
  writeFile("l1.txt", std::string("caf\xe9\n", 5));
  {
    qelStreamReader r("l1.txt");
    QString q;
    EXPECT_TRUE(r.readLine(q, false));
    EXPECT_EQ(q, QString::fromLatin1("caf\xe9"));
  }
  // The explicit length keeps the NUL inside the text. The QString form of readString ends at that
  // NUL and not at the newline, and it keeps the carriage return.
  writeFile("z.txt", std::string("a\tb\r\nc\0tail", 11));
  {
    qelStreamReader r("z.txt");
    QString q;
    EXPECT_TRUE(r.readString(q, true));
    EXPECT_EQ(q, QString("a    b\r\nc"));
    EXPECT_FALSE(r.readString(q, false));
    EXPECT_EQ(q, QString("tail"));
  }
  {
    qelStreamReader r("z.txt");
    char buf[16];
    EXPECT_EQ(r.readString(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "a\tb");
    EXPECT_EQ(r.readString(buf, 16), 3);  // up to the NUL
    EXPECT_EQ(std::string(buf, 3), "\r\nc");
    EXPECT_EQ(r.readString(buf, 0), 0);
    // The NUL was consumed by the earlier read without being counted, so this one starts at
    // "tail".
    EXPECT_EQ(r.readString(buf, 16), 4);
  }
}

TEST(QelStreamReader, RawReadsAcrossBuffers) {
  const std::string data = randomText(200000, 7);
  writeFile("raw.bin", data);
  qelStreamReader r("raw.bin");
  std::string got;
  char buf[70000];
  // The reads end at offsets 1, 65536, 65536, 131072, 131075, 200000 and 200000: the sixth is cut
  // short to 68925 bytes and the last gives 0.
  for (int n : {1, 65535, 0, 65536, 3, 70000, 70000}) {
    const int32_t k = r.read(buf, n);
    got.append(buf, static_cast<std::size_t>(k));
  }
  EXPECT_EQ(got, data);
  EXPECT_EQ(r.read(buf, 10), 0);
  EXPECT_EQ(r.rewind(), 0);
  EXPECT_EQ(r.read(buf, 5), 5);
  EXPECT_EQ(std::string(buf, 5), data.substr(0, 5));
}

TEST(QelStreamReader, Doubles) {
  const double v[3] = {1.5, -2.25, 1e300};
  writeFile("d.bin", std::string(reinterpret_cast<const char*>(v), sizeof v) + "\x01");
  qelStreamReader r("d.bin");
  double a, b, c;
  EXPECT_TRUE(r.readFloat(a));
  EXPECT_TRUE(r.readComplex(b, c));
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, -2.25);
  EXPECT_EQ(c, 1e300);
  double tail = 7;
  EXPECT_TRUE(r.readFloat(tail));  // one byte left, the rest counts as 0
  double one;
  // The lone byte 0x01 lands first in memory with seven zero bytes after it, so the expected
  // double is built from bytes and not written as a number.
  const unsigned char bytes[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(&one, bytes, 8);
  EXPECT_EQ(tail, one);
  // Reading past the end still returns true and gives 0.0, so the return value does not tell a
  // caller where the data stops.
  EXPECT_TRUE(r.readFloat(tail));
  EXPECT_EQ(tail, 0.0);
}

TEST(QelStreamReader, OpenErrors) {
  EXPECT_EQ(thrown([] { qelStreamReader r(nullptr); }),
            "Filename is null! [file qel_stream line 25]\n");
  EXPECT_EQ(thrown([] { qelStreamReader r("no/such/file"); }),
            "Unable to open file for read: no/such/file\n [file qel_stream line 41]\n");
  EXPECT_EQ(thrown([] { qelStreamWriter w(nullptr, 'w'); }),
            "Filename is null! [file qel_stream line 557]\n");
  EXPECT_EQ(thrown([] { qelStreamWriter w("no/such/dir/f", 'w'); }),
            "Unable to open file for write: no/such/dir/f\n [file qel_stream line 575]\n");
}

TEST(QelStreamWriter, PendingBytesAndModes) {
  const std::string data = randomText(40000, 3);
  {
    qelStreamWriter w("w.bin", 'w');
    EXPECT_EQ(w.write(data.data(), 40000), 40000);
    // 40000 = 2 * 16384 + 7232: two full blocks have gone out and the rest waits. getBytesWritten
    // counts what has left the buffer, not what write accepted.
    EXPECT_EQ(w.pending(), 7232);
    EXPECT_EQ(w.getBytesWritten(), 2 * 16384);
    EXPECT_EQ(w.write(data.data(), 0), 0);
  }
  EXPECT_EQ(readFile("w.bin"), data);
  {
    qelStreamWriter w("w.bin", 'a');
    w.write("tail", 4);
  }
  EXPECT_EQ(readFile("w.bin"), data + "tail");
  {
    qelStreamWriter w("w.bin", 'x');
    w.write("abc", 3);
    EXPECT_EQ(w.rewind(), 0);
  }
  // Neither the old contents nor the three bytes written before the rewind are left.
  EXPECT_EQ(readFile("w.bin"), "");
}

TEST(QelStreams, GzipRoundTripsWithTheSystemTool) {
  const std::string data = randomText(300000, 11);
  {
    qelStreamWriter w("out.gz", 'w');
    w.gzip(true);
    for (std::size_t off = 0; off < data.size(); off += 1000)
      w.write(data.data() + off,
              static_cast<int32_t>(std::min<std::size_t>(1000, data.size() - off)));
  }
  ASSERT_EQ(std::system("gzip -dc out.gz > out.txt"), 0);
  EXPECT_EQ(readFile("out.txt"), data);

  writeFile("sys.txt", data);
  ASSERT_EQ(std::system("gzip -c sys.txt > sys.txt.gz"), 0);
  qelStreamReader r("sys.txt.gz");
  r.gunzip(true);
  std::string got;
  char buf[5000];
  for (int32_t k; (k = r.read(buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(k));
  EXPECT_EQ(got, data);
  // The count is of compressed bytes taken from the file, not of decoded ones.
  EXPECT_EQ(r.getBytesRead(), static_cast<int64_t>(readFile("sys.txt.gz").size()));

  // Lines through the decoder.
  qelStreamReader lines("sys.txt.gz");
  lines.gunzip(true);
  // Both loops add a newline after each line, so it makes no difference whether the data itself
  // ends in one.
  std::string all, line;
  while (lines.readLine(line, false)) all += line + "\n";
  std::string expect;
  std::istringstream is(data);
  while (std::getline(is, line)) expect += line + "\n";
  EXPECT_EQ(all, expect);
}

TEST(QelStreams, SmallGzipAndRawDeflate) {
  {
    qelStreamWriter w("abc.gz", 'w');
    w.gzip(true);
    w.write("abc", 3);
  }
  ASSERT_EQ(std::system("gzip -dc abc.gz > abc.txt"), 0);
  EXPECT_EQ(readFile("abc.txt"), "abc");
  {
    qelStreamWriter w("abc.raw", 'w');
    w.deflate(true);
    w.write("abc", 3);
  }
  qelStreamReader r("abc.raw");
  r.inflate(true);
  EXPECT_STREQ(r.readLine(false), "abc");
  EXPECT_EQ(r.readLine(false), nullptr);
  // A raw stream has no gzip header.
  EXPECT_NE(readFile("abc.raw").substr(0, 2), "\x1f\x8b");
}

TEST(QelStreams, SwitchingOnTwiceCompletesTheFirstStream) {
  {
    qelStreamWriter w("twice.gz", 'w');
    w.gzip(true);
    w.write("one ", 4);
    // The second call ends the first gzip member and starts another; gzip -dc joins the two into
    // "one two".
    w.gzip(true);
    w.write("two", 3);
    w.gzip(false);
    w.write("", 0);
  }
  ASSERT_EQ(std::system("gzip -dc twice.gz > twice.txt"), 0);
  EXPECT_EQ(readFile("twice.txt"), "one two");
  qelStreamReader r("twice.gz");
  r.gunzip(true);
  // Nothing has been read yet, so after the repeated call decoding still begins at the first
  // member. The line then ends where that member ends, although no newline follows it.
  r.gunzip(true);
  std::string s;
  EXPECT_TRUE(r.readLine(s, false));
  EXPECT_EQ(s, "one ");
}

TEST(QelStreams, PlainThenCompressedInOneFile) {
  {
    qelStreamWriter w("mixed.bin", 'w');
    w.write("head\n", 5);
    // Sends out the plain bytes before compression starts, so the gzip data begins at offset 5,
    // where the file is cut below.
    w.emptyBuf(false);
    w.gzip(true);
    w.write("body\n", 5);
  }
  qelStreamReader r("mixed.bin");
  // Reading plain bytes fills the whole buffer, so the header is read by
  // size and decoding starts on a fresh reader positioned after it.
  char head[5];
  EXPECT_EQ(r.read(head, 5), 5);
  EXPECT_EQ(std::string(head, 5), "head\n");
  const std::string all = readFile("mixed.bin");
  writeFile("body.gz", all.substr(5));
  qelStreamReader b("body.gz");
  b.gunzip(true);
  EXPECT_STREQ(b.readLine(false), "body");
}

TEST(QelStreams, TruncatedGzipThrows) {
  const std::string data = randomText(100000, 5);
  writeFile("t.txt", data);
  ASSERT_EQ(std::system("gzip -c t.txt > t.gz"), 0);
  const std::string gz = readFile("t.gz");
  writeFile("cut.gz", gz.substr(0, gz.size() / 2));
  qelStreamReader r("cut.gz");
  r.gunzip(true);
  EXPECT_NE(thrown([&] {
              std::string line;
              // Lines from the intact half may come out first, so the loop reads on until the
              // input breaks off. That must throw and not look like a normal end of file.
              while (r.readLine(line, false)) {
              }
            }),
            "(nothing thrown)");
  writeFile("junk.gz", "this is not gzip data at all");
  qelStreamReader j("junk.gz");
  j.gunzip(true);
  EXPECT_NE(thrown([&] { j.readLine(false); }), "(nothing thrown)");
}
