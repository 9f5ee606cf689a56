// load_lefdef: builds the design database from a LEF and a DEF file and
// prints its size and the time spent.
//
//   load_lefdef LEF DEF [-rbplace]
//
// load_seconds is the loader (reading both files into the database);
// db_seconds is the rest of the database set-up (post-processing, checks).
// With -rbplace, rbplace_seconds is the row-based placement built from the
// database (RBPlaceFromDB).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "DB/DB.h"
#include "DB/RBPlaceFromDB.h"
#include "lefdef-loader/ParserLEFDEFq.h"

int main(int argc, char** argv) {
  const bool rbplace = argc == 4 && std::string(argv[3]) == "-rbplace";
  if (argc != 3 && !rbplace) {
    std::cerr << "usage: load_lefdef LEF DEF [-rbplace]\n";
    return 1;
  }
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "load_lefdef.XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    std::perror("load_lefdef: temporary directory");
    return 1;
  }
  const fs::path dir(tmpl);
  const std::string aux = (dir / "design.aux").string();
  {
    std::ofstream out(aux);
    out << "LEFDEF : " << fs::absolute(argv[1]).string() << " " << fs::absolute(argv[2]).string()
        << "\n";
    if (!out) {
      std::cerr << "load_lefdef: cannot write " << aux << "\n";
      return 1;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  // The database prints its progress; the figures go to standard output last.
  std::streambuf* saved = std::cout.rdbuf();
  std::ofstream sink("/dev/null");
  std::cout.rdbuf(sink.rdbuf());
  DB db(aux.c_str());
  const double total =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double rbplaceSeconds = 0;
  if (rbplace) {
    const auto t0 = std::chrono::steady_clock::now();
    RBPlaceFromDB rbp(db, RBPlacement::Parameters());
    rbplaceSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  std::cout.rdbuf(saved);
  fs::remove_all(dir);
  const double load = ParserLEFDEFq::lastLoadSeconds;
  std::cout << "cells " << db.design.getNumCells() << " nets " << db.design.getNumNets() << " pins "
            << db.design.getNumPins() << " rows " << db.context._rows.size() << "\n";
  std::cout << "load_seconds " << load << "\n";
  std::cout << "db_seconds " << total - load << "\n";
  if (rbplace) std::cout << "rbplace_seconds " << rbplaceSeconds << "\n";
  return 0;
}
