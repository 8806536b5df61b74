// How this build treats a use of memory after its owner is gone: under
// AddressSanitizer every such read is reported; a strict host
// (VARNHOLT_STRICT_ARRAYS) poisons destroyed arrays and ends the process on a
// call of the API with one.
#pragma once

namespace test_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

#if defined(VARNHOLT_STRICT_ARRAYS) && VARNHOLT_STRICT_ARRAYS
inline constexpr bool kStrictArrays = true;
#else
inline constexpr bool kStrictArrays = false;
#endif

}  // namespace test_support
