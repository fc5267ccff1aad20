#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The current value of one dynamic parameter, shared by every node of that
// parameter number: the input bytes, already in the parameter's SQL type
// (never converted here), whether they are NULL, the DEFAULT marker, the
// holder an output parameter writes into, and the caches to tell when the
// value changes. Written between executions, one parameter set at a time.
class ETParameterData : public Support::UnsafeSharedObject
{
public:
    // A null in_data makes the value NULL. The output holder stays the
    // statement's.
    ETParameterData(const void* in_data, uint32_t in_length, bool in_isDefault, Support::SqlData* in_outputData);
    ~ETParameterData() override;

    // The value of the next execution; a null in_data for NULL. The same
    // nullness and bytes as before (outside DEFAULT) change nothing and tell
    // no listener; anything else clears DEFAULT and tells each listener.
    void SetInputData(const void* in_data, uint32_t in_length);

    // Whether the record holds no input (the SQL NULL).
    bool IsNull() const { return m_isNull; }
    bool IsDefaultValue() const { return m_isDefault; }
    // A change tells the listeners.
    void SetIsDefaultValue(bool in_isDefault);

    Support::SqlData* GetOutputData() const { return m_outputData; }

    // Kept once, in order of registration, not owned; a null listener
    // raises the invalid-argument error.
    void RegisterCacheInvalidationListener(ETCacheInvalidationListener* in_listener);
    const std::vector<ETCacheInvalidationListener*>& GetCacheInvalidationListeners() const { return m_listeners; }

    // A DEFAULT value cannot be read (the invalid-operation error). Character
    // and binary values are delivered from the request's offset, at most
    // its maximum size, and true says more remains; a fixed-size value is
    // copied whole and its stored length must be the holder's size (else
    // the invalid-operation error: the bytes come from the application).
    bool RetrieveData(ETDataRequest& io_request);

private:
    void StoreBytes(const void* in_data, uint32_t in_length);
    void InvalidateListeners();

    std::vector<unsigned char> m_inputData;
    bool m_isNull;
    Support::SqlData* m_outputData;
    bool m_isDefault;
    std::vector<ETCacheInvalidationListener*> m_listeners;
};

} // namespace SQLEngine
} // namespace Tavro
