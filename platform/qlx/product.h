#pragma once

namespace qlx {
namespace product {

// Whole days since the suite was installed on this machine, 0 when unknown.
// The stand-in counts from the creation of the home folder; tests set it
// through platform/testing/producttesting.h.
int getInstalledDays();

} // namespace product
} // namespace qlx
