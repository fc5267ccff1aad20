// The only place where SQL type metadata is made from an ODBC SQL type code:
// applies the standard defaults of every SQL type, lets a driver substitute
// its own metadata through the virtual hooks (asked first; the standard path
// follows when a hook declines), resets metadata to the defaults of a type and
// performs every change of signedness. Holds no mutable state after
// construction and may be shared by all threads.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlDataTypeUtilities;

class SqlTypeMetadataFactory
{
public:
    /// The default instance: the process-wide SQL type utilities and the
    /// database encodings of the moment. Fails only when memory runs out.
    SqlTypeMetadataFactory();
    virtual ~SqlTypeMetadataFactory();

    SqlTypeMetadataFactory(const SqlTypeMetadataFactory&) = delete;
    SqlTypeMetadataFactory& operator=(const SqlTypeMetadataFactory&) = delete;

    /// New metadata owned by the caller: the custom hook's, else standard
    /// metadata bound to this factory. A code without defaults raises
    /// "SQLTypeNotSupported".
    AutoPtr<SqlTypeMetadata> CreateNewSqlTypeMetadata(int16_t in_sqlType, bool in_isUnsigned = false,
                                                      TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED);

    /// Resets the metadata to the defaults of in_sqlType, keeping the fields
    /// the type keeps over a reset (its declared length, for instance).
    void SetTypeDefaults(int16_t in_sqlType, SqlTypeMetadata& io_metadata);

    /// Nothing when the metadata already has that signedness.
    void SetTypeSign(SqlTypeMetadata& io_metadata, bool in_isUnsigned);

    /// None set: the process-wide instance is used. Not owned.
    void SetSqlDataTypeUtilities(SqlDataTypeUtilities* in_utilities) { m_utilities = in_utilities; }
    SqlDataTypeUtilities* GetSqlDataTypeUtilities() const { return m_utilities; }

    EncodingType GetCharEncoding() const { return m_charEncoding; }
    void SetCharEncoding(EncodingType in_encoding) { m_charEncoding = in_encoding; }
    EncodingType GetWCharEncoding() const { return m_wcharEncoding; }
    void SetWCharEncoding(EncodingType in_encoding) { m_wcharEncoding = in_encoding; }

protected:
    /// Driver hooks; the base versions decline (empty, false).
    virtual AutoPtr<SqlTypeMetadata> CreateNewCustomSqlTypeMetadata(int16_t in_sqlType, bool in_isUnsigned,
                                                                    TDWBufferOwnership in_ownership);
    virtual bool SetCustomTypeDefaults(int16_t in_sqlType, SqlTypeMetadata& io_metadata);
    virtual bool SetCustomTypeSign(SqlTypeMetadata& io_metadata, bool in_isUnsigned);
    /// The signedness a reset gives (true: unsigned); signed for every
    /// standard type. A driver whose server has unsigned types overrides it.
    virtual bool GetStandardSignednessDefaults(int16_t in_sqlType);

    void SetupStandardMetadata(SqlTypeMetadata& io_metadata, int16_t in_sqlType, bool in_isUnsigned,
                               TDWBufferOwnership in_ownership);
    void SetStandardTypeSign(SqlTypeMetadata& io_metadata, bool in_isUnsigned);
    void SetStandardTypeDefaults(int16_t in_sqlType, SqlTypeMetadata& io_metadata);

private:
    const SqlDataTypeUtilities& GetUtilities() const;
    [[noreturn]] void ThrowTypeNotSupported(int16_t in_sqlType) const;

    SqlDataTypeUtilities* m_utilities;
    EncodingType m_charEncoding;
    EncodingType m_wcharEncoding;
};

} // namespace Support
} // namespace Tavro
