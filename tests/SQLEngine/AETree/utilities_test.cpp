// The tree utilities over an engine's context and over small trees, and the
// builder's query scope: qualifiers and read-only sources, type decisions,
// searches, names and the translations of parse-tree codes.
#include "DSI/DSIBinaryCollation.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSNullParseNode.h"
#include "SQLEngine/Parser/PSParser.h"
#include "SQLEngine/Parser/PSRootParseNode.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "../Parser/parse_tree_testing.h"
#include "ae_tree_testing.h"
#include "engine_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace AETreeTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;
using Tavro::Support::AttributeData;

namespace {

// An empty optional gives an empty string, so comparing the result with an expected key simply
// fails when nothing was raised. Tests that go on to read the error's parameters dereference the
// optional themselves and need an ASSERT_TRUE before that.
std::string Key(const std::optional<Tavro::Support::ErrorException>& in_raised)
{
    return in_raised ? in_raised->GetMessageKeyOrText().GetAsUTF8() : std::string();
}

// Tests first set properties on the connection in m_setup and then call FreshContext; a property
// set afterwards calls for another FreshContext before its effect is tested.
class UtilitiesTest : public FerrowTest::EngineTest
{
protected:
    void SetText(Tavro::DSI::DSIConnPropertyKey in_key, const char* in_value)
    {
        m_setup.m_connection.SetProperty(in_key, AttributeData::MakeNewWStringAttributeData(tavro_wstring(in_value)));
    }

    void SetCases(uint16_t in_identifiers, uint16_t in_quoted)
    {
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_IDENTIFIER_CASE,
                                         AttributeData::MakeNewUInt16AttributeData(in_identifiers));
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE,
                                         AttributeData::MakeNewUInt16AttributeData(in_quoted));
    }

    // A new engine whose context reads the connection as it is now.
    DSIExtDataEngineContext& FreshContext()
    {
        // Replacing m_engine destroys the engine before it, so a context reference from an earlier
        // call must not be used after this one.
        m_engine = Engine();
        // GetContext is asked only after CreateContext, since a new engine starts without the
        // context the tests need.
        m_engine->CreateContext();
        return *m_engine->GetContext();
    }

    // The caller owns the result. Where a test writes Type(...).Get(), the temporary lives to the
    // end of that full expression, which is long enough for the call it is passed to.
    AutoPtr<Tavro::Support::SqlTypeMetadata> Type(int16_t in_sqlType, bool in_isUnsigned = false)
    {
        return m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned);
    }

    // Null until the first FreshContext. It is held by the fixture so that the context outlives
    // the helper that hands it out.
    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
};

// An empty string stands for a part that is not written. The quoting flags of the name keep their
// defaults, as only the spelling matters to the tests that use this.
AEQColumnName ColumnName(const char* in_catalog, const char* in_schema, const char* in_table, const char* in_column)
{
    AEQColumnName name;
    name.m_catalogName = tavro_wstring(in_catalog);
    name.m_schemaName = tavro_wstring(in_schema);
    name.m_tableName = tavro_wstring(in_table);
    name.m_columnName = tavro_wstring(in_column);
    return name;
}

} // namespace

