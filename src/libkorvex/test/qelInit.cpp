// The host starts libqel's page allocator before any database object exists.
#include <gtest/gtest.h>

#include "libqel/qel_alloc.h"

namespace {

class QelInit : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!qelPageAlloc::m_Initialized) qelPageAlloc::Initialize();
  }
};

const auto* const qelInit = ::testing::AddGlobalTestEnvironment(new QelInit);

}  // namespace
