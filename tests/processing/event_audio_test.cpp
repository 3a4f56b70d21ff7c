#include <gtest/gtest.h>

#include "processing/event_audio.h"

namespace {

constexpr FileTime kSecond = kTicksPerSecond;

// The clip's span: 2 s either side of the event; for an event over 60 s, the 60 s around the
// LAmax record's middle, kept inside the event; always inside the recording's limits.
TEST(EventClipSpanTest, MarginsLongEventsAndRecordingLimits)
{
    const FileTime t0 = 1000 * kSecond;
    struct Case {
        const char* name;
        double start, end, lmax;          // seconds after t0 (lmax: the record's time stamp)
        double limitStart, limitEnd;      // seconds after t0; negative: none
        double from, length;              // expected, seconds
    };
    const Case cases[] = {
        {"a 10 s event", 10, 20, 15, -1, -1, 8, 14},
        {"a 100 s event, LAmax in its middle", 10, 110, 70.1, -1, -1, 40.05, 60},
        {"a 100 s event, LAmax near its start", 10, 110, 12, -1, -1, 10, 60},
        {"a 100 s event, LAmax near its end", 10, 110, 109, -1, -1, 50, 60},
        {"inside its recording", 10, 20, 15, 9, 21, 9, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        structNoiseEvent e;
        auto at = [&](double s) { return t0 + static_cast<FileTime>(s * static_cast<double>(kSecond) + 0.5); };
        e.start = at(c.start);
        e.end = at(c.end);
        e.lmaxTime = at(c.lmax);
        const structClipSpan span = eventClipSpan(e, c.limitStart < 0 ? 0 : at(c.limitStart),
                                                  c.limitEnd < 0 ? UINT64_MAX : at(c.limitEnd));
        EXPECT_EQ(span.from, at(c.from));
        EXPECT_EQ(span.samples, static_cast<uint64_t>(c.length * 48000 + 0.5));
    }
}

} // namespace
