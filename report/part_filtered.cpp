// The filtered channel of a session page.
#include <cstdio>
#include <map>

#include "report/session_parts.h"

using nlohmann::json;

namespace {

// "BPF" and, with -bin names, the edges: "BPF-250-1000_A_5_F.csv".
std::string filterLabel(const structFoundFile& found, const structResultFile& file)
{
    // Built once, on the first call. The keys come from filterTypeName, so a band name that
    // matches none of the five is shown as it stands.
    static const std::map<std::string, std::string> kNames = {{filterTypeName(FilterType::LowPass), "Low-pass"},
                                                              {filterTypeName(FilterType::HighPass), "High-pass"},
                                                              {filterTypeName(FilterType::BandPass), "Band-pass"},
                                                              {filterTypeName(FilterType::BandStop), "Band-stop"},
                                                              {filterTypeName(FilterType::AllPass), "All-pass"}};
    auto it = kNames.find(file.bandName);
    // A known band name gets its readable label followed by the raw name in brackets, for example
    // "Band-pass (name)". An unknown band name is shown alone.
    std::string label = it == kNames.end() ? file.bandName : it->second + " (" + file.bandName + ")";
    const std::string prefix = file.bandName + "-";
    // Edge frequencies are read only when the file name starts with the band name followed by a
    // dash.
    if (found.fileName.compare(0, prefix.size(), prefix) == 0) {
        unsigned f1 = 0, f2 = 0;
        // Both numbers must parse: "250-1000_" gives f1 = 250 and f2 = 1000. Low- and high-pass
        // labels show only f1, band-pass and band-stop labels show both, and any other type gets
        // no frequency.
        if (std::sscanf(found.fileName.c_str() + prefix.size(), "%u-%u_", &f1, &f2) == 2) {
            const auto is = [&](FilterType type) { return file.bandName == filterTypeName(type); };
            if (is(FilterType::LowPass) || is(FilterType::HighPass))
                label += " " + std::to_string(f1) + " Hz";
            else if (is(FilterType::BandPass) || is(FilterType::BandStop))
                label += " " + std::to_string(f1) + "–" + std::to_string(f2) + " Hz";
        }
    }
    return label + ", " + weightingLetter(headerValue(file, kKeyFrequencyWeighting)) + "-weighted, " +
           headerValue(file, kKeyTimeAveraging);
}

} // namespace

// Only the first filtered file is used. It returns null when there is no such file, when its
// header was not read, when it has no rows, or when it lacks the Leq or Lmax column.
json readFiltered(const structReportSession& session, FileLog& log)
{
    if (session.filtered.empty())
        return nullptr;
    const structFoundFile& found = session.filtered.front();
    const structResultFile filtered = readResultFile(found.path);
    // The file is logged before it is checked, so a file that cannot be used still appears in the
    // log.
    log.add(found, &filtered);
    const int leqColumn = filtered.column(kColumnLeq);
    const int lmaxColumn = filtered.column(kColumnLmax);
    if (!filtered.headerRead || filtered.rows.empty() || leqColumn < 0 || lmaxColumn < 0)
        return nullptr;
    // All times sent to the page are offsets from the end time of the first row.
    const ClockSeconds t0 = filtered.rows.front().endTime;
    return {{"name", filterLabel(found, filtered)},
            {"t0", t0},
            {"t", timeColumn(filtered.rows, t0)},
            {"leq", valueColumn(filtered.rows, static_cast<size_t>(leqColumn))},
            {"lmax", valueColumn(filtered.rows, static_cast<size_t>(lmaxColumn))},
            {"intervalSeconds", filtered.intervalSeconds}};
}