TEST_F(UtilitiesTest, CatalogsAndSchemasAreCheckedAndCompleted)
{
    // The first three fields go into connection properties, the next three are the arguments of
    // the call, and the last is what must come out.
    struct Case
    {
        const char* m_catalogs;
        // Empty means that the source has no schemas; any other term here turns them on.
        const char* m_schemaTerm;
        const char* m_current;
        // Whether a missing catalog is completed from the current one. With catalogs on and
        // current catalog "main", schema "s" alone becomes "main|s" when set and stays "|s" when
        // not.
        bool m_fill;
        const char* m_catalog;
        const char* m_schema;
        const char* m_result; // "catalog|schema", or the raised key
    };
    // Completion goes one way only: "c" without a schema stays "c|", and an empty current catalog
    // leaves the catalog empty. An unsupported part raises only when it is written, so the first
    // row, with neither part, passes through unchanged.
    const Case cases[] = {
        {"N", "", "", true, "", "", "|"},
        {"N", "", "", true, "", "s", "SchemaNotSupported"},
        {"N", "", "", true, "c", "", "CatalogNotSupported"},
        {"N", "schema", "", true, "", "s", "|s"},
        // Without schemas a two-part name is a catalog and a table.
        {"Y", "", "main", true, "", "s", "s|"},
        {"Y", "", "main", true, "c", "s", "SchemaNotSupported"},
        {"Y", "schema", "main", true, "", "s", "main|s"},
        {"Y", "schema", "main", false, "", "s", "|s"},
        {"Y", "schema", "", true, "", "s", "|s"},
        {"Y", "schema", "main", true, "c", "", "c|"},
        // Catalogs are supported only for exactly "Y".
        {"y", "schema", "main", true, "c", "", "CatalogNotSupported"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_catalogs) + " '" + c.m_schemaTerm + "' " + c.m_catalog + "." + c.m_schema);
        SetText(Tavro::DSI::DSI_CONN_CATALOG_NAME, c.m_catalogs);
        SetText(Tavro::DSI::DSI_CONN_SCHEMA_TERM, c.m_schemaTerm);
        SetText(Tavro::DSI::DSI_CONN_CURRENT_CATALOG, c.m_current);
        DSIExtDataEngineContext& context = FreshContext();
        // Both names are changed in place, so each case needs its own copies. The lambda captures
        // them by reference, which makes the changes visible to the check below.
        tavro_wstring catalog(c.m_catalog);
        tavro_wstring schema(c.m_schema);
        const auto raised = Raised([&] { AEUtils::AdjustCatalogAndSchema(&context, catalog, schema, c.m_fill); });
        // Every expected name pair contains a bar and no expected key does, so a raise where names
        // were due, or names where a raise was due, cannot match by accident.
        EXPECT_EQ(c.m_result, raised ? Key(raised) : catalog.GetAsUTF8() + "|" + schema.GetAsUTF8());
    }
}

TEST_F(UtilitiesTest, ReadOnlySourcesRefuseChanges)
{
    struct Case
    {
        const char* m_readOnly;
        uint32_t m_accessMode;
        bool m_raises;
    };
    // Either property alone is enough to refuse: "Y" refuses in read-write mode, and read-only
    // mode refuses although the source says "N". Lower-case "y" does not count as "Y".
    for (const Case& c : {Case{"y", SQL_MODE_READ_WRITE, false}, Case{"Y", SQL_MODE_READ_WRITE, true},
                          Case{"N", SQL_MODE_READ_ONLY, true}, Case{"N", SQL_MODE_READ_WRITE, false}})
    {
        SCOPED_TRACE(std::string(c.m_readOnly) + std::to_string(c.m_accessMode));
        SetText(Tavro::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY, c.m_readOnly);
        m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_ACCESS_MODE,
                                         AttributeData::MakeNewUInt32AttributeData(c.m_accessMode));
        DSIExtDataEngineContext& context = FreshContext();
        const auto raised = Raised([&] { AEUtils::CheckReadOnly(&context, tavro_wstring(L"INSERT")); });
        // An assertion, because the checks below are skipped when nothing was raised; a mismatch
        // ends the whole test, not just this case.
        ASSERT_EQ(c.m_raises, raised.has_value());
        if (raised)
        {
            EXPECT_EQ("InvalidOpDriverReadOnly", Key(raised));
            // Parameters joins several values with a bar, so the bare word shows that the
            // operation name is the error's only parameter.
            EXPECT_EQ("INSERT", Parameters(*raised));
        }
    }
}

