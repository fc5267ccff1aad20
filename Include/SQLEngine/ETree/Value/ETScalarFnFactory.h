// The one place where a call of a built-in scalar function becomes an
// execution-tree node: the function and, for the functions with several
// typed forms, one type of the call (or EXTRACT's field word) choose one
// compiled class.
#pragma once

#include "SQLEngine/ETree/Value/ETScalarFn.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEScalarFn;
class DSIExtDataEngineContext;

class ETScalarFnFactory
{
public:
    // The node of the call over its converted arguments (none for a call
    // without arguments), owned by the caller; a node with arguments owns
    // the list. A deciding type outside its table raises the invalid-type
    // error (naming the call's result type; EXTRACT names its source), a
    // field EXTRACT's source has not the invalid-extract-type error, POWER
    // with an exponent neither INTEGER nor DOUBLE the incompatible-argument
    // error, CONVERT and CAST the logic error and an identifier above 75 the
    // invalid-argument error. On every failure the list is destroyed.
    static Support::SharedPtr<ETScalarFn> MakeNewScalarFn(AEScalarFn* in_node,
                                                          DSIExtDataEngineContext* in_dataEngineContext,
                                                          Support::AutoPtr<ETValueList> in_arguments);

    ETScalarFnFactory() = delete;
};

} // namespace SQLEngine
} // namespace Tavro
