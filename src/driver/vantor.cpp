#include "driver/vantor.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "DB/DB.h"
#include "DB/RBPlaceFromDB.h"
#include "RBPlace/rbplace.h"
#include "ZovCommon/paramproc.h"
#include "ZovCommon/zovassert.h"
#include "detail-placement/riParams.h"
#include "driver/defComplete.h"
#include "driver/inputKind.h"
#include "driver/optionCheck.h"
#include "driver/scratchFile.h"
#include "floorplanner/CommandLine.h"
#include "floorplanner/DB.h"
#include "topdown/brovaParams.h"

Vantor::Vantor(int argc, const char** argv) : _params(argc, argv) {
  if (_greetingEtc(argc, argv)) return;

  StringParam fileParam("f", argc, argv);
  zovfatal(fileParam.found(), "Usage: prog -f filename.aux \n See -help for more params");
  std::string name = fileParam.getString();

  const bool hasAux = name.size() > 3 && strcasecmp(name.c_str() + name.size() - 4, ".aux") == 0;
  if (!hasAux) {
    zovwarn(false,
            "Given .aux file does not have .aux extension. Treating as a floorplanning instance.");
    std::string base = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    zovfatal(!base.empty(), "The floorplanning instance name " << name << " has no base name");
    const std::string instance = base;
    {
      dovrelfp::Command_Line fpParams(argc, argv);
      dovrelfp::DB fpDB(fpParams.inFileName.c_str());
      for (const std::string& in : fpDB.getInputFiles())
        if (std::filesystem::exists(in)) _outputs.addInput(in);
      // Run beside its own files, the instance keeps them: the converted
      // files take another name.
      base = _outputs.chooseBase(instance, {".nodes", ".pl", ".nets", ".scl", ".blocks", ".aux"});
      zovwarn(base == instance, "The converted files " << instance << ".* would overwrite files of "
                                                       << "the floorplanning instance; they are "
                                                       << "named " << base << ".* instead.");
      fpDB.saveBrova(base.c_str(), fpParams.reqdAR, fpParams.maxWS);
    }
    _params.notes << "Vantor was run on the floorplanning instance " << instance << ".\n"
                  << "To assist Vantor, the file " << base << ".aux and supporting "
                  << "files " << base << ".*\nwere created in the current working directory.\n"
                  << "Please use these newly created files (by using the option -f " << base
                  << ".aux)\nin the future if you wish to run Vantor on this benchmark "
                  << "with\nthe same floorplanning options as this run."
                  << "\n";
    name = base + ".aux";
  }

  _outputs.addAuxInputs(name);
  const InputKind kind = detectInputKind(name);
  if (kind == InputKind::LefDef) {
    std::cout << " Got LEF/DEF on input ..."
              << "\n";
    _inputKind = 0;
    _loadLefDefAndRun(name, argc, argv);
  } else if (kind == InputKind::RowBased) {
    std::cout << " Got RowBasedPlacement on input ..."
              << "\n";
    zovuserfatal(!Param("selectSoft", Param::BOOL, argc, argv).found(),
                 "The -selectSoft commandline switch is redunant here. Please put the\n"
                 "appropriate .blocks file in the .aux file and rerun without the switch.\n");
    _inputKind = 1;
    RBPlacement::Parameters rbParams(argc, argv);
    std::cout << rbParams << "\n";
    RBPlacement placement(name.c_str(), rbParams);
    _workWithRBPlaceNtimes(placement, argc, argv);
  } else {
    std::cout << " Got HGraph on input ..."
              << "\n";
    _inputKind = 2;
    RBPlacement::Parameters rbParams(argc, argv);
    std::cout << rbParams << "\n";
    RBPlacement placement(name.c_str(), 0.0, 0.0, rbParams);
    _workWithRBPlaceNtimes(placement, argc, argv);
  }
}

Vantor::Vantor(RBPlacement& placement, int argc, const char** argv) : _params(argc, argv) {
  _inputKind = 1;
  _workWithRBPlace(placement, argc, argv, 0);
}

Vantor::~Vantor() = default;