TEST_F(UtilitiesTest, TypeDecisions)
{
    struct Precedence
    {
        int16_t m_first;
        int16_t m_second;
        int16_t m_result;
    };
    // The order of the arguments matters for some pairs: CHAR with BINARY gives CHAR, while BINARY
    // with CHAR gives BINARY, so the first one wins. For others the stronger type wins from either
    // place: INTEGER gives way to DOUBLE as the first argument, and CHAR gives way to INTEGER.
    for (const Precedence& c : {Precedence{SQL_INTEGER, SQL_DOUBLE, SQL_DOUBLE}, Precedence{SQL_CHAR, SQL_INTEGER, SQL_INTEGER},
                                Precedence{SQL_CHAR, SQL_BINARY, SQL_CHAR}, Precedence{SQL_BINARY, SQL_CHAR, SQL_BINARY},
                                Precedence{SQL_VARCHAR, SQL_WVARCHAR, SQL_WVARCHAR},
                                Precedence{SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
                                Precedence{SQL_GUID, SQL_NUMERIC, SQL_GUID}})
    {
        EXPECT_EQ(c.m_result, AEUtils::ComputeTypeUsingPrecedence(c.m_first, c.m_second))
            << c.m_first << ", " << c.m_second;
    }

    // BIT counts as a number here, next to the exact and the approximate types.
    for (const int16_t numeric : {SQL_BIT, SQL_TINYINT, SQL_BIGINT, SQL_NUMERIC, SQL_REAL, SQL_DOUBLE})
    {
        EXPECT_TRUE(AEUtils::IsTypeNumeric(Type(numeric).Get())) << numeric;
    }
    EXPECT_FALSE(AEUtils::IsTypeNumeric(Type(SQL_VARCHAR).Get()));
    // An interval is not numeric, although it holds a quantity.
    EXPECT_FALSE(AEUtils::IsTypeNumeric(Type(SQL_INTERVAL_DAY).Get()));

    // DOUBLE comes out unsigned even with both flags false. INTEGER needs both flags: one true and
    // one false gives a signed result.
    EXPECT_TRUE(AEUtils::IsCoercedTypeUnsigned(SQL_DOUBLE, false, false));
    EXPECT_FALSE(AEUtils::IsCoercedTypeUnsigned(SQL_INTEGER, true, false));
    EXPECT_TRUE(AEUtils::IsCoercedTypeUnsigned(SQL_INTEGER, true, true));

    // Unsigned is asked for explicitly because the helper's default is signed; a clone that copied
    // only the type code would then be caught by the last check.
    AutoPtr<Tavro::Support::SqlTypeMetadata> original = Type(SQL_BIGINT, true);
    AutoPtr<Tavro::Support::SqlTypeMetadata> copy = AEUtils::CloneMetadata(original.Get());
    EXPECT_NE(original.Get(), copy.Get());
    EXPECT_EQ(SQL_BIGINT, copy->GetSqlType());
    EXPECT_TRUE(copy->IsUnsigned());
}

TEST_F(UtilitiesTest, ColumnMetadataIsCopiedWithItsCollation)
{
    // The column is given raw pointers to the type and to this record. The test keeps the pointer
    // only to look inside while the column lives, and never deletes it.
    auto* own = new Tavro::DSI::DSIColumnMetadata(SharedPtr<Tavro::DSI::ICollation>(new Tavro::DSI::DSIBinaryCollation()));
    own->m_charOrBinaryLength = 40;
    own->m_nullable = Tavro::DSI::DSI_NO_NULLS;
    Tavro::DSI::DSIResultSetColumn column(Type(SQL_VARCHAR).Detach(), own);
    // Read before any copying, so the later comparison is against the source's original answer.
    const int32_t coercibility = static_cast<int32_t>(column.GetCollatingCoercibility());

    // The record starts with a null collation, so the one found after the copy can only have come
    // from the column.
    Tavro::DSI::DSIColumnMetadata record{SharedPtr<Tavro::DSI::ICollation>()};
    AEUtils::CopyColMetadata(&column, &record);
    EXPECT_EQ(column.GetColumnSize(), record.m_charOrBinaryLength);
    EXPECT_EQ(Tavro::DSI::DSI_NO_NULLS, record.m_nullable);
    EXPECT_EQ(coercibility, static_cast<int32_t>(record.m_collatingCoercibility));
    // Pointers are compared: the collation object is shared between the two records, not
    // duplicated.
    EXPECT_EQ(own->m_collation.Get(), record.m_collation.Get());
    // Into the column's own record: its collation stays.
    Tavro::DSI::ICollation* const collation = own->m_collation.Get();
    // Source and target are the same record here. A copy that released the target's collation
    // before reading the source's would lose it.
    AEUtils::CopyColMetadata(&column, own);
    EXPECT_EQ(collation, own->m_collation.Get());
}

TEST(UtilitiesNamesTest, QualifiersAndColumnNames)
{
    struct Case
    {
        AEQColumnName m_name;
        const char* m_qualifier;
        const char* m_column;
    };
    // A catalog without a schema keeps the empty place, "c..t", because "c.t" would read as schema
    // and table. A missing catalog leaves no leading dot, and with no qualifier at all the column
    // stands alone.
    const Case cases[] = {
        {ColumnName("c", "s", "t", "col"), "c.s.t", "c.s.t.col"},
        {ColumnName("c", "", "t", "col"), "c..t", "c..t.col"},
        {ColumnName("", "s", "t", "col"), "s.t", "s.t.col"},
        {ColumnName("", "", "t", "col"), "t", "t.col"},
        {ColumnName("", "", "", "col"), "", "col"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.m_qualifier, AEUtils::GetQualifier(c.m_name).GetAsUTF8());
        EXPECT_EQ(c.m_column, AEUtils::GetQColString(c.m_name).GetAsUTF8());
    }
    // A full qualifier does not make up for an empty column name.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>(
        [] { AEUtils::GetQColString(ColumnName("c", "s", "t", "")); }));
    // The cast selects the overload that takes a column; a bare nullptr would not say which
    // pointer type is meant.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>(
        [] { AEUtils::GetQColString(static_cast<AEColumn*>(nullptr)); }));
}

