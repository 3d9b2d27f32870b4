#pragma once

// Set when the tests are built with the address sanitizer: a few long frame-by-frame checks
// outlast the sanitizer run's time limit there and are left to the Release run.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BF_SLOW_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BF_SLOW_UNDER_SANITIZER 1
#endif
