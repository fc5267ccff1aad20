// Small nodes for the execution-tree tests: a condition of fixed value that
// counts its evaluations and records its opening and destruction, and
// shorthands for the fixtures.
#pragma once

#include "ExceptionTesting.h"
#include "FakeRelation.h"
#include "ProbeValue.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// Readable results in the tests' messages.
inline void PrintTo(ETBoolean in_value, std::ostream* out_stream)
{
    static const char* const NAMES[] = {"ET_TRUE", "ET_FALSE", "ET_UNKNOWN"};
    *out_stream << (in_value <= ET_UNKNOWN ? NAMES[in_value] : "invalid");
}

} // namespace SQLEngine
} // namespace Tavro

namespace ETreeTesting {

using Tavro::SQLEngine::ETBoolean;

class FixedCondition : public Tavro::SQLEngine::ETBooleanExpr
{
public:
    FixedCondition(ETBoolean in_value, std::string in_name = "FixedCondition",
                   std::vector<std::string>* io_log = nullptr)
        : m_value(in_value), m_name(std::move(in_name)), m_log(io_log)
    {
    }
    ~FixedCondition() override { Note("destroyed"); }

    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return Tavro::SQLEngine::ET_NT_BX_COMPARISON; }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { return nullptr; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring(m_name); }
    void Close() override
    {
        m_isOpen = false;
        Note("Close");
    }
    bool IsOpen() override
    {
        ++m_isOpenCalls;
        return m_isOpen;
    }
    void Reset() override { Note("Reset"); }
    void Open() override
    {
        m_isOpen = true;
        Note("Open");
    }
    ETBoolean Evaluate() override
    {
        ++m_evaluations;
        return m_value;
    }

    ETBoolean m_value;
    size_t m_evaluations = 0;
    size_t m_isOpenCalls = 0;

private:
    void Note(const std::string& in_what)
    {
        if (m_log)
        {
            m_log->push_back(m_name + " " + in_what);
        }
    }

    std::string m_name;
    std::vector<std::string>* m_log;
    bool m_isOpen = false;
};

// A metadata of the ODBC SQL type from the process-wide factory.
inline Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> MetadataOf(int16_t in_sqlType,
                                                                           bool in_isUnsigned = false)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned);
}

inline Tavro::Support::AutoPtr<Tavro::SQLEngine::ETBooleanExpr> Owned(Tavro::SQLEngine::ETBooleanExpr* in_condition)
{
    return Tavro::Support::AutoPtr<Tavro::SQLEngine::ETBooleanExpr>(in_condition);
}

inline Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr> Shared(Tavro::SQLEngine::ETValueExpr* in_value)
{
    return Tavro::Support::SharedPtr<Tavro::SQLEngine::ETValueExpr>(in_value);
}

} // namespace ETreeTesting

namespace ETreeTesting {

// Whether the call raises the engine's internal error of that key with the
// operation's name (when one is given), then a source file and a line.
template <class Call>
::testing::AssertionResult RaisesInternal(const std::string& in_key, const std::string& in_operation,
                                          const std::string& in_file, Call in_call)
{
    const std::string text = FerrowTest::RaisedErrorText(in_call);
    const std::string pattern =
        "[0-9]+\\|" + in_key + (in_operation.empty() ? "" : "\\|" + in_operation) + "\\|" + in_file + "\\|[0-9]+";
    if (std::regex_match(text, std::regex(pattern)))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "raised \"" << text << "\", expected " << pattern;
}

} // namespace ETreeTesting
