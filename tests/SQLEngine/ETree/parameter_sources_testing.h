// Parameter sources a test or benchmark sets up, an algebraic row-count
// statement of a list of values that counts its copies, and a factory of no
// kind whose binding operations are the base's.
#pragma once

#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IParameterSource.h"
#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "DSI/IResults.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstring>
#include <vector>

namespace BindingTesting {

using Tavro::DSI::DSIParameterType;
using Tavro::SQLEngine::AENode;
using Tavro::SQLEngine::AERowCountStatement;
using Tavro::SQLEngine::AEValueExpr;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

// Each call makes a new metadata object that belongs to the caller, so two sources or markers of
// one type never share it.
inline AutoPtr<SqlTypeMetadata> TypeOf(int16_t in_sqlType)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
        ->CreateNewSqlTypeMetadata(in_sqlType);
}

// One bound parameter of one set: its number, kind and SQL type, its value
// (bytes, NULL, DEFAULT or pushed) and whether its binding changed.
class ScriptedSource : public Tavro::DSI::IParameterSource
{
public:
    // The number is taken unchecked, so a test can pass 0 or one past the last parameter to
    // provoke an error.
    ScriptedSource(uint16_t in_number, DSIParameterType in_kind, int16_t in_sqlType)
        : m_number(in_number), m_kind(in_kind), m_type(TypeOf(in_sqlType))
    {
    }

    // Stores the raw bytes of T, so the type of the argument decides the length: int32_t gives 4
    // bytes, int64_t gives 8. T must be trivially copyable. The SQL type is left as it was and
    // need not fit the value. NULL and DEFAULT are cleared, so a test that wants either sets it
    // afterwards; the pushed and binding-changed flags stay as they are.
    template <class T>
    ScriptedSource& Value(T in_value)
    {
        m_bytes.resize(sizeof(T));
        std::memcpy(m_bytes.data(), &in_value, sizeof(T));
        m_isNull = false;
        m_isDefault = false;
        return *this;
    }

    int32_t GetIntervalPrecision() override { return 0; }
    // Stays 0 whatever value is set; the size of the value comes from GetInputData.
    uint32_t GetLength() override { return 0; }
    tavro_wstring GetName() override { return tavro_wstring(); }
    int32_t GetNumPrecRadix() override { return 10; }
    DSIParameterType GetParameterType() override { return m_kind; }
    int16_t GetPrecision() override { return 0; }
    int16_t GetScale() override { return 0; }
    Tavro::Support::EncodingType GetEncoding() override { return Tavro::Support::ENC_INVALID; }
    // This, GetDataSourceType and GetMetadata all read m_type, so they cannot disagree about the
    // type.
    int16_t GetSqlType() override { return m_type->GetSqlType(); }
    Tavro::DSI::DSINullable IsNullable() override { return Tavro::DSI::DSI_NULLABLE; }
    bool IsUnsigned() override { return false; }
    uint16_t GetParameterNumber() override { return m_number; }
    bool IsCaseSensitive() override { return false; }
    bool IsUnnamed() override { return true; }
    // m_type keeps the ownership; the pointer is good only while the source lives.
    SqlTypeMetadata* GetMetadata() const override { return m_type.Get(); }

