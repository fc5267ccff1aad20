// The fixtures of the table and index definitions: a template of a new
// table that records what it is given (and can truncate a column), and the
// in-memory engine's context with a budget per statement.
#pragma once

#include "ddl_relation_testing.h"
#include "results_testing.h"

#include "DSI/ITableTemplate.h"

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace DDLTesting {

using namespace ResultsTesting;
using Tavro::Support::tavro_wstring;

// What a recording template was given, in order: "AppendRow",
// "W<column>@<offset>=<bytes>" ("W<column>=DEFAULT" for a default),
// "Finish" and "destroyed".
struct TemplateLog
{
    std::vector<std::string> m_calls;
};

// The bytes of a written piece: the holder's value from its buffer.
inline std::string PieceText(Tavro::Support::SqlData& in_data)
{
    if (in_data.IsNull())
    {
        return "NULL";
    }
    return std::string(static_cast<const char*>(in_data.GetBuffer()), in_data.GetLength());
}

class RecordingTemplate : public Tavro::DSI::ITableTemplate
{
public:
    explicit RecordingTemplate(TemplateLog& io_log) : m_log(io_log) {}
    ~RecordingTemplate() override { m_log.m_calls.push_back("destroyed"); }

    void AppendRow() override
    {
        m_log.m_calls.push_back("AppendRow");
        if (m_onAppendRow)
        {
            m_onAppendRow();
        }
    }
    bool WriteData(uint16_t in_column, Tavro::Support::SqlData* in_data, int64_t in_offset, bool in_isDefault) override
    {
        if (in_isDefault)
        {
            m_log.m_calls.push_back("W" + std::to_string(in_column) + "=DEFAULT");
            return false;
        }
        m_log.m_calls.push_back("W" + std::to_string(in_column) + "@" + std::to_string(in_offset) + "=" +
                                (m_isText[in_column] ? PieceText(*in_data) : std::to_string(IntegerOf(*in_data))));
        return in_column == m_truncatedColumn;
    }
    void Finish() override { m_log.m_calls.push_back("Finish"); }

    // Which columns are written as text (the others are INTEGER).
    std::vector<bool> m_isText = std::vector<bool>(8, true);
    // Writes of this column answer that they truncated.
    uint16_t m_truncatedColumn = UINT16_MAX;
    std::function<void()> m_onAppendRow;

private:
    static int32_t IntegerOf(Tavro::Support::SqlData& in_data)
    {
        int32_t value = 0;
        std::memcpy(&value, in_data.GetBuffer(), sizeof(value));
        return value;
    }

    TemplateLog& m_log;
};

// The engine's statement context with a separate budget per statement.
class DDLTest : public ResultsTest
{
protected:
    DSIExtDataEngineContext* EngineContext() { return Context().GetDataEngineContext(); }

    // A budget whose consumer needs 4 MiB.
    AutoPtr<ETMemoryManager> Budget()
    {
        m_consumers.emplace_back(4 * ETreeTesting::MIB);
        Tavro::Support::AutoVector<MemScopeManager> noChildren;
        return AutoPtr<ETMemoryManager>(new ETMemoryManager(
            Context(), AutoPtr<MemScopeManager>(new MemScopeManager({&m_consumers.back()}, noChildren)), m_memory));
    }

    // The bytes the budget's token holds; 0 when it holds none.
    uint64_t Reserved(const ETMemoryManager& in_budget)
    {
        Tavro::DSI::MemoryManager::MemoryUsage usage{};
        return m_memory.GetTokenUsage(in_budget.GetToken(), usage) ? usage.reservedMemory : 0;
    }

    // Templates of the recording kind for every BeginCreateTable, each set
    // up by in_setUp when given.
    void HandOutTemplates(std::function<void(RecordingTemplate&)> in_setUp = nullptr)
    {
        m_catalog->m_tableTemplates = [this, in_setUp](const TableSpecification&) {
            AutoPtr<RecordingTemplate> table(new RecordingTemplate(m_templateLog));
            if (in_setUp)
            {
                in_setUp(*table);
            }
            return AutoPtr<Tavro::DSI::ITableTemplate>(table.Detach());
        };
    }

    TemplateLog m_templateLog;
    std::atomic<bool> m_isCanceled{false};
};

// Sets the driver's long-data chunk size for the scope and restores it.
class ChunkSizeScope
{
public:
    explicit ChunkSizeScope(int32_t in_size) : m_saved(Tavro::DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize)
    {
        Tavro::DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize = in_size;
    }
    ~ChunkSizeScope() { Tavro::DSI::DSIDriverSingleton::m_maxRetrieveDataChunkSize = m_saved; }

    ChunkSizeScope(const ChunkSizeScope&) = delete;
    ChunkSizeScope& operator=(const ChunkSizeScope&) = delete;

private:
    int32_t m_saved;
};

} // namespace DDLTesting