void Vantor::_loadLefDefAndRun(const std::string& name, int argc, const char** argv) {
  _db = std::make_unique<DB>(name.c_str(), DB::Parameters());
  std::cout << "Design Name: " << _db->designName << "\n";
  RBPlacement::Parameters rbParams(argc, argv);
  std::cout << rbParams << "\n";
  if (rbParams.remCongestion) _db->routingInfo.readLEFDEF(_db->design, _db->context, name.c_str());
  auto placement = std::make_unique<RBPlaceFromDB>(*_db, rbParams);

  _defFileName = "uninitialized";
  bool found = false;
  for (const std::string& path : _db->inputPaths)
    if (path.size() >= 3 && strcasecmp(path.c_str() + path.size() - 3, "def") == 0) {
      _defFileName = path;
      found = true;
      break;
    }
  zovfatal(found, "Failed to obtain original .def filename");
  for (const std::string& path : _db->inputPaths) _outputs.addInput(path);

  std::unique_ptr<ScratchFile> surrogate;
  if (!Param("keepDB", Param::BOOL, argc, argv).found()) {
    // DEF output without the database is rebuilt from a surrogate; the saves
    // before legalisation and row ironing write DEF too.
    if (_params.save || Param("saveBeforeLegal", Param::BOOL, argc, argv).found() ||
        Param("saveBeforeRI", Param::BOOL, argc, argv).found()) {
      surrogate = std::make_unique<ScratchFile>(".", "tempdef");
      _db->saveDEFsurrogate(surrogate->name().c_str());
      _surrogateDEF = surrogate->name();
    }
    _db.reset();
  }
  _workWithRBPlaceNtimes(*placement, argc, argv);
  placement.reset();
  _surrogateDEF.clear();
}

void Vantor::_writeDEF(RBPlacement& placement, const std::string& target) {
  const ScratchFile components(dirOfPath(target), "out.def.tmp");
  if (_db) {
    _db->saveDEF(components.name().c_str(), false, true);
  } else {
    zovfatal(!_surrogateDEF.empty(), "No design database or surrogate DEF to write " << target);
    zovfatal(placement.fillInDEF(_surrogateDEF.c_str(), components.name().c_str()),
             "Could not write the placed components of " << target);
  }
  defComplete(_defFileName, components.name(), target);
}

void Vantor::_setDBPlacement(const RBPlacement& placement) {
  if (_db) _db->setPlaceAndOrient(placement.getPlacement());
}

bool Vantor::_greetingEtc(int argc, const char** argv) {
  Param noArgs(Param::NOPARAM, argc, argv);
  Param help("help", Param::BOOL, argc, argv);
  Param h("h", Param::BOOL, argc, argv);
  if (!noArgs.found() && !help.found() && !h.found()) {
    checkCommandLine(argc, argv);
    return false;
  }
  // Each option set prints its part of the help.
  BrovaParameters placerParams(argc, argv);
  RowIroningParameters riParams(argc, argv);
  RBPlacement::Parameters rbDefaults;

  std::cout << "  "
            << "\n"
            << "Other options: "
            << "\n"
            << "   -freeshapeFloorplan <bool>"
            << "\n"
            << "\n"
            << "  Plotting options: "
            << "\n"
            << "   -minx,-maxx,-miny,-maxy  (for required range. Default means all)"
            << "\n"
            << "   -plotNets        base_fileName"
            << "\n"
            << "   -plotNodes       base_fileName"
            << "\n"
            << "   -plotNodesWNoFiller base_fileName"
            << "\n"
            << "   -plotNodesWNames base_fileName"
            << "\n"
            << "   -plot            base_fileName   (plots nodes and nets)"
            << "\n"
            << "   -plotWNames      base_fileName   (the above + node names)"
            << "\n"
            << "   -plotSites       base_fileName   (plots the site map)"
            << "\n"
            << "   -plotRows        base_fileName   (plot the rows)"
            << "\n"
            << "   -plotNodesWSites base_fileName   (the above + nodes)"
            << "\n"
            << "   -plotCongMap     base_fileName   (congestion map in Matlab format)"
            << "\n"
            << "   -plotCongMapGP   base_fileName   (congestion map in Gnuplot format)"
            << "\n"
            << "   -plotCongMapXPM  base_fileName   (congestion map in XPM format)"
            << "\n"
            << "   -plotFSFP        base_fileName   (plot the free-shape floorplan)"
            << "\n"
            << "   -plotFPOutlines                  (add floorplanning outlines to all plots)"
            << "\n"
            << "   -plotCutLines                    (add bisection cut lines to all plots)"
            << "\n"
            << "   -adaptivePlotting <X-pixels>x<Y-pixels>"
            << "\n"
            << "   (plot assuming target resolution <X-pixels>x<Y-pixels>, default="
            << rbDefaults.xPixels << "x" << rbDefaults.yPixels << ")"
            << "\n"
            << "   -noAdaptivePlotting"
            << "\n"
            << "   -noCompressedPlotting"
            << "\n"
            << "\n"
            << "Usage: prog -f filename.aux"
            << "\n"
            << "       prog -help"
            << "\n";
  return true;
}
