#pragma once

// The checking build (AddressSanitizer) runs the host several times slower than the normal
// build: TOLVEX_HOST_SLOWED is defined there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVEX_HOST_SLOWED 1
#endif
#endif

// The checking build looks for memory faults and undefined behaviour, not for values marked
// twice: a sweep over the moments of a run takes one moment in CHECKING_STRIDE there, and the
// moments it takes run the code the others run. The normal build takes every moment.
#ifdef TOLVEX_HOST_SLOWED
inline constexpr int CHECKING_STRIDE = 2;
#else
inline constexpr int CHECKING_STRIDE = 1;
#endif