TEST(UtilitiesNamesTest, StripCharFromEnds)
{
    // One character goes from each end, and only when both ends have it: "'abc" keeps its quote.
    // In a text of a single quote the same character is both ends, so the result is empty rather
    // than an attempt to remove two.
    const std::pair<const char*, const char*> cases[] = {
        {"'abc'", "abc"}, {"'", ""}, {"''", ""}, {"'abc", "'abc"}, {"abc'", "abc'"}, {"", ""}, {"abc", "abc"}};
    for (const auto& [text, stripped] : cases)
    {
        EXPECT_EQ(stripped, AEUtils::StripCharFromEnds(tavro_wstring(text), g_singleQuote).GetAsUTF8()) << text;
    }
    // Only a one-character text can match.
    EXPECT_EQ("''x''", AEUtils::StripCharFromEnds(tavro_wstring("''x''"), tavro_wstring("''")).GetAsUTF8());
    // The cases above rest on this constant being the plain single quote.
    EXPECT_EQ("'", g_singleQuote.GetAsUTF8());
}

TEST(UtilitiesNamesTest, NamesMustBeUnique)
{
    // The first and last names differ only in case, so they clash only when the first argument,
    // case sensitivity, is false.
    const std::vector<tavro_wstring> names = {tavro_wstring("A"), tavro_wstring("b"), tavro_wstring("a")};
    EXPECT_FALSE(Raised([&] { AEUtils::CheckNameUniqueness(true, names, tavro_wstring()); }));
    const auto plain = Raised([&] { AEUtils::CheckNameUniqueness(false, names, tavro_wstring()); });
    EXPECT_EQ("NonUniqueColRef", Key(plain));
    ASSERT_TRUE(plain);
    // The later of the two clashing names is reported, in its own spelling: "a", not "A".
    EXPECT_EQ("a", Parameters(*plain));
    // A correlation name that is not empty selects a different error, and that name comes before
    // the column in the parameters.
    const auto correlated = Raised([&] { AEUtils::CheckNameUniqueness(false, names, tavro_wstring("d")); });
    EXPECT_EQ("CorrelationSpecNonUniqueColumns", Key(correlated));
    ASSERT_TRUE(correlated);
    EXPECT_EQ("d|a", Parameters(*correlated));
    // An exact repeat clashes even when case matters, and it is found although the two are not
    // neighbours.
    const std::vector<tavro_wstring> twice = {tavro_wstring("x"), tavro_wstring("y"), tavro_wstring("x")};
    EXPECT_EQ("NonUniqueColRef", Key(Raised([&] { AEUtils::CheckNameUniqueness(true, twice, tavro_wstring()); })));
}

