// The most memory the test program held through operator new at one time
// since the last reset. The program's global operator new and delete are
// replaced (HeapPeak.cpp) to count it, so a test can tell what an operation
// allocated without timing or guessing from the process's size.
#pragma once

#include <cstddef>

namespace calidor::test {

void ResetHeapPeak();
// Bytes above what was held at the last ResetHeapPeak.
size_t HeapPeak();

}  // namespace calidor::test
