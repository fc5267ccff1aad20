// The few statements the sample data understands, read by a small
// tokenizer: keywords in any case, any white space, statements separated by
// ';' outside quotes (each gives one result, in order).
#pragma once

#include "SampleData.h"
#include "TestResult.h"

#include <string>
#include <vector>

namespace FerrowTest {

struct SampleStatement
{
    enum Kind
    {
        SELECT_TABLE,      // SELECT * FROM <table>
        SELECT_LITERALS,   // SELECT <literal>[, <literal>]... (integer, 'text', {guid '...'}, NULL)
        INSERT_PARAMETERS, // INSERT INTO sink VALUES (?, ?)
        INSERT_LITERALS,   // INSERT INTO sink VALUES (<int>, '<text>')
        DELETE_SINK,       // DELETE FROM sink
        WAIT_FOR_CANCEL    // WAIT FOR CANCEL
    };

    Kind m_kind;
    // SELECT_TABLE: the table.
    const SampleTable* m_table = nullptr;
    // SELECT_LITERALS: the one-row result; INSERT_LITERALS: the row in its
    // only row.
    TestResultScript m_literals{};
};

// The statements of a text, in order. Anything else raises 42000 naming
// the text as an unsupported statement; so does a parameter marker outside
// a statement that stands alone, as the markers would not say which
// statement they belong to.
std::vector<SampleStatement> ParseSampleStatements(const std::string& in_utf8);

} // namespace FerrowTest
