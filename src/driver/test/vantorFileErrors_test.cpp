// What vantor does when the user's files or the environment fail it: a file
// that cannot be opened, read or written, an input that is not what it
// should be. Each ends the run with exit status 1 and a report naming the
// file and the system's reason, soon after the start, with no scratch file
// and no core left; an output that fails only at the end keeps the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runVantor.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The .aux files written below name the LEF and DEF by this path while each run works in a
// directory of its own, so the path must hold from any directory: ZOV_SOURCE_DIR has to be
// absolute.
const std::string kData = std::string(ZOV_SOURCE_DIR) + "/src/lefdef/test/data";

// Creates the parent directories first, with "." standing in for the empty parent of a bare file
// name, and replaces a file already there. Binary mode keeps the gzip and random bytes as given.
void writeText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path().empty() ? fs::path(".") : p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Builds the one-line .aux of a LEF/DEF design, LEF first and DEF second. The names go in
// unchanged, and the tests rely on reports repeating them as written, as in "Can't open LEF file
// nosuch.lef".
std::string lefdefAux(const std::string& lef, const std::string& def) {
  return "LEFDEFq : " + lef + " " + def + "\n";
}

// Bytes of every value, from a fixed seed.
std::string randomBytes(std::size_t n, unsigned seed) {
  // The standard fixes the number sequence of mt19937 for a given seed, so the same bytes come out
  // on every platform and a failure can be repeated.
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xff);
  return s;
}

// Files a failed run must not leave: scratch files of DEF writing and
// loading, and core dumps.
std::vector<std::string> leftBehind(const fs::path& dir) {
  // Looks at the entries of `dir` itself only, not below it; a test that also cares about its tmp
  // subdirectory has to check that on its own.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    // The pattern must match the whole name: out.def.a1B2c3 counts as left over, out.def does not.
    // The rfind at position 0 is a "starts with" test, so no input file of a case may have a name
    // beginning with "core", nor one containing ".tmp" or "tempdef".
    if (n.find("tempdef") != std::string::npos || n.find(".tmp") != std::string::npos ||
        std::regex_match(n, std::regex(".*\\.def\\.[A-Za-z0-9]{6}")) || n.rfind("core", 0) == 0)
      left.push_back(n);
  }
  return left;
}

// Bytes a report must not carry raw: control bytes but line ends and tabs,
// and bytes above 127.
bool allPrintable(const std::string& text) {
  // An empty text passes. Carriage return and byte 127 are refused along with the other control
  // bytes.
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!((c >= 32 && c < 127) || c == '\n' || c == '\t')) return false;
  }
  return true;
}

// The result of one run with its elapsed wall time, for tests that also demand a quick failure.
struct Timed {
  VantorResult r;
  double seconds;
};

