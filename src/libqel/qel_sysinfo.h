// Facts about the machine and the running application. Copies are released
// with delete[]; the constant "unknown" results must not be released.
#pragma once

#include <QString>
#include <cstdint>

#include "libqel/qel_api.h"

// ctime's text (libc's static buffer).
QEL_API const char* qelGetCurrentTime();
QEL_API char* qelGetUserName();
QEL_API char* qelGetHostName();
QEL_API int32_t qelGetNumProcessors();
// Physical memory in MiB.
QEL_API int64_t qelGetAvailableMemory();
// The product name (at most 254 characters) and a line end.
QEL_API char* qelGetOSVersion();
// Need a Qt application object.
QEL_API QString qelGetAppDir();
QEL_API QString qelFindAppExecutable(const QString& name);
