/*
 * Checks the system queries of libqel against the machine the tests run on, so expected values
 * come from the system itself or are kept loose.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libqel/qel_sysinfo.h"

TEST(QelSysInfo, ProcessorCountIsNproc) {
  // The option --all counts the installed processors, not just those open to this process.
  std::FILE* p = popen("nproc --all", "r");
  ASSERT_NE(p, nullptr);
  int all = 0;
  ASSERT_EQ(std::fscanf(p, "%d", &all), 1);
  pclose(p);
  EXPECT_EQ(qelGetNumProcessors(), all);
}

TEST(QelSysInfo, NamesAndMemory) {
  char* user = qelGetUserName();
  ASSERT_NE(user, nullptr);
  EXPECT_GT(std::strlen(user), 0u);
  // The text "unknown" is not deleted; another name is taken as a new[] array that the caller
  // owns.
  if (std::strcmp(user, "unknown") != 0) delete[] user;
  char* host = qelGetHostName();
  ASSERT_NE(host, nullptr);
  if (std::strcmp(host, "unknown") != 0) delete[] host;
  EXPECT_GT(qelGetAvailableMemory(), 0);
  const std::string now = qelGetCurrentTime();
  EXPECT_EQ(now.back(), '\n');
  char* os = qelGetOSVersion();
  const std::string osText = os;
  delete[] os;
  EXPECT_FALSE(osText.empty());
  EXPECT_EQ(osText.back(), '\n');
  EXPECT_LE(osText.size(), 255u);
}

TEST(QelSysInfo, ApplicationDirectory) {
  int argc = 1;
  // QCoreApplication refers to argc and argv for its whole life, so they are declared before it
  // and destroyed after it.
  char name[] = "qel_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const QString dir = qelGetAppDir();
  EXPECT_FALSE(dir.isEmpty());
  // The running test binary is a file sure to exist in its own directory.
  const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  EXPECT_EQ(qelFindAppExecutable(self), dir + "/" + self);
  EXPECT_EQ(qelFindAppExecutable("no-such-companion"), QString());
  EXPECT_EQ(qelFindAppExecutable(""), QString());
}
