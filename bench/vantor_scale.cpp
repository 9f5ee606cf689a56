// vantor_scale: places generated designs of several sizes with vantor and
// prints one line per size:
//   cells N seconds s peak_rss_mb m hpwl x
// seconds is the wall time of the vantor process, peak_rss_mb its peak
// resident size, hpwl its final pin-to-pin half-perimeter wirelength.
//
//   vantor_scale [-sizes 50000,200000,1000000] [-work DIR] [-vantor PATH]
//                [-gen PATH] [-- extra vantor options]
//
// The designs (gen_design, seed 1) and the run logs go into DIR (default
// ./vantor_scale_work); a design already there is reused.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void usage(const std::string& msg) {
  std::cerr << "vantor_scale: " << msg << "\n"
            << "usage: vantor_scale [-sizes N,N,...] [-work DIR] [-vantor PATH] [-gen PATH] "
               "[-- vantor options]\n";
  std::exit(2);
}

// Runs argv with stdout and stderr into logPath; returns the exit status,
// the wall seconds and the peak resident size in MB.
int runLogged(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& logPath,
              double& seconds, double& peakMB) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) usage("fork failed");
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    FILE* log = std::fopen(logPath.c_str(), "w");
    if (!log) _exit(127);
    dup2(fileno(log), 1);
    dup2(fileno(log), 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  peakMB = ru.ru_maxrss / 1024.0;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<unsigned> sizes = {50000, 200000, 1000000};
  fs::path work = "vantor_scale_work";
  std::string vantor = VANTOR_PATH, gen = GEN_DESIGN_PATH;
  std::vector<std::string> extra;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage("missing value after " + a);
      return argv[++i];
    };
    if (a == "-sizes") {
      sizes.clear();
      std::istringstream in(value());
      for (std::string s; std::getline(in, s, ',');) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(s.c_str(), &end, 10);
        if (s.empty() || *end || n < 2) usage("bad size " + s);
        sizes.push_back(static_cast<unsigned>(n));
      }
    } else if (a == "-work") {
      work = value();
    } else if (a == "-vantor") {
      vantor = value();
    } else if (a == "-gen") {
      gen = value();
    } else if (a == "--") {
      extra.assign(argv + i + 1, argv + argc);
      break;
    } else {
      usage("unknown option " + a);
    }
  }
  fs::create_directories(work);
  vantor = fs::absolute(vantor).string();
  gen = fs::absolute(gen).string();
  int worst = 0;
  for (unsigned n : sizes) {
    const std::string base = "gen" + std::to_string(n);
    const fs::path dir = fs::absolute(work / base);
    fs::create_directories(dir);
    double s = 0, m = 0;
    if (!fs::exists(dir / (base + ".aux"))) {
      const int rc = runLogged({gen, base, "-cells", std::to_string(n), "-seed", "1"}, dir,
                               dir / "gen.log", s, m);
      if (rc != 0)
        usage("gen_design failed for " + std::to_string(n) + " cells, see " +
              (dir / "gen.log").string());
    }
    std::vector<std::string> args = {vantor, "-f", base + ".aux", "-seed", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    const int rc = runLogged(args, dir, dir / "vantor.log", s, m);
    std::string hpwl = "failed";
    std::ifstream log(dir / "vantor.log");
    for (std::string line; std::getline(log, line);)
      if (line.rfind("  Final Pin-to-pin HPWL            : ", 0) == 0) {
        std::istringstream in(line.substr(line.find(':') + 1));
        in >> hpwl;
      }
    if (rc != 0) {
      hpwl = "failed";
      worst = 1;
    }
    std::cout << "cells " << n << " seconds " << s << " peak_rss_mb " << m << " hpwl " << hpwl
              << std::endl;
  }
  return worst;
}
