// How many allocations the test program has made: every global operator new
// of the process, the loaded model library's included, is counted by the
// replacement in tests/support/counting_new.cpp (the varnholt_counting_new
// object library, linked into the test programs that read the count).
#pragma once

namespace test_support {

long allocation_count();

}  // namespace test_support
