// The catalog functions' identifiers, names and metadata tables, and the
// checks their arguments pass before the data source is asked: null
// arguments, name lengths, patterns, optional features, and the filter of a
// null catalog. The checks read the statement through a context whose values
// each test sets.
#include "ODBC/CatalogFunctionInfo.h"
#include "ODBC/CatalogFunctionUtilities.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <map>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

// A statement of a connection whose information values the test chooses.
class CatalogContext : public ICatalogFunctionContext
{
public:
    // The baseline the argument cases rely on: catalogs and schemas exist, a backslash escapes
    // patterns, and names may have 8 characters, table names 10. The table limit differs from the
    // others so that a check against the wrong limit shows.
    CatalogContext()
    {
        SetText(SQL_CATALOG_NAME, "Y");
        SetText(SQL_SEARCH_PATTERN_ESCAPE, "\\");
        m_info[SQL_SCHEMA_USAGE] = AttributeData::MakeNewUInt32AttributeData(SQL_SU_DML_STATEMENTS);
        SetMaximum(SQL_MAX_CATALOG_NAME_LEN, 8);
        SetMaximum(SQL_MAX_SCHEMA_NAME_LEN, 8);
        SetMaximum(SQL_MAX_TABLE_NAME_LEN, 10);
        SetMaximum(SQL_MAX_COLUMN_NAME_LEN, 8);
        SetMaximum(SQL_MAX_PROCEDURE_NAME_LEN, 8);
    }

    // Replaces any earlier value of the same type, which lets a test change one property of the
    // connection between two checks.
    void SetText(uint16_t in_type, const char* in_text)
    {
        m_info[in_type] = AttributeData::MakeNewWStringAttributeData(tavro_wstring(std::string(in_text)));
    }
    // Name limits are stored as 16-bit values, unlike the schema usage, which is a 32-bit mask.
    void SetMaximum(uint16_t in_type, uint16_t in_length)
    {
        m_info[in_type] = AttributeData::MakeNewUInt16AttributeData(in_length);
    }
    void SetSchemaUsage(uint32_t in_usage) { m_info[SQL_SCHEMA_USAGE] = AttributeData::MakeNewUInt32AttributeData(in_usage); }

    // Gives null for a type that was not set. The value stays owned by m_info, so the pointer
    // should not be kept across a later setter call for the same type.
    const AttributeData* GetInfo(uint16_t in_infoType) const override
    {
        const auto found = m_info.find(in_infoType);
        return (m_info.end() == found) ? nullptr : found->second.Get();
    }
    bool HasSchemaSupport() const override { return m_schemas; }
    // An attribute no test has set reads as 0, which in ODBC means bookmarks off and a
    // forward-only cursor. Tests that ignore bookmarks therefore need not set anything.
    uint64_t GetStatementAttribute(int32_t in_attribute) const override
    {
        const auto found = m_attributes.find(in_attribute);
        return (m_attributes.end() == found) ? 0 : found->second;
    }
    // Gives back the catalog unescaped, as the test set it; escaping is the work of
    // GetFilterForNullCatalog. Each call also leaves a trace of the table it was made for.
    tavro_wstring GetDriverFilterForNullCatalog(Tavro::DSI::DSIMetadataTableID in_tableId) const override
    {
        m_askedFor.push_back(in_tableId);
        return m_currentCatalog;
    }

    // Independent of the SQL_SCHEMA_USAGE value: clearing one leaves the other as it was, so a
    // test can tell which of the two a check consults.
    bool m_schemas = true;
    std::map<int32_t, uint64_t> m_attributes;
    tavro_wstring m_currentCatalog;
    // Mutable because the interface method that records here is const. It grows by one entry per
    // call and is not cleared.
    mutable std::vector<Tavro::DSI::DSIMetadataTableID> m_askedFor;

private:
    std::map<uint16_t, AutoPtr<AttributeData>> m_info;
};

