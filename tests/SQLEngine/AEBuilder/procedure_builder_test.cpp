// Procedure calls built from parsed calls: arguments as written, the implicit
// default markers of empty parentheses, the return-value marker, the
// procedure's name adjusted to the connection before it is opened, unknown
// procedures and faulty call nodes.
#include "statement_kind_testing.h"

#include "SQLEngine/AEBuilder/Relational/AEProcedureBuilder.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/Parser/PSNullParseNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StatementKindTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

class ProcedureBuilderTest : public StatementKindTest
{
protected:
    AutoPtr<AEProcedure> Call(const std::string& in_sql)
    {
        return AEProcedureBuilder(m_engine.get()).Build(Parse(in_sql, PS_NT_PROCEDURE_CALL));
    }

    // The markers registered with the context: index, and "d" for those
    // taking the procedure's default.
    std::vector<std::string> Registered() const
    {
        std::vector<std::string> markers;
        for (AEParameter* marker : m_engine->GetContext()->GetParameters())
        {
            markers.push_back(std::to_string(marker->GetIndex()) + (marker->UseDefaultValue() ? "d" : ""));
        }
        return markers;
    }

    // The arguments of the call: index and default flag of each marker, the
    // log line of anything else.
    static std::vector<std::string> Arguments(const AEProcedure& in_call)
    {
        std::vector<std::string> arguments;
        if (!in_call.HasArguments())
        {
            return arguments;
        }
        AEValueList& list = *in_call.GetArguments();
        for (size_t index = 0; index < list.GetChildCount(); ++index)
        {
            AEValueExpr* argument = list.GetChild(index);
            if (AE_NT_VX_PARAMETER == argument->GetNodeType())
            {
                const AEParameter& marker = *argument->GetAsParameter();
                arguments.push_back(std::to_string(marker.GetIndex()) + (marker.UseDefaultValue() ? "d" : ""));
            }
            else
            {
                arguments.push_back(argument->GetLogString().GetAsUTF8());
            }
        }
        return arguments;
    }

    static std::string Name(const AEProcedure& in_call)
    {
        tavro_wstring catalog;
        tavro_wstring schema;
        tavro_wstring name;
        in_call.GetProcedure()->GetCatalogName(catalog);
        in_call.GetProcedure()->GetSchemaName(schema);
        in_call.GetProcedure()->GetProcedureName(name);
        return catalog.GetAsUTF8() + "." + schema.GetAsUTF8() + "." + name.GetAsUTF8();
    }
};

} // namespace

TEST_F(ProcedureBuilderTest, ArgumentsAreBuiltAsWrittenInOrder)
{
    struct Case
    {
        std::string m_sql;
        bool m_hasReturnValue;
        std::vector<std::string> m_arguments;
    };
    const Case cases[] = {
        // Without parentheses nothing is added, not even for parameters.
        {"{call none}", false, {}},
        {"{? = call only_rv}", true, {"1"}},
        {"{call p2(?, 7)}", false, {"1", "AELiteral: 7; Unsigned Integer Literal"}},
        // The return-value marker comes first and sets the flag.
        {"{? = call rv(?, 5)}", true, {"1", "2", "AELiteral: 5; Unsigned Integer Literal"}},
        // An argument left out is the parser's static default marker.
        {"{call p2(1, )}", false, {"AELiteral: 1; Unsigned Integer Literal", "65535d"}},
    };
    for (const Case& c : cases)
    {
        Reengine();
        AutoPtr<AEProcedure> call = Call(c.m_sql);
        EXPECT_EQ(c.m_hasReturnValue, call->HasReturnValue()) << c.m_sql;
        EXPECT_EQ(c.m_arguments, Arguments(*call)) << c.m_sql;
    }
}

TEST_F(ProcedureBuilderTest, EmptyParenthesesGiveOneDefaultMarkerPerDeclaredParameter)
{
    struct Case
    {
        std::string m_sql;
        std::vector<std::string> m_arguments;
    };
    const Case cases[] = {
        {"{call p2()}", {"1d", "2d"}},
        // The declared return value keeps its place in the numbering.
        {"{call rv()}", {"2d", "3d"}},
        {"{? = call rv()}", {"1", "2d", "3d"}},
        // A marker the procedure declares no return value for stands beside
        // implicit markers numbered from 1: binding reads only the written
        // marker, the implicit ones are default parameters.
        {"{? = call p2()}", {"1", "1d", "2d"}},
        // Nothing to default: only a return value, or no parameters.
        {"{call only_rv()}", {}},
        {"{? = call only_rv()}", {"1"}},
        {"{call none()}", {}},
    };
    for (const Case& c : cases)
    {
        Reengine();
        AutoPtr<AEProcedure> call = Call(c.m_sql);
        EXPECT_EQ(c.m_arguments, Arguments(*call)) << c.m_sql;
        // Every marker, written or implicit, is registered in call order;
        // the implicit ones as default parameters.
        EXPECT_EQ(c.m_arguments, Registered()) << c.m_sql;
        size_t implicitCount = 0;
        for (const std::string& argument : c.m_arguments)
        {
            implicitCount += ('d' == argument.back()) ? 1 : 0;
        }
        EXPECT_EQ(implicitCount, m_engine->GetContext()->GetDefaultParameters().size()) << c.m_sql;
    }
}

