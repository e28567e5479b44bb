// SPDX-License-Identifier: GPL-2.0-or-later
// An empty built-in data set, used until the free data set is compiled into the program.
#include "host/files.h"

const BuiltinFile* builtinFiles(uint32_t* count) {
  *count = 0;
  return nullptr;
}