// Arguments by text; a null pointer is an argument the application passed
// as a null pointer.
std::vector<Variant> Arguments(const std::vector<const char*>& in_texts)
{
    std::vector<Variant> arguments;
    for (const char* text : in_texts)
    {
        // A null pointer becomes a default-constructed string and "" a string built from empty
        // text, so the checks can tell a missing argument from an empty one.
        arguments.push_back(nullptr == text ? Variant(tavro_wstring()) : Variant(tavro_wstring(std::string(text))));
    }
    return arguments;
}

const char* const NUL = nullptr;

// Gives the message key of the error the checks raised, or "" when the arguments passed. The
// error's state is lost here, so tests of the state call the function directly.
std::string Validate(const CatalogContext& in_context, CatalogFunctionId in_id, const std::vector<const char*>& in_args,
                     bool in_metadataId)
{
    const std::string key = RaisedKey([&] {
        CatalogFunctionUtilities::ValidateParametersForCatalogFunction(in_context, in_id, Arguments(in_args),
                                                                       in_metadataId);
    });
    return key;
}

TEST(CatalogFunctionInfoTest, NamesAndMetadataTablesOfEveryFunction)
{
    // Both arrays are indexed by the numeric function id, so their order has to follow the
    // enumeration: entry 7, SQLForeignKeys, must face the foreign keys table below.
    const char* const names[] = {"SQLTables",         "SQLTables (catalogs)", "SQLTables (schemas)",
                                 "SQLTables (table types)", "SQLTablePrivileges", "SQLColumns",
                                 "SQLColumnPrivileges", "SQLForeignKeys",   "SQLPrimaryKeys",
                                 "SQLSpecialColumns", "SQLStatistics",        "SQLProcedures",
                                 "SQLProcedureColumns", "SQLGetTypeInfo"};
    const Tavro::DSI::DSIMetadataTableID tables[] = {
        Tavro::DSI::DSI_TABLE_METADATA,          Tavro::DSI::DSI_CATALOG_METADATA,
        Tavro::DSI::DSI_SCHEMA_METADATA,         Tavro::DSI::DSI_TABLE_TYPE_METADATA,
        Tavro::DSI::DSI_TABLE_PRIVILEGES_METADATA, Tavro::DSI::DSI_COLUMNS_METADATA,
        Tavro::DSI::DSI_COLUMN_PRIVILEGES_METADATA, Tavro::DSI::DSI_FOREIGN_KEYS_METADATA,
        Tavro::DSI::DSI_PRIMARY_KEYS_METADATA,   Tavro::DSI::DSI_SPECIAL_COLUMNS_METADATA,
        Tavro::DSI::DSI_STATISTICS_METADATA,     Tavro::DSI::DSI_PROCEDURES_METADATA,
        Tavro::DSI::DSI_PROCEDURE_COLUMNS_METADATA, Tavro::DSI::DSI_TYPE_INFO_METADATA};
    const CatalogFunctionInfo& info = CatalogFunctionInfo::GetInstance();
    // Repeated calls must hand out one and the same object, not equal copies.
    EXPECT_EQ(&info, &CatalogFunctionInfo::GetInstance());
    // The arrays hold 14 entries for ids 0 to 13. A larger CATALOG_FUNCTION_COUNT needs new
    // entries in both, or the loop reads past their ends.
    for (int32_t id = 0; id < CATALOG_FUNCTION_COUNT; ++id)
    {
        EXPECT_STREQ(names[id], info.GetString(static_cast<CatalogFunctionId>(id)));
        EXPECT_EQ(tables[id], info.GetDSIMetadataTableIdForCatalogFunctionId(static_cast<CatalogFunctionId>(id)));
    }
    // The first id past the end and a negative one, so that both bounds of the lookup are covered.
    for (int32_t id : {14, -1})
    {
        EXPECT_EQ("MetadataTableIDNotFoundForCatalogFunctionId", RaisedKey([&] {
                      info.GetDSIMetadataTableIdForCatalogFunctionId(static_cast<CatalogFunctionId>(id));
                  }));
    }
}

