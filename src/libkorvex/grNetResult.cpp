/*
 * Defaulted special members; a copy duplicates the segments but shares the net pointer.
 */
#include "libkorvex/grNetResult.h"

grNetResult::grNetResult() = default;
grNetResult::grNetResult(const grNetResult& other) = default;
grNetResult& grNetResult::operator=(const grNetResult& other) = default;
grNetResult::~grNetResult() = default;
