#include "platform/base/Environment.h"

#include <cstdlib>

CString GetEnvironment(const char* name)
{
    // Only unsafe beside setenv or putenv, which the program never calls.
    const char* value = std::getenv(name); // NOLINT(concurrency-mt-unsafe)
    return value ? CString(value) : CString();
}
