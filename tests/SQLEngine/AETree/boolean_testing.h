// Fixtures of the condition tests: an engine whose coercion handler answers
// the predicates' questions when told to and whose conversion table refuses
// the pairs it is told to, value lists of typed columns and literals, and a
// subquery over a relation of typed columns.
#pragma once

#include "engine_testing.h"
#include "result_metadata_testing.h"

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"

#include <functional>
#include <initializer_list>
#include <ostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace AETreeTesting {

// Declines as the engine's own handler does until told to answer the
// predicates' type questions with a type, or to label the column metadata
// they merge; records the predicate questions asked, and what the LIKE hook
// was given as the escape's column metadata.
class PredicateCoercionHandler : public DSIExtCoercionHandler
{
public:
    // 0 declines again.
    void AnswerType(int16_t in_sqlType) { m_sqlType = in_sqlType; }
    // An empty label turns the labelling off again, because Label() writes only a non-empty one.
    void LabelColumns(const std::string& in_label) { m_label = in_label; }

    // The names stand in the order the hooks ran and are not cleared between predicates, so a test
    // that makes two sees the questions of both.
    const std::vector<std::string>& GetCalls() const { return m_calls; }
    // Holds the sizes given to the latest CoerceInType() call only, and is empty until there has
    // been one.
    const std::vector<uint32_t>& GetInSizes() const { return m_inSizes; }
    const std::string& GetEscapeLabel() const { return m_escapeLabel; }

    // The operands are ignored: the answer depends only on what AnswerType() was last given, so a
    // test can force a type that the operands would not lead to.
    TypeResult CoerceComparisonType(Tavro::Support::SqlTypeMetadata*, Tavro::Support::SqlTypeMetadata*, uint32_t,
                                    uint32_t) override
    {
        return Answer("Comparison");
    }
    TypeResult CoerceInType(Tavro::Support::SqlTypeMetadata*, const std::vector<Tavro::Support::SqlTypeMetadata*>&,
                            uint32_t, const std::vector<uint32_t>& in_listSizes) override
    {
        // Replaces the sizes of an earlier call, unlike m_calls, which grows.
        m_inSizes = in_listSizes;
        return Answer("In");
    }
    TypeResult CoerceLikeType(Tavro::Support::SqlTypeMetadata*, Tavro::Support::SqlTypeMetadata*, uint32_t,
                              uint32_t) override
    {
        return Answer("Like");
    }
    void CoerceOtherColumnMetadata(const ColumnMetadata&, const ColumnMetadata&, ColumnMetadata* io_result) override
    {
        Label("OtherColumnMetadata", io_result);
    }
    void CoerceLikeColumnMetadata(const ColumnMetadata&, const ColumnMetadata&, const ColumnMetadata& in_escape,
                                  ColumnMetadata* io_result) override
    {
        // Taken whether or not a label is set, so a test can check the escape while the handler
        // leaves the result alone.
        m_escapeLabel = in_escape.m_label.GetAsUTF8();
        Label("LikeColumnMetadata", io_result);
    }

private:
    // The one place where the three type hooks meet. The question is recorded before the choice to
    // decline, so GetCalls() shows that the hook was reached even when it gave no type.
    TypeResult Answer(const char* in_call)
    {
        m_calls.push_back(in_call);
        return (0 == m_sqlType) ? TypeResult() : MakeType(m_sqlType);
    }
    // With no label set, io_result stays as the caller passed it, but the call is still recorded.
    void Label(const char* in_call, ColumnMetadata* io_result)
    {
        m_calls.push_back(in_call);
        if (!m_label.empty())
        {
            io_result->m_label = tavro_wstring(m_label);
        }
    }

    // Since 0 is the mark for declining, the handler cannot be made to answer with type code 0.
    int16_t m_sqlType = 0;
    std::string m_label;
    std::vector<std::string> m_calls;
    std::vector<uint32_t> m_inSizes;
    std::string m_escapeLabel;
};

// The engine's conversion table, less the pairs a test refuses.
class RefusingConversions : public DSIExtSupportedConversions
{
public:
    // The refusal has a direction: refusing INTEGER to DOUBLE leaves DOUBLE to INTEGER to the base
    // table. Refusing a pair twice changes nothing, as the pairs are kept in a set.
    void Refuse(int16_t in_sourceType, int16_t in_targetType) { m_refused.insert({in_sourceType, in_targetType}); }
    bool IsSupportedConversion(int16_t in_sourceType, int16_t in_targetType) override
    {
        // The base table is still asked for pairs that were not refused, so this class can only
        // narrow what is supported and cannot add a conversion.
        return (0 == m_refused.count({in_sourceType, in_targetType})) &&
               DSIExtSupportedConversions::IsSupportedConversion(in_sourceType, in_targetType);
    }

private:
    std::set<std::pair<int16_t, int16_t>> m_refused;
};

