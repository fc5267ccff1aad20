#pragma once

#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

// A value typed by a driver object (a driver's function or aggregate): the
// node points at the result type the object holds and never owns it, so the
// type outlives the node; after a type update the object may hold another,
// and the node is pointed at that one. The column metadata is the node's own,
// its size taken from the driver's type.
template <class Base>
class AEDriverTypedValueT : public Base
{
public:
    // Raises the invalid-operation error while the node points at no type.
    Support::SqlTypeMetadata* GetMetadata() override
    {
        if (nullptr == m_driverType)
        {
            SETHROW_INVALID_OPR_IN("GetMetadata", "AETree/Value/AEValueExpr");
        }
        return m_driverType;
    }

    uint32_t GetColumnSize() override
    {
        const uint32_t length = this->GetOwnColumnMetadata().m_charOrBinaryLength;
        return (nullptr == m_driverType) ? length : m_driverType->GetColumnSize(length);
    }

    DSI::DSIColumnMetadata* GetColumnMetadata() override { return &this->GetOwnColumnMetadata(); }

protected:
    template <class... Args>
    explicit AEDriverTypedValueT(Args&&... in_args) : Base(std::forward<Args>(in_args)...), m_driverType(nullptr)
    {
    }
    AEDriverTypedValueT(const AEDriverTypedValueT&) = default;

    // A new node's binding: points at the driver's type, takes no part in
    // collation coercion and sizes its column from the type.
    void BindDriverType(Support::SqlTypeMetadata* in_type, const char* in_class, const char* in_sourcePath, int in_line)
    {
        PointAtDriverType(in_type);
        this->GetOwnColumnMetadata().m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(0);
        SizeColumnFromDriverType(in_class, in_sourcePath, in_line);
    }

    // Points at the driver's type (null: none).
    void PointAtDriverType(Support::SqlTypeMetadata* in_type) { m_driverType = in_type; }

    // Sets the column size from the length of the type pointed at, if any; a
    // length beyond 32 bits raises the number-cast error naming in_class and
    // in_sourcePath.
    void SizeColumnFromDriverType(const char* in_class, const char* in_sourcePath, int in_line)
    {
        if (nullptr != m_driverType)
        {
            this->GetOwnColumnMetadata().m_charOrBinaryLength = Support::tavro_number_cast_throw<uint32_t>(
                m_driverType->GetLengthOrIntervalPrecision(), in_class, in_sourcePath, in_line);
        }
    }

private:
    Support::SqlTypeMetadata* m_driverType;
};

} // namespace SQLEngine
} // namespace Tavro
