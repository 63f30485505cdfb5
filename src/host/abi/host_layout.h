// Pins the layout of our host records to the host's Windows layout. On Windows every offset
// is checked for the target at hand (x86 or x64); elsewhere the records keep the same field
// order and only our own host and tests use them.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#define LUMENDRIFT_HOST_OFFSET(Record, field, x86, x64)                          \
  static_assert(offsetof(Record, field) == (sizeof(void*) == 8 ? (x64) : (x86)), \
                #Record "::" #field " is not where the host expects it")
#define LUMENDRIFT_HOST_SIZE(Record, x86, x64) \
  static_assert(sizeof(Record) == (sizeof(void*) == 8 ? (x64) : (x86)), "sizeof(" #Record ") differs from the host's")
#else
#define LUMENDRIFT_HOST_OFFSET(Record, field, x86, x64) static_assert(true)
#define LUMENDRIFT_HOST_SIZE(Record, x86, x64) static_assert(true)
#endif