// Limits in force unless a case says otherwise: catalog, schema, column and
// procedure names 8 characters, table names 10; "\" escapes in patterns.
TEST(CatalogArgumentChecksTest, NullAndLengthRulesInTheirOrder)
{
    // Most names that fail are one character over their limit: "catalog_1", "schema_12",
    // "column_12" and "procedure" have nine against 8, "abcdefghijk" eleven against 10. Cases with
    // two faults at once fix the order of the checks, since the key of the first one is what comes
    // back. Changing a limit in CatalogContext changes what these cases prove.
    const struct
    {
        const char* what;
        CatalogFunctionId id;
        // In the order of the ODBC function's name arguments: catalog, schema, table and then
        // column where there is one. SQLForeignKeys has the primary-key triple before the
        // foreign-key triple, and SQLSpecialColumns has its identifier type in front, which moves
        // the names one place on.
        std::vector<const char*> args;
        // True stands for SQL_ATTR_METADATA_ID being on. It also turns off pattern counting:
        // "abcdefghij%" counts ten as a pattern and passes, but eleven as an identifier and fails.
        bool metadataId;
        const char* key; // "" when the arguments pass
    } cases[] = {
        // Null names are "any" unless SQL_ATTR_METADATA_ID makes them identifiers.
        {"columns, null table", CATALOG_FUNCTION_COLUMNS, {NUL, NUL, NUL, NUL}, false, ""},
        {"columns, null table, identifiers", CATALOG_FUNCTION_COLUMNS, {"c", "s", NUL, "x"}, true, "InvalidNullTableName"},
        {"columns, null column, identifiers", CATALOG_FUNCTION_COLUMNS, {"c", "s", "t", NUL}, true, "InvalidNullColumnName"},
        {"tables, all null, identifiers: catalog first", CATALOG_FUNCTION_TABLES, {NUL, NUL, NUL}, true,
         "InvalidNullCatalogName"},
        {"tables, schema null, identifiers", CATALOG_FUNCTION_TABLES, {"c", NUL, "t"}, true, "InvalidNullSchemaName"},
        {"table privileges, null table, identifiers", CATALOG_FUNCTION_TABLE_PRIVILEGES, {"c", "s", NUL}, true,
         "InvalidNullTableName"},
        // Some functions need their table whatever the attribute says.
        {"primary keys, null table", CATALOG_FUNCTION_PRIMARY_KEYS, {NUL, NUL, NUL}, false, "InvalidNullTableName"},
        {"statistics, null table", CATALOG_FUNCTION_STATISTICS, {NUL, NUL, NUL}, false, "InvalidNullTableName"},
        {"column privileges, null table", CATALOG_FUNCTION_COLUMN_PRIVILEGES, {NUL, NUL, NUL, NUL}, false,
         "InvalidNullTableName"},
        {"column privileges, null column", CATALOG_FUNCTION_COLUMN_PRIVILEGES, {NUL, NUL, "t", NUL}, false, ""},
        // One of the two tables of SQLForeignKeys is enough, unless identifiers.
        {"foreign keys, both tables null", CATALOG_FUNCTION_FOREIGN_KEYS, {NUL, NUL, NUL, NUL, NUL, NUL}, false,
         "InvalidNullTableName"},
        {"foreign keys, foreign table only", CATALOG_FUNCTION_FOREIGN_KEYS, {NUL, NUL, NUL, NUL, NUL, "orders"}, false,
         ""},
        {"foreign keys, foreign table only, identifiers", CATALOG_FUNCTION_FOREIGN_KEYS,
         {"c", "s", NUL, "c", "s", "orders"}, true, "InvalidNullTableName"},
        // The primary-key names are measured before the foreign-key catalog's null check.
        {"foreign keys, long catalog then null catalog", CATALOG_FUNCTION_FOREIGN_KEYS,
         {"catalog_1", "s", "t", NUL, "s", "t"}, true, "CatalogNameTooLong"},
        {"foreign keys, null foreign catalog", CATALOG_FUNCTION_FOREIGN_KEYS, {"c", "s", "t", NUL, "s", "t"}, true,
         "InvalidNullCatalogName"},
        {"foreign keys, long foreign schema", CATALOG_FUNCTION_FOREIGN_KEYS, {"c", "s", "t", "c", "schema_12", "t"},
         false, "SchemaNameTooLong"},
        // Null checks come before lengths.
        {"tables, long catalog and null table, identifiers", CATALOG_FUNCTION_TABLES, {"catalog_1", "s", NUL}, true,
         "InvalidNullTableName"},
        {"tables, long catalog", CATALOG_FUNCTION_TABLES, {"catalog_1", "s", "t"}, false, "CatalogNameTooLong"},
        {"tables, long schema", CATALOG_FUNCTION_TABLES, {"c", "schema_12", "t"}, false, "SchemaNameTooLong"},
        // A table pattern counts what it stands for, elsewhere its characters.
        {"tables, ten letters and %", CATALOG_FUNCTION_TABLES, {NUL, NUL, "abcdefghij%"}, false, ""},
        {"tables, eleven letters", CATALOG_FUNCTION_TABLES, {NUL, NUL, "abcdefghijk"}, false, "TableNameTooLong"},
        {"columns, ten letters and escaped _", CATALOG_FUNCTION_COLUMNS, {NUL, NUL, "abcdefghi\\_", NUL}, false, ""},
        {"tables, pattern counted plainly with identifiers", CATALOG_FUNCTION_TABLES, {"c", "s", "abcdefghij%"}, true,
         "TableNameTooLong"},
        {"primary keys, ten letters and %", CATALOG_FUNCTION_PRIMARY_KEYS, {NUL, NUL, "abcdefghij%"}, false,
         "TableNameTooLong"},
        {"columns, long column", CATALOG_FUNCTION_COLUMNS, {NUL, NUL, "t", "column_12"}, false, "ColumnNameTooLong"},
        // Catalog and schema names are never patterns for the length.
        {"tables, catalog of % signs", CATALOG_FUNCTION_TABLES, {"%%%%%%%%%", NUL, NUL}, false, "CatalogNameTooLong"},
        // SQLSpecialColumns: position 0 is the identifier type, never examined.
        {"special columns, null type", CATALOG_FUNCTION_SPECIAL_COLUMNS, {NUL, NUL, NUL, "t"}, false, ""},
        {"special columns, null table", CATALOG_FUNCTION_SPECIAL_COLUMNS, {"1", NUL, NUL, NUL}, false,
         "InvalidNullTableName"},
        {"special columns, long catalog", CATALOG_FUNCTION_SPECIAL_COLUMNS, {"1", "catalog_1", NUL, "t"}, false,
         "CatalogNameTooLong"},
        {"procedures, null procedure", CATALOG_FUNCTION_PROCEDURES, {NUL, NUL, NUL}, false, ""},
        {"procedures, null procedure, identifiers", CATALOG_FUNCTION_PROCEDURES, {"c", "s", NUL}, true,
         "InvalidNullProcName"},
        {"procedures, long procedure", CATALOG_FUNCTION_PROCEDURES, {NUL, NUL, "procedure"}, false, "ProcNameTooLong"},
        {"procedure columns, null column, identifiers", CATALOG_FUNCTION_PROCEDURE_COLUMNS, {"c", "s", "p", NUL}, true,
         "InvalidNullColumnName"},
        {"procedure columns, long column", CATALOG_FUNCTION_PROCEDURE_COLUMNS, {NUL, NUL, "p", "column_12"}, false,
         "ColumnNameTooLong"},
        {"type info", CATALOG_FUNCTION_TYPE_INFO, {}, true, ""},
    };
    // One context serves all cases; Validate takes it as const, so no case can affect the next.
    CatalogContext context;
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.key, Validate(context, c.id, c.args, c.metadataId)) << c.what;
    }
    // The id is refused even though the arguments would do for a function with three names.
    EXPECT_EQ("InvalidCatalogFuncID",
              Validate(context, static_cast<CatalogFunctionId>(14), {NUL, NUL, NUL}, false));
}

