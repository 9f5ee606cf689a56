// What vantor writes for LEF/DEF and floorplanning input: a legal DEF that
// keeps the input's data, output names that never overwrite an input, and no
// scratch file left behind, whether the run ends well or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runVantor.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(ZOV_SOURCE_DIR) + "/src/lefdef/test/data";

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// A DEF as the checks see it: rows, the component statements by name, the
// lines outside COMPONENTS and the distance units.
struct Def {
  struct Row {
    long long x, y, step, sites;
    std::string orient;
  };
  struct Comp {
    std::vector<std::string> words;  // of the whole statement, its ';' left out
    std::string master, status, orient;
    long long x = 0, y = 0;
  };
  std::vector<Row> rows;
  std::map<std::string, Comp> comps;
  std::vector<std::string> outside;
  double units = 0;
};

Def parseDef(const std::string& text) {
  Def d;
  std::istringstream in(text);
  bool inside = false;
  std::string section;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = words(line);
    if (inside && w.size() >= 2 && w[0] == "END" && w[1] == "COMPONENTS") inside = false;
    if (inside) {
      section += line + "\n";
      continue;
    }
    d.outside.push_back(line);
    if (!w.empty() && w[0] == "COMPONENTS") inside = true;
    if (w.size() >= 4 && w[0] == "UNITS") d.units = std::stod(w[3]);
    if (w.size() >= 14 && w[0] == "ROW")
      d.rows.push_back(
          {std::stoll(w[3]), std::stoll(w[4]), std::stoll(w[11]), std::stoll(w[7]), w[5]});
  }
  std::vector<std::string> all;
  std::istringstream s(section);
  for (std::string t; s >> t;) {
    if (t[0] == '#') {
      std::getline(s, t);
      continue;
    }
    // A quoted text is one word.
    while (t[0] == '"' && (t.size() == 1 || t.back() != '"')) {
      std::string more;
      if (!(s >> more)) break;
      t += " " + more;
    }
    all.push_back(t);
  }
  Def::Comp c;
  for (const std::string& t : all) {
    if (t != ";") {
      c.words.push_back(t);
      continue;
    }
    const std::vector<std::string>& w = c.words;
    EXPECT_GE(w.size(), 3u);
    if (w.size() >= 3) {
      c.master = w[2];
      for (std::size_t k = 3; k + 1 < w.size(); ++k)
        if (w[k] == "+" && (w[k + 1] == "PLACED" || w[k + 1] == "FIXED" || w[k + 1] == "COVER")) {
          c.status = w[k + 1];
          c.x = std::stoll(w.at(k + 3));
          c.y = std::stoll(w.at(k + 4));
          c.orient = w.at(k + 6);
        }
      d.comps[w[1]] = c;
    }
    c = Def::Comp();
  }
  return d;
}

// Words of a statement without its placement clause.
std::vector<std::string> withoutPlacement(const std::vector<std::string>& w) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < w.size(); ++k) {
    if (w[k] == "+" && k + 1 < w.size() &&
        (w[k + 1] == "PLACED" || w[k + 1] == "FIXED" || w[k + 1] == "UNPLACED")) {
      k += w[k + 1] == "UNPLACED" ? 1 : 6;
      continue;
    }
    out.push_back(w[k]);
  }
  return out;
}

// Master sizes in database units from the LEF's SIZE lines.
std::map<std::string, std::pair<long long, long long>> masterSizes(double units) {
  std::map<std::string, std::pair<long long, long long>> sizes;
  std::ifstream in(kData + "/lib45.lef");
  std::string macro;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = words(line);
    if (w.size() >= 2 && w[0] == "MACRO") macro = w[1];
    if (w.size() >= 4 && w[0] == "SIZE" && !macro.empty())
      sizes[macro] = {std::llround(std::stod(w[1]) * units), std::llround(std::stod(w[3]) * units)};
  }
  return sizes;
}