// `prefix` is shell text put before the command, such as a ulimit, so it must end with its own
// semicolon. The time covers the whole of runVantor, not only the program.
Timed timedRun(const fs::path& dir, const std::vector<std::string>& args,
               const std::string& prefix = "") {
  // The steady clock never goes back, so a change of the system time during the run cannot distort
  // the measured duration.
  const auto start = std::chrono::steady_clock::now();
  VantorResult r = runVantor(dir, args, prefix);
  return {r, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// Table-driven: every case sets up a directory, runs vantor in it once and goes through the same
// checks. A new kind of failure normally needs only a new entry in the table.
TEST(VantorFileErrors, EachExitsOneSoonNamingTheFileAndTheReason) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    // Directories to create in the case's directory. Most stand where vantor expects a file to
    // read or write, which makes the open fail with "Is a directory".
    std::vector<std::string> dirs;
    std::vector<std::string> args;
    // Each string must occur somewhere in the error output. A report with a part that is not
    // pinned down is given as two pieces, as for DEFWithTooFewRows, where the areas between them
    // are left open.
    std::vector<std::string> messages;
  };
  const std::string lef = kData + "/lib45.lef", def = kData + "/gcd.def";
  // Names five files that the case using it does not create; the report must be about a.nodes.
  const std::string bookshelf = "RowBasedPlacement : a.nodes a.nets a.wts a.pl a.scl\n";
  // The tiny Bookshelf design, with `change` applied to its file of extension `ext`.
  auto tiny = [](const std::string& ext, std::string (*change)(std::string)) {
    // Collects name and contents pairs in the form of Case::files, so that a case can use the
    // result directly.
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* e : {".aux", ".nodes", ".nets", ".wts", ".pl", ".scl"}) {
      std::string text = readFile(std::string(ZOV_TEST_DATA) + "/tiny" + e);
      // Only the one file is altered, which leaves the rest of the design valid and makes that
      // file the sole cause of the failure.
      if (e == ext) text = change(text);
      // A file whose text is empty is left out altogether. That is how `dropped` makes a file
      // absent: tiny(".scl", dropped) gives a design whose .aux still names tiny.scl.
      if (!text.empty()) files.emplace_back(std::string("tiny") + e, text);
    }
    return files;
  };
  auto dropped = [](std::string) { return std::string(); };
  // The first bytes of a gzip file.
  auto gzipped = [](std::string) {
    // The literal contains NUL bytes, so its length is passed explicitly; a string built from the
    // pointer alone would stop at the first one. The one subtracted is the literal's own
    // terminator.
    static constexpr char kHead[] = "\x1f\x8b\x08\x08\xe0\xc4&k\0\3x\0";
    return std::string(kHead, sizeof kHead - 1);
  };
  const std::string gzip = gzipped("");
  auto noTerminals = [](std::string pl) {
    // The match takes the line end before the terminal's line and leaves the one after it, so the
    // neighbouring lines stay whole. The four terminals this strips are the "4 fixed node(s)" of
    // the expected report.
    return std::regex_replace(pl, std::regex("\np[0-9]+ [^\n]*"), "");
  };
  // The third row (y 24) of half as many sites, a step of two apart.
  auto spacedRow = [](std::string scl) {
    // Both searches below start here, so they find the values of the row at y 24 and not those of
    // the rows before it.
    const std::size_t at = scl.find("Coordinate   : 24");
    // The 16 is the length of the text replaced, and 13 in the next line likewise. The row keeps
    // its extent, 30 sites at 2 instead of 60 at 1, so only the differing spacing can be objected
    // to.
    scl.replace(scl.find("Sitespacing  : 1", at), 16, "Sitespacing  : 2");
    scl.replace(scl.find("Numsites : 60", at), 13, "Numsites : 30");
    return scl;
  };
  // Every row's sites twice as wide as their spacing.
  auto wideSites = [](std::string scl) {
    // The spacing stays 1, so sites of width 2 overlap their neighbours, which is what the report
    // must say.
    return std::regex_replace(scl, std::regex("Sitewidth    : 1"), "Sitewidth    : 2");
  };
  // Rows of 30 sites: 1440 of area for the cells' 1620.
  auto shortRows = [](std::string scl) {
    // The expected utilisation follows from the two areas: 1620 / 1440 = 1.125, printed as 112.5
    // %.
    return std::regex_replace(scl, std::regex("Numsites : 60"), "Numsites : 30");
  };
  const std::string gcd = readFile(def);
  // Returns a copy of gcd with the first occurrence of `from` exchanged. If gcd no longer contains
  // `from`, find gives npos and replace throws, so a case cannot run unnoticed on the unaltered
  // design.
  auto replaced = [&gcd](const std::string& from, const std::string& to) {
    std::string text = gcd;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The text stops before the statement's last number and semicolon, which stay in the DEF after a
  // replacement. That is why the case that splits ROW_5 ends its first row with "0 ;" but not its
  // second. The split keeps the row gapless: 28000 + 300 * 380 = 142000, where ROW_5b starts, and
  // 300 + 331 = 631 sites.
  const std::string row5 =
      "ROW_5 FreePDK45_38x28_10R_NP_162NW_34O 28000  42000 N DO 631 BY 1 STEP 380";
  // The replacement on site narrow covers the same length, 1262 * 190 = 631 * 380 = 239780, so the
  // row differs in its site and step but not in its extent.
  const std::string row6 =
      "ROW_6 FreePDK45_38x28_10R_NP_162NW_34O 28000  44800 FS DO 631 BY 1 STEP 380";
  std::string narrowLEF = readFile(lef);
  const std::string siteEnd = "END FreePDK45_38x28_10R_NP_162NW_34O\n";
  // The second site has the height of the first and half its width: 0.095 by 1.4 microns at 2000
  // units per micron is the 190 by 2800 of the expected message. It goes in right after the first
  // site's END, so that it is a SITE statement of its own.
  narrowLEF.insert(
      narrowLEF.find(siteEnd) + siteEnd.size(),
      "SITE narrow\n  SYMMETRY Y ;\n  CLASS core ;\n  SIZE 0.095 BY 1.4 ;\nEND narrow\n");
  // A floorplanning instance of two blocks and a pad.
  const std::string kFpBlocks =
      "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 2\nNumTerminals : 1\n"
      "a hardrectilinear 4 (0, 0) (0, 4) (4, 4) (4, 0)\n"
      "b hardrectilinear 4 (0, 0) (0, 2) (6, 2) (6, 0)\np terminal\n";
  // Places the instance's only pad. The case floorplanningPadWithoutLocation writes just the first
  // line instead and expects p to be named.
  const std::string kFpPl = "X\np 0 0\n";
  auto fpNets = [](const std::string& firstDegree) {
    return "X\nNumNets : 2\nNumPins : 4\n" + firstDegree + "\na B\nb B\nNetDegree : 2\np B\na B\n";
  };
  const Case cases[] = {
      {"missingLEF",
       {{"d.aux", lefdefAux("nosuch.lef", def)}},
       {},
       {"-f", "d.aux", "-save"},
       {"Can't open LEF file nosuch.lef: No such file or directory"}},
      {"missingDEF",
       {{"d.aux", lefdefAux(lef, "nosuch.def")}},
       {},
       {"-f", "d.aux", "-save"},
       {"Can't open DEF file nosuch.def: No such file or directory"}},
      {"DEFisADirectory",
       {{"d.aux", lefdefAux(lef, "dir.def")}},
       {"dir.def"},
       {"-f", "d.aux"},
       {"Can't open DEF file dir.def: Is a directory"}},
      {"LEFIsADirectory",
       {{"d.aux", lefdefAux("lib", def)}},
       {"lib"},
       {"-f", "d.aux"},
       {"Can't open LEF file lib: Is a directory"}},
      {"emptyLEF",
       {{"d.aux", lefdefAux("e.lef", def)}, {"e.lef", "\n"}},
       {},
       {"-f", "d.aux"},
       {"LEF file e.lef is empty: it has no UNITS, LAYER, SITE or MACRO"}},
      {"missingAux",
       {},
       {},
       {"-f", "nosuch.aux"},
       {"Cannot open nosuch.aux: No such file or directory"}},
      {"garbageAux",
       {{"g.aux", randomBytes(3000, 7)}},
       {},
       {"-f", "g.aux"},
       {"No recognized format spec in first 10 lines of file\n    g.aux\n"}},
      {"gzipDataNamedDEF",
       {{"d.aux", lefdefAux(lef, "z.def")}, {"z.def", gzip}},
       {},
       {"-f", "d.aux"},
       {"DEF file z.def is compressed (gzip data): compressed files are not read; uncompress it "
        "and name the plain file in the .aux file"}},
      {"gzipDataNamedLEF",
       {{"d.aux", lefdefAux("z.lef", def)}, {"z.lef", gzip}},
       {},
       {"-f", "d.aux"},
       {"LEF file z.lef is compressed (gzip data)"}},
      {"gzipAux", {{"z.aux", gzip}}, {}, {"-f", "z.aux"}, {"z.aux is compressed (gzip data)"}},
      {"gzipNodes",
       tiny(".nodes", gzipped),
       {},
       {"-f", "tiny.aux"},
       {"tiny.nodes is compressed (gzip data): compressed files are not read"}},
      {"gzipPl", tiny(".pl", gzipped), {}, {"-f", "tiny.aux"}, {"tiny.pl is compressed"}},
      {"gzipScl", tiny(".scl", gzipped), {}, {"-f", "tiny.aux"}, {"tiny.scl is compressed"}},
      {"oneFileOnTheLEFDEFLine",
       {{"d.aux", "LEFDEF : " + lef + "\n"}},
       {},
       {"-f", "d.aux"},
       {"this one names one file (in d.aux, line 1)"}},
      {"missingNodes",
       {{"a.aux", bookshelf}},
       {},
       {"-f", "a.aux"},
       {"Could not open a.nodes: No such file or directory"}},
      {"DEFWithoutRows",
       {{"d.aux", lefdefAux(lef, "d.def")},
        {"d.def", std::regex_replace(gcd, std::regex("\nROW [^\n]*"), "")}},
       {},
       {"-f", "d.aux"},
       {"The design has no rows to place cells in: its DEF has no ROW of a core site"}},
      {"DEFWithoutCells",
       {{"d.aux", lefdefAux(lef, "d.def")},
        {"d.def", "VERSION 5.8 ;\nDESIGN x ;\nUNITS DISTANCE MICRONS 2000 ;\nEND DESIGN\n"}},
       {},
       {"-f", "d.aux"},
       {"The design read from d.def has no core cells to place: its DEF has no COMPONENTS of "
        "CORE macros"}},
      {"rowOfAnotherStep",
       {{"d.aux", lefdefAux(lef, "d.def")},
        {"d.def", replaced(row5,
                           "ROW_5 FreePDK45_38x28_10R_NP_162NW_34O 28000  42000 N DO 315 BY 1 "
                           "STEP 760")}},
       {},
       {"-f", "d.aux", "-save"},
       {"Cannot place d.def: row ROW_5 has step 760 but row ROW_0 380; the placer needs all rows "
        "of one site and one step"}},
      {"rowOfAnotherSite",
       {{"d.aux", lefdefAux("n.lef", "d.def")},
        {"n.lef", narrowLEF},
        {"d.def", replaced(row6, "ROW_6 narrow 28000  44800 FS DO 1262 BY 1 STEP 190")}},
       {},
       {"-f", "d.aux", "-save"},
       {"Cannot place d.def: row ROW_6 is on site narrow (190 by 2800) but row ROW_0 on "
        "FreePDK45_38x28_10R_NP_162NW_34O (380 by 2800)"}},
      {"rowsAtOneYInTwoOrientations",
       {{"d.aux", lefdefAux(lef, "d.def")},
        {"d.def", replaced(row5,
                           "ROW_5 FreePDK45_38x28_10R_NP_162NW_34O 28000  42000 N DO 300 BY 1 "
                           "STEP 380 0 ;\nROW ROW_5b FreePDK45_38x28_10R_NP_162NW_34O 142000 42000 "
                           "FS DO 331 BY 1 STEP 380")}},
       {},
       {"-f", "d.aux", "-save"},
       {"Cannot place d.def: row ROW_5b is in orientation FS but row ROW_5 at the same y 42000 "
        "in N; the placer needs all rows at one y in one orientation"}},
      {"sclRowOfAnotherSpacing",
       tiny(".scl", spacedRow),
       {},
       {"-f", "tiny.aux", "-save"},
       {"Cannot place the rows of tiny.scl: the row at y 24 has site spacing 2 but the row at y "
        "0 1"}},
      {"sclSitesWiderThanTheirSpacing",
       tiny(".scl", wideSites),
       {},
       {"-f", "tiny.aux", "-save"},
       {"Cannot place the rows of tiny.scl: the row at y 0 has site spacing 1 between sites of "
        "width 2; the sites of a row may abut but must not overlap"}},
      {"DEFWithTooFewRows",
       {{"d.aux", lefdefAux(lef, "d.def")},
        {"d.def", std::regex_replace(gcd, std::regex("\nROW ROW_([2-9]|[1-9][0-9]) [^\n]*"), "")}},
       {},
       {"-f", "d.aux", "-save"},
       {"Cannot place d.def: its movable cells take an area of ",
        " (utilisation 170.5 %); no legal placement exists"}},
      {"sclRowsTooShort",
       tiny(".scl", shortRows),
       {},
       {"-f", "tiny.aux", "-save"},
       {"Cannot place tiny.aux: its movable cells take an area of 1620 but the free sites of its "
        "rows only 1440 (utilisation 112.5 %); no legal placement exists"}},
      {"DEFWithTwoComponentsSections",
       {{"d.aux", lefdefAux(lef, "d.def")},
        {"d.def", std::regex_replace(gcd, std::regex("\n- PHY_255 "),
                                     "\nEND COMPONENTS\nCOMPONENTS 1 ;\n- PHY_255 ")}},
       {},
       {"-f", "d.aux", "-save"},
       {"Cannot write DEF file out.def: DEF file d.def has 2 COMPONENTS sections (lines 113, "
        "663): the placed design is written into a DEF that has one"}},
      {"netWithAnUnknownIOPin",
       {{"d.aux", lefdefAux(lef, "d.def")},
        {"d.def", std::regex_replace(gcd, std::regex("\\( _552_ D \\) ;"),
                                     "( _552_ D ) ( PIN nosuchpin ) ;")}},
       {},
       {"-f", "d.aux"},
       {"IO pin nosuchpin not found in net _000_\nd.def:829: the read was stopped by its caller",
        "Cannot read DEF file d.def"}},
      {"slantedPlacementBlockage",
       {{"d.aux", lefdefAux(lef, "d.def")},
        {"d.def", replaced("COMPONENTS 294 ;",
                           "BLOCKAGES 1 ;\n- PLACEMENT POLYGON ( 80000 28000 ) ( 200000 28000 ) "
                           "( 80000 260400 ) ;\nEND BLOCKAGES\nCOMPONENTS 294 ;")}},
       {},
       {"-f", "d.aux"},
       {"d.def:114: placement blockage POLYGON edge ( 200000 28000 ) ( 80000 260400 ) is "
        "neither horizontal nor vertical"}},
      {"missingScl",
       tiny(".scl", dropped),
       {},
       {"-f", "tiny.aux"},
       {"Could not open tiny.scl: No such file or directory"}},
      {"plWithoutTerminals",
       tiny(".pl", noTerminals),
       {},
       {"-f", "tiny.aux"},
       {"4 fixed node(s) (terminals) without a location, p1 the first: the .pl file named in "
        "tiny.aux must place every terminal and fixed node"}},
      {"missingFloorplanningInstance",
       {},
       {},
       {"-f", "nosuch"},
       {"Cannot open nosuch.blocks of the floorplanning instance nosuch: No such file or "
        "directory"}},
      {"missingFloorplanningNets",
       {{"fp.blocks", kFpBlocks}, {"fp.pl", kFpPl}},
       {},
       {"-f", "fp"},
       {"Cannot open fp.nets of the floorplanning instance fp: No such file or directory"}},
      {"floorplanningNetDegree",
       {{"fp.blocks", kFpBlocks}, {"fp.pl", kFpPl}, {"fp.nets", fpNets("NetDegree : 3")}},
       {},
       {"-f", "fp"},
       {"NetDegree : 3 but 2 pins read for net N0 (in fp.nets, line 4)"}},
      {"floorplanningPadWithoutLocation",
       {{"fp.blocks", kFpBlocks}, {"fp.pl", "X\n"}, {"fp.nets", fpNets("NetDegree : 2")}},
       {},
       {"-f", "fp"},
       {"1 terminal(s) without a location, p the first: fp.pl must place every terminal"}},
      {"gzipFloorplanningBlocks",
       {{"fp.blocks", gzip}, {"fp.pl", kFpPl}, {"fp.nets", fpNets("NetDegree : 2")}},
       {},
       {"-f", "fp"},
       {"fp.blocks is compressed (gzip data): compressed files are not read"}},
      {"unreadableSelectSoft",
       {{"d.aux", lefdefAux(lef, def)}},
       {},
       {"-f", "d.aux", "-selectSoft", "nosuch.blocks"},
       {"Cannot read the -selectSoft file nosuch.blocks: No such file or directory"}},
      {"outDefIsADirectory",
       {{"d.aux", lefdefAux(lef, def)}},
       {"out.def"},
       {"-f", "d.aux", "-save"},
       {"Cannot write DEF file out.def: Is a directory"}},
      {"outPlIsADirectory",
       {{"d.aux", lefdefAux(lef, def)}},
       {"out.pl"},
       {"-f", "d.aux", "-save", "-savePl"},
       {"Cannot write out.pl: Is a directory"}},
      {"plotInAMissingDirectory",
       {{"d.aux", lefdefAux(lef, def)}},
       {},
       {"-f", "d.aux", "-plot", "nodir/p"},
       {"Cannot write nodir/p.plt: No such file or directory"}},
      {"netStatsInAMissingDirectory",
       {{"d.aux", lefdefAux(lef, def)}},
       {},
       {"-f", "d.aux", "-logNetStats", "nodir/nets.log"},
       {"Cannot write nodir/nets.log: No such file or directory"}},
      {"logInAMissingDirectory",
       {},
       {},
       {"-f", "x.aux", "-log", "nodir/log.txt"},
       {"Could not open logfile nodir/log.txt: No such file or directory"}},
  };
  for (const Case& c : cases) {
    // Adds the case's name to every failure reported in this pass, which the shared checks would
    // not show otherwise.
    SCOPED_TRACE(c.name);
    // One directory per case, so that files written or left by one run cannot satisfy or upset the
    // checks of another.
    const fs::path dir = fs::path("errors") / c.name;
    // Needed even though writeText creates parents: cases such as missingAux have no files, and
    // the run and leftBehind still need the directory.
    fs::create_directories(dir);
    for (const auto& [name, text] : c.files) writeText(dir / name, text);
    for (const std::string& d : c.dirs) fs::create_directories(dir / d);
    // Raising the core limit lets a crash leave a core file for leftBehind to find. Where the
    // system forbids raising it, the shell's complaint is discarded and the run goes ahead.
    const Timed t = timedRun(dir, c.args, "ulimit -c unlimited 2>/dev/null;");
    EXPECT_EQ(t.r.status, 1) << t.r.err;
    for (const std::string& m : c.messages)
      EXPECT_NE(t.r.err.find(m), std::string::npos) << t.r.err;
    // This text in the output marks the start of placement. Its absence shows that the problem was
    // found beforehand, also for outputs: an out.def that is a directory has to be refused before
    // any time is spent on placing.
    EXPECT_EQ(t.r.out.find("Layer:    0.0"), std::string::npos) << "placement had started";
    // A generous bound for slow machines; it is there to catch a run that hangs or does long work
    // before it reports.
    EXPECT_LT(t.seconds, 15.0);
    EXPECT_EQ(leftBehind(dir), std::vector<std::string>());
    EXPECT_TRUE(allPrintable(t.r.err)) << t.r.err;
  }
}