TEST(CatalogArgumentChecksTest, WhatTheConnectionSaysDecides)
{
    // The changes below add up: once catalogs and schemas are switched off they stay off to the
    // end, and each later check depends on the settings before it.
    CatalogContext context;
    // No catalogs: a null catalog identifier is fine.
    context.SetText(SQL_CATALOG_NAME, "N");
    // With the baseline context the same null catalog raises InvalidNullCatalogName, so it is the
    // "N" that lets it pass.
    EXPECT_EQ("", Validate(context, CATALOG_FUNCTION_TABLES, {NUL, "s", "t"}, true));
    // No schemas: a null schema identifier is fine.
    context.m_schemas = false;
    EXPECT_EQ("", Validate(context, CATALOG_FUNCTION_TABLES, {NUL, NUL, "t"}, true));

    // A limit of 0 is no limit.
    context.SetMaximum(SQL_MAX_TABLE_NAME_LEN, 0);
    context.SetMaximum(SQL_MAX_CATALOG_NAME_LEN, 0);
    // Far above the baseline limits of 8 and 10, so it can pass for both names just because those
    // limits are now 0.
    const std::string longName(300, 'x');
    EXPECT_EQ("", Validate(context, CATALOG_FUNCTION_TABLES, {longName.c_str(), NUL, longName.c_str()}, false));

    // A table pattern needs a one-character escape to be counted.
    context.SetMaximum(SQL_MAX_TABLE_NAME_LEN, 10);
    context.SetText(SQL_SEARCH_PATTERN_ESCAPE, "");
    // "t%" is well within the limit of 10. The error comes from the escape, without which the
    // pattern cannot be counted at all.
    EXPECT_EQ("InvalidArgumentValue", Validate(context, CATALOG_FUNCTION_TABLES, {NUL, NUL, "t%"}, false));
    // SQLPrimaryKeys takes a plain table name, so its characters are counted as they stand and the
    // escape is not needed.
    EXPECT_EQ("", Validate(context, CATALOG_FUNCTION_PRIMARY_KEYS, {NUL, NUL, "t%"}, false));
    // Repeated without Validate, because the state has to be read from the exception itself.
    try
    {
        CatalogFunctionUtilities::ValidateParametersForCatalogFunction(context, CATALOG_FUNCTION_TABLES,
                                                                       Arguments({NUL, NUL, "t%"}), false);
        ADD_FAILURE() << "an empty escape cannot count a pattern";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ(DIAG_INVALID_ESC_CHAR, e.GetStateKey());
    }
}

