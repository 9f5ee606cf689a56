// Export marker of the library's interface; everything else stays hidden.
#pragma once

#define QEL_API __attribute__((visibility("default")))
