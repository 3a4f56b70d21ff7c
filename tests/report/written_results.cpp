// Result files written by ob_cmd's writers for the report's tests.
#include "written_results.h"

#include <cmath>
#include <stdexcept>

#include "results/band_files.h"
#include "results/events_file.h"
#include "results/filtered_file.h"
#include "results/general_file.h"
#include "results/leq_file.h"
#include "results/rating_file.h"
#include "support/test_support.h"

namespace testresults {

namespace {

// L10 55 and the row's L90 (the percentiles of every session here).
structIntervalResult intervalRow(const Row& row, double offsetDb = 0.0)
{
    // Every session writer here shares this row: the percentile values are L10 55 and the row's
    // L90, two values to match the two percentiles the constructor puts in the header. The gap
    // flag becomes 1 or 0, and offsetDb shifts the Leq only. bands() passes the band index, so
    // leqDb 50 gives 53 for band 3.
    return {clockTime(row.end), row.gap ? 1U : 0U, row.overload, 11.5F, 7.3F, 38.0F, 70.0F,
            static_cast<float>(row.leqDb + offsetDb), 72.0F, {55.0F, static_cast<float>(row.l90Db)}};
}

void check(const Status& status, const char* what)
{
    // A failed Status becomes an exception that names the file kind and gives the writer's
    // message, so a setup failure stops the test with its reason.
    if (!status.isOk())
        throw std::runtime_error(std::string("writing the test's ") + what + " failed: " + status.message());
}

} // namespace

structClockTime clockTime(ClockSeconds t, unsigned tenth)
{
    // Floor division puts times before 0 on the previous day. For t = -1, (-1 - 86399) / 86400 =
    // -1, so s = -1 + 86400 = 86399, which is 23:59:59. Plain truncation would give day 0 and a
    // negative second count.
    const int64_t day = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    int year = 0;
    unsigned month = 0, dayOfMonth = 0;
    civilFromDays(day, year, month, dayOfMonth);
    // s now lies in 0 to 86399, so s = 3725 gives 01:02:05.
    const int64_t s = t - day * 86400;
    return {static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(dayOfMonth),
            static_cast<uint16_t>(s / 3600), static_cast<uint16_t>(s / 60 % 60), static_cast<uint16_t>(s % 60),
            static_cast<uint16_t>(tenth)};
}

FileTime fileTime(double clockSeconds)
{
    // Clock seconds are split into whole seconds (floored) and rounded tenths, so 12.34 gives
    // second 12 and tenth 3.
    const ClockSeconds whole = static_cast<ClockSeconds>(std::floor(clockSeconds));
    FileTime t = 0;
    clockToFileTime(clockTime(whole, static_cast<unsigned>(std::lround((clockSeconds - static_cast<double>(whole)) * 10.0))), t);
    return t;
}

WrittenSession::WrittenSession(const std::string& directory, const std::string& name, bool bin, ClockSeconds start,
                               ClockSeconds stop, unsigned intervalMinutes, unsigned leqSeconds)
{
    // The writers' naming expects the output directory with its trailing separator.
    naming_.outputDirectory = directory + "/";
    naming_.sessionName = name;
    naming_.binMode = bin;
    header_.serialNumber = "KS0042";
    header_.title = "Survey";
    header_.frequencyWeighting = FrequencyWeighting::A;
    header_.bandFrequencyWeighting = FrequencyWeighting::Z;
    header_.statisticsInterval = intervalMinutes;
    header_.leqInterval = leqSeconds;
    header_.sessionTimeWeightingMs = 125;
    header_.bandTimeWeighting = TimeWeighting::F;
    // Carries clockTime's date and time, without the tenths, into the header's calendar form; the
    // third and last fields stay 0.
    auto calendar = [](ClockSeconds t) {
        const structClockTime c = clockTime(t);
        return structCalendarTime{c.year, c.month, 0, c.day, c.hour, c.minute, c.second, 0};
    };
    header_.sessionStart = calendar(start);
    header_.sessionEnd = calendar(stop);
    header_.percentiles = {10.0F, 90.0F};
}

void WrittenSession::general(const std::vector<Row>& rows)
{
    GeneralFile file;
    check(file.open(naming_, header_.frequencyWeighting, header_.statisticsInterval, TimeWeighting::F), "general file");
    // The result of each single write is discarded. The failure status read after close is what
    // makes the test throw.
    static_cast<void>(file.writeHeader(header_, TimeWeighting::F));
    for (const Row& row : rows)
        static_cast<void>(file.writeRow(intervalRow(row)));
    file.close();
    check(file.failure(), "general file");
}

// The broadband series (bandSet None) or the band series, every band at the row's level.
void WrittenSession::series(const std::vector<Row>& rows, BandSet bandSet, unsigned lineLimit)
{
    structLeqPartNumbers parts;
    LeqFiles files(bandSet, parts, lineLimit);
    check(files.open(naming_, header_.leqInterval, header_.frequencyWeighting, TimeWeighting::F, FrequencyWeighting::Z,
                     TimeWeighting::F), "Leq file");
    static_cast<void>(files.writeHeaders(header_, std::string()));
    for (const Row& row : rows) {
        structLeqRow r;
        r.time = clockTime(row.end);
        r.overload = row.overload;
        // Twelve is the octave band count, as in bands(); the broadband series gets a single
        // level.
        r.levels.assign(bandSet == BandSet::None ? 1 : 12, static_cast<float>(row.leqDb));
        static_cast<void>(files.writeRow(r));
    }
    files.closeBroadband();
    files.closeBand();
    check(files.failure(), "Leq file");
}

void WrittenSession::bands(const std::vector<Row>& rows)
{
    BandFiles files(BandSet::Octave);
    check(files.open(naming_, header_.bandFrequencyWeighting, header_.statisticsInterval, header_.bandTimeWeighting), "band files");
    static_cast<void>(files.writeHeaders(header_));
    // For each interval row, band indices 0 to 11 are written in turn, so leqDb 50 writes 50 to
    // band 0 and 61 to band 11.
    for (const Row& row : rows)
        for (uint32_t band = 0; band < 12; ++band)
            static_cast<void>(files.writeRow(intervalRow(row, band), band));
    files.close();
    check(files.failure(), "band files");
}

void WrittenSession::filtered(const std::vector<Row>& rows)
{
    structAuxSettings aux;
    aux.frequencyWeighting = FrequencyWeighting::A;
    aux.timeWeighting = TimeWeighting::F;
    aux.filterType = FilterType::BandPass;
    aux.edges[0] = 250.0F;
    aux.edges[1] = 1000.0F;
    FilteredFile file;
    check(file.open(naming_, aux, header_.statisticsInterval), "filtered file");
    static_cast<void>(file.writeHeader(header_, aux));
    for (const Row& row : rows)
        static_cast<void>(file.writeRow(intervalRow(row)));
    file.close();
    check(file.failure(), "filtered file");
}

std::string eventsText(const structEventSettings& settings, const std::vector<Event>& events)
{
    // Each call writes into its own temporary directory under the session name S, not in bin mode,
    // and returns the file's text. The WrittenSession there only supplies a header with a 15
    // minute interval and with start and stop at 0.
    testsupport::TempDir dir;
    structOutputNaming naming;
    naming.outputDirectory = dir.path() + "/";
    naming.sessionName = "S";
    WrittenSession session(dir.path(), "S", false, 0, 0, 15);
    EventsFile file;
    check(file.open(naming, settings, BandSet::None), "events file");
    check(file.writeHeaders(session.header(), settings, TimeWeighting::F), "events file");
    uint32_t number = 0;
    for (const Event& e : events) {
        structNoiseEvent n;
        n.number = ++number;
        n.start = fileTime(e.start);
        n.end = fileTime(e.end);
        n.lmaxTime = fileTime(e.lamaxTime);
        // Duration comes from the clock times, and LAE is LAeq plus 10 log10 of it, so LAeq 60
        // over 10 s gives 70. Events are numbered from 1, and LCmax is set 2 dB above LAmax.
        n.durationSeconds = e.end - e.start;
        n.laeq = e.laeq;
        n.lae = e.laeq + 10.0 * std::log10(n.durationSeconds);
        n.lamax = e.lamax;
        n.lcmax = e.lamax + 2.0;
        n.cut = e.cut;
        check(file.writeEvent(n, std::string()), "events file");
    }
    file.close();
    check(file.failure(), "events file");
    return testsupport::readFile(dir / "S_EVENTS.csv");
}

std::string withExcludeColumn(const std::string& written, const std::vector<std::string>& marks)
{
    // Rebuilds the text line by line on CRLF. Lines before the column line starting with "Event"
    // are copied unchanged. That line, and each non-empty line after it, loses its trailing commas
    // and gains one more quoted field.
    std::string out;
    size_t row = 0;
    bool columns = false;
    for (size_t at = 0; at < written.size();) {
        const size_t end = written.find("\r\n", at);
        std::string line = written.substr(at, end - at);
        at = end + 2;
        if (line.rfind("\"Event\"", 0) == 0) {
            columns = true;
            line = line.substr(0, line.find_last_not_of(',') + 1) + ",\"Exclude\"";
        } else if (columns && !line.empty()) {
            // Marks are used in order, one per non-empty event line, and marks.at throws if there
            // are fewer marks than lines. With mark 0, the line "1","x", becomes "1","x","0".
            line = line.substr(0, line.find_last_not_of(',') + 1) + ",\"" + marks.at(row++) + "\"";
        }
        out += line + "\r\n";
    }
    return out;
}

void WrittenSession::rating(const std::vector<RatingRow>& rows)
{
    RatingFile file;
    check(file.open(naming_, header_.statisticsInterval), "rating file");
    static_cast<void>(file.writeHeader(header_));
    for (const RatingRow& r : rows) {
        structRatingRow row;
        row.time = clockTime(r.end);
        row.laeqDb = r.laeqDb;
        // A tone is added only when Kt is above 0, and an onset only when KI is above 0, timed 100
        // s before the interval's end. The rating is the sum, so LAeq 55 with Kt 3 and KI 0 rates
        // 58.
        if (r.ktDb > 0.0)
            row.tone = structTone{500.0, 50.0, 40.0, 4.0 + r.ktDb, r.ktDb};
        if (r.kiDb > 0.0)
            row.onset = structOnset{fileTime(static_cast<double>(r.end) - 100.0), 20.0, 200.0, 6.0, r.kiDb};
        row.ratingDb = r.laeqDb + r.ktDb + r.kiDb;
        row.audioSeconds = 900.0;
        // Unlike the other writers here, a failed row throws at once.
        if (!file.writeRow(row))
            throw std::runtime_error("writing the test's rating row failed");
    }
    file.close();
    check(file.failure(), "rating file");
}

} // namespace testresults