TEST(CatalogArgumentChecksTest, ErrorsCarryTheirStates)
{
    CatalogContext context;
    // One case for each kind of refusal: a missing name, a name over its limit, and an unknown
    // function.
    const struct
    {
        CatalogFunctionId id;
        std::vector<const char*> args;
        bool metadataId;
        DiagState state;
    } cases[] = {
        {CATALOG_FUNCTION_PRIMARY_KEYS, {NUL, NUL, NUL}, false, DIAG_INVALID_NULL_PTR},
        {CATALOG_FUNCTION_TABLES, {NUL, NUL, "abcdefghijk"}, false, DIAG_INVALID_STR_OR_BUFFER_LENGTH},
        {static_cast<CatalogFunctionId>(20), {}, false, DIAG_GENERAL_ERROR},
    };
    // A fault of the arguments gets a state of its own, while an unknown id gets the general
    // error. That case passes no arguments, so the id must be rejected before any of them is read.
    for (const auto& c : cases)
    {
        try
        {
            CatalogFunctionUtilities::ValidateParametersForCatalogFunction(context, c.id, Arguments(c.args),
                                                                           c.metadataId);
            // Reached when nothing was raised. Without it a check that let the arguments through
            // would pass the test unnoticed.
            ADD_FAILURE() << c.id << " passed";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(c.state, e.GetStateKey()) << c.id;
        }
    }
}

