// Trace records: a location tag, a line number and a printf-style format. This product's
// sink discards them; the arguments are still checked against the format at compile time.
#pragma once

#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
inline void TraceRecord(const char* /*location*/, int /*line*/, const char* /*format*/, ...) {}

#define QMC_TRACE(location, ...) TraceRecord(location, __LINE__, __VA_ARGS__)
