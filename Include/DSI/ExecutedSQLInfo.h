#pragma once

#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

// The kind of SQL statement that produced a result: its ODBC dynamic function
// code and name, which the ODBC layer shows in the diagnostic header.
class ExecutedSQLInfo
{
public:
    // The unknown statement: code 0, empty name.
    ExecutedSQLInfo();

    ExecutedSQLInfo(int16_t in_code, const Support::tavro_wstring& in_description);

    int16_t GetCode() const { return m_code; }
    const Support::tavro_wstring& GetDescription() const { return m_description; }

    static const ExecutedSQLInfo ALTER_DOMAIN;
    static const ExecutedSQLInfo ALTER_TABLE;
    static const ExecutedSQLInfo CREATE_ASSERTION;
    static const ExecutedSQLInfo CALL;
    static const ExecutedSQLInfo CREATE_CHARACTER_SET;
    static const ExecutedSQLInfo CREATE_COLLATION;
    static const ExecutedSQLInfo DELETE_WHERE;
    static const ExecutedSQLInfo CREATE_DOMAIN;
    static const ExecutedSQLInfo DROP_ASSERTION;
    static const ExecutedSQLInfo DROP_CHARACTER_SET;
    static const ExecutedSQLInfo DROP_COLLATION;
    static const ExecutedSQLInfo DROP_DOMAIN;
    static const ExecutedSQLInfo DROP_SCHEMA;
    static const ExecutedSQLInfo DROP_TABLE;
    static const ExecutedSQLInfo DROP_TRANSLATION;
    static const ExecutedSQLInfo DROP_VIEW;
    static const ExecutedSQLInfo DYNAMIC_DELETE_CURSOR;
    static const ExecutedSQLInfo GRANT;
    static const ExecutedSQLInfo INSERT;
    static const ExecutedSQLInfo REVOKE;
    static const ExecutedSQLInfo CREATE_SCHEMA;
    static const ExecutedSQLInfo CREATE_TABLE;
    static const ExecutedSQLInfo CREATE_TRANSLATION;
    static const ExecutedSQLInfo DYNAMIC_UPDATE_CURSOR;
    static const ExecutedSQLInfo UPDATE_WHERE;
    // Shares its code with UPDATE_WHERE; only the name tells them apart.
    static const ExecutedSQLInfo UPSERT;
    static const ExecutedSQLInfo CREATE_VIEW;
    static const ExecutedSQLInfo SELECT_CURSOR;
    // Not ODBC codes: index statements have none, so they take negative ones.
    static const ExecutedSQLInfo CREATE_INDEX;
    static const ExecutedSQLInfo DROP_INDEX;
    static const ExecutedSQLInfo UNKNOWN_STATEMENT;

private:
    int16_t m_code;
    Support::tavro_wstring m_description;
};

} // namespace DSI
} // namespace Tavro
