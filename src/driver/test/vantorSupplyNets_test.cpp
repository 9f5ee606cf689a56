// Power and ground nets of a LEF/DEF design, however the DEF gives them (in
// NETS too, with the pin of every cell: "( * VDD )"), take no part in
// placement: gcd with them is placed as gcd without them, and its placed DEF
// keeps them as the input gives them. A design left without nets gets one
// warning that names the file that should give them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runVantor.h"
#include "testsupport/testFiles.h"

namespace {

using zovtest::edit;
using zovtest::ScratchDir;
using zovtest::writeText;

// The directory of the shared LEF/DEF test files, found from the source tree through
// ZOV_SOURCE_DIR, so the tests do not depend on the directory they are started in.
const std::string kData = ZOV_SOURCE_DIR "/src/lefdef/test/data";

// The text from the line that starts with `from` up to the end of the line
// that starts with `to`; empty when there is none.
std::string section(const std::string& text, const std::string& from, const std::string& to) {
  // The newline in front of the pattern ties a match to the start of a line, so "COMPONENTS "
  // cannot match inside "END COMPONENTS"; the very first line of the text is never matched for the
  // same reason.
  const std::size_t begin = text.find("\n" + from);
  const std::size_t end = text.find("\n" + to, begin);
  if (begin == std::string::npos || end == std::string::npos) return "";
  // `begin` and `end` are the newlines before the two lines. The result starts after the first and
  // runs through the newline that ends the `to` line; without that newline the length is cut at
  // the end of the text.
  return text.substr(begin + 1, text.find('\n', end + 1) - begin);
}

// What is left of a DEF when the section that placement changes is cut out; a text without that
// section comes back unchanged.
std::string withoutComponents(const std::string& def) {
  std::string s = def;
  const std::string comps = section(def, "COMPONENTS ", "END COMPONENTS");
  if (!comps.empty()) s.erase(s.find(comps), comps.size());
  return s;
}

// Both members are compared as plain text: the COMPONENTS section of out.def, and the printed
// lines with the net count first and the wirelength after it.
struct Placed {
  std::string components, lines;
};

// Places gcd.def as edited by `def` and returns the placed components and
// the printed net count and wirelength.
Placed place(const std::string& def) {
  // The run gets a new directory and a fixed seed, so the edit of the DEF is the only thing in
  // which two calls differ.
  ScratchDir dir;
  writeText(dir / "g.lef", readFile(kData + "/lib45.lef"));
  writeText(dir / "g.def", def);
  writeText(dir / "g.aux", "LEFDEF : g.lef g.def\n");
  const VantorResult r = runVantor(dir.path(), {"-f", "g.aux", "-seed", "1", "-save"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  const std::string out = readFile(dir / "out.def");
  // Everything outside COMPONENTS must come back character for character, which covers the added
  // pins, the special nets and the NETS entries.
  EXPECT_EQ(withoutComponents(out), withoutComponents(def));
  Placed run{section(out, "COMPONENTS ", "END COMPONENTS"), ""};
  for (const char* p : {"Number of nets:", "  Final Pin-to-pin HPWL in microns"})
    for (const std::string& line : linesStartingWith(r.out, p)) run.lines += line + "\n";
  return run;
}

// Ten different cells on their VDD pins, written as DEF connections so that the text can be put
// into an entry as it is.
const char* const kTen =
    "( _538_ VDD ) ( _555_ VDD ) ( _397_ VDD ) ( _495_ VDD ) ( _498_ VDD ) ( _501_ VDD ) "
    "( _502_ VDD ) ( _553_ VDD ) ( _281_ VDD ) ( _354_ VDD )";

// kTen on their VSS pins.
std::string tenOnVSS() {
  std::string s = kTen;
  // The search goes on from the place just replaced; "VSS" cannot match "VDD" again, so the loop
  // comes to an end.
  for (std::size_t at = s.find("VDD"); at != std::string::npos; at = s.find("VDD", at))
    s.replace(at, 3, "VSS");
  return s;
}

// One PINS entry whose net has the name of the pin, without SPECIAL. The shape is relative to the
// fixed point: x = 148000 covers 147860 to 148140.
std::string ioPin(const char* name, const char* use, int x) {
  return "- " + std::string(name) + " + NET " + name + " + DIRECTION INOUT + USE " + use +
         "\n+ LAYER metal1 ( -140 0 ) ( 140 280 )\n+ FIXED ( " + std::to_string(x) + " 0 ) N ;\n";
}

TEST(VantorSupplyNets, ArePlacedAsTheDesignWithoutThem) {
  const std::string gcd = readFile(kData + "/gcd.def");
  const Placed plain = place(gcd);
  // Without these checks a run that gave no components or no printed lines would leave empty
  // strings, and the comparisons below could pass with nothing placed.
  ASSERT_FALSE(plain.components.empty());
  ASSERT_NE(plain.lines.find("Number of nets:"), std::string::npos);
  ASSERT_NE(plain.lines.find("microns : "), std::string::npos);

  // `count` is the new total in the PINS header, 54 plus the pins in `more`: 55 for one, 56 for
  // two.
  const auto pins = [&](const std::string& more, int count) {
    return edit(edit(gcd, "PINS 54 ;", "PINS " + std::to_string(count) + " ;"), "END PINS\n",
                more + "END PINS\n");
  };
  const std::string vdd = pins(ioPin("VDD", "POWER", 148000), 55);
  const std::string both = pins(ioPin("VDD", "POWER", 148000) + ioPin("VSS", "GROUND", 140000), 56);
  // The new section goes in front of NETS, and the "NETS 364 ;" line is put back, so `nets` can
  // still find and edit it afterwards, as the last case needs.
  const auto special = [](const std::string& def, const std::string& entries, int count) {
    return edit(
        def, "NETS 364 ;",
        "SPECIALNETS " + std::to_string(count) + " ;\n" + entries + "END SPECIALNETS\nNETS 364 ;");
  };
  // Adds one entry at the head of NETS and raises the count from 364 to 365 to match.
  const auto nets = [](const std::string& def, const std::string& entry) {
    return edit(def, "NETS 364 ;", "NETS 365 ;\n" + entry);
  };
  // The cases vary where the supply net is given, how its cells are listed and whether it has an
  // IO pin. In the last one the NETS entry has no USE, and only the special net of the same name
  // tells that it is power.
  const struct {
    const char* what;
    std::string def;
  } cases[] = {
      {"IO pin not SPECIAL, its special net of ten cells",
       special(vdd, "- VDD ( PIN VDD ) " + std::string(kTen) + " + USE POWER ;\n", 1)},
      {"IO pins not SPECIAL, special nets of every cell",
       special(both,
               "- VDD ( PIN VDD ) ( * VDD ) + USE POWER ;\n"
               "- VSS ( * VSS ) ( PIN VSS ) + USE GROUND ;\n",
               2)},
      {"NETS entry of USE POWER",
       nets(vdd, "- VDD ( PIN VDD ) " + std::string(kTen) + " + USE POWER ;\n")},
      {"NETS entry of USE GROUND", nets(gcd, "- VSS " + tenOnVSS() + " + USE GROUND ;\n")},
      {"NETS entry of USE POWER, every cell", nets(gcd, "- VDD ( * VDD ) + USE POWER ;\n")},
      {"NETS entries of USE POWER and GROUND, every cell",
       edit(edit(gcd, "NETS 364 ;", "NETS 366 ;"), "END NETS",
            "- VDD ( * VDD ) + USE POWER ;\n- VSS ( * VSS ) + USE GROUND ;\nEND NETS")},
      {"NETS entry of no USE, special net of USE POWER",
       nets(special(gcd, "- VDD ( * VDD ) + USE POWER ;\n", 1),
            "- VDD " + std::string(kTen) + " ;\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Placed run = place(c.def);
    EXPECT_EQ(run.lines, plain.lines);
    // EXPECT_TRUE reports a difference without printing both COMPONENTS sections in full.
    EXPECT_TRUE(run.components == plain.components);
  }
}

TEST(VantorNoNets, OneWarningNamesTheFileThatShouldGiveThem) {
  const std::string gcd = readFile(kData + "/gcd.def");
  const std::size_t from = gcd.find("NETS 364 ;"), to = gcd.find("END NETS");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
  // The gcd design with its NETS entries cut out; `to` is where "END NETS" starts, so the section
  // is still closed.
  const std::string noNets = gcd.substr(0, from) + "NETS 0 ;\n" + gcd.substr(to);
  // This net joins ten cells and still must bring the warning, since a power net does not count as
  // a net for placement.
  const std::string powerOnly =
      gcd.substr(0, from) + "NETS 1 ;\n- VDD " + kTen + " + USE POWER ;\n" + gcd.substr(to);
  const struct {
    const char* what;
    std::string def;  // empty: the tiny Bookshelf design without nets
    const char* warning;
  } cases[] = {
      {"empty NETS", noNets,
       "g.def: warning: no net of the design joins two of its cells or pins, so its 294 movable "
       "cell(s) are only spread over the rows, without regard to wiring; the NETS section should "
       "give the design's signal nets"},
      {"NETS of a power net only", powerOnly, "g.def: warning: no net of the design joins"},
      {"empty .nets", "", "tiny.nets: warning: no net of the design joins"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::string aux = "g.aux";
    // The tiny design is copied whole and then its .nets file is overwritten with one that
    // declares no nets and no pins.
    if (c.def.empty()) {
      aux = copyTinyDesign(dir.path()).filename().string();
      std::ofstream(dir / "tiny.nets") << "BENCH nets 1.0\nNumNets : 0\nNumPins : 0\n";
    } else {
      writeText(dir / "g.lef", readFile(kData + "/lib45.lef"));
      writeText(dir / "g.def", c.def);
      writeText(dir / "g.aux", "LEFDEF : g.lef g.def\n");
    }
    const VantorResult r = runVantor(dir.path(), {"-f", aux, "-seed", "1", "-save"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The count catches a warning repeated by a later stage, and the search after it ties the
    // warning to the right file. Only the first case checks the text to its end.
    EXPECT_EQ(countOf(r.err, "warning: no net of the design"), 1u) << r.err;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("NumEdges"), std::string::npos);
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
  }
}

}  // namespace