TEST_F(ProcedureBuilderTest, TheCallIsCheckedByTheProcedureNode)
{
    // An implicit default for a parameter that has none, and a count that
    // does not match, are refused once the node is made.
    EXPECT_EQ("DefaultSpecForNonDefaultParam", Key([&] { Call("{call nodefault()}"); }));
    Reengine();
    EXPECT_EQ("InvalidNumberProcedureParameters", Key([&] { Call("{call p2(1)}"); }));
}

TEST_F(ProcedureBuilderTest, CatalogAndSchemaAreAdjustedBeforeTheProcedureIsOpened)
{
    // The current catalog completes a name given with a schema only.
    Names(true, true, L".", L"SPARK");
    AutoPtr<AEProcedure> call = Call("{call s.sp()}");
    EXPECT_EQ("SPARK.s.sp", Name(*call));
    EXPECT_EQ((std::vector<std::string>{"1d"}), Arguments(*call));

    // Names the connection does not support are refused before any open: p2
    // is made to fail when it is opened, and that failure is not met.
    m_catalog->m_openFailures[L"p2"] = Tavro::Support::DIAG_GENERAL_ERROR;
    Names(false, true, L".", L"");
    const auto catalog = Raised([&] { Call("{call c.s.p2()}"); });
    ASSERT_TRUE(catalog.has_value());
    EXPECT_EQ("CatalogNotSupported", catalog->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ(Tavro::Support::DIAG_OPTL_FEAT_NOT_IMPLD, catalog->GetStateKey());
    Names(true, false, L".", L"");
    EXPECT_EQ("SchemaNotSupported", Key([&] { Call("{call c.s.p2()}"); }));
    // Without schemas a two-part name is a catalog and a name: p2 is sought
    // in the catalog c, where there is none.
    m_catalog->m_openFailures.clear();
    const auto inCatalog = Raised([&] { Call("{call c.p2()}"); });
    ASSERT_TRUE(inCatalog.has_value());
    EXPECT_EQ("StoredProcedureNotFound", inCatalog->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ("p2", Parameters(*inCatalog));
}

TEST_F(ProcedureBuilderTest, AnUnknownProcedureIsNamedAsTheConnectionQualifiesIt)
{
    struct Case
    {
        bool m_catalogs;
        std::wstring m_separator;
        std::wstring m_current;
        std::string m_sql;
        std::string m_name;
    };
    const Case cases[] = {
        {true, L".", L"SPARK", "{call s.nope}", "SPARK.s.nope"},
        {true, L"/", L"", "{call c.s.nope()}", "c/s/nope"},
        // An empty catalog leaves the separator first.
        {false, L".", L"", "{call s.nope(1)}", ".s.nope"},
        // Without a schema the bare name, whatever the catalog.
        {true, L".", L"SPARK", "{call nope}", "nope"},
        {true, L".", L"", "{call c..nope}", "nope"},
    };
    for (const Case& c : cases)
    {
        Names(c.m_catalogs, true, c.m_separator, c.m_current);
        const auto raised = Raised([&] { Call(c.m_sql); });
        ASSERT_TRUE(raised.has_value()) << c.m_sql;
        EXPECT_EQ("StoredProcedureNotFound", raised->GetMessageKeyOrText().GetAsUTF8()) << c.m_sql;
        EXPECT_EQ(Tavro::Support::DIAG_GENERAL_ERROR, raised->GetStateKey()) << c.m_sql;
        EXPECT_EQ(c.m_name, Parameters(*raised)) << c.m_sql;
    }
}

TEST_F(ProcedureBuilderTest, ACallNodeOfAnotherShapeIsRefused)
{
    PSParseNode* call = Parse("{call p2(1, 2)}", PS_NT_PROCEDURE_CALL);
    AutoPtr<PSParseNode> absent(new PSNullParseNode());
    call->SetChild(1, absent.Get());
    const auto raised = Raised([&] { AEProcedureBuilder(m_engine.get()).Build(call); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("InvalidParseTree", raised->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ("AEBuilder/Relational/AEProcedureBuilder", Parameters(*raised).substr(0, 39));
    // Other kinds of parse node reach the visitor's default refusal.
    PSParseNode* literal = Parse("{call p2(1, 2)}", PS_NT_PARAMETER_LIST)->GetChild(0);
    EXPECT_EQ("InvalidParseTree", Key([&] { AEProcedureBuilder(m_engine.get()).Build(literal); }));
}

TEST_F(ProcedureBuilderTest, TheCallsOutlineShowsItsArguments)
{
    AutoPtr<AEProcedure> call = Call("{? = call rv()}");
    EXPECT_EQ(Lines({"AEProcedure: ", "    AEValueList", "        AEParameter", "        AEParameter",
                     "        AEParameter"}),
              Outline(call.Get()));
}