// Handler() and Conversions() in PredicateTest cast to the two classes installed here, so a change
// of class in either place must be made in both.
class PredicateBehaviour : public DSIExtCustomBehaviorProvider
{
public:
    void InitializeCoercionHandler() override { m_coercionHandler.Attach(new PredicateCoercionHandler()); }
    void InitializeSupportedConversions() override { m_supportedConversions.Attach(new RefusingConversions()); }
};

// Differs from the memory engine only in the behaviour provider it creates.
class PredicateEngine : public FerrowTest::MemoryDataEngine
{
public:
    using MemoryDataEngine::MemoryDataEngine;
    AutoPtr<DSIExtCustomBehaviorProvider> CreateCustomBehaviorProvider() override
    {
        // A new provider is made on each call, so the recorded calls and refused pairs of one test
        // do not reach the engine of another.
        return AutoPtr<DSIExtCustomBehaviorProvider>(new PredicateBehaviour());
    }
};

// A subquery node over the query it is given (its only child), answering
// the query's columns.
class SubQueryOver : public AEUnaryExprT<AERelationalExpr, AERelationalExpr>
{
public:
    // Takes over the query; the column methods below reach it again through GetOperand() and rely
    // on it being there.
    explicit SubQueryOver(AutoPtr<AERelationalExpr> in_query)
        : AEUnaryExprT<AERelationalExpr, AERelationalExpr>(std::move(in_query))
    {
    }
    // Clone() depends on this constructor; it adds nothing to what the base class does when
    // copied, since this class has no fields of its own.
    SubQueryOver(const SubQueryOver&) = default;

    uint16_t GetColumnCount() const override { return GetOperand()->GetColumnCount(); }
    Tavro::DSI::IColumn* GetColumn(uint16_t in_index) const override { return GetOperand()->GetColumn(in_index); }
    // Passed on as the column methods are, so the column numbers mean the same here as in the
    // query below.
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override { GetOperand()->SetDataNeeded(in_column, in_isNeeded); }
    // Visitors get the generic visit, as they have no method for this test class.
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new SubQueryOver(*this)); }
    // Code that looks at the node type sees an ordinary subquery, which is what lets this class
    // stand in for one as a predicate's operand.
    AENodeType GetNodeType() const override { return AE_NT_RX_SUBQUERY; }
    tavro_wstring GetLogString() const override { return tavro_wstring("SubQueryOver"); }
};

using Value = SharedPtr<AEValueExpr>;

inline Value Literal(PSLiteralType in_type, const char* in_text)
{
    return Value(new AELiteral(in_type, tavro_wstring(in_text), false, true));
}

// The elements of an initializer_list are const, so they are passed on as they are and the
// caller's own pointers stay usable after the call.
inline AutoPtr<AEValueList> List(std::initializer_list<Value> in_values)
{
    AutoPtr<AEValueList> list(new AEValueList());
    for (const Value& value : in_values)
    {
        list->AddNode(value);
    }
    return list;
}

// A subquery over a relation of the given columns.
inline AutoPtr<AERelationalExpr> SubQuery(const std::vector<ColumnSpec>& in_columns)
{
    // Two nodes are built: the relation that owns the columns, and the subquery node above it that
    // forwards to them.
    return AutoPtr<AERelationalExpr>(new SubQueryOver(AutoPtr<AERelationalExpr>(new ColumnsRelation(in_columns))));
}

// What a predicate was made with: its compared type and column attributes,
// or the key of the error that refused it.
struct Outcome
{
    // These defaults are also what a refused predicate reports, so they must stay the same for
    // Refused() and for the catch branch of OutcomeOf().
    int16_t m_sqlType = 0;
    int16_t m_precision = 0;
    int16_t m_scale = 0;
    uint64_t m_length = 0;
    Tavro::DSI::DSINullable m_nullable = Tavro::DSI::DSI_NO_NULLS;
    std::string m_label;
    std::string m_error;

    // The error takes part in the comparison, so a predicate that was made does not equal one
    // expected to be refused with a key, even if its other fields hold the defaults.
    bool operator==(const Outcome& in_other) const
    {
        return (m_sqlType == in_other.m_sqlType) && (m_precision == in_other.m_precision) &&
               (m_scale == in_other.m_scale) && (m_length == in_other.m_length) &&
               (m_nullable == in_other.m_nullable) && (m_label == in_other.m_label) && (m_error == in_other.m_error);
    }
};

