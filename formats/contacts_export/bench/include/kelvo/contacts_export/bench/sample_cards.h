// Sample contacts of the benchmarks, numbered so that no two are alike.
#pragma once

#include <kelvo/backupfile/reader.h>

#include <cstddef>

namespace kelvo::contacts_export::bench {

// Contact `i`: a name, two numbers and an address; `mixed`, a dozen texts,
// a birthday on every seventh and a 4 KB picture on every tenth too.
backupfile::DeviceContactRecord SampleCard(std::size_t i, bool mixed);

}  // namespace kelvo::contacts_export::bench
