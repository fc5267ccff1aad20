// Counts the heap allocations a test program makes, for tests that show a
// path never touches the heap. The program links AllocationCounting.cpp,
// whose global operator new does the counting; a probe reads how many calls
// were made since it was opened.
#pragma once

#include <atomic>

namespace FerrowTest {

// Calls of the global operator new since the program started.
long AllocationCount();

class AllocationProbe
{
public:
    AllocationProbe() : m_start(AllocationCount()) {}
    long Count() const { return AllocationCount() - m_start; }

private:
    long m_start;
};

} // namespace FerrowTest
