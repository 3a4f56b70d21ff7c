/*
 * Appends printf-style text to a string, formatting into a 256-byte stack buffer first and, when
 * the text does not fit, formatting again from a copied argument list into the string's tail.
 */
#include "results/text_format.h"

#include <cstdarg>
#include <cstdio>

void appendFormat(std::string& out, const char* format, ...)
{
    char local[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (length > 0) {
        if (static_cast<size_t>(length) < sizeof local) {
            out.append(local, static_cast<size_t>(length));
        } else {
            // Longer than the local buffer: format again straight into the string's tail.
            const size_t start = out.size();
            // The extra byte holds vsnprintf's terminator; the resize after the call drops it
            // again.
            out.resize(start + static_cast<size_t>(length) + 1);
            std::vsnprintf(out.data() + start, static_cast<size_t>(length) + 1, format, again);
            out.resize(start + static_cast<size_t>(length));
        }
    }
    va_end(again);
}
