// Small nodes for the algebraic tree's tests: leaves of each kind that record
// their destruction, and nodes of every template form over value operands.
#pragma once

#include "../Parser/parse_tree_testing.h"
#include "SQLEngine/AETree/AEBinaryExprT.h"
#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEQuinaryExprT.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AETernaryExprT.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanExpr.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace AETreeTesting {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

// The common operations of a test node over any template instance.
template <class Base>
class TestNode : public Base
{
public:
    template <class... Args>
    explicit TestNode(Args&&... in_args) : Base(std::forward<Args>(in_args)...)
    {
    }
    TestNode(const TestNode&) = default;

    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new TestNode(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_VX_ADD; }
    tavro_wstring GetLogString() const override { return tavro_wstring("TestNode"); }
};

// A value leaf with a name; equal to another leaf of the same name. Its
// destruction is appended to the log it is given.
class Leaf : public AETerminalExprT<AEValueExpr>
{
public:
    Leaf(std::string in_name, std::vector<std::string>* io_destroyed = nullptr)
        : m_name(std::move(in_name)), m_destroyed(io_destroyed)
    {
    }
    Leaf(const Leaf&) = default;
    ~Leaf() override
    {
        if (m_destroyed)
        {
            m_destroyed->push_back(m_name);
        }
    }

    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new Leaf(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_VX_LITERAL; }
    tavro_wstring GetLogString() const override { return tavro_wstring(m_name); }
    bool IsEqual(const AENode* in_another) const override
    {
        return AENode::IsEqual(in_another) && (m_name == static_cast<const Leaf*>(in_another)->m_name);
    }

    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    std::vector<std::string>* m_destroyed;
};

template <class Holder>
Holder MakeLeaf(const std::string& in_name, std::vector<std::string>* io_destroyed = nullptr)
{
    return Holder(new Leaf(in_name, io_destroyed));
}

// A leaf's kind base; a relation's answers that it has no columns.
template <class KindBase, bool = std::is_base_of<AEQueryOperation, KindBase>::value>
class LeafKindBase : public AETerminalExprT<KindBase>
{
};

template <class KindBase>
class LeafKindBase<KindBase, true> : public AETerminalExprT<KindBase>
{
public:
    uint16_t GetColumnCount() const override { return 0; }
    Tavro::DSI::IColumn* GetColumn(uint16_t) const override { return nullptr; }
};

// A relation's leaf delivers every column without being told.
template <class KindBase, bool = std::is_base_of<AERelationalExpr, KindBase>::value>
class RelationLeafKindBase : public LeafKindBase<KindBase>
{
};

template <class KindBase>
class RelationLeafKindBase<KindBase, true> : public LeafKindBase<KindBase>
{
public:
    void SetDataNeeded(uint16_t, bool) override {}
};

// A named relation's leaf has no names.
template <class KindBase, bool = std::is_base_of<AENamedRelationalExpr, KindBase>::value>
class NamedLeafKindBase : public RelationLeafKindBase<KindBase>
{
};

template <class KindBase>
class NamedLeafKindBase<KindBase, true> : public RelationLeafKindBase<KindBase>
{
public:
    void GetTableName(tavro_wstring& out_name) const override { out_name = tavro_wstring(""); }
    void GetCatalogName(tavro_wstring& out_name) const override { out_name = tavro_wstring(""); }
    void GetSchemaName(tavro_wstring& out_name) const override { out_name = tavro_wstring(""); }
    Tavro::DSI::IColumn* GetBaseColumn(uint16_t) const override { return nullptr; }
    // Through the alias columns, as every named relation answers.
    Tavro::DSI::IColumn* GetColumn(uint16_t in_index) const override
    {
        return AENamedRelationalExpr::GetColumn(in_index);
    }
};

// A leaf of a kind base without children.
template <class KindBase, AENodeType Type>
class KindLeaf : public NamedLeafKindBase<KindBase>
{
public:
    KindLeaf() = default;
    KindLeaf(const KindLeaf&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new KindLeaf(*this)); }
    AENodeType GetNodeType() const override { return Type; }
    tavro_wstring GetLogString() const override { return tavro_wstring("KindLeaf"); }
};

using BooleanLeaf = KindLeaf<AEBooleanExpr, AE_NT_BX_BOOLEANTRUE>;
using RelationalLeaf = KindLeaf<AERelationalExpr, AE_NT_RX_DUMMYTABLE>;

// A relation over value columns that it owns; a copy owns copies of them.
class TypedRelation : public AETerminalExprT<AERelationalExpr>
{
public:
    void SetDataNeeded(uint16_t, bool) override {}
    explicit TypedRelation(std::vector<SharedPtr<AEValueExpr>> in_columns) : m_columns(std::move(in_columns)) {}
    TypedRelation(const TypedRelation& in_other) : AETerminalExprT<AERelationalExpr>(in_other)
    {
        for (const SharedPtr<AEValueExpr>& column : in_other.m_columns)
        {
            m_columns.push_back(SharedPtr<AEValueExpr>(CloneNode(*column).Detach()));
        }
    }

