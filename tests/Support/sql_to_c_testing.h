// Helpers of the tests that run converters through the converter factory:
// value holders and application buffers made from ODBC type codes, a warning
// listener that ignores what it is given, and the parameters of a raised
// error.
#pragma once

#include "QuietWarningListener.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace FerrowTest {

using namespace Tavro::Support;

// Small builders of metadata and holders for one test.
class SqlToCHolders
{
public:
    SqlToCHolders()
    {
        m_sqlFactory.SetSqlDataTypeUtilities(&m_utilities);
        m_cFactory.SetSqlCDataTypeUtilities(&m_cUtilities);
        m_sqlFactory.SetCharEncoding(ENC_UTF_8);
        m_sqlFactory.SetWCharEncoding(ENC_UTF_16LE);
        m_cFactory.SetCCharEncoding(ENC_UTF_8);
    }

    /// An SQL value of the ODBC type holding in_bytes.
    SqlData& Value(int16_t in_sqlType, const std::string& in_bytes)
    {
        m_sqlMetadata.push_back(m_sqlFactory.CreateNewSqlTypeMetadata(in_sqlType));
        m_values.push_back(m_dataFactory.CreateNewSqlData(m_sqlMetadata.back().Get()));
        SqlData& value = *m_values.back();
        value.SetLength(static_cast<uint32_t>(in_bytes.size()));
        if (!in_bytes.empty())
        {
            std::memcpy(value.GetBuffer(), in_bytes.data(), in_bytes.size());
        }
        return value;
    }

    /// An SQL value of the ODBC type with no value yet, of the declared length
    /// (characters for text, bytes for binary; 0 for no limit).
    SqlData& Column(int16_t in_sqlType, uint64_t in_length = 0)
    {
        m_sqlMetadata.push_back(m_sqlFactory.CreateNewSqlTypeMetadata(in_sqlType));
        m_sqlMetadata.back()->SetLengthOrIntervalPrecision(in_length);
        m_values.push_back(m_dataFactory.CreateNewSqlData(m_sqlMetadata.back().Get()));
        return *m_values.back();
    }

    /// A bound parameter of the ODBC C type holding the bytes of in_value.
    SqlCData& Parameter(int16_t in_cType, std::vector<unsigned char>& in_value)
    {
        SqlCData& parameter = Buffer(in_cType, in_value);
        parameter.SetDataLength(in_value.size());
        return parameter;
    }

    /// An application buffer of the ODBC C type over in_buffer.
    SqlCData& Buffer(int16_t in_cType, std::vector<unsigned char>& in_buffer)
    {
        m_buffers.push_back(AutoPtr<SqlCData>(new SqlCData(m_cFactory, in_cType)));
        SqlCData& buffer = *m_buffers.back();
        buffer.GetMetadata()->SetOctetLength(in_buffer.size());
        buffer.SetData(in_buffer.data());
        buffer.SetBufferPresent(true);
        return buffer;
    }

    SqlDataTypeUtilities m_utilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlTypeMetadataFactory m_sqlFactory;
    SqlCTypeMetadataFactory m_cFactory;
    SqlDataFactory m_dataFactory;
    std::vector<AutoPtr<SqlTypeMetadata>> m_sqlMetadata;
    std::vector<AutoPtr<SqlData>> m_values;
    std::vector<AutoPtr<SqlCData>> m_buffers;
};

// The factory hands the listener only to its custom hooks; nothing posts.
typedef QuietWarningListener SilentListener;

/// The message parameters of a raised error, joined by "|".
inline std::string ParametersOf(const ErrorException& in_error)
{
    std::string text;
    for (const tavro_wstring& parameter : in_error.GetMessageParams())
    {
        text += (text.empty() ? "" : "|") + parameter.GetAsUTF8();
    }
    return text;
}

} // namespace FerrowTest
