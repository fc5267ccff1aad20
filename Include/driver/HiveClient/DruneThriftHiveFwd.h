// The generated HiveServer1 interface, declared for headers that only name
// it.
#pragma once

namespace Apache {
namespace Hadoop {
namespace Hive {
class ThriftHiveIf;
}
} // namespace Hadoop
} // namespace Apache