    static AutoPtr<AERelationalExpr> Of(std::vector<SharedPtr<AEValueExpr>> in_columns)
    {
        return AutoPtr<AERelationalExpr>(new TypedRelation(std::move(in_columns)));
    }

    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new TypedRelation(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_RX_DUMMYTABLE; }
    tavro_wstring GetLogString() const override { return tavro_wstring("TypedRelation"); }
    uint16_t GetColumnCount() const override { return static_cast<uint16_t>(m_columns.size()); }
    Tavro::DSI::IColumn* GetColumn(uint16_t in_index) const override { return m_columns.at(in_index).Get(); }

private:
    std::vector<SharedPtr<AEValueExpr>> m_columns;
};

template <class Holder>
using Unary = TestNode<AEUnaryExprT<AEValueExpr, AEValueExpr, Holder>>;
template <class Holder>
using Binary = TestNode<AEBinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, Holder, Holder>>;
template <class Holder>
using Ternary = TestNode<AETernaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, AEValueExpr, Holder, Holder, Holder>>;
template <class Holder>
using Quinary = TestNode<AEQuinaryExprT<AEValueExpr, AEValueExpr, AEValueExpr, AEValueExpr, AEValueExpr,
                                        AEValueExpr, Holder, Holder, Holder, Holder, Holder>>;
// A list whose IsEqual is the default one (the node type only).
using TestList = TestNode<AENodeListT<AEValueExpr, AEValueExpr>>;

// A new type of the factory's defaults, with the precision, scale and length
// given where not negative.
inline AutoPtr<Tavro::Support::SqlTypeMetadata> MakeType(int16_t in_sqlType, int16_t in_precision = -1,
                                                         int16_t in_scale = -1, int64_t in_length = -1,
                                                         bool in_isUnsigned = false)
{
    AutoPtr<Tavro::Support::SqlTypeMetadata> type =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned);
    if (in_precision >= 0)
    {
        type->SetPrecision(in_precision);
    }
    if (in_scale >= 0)
    {
        type->SetScale(in_scale);
    }
    if (in_length >= 0)
    {
        type->SetLengthOrIntervalPrecision(static_cast<uint64_t>(in_length));
    }
    return type;
}

// A column-like value leaf of a type set by the test (a leaf that is not a
// literal, so arithmetic never retypes it), equal to another of the same name.
class TypedLeaf : public AETerminalExprT<AEValueExpr>
{
public:
    explicit TypedLeaf(std::string in_name) : m_name(std::move(in_name)) {}
    TypedLeaf(const TypedLeaf&) = default;

    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new TypedLeaf(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_VX_COLUMN; }
    tavro_wstring GetLogString() const override { return tavro_wstring(m_name); }
    bool IsEqual(const AENode* in_another) const override
    {
        return AENode::IsEqual(in_another) && (m_name == static_cast<const TypedLeaf*>(in_another)->m_name);
    }

    // Gives the leaf a new type of the factory's defaults, the precision and
    // scale (exact numerics) or length given where not negative, and its
    // column size.
    TypedLeaf& Typed(int16_t in_sqlType, int16_t in_precision = -1, int16_t in_scale = -1, int64_t in_length = -1,
                     bool in_isUnsigned = false)
    {
        if (in_length >= 0)
        {
            GetColumnMetadata()->m_charOrBinaryLength = static_cast<uint32_t>(in_length);
        }
        SetMetadata(MakeType(in_sqlType, in_precision, in_scale, in_length, in_isUnsigned));
        return *this;
    }

private:
    std::string m_name;
};

// A value that holds a dynamic parameter, typed INTEGER.
class MarkerLeaf : public TypedLeaf
{
public:
    MarkerLeaf() : TypedLeaf("?")
    {
        SetHasDynamicParameter(true);
        Typed(4);
    }
    MarkerLeaf(const MarkerLeaf&) = default;
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new MarkerLeaf(*this)); }
};

// A shared typed leaf.
inline SharedPtr<AEValueExpr> Typed(const std::string& in_name, int16_t in_sqlType, int16_t in_precision = -1,
                                    int16_t in_scale = -1, int64_t in_length = -1, bool in_isUnsigned = false)
{
    TypedLeaf* leaf = new TypedLeaf(in_name);
    SharedPtr<AEValueExpr> shared(leaf);
    leaf->Typed(in_sqlType, in_precision, in_scale, in_length, in_isUnsigned);
    return shared;
}

// The key and the parameters of the engine error an action raises.
template <class Action>
inline std::vector<std::string> RaisedSqlError(Action in_action, Tavro::Support::DiagState* out_state = nullptr)
{
    try
    {
        in_action();
    }
    catch (const SESqlErrorException& e)
    {
        if (out_state)
        {
            *out_state = e.GetStateKey();
        }
        std::vector<std::string> raised = {e.GetMessageKeyOrText().GetAsUTF8()};
        for (const tavro_wstring& parameter : e.GetMessageParams())
        {
            raised.push_back(parameter.GetAsUTF8());
        }
        return raised;
    }
    ADD_FAILURE() << "no engine error";
    return {};
}

// The display name of an SQL type, as errors name it.
inline std::string TypeName(int16_t in_sqlType)
{
    return Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataTypeUtilities>::GetInstance()
        ->GetStringForSqlType(in_sqlType)
        .GetAsUTF8();
}

using ParseTreeTesting::RaisedParameters;

} // namespace AETreeTesting