TEST(CatalogArgumentChecksTest, ActualLengthOfPatterns)
{
    // A "%" counts 0 since it can match nothing, and "_" counts 1. An escape before "%", "_" or
    // itself forms one character with it, so "\%\%" is 2. Before another character, or at the end,
    // the escape counts as well: "a\x" is 3 and "a\" is 2. The last case counts characters, not
    // bytes: h, a two-byte letter, "_" and a four-byte symbol make 4.
    const struct
    {
        const char* pattern;
        int32_t length;
    } cases[] = {
        {"ab%", 2}, {"a\\_b", 3}, {"a_b", 3}, {"%", 0}, {"a\\", 2}, {"a\\x", 3}, {"\\\\", 1},
        {"\\%\\%", 2}, {"", 0}, {"%%a%", 1}, {"h\xC3\xA9_\xF0\x9F\x98\x80", 4},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.length, CatalogFunctionUtilities::GetActualLength(tavro_wstring(std::string(c.pattern)),
                                                                      tavro_wstring(L"\\")))
            << c.pattern;
    }
    // An empty escape and one of two characters are both refused, even for the pattern "a", which
    // contains nothing to escape.
    for (const wchar_t* escape : {L"", L"\\\\"})
    {
        EXPECT_EQ("InvalidArgumentValue", RaisedKey([&] {
                      CatalogFunctionUtilities::GetActualLength(tavro_wstring(L"a"), tavro_wstring(escape));
                  }));
    }
}

// The counterpart of Validate for the optional features: again "" means that nothing was raised.
// It takes no identifier flag, as this check has no such parameter.
std::string CheckFeatures(const CatalogContext& in_context, CatalogFunctionId in_id,
                          const std::vector<const char*>& in_args)
{
    return RaisedKey([&] {
        CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(in_context, in_id,
                                                                                   Arguments(in_args));
    });
}

TEST(CatalogArgumentChecksTest, OptionalFeatures)
{
    CatalogContext context;
    context.SetText(SQL_CATALOG_NAME, "N");
    // No usage bits means no schemas here. HasSchemaSupport still answers true in this context, so
    // the refusals below follow from the usage value.
    context.SetSchemaUsage(0);
    // Null, "" and a single "%" do not name a particular catalog and pass on a connection without
    // catalogs. "%%" is not that special value and is refused like "db".
    const struct
    {
        const char* what;
        CatalogFunctionId id;
        // Only as many arguments as the case needs: the foreign keys cases stop before the foreign
        // table. For SQLSpecialColumns the "1" in front is the identifier type, and the catalog is
        // looked for one place further on.
        std::vector<const char*> args;
        const char* key;
    } cases[] = {
        {"catalog %", CATALOG_FUNCTION_TABLES, {"%", NUL, NUL}, ""},
        {"catalog empty", CATALOG_FUNCTION_TABLES, {"", NUL, NUL}, ""},
        {"catalog named", CATALOG_FUNCTION_TABLES, {"db", NUL, NUL}, "CatalogNameNotSupported"},
        {"catalog %%", CATALOG_FUNCTION_TABLES, {"%%", NUL, NUL}, "CatalogNameNotSupported"},
        {"schema named", CATALOG_FUNCTION_COLUMNS, {NUL, "s", NUL, NUL}, "SchemaNotSupported"},
        {"schema %", CATALOG_FUNCTION_COLUMNS, {NUL, "%", NUL, NUL}, ""},
        {"foreign catalog", CATALOG_FUNCTION_FOREIGN_KEYS, {NUL, NUL, "t", "db", NUL}, "CatalogNameNotSupported"},
        {"foreign schema", CATALOG_FUNCTION_FOREIGN_KEYS, {NUL, NUL, "t", NUL, "s"}, "SchemaNotSupported"},
        {"special columns: the type is no catalog", CATALOG_FUNCTION_SPECIAL_COLUMNS, {"1", NUL, NUL}, ""},
        {"special columns catalog", CATALOG_FUNCTION_SPECIAL_COLUMNS, {"1", "db", NUL}, "CatalogNameNotSupported"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.key, CheckFeatures(context, c.id, c.args)) << c.what;
    }

    // Variable bookmarks need a scrollable cursor.
    context.m_attributes[SQL_ATTR_USE_BOOKMARKS] = SQL_UB_VARIABLE;
    context.m_attributes[SQL_ATTR_CURSOR_TYPE] = SQL_CURSOR_FORWARD_ONLY;
    // SQLGetTypeInfo has no catalog or schema argument, so the bookmark rule is seen on its own.
    // The next check shows that it holds for a function with names too.
    EXPECT_EQ("BookmarkNotSupportedForCursorType", CheckFeatures(context, CATALOG_FUNCTION_TYPE_INFO, {}));
    EXPECT_EQ("BookmarkNotSupportedForCursorType", CheckFeatures(context, CATALOG_FUNCTION_TABLES, {NUL, NUL, NUL}));
    context.m_attributes[SQL_ATTR_CURSOR_TYPE] = SQL_CURSOR_STATIC;
    EXPECT_EQ("", CheckFeatures(context, CATALOG_FUNCTION_TYPE_INFO, {}));
    // The other bookmark setting passes with the same forward-only cursor, so the rule asks for
    // SQL_UB_VARIABLE, not for any bookmarks.
    context.m_attributes[SQL_ATTR_USE_BOOKMARKS] = SQL_UB_ON;
    context.m_attributes[SQL_ATTR_CURSOR_TYPE] = SQL_CURSOR_FORWARD_ONLY;
    EXPECT_EQ("", CheckFeatures(context, CATALOG_FUNCTION_TYPE_INFO, {}));

    // Catalogs and schemas are checked before bookmarks, in argument order.
    context.m_attributes[SQL_ATTR_USE_BOOKMARKS] = SQL_UB_VARIABLE;
    // Both faults are present, the named schema and the bookmark setting left with a forward-only
    // cursor, and the schema's key is the one raised.
    EXPECT_EQ("SchemaNotSupported", CheckFeatures(context, CATALOG_FUNCTION_TABLES, {NUL, "s", NUL}));
    EXPECT_EQ("InvalidCatalogFuncID", CheckFeatures(context, static_cast<CatalogFunctionId>(14), {NUL, NUL, NUL}));
}

