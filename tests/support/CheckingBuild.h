#pragma once

// The checking build (AddressSanitizer) runs the host several times slower than the normal
// build: TOLVEX_HOST_SLOWED is defined there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVEX_HOST_SLOWED 1
#endif
#endif
