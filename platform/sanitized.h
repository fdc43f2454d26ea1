/* ORVANTIS_SANITIZED: 1 in a build under AddressSanitizer (GCC or Clang),
 * whose checks slow the work down and watch only the C library's
 * blocks. */
#ifndef ORVANTIS_PLATFORM_SANITIZED_H
#define ORVANTIS_PLATFORM_SANITIZED_H

#if defined(__SANITIZE_ADDRESS__)
#define ORVANTIS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTIS_SANITIZED 1
#endif
#endif
#ifndef ORVANTIS_SANITIZED
#define ORVANTIS_SANITIZED 0
#endif

#endif
