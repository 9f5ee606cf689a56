// The vantor program run as its users run it: help, log file, exit status of
// failures, the phases that options remove, seeds, repeated runs and saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/vantor.h"
#include "runVantor.h"

namespace fs = std::filesystem;

namespace {

// Names of the entries directly in dir, in whatever order the file system gives them. The iterator
// throws if dir does not exist, so a run must have left its directory in place before this is
// called.
std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// Every argument list runs in a numbered directory of its own, help0 to help3, so the closing
// check for an empty directory sees what that one run wrote and nothing from its neighbours.
TEST(VantorProgram, HelpPrintsBannerAndOptionsAndWritesNothing) {
  struct Case {
    std::vector<std::string> args;
    // Whether the line " -verb 1_1_1 | silent " is expected: it belongs to the help that was asked
    // for, not to the shorter text printed when no argument is given.
    bool verbLine;
  };
  // The last row mixes -help with options that would otherwise start work: help has to win, so
  // -num 3 starts no run and -ispd05 is not announced.
  const Case cases[] = {
      {{}, false}, {{"-help"}, true}, {{"-h"}, true}, {{"-help", "-ispd05", "-num", "3"}, true}};
  unsigned k = 0;
  for (const Case& c : cases) {
    const fs::path dir = "help" + std::to_string(k++);
    const VantorResult r = runVantor(dir, c.args);
    SCOPED_TRACE(dir.string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nVantor/Brova 9.4 (October 2005)\nCompiled "), std::string::npos);
    EXPECT_NE(r.out.find("# Start Time "), std::string::npos);
    EXPECT_NE(r.out.find("# The random seed for this run is "), std::string::npos);
    EXPECT_NE(
        r.out.find(" Available Vantor parameters: \n -verb <1_1_1,1_2_3 etc>     - verbosity"),
        std::string::npos);
    EXPECT_NE(r.out.find("Usage: prog -f filename.aux\n       prog -help\n"), std::string::npos);
    // Comparing two truth values checks both directions: the line must be there for the three help
    // rows and must be missing for the empty argument list.
    EXPECT_EQ(r.out.find(" -verb 1_1_1 | silent ") != std::string::npos, c.verbLine);
    EXPECT_EQ(r.out.find("Meta-Option \"ispd05\""), std::string::npos);
    // With no arguments there is no file name either; the program must print its text without
    // first trying to open an input.
    EXPECT_EQ(r.out.find("Cannot open"), std::string::npos);
    EXPECT_TRUE(filesIn(dir).empty());
  }
}

// A run that fails is used on purpose: its banner goes to standard output and its fatal report to
// standard error when there is no -log, so one log holding both proves that both streams were
// redirected.
TEST(VantorProgram, LogFileTakesEverythingIncludingReports) {
  // The directory has to exist first, since an ofstream creates a file but not its parent
  // directory.
  fs::create_directories("log");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the program starts. The old text shows later whether the log was replaced or
  // appended to.
  std::ofstream("log/l.txt") << "old contents\n";
  // File names on the command line are relative to the directory of the run, so l.txt here is
  // log/l.txt for the test.
  const VantorResult r = runVantor("log", {"-log", "l.txt", "-f", "missing.aux"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::string log = readFile("log/l.txt");
  EXPECT_EQ(log.find("old contents"), std::string::npos);
  EXPECT_NE(log.find("Vantor/Brova 9.4 (October 2005)"), std::string::npos);
  EXPECT_NE(log.find("Cannot open missing.aux"), std::string::npos);
  EXPECT_NE(log.find("(Fatal error in "), std::string::npos);
}

// As the last word, -log has no file name after it. The run must neither fail nor lose its output:
// the banner stays on standard output.
TEST(VantorProgram, LogAsLastArgumentDoesNotRedirect) {
  const VantorResult r = runVantor("lastlog", {"-h", "-log"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Vantor/Brova 9.4"), std::string::npos);
}

TEST(VantorProgram, FailuresEndWithNonZeroStatusAndAReport) {
  fs::create_directories("fail");
  // An aux file that is well formed but names five files that do not exist, so the failure comes
  // one step later than for a missing aux file.
  std::ofstream("fail/noFiles.aux")
      << "RowBasedPlacement : gone.nodes gone.nets gone.wts gone.pl gone.scl\n";
  // A directory that carries the name of an aux file. It exists, so the report has to give the
  // reason "Is a directory" and not just say that the file is missing.
  fs::create_directories("fail/dir.aux");
  // A readable file with a comment, a blank line and plain words but no format keyword, which
  // leads to the message about supported formats.
  std::ofstream("fail/plain.aux") << "# nothing\n\nsome words\nmore\n";
  // Made absolute because the program runs inside fail: the relative path fail/design would be
  // looked up there as fail/fail/design.
  const fs::path aux = fs::absolute(copyTinyDesign("fail/design"));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The rows go from input that cannot be opened, through input that cannot be used and a missing
  // -f, to bad option values on a good design. For noFiles.aux the text is just "gone.", which
  // fits whichever of the five files is reported first.
  const Case cases[] = {
      {{"-f", "missing.aux"}, "Cannot open missing.aux"},
      {{"-f", "dir.aux"}, "Cannot open dir.aux: Is a directory"},
      {{"-f", "plain.aux"}, " Currently supported formats are LEFDEF* and RowBasedPlacement\n"},
      {{"-f", "noFiles.aux"}, "gone."},
      {{"-save"}, "Usage: prog -f filename.aux \n See -help for more params"},
      {{"-f", aux.string(), "-num", "abc"}, "Bad value \"abc\" for option -num"},
      {{"-f", aux.string(), "-seed", "-3"}, "Bad value \"-3\" for option -seed"},
      {{"-f", aux.string(), "-stopAtBins", "1e3"}, "Bad value \"1e3\" for option -stopAtBins"},
      {{"-f", aux.string(), "-selectSoft"}, "The -selectSoft commandline switch is redunant here."},
  };
  for (const Case& c : cases) {
    // The last argument tells the rows apart: the file name in the -f rows, the refused value or
    // the option itself in the others.
    SCOPED_TRACE(c.args.back());
    const VantorResult r = runVantor("fail", c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// The seed line of a report names the seed the run used: a run refused
// before its seed is fixed has none to name, -seed or not; one refused after
// names it.
TEST(VantorProgram, AReportNamesTheSeedOnlyOnceItIsFixed) {
  const fs::path aux = fs::absolute(copyTinyDesign("seedline/design"));
  const struct {
    // The first two rows differ just in -seed 1, and neither may name a seed, because the bad -num
    // is refused before the seed is fixed. The third fails on opening the input, which comes after
    // that point, so its report must name seed 1.
    std::vector<std::string> args;
    const char* message;
    const char* seedLine;  // null: none
  } cases[] = {
      {{"-f", aux.string(), "-seed", "1", "-num", "abc"},
       "Bad value \"abc\" for option -num",
       nullptr},
      {{"-f", aux.string(), "-num", "abc"}, "Bad value \"abc\" for option -num", nullptr},
      {{"-f", "missing.aux", "-seed", "1"},
       "Cannot open missing.aux",
       "\nThe random seed for this run was 1\n"},
  };
  // Separate directories keep the rows independent: a run given -seed can leave a seeds.in behind,
  // and a later run in the same directory would take its seed from there.
  unsigned k = 0;
  for (const auto& c : cases) {
    const fs::path dir = "seedline/" + std::to_string(k++);
    SCOPED_TRACE(dir.string());
    const VantorResult r = runVantor(dir, c.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.seedLine) {
      EXPECT_NE(r.err.find(c.seedLine), std::string::npos) << r.err;
    } else {
      // The search text stops before the number, so a report that names any seed at all fails the
      // check.
      EXPECT_EQ(r.err.find("The random seed for this run was"), std::string::npos) << r.err;
    }
  }
}

// A seeds.in that gives no seed (left by hand, or cut short) is the
// environment's fault: exit status 1 and a report naming the file and what
// is wrong, before anything is read or written.
TEST(VantorProgram, ASeedsInWithoutASeedEndsWithStatusOne) {
  const fs::path aux = fs::absolute(copyTinyDesign("seedsin/design"));
  // The part of the report shared by the three rows; each row adds its own reason, so a message
  // with the wrong reason does not pass.
  const std::string cannot =
      "File seeds.in exists but program was unable to read initial seed therefrom: ";
  // The three texts stop the reading at successive points: no word at all, a first word that is
  // not a number, and a valid flag 0 with no seed behind it.
  const struct {
    const char* text;
    std::string report;
  } cases[] = {
      {"", cannot + "the file is empty"},
      {"seed\n", cannot + "the completion flag (its first word) \"seed\" is not a number"},
      {"0\n", cannot +
                  "it holds no seed after the completion flag; seeds.in must hold the completion "
                  "flag 0 and then the seed, numbers from 0 to 4294967295 separated by white "
                  "space (as -seed writes it)"},
  };
  unsigned k = 0;
  for (const auto& c : cases) {
    const fs::path dir = "seedsin/" + std::to_string(k++);
    fs::create_directories(dir);
    std::ofstream(dir / "seeds.in") << c.text;
    SCOPED_TRACE(c.text);
    // -save asks for out.pl, which is what gives the later check that out.pl is missing its
    // meaning.
    const VantorResult r = runVantor(dir, {"-f", aux.string(), "-save"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.report), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("The random seed for this run was"), std::string::npos) << r.err;
    // Neither the seed file of the run nor a placement may exist: the refusal has to come before
    // anything is written.
    EXPECT_FALSE(fs::exists(dir / "seeds.out"));
    EXPECT_FALSE(fs::exists(dir / "out.pl"));
  }
  // A seed of 0 is a seed like any other.
  const fs::path dir = "seedsin/zero";
  fs::create_directories(dir);
  // The first 0 is the completion flag and the second is the seed. A reader that took 0 to mean
  // "no seed" would fail here.
  std::ofstream(dir / "seeds.in") << "0\n0\n";
  // -num 0 reads the design and stops, which is enough because the seed line is printed without
  // any placement being made.
  const VantorResult r = runVantor(dir, {"-f", aux.string(), "-num", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("# The random seed for this run is 0\n"), std::string::npos);
}

// Refusals of option values are the user's error: exit status 1, before the
// design is read.
TEST(VantorProgram, OptionValuesAreRefusedUpFrontWithStatusOne) {
  const fs::path aux = fs::absolute(copyTinyDesign("refuse/design"));
  // The option words of each row are appended to a valid -f, so the option under test is the one
  // thing wrong with the command line. The -num 0 rows are refused for the combination: a value of
  // 0 is accepted elsewhere when no output of a run is asked for.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"-num", "-2"}, "Bad value \"-2\" for option -num"},
      // No run writes none of the files asked for.
      {{"-num", "0", "-save"},
       "Bad value \"0\" for option -num: a number of runs from 1 up (-num 0 only reads the "
       "design, and -save asks for the files of a run) is expected"},
      {{"-num", "0", "-saveXorder"},
       "-num: a number of runs from 1 up (-num 0 only reads the "
       "design, and -saveXorder asks for the files of a run)"},
      {{"-num", "0", "-plotCongMapXPM", "c"}, "and -plotCongMapXPM asks for the files of a run"},
      {{"-num", "0", "-logNetStats", "n.log"}, "and -logNetStats asks for the files of a run"},
      {{"-part", "SA"},
       "-part SA: the placer partitions with FM (-part FM, FMwCLR, FMwCutLineRef, FMDD or "
       "FMHybrid)"},
      {{"-part", "HMetis"}, "-part HMetis: the placer partitions with FM"},
      {{"-part", "FMVESK"}, "-part FMVESK: the placer partitions with FM"},
      {{"-part", "Quick"}, "-part Quick: the placer partitions with FM"},
      {{"-ironWindow", "25"}, "-ironWindow 25: Row ironing window size must be >1 and <20"},
      {{"-termWeightModifier", "abc"}, "Bad value \"abc\" for option -termWeightModifier"},
      {{"-toleranceAlpha", "2.5"}, "Bad value \"2.5\" for option -toleranceAlpha"},
      {{"-minx", "left"}, "Bad value \"left\" for option -minx"},
      {{"-spaceCellsAlg", "FAST"}, "Unrecognize spaceCellsAlg: \"FAST\""},
      {{"-useNameHier"}, "Option -useNameHier is given without a value"},
      {{"-selectSoft"}, "The -selectSoft commandline switch is redunant here."},
  };
  for (const auto& c : cases) {
    // Several rows begin with -num or -part and so share a trace; the message printed on failure
    // tells them apart.
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> args = {"-f", aux.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const VantorResult r = runVantor("refuse", args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // For -selectSoft just the status and the message are checked, not the moment of the refusal.
    // For the other rows the line that announces the input must be missing, which shows that the
    // value was refused before the design was read.
    if (c.args.front() != "-selectSoft") {
      EXPECT_EQ(r.out.find("Got RowBasedPlacement"), std::string::npos) << "the input was read";
    }
  }
}

// Options that nothing reads, words that are no option's value and options
// that have no effect are reported once each, before the design is read; the
// run goes on.
TEST(VantorProgram, ArgumentsNothingReadsAreReported) {
  const fs::path aux = fs::absolute(copyTinyDesign("unread/design"));
  // The list mixes three kinds of faulty arguments with good ones. -ironRightToLeftFirst and -minx
  // -5 are valid and must stay unreported; in particular -5 has to be taken as the value of -minx
  // although it begins with a dash like an option.
  const VantorResult r =
      runVantor("unread", {"-f", aux.string(), "-seed", "1", "-fooBar", "3", "-save", "extra",
                           "-mlTimeLimit", "10", "-ironRightToLeftFirst", "-minx", "-5",
                           "-dpPlotNodes", "-maxNumPassesAtBottom", "2"});
  // Warnings must not change the outcome, so the run still has to finish with status 0.
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string unknown =
      "Unknown option -fooBar: nothing reads it, so it is ignored (and so is the word \"3\" after "
      "it) (Warning in ";
  const std::string stray =
      "Stray word \"extra\" on the command line: no option takes it, so it is ignored (-save is "
      "a flag and takes no value) (Warning in ";
  const std::string noEffect =
      "Option -mlTimeLimit has no effect: the multilevel partitioner does not use it (Warning in ";
  const std::string noPlot = "Option -dpPlotNodes has no effect: no plot of a run reads it";
  const std::string noPasses =
      "Option -maxNumPassesAtBottom has no effect: the multilevel partitioner does not use it";
  for (const std::string& w : {unknown, stray, noEffect, noPlot, noPasses})
    EXPECT_EQ(countOf(r.err, w), 1u) << w;
  // Counting the bare openings as well catches extra reports about other words: a warning about -5
  // or about the value 10 would raise one of these counts to 2.
  EXPECT_EQ(countOf(r.err, "Unknown option"), 1u) << r.err;
  EXPECT_EQ(countOf(r.err, "Stray word"), 1u) << r.err;
  // Reported before the input is read (the log holds both streams in order).
  const VantorResult logged =
      runVantor("unread", {"-f", aux.string(), "-log", "l.txt", "-num", "0", "-fooBar"});
  ASSERT_EQ(logged.status, 0);
  const std::string log = readFile(fs::path("unread") / "l.txt");
  ASSERT_NE(log.find("Unknown option -fooBar"), std::string::npos) << log;
  // Positions can be compared because -log sends both streams to one file; in separately captured
  // streams the order of a warning and an output line would be lost.
  EXPECT_LT(log.find("Unknown option -fooBar"), log.find("Got RowBasedPlacement")) << log;
  // The counterpart without faults: known options with their values must give neither kind of
  // warning.
  const VantorResult clean = runVantor("unread", {"-f", aux.string(), "-seed", "1", "-save"});
  ASSERT_EQ(clean.status, 0);
  EXPECT_EQ(clean.err.find("Unknown option"), std::string::npos) << clean.err;
  EXPECT_EQ(clean.err.find("Stray word"), std::string::npos) << clean.err;
}

// The netlist of a LEF/DEF design is built without a net threshold: the
// threshold options have no effect there and are reported so, once each,
// before the design is read; on a Bookshelf design they take effect.
TEST(VantorProgram, NetThresholdOptionsHaveNoEffectOnLefDef) {
  const std::string data = std::string(ZOV_SOURCE_DIR) + "/src/lefdef/test/data";
  // The directory holds both the tiny Bookshelf design and d.aux for the LEF/DEF one, so the same
  // options can be tried on either by changing the name after -f.
  const fs::path dir = "thresholdLefDef";
  copyTinyDesign(dir);
  std::ofstream(dir / "d.aux") << "LEFDEF : " << data << "/lib45.lef " << data << "/gcd.def\n";
  const char* const why =
      " has no effect: the netlist of a LEF/DEF design is built without a net "
      "threshold (Warning in ";
  const struct {
    std::vector<std::string> options;
    // Option names without their dash, as the loop below puts "Option -" in front of them. The
    // order does not matter, since each warning is searched for separately.
    std::vector<const char*> reported;
  } cases[] = {
      {{"-hgNetThreshold", "3"}, {"hgNetThreshold"}},
      {{"-skipNetsLargerThan", "2", "-hgRmBigNets"}, {"skipNetsLargerThan", "hgRmBigNets"}},
      {{"-hgRmBigNets", "-hgNetThreshold", "3", "-skipNetsLargerThan", "2"},
       {"hgNetThreshold", "skipNetsLargerThan", "hgRmBigNets"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[0]);
    for (const char* aux : {"d.aux", "tiny.aux"}) {
      SCOPED_TRACE(aux);
      // -num 0 suffices because the warnings come before the design is read, and -log gives one
      // file in which their order against the input line can be checked.
      std::vector<std::string> args = {"-f", aux, "-num", "0", "-log", "l.txt"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      const VantorResult r = runVantor(dir, args);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string log = readFile(dir / "l.txt");
      // Removed so that the next turn of the loop cannot read the log of this one if its own run
      // writes none.
      fs::remove(dir / "l.txt");
      // On the Bookshelf design the thresholds take effect, so no such warning may appear, and the
      // checks meant for LEF/DEF are skipped.
      if (std::string(aux) == "tiny.aux") {
        EXPECT_EQ(log.find("has no effect"), std::string::npos) << log;
        continue;
      }
      // The total must equal the number of expected names, 3 in the last case for example, so a
      // warning about an option that was not given is noticed too.
      EXPECT_EQ(countOf(log, "has no effect"), c.reported.size()) << log;
      for (const char* key : c.reported) {
        const std::string warning = std::string("Option -") + key + why;
        ASSERT_EQ(countOf(log, warning), 1u) << warning << "\n" << log;
        EXPECT_LT(log.find(warning), log.find("Got LEF/DEF on input"));
      }
    }
  }
}

TEST(VantorProgram, InputKindLines) {
  const fs::path dir = "kinds";
  copyTinyDesign(dir);
  struct Case {
    const char* aux;
    const char* line;
    // Whether reading succeeds after the kind of input has been announced.
    bool loads;
  };
  const Case cases[] = {
      {"# a comment\n\nRowBasedPlacement : tiny.nodes tiny.nets tiny.wts tiny.pl tiny.scl\n",
       " Got RowBasedPlacement on input ...\n", true},
      {"HGraphWPins : tiny.nodes tiny.nets tiny.wts\n", " Got HGraph on input ...\n", true},
      // The Bookshelf reader itself knows only the long keyword.
      {"rbplace : tiny.nodes tiny.nets tiny.wts tiny.pl tiny.scl\n",
       " Got RowBasedPlacement on input ...\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aux);
    // The same k.aux is rewritten for each row; opening an ofstream this way truncates the old
    // text.
    std::ofstream(dir / "k.aux") << c.aux;
    const VantorResult r = runVantor(dir, {"-f", "k.aux", "-num", "0"});
    // Checked for all rows, also the one that fails: rbplace is recognised and announced as
    // RowBasedPlacement first, and the failure follows when the reader meets the short keyword.
    EXPECT_NE(r.out.find(c.line), std::string::npos);
    if (!c.loads) {
      EXPECT_NE(r.status, 0);
      EXPECT_NE(r.err.find("Fatal error in "), std::string::npos);
      continue;
    }
    // Both formats that load describe the same tiny design, so both must report its 36 movable
    // cells.
    EXPECT_NE(r.out.find("Number of movable core cells: 36\n"), std::string::npos);
    EXPECT_NE(r.err.find(" Zero runs specified by -num 0"), std::string::npos);
  }
}

// The lines of a DEF file outside its COMPONENTS section.
std::string outsideComponents(const std::string& def) {
  std::istringstream in(def);
  std::string kept;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // Tested first for two reasons: the line also contains the word COMPONENTS, which would open
    // the section again, and the skip below would otherwise drop it before the flag is cleared,
    // losing the rest of the file.
    if (line.find("END COMPONENTS") != std::string::npos) {
      inside = false;
      continue;
    }
    if (inside) continue;
    // The flag is set before the line is appended, but the skip was tested earlier, so the opening
    // line with its component count is kept and compared. The END line is left out.
    if (line.find("COMPONENTS") != std::string::npos) inside = true;
    // A newline is added to each kept line, so a missing newline at the end of one file does not
    // count as a difference.
    kept += line + "\n";
  }
  return kept;
}

TEST(VantorProgram, LefDefDesignIsPlacedAndWrittenAsDEF) {
  const std::string data = std::string(ZOV_SOURCE_DIR) + "/src/lefdef/test/data";
  const std::string inputDEF = readFile(data + "/gcd.def");
  struct Case {
    std::vector<std::string> options;
    std::vector<const char*> written;
    std::vector<const char*> absent;
  };
  // One run writes out.def and no numbered file; two runs write out-0.def and out-1.def besides
  // it. With -keepDB and -savePl the placement comes as out.pl in addition to the DEF.
  const Case cases[] = {
      {{"-save"}, {"out.def"}, {"out.pl", "out-0.def"}},
      {{"-save", "-keepDB", "-savePl"}, {"out.def", "out.pl"}, {}},
      // Without -save the DEF before legalisation and row ironing is still written.
      {{"-saveBeforeLegal", "-saveBeforeRI"},
       {"outBeforeLegal.def", "outBeforeRI.def"},
       {"out.def"}},
      {{"-save", "-num", "2"}, {"out.def", "out-0.def", "out-1.def"}, {}},
  };
  unsigned k = 0;
  for (const Case& c : cases) {
    const fs::path dir = "lefdef" + std::to_string(k++);
    fs::create_directories(dir);
    std::ofstream(dir / "d.aux") << "LEFDEFq : " << data << "/lib45.lef " << data << "/gcd.def\n";
    // Row ironing is switched off for all rows, yet the -saveBeforeRI row still expects
    // outBeforeRI.def: the file does not depend on the ironing taking place.
    std::vector<std::string> args = {"-f", "d.aux", "-noRowIroning"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const VantorResult r = runVantor(dir, args);
    SCOPED_TRACE(dir.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" Got LEF/DEF on input ...\n"), std::string::npos);
    EXPECT_NE(r.out.find("Design Name: "), std::string::npos);
    for (const char* f : c.written) {
      ASSERT_TRUE(fs::exists(dir / f)) << f;
      // out.pl has no DEF text to compare, so its existence is all that is checked.
      if (std::string(f).ends_with(".def")) {
        // Placement may change just the components; every other line must come through as it was
        // in the input, in the same order.
        EXPECT_EQ(outsideComponents(readFile(dir / f)), outsideComponents(inputDEF)) << f;
      }
    }
    for (const char* f : c.absent) EXPECT_FALSE(fs::exists(dir / f)) << f;
    // No scratch file is left.
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      EXPECT_EQ(name.find("tempdef"), std::string::npos) << name;
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
  }
}

}  // namespace

namespace {

TEST(VantorProgram, RunningOutOfMemoryIsAFailure) {
#if defined(__SANITIZE_ADDRESS__)
  // Skipped under the address sanitizer, which reserves a large part of the address space for
  // itself and could not start under these limits.
  GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#endif
  // Address-space limits (KB) at which the designs run out of memory in
  // different places: while loading, and while the clustering builds its
  // coarser graphs (the seed fixes where).
  const std::string lefdef = std::string(ZOV_SOURCE_DIR) + "/src/lefdef/test/data";
  struct Case {
    const char* design;
    unsigned limit;
  };
  // The limits for ibm03 lie close together from 47000 up, so that memory runs out at different
  // points of the run and not just while loading. Moving them changes which points are reached.
  const Case cases[] = {{"ibm03", 20000}, {"ibm03", 40000}, {"ibm03", 47000},
                        {"ibm03", 48000}, {"ibm03", 50000}, {"ibm03", 52000},
                        {"ibm03", 54000}, {"gcd", 10500},   {"gcd", 13000}};
  for (const Case& c : cases) {
    const fs::path dir = std::string("oom-") + c.design + "-" + std::to_string(c.limit);
    fs::create_directories(dir);
    std::string aux = std::string(ZOV_REAL_DATA) + "/placement/ibm03-std/ibm03.aux";
    if (std::string(c.design) == "gcd") {
      // For gcd the aux file is written into the directory of the run and given by its bare name;
      // ibm03 is read from the data directory.
      aux = "d.aux";
      std::ofstream(dir / aux) << "LEFDEFq : " << lefdef << "/lib45.lef " << lefdef << "/gcd.def\n";
    }
    // The last argument goes in front of the program's command, for example "ulimit -v 20000;", so
    // the limit holds in the shell that starts the program and not in the test itself.
    const VantorResult r = runVantor(dir, {"-f", aux, "-noRowIroning", "-seed", "1"},
                                     "ulimit -v " + std::to_string(c.limit) + ";");
    SCOPED_TRACE(dir.string());
    // A run that fits finishes; any other ends with the memory report.
    if (r.status == 0) continue;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("Vantor has run out of memory. Exiting.\n"), std::string::npos);
    EXPECT_NE(r.out.find("Peak process memory"), std::string::npos);
  }
}

}  // namespace

namespace {

TEST(VantorProgram, FloorplanningInstanceIsConvertedIntoTheWorkingDirectory) {
  // The path has no extension: it is the common beginning of the names of the instance's files,
  // which is what makes the program treat it as a floorplanning instance.
  const std::string instance =
      std::string(ZOV_SOURCE_DIR) + "/src/floorplanner/test/data/ami33/ami33";
  // With -num 0 the instance is converted and loaded but not placed, so the conversion can be
  // checked by itself.
  const VantorResult r = runVantor("fp", {"-f", instance, "-num", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Given .aux file does not have .aux extension. Treating as a floorplanning "
                       "instance."),
            std::string::npos);
  // The files must appear in the directory of the run, not beside the instance in the source tree.
  for (const char* f : {"ami33.aux", "ami33.nodes", "ami33.nets", "ami33.pl", "ami33.scl"})
    EXPECT_TRUE(fs::exists(fs::path("fp") / f)) << f;
  EXPECT_NE(r.out.find(" Got RowBasedPlacement on input ...\n"), std::string::npos);
  EXPECT_NE(r.out.find("Number of movable macros:     33\n"), std::string::npos);
  // The notes come after runs only.
  EXPECT_EQ(r.out.find("Vantor was run on the floorplanning instance"), std::string::npos);

  // Runs in the same directory as before, so the conversion also has to cope with the ami33 files
  // that the first run left there.
  const VantorResult run = runVantor("fp", {"-f", instance, "-seed", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("    Macro overlap removal took: "), std::string::npos);
  EXPECT_NE(run.out.find("Vantor was run on the floorplanning instance ami33.\nTo assist Vantor, "
                         "the file ami33.aux and supporting files ami33.*\nwere created in the "
                         "current working directory.\n"),
            std::string::npos);
}

}  // namespace
