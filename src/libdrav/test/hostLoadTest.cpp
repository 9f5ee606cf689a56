// The reader as a host sees it: loaded with dlopen, functions found by their
// plain names. Built without linking the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>

TEST(DravHostLoad, ReadsAFileThroughExportedNames) {
  void* h = dlopen(DRAV_SO_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  auto read = reinterpret_cast<int (*)(const char*)>(dlsym(h, "dravRead"));
  auto rect =
      reinterpret_cast<int (*)(int*, int*, int*, int*, int*)>(dlsym(h, "dravReadRectangle"));
  auto lib = reinterpret_cast<int (*)(char*)>(dlsym(h, "dravReadLibName"));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(rect, nullptr);
  ASSERT_NE(lib, nullptr);
  // The lexical layer is not part of the interface.
  EXPECT_EQ(dlsym(h, "_ZN7dravLex9get_tokenEv"), nullptr);

  std::ofstream("host.drav") << ";DRAV\n(h)\nLIB 'cells'\nRECT 1 2 3 4 5;\n";
  ASSERT_EQ(read("host.drav"), 18);
  char name[1024];
  EXPECT_EQ(lib(name), 1);
  EXPECT_STREQ(name, "cells");
  ASSERT_EQ(read("host.drav"), 1);
  int a, b, c, d, e;
  EXPECT_EQ(rect(&a, &b, &c, &d, &e), 1);
  EXPECT_EQ(e, 5);
  EXPECT_EQ(read("host.drav"), 0);
  dlclose(h);
}