// The output against its input: outside COMPONENTS nothing changed; fixed
// components word for word as given; every other component placed on a row
// and a site, inside the row, in an orientation of the row (as is or mirrored
// about the vertical axis), with its other attributes as given; no overlap.
void expectLegalAndFaithful(const std::string& inputText, const std::string& outputText) {
  const Def in = parseDef(inputText), out = parseDef(outputText);
  EXPECT_EQ(out.outside, in.outside);
  ASSERT_EQ(out.comps.size(), in.comps.size());
  ASSERT_FALSE(in.rows.empty());
  const auto sizes = masterSizes(in.units);
  struct Box {
    long long x0, y0, x1, y1;
    std::string name;
  };
  std::vector<Box> boxes;
  unsigned movable = 0;
  for (const auto& [name, ic] : in.comps) {
    SCOPED_TRACE(name);
    const auto it = out.comps.find(name);
    ASSERT_NE(it, out.comps.end());
    const Def::Comp& oc = it->second;
    if (ic.status == "FIXED" || ic.status == "COVER") {
      EXPECT_EQ(oc.words, ic.words);
    } else {
      ++movable;
      EXPECT_EQ(withoutPlacement(oc.words), withoutPlacement(ic.words));
      EXPECT_EQ(oc.status, "PLACED");
      const auto row = std::find_if(in.rows.begin(), in.rows.end(), [&](const Def::Row& r) {
        return r.y == oc.y && oc.x >= r.x && (oc.x - r.x) % r.step == 0;
      });
      ASSERT_NE(row, in.rows.end()) << oc.x << " " << oc.y;
      EXPECT_LE(oc.x + sizes.at(oc.master).first, row->x + row->sites * row->step);
      const std::string mirrored = row->orient == "N" ? "FN" : row->orient == "FS" ? "S" : "?";
      EXPECT_TRUE(oc.orient == row->orient || oc.orient == mirrored) << oc.orient;
    }
    const auto [w, h] = sizes.at(oc.master);
    boxes.push_back({oc.x, oc.y, oc.x + w, oc.y + h, name});
  }
  EXPECT_GT(movable, 0u);
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size() && boxes[j].x0 < boxes[i].x1; ++j)
      EXPECT_FALSE(boxes[j].y0 < boxes[i].y1 && boxes[i].y0 < boxes[j].y1)
          << boxes[i].name << " overlaps " << boxes[j].name;
}

std::vector<std::string> scratchLeft(const fs::path& dir) {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.find("tempdef") != std::string::npos || n.find(".tmp") != std::string::npos ||
        std::regex_match(n, std::regex(".*\\.def\\.[A-Za-z0-9]{6}")) ||
        n.find("vantor-shred") != std::string::npos)
      left.push_back(n);
  }
  return left;
}

// gcd with a few movable components carrying attributes, a 3000-character
// comment and a net written on one long line.
std::string alteredGcd() {
  std::string def = readFile(kData + "/gcd.def");
  const char* attrs[] = {" + SOURCE NETLIST", " + WEIGHT 3", " + HALO 100 0 100 0",
                         " + PROPERTY note \"kept ; here\"", " + SOURCE USER + WEIGHT 2"};
  std::size_t pos = 0;
  for (const char* a : attrs) {
    pos = def.find(" DFF_X1 ;", pos);
    def.insert(pos + 7, a);
    pos += 8;
  }
  def.insert(def.find("NETS "), "# " + std::string(3000, 'c') + "\n");
  const std::string net = "- _000_ ( _494_ ZN ) ( _552_ D ) ;";
  const std::size_t at = def.find(net);
  EXPECT_NE(at, std::string::npos);
  def.replace(at, net.size(), "- _000_" + std::string(2500, ' ') + "( _494_ ZN ) ( _552_ D ) ;");
  return def;
}

void writeAux(const fs::path& dir, const std::string& def) {
  fs::create_directories(dir);
  std::ofstream(dir / "d.aux") << "LEFDEFq : " << kData << "/lib45.lef " << def << "\n";
}

