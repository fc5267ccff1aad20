// The metadata filter factory a connection has unless its driver supplies
// its own.
#pragma once

#include "DSI/IMetadataFilterFactory.h"

namespace Tavro {
namespace DSI {

// A forward declaration is enough here because the header only stores and returns a pointer; code
// that calls through that pointer has to include the full definition of IConnection.
class IConnection;

// Makes the filter classes of the DSI layer on its connection; the catalog
// function is not consulted.
class DSIDefaultMetadataFilterFactory : public IMetadataFilterFactory
{
public:
    /// The connection owns the factory and outlives it.
    explicit DSIDefaultMetadataFilterFactory(IConnection* in_connection);
    // Destroying the factory through an IMetadataFilterFactory pointer ends up here, because the
    // interface's destructor is virtual. The connection must not be deleted from here: it owns the
    // factory, so that would destroy the owner from inside its own part. The factory may also go
    // while the connection is itself being torn down, so the destructor should not rely on calls
    // through the pointer.
    ~DSIDefaultMetadataFilterFactory() override;

    // Lends the pointer without passing on ownership: the caller must not delete it or use it
    // after the connection is gone. The method is const but the connection it returns is not, so
    // even a holder of a const factory can change the connection.
    IConnection* GetConnection() const { return m_connection; }

    /// An OAMetadataFilter.
    Support::AutoPtr<DSIMetadataFilter> CreateOrdinaryFilter(const Support::tavro_wstring& in_value,
                                                             const Support::tavro_wstring& in_escape,
                                                             const Support::tavro_wstring& in_quote,
                                                             DSIMetadataTableID in_tableId,
                                                             DSIOutputMetadataColumnTag in_tag, bool in_isWide) override;
    /// A PVMetadataFilter.
    Support::AutoPtr<DSIMetadataFilter> CreatePatternValueFilter(const Support::tavro_wstring& in_value,
                                                                 const Support::tavro_wstring& in_escape,
                                                                 const Support::tavro_wstring& in_quote,
                                                                 DSIMetadataTableID in_tableId,
                                                                 DSIOutputMetadataColumnTag in_tag,
                                                                 bool in_isWide) override;
    /// An IDMetadataFilter.
    Support::AutoPtr<DSIMetadataFilter> CreateIdentifierFilter(const Support::tavro_wstring& in_value,
                                                               const Support::tavro_wstring& in_escape,
                                                               const Support::tavro_wstring& in_quote,
                                                               DSIMetadataTableID in_tableId,
                                                               DSIOutputMetadataColumnTag in_tag,
                                                               bool in_isWide) override;
    /// A VLMetadataFilter.
    Support::AutoPtr<DSIMetadataFilter> CreateValueListFilter(const Support::tavro_wstring& in_value,
                                                              const Support::tavro_wstring& in_escape,
                                                              const Support::tavro_wstring& in_quote,
                                                              DSIMetadataTableID in_tableId,
                                                              DSIOutputMetadataColumnTag in_tag,
                                                              bool in_isWide) override;
    /// A SmallIntMetadataFilter.
    Support::AutoPtr<DSIMetadataFilter> CreateSmallIntFilter(DSIMetadataTableID in_tableId,
                                                             DSIOutputMetadataColumnTag in_tag,
                                                             int16_t in_value) override;

private:
    // A plain pointer, since an owning one would make the connection and its factory own each
    // other. It has no initialiser here, so the constructor must set it. It is the only data
    // member this class adds, so the class itself records nothing about the filters it has made.
    IConnection* m_connection;
};

} // namespace DSI
} // namespace Tavro