// Compressed data of every kind is named as such, with its kind, by each
// reader that takes plain text only, whatever the file's name.
TEST(VantorFileErrors, CompressedDataIsNamedWithItsKind) {
  // The first bytes of each kind of compressed file.
  const std::map<std::string, std::string> head = {
      {"bzip2", "BZh91AY&SYS\x9e_\xda\0\0"s},
      {"xz", "\xfd\x37\x7a\x58\x5a\0\0\x04\xe6\xd6\xb4\x46\x02\0"s},
      {"zstd", "\x28\xb5\x2f\xfd\x24\x0d\x69\0\0NumNodes"s},
      {"compress", "\x1f\x9d\x90N\xea\xb4\x11"s},
      {"lzip", "LZIP\x01\x0c\0\x27"s},
      {"lz4", "\x04\x22\x4d\x18\x64\x40\xa7\x0d\0\0"s},
      {"zip", "PK\x03\x04\x14\0\0\0"s},
  };
  // Whichever of the two files is not the compressed one is a good one, so the report can only be
  // about the compressed file.
  const std::string lef = kData + "/lib45.lef", def = kData + "/gcd.def";
  // The tiny Bookshelf design but for its file of extension `ext`.
  auto tiny = [](const std::string& ext) {
    // Leaves the file out rather than altering it, because the test writes the compressed bytes
    // under that name itself.
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* e : {".aux", ".nodes", ".nets", ".wts", ".pl", ".scl"})
      if (e != ext)
        files.emplace_back(std::string("tiny") + e,
                           readFile(std::string(ZOV_TEST_DATA) + "/tiny" + e));
    return files;
  };
  // A complete net between block a and pad p, consistent with its own counts, for the case in
  // which fp.blocks is the compressed file.
  const std::string fpNets = "X\nNumNets : 1\nNumPins : 2\nNetDegree : 2\na B\np B\n";
  // `what` is the word the LEF and DEF readers put before the file name. It is empty for the
  // readers that give the bare name, and the search then does not care what comes before it.
  const struct {
    const char* kind;
    std::string file;  // the compressed one
    std::vector<std::pair<std::string, std::string>> others;
    std::string input;  // the -f argument
    const char* what;   // what the report calls the file
  } cases[] = {
      {"bzip2", "z.def", {{"d.aux", lefdefAux(lef, "z.def")}}, "d.aux", "DEF file "},
      {"zstd", "z.def", {{"d.aux", lefdefAux(lef, "z.def")}}, "d.aux", "DEF file "},
      {"xz", "z.lef", {{"d.aux", lefdefAux("z.lef", def)}}, "d.aux", "LEF file "},
      {"compress", "z.lef", {{"d.aux", lefdefAux("z.lef", def)}}, "d.aux", "LEF file "},
      {"zip", "z.def", {{"d.aux", lefdefAux(lef, "z.def")}}, "d.aux", "DEF file "},
      {"zstd", "z.aux", {}, "z.aux", ""},
      {"lz4", "z.aux", {}, "z.aux", ""},
      {"bzip2", "tiny.nodes", tiny(".nodes"), "tiny.aux", ""},
      {"compress", "tiny.nets", tiny(".nets"), "tiny.aux", ""},
      {"lzip", "tiny.wts", tiny(".wts"), "tiny.aux", ""},
      {"xz", "tiny.pl", tiny(".pl"), "tiny.aux", ""},
      {"zstd", "tiny.scl", tiny(".scl"), "tiny.aux", ""},
      {"bzip2", "fp.blocks", {{"fp.pl", "X\np 0 0\n"}, {"fp.nets", fpNets}}, "fp", ""},
      {"xz",
       "fp.nets",
       {{"fp.blocks",
         "X\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 1\nNumTerminals : 1\n"
         "a hardrectilinear 4 (0, 0) (0, 4) (4, 4) (4, 0)\np terminal\n"},
        {"fp.pl", "X\np 0 0\n"}},
       "fp",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + c.kind);
    // Kind and file together make the directory unique; z.def alone occurs with bzip2, zstd and
    // zip. An example is compressed/bzip2-z.def.
    const fs::path dir = fs::path("compressed") / (std::string(c.kind) + "-" + c.file);
    fs::create_directories(dir);
    for (const auto& [name, text] : c.others) writeText(dir / name, text);
    // A kind that is not in the table makes at() throw instead of writing an empty file. The
    // table's literals carry the s suffix because several contain NUL bytes, which a conversion
    // from a plain C string would cut off.
    writeText(dir / c.file, head.at(c.kind));
    const VantorResult r = runVantor(dir, {"-f", c.input});
    EXPECT_EQ(r.status, 1) << r.err;
    // Put together from the case, for example "DEF file z.def is compressed (bzip2 data): ...".
    // The kind must be right, not merely the fact that the file is compressed.
    EXPECT_NE(r.err.find(c.what + c.file + " is compressed (" + c.kind +
                         " data): compressed files are not read; uncompress it and name the "
                         "plain file"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("Layer:    0.0"), std::string::npos) << "placement had started";
    EXPECT_TRUE(allPrintable(r.err)) << r.err;
  }
}

