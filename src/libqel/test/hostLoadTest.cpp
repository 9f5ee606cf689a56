// The library as a host sees it: loaded with dlopen, functions found by their
// exported (mangled) names. Built without linking the library.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

namespace {

class Library {
 public:
  Library() : _h(dlopen(QEL_SO_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (_h != nullptr) dlclose(_h);
  }
  void* handle() const { return _h; }
  template <class F>
  F get(const char* name) const {
    return reinterpret_cast<F>(dlsym(_h, name));
  }

 private:
  void* _h;
};

}  // namespace

TEST(QelHostLoad, ExportedFunctionsByName) {
  Library lib;
  ASSERT_NE(lib.handle(), nullptr) << dlerror();

  auto strcmpFn = lib.get<int (*)(const char*, const char*)>("_Z9qelStrcmpPKcS0_");
  ASSERT_NE(strcmpFn, nullptr);
  EXPECT_EQ(strcmpFn(nullptr, ""), 0);
  EXPECT_LT(strcmpFn(nullptr, "a"), 0);

  auto pow2 = lib.get<uint32_t (*)(uint32_t)>("_Z28qelNextPowerOfTwoGreaterThanj");
  ASSERT_NE(pow2, nullptr);
  EXPECT_EQ(pow2(7), 8u);

  auto hashSize = lib.get<uint32_t (*)(uint32_t)>("_Z15qelNextHashSizej");
  ASSERT_NE(hashSize, nullptr);
  EXPECT_EQ(hashSize(4), 11u);

  auto procs = lib.get<int32_t (*)()>("_Z19qelGetNumProcessorsv");
  ASSERT_NE(procs, nullptr);
  EXPECT_GE(procs(), 1);

  auto tri = lib.get<int (*)(int, int*, double(*)[2], int(*)[3])>("_Z11triangulateiPiPA2_dPA3_i");
  ASSERT_NE(tri, nullptr);
  int counts[1] = {4};
  double v[5][2] = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
  int t[2][3] = {};
  EXPECT_EQ(tri(1, counts, v, t), 0);
  EXPECT_NE(t[1][0], 0);

  // Failures cross the library boundary as thrown exception pointers, which
  // the host deletes; without the header it catches them as void*.
  auto strcpyFn = lib.get<char* (*)(char*, const char*)>("_Z9qelStrcpyPcPKc");
  auto what = lib.get<const char* (*)(const void*)>("_ZNK12qelException4whatEv");
  auto destroy = lib.get<void (*)(void*)>("_ZN12qelExceptionD1Ev");
  ASSERT_NE(strcpyFn, nullptr);
  ASSERT_NE(what, nullptr);
  ASSERT_NE(destroy, nullptr);
  bool caught = false;
  try {
    strcpyFn(nullptr, "x");
  } catch (void* e) {
    caught = true;
    EXPECT_STREQ(what(e), "NULL Pointer: dst\n [file qel_strings line 97]\n");
    destroy(e);
    ::operator delete(e);
  }
  EXPECT_TRUE(caught);

  // The object allocator's lists and the free-list class are exported.
  EXPECT_NE(lib.get<void*>("_Z20qelOAThreadFreeListsv"), nullptr);
  EXPECT_NE(lib.get<void*>("_ZTI14qelObjectAlloc"), nullptr);
  EXPECT_NE(lib.get<void*>("_ZN12qelPageAlloc10InitializeEv"), nullptr);
}

TEST(QelHostLoad, InternalsStayHidden) {
  Library lib;
  ASSERT_NE(lib.handle(), nullptr) << dlerror();
  EXPECT_EQ(lib.get<void*>("_Z16qelListStatLinesRSt6vectorINSt7__cxx1112basic_stringIcSt11char_"
                           "traitsIcESaIcEEESaIS5_EEPKcPKPv"),
            nullptr);
}
