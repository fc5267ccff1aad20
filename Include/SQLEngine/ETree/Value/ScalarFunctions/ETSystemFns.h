#pragma once

#include "DSI/DSIConnPropertyKey.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETBinaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETNullaryFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtDataEngineContext;

// DATABASE() and USER() read a connection's string property once, through
// the data-engine context (which keeps the value it read first), when the
// node is built, and deliver it piece by piece from the request's offset. A
// connection without a string for it gives NULL, an empty string an empty
// value. The context is required.
class ETConnectionStringFn : public ETNullaryFn
{
public:
    bool RetrieveData(ETDataRequest& io_request) override;

protected:
    ETConnectionStringFn(DSIExtDataEngineContext* in_context, DSI::DSIConnPropertyKey in_key);

private:
    Support::tavro_wstring m_value;
};

// DATABASE(): the connection's current catalog.
class ETDatabaseFn final : public ETConnectionStringFn
{
public:
    explicit ETDatabaseFn(DSIExtDataEngineContext* in_context);

    Support::tavro_wstring GetLogString() const override;
};

// USER(): the connection's user name.
class ETUserFn final : public ETConnectionStringFn
{
public:
    explicit ETUserFn(DSIExtDataEngineContext* in_context);

    Support::tavro_wstring GetLogString() const override;
};

// NULL(): NULL on every row.
class ETNullFn final : public ETNullaryFn
{
public:
    ETNullFn() = default;

    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;
};

// IFNULL(e, alternative): a probe of e that copies no bytes (its request's
// maximum size is 0) tells whether it is NULL; then the chosen argument is
// read straight into the caller's request, with the caller's offset and
// maximum size, so long values come in pieces and the alternative is read
// only when e is NULL. A non-NULL e is therefore evaluated twice per row
// (only a driver-defined function could tell). Both arguments arrive in the
// result's type.
class ETIfNullFn final : public ETBinaryFnT<unsigned char, unsigned char>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETIfNullFn);
};

} // namespace SQLEngine
} // namespace Tavro
