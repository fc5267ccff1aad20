// Value nodes over columns held in memory, reading the row a shared cursor
// names, and a constant leaf standing for a parameter: the operands of the
// comparison benchmarks and of the test that comparing rows allocates
// nothing.
#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETValueExpr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ETreeTesting {

// The shared node operations of the fixtures below.
class LeafValue : public Tavro::SQLEngine::ETValueExpr
{
public:
    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return Tavro::SQLEngine::ET_NT_VX_COLUMN_REF; }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { return nullptr; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("LeafValue"); }
    void Close() override {}
    bool IsOpen() override { return true; }
    void Open() override {}
};

// A fixed-size value of the cursor's row.
template <class T>
class ArrayColumnValue : public LeafValue
{
public:
    ArrayColumnValue(const std::vector<T>& in_values, const size_t& in_row) : m_values(in_values), m_row(in_row) {}

    bool RetrieveData(Tavro::SQLEngine::ETDataRequest& io_request) override
    {
        std::memcpy(io_request.GetSqlData()->GetBuffer(), &m_values[m_row], sizeof(T));
        return false;
    }

private:
    const std::vector<T>& m_values;
    const size_t& m_row;
};

// The same as ArrayColumnValue for a consumer that reads into one request:
// the request's buffer is found once (a fixed-size holder keeps it in
// place), then each row's value is copied, as the benchmarks' leaves do.
template <class T>
class InMemoryColumn : public LeafValue
{
public:
    InMemoryColumn(const std::vector<T>& in_values, const size_t& in_row) : m_values(in_values), m_row(in_row) {}

    bool RetrieveData(Tavro::SQLEngine::ETDataRequest& io_request) override
    {
        if (&io_request != m_request)
        {
            m_request = &io_request;
            m_buffer = io_request.GetSqlData()->GetBuffer();
        }
        std::memcpy(m_buffer, &m_values[m_row], sizeof(T));
        return false;
    }

private:
    const std::vector<T>& m_values;
    const size_t& m_row;
    const Tavro::SQLEngine::ETDataRequest* m_request = nullptr;
    void* m_buffer = nullptr;
};

// The same value at every retrieval, as a parameter delivers it.
template <class T>
class ConstantValue : public LeafValue
{
public:
    explicit ConstantValue(T in_value) : m_value(in_value) {}

    bool RetrieveData(Tavro::SQLEngine::ETDataRequest& io_request) override
    {
        std::memcpy(io_request.GetSqlData()->GetBuffer(), &m_value, sizeof(T));
        return false;
    }

private:
    T m_value;
};

// Character values of the cursor's row, or of a constant when no column is
// given, delivered as a column reference does.
class TextValue : public LeafValue
{
public:
    TextValue(const std::vector<std::string>& in_values, const size_t& in_row) : m_values(&in_values), m_row(&in_row) {}
    explicit TextValue(std::string in_constant) : m_constant(std::move(in_constant)) {}

    bool RetrieveData(Tavro::SQLEngine::ETDataRequest& io_request) override
    {
        const std::string& text = m_values ? (*m_values)[*m_row] : m_constant;
        return io_request.SatisfyWith(text.data(), static_cast<uint32_t>(text.size()));
    }

private:
    const std::vector<std::string>* m_values = nullptr;
    const size_t* m_row = nullptr;
    std::string m_constant;
};

} // namespace ETreeTesting