TEST_F(UtilitiesTest, DynamicParametersAndNodeSearches)
{
    DSIExtDataEngineContext& context = FreshContext();
    // Held by the test and by the negation below at once, so the same node can be asked about
    // directly and through its parent.
    const SharedPtr<AEValueExpr> parameter(new AEParameter(1, false, &context));
    AENegate negated(parameter);
    // A parameter under two negations. IsDynamicParameter looks through one negation but not
    // through two, which the third check below shows.
    AENegate twice(SharedPtr<AEValueExpr>(new AENegate(SharedPtr<AEValueExpr>(new AEParameter(2, false, &context)))));
    EXPECT_TRUE(AEUtils::IsDynamicParameter(parameter.Get()));
    EXPECT_TRUE(AEUtils::IsDynamicParameter(&negated));
    EXPECT_FALSE(AEUtils::IsDynamicParameter(&twice));
    EXPECT_FALSE(AEUtils::IsDynamicParameter(&*MakeLeaf<AutoPtr<AEValueExpr>>("a")));

    // The search tests the node it starts from before its children, so the outer negation is
    // returned and not the inner one.
    EXPECT_EQ(&twice, AEUtils::FindNextAENodeOfType(&twice, AE_NT_VX_NEGATE));
    // The parameter lies two levels down; the search is not limited to direct children. When
    // nothing matches it returns null, as the literal below shows.
    EXPECT_EQ(AE_NT_VX_PARAMETER, AEUtils::FindNextAENodeOfType(&twice, AE_NT_VX_PARAMETER)->GetNodeType());
    EXPECT_EQ(nullptr, AEUtils::FindNextAENodeOfType(&twice, AE_NT_VX_LITERAL));
}

