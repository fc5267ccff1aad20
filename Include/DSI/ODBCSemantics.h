#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "DSI/DSIParameterType.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class SqlCData;
class SqlCTypeMetadata;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {

class IConnection;
class IQueryExecutor;
class IStatement;


// The hooks by which a driver bends a few behaviours of the ODBC layer
// without changing it. The ODBC layer asks the driver for one object at
// start-up and consults it from any thread; the defaults keep no state and
// leave every behaviour as ODBC describes it.
class ODBCSemantics
{
public:
    // The function through which a connection is being made.
    enum ConnectionMethod : int32_t
    {
        CONNECTION_METHOD_BROWSE_CONNECT = 0,
        CONNECTION_METHOD_CONNECT = 1,
        CONNECTION_METHOD_DRIVER_CONNECT = 2
    };

    ODBCSemantics() = default;
    virtual ~ODBCSemantics();

    ODBCSemantics(const ODBCSemantics&) = delete;
    ODBCSemantics& operator=(const ODBCSemantics&) = delete;

    // Told when a connection starts connecting. Default: nothing.
    virtual void NotifyConnectionMethod(IConnection& in_connection, ConnectionMethod in_method) const;

    // Default: nothing.
    virtual void OnSqlDescribeParamReturnsZeroSize(IStatement& in_statement) const;

    // A non-zero limit replaces the maximum-rows attribute of a forward-only
    // cursor when that attribute is 0 or larger. Default: 0, no limit.
    virtual uint64_t GetRowLimit(IStatement& in_statement) const;

    // Lets a driver supply the value of a sensitive connection key. Default:
    // the value is left as it is.
    virtual void GetSensitiveKeyValue(IConnection& in_connection, const Support::tavro_wstring& in_key,
                                      Support::tavro_wstring& io_value,
                                      const Support::ConnectionSettingMap& in_settings);

    // Called when a cursor reaches the row limit. A driver that returns a
    // limit must override it; the default ends the process.
    virtual void OnRowLimitReached(IStatement& in_statement) const;

    // True when the driver keeps the parameter-set statuses itself. Default:
    // false, the ODBC layer keeps them.
    virtual bool HandleParameterSetStatuses(IQueryExecutor& in_executor, unsigned short* io_statuses,
                                            unsigned short* io_operations, uint64_t in_count);

    // After SQLBindParameter has filled the parameter's descriptors. Default:
    // nothing.
    virtual void SqlBindParameterPostHook(IStatement& in_statement, uint16_t in_parameterNumber,
                                          DSIParameterType in_parameterType, int16_t in_valueType, int16_t in_sqlType,
                                          uint64_t in_columnSize, int16_t in_decimalDigits, bool in_isValueNull,
                                          int64_t in_bufferLength, Support::SqlTypeMetadata& io_sqlMetadata,
                                          Support::SqlCTypeMetadata& io_cMetadata);

    // How connection-setting keys compare. Default: plain case-insensitive
    // comparison without Turkic case folding.
    virtual Support::tavro_wstring::CaseInsensitiveBehaviour
    GetCaseInsensitiveBehaviourForConnSettings(IConnection& in_connection);

    // Before SQLBindParameter looks at its arguments; the hook may change any
    // of them. Default: nothing.
    virtual void SqlBindParameterPreHook(IStatement& in_statement, uint16_t& io_parameterNumber,
                                         int16_t& io_inputOutputType, int16_t& io_valueType, int16_t& io_parameterType,
                                         uint64_t& io_columnSize, int16_t& io_decimalDigits, void*& io_value,
                                         int64_t& io_bufferLength, int64_t*& io_indicator);

    // Default: nothing.
    virtual void SqlGetDataPreHook(IStatement& in_statement, uint16_t in_column,
                                   const Support::SqlTypeMetadata& in_sqlMetadata, Support::SqlCData& io_target);

    // Whether auto-commit may be turned off on a data source without
    // transactions that is not read-only. Default: false, refused as an
    // optional feature not implemented.
    virtual bool AllowFakeTransactions(IConnection& in_connection);

    // The catalog filter of a catalog function called with a null catalog.
    // Default: the connection's current catalog.
    virtual Support::tavro_wstring GetFilterForNullCatalog(DSIMetadataTableID in_tableId, IStatement& in_statement);

    // Default: true, implementation parameter descriptors are filled in
    // automatically.
    virtual bool EnableAutoIPDByDefault(IConnection& in_connection);

    // After SQLDescribeParam has computed its answers. Default: nothing.
    virtual void SQLDescribeParamPostHook(IStatement& in_statement, uint16_t in_parameterNumber, short* io_dataType,
                                          unsigned long* io_parameterSize, short* io_decimalDigits, short* io_nullable,
                                          const Support::SqlTypeMetadata& in_metadata);

    // Default: true, a forward-only cursor enforces its fetch orientation.
    virtual bool StrictFowardOnlyCursorOrientation(IConnection& in_connection);

    // Whether the length descriptor field reports the column size (true) or
    // 0. Default: true.
    virtual bool IsLengthKnown(const Support::SqlTypeMetadata& in_metadata);
};

} // namespace DSI
} // namespace Tavro
