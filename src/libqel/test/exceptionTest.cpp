/*
 * Checks the text that exceptions produce, with and without a message or file, its caching, and
 * both ways of throwing.
 */
#include <gtest/gtest.h>

#include <string>

#include "libqel/qel_exception.h"

namespace {

// Takes a plain function pointer, so only lambdas without captures fit. The caught object is owned
// here and deleted after its text is copied.
std::string caught(void (*f)()) {
  try {
    f();
  } catch (qelException* e) {
    std::string s = e->what();
    delete e;
    return s;
  }
  return "(nothing thrown)";
}

}  // namespace

TEST(QelException, WhatForms) {
  qelException* made = qelMakeExceptionToThrow("boom", nullptr, 7);
  EXPECT_STREQ(made->what(), "boom [file <unknown> line 7]\n");
  delete made;
  made = qelMakeExceptionToThrow("boom", "", 7);
  EXPECT_STREQ(made->what(), "boom [file <unknown> line 7]\n");
  delete made;

  // Built directly, a null file drops the suffix; qelMakeExceptionToThrow reports it as unknown
  // instead.
  qelException plain("boom", nullptr, 7);
  EXPECT_STREQ(plain.what(), "boom\n");
  qelException withFile("boom", "unit", 12);
  EXPECT_STREQ(withFile.what(), "boom [file unit line 12]\n");
  qelException noMsg(nullptr, "unit", 3);
  EXPECT_STREQ(noMsg.what(), " [file unit line 3]\n");
  qelException empty;
  EXPECT_STREQ(empty.what(), "\n");
}

TEST(QelException, WhatIsKeptUntilSetMsg) {
  qelException e("first", "unit", 1);
  const char* a = e.what();
  // Equal pointers show that the text is not rebuilt on each call.
  EXPECT_EQ(a, e.what());
  e.setMsg("second");
  EXPECT_STREQ(e.what(), "second [file unit line 1]\n");
  e.setMsg(nullptr);
  EXPECT_STREQ(e.what(), " [file unit line 1]\n");
}

TEST(QelException, ThrowForms) {
  EXPECT_EQ(caught([] { qelThrow("x", "f", 2); }), "x [file f line 2]\n");
  EXPECT_EQ(caught([] { qelThrow(new qelException("y", nullptr, 0)); }), "y\n");
}