TEST(VantorOutputs, GcdWithRowIroningIsLegalAndKeepsTheInputsData) {
  const fs::path dir = "legal";
  fs::create_directories(dir);
  const std::string input = alteredGcd();
  std::ofstream(dir / "gcd.def") << input;
  writeAux(dir, "gcd.def");
  const VantorResult r = runVantor(dir, {"-f", "d.aux", "-save"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" ====== Launching row ironing ..."), std::string::npos);
  EXPECT_NE(r.out.find("Number of movable core cells: 294\n"), std::string::npos);
  EXPECT_NE(r.out.find("Number of fixed core cells:   255\n"), std::string::npos);
  expectLegalAndFaithful(input, readFile(dir / "out.def"));
  EXPECT_NE(readFile(dir / "out.def").find("+ SOURCE DIST  + FIXED ( 148080 28000 ) FS ;"),
            std::string::npos);
  EXPECT_TRUE(scratchLeft(dir).empty());
}

// A net whose special wiring SPECIALNETS gives and whose connections NETS
// gives is placed as one net; the written DEF keeps both sections as read.
TEST(VantorOutputs, ANetInSpecialNetsAndNetsIsPlacedAndKeptAsRead) {
  const fs::path dir = "bothNets";
  fs::create_directories(dir);
  std::string input = readFile(kData + "/gcd.def");
  input.insert(input.find("NETS 364 ;"),
               "SPECIALNETS 1 ;\n- _000_ ( _494_ ZN ) + USE SIGNAL + ROUTED metal2 200 "
               "( 100000 100000 ) ( * 110000 ) ;\nEND SPECIALNETS\n");
  std::ofstream(dir / "gcd.def") << input;
  writeAux(dir, "gcd.def");
  const VantorResult r = runVantor(dir, {"-f", "d.aux", "-save", "-seed", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);
  const std::string output = readFile(dir / "out.def");
  expectLegalAndFaithful(input, output);
  EXPECT_EQ(countOf(output, "SPECIALNETS 1 ;\n- _000_ ( _494_ ZN ) + USE SIGNAL"), 1u);
  EXPECT_EQ(countOf(output, "- _000_ ( _494_ ZN ) ( _552_ D ) ;"), 1u);
}

// Rows whose step is twice the site width: cells of odd site counts must
// still start on the row's own sites, origin + k * step, with and without
// row ironing.
TEST(VantorOutputs, CellsEndOnTheRowsStepNotTheSiteWidth) {
  const std::string def = std::string(ZOV_SOURCE_DIR) + "/src/driver/test/data/twoSiteStep.def";
  for (const bool ironing : {true, false}) {
    SCOPED_TRACE(ironing);
    const fs::path dir = ironing ? "step2" : "step2-noRI";
    writeAux(dir, def);
    std::vector<std::string> args = {"-f", "d.aux", "-save", "-seed", "1"};
    if (!ironing) args.push_back("-noRowIroning");
    const VantorResult r = runVantor(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos) << r.out;
    const std::string input = readFile(def), output = readFile(dir / "out.def");
    ASSERT_EQ(parseDef(input).rows.size(), 8u);
    for (const Def::Row& row : parseDef(input).rows) ASSERT_EQ(row.step, 760);
    expectLegalAndFaithful(input, output);
  }
}

struct Rect {
  long long x0, y0, x1, y1;
};

// Places gcd with `blockages` before its COMPONENTS section, in `dir`, and
// expects a legal result, faithful to the input, with no placed component
// reaching into `covered`; returns the run.
VantorResult placeGcdClearOf(const fs::path& dir, const std::string& blockages,
                             const std::vector<Rect>& covered) {
  std::string input = readFile(kData + "/gcd.def");
  input.insert(input.find("COMPONENTS 294 ;"), blockages);
  fs::create_directories(dir);
  std::ofstream(dir / "gcd.def") << input;
  writeAux(dir, "gcd.def");
  const VantorResult r = runVantor(dir, {"-f", "d.aux", "-save", "-seed", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("NOT LEGAL"), std::string::npos);
  if (r.status != 0) return r;
  const std::string output = readFile(dir / "out.def");
  expectLegalAndFaithful(input, output);
  const Def out = parseDef(output);
  const auto sizes = masterSizes(out.units);
  for (const auto& [name, c] : out.comps) {
    if (c.status != "PLACED") continue;  // fixed cells may lie under a blockage
    const auto [w, h] = sizes.at(c.master);
    for (const Rect& b : covered)
      EXPECT_FALSE(c.x < b.x1 && b.x0 < c.x + w && c.y < b.y1 && b.y0 < c.y + h)
          << name << " at " << c.x << " " << c.y;
  }
  return r;
}

// Placement blockages whose edges lie inside rows, hard, soft or partial
// (all kept clear): no cell ends in one, and the rest stays legal.
TEST(VantorOutputs, NoCellEndsInAPlacementBlockage) {
  // Bottom edge 30400 inside the row at 28000; the second inside one row.
  const std::vector<Rect> rects = {{80000, 30400, 200000, 260400},
                                   {210000, 101000, 215000, 102000}};
  for (const char* kind : {"", "+ SOFT ", "+ PARTIAL 40 "}) {
    SCOPED_TRACE(kind);
    std::ostringstream blockages;
    blockages << "BLOCKAGES 2 ;\n";
    for (const Rect& r : rects)
      blockages << "- PLACEMENT " << kind << "RECT ( " << r.x0 << " " << r.y0 << " ) ( " << r.x1
                << " " << r.y1 << " ) ;\n";
    blockages << "END BLOCKAGES\n";
    placeGcdClearOf(std::string("blockage") + (kind[0] ? kind + 2 : ""), blockages.str(), rects);
  }
}

// Every form of placement blockage keeps its whole area clear of movable
// cells (gcd would put most of them there), and its stand-ins over fixed
// cells are no overlap between fixed objects.
TEST(VantorOutputs, EveryPlacementBlockageFormKeepsItsAreaClear) {
  const std::vector<Rect> box = {{80000, 28000, 200000, 260400}};
  const std::string boxPolygon =
      "POLYGON ( 80000 28000 ) ( 200000 28000 ) ( 200000 260400 ) ( 80000 260400 ) ;";
  const struct {
    const char* name;
    std::string entry;
    std::vector<Rect> covered;
  } forms[] = {
      {"rect", "- PLACEMENT RECT ( 80000 28000 ) ( 200000 260400 ) ;", box},
      {"polygon", "- PLACEMENT " + boxPolygon, box},
      {"ell",
       "- PLACEMENT POLYGON ( 80000 28000 ) ( 200000 28000 ) ( 200000 100800 ) ( 140000 100800 )"
       " ( 140000 260400 ) ( 80000 260400 ) ;",
       {{80000, 28000, 200000, 100800}, {80000, 100800, 140000, 260400}}},
      {"pushdown", "- PLACEMENT + PUSHDOWN RECT ( 80000 28000 ) ( 200000 260400 ) ;", box},
      {"component", "- PLACEMENT + COMPONENT _552_ RECT ( 80000 28000 ) ( 200000 260400 ) ;", box},
      {"softPushdown", "- PLACEMENT + SOFT + PUSHDOWN " + boxPolygon, box},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    const VantorResult r =
        placeGcdClearOf(fs::path("blockageForm") / f.name,
                        "BLOCKAGES 1 ;\n" + f.entry + "\nEND BLOCKAGES\n", f.covered);
    EXPECT_NE(r.out.find("Total overlap between fixed objects is 0 OR 0 % of layout area\n"),
              std::string::npos);
  }
}

TEST(VantorOutputs, RemCongestionWidensDetouredCellsAndTheOutputStaysLegal) {
  const fs::path dir = "remcong";
  writeAux(dir, kData + "/gcd.def");
  ASSERT_EQ(runVantor(dir, {"-f", "d.aux", "-save", "-noRowIroning"}).status, 0);
  // The placed design with a long detour on some forty two-pin nets.
  std::string placed = readFile(dir / "out.def");
  const std::regex twoPin("\n(- _0[0-9][0-9]_ \\( \\S+ \\S+ \\) \\( \\S+ \\S+ \\) );");
  const std::string wire =
      "\n$1+ ROUTED metal1 ( 28000 28000 ) ( 228000 * ) NEW metal2 ( 228000 "
      "28000 ) ( * 228000 ) ;";
  const std::string routed = std::regex_replace(placed, twoPin, wire);
  ASSERT_GE(countOf(routed, "+ ROUTED metal1"), 40u);
  std::ofstream(dir / "routed.def") << routed;
  writeAux(dir, "routed.def");

  auto area = [](const std::string& out) {
    const std::string key = "Total Movable Object Area:    ";
    const std::size_t p = out.find(key);
    return p == std::string::npos ? 0.0 : std::stod(out.substr(p + key.size()));
  };
  const VantorResult plain = runVantor(dir, {"-f", "d.aux", "-num", "0"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const VantorResult widened =
      runVantor(dir, {"-f", "d.aux", "-save", "-noRowIroning", "-remCongestion"});
  ASSERT_EQ(widened.status, 0) << widened.err;
  EXPECT_NE(widened.out.find("  Remove Congestion: 1\n"), std::string::npos);
  EXPECT_GT(area(widened.out), area(plain.out) * 1.001);
  expectLegalAndFaithful(routed, readFile(dir / "out.def"));
  EXPECT_TRUE(scratchLeft(dir).empty());
}

// The placed design goes where the DEF reader found the COMPONENTS section,
// however the file writes it: the output is the usual layout's output with
// the same change.
TEST(VantorOutputs, TheComponentsSectionIsFoundHoweverItIsWritten) {
  const std::string gcd = readFile(kData + "/gcd.def");
  auto changed = [](std::string text, const std::vector<std::pair<std::string, std::string>>& ed) {
    for (const auto& [from, to] : ed) {
      const std::size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
  };
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
  } cases[] = {
      {"headerAfterAStatement", {{";\nCOMPONENTS 294 ;", "; COMPONENTS 294 ;"}}},
      {"endAfterTheLastComponent", {{"S ;\nEND COMPONENTS", "S ; END COMPONENTS"}}},
      {"lowerCase",
       {{"COMPONENTS 294 ;", "components 294 ;"}, {"END COMPONENTS", "end components"}}},
  };
  const std::vector<std::string> args = {"-f", "d.aux", "-save", "-seed", "1", "-noRowIroning"};
  writeAux("usual", kData + "/gcd.def");
  ASSERT_EQ(runVantor("usual", args).status, 0);
  const std::string usual = readFile(fs::path("usual") / "out.def");
  expectLegalAndFaithful(gcd, usual);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = c.name;
    fs::create_directories(dir);
    std::ofstream(dir / "gcd.def") << changed(gcd, c.edits);
    writeAux(dir, "gcd.def");
    const VantorResult r = runVantor(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir / "out.def"), changed(usual, c.edits));
    EXPECT_TRUE(scratchLeft(dir).empty());
  }
}

TEST(VantorOutputs, AFailureAfterPlacementLeavesNoScratchFiles) {
  const fs::path dir = "late";
  writeAux(dir, kData + "/gcd.def");
  // out.def cannot be written: a directory holds the name.
  fs::create_directories(dir / "out.def");
  const VantorResult r = runVantor(dir, {"-f", "d.aux", "-save", "-noRowIroning"});
  // The user's error, and nothing of the run left allocated at its end (what
  // a sanitizer build reports).
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Cannot write DEF file out.def"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(scratchLeft(dir), std::vector<std::string>());
}

TEST(VantorOutputs, OutputsNeverOverwriteInputs) {
  // A LEF/DEF design whose DEF is named out.def.
  {
    const fs::path dir = "defnamedout";
    fs::create_directories(dir);
    fs::copy_file(kData + "/gcd.def", dir / "out.def");
    writeAux(dir, "out.def");
    const VantorResult r = runVantor(dir, {"-f", "d.aux", "-save", "-noRowIroning"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir / "out.def"), readFile(kData + "/gcd.def"));
    EXPECT_NE(r.out.find("Saving out-vantor.def ... ok"), std::string::npos);
    EXPECT_NE(r.err.find("The output file out.def would overwrite an input of this run; "
                         "out-vantor.def is written instead."),
              std::string::npos);
    expectLegalAndFaithful(readFile(kData + "/gcd.def"), readFile(dir / "out-vantor.def"));
  }
  // Floorplanning instances run in their own directory, one of them named
  // like the placement output.
  const std::string fpData = std::string(ZOV_SOURCE_DIR) + "/src/floorplanner/test/data/";
  const struct {
    const char* instance;
    std::string base;
    std::vector<const char*> exts;
  } cases[] = {{"ami33/ami33", "ami33", {".blocks", ".nets"}},
               {"n100/n100", "out", {".blocks", ".nets", ".pl"}}};
  for (const auto& [instance, base, exts] : cases) {
    SCOPED_TRACE(base);
    const fs::path dir = "fp-" + base;
    fs::create_directories(dir);
    for (const char* ext : exts) fs::copy_file(fpData + instance + ext, dir / (base + ext));
    const VantorResult r = runVantor(dir, {"-f", base, "-save", "-noRowIroning", "-seed", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // ami33 has no placement file: its pads sit at (0, 0), which is said
    // in a warning, not as an error.
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
    EXPECT_EQ(
        r.err.find(base + ".pl does not exist: the 42 terminals of the instance sit at (0, 0)") !=
            std::string::npos,
        base == "ami33")
        << r.err;
    for (const char* ext : exts)
      EXPECT_EQ(readFile(dir / (base + ext)), readFile(fpData + instance + ext)) << ext;
    const std::string converted = base + "-vantor";
    EXPECT_TRUE(fs::exists(dir / (converted + ".aux")));
    EXPECT_NE(r.out.find("Vantor was run on the floorplanning instance " + base +
                         ".\nTo assist Vantor, the file " + converted + ".aux and supporting " +
                         "files " + converted + ".*\n"),
              std::string::npos);
    const std::string result = base == "out" ? "out-vantor2.pl" : "out.pl";
    EXPECT_NE(r.out.find("Saving " + result + " ... ok"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / result));
  }
}

// A file that an option names for output and that is an input of the run, as
// named or through a link, ends the run with status 1 before anything is
// written, the log included.
TEST(VantorOutputs, AnOutputNamedOverAnInputIsRefused) {
  const std::string fpData = std::string(ZOV_SOURCE_DIR) + "/src/floorplanner/test/data/ami33/";
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* input;  // stays as it was
    const char* message;
  } cases[] = {
      {"logDef", {"-f", "d.aux", "-log", "in.def"}, "in.def", "-log in.def: in.def is an input"},
      {"logLef", {"-f", "d.aux", "-log", "lib.lef"}, "lib.lef", "-log lib.lef: lib.lef is an"},
      {"logAux", {"-f", "d.aux", "-log", "d.aux"}, "d.aux", "-log d.aux: d.aux is an input"},
      {"logHardLink", {"-f", "d.aux", "-log", "hard.txt"}, "in.def", "-log hard.txt: hard.txt"},
      {"bookshelf",
       {"-f", "tiny.aux", "-saveAsBookshelf", "tiny"},
       "tiny.aux",
       "-saveAsBookshelf tiny: tiny.aux is an input of this run"},
      {"plotSymlink", {"-f", "d.aux", "-plot", "pic"}, "in.def", "-plot pic: pic.plt is an input"},
      {"congestionMapY",
       {"-f", "d.aux", "-plotCongMapGP", "c"},
       "lib.lef",
       "-plotCongMapGP c: cY.plt is an input"},
      {"seedOverSelectSoft",
       {"-f", "d.aux", "-selectSoft", "seeds.in", "-seed", "3"},
       "seeds.in",
       "-seed 3: seeds.in is an input"},
      {"floorplanningInstance",
       {"-f", "ami33", "-log", "ami33.nets"},
       "ami33.nets",
       "-log ami33.nets: ami33.nets is an input"},
      // The net statistics, which the placer appends to.
      {"netStatsNets",
       {"-f", "tiny.aux", "-seed", "1", "-save", "-logNetStats", "tiny.nets"},
       "tiny.nets",
       "-logNetStats tiny.nets: tiny.nets is an input of this run"},
      {"netStatsAux",
       {"-f", "tiny.aux", "-logNetStats", "tiny.aux"},
       "tiny.aux",
       "-logNetStats tiny.aux: tiny.aux is an input"},
      {"netStatsDef",
       {"-f", "d.aux", "-save", "-logNetStats", "in.def"},
       "in.def",
       "-logNetStats in.def: in.def is an input"},
      {"netStatsLef",
       {"-f", "d.aux", "-logNetStats", "lib.lef"},
       "lib.lef",
       "-logNetStats lib.lef"},
      {"netStatsSymlink",
       {"-f", "d.aux", "-logNetStats", "pic.plt"},
       "in.def",
       "-logNetStats pic.plt: pic.plt is an input"},
      {"netStatsDotDot",
       {"-f", "tiny.aux", "-logNetStats", "../over-netStatsDotDot/tiny.pl"},
       "tiny.pl",
       "-logNetStats ../over-netStatsDotDot/tiny.pl: ../over-netStatsDotDot/tiny.pl is an input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = std::string("over-") + c.name;
    fs::create_directories(dir);
    fs::copy_file(kData + "/gcd.def", dir / "in.def");
    fs::copy_file(kData + "/lib45.lef", dir / "lib.lef");
    std::ofstream(dir / "d.aux") << "LEFDEFq : lib.lef in.def\n";
    fs::create_hard_link(dir / "in.def", dir / "hard.txt");
    fs::create_symlink("in.def", dir / "pic.plt");
    fs::create_symlink("lib.lef", dir / "cY.plt");
    std::ofstream(dir / "seeds.in") << "0\n7\n";
    copyTinyDesign(dir);
    for (const char* ext : {".blocks", ".nets"})
      fs::copy_file(fpData + "ami33" + ext, dir / ("ami33" + std::string(ext)));
    const std::string before = readFile(dir / c.input);
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files.insert(e.path().filename().string());

    const VantorResult r = runVantor(dir, c.args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dir / c.input), before);
    std::set<std::string> after;
    for (const auto& e : fs::directory_iterator(dir)) after.insert(e.path().filename().string());
    EXPECT_EQ(after, files);
  }
}

// The floorplan files of -saveAsFloorplan take another name when a
// floorplanning instance named "floorplan" runs beside its own files.
TEST(VantorOutputs, FloorplanFilesNeverOverwriteInputs) {
  const std::string fpData = std::string(ZOV_SOURCE_DIR) + "/src/floorplanner/test/data/ami33/";
  const fs::path dir = "fp-floorplan";
  fs::create_directories(dir);
  for (const char* ext : {".blocks", ".nets"})
    fs::copy_file(fpData + "ami33" + ext, dir / ("floorplan" + std::string(ext)));
  const VantorResult r =
      runVantor(dir, {"-f", "floorplan", "-saveAsFloorplan", "-noRowIroning", "-seed", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* ext : {".blocks", ".nets"})
    EXPECT_EQ(readFile(dir / ("floorplan" + std::string(ext))), readFile(fpData + "ami33" + ext))
        << ext;
  EXPECT_FALSE(fs::exists(dir / "floorplan.pl"));
  // floorplan-vantor.* are the converted files of the instance.
  EXPECT_NE(r.err.find("The floorplan files floorplan.* would overwrite inputs of this run; they "
                       "are saved as floorplan-vantor2.* instead."),
            std::string::npos)
      << r.err;
  for (const char* ext : {".blocks", ".nets", ".pl"})
    EXPECT_TRUE(fs::exists(dir / ("floorplan-vantor2" + std::string(ext)))) << ext;
}

}  // namespace
