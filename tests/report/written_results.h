// Result files for the report's tests, written by ob_cmd's own writers, so that a change of layout
// on either side (writer or report) fails a test.
#pragma once

#include <string>
#include <vector>

#include "platform/calendar.h"
#include "results/header_info.h"
#include "statistics/noise_events.h"

namespace testresults {

// One row: its end time, its level (Leq, or every band's level), overload and the gap marker.
struct Row {
    ClockSeconds end = 0;
    double leqDb = 0.0;
    unsigned overload = 0;
    bool gap = false;
    double l90Db = 40.0;
};

// One row of the rating file: the interval's end, LAeq and its Kt and KI (0: none).
struct RatingRow {
    ClockSeconds end = 0;
    double laeqDb = 0.0, ktDb = 0.0, kiDb = 0.0;
};

// A session's results as ob_cmd names them: "<dir>/<name>.csv" ..., with bin "<dir>/<name>/GEN_...".
class WrittenSession {
public:
    WrittenSession(const std::string& directory, const std::string& name, bool bin, ClockSeconds start, ClockSeconds stop,
                   unsigned intervalMinutes, unsigned leqSeconds = 10);
    // The general file: Leq and L90 as given, Lmax 70, L10 55, Lmin 38, battery 7.3.
    void general(const std::vector<Row>& rows);
    // The broadband Leq series, continued in part files of lineLimit lines.
    void leq(const std::vector<Row>& rows, unsigned lineLimit = 1'048'576) { series(rows, BandSet::None, lineLimit); }
    // The octave band Leq series, every band at the row's level; it comes with an empty broadband
    // file, so it is written before the broadband series.
    void bandLeq(const std::vector<Row>& rows) { series(rows, BandSet::Octave, 1'048'576); }
    // The octave band statistics files: band k at leqDb + k.
    void bands(const std::vector<Row>& rows);
    // The band-pass channel 250 to 1000 Hz.
    void filtered(const std::vector<Row>& rows);
    // The rating file (-rating).
    void rating(const std::vector<RatingRow>& rows);
    structHeaderInfo& header() { return header_; }

private:
    void series(const std::vector<Row>& rows, BandSet bandSet, unsigned lineLimit);
    structOutputNaming naming_;
    structHeaderInfo header_;
};

structClockTime clockTime(ClockSeconds t, unsigned tenth = 0);
FileTime fileTime(double clockSeconds);

// The text of an events file written by EventsFile with the given trigger and events (times as
// clock seconds with tenths: start, end, LAmax time).
struct Event {
    double start = 0.0, end = 0.0, lamaxTime = 0.0;
    double laeq = 60.0, lamax = 70.0;
    bool cut = false;
};
std::string eventsText(const structEventSettings& settings, const std::vector<Event>& events);
// The same with the Exclude column a user adds: per event "1", "0" or "".
std::string withExcludeColumn(const std::string& written, const std::vector<std::string>& marks);

} // namespace testresults