TEST(UtilitiesTreesTest, ParseTreeCodesAreTranslated)
{
    // Inner parse nodes take their kind's name from the process's maps.
    PSNonTerminalParseNode::InitializeMaps();
    ParseTreeTesting::NodeRegistry nodes;
    // Puts the given quantifier at child 0 of a statement node, the index that is passed to
    // GetSetQuantifier. The second child is only a filler.
    auto quantified = [&](PSParseNode* in_quantifier) {
        return AEUtils::GetSetQuantifier(
            nodes.NonTerminal(PS_NT_SELECT_STATEMENT, {in_quantifier, nodes.Make<PSNullParseNode>()}), 0);
    };
    // A null node means that no quantifier was written, which has the same meaning as an explicit
    // ALL.
    EXPECT_EQ(SE_SET_QUANTIFIER_ALL, quantified(nodes.Make<PSNullParseNode>()));
    EXPECT_EQ(SE_SET_QUANTIFIER_ALL, quantified(nodes.Make<PSFlagParseNode>(PS_NT_SELECT_STATEMENT, PS_FLAG_ALL)));
    EXPECT_EQ(SE_SET_QUANTIFIER_DISTINCT,
              quantified(nodes.Make<PSFlagParseNode>(PS_NT_SELECT_STATEMENT, PS_FLAG_DISTINCT)));
    // ANY is a real flag, accepted by the comparison quantifiers below, but it is no set
    // quantifier and must not fall back to ALL.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidParseTreeException>(
        [&] { quantified(nodes.Make<PSFlagParseNode>(PS_NT_SELECT_STATEMENT, PS_FLAG_ANY)); }));

    const std::pair<PSNonTerminalType, SEComparisonType> comparisons[] = {
        {PS_NT_EQUALS_OP, SE_COMP_EQ},           {PS_NT_NOT_EQUALS_OP, SE_COMP_NE},
        {PS_NT_GREATER_THAN_OP, SE_COMP_GT},     {PS_NT_GREATER_THAN_OR_EQUALS_OP, SE_COMP_GE},
        {PS_NT_LESS_THAN_OP, SE_COMP_LT},        {PS_NT_LESS_THAN_OR_EQUALS_OP, SE_COMP_LE}};
    for (const auto& [type, comparison] : comparisons)
    {
        EXPECT_EQ(comparison, AEUtils::TranslatePTComparisonType(type));
    }
    // A node type outside the six comparisons raises instead of giving some default comparison.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>(
        [] { AEUtils::TranslatePTComparisonType(PS_NT_SELECT_STATEMENT); }));
    EXPECT_EQ(SE_QUANT_ALL, AEUtils::TranslatePTQuantifierFlag(PS_FLAG_ALL));
    EXPECT_EQ(SE_QUANT_ANY, AEUtils::TranslatePTQuantifierFlag(PS_FLAG_ANY));
    // The reverse of the set quantifiers: ANY is accepted here and DISTINCT is refused.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>(
        [] { AEUtils::TranslatePTQuantifierFlag(PS_FLAG_DISTINCT); }));
}

TEST(UtilitiesTreesTest, NativeParameterTypesMustBeReported)
{
    // No parameters means nothing is left unreported, so an empty list passes.
    Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> none;
    EXPECT_FALSE(Raised([&] { AEUtils::CheckNativeParameterForNullMetadata(none); }));
    Tavro::Support::AutoVector<Tavro::Support::SqlTypeMetadata> unreported;
    // Two slots that both hold null, as for parameters whose types were never filled in.
    unreported.DeleteResize(2, nullptr);
    const auto raised = Raised([&] { AEUtils::CheckNativeParameterForNullMetadata(unreported); });
    EXPECT_EQ("InvalidSqlDataTypeSpecified", Key(raised));
    ASSERT_TRUE(raised);
    // The missing type appears in the message as the word NULL.
    EXPECT_EQ("NULL", Parameters(*raised));
}

TEST_F(UtilitiesTest, SearchesOfAParsedStatement)
{
    AutoPtr<PSRootParseNode> tree =
        PSParser::Parse(&m_setup.m_connection, tavro_wstring(L"SELECT DISTINCT 1, a AS b, q"), false);
    // Checked before the root is taken, since the rest of the test works on pointers into this
    // tree, which must stay alive until the end.
    ASSERT_FALSE(tree.IsNull());
    PSParseNode* root = tree->GetRootNode();
    const PSParseNode* b = AEUtils::FindNextParseNodeOfType(root, PS_DT_IDENTIFIER, tavro_wstring(L"b"));
    ASSERT_NE(nullptr, b);
    EXPECT_EQ("b", b->ToString().GetAsUTF8());
    // Identifiers compare case-sensitively; other kinds by kind alone.
    EXPECT_EQ(nullptr, AEUtils::FindNextParseNodeOfType(root, PS_DT_IDENTIFIER, tavro_wstring(L"B")));
    EXPECT_EQ("a", AEUtils::FindNextParseNodeOfType(root, PS_DT_IDENTIFIER, tavro_wstring(L"a"))->ToString().GetAsUTF8());
    // The root is itself a parent node and is tested first, so it is returned rather than one of
    // its descendants.
    EXPECT_EQ(root, AEUtils::FindNextParseNodeOfType(root, PS_DT_PARENT, tavro_wstring()));
    // The text "x" does not stop the literal 1 from being found, because text counts for
    // identifiers only.
    EXPECT_EQ("1", AEUtils::FindNextParseNodeOfType(root, PS_DT_LITERAL, tavro_wstring(L"x"))->ToString().GetAsUTF8());
    EXPECT_EQ(nullptr, AEUtils::FindNextParseNodeOfType(root, PS_DT_PARAMETER, tavro_wstring()));
    // In a real parse the DISTINCT flag sits at child 0 of the root, the same place the hand-built
    // trees use.
    EXPECT_EQ(SE_SET_QUANTIFIER_DISTINCT, AEUtils::GetSetQuantifier(root, 0));
}