TEST(VantorFileErrors, InputTextInReportsIsEscaped) {
  const std::string lef = kData + "/lib45.lef";
  const fs::path dir = "escaped";
  // A DEF of random bytes, and gcd with a component of a master whose name
  // holds control and non-ASCII bytes.
  writeText(dir / "r.def", randomBytes(4000, 11));
  std::string gcd = readFile(kData + "/gcd.def");
  const std::size_t at = gcd.find(" DFF_X1 ;");
  // Without a match, at + 1 would wrap round to 0 and the replacement below would overwrite the
  // start of the DEF.
  ASSERT_NE(at, std::string::npos);
  // Skips the space and replaces the six characters of DFF_X1 in the first such component. The new
  // name has 9 bytes: DFF, the escape byte, "[2J" and two bytes above 127.
  gcd.replace(at + 1, 6, std::string("DFF\x1b[2J\xc3\xa9", 9));
  writeText(dir / "m.def", gcd);
  struct Case {
    const char* def;
    const char* message;
  };
  // For the random bytes only the start of the report is fixed, as the reason depends on where
  // reading gives up. For the odd master name the bytes must appear as \x and two hex digits,
  // while the printable "[2J" between them stays as it is.
  const Case cases[] = {
      {"r.def", "Cannot read DEF file r.def: "},
      {"m.def", "DFF\\x1b[2J\\xc3\\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def);
    // Both cases share the directory, so d.aux is rewritten before each run to name the DEF of
    // that case.
    writeText(dir / "d.aux", lefdefAux(lef, c.def));
    const VantorResult r = runVantor(dir, {"-f", "d.aux", "-save"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(allPrintable(r.err)) << r.err;
    EXPECT_EQ(leftBehind(dir), std::vector<std::string>());
  }
}

TEST(VantorFileErrors, UnplacedIOPinNamesTheDEFFileAndLine) {
  const fs::path dir = "iopin";
  std::string gcd = readFile(kData + "/gcd.def");
  // The first pin, clk, loses its placement; its statement starts on the
  // line after "PINS 54 ;".
  const std::size_t pins = gcd.find("PINS 54 ;");
  ASSERT_NE(pins, std::string::npos);
  // The search begins at the PINS section, so a like placement earlier in the file cannot be taken
  // for the pin's.
  const std::size_t fixed = gcd.find("+ FIXED ( 184430 296000 ) S ;", pins);
  ASSERT_NE(fixed, std::string::npos);
  // The 29 characters are the whole text searched for, semicolon included; the semicolon put back
  // ends the statement. No line end is touched, so the lines keep their numbers.
  gcd.replace(fixed, 29, ";");
  const auto line = 2 + std::count(gcd.begin(), gcd.begin() + pins, '\n');
  writeText(dir / "gcd.def", gcd);
  writeText(dir / "d.aux", lefdefAux(kData + "/lib45.lef", "gcd.def"));
  const VantorResult r = runVantor(dir, {"-f", "d.aux"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("ERROR: IO pin clk has no placement: give it + PLACED or + FIXED in the "
                       "DEF PINS section (DEF file gcd.def, line " +
                       std::to_string(line) + ")"),
            std::string::npos)
      << r.err;
  // The warning before it names the pin as the DEF does.
  EXPECT_NE(r.err.find("IO pin clk without a valid location"), std::string::npos) << r.err;
  // A name the program makes up internally means nothing to the user and must not appear in place
  // of the pin's.
  EXPECT_EQ(r.err.find("FakedInstantiatedCell"), std::string::npos) << r.err;
}

// An output that fails only when it is written (here: beyond the file size
// limit, with the signal ignored, as a full disk fails a write) costs the
// DEF, not the placement.
TEST(VantorFileErrors, ADEFThatCannotBeWrittenAtTheEndKeepsThePlacementAsPl) {
  // /bin/sh counts the limit in blocks of 512 bytes: 50 kB. The DEF takes
  // more, its placement less.
  const std::string limit = "trap '' XFSZ; ulimit -f 100;";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    // Blocks out.pl with a directory of that name, so that the placement has to be kept in TMPDIR
    // instead.
    bool plBesideIsADirectory;
  };
  const Case cases[] = {
      {"surrogate", {}, false},
      {"keptDB", {"-keepDB"}, false},
      {"tmpdir", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Absolute because TMPDIR is made from it below and read by a process working in another
    // directory, where a relative path would point elsewhere.
    const fs::path dir = fs::absolute(fs::path("late") / c.name);
    fs::create_directories(dir / "tmp");
    writeText(dir / "d.aux", lefdefAux(kData + "/lib45.lef", kData + "/gcd.def"));
    if (c.plBesideIsADirectory) fs::create_directories(dir / "out.pl");
    std::vector<std::string> args = {"-f", "d.aux", "-save", "-noRowIroning"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The shell sets all this before it starts vantor, which inherits it. An ignored signal stays
    // ignored across exec, so a write beyond the 100 * 512 = 51200 bytes fails with "File too
    // large" instead of killing the process.
    const VantorResult r =
        runVantor(dir, args, "TMPDIR=" + (dir / "tmp").string() + "; export TMPDIR; " + limit);
    // The run counts as failed although the placement was finished and saved, since the DEF asked
    // for does not exist.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Cannot write DEF file out.def: File too large"), std::string::npos)
        << r.err;
    // A DEF cut off at the limit must not stay under the name of the result.
    EXPECT_FALSE(fs::exists(dir / "out.def"));
    fs::path kept = dir / "out.pl";
    if (c.plBesideIsADirectory) {
      kept.clear();
      // The name in TMPDIR has a part that cannot be foretold, so the file is found by listing the
      // directory, which is expected to hold nothing else.
      for (const auto& e : fs::directory_iterator(dir / "tmp")) kept = e.path();
      ASSERT_FALSE(kept.empty());
      EXPECT_EQ(kept.filename().string().rfind("out.pl.", 0), 0u) << kept;
    }
    // The report names the file where it really is: just out.pl beside the design, but the full
    // path when it went to TMPDIR.
    EXPECT_NE(r.err.find("The finished placement is saved in " +
                         (c.plBesideIsADirectory ? kept.string() : std::string("out.pl"))),
              std::string::npos)
        << r.err;
    // Every component and pin of gcd (549 and 54), placed.
    const std::string pl = readFile(kept);
    EXPECT_EQ(pl.rfind("VESK pl 1.0", 0), 0u);
    // A line counts as a node if it is no comment and has a colon between spaces. All 549 + 54 =
    // 603 must be there, which shows that the file was not cut short by the limit that stopped the
    // DEF.
    unsigned nodes = 0;
    std::istringstream lines(pl);
    for (std::string l; std::getline(lines, l);)
      if (!l.empty() && l[0] != '#' && l.find(" : ") != std::string::npos) ++nodes;
    EXPECT_EQ(nodes, 549u + 54u) << pl.substr(0, 400);
    EXPECT_EQ(leftBehind(dir), std::vector<std::string>());
  }
}

// A file-size limit, the signal left as the shell gives it: a write beyond the
// limit fails with its reason as on a full disk, the run ends with exit
// status 1, and a placement that is finished is kept where it fits.
TEST(VantorFileErrors, AFileSizeLimitFailsEachWriterWithItsReason) {
  struct Case {
    const char* name;
    int blocks;  // of 512 bytes, as /bin/sh counts them
    std::vector<std::string> options;
    std::vector<std::string> messages;
    // Whether out.pl must exist after the run. The test checks both ways, so an incomplete file
    // left behind fails it too.
    bool plKept;
  };
  // The limits are chosen against the file sizes: 100 blocks are 51200 bytes, too few for out.def
  // but enough for out.pl; 40 are 20480, too few for either; 20 are 10240 and stop the DEF written
  // before placement. If the size of an output changes much, the limits have to be chosen anew.
  const Case cases[] = {
      // out.def takes 66 kB, out.pl 25 kB.
      {"def",
       100,
       {"-save"},
       {"Cannot write DEF file out.def: File too large\nThe finished placement is saved in "
        "out.pl instead."},
       true},
      {"defAndPl",
       40,
       {"-save", "-keepDB"},
       {"Cannot write DEF file out.def: File too large\nNor can the finished placement be "
        "saved: out.pl: File too large; "},
       false},
      // The surrogate DEF, before placement.
      {"surrogate",
       20,
       {"-save"},
       {"Error writing DEF file ./tempdef.", ": File too large"},
       false},
      // Only what the run prints takes more.
      {"log", 40, {}, {"Cannot write the standard output: File too large"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::absolute(fs::path("limit") / c.name);
    fs::create_directories(dir / "tmp");
    writeText(dir / "d.aux", lefdefAux(kData + "/lib45.lef", kData + "/gcd.def"));
    std::vector<std::string> args = {"-f", "d.aux", "-noRowIroning"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Unlike the test above, this one sets no trap: the signal for exceeding the limit would by
    // default end the process, and the run must nevertheless finish with a report and status 1.
    const VantorResult r =
        runVantor(dir, args,
                  "TMPDIR=" + (dir / "tmp").string() + "; export TMPDIR; ulimit -f " +
                      std::to_string(c.blocks) + ";");
    EXPECT_EQ(r.status, 1) << r.err;
    for (const std::string& m : c.messages) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.def"));
    EXPECT_EQ(fs::exists(dir / "out.pl"), c.plKept);
    if (c.plKept) {
      EXPECT_EQ(readFile(dir / "out.pl").rfind("VESK pl 1.0", 0), 0u);
    }
    // With out.pl saved beside the design nothing belongs here, and when it cannot be saved
    // anywhere, the failed attempt must not leave a part of it.
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_EQ(leftBehind(dir), std::vector<std::string>());
  }
}

// A full disk: the .pl written at the end fails (here it is the system's
// full device), and the placement is kept in the temporary directory.
TEST(VantorFileErrors, APlThatCannotBeWrittenAtTheEndIsKeptInTheTemporaryDirectory) {
  const fs::path dir = fs::absolute("fullpl");
  copyTinyDesign(dir);
  fs::create_directories(dir / "tmp");
  // Opening /dev/full works and only writing to it fails, with "No space left on device", so the
  // failure comes when the placement is saved and not at an early check. create_symlink throws if
  // out.pl already exists.
  fs::create_symlink("/dev/full", dir / "out.pl");
  const VantorResult r = runVantor(dir, {"-f", "tiny.aux", "-save"},
                                   "TMPDIR=" + (dir / "tmp").string() + "; export TMPDIR;");
  EXPECT_EQ(r.status, 1) << r.err;
  // The progress line on the standard output must be closed with the failure as well; the reason
  // itself goes to the error output.
  EXPECT_NE(r.out.find("Saving out.pl ... failed\n"), std::string::npos);
  fs::path kept;
  for (const auto& e : fs::directory_iterator(dir / "tmp")) kept = e.path();
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(r.err.find("Cannot write out.pl: No space left on device\nThe finished placement is "
                       "saved in " +
                       kept.string() + " instead."),
            std::string::npos)
      << r.err;
  const std::string pl = readFile(kept);
  EXPECT_EQ(pl.rfind("VESK pl 1.0", 0), 0u);
  // The header alone could come from a file that was begun and then broken off; the line of node
  // a0 shows that locations were written too.
  EXPECT_NE(pl.find("\n      a0 "), std::string::npos) << pl.substr(0, 400);
  EXPECT_EQ(leftBehind(dir), std::vector<std::string>());
}

// gcd with DEF units of 1000 per micron against the LEF's 2000: every
// coordinate halved.
std::string gcdInHalfUnits() {
  std::string def = readFile(kData + "/gcd.def");
  // Integer division, exact for even values only; an odd one would lose half a unit.
  auto halve = [](const std::string& n) { return std::to_string(std::stoll(n) / 2); };
  // Replaces every match of `rx` by what `f` returns for it. Text between matches is copied
  // unchanged: `last` is the end of the previous match, and the remainder after the final match is
  // added on return.
  auto each = [](const std::string& text, const std::regex& rx, auto f) {
    std::string out;
    auto it = std::sregex_iterator(text.begin(), text.end(), rx);
    std::size_t last = 0;
    for (; it != std::sregex_iterator(); ++it) {
      out.append(text, last, it->position() - last);
      out += f(*it);
      last = it->position() + it->length();
    }
    return out + text.substr(last);
  };
  def = each(def, std::regex("UNITS DISTANCE MICRONS 2000"),
             [](const std::smatch&) { return std::string("UNITS DISTANCE MICRONS 1000"); });
  // Only pairs of whole numbers match, so ( 184430 296000 ) becomes ( 92215 148000 ) while a net's
  // ( _552_ D ) is left alone.
  def = each(def, std::regex("\\( (-?\\d+) (-?\\d+) \\)"),
             [&](const std::smatch& m) { return "( " + halve(m[1]) + " " + halve(m[2]) + " )"; });
  def =
      each(def, std::regex("\n(ROW \\S+ \\S+ )(\\d+) +(\\d+)( \\S+ DO \\d+ BY \\d+ STEP )(\\d+)"),
           [&](const std::smatch& m) {
             // Origin and step are halved but the number of sites is not: ROW_5 goes from 28000
             // 42000 with step 380 to 14000 21000 with step 190, still 631 sites. The line end is
             // part of the match and has to be put back.
             return "\n" + m[1].str() + halve(m[2]) + " " + halve(m[3]) + m[4].str() + halve(m[5]);
           });
  def = each(def, std::regex("\n(TRACKS [XY] )(\\d+)( DO \\d+ STEP )(\\d+)"),
             [&](const std::smatch& m) {
               // As for the rows, the start and the step are lengths and get halved, while the
               // count between them stays.
               return "\n" + m[1].str() + halve(m[2]) + m[3].str() + halve(m[4]);
             });
  return def;
}

// Reads the number after the first occurrence of `label`; stod skips leading blanks and stops at
// the first character that does not belong to the number. A label not found gives -1, which no
// length can be, so the checks on the value fail.
double valueAfter(const std::string& text, const std::string& label) {
  const std::size_t p = text.find(label);
  return p == std::string::npos ? -1.0 : std::stod(text.substr(p + label.size()));
}

TEST(VantorFileErrors, PrintedLengthsNameTheirUnit) {
  const fs::path dir = "units";
  writeText(dir / "half.def", gcdInHalfUnits());
  const std::string lef = kData + "/lib45.lef";
  struct Case {
    std::string def;
    const char* unitsLine;
  };
  // The database takes the LEF's 2000 per micron in both cases. The DEF's own units are mentioned
  // only where they differ.
  const Case cases[] = {
      {"half.def",
       "Lengths are in database units: 2000 per micron (the DEF's units are 1000 per micron)\n"},
      {kData + "/gcd.def", "Lengths are in database units: 2000 per micron\n"},
  };
  // Filled in the order of the cases: the halved design first, then gcd itself.
  std::vector<double> hpwl;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def);
    writeText(dir / "d.aux", lefdefAux(lef, c.def));
    // The same seed and options in both runs, so that the final lengths can be compared with each
    // other.
    const VantorResult r = runVantor(dir, {"-f", "d.aux", "-seed", "3", "-noRowIroning"});
    // A failed ASSERT leaves the whole test, so the comparison after the loop is reached only with
    // both lengths stored.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.unitsLine), std::string::npos);
    // The line scripts read keeps its form; the length in microns is beside.
    const double dbu = valueAfter(r.out, "  Final Pin-to-pin HPWL            : ");
    // The padding before the colon keeps the two labels apart, so neither search can stop at the
    // other's line.
    const double microns = valueAfter(r.out, "  Final Pin-to-pin HPWL in microns : ");
    EXPECT_NE(r.out.find("  Lengths in database units, 2000 per micron\n"), std::string::npos);
    ASSERT_GT(dbu, 0);
    // The tolerance is relative, one part in 100000, to allow for the digits lost in printing.
    EXPECT_NEAR(microns, dbu / 2000, dbu / 2000 * 1e-5);
    hpwl.push_back(dbu);
  }
  // The same design in other DEF units is the same design.
  EXPECT_NEAR(hpwl[0], hpwl[1], hpwl[1] * 1e-5);
}

}  // namespace