TEST(CatalogArgumentChecksTest, FilterOfANullCatalog)
{
    CatalogContext context;
    // With escaping on, "_", "%" and the escape character each get an escape in front, so the name
    // matches itself when used as a pattern: "a\b_" becomes "a\\b\_". With it off, the name is
    // returned unchanged.
    const struct
    {
        const char* current;
        bool escape;
        const char* filter;
    } cases[] = {
        {"my_db%", true, "my\\_db\\%"},
        {"my_db%", false, "my_db%"},
        {"a\\b_", true, "a\\\\b\\_"},
        {"plain", true, "plain"},
        {"", true, ""},
        {"", false, ""},
    };
    // Each of the six cases asks the context once, the two with an empty current catalog included;
    // the count of recorded tables below relies on that.
    for (const auto& c : cases)
    {
        context.m_currentCatalog = tavro_wstring(std::string(c.current));
        EXPECT_EQ(c.filter, CatalogFunctionUtilities::GetFilterForNullCatalog(Tavro::DSI::DSI_COLUMNS_METADATA,
                                                                              context, c.escape)
                                .GetAsUTF8())
            << c.current << " " << c.escape;
    }
    // The driver is asked for the table at hand.
    EXPECT_EQ(std::vector<Tavro::DSI::DSIMetadataTableID>(6, Tavro::DSI::DSI_COLUMNS_METADATA), context.m_askedFor);

    // Another escape character.
    context.SetText(SQL_SEARCH_PATTERN_ESCAPE, "!");
    // With "!" as the escape, "!" becomes "!!", "_" becomes "!_" and "%" becomes "!%", which gives
    // "a!!!_!%". The escape is thus read from the connection on the call rather than fixed to a
    // backslash.
    context.m_currentCatalog = tavro_wstring(std::string("a!_%"));
    EXPECT_EQ("a!!!_!%",
              CatalogFunctionUtilities::GetFilterForNullCatalog(Tavro::DSI::DSI_TABLE_METADATA, context, true)
                  .GetAsUTF8());
}

} // namespace
