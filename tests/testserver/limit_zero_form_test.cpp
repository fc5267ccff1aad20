// The LIMIT 0 form, read without a regular expression.
#include "LimitZeroForm.h"

#include <gtest/gtest.h>

namespace FerrowTestServer {
namespace {

// The query runs up to the parenthesis that stands before LIMIT_ZERO, and parentheses inside it
// need not balance: "(a) b)" yields "a) b".
TEST(LimitZeroForm, FindsTheQueryInsideTheFormOnly)
{
    struct Case
    {
        std::string statement;
        // nullopt means the statement is not the form; an empty string means the form with nothing
        // between its parentheses. The two compare unequal.
        std::optional<std::string> query;
    };
    // Lower-case keywords, tabs and newlines match too. A gap is required after the star and
    // before the 0, but not around the parentheses; one closing semicolon passes, two do not.
    const Case cases[] = {
        {"SELECT * FROM (SELECT 1 AS a) LIMIT_ZERO LIMIT 0", "SELECT 1 AS a"},
        {"  select\t*\nfrom(SELECT (1) FROM t)limit_zero  LIMIT\n0 ; \n", "SELECT (1) FROM t"},
        {"SELECT * FROM (a) b) LIMIT_ZERO LIMIT 0", "a) b"},
        {"SELECT * FROM () LIMIT_ZERO LIMIT 0", ""},
        {"SELECT * FROM (SELECT 1) LIMIT_ZERO LIMIT 1", std::nullopt},
        {"SELECT * FROM (SELECT 1) LIMIT_ZERO LIMIT 00", std::nullopt},
        {"SELECT * FROM (SELECT 1) XLIMIT_ZERO LIMIT 0", std::nullopt},
        {"SELECT * FROM (SELECT 1) LIMIT_ZERO LIMIT0", std::nullopt},
        {"SELECT *FROM (SELECT 1) LIMIT_ZERO LIMIT 0", std::nullopt},
        {"SELECT * FROM SELECT 1) LIMIT_ZERO LIMIT 0", std::nullopt},
        {"SELECT * FROM (LIMIT_ZERO LIMIT 0", std::nullopt},
        {"SELECT * FROM (SELECT 1) LIMIT_ZERO LIMIT 0;;", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
    {
        // A mismatch does not end the loop, so the streamed statement tells which cases failed.
        EXPECT_EQ(LimitZeroQuery(c.statement), c.query) << c.statement;
    }
}

} // namespace
} // namespace FerrowTestServer