TEST_F(UtilitiesTest, ScopesTakeTheirCaseRulesFromTheConnection)
{
    struct Case
    {
        uint16_t m_identifiers;
        uint16_t m_quoted;
        bool m_identifiersSensitive;
        bool m_quotedSensitive;
    };
    // Only SQL_IC_SENSITIVE makes a comparison case-sensitive; MIXED and UPPER do not. The first
    // two rows swap the settings, so a scope that read one property for both answers would fail.
    for (const Case& c : {Case{SQL_IC_SENSITIVE, SQL_IC_MIXED, true, false}, Case{SQL_IC_MIXED, SQL_IC_SENSITIVE, false, true},
                          Case{SQL_IC_UPPER, SQL_IC_UPPER, false, false}})
    {
        SetCases(c.m_identifiers, c.m_quoted);
        // The returned context is not needed here; the call is made for the new m_engine, which
        // the scopes are built on.
        FreshContext();
        SharedPtr<AEQueryScope> top = AEQueryScope::CreateQueryScope(*m_engine);
        // Built from the outer scope alone, so its case rules and its engine have to come through
        // that parent.
        SharedPtr<AEQueryScope> nested = AEQueryScope::CreateQueryScope(top);
        for (const AEQueryScope* scope : {top.Get(), nested.Get()})
        {
            EXPECT_EQ(c.m_identifiersSensitive, scope->IsIdentifierCaseSensitive());
            EXPECT_EQ(c.m_quotedSensitive, scope->IsQuotedIdentifierCaseSensitive());
            EXPECT_EQ(AE_QS_FROM, scope->GetCurrentClause());
            EXPECT_EQ(m_engine.get(), &scope->GetDataEngine());
        }
        // Set after the nested scope was made, yet the nested scope reports it: the parent's
        // clause is read when asked for, not copied at creation.
        top->SetCurrentClause(AE_QS_GROUP_BY);
        EXPECT_EQ(AE_QS_GROUP_BY, nested->GetParentClause());
        EXPECT_TRUE(top->IsTopMost());
        EXPECT_FALSE(nested->IsTopMost());
        // The topmost scope has no parent to ask, so the question raises instead of answering with
        // a default clause.
        EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidOperationException>([&] { top->GetParentClause(); }));
    }
}

TEST(InvalidAetTest, CarriesTheSourcePosition)
{
    const auto raised = Raised([] { AETHROW_INVALID_AET(); });
    EXPECT_EQ("InvalidAET", Key(raised));
    ASSERT_TRUE(raised);
    // Only the number of parameters is checked, not their values, so moving this code within the
    // file does not break the test.
    EXPECT_EQ(2u, raised->GetMessageParams().size());
    // The checks above look at the message only; this one settles the class of the exception,
    // which handlers select on.
    EXPECT_TRUE(FerrowTest::RaisesA<AEInvalidAetException>([] { AETHROW_INVALID_AET(); }));
}
