#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

#include <vector>

// The members every function class over an argument holder declares: the
// holder's constructor, its log string and its computation.
#define ET_DECLARE_SCALAR_FN_MEMBERS(cls)                                         \
public:                                                                           \
    cls(std::vector<::Tavro::Support::SqlTypeMetadata*>& in_metadata,             \
        ::Tavro::Support::AutoPtr<::Tavro::SQLEngine::ETValueList> in_arguments); \
    ::Tavro::Support::tavro_wstring GetLogString() const override;                \
    bool RetrieveData(::Tavro::SQLEngine::ETDataRequest& io_request) override

// A class template of one value type, declared once with its instances made
// in its own translation unit from a type list.
#define ET_DECLARE_EXTERN_SCALAR_FN(cls, T) extern template class cls<T>;
