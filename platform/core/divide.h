// Integer division rounded toward minus or plus infinity, for the
// mapping and the rasteriser's exact arithmetic (64 and 128 bits).
#ifndef ORVANTIS_PLATFORM_CORE_DIVIDE_H
#define ORVANTIS_PLATFORM_CORE_DIVIDE_H

namespace orvantis::platform::core {

// floor(a / b), b != 0.
template <class T>
T floor_div(T a, T b) {
    T q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

// ceil(a / b), b != 0.
template <class T>
T ceil_div(T a, T b) {
    return -floor_div<T>(-a, b);
}

}  // namespace orvantis::platform::core

#endif
