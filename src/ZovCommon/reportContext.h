// Text a fatal report adds after its message while it is set: the input
// file and line of a reader whose check runs in shared code that does not
// know them. Empty when none.
#ifndef ZOVCOMMON_REPORTCONTEXT_H
#define ZOVCOMMON_REPORTCONTEXT_H

#include <string>

namespace zov_report {
std::string& inputContext();
}  // namespace zov_report

#endif