// Lets a failed EXPECT_EQ print both outcomes in readable form; it has to stay in the namespace of
// Outcome for GoogleTest to find it.
inline std::ostream& operator<<(std::ostream& io_stream, const Outcome& in_outcome)
{
    return io_stream << in_outcome.m_sqlType << " (" << in_outcome.m_precision << "," << in_outcome.m_scale << ") len "
                     << in_outcome.m_length << " nullable " << in_outcome.m_nullable << " label '" << in_outcome.m_label
                     << "' error '" << in_outcome.m_error << "'";
}

inline Outcome Refused(const std::string& in_key)
{
    Outcome outcome;
    outcome.m_error = in_key;
    return outcome;
}

// Takes a function and not a finished node, because a refusal is thrown while the node is being
// made and has to happen inside the try block. Exceptions of other types pass through and fail the
// test.
inline Outcome OutcomeOf(const std::function<AutoPtr<AEBooleanExpr>()>& in_make)
{
    try
    {
        // The node lives only inside this block, so everything a test compares is copied into the
        // outcome before it goes.
        AutoPtr<AEBooleanExpr> node = in_make();
        Outcome outcome;
        outcome.m_sqlType = node->GetMetadata()->GetSqlType();
        outcome.m_precision = node->GetMetadata()->GetPrecision();
        outcome.m_scale = node->GetMetadata()->GetScale();
        outcome.m_length = node->GetMetadata()->GetLengthOrIntervalPrecision();
        outcome.m_nullable = node->GetColumnMetadata()->m_nullable;
        outcome.m_label = node->GetColumnMetadata()->m_label.GetAsUTF8();
        return outcome;
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        return Refused(e.GetMessageKeyOrText().GetAsUTF8());
    }
}

// The error stays empty, so a match also means that the predicate was made. Tests that leave out
// the last two arguments expect a column without nulls and without a label.
inline Outcome Expect(int16_t in_sqlType, int16_t in_precision, int16_t in_scale, uint64_t in_length,
                      Tavro::DSI::DSINullable in_nullable = Tavro::DSI::DSI_NO_NULLS, const std::string& in_label = "")
{
    Outcome outcome;
    outcome.m_sqlType = in_sqlType;
    outcome.m_precision = in_precision;
    outcome.m_scale = in_scale;
    outcome.m_length = in_length;
    outcome.m_nullable = in_nullable;
    outcome.m_label = in_label;
    return outcome;
}

// A column of a type with its nullability, labelled with its name.
inline Value Column(const std::string& in_name, int16_t in_sqlType, int16_t in_precision = -1, int16_t in_scale = -1,
                    int64_t in_length = -1, Tavro::DSI::DSINullable in_nullable = Tavro::DSI::DSI_NO_NULLS)
{
    Value column = AETreeTesting::Typed(in_name, in_sqlType, in_precision, in_scale, in_length);
    // Only the column metadata is changed after Typed() has built the node; the SQL type,
    // precision, scale and length stay as Typed() set them.
    column->GetColumnMetadata()->m_nullable = in_nullable;
    column->GetColumnMetadata()->m_label = tavro_wstring(in_name);
    return column;
}

// The statement's context over the predicate engine.
class PredicateTest : public FerrowTest::EngineTest
{
protected:
    // The context must be created before it is fetched, and both must be done before Handler(),
    // Conversions() or Compare() is used.
    void SetUp() override
    {
        m_engine = std::make_unique<PredicateEngine>(&m_statement, m_catalog);
        m_engine->CreateContext();
        m_context = m_engine->GetContext();
    }

    // The cast is unchecked and holds only because PredicateBehaviour installs this class. Set the
    // answer or the label before making the predicate that should see it.
    PredicateCoercionHandler& Handler()
    {
        return *static_cast<PredicateCoercionHandler*>(m_context->GetCustomBehaviorProvider()->GetCoercionHandler());
    }
    RefusingConversions& Conversions()
    {
        return *static_cast<RefusingConversions*>(m_context->GetCustomBehaviorProvider()->GetSupportedConversions());
    }

    // Each side becomes a list of one value, so this helper does not cover comparisons of whole
    // rows.
    AutoPtr<AEComparison> Compare(Value in_left, SEComparisonType in_operator, Value in_right)
    {
        return AutoPtr<AEComparison>(new AEComparison(m_context, in_operator, List({in_left}), List({in_right})));
    }

    std::unique_ptr<PredicateEngine> m_engine;
    // Points at the context obtained from m_engine and is not deleted here; it is null until
    // SetUp() has run.
    DSIExtDataEngineContext* m_context = nullptr;
};

} // namespace AETreeTesting
