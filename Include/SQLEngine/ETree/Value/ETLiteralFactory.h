#pragma once

#include "SQLEngine/ETree/Value/ETLiteral.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

// Makes the literal node of a constant of the tree from its text and type.
class ETLiteralFactory
{
public:
    // Character types give an ETVariableLiteral, binary types an
    // ETBinaryLiteral, the fixed-size types of the value-type list (chosen
    // by SQL code and, for the integers, the unsigned flag) an
    // ETFixedLiteral; SQL_BIT and every other code give null. The type must
    // not be null (an internal assertion) and is not kept. A text that does
    // not parse raises the parser's error.
    static Support::SharedPtr<ETLiteral> MakeNewLiteral(const Support::tavro_wstring& in_text,
                                                        Support::SqlTypeMetadata* in_sqlTypeMetadata);
};

} // namespace SQLEngine
} // namespace Tavro
