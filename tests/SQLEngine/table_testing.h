// The parts the tests of the engine's tables, indexes, comparators and
// temporary tables share: the process's memory configuration and typed-data
// singletons (swap_testing.h), columns of any type, a value holder over raw
// bytes, and the message key a call raises.
#pragma once

#include "ExceptionTesting.h"
#include "row_block_testing.h"
#include "swap_testing.h"

#include "DSI/IColumn.h"
#include "SQLEngine/IIndexMetadata.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace FerrowTest {

using RowBlockTesting::BytesData;
using RowBlockTesting::BytesOf;
using RowBlockTesting::ColumnMaker;

// The keys of the engine's two internal errors.
inline const std::string INVALID_ARGUMENT = "InvalidArgument";
inline const std::string INVALID_OPERATION = "InvalidOperation";

// An index over key columns that answers the seek questions as it is told.
class TestUseableIndex : public Tavro::SQLEngine::IUseableIndexMetadata
{
public:
    TestUseableIndex(std::vector<Tavro::DSI::IColumn*> in_columns, bool in_canSeekOnPrefix, int32_t in_conditions)
        : m_columns(std::move(in_columns)), m_canSeekOnPrefix(in_canSeekOnPrefix), m_conditions(in_conditions)
    {
    }

    const std::vector<Tavro::DSI::IColumn*>& GetIndexColumns() const override { return m_columns; }
    bool CanSeekOnKeyPrefix() const override { return m_canSeekOnPrefix; }
    bool SupportsColumnCondition(Tavro::SQLEngine::DSIExtColumnConditionType in_type, uint16_t in_column) const override
    {
        m_asked.push_back(in_column);
        return 0 != (m_conditions & in_type);
    }

    // The key positions the conditions were asked for.
    mutable std::vector<uint16_t> m_asked;

private:
    std::vector<Tavro::DSI::IColumn*> m_columns;
    bool m_canSeekOnPrefix;
    int32_t m_conditions;
};

} // namespace FerrowTest