    // The setters ignore their arguments, so code under test cannot alter a source. A test changes
    // it through the public fields or Value().
    void SetCaseSensitive(bool) override {}
    void SetIntervalPrecision(int32_t) override {}
    void SetLength(uint32_t) override {}
    void SetName(const tavro_wstring&) override {}
    void SetParameterType(DSIParameterType) override {}
    void SetPrecision(int16_t) override {}
    void SetScale(int16_t) override {}
    void SetEncoding(Tavro::Support::EncodingType) override {}
    void SetNullable(Tavro::DSI::DSINullable) override {}
    void SetSQLType(int16_t) override {}
    void SetUnnamed(bool) override {}
    uint32_t GetOctetLength() override { return 0; }
    int16_t GetDataSourceType() const override { return m_type->GetSqlType(); }
    bool HasBindingChanged() override { return m_hasBindingChanged; }
    void SetUnsigned(bool) override {}
    Tavro::Support::SqlData* GetSqlDataForOutput() override { return m_output; }
    bool IsPushedValue() override { return m_isPushed; }
    bool IsNull() override { return m_isNull; }
    bool IsInputDefaultValue() override { return m_isDefault; }
    // Does not look at m_isNull or m_isDefault: bytes set earlier are still returned after either
    // flag is raised. The pointer reaches into m_bytes, so the source must outlive its use, and a
    // later Value() overwrites the bytes or may move them.
    const void* GetInputData(uint32_t& out_length) override
    {
        out_length = static_cast<uint32_t>(m_bytes.size());
        return m_bytes.data();
    }
    // With no SqlData to offer, the value can be had only as bytes, from GetInputData.
    Tavro::Support::SqlData* GetInputSqlData() override { return nullptr; }
    Tavro::Support::AttributeData* GetCustomField(int16_t) const override { return nullptr; }
    // The field is dropped: the AutoPtr passed by value destroys it on return, and GetCustomField
    // keeps answering null.
    void SetCustomField(int16_t, AutoPtr<Tavro::Support::AttributeData>) const override {}

    uint16_t m_number;
    DSIParameterType m_kind;
    AutoPtr<SqlTypeMetadata> m_type;
    std::vector<unsigned char> m_bytes;
    bool m_isNull = false;
    bool m_isDefault = false;
    bool m_isPushed = false;
    bool m_hasBindingChanged = false;
    // Not owned; null means that the source has nowhere to put an output value.
    Tavro::Support::SqlData* m_output = nullptr;
};

// A row-count statement of a list of values (parameters, mostly), which
// counts the copies made of it.
class ValuesStatement : public Tavro::SQLEngine::AENodeListT<AERowCountStatement, AEValueExpr>
{
public:
    // The counter belongs to the test. It must not be null, since Clone dereferences it unchecked,
    // and it must outlive every copy.
    explicit ValuesStatement(size_t* io_clones) : m_clones(io_clones) {}

    void AcceptVisitor(Tavro::SQLEngine::AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    // A deep copy: each child is cloned and its ownership passed to the new list. The copy gets
    // the same counter, so copies of copies count too: cloning the original twice and one of the
    // copies once leaves 3.
    AutoPtr<AENode> Clone() const override
    {
        ++*m_clones;
        AutoPtr<ValuesStatement> copy(new ValuesStatement(m_clones));
        for (size_t i = 0; i < GetChildCount(); ++i)
        {
            copy->AddNode(SharedPtr<AEValueExpr>(Tavro::SQLEngine::CloneNode<AEValueExpr>(*GetChild(i)).Detach()));
        }
        return AutoPtr<AENode>(copy.Detach());
    }
    // The statement presents itself as an INSERT, and GetExecutedSQLInfo says the same; the two
    // answers should be changed together.
    Tavro::SQLEngine::AENodeType GetNodeType() const override { return Tavro::SQLEngine::AE_NT_STMT_INSERT; }
    tavro_wstring GetLogString() const override { return tavro_wstring("ValuesStatement"); }
    const Tavro::DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override
    {
        return Tavro::DSI::ExecutedSQLInfo::INSERT;
    }

private:
    size_t* m_clones;
};

// A factory of no kind: the binding operations are the base's.
class BindingFactory : public Tavro::SQLEngine::ETResultFactory
{
public:
    using Tavro::SQLEngine::ETResultFactory::ETResultFactory;

    tavro_wstring GetETreeLog() override { return tavro_wstring(); }
    AutoPtr<Execution> Execute(uint64_t, bool, Tavro::SQLEngine::DSIExtExecutionContext&) override
    {
        // Execute and GetResults exist only to make the class concrete. They answer empty
        // pointers, so this factory serves for binding and not for running a statement.
        return AutoPtr<Execution>();
    }
    AutoPtr<Tavro::DSI::IResults> GetResults(AutoPtr<Execution>, Tavro::DSI::IParameterSetStatusSet&) override
    {
        return AutoPtr<Tavro::DSI::IResults>();
    }
};

} // namespace BindingTesting
