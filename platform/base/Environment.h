#pragma once

#include "platform/base/String.h"

// The value of an environment variable; empty when it is not set. Safe from
// any thread: the program reads its environment but never changes it (no
// setenv or putenv), so the table getenv reads is never rewritten under it.
CString GetEnvironment(const char* name);
