// Process abort with tracing on (HK7FZ=1, see abort.cmake): the line and the
// stack also go through the trace, which writes to stderr, ahead of the plain
// copies.
#include <gtest/gtest.h>

#include "Support/Tavro.h"
#include "Tools/trace.h"

TEST(TavroAbortTracedDeath, LineAndStackGoThroughTheTraceFirst)
{
    ASSERT_EQ(tavro_trace_mode.load(), 1);
    EXPECT_DEATH(Tavro::Support::tavro_abort("f", "x.cpp", 1, "%s", "why"),
                 "tavro_abort_impl:[0-9]+\ttavro_abort\\(\\) called from f\\(\\) at x\\.cpp:1 for reason: why Tavro\\.cpp\n"
                 "tavro_abort\\(\\) called from f\\(\\) at x\\.cpp:1 for reason: why\n"
                 "tavro_abort_impl:[0-9]+\tCurrent stack trace: Tavro\\.cpp\n\tat .* #[0-9A-F]{4}\n");
}
