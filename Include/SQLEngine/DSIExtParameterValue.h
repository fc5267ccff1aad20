// The holders of one argument value that a driver procedure or native
// fragment reads on demand.
#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/tavro_wstring.h"

#include <memory>

namespace Tavro {
namespace SQLEngine {

class ETValueExpr;

// One argument: its request (with a holder of the argument's type), the
// expression that produces it (not owned), the type under which it is read
// (variable and long forms as their fixed form, DECIMAL as NUMERIC, FLOAT as
// DOUBLE) and whether it is the keyword DEFAULT.
class DSIExtInputParameterValue
{
public:
    // A null metadata is an internal fault.
    DSIExtInputParameterValue(Support::SqlTypeMetadata* in_metadata, ETValueExpr* in_valueExpression,
                              bool in_isDefault);
    virtual ~DSIExtInputParameterValue();

    ETDataRequest& GetDataRequest() const { return *m_dataRequest; }
    ETValueExpr* GetValueExpression() const { return m_valueExpression; }
    Support::TDWType GetValueType() const { return m_valueType; }
    bool IsDefault() const { return m_isDefault; }

    // The type under which a value of the type is read.
    static Support::TDWType ReadTypeOf(Support::TDWType in_type);

private:
    // Shared, so that the values copy into the argument vector of Execute.
    std::shared_ptr<ETDataRequest> m_dataRequest;
    ETValueExpr* m_valueExpression;
    Support::TDWType m_valueType;
    bool m_isDefault;
};

// A positional argument of a procedure call.
class DSIExtParameterValue : public DSIExtInputParameterValue
{
public:
    using DSIExtInputParameterValue::DSIExtInputParameterValue;
};

// A named argument of a native fragment; never DEFAULT.
class DSIExtNamedInputParameterValue : public DSIExtInputParameterValue
{
public:
    DSIExtNamedInputParameterValue(const Support::tavro_wstring& in_name, Support::SqlTypeMetadata* in_metadata,
                                   ETValueExpr* in_valueExpression);

    const Support::tavro_wstring& GetName() const { return m_name; }

private:
    Support::tavro_wstring m_name;
};

} // namespace SQLEngine
} // namespace Tavro
