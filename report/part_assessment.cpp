// The assessment of a session page: the rating file read, and the rows per period. The page adds
// LAr up from the figures given (LAeq, Kt, KI to 0.1 dB) as the CSV does.
#include <cmath>
#include <filesystem>

#include "report/session_parts.h"

using nlohmann::json;

namespace {

// "<session>_RATING.csv" beside the other results, or "RATING_<interval>.csv" in the session's
// folder. Empty when there is none.
std::string ratingFile(const structReportSession& session, int intervalSeconds)
{
    namespace fs = std::filesystem;
    // The error_code makes a missing or unreadable path give false instead of throwing.
    std::error_code ec;
    // The folder layout names the file by the interval in minutes: 900 seconds gives kRatingTag,
    // "_15" and the extension. Otherwise the name is the session's name, "_" and kRatingTag.
    const fs::path path = fs::path(session.directory) /
                          (session.folderLayout ? std::string(kRatingTag) + "_" + std::to_string(intervalSeconds / 60) + kCsvExtension
                                                : session.name + "_" + kRatingTag + kCsvExtension);
    return fs::is_regular_file(path, ec) ? path.string() : std::string();
}

json figureJson(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

} // namespace

json assessmentData(const structReportSession& session, const structResultFile& general,
                    const std::vector<structPeriodRow>& periods, const std::vector<structSecondSpan>& excluded,
                    FileLog& log, std::vector<structAssessmentRow>& rows)
{
    // rating starts unread, so without a rating file assessPeriods gets no rating.
    structRatingRead rating;
    const std::string path = ratingFile(session, general.intervalSeconds);
    if (!path.empty()) {
        std::string text;
        // A file that cannot be opened keeps read false and lists no rows.
        if (!readWholeText(path, text))
            rating.problem = "the file cannot be opened";
        else
            rating = parseRatingText(text);
        const std::string name = std::filesystem::path(path).filename().string();
        json entry = {{"name", name}, {"what", "rating"}, {"rows", rating.rows.size()}};
        std::string line;
        if (!rating.problem.empty()) {
            entry["problem"] = rating.problem;
            // A problem with read true means the rows before it were kept.
            entry["partial"] = rating.read;
            line = name + (rating.read ? " was read in part: " : " could not be read: ") + rating.problem + ".";
        }
        log.addEntry(entry, line);
    }
    // A rating read in part is still used, since read is true for it.
    rows = assessPeriods(periods, general, excluded, rating.read ? &rating : nullptr);
    json list = json::array();
    for (const structAssessmentRow& row : rows) {
        const structAssessmentFigures f = assessmentFigures(row);
        json item = {{"day", formatDate(row.day)},
                     {"period", row.period},
                     {"leq", figureJson(f.leqDb)},
                     {"background", figureJson(f.backgroundDb)},
                     {"intervals", row.intervals},
                     {"low", row.background.lowestDb},
                     {"counts", row.background.counts},
                     {"kt", figureJson(f.ktDb)},
                     {"ki", figureJson(f.kiDb)}};
        if (row.hasRating) {
            item["ktAt"] = intervalText(row.ktEnd, general.intervalSeconds);
            // "ktT" holds the interval ending at ktEnd: with 900-second intervals, a ktEnd of 3600
            // gives [2700, 3600].
            item["ktT"] = {row.ktEnd - general.intervalSeconds, row.ktEnd};
            item["ktTone"] = figureJson(row.ktToneHz);
            item["kiAt"] = intervalText(row.kiEnd, general.intervalSeconds);
            item["kiT"] = {row.kiEnd - general.intervalSeconds, row.kiEnd};
            // kiImpulseTime is not finite when no impulse onset is known.
            if (std::isfinite(row.kiImpulseTime)) {
                item["kiOnsetT"] = clockJson(row.kiImpulseTime);
                // substr(11) drops "YYYY-MM-DD ", which leaves "hh:mm:ss.t".
                item["kiOnset"] = clockText(row.kiImpulseTime).substr(11);
            }
        }
        list.push_back(item);
    }
    return {{"intervalMinutes", general.intervalSeconds / 60},
            {"hasL90", general.column(percentileColumn(90.0F)) >= 0},
            {"rating", rating.read},
            {"rows", list}};
}
