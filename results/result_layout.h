// The layout of the CSV result files, in one place for the program that writes them and the report
// that reads them back: the title line, the header block's keys and value units, the column names,
// the error marker, the file name tags, and the date and time fields printed and parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/calendar.h"
#include "results/meter_vocabulary.h"

// Every result file opens with this title, quoted; band, filtered channel and event files add
// " - <name> Octave Band Results", " - <type> Results" or " - Noise Event ..." after it.
inline constexpr char kLoggerTitle[] = "Halvard -  Type 1 Environmental Noise Logger";
inline constexpr char kTitleSeparator[] = " - ";
inline constexpr char kBandTitleEnd[] = " Octave Band Results";
inline constexpr char kChannelTitleEnd[] = " Results";
inline constexpr char kEventTitle[] = " - Noise Event";   // the start of both event files' additions
// " - <band> Octave Band Results", " - <type> Results", " - Noise Event Results" and " - Noise Event
// Octave Band Results" or " - Noise Event Third Octave Band Results", each after kLoggerTitle.
std::string bandTitle(const char* band);
std::string channelTitle(const char* filterType);
std::string eventsTitle();
std::string eventSpectraTitle(bool thirdOctaves);

// The header block: the title line, eighteen key lines ("key","","","","value") in this order,
// and one empty line. The reader finds a value by its key.
inline constexpr char kKeySerialNumber[] = "Logger Serial Number";
inline constexpr char kKeyTitle[] = "Measurement Title";
inline constexpr char kKeyStarted[] = "Measurement started at";
inline constexpr char kKeyStopped[] = "Measurement stopped at";
inline constexpr char kKeyFrequencyWeighting[] = "Frequency Weighting";
inline constexpr char kKeyTimeAveraging[] = "Time Averaging";
inline constexpr char kKeyStatisticalInterval[] = "Statistical Interval";
inline constexpr char kKeyAuxiliaryPower[] = "Auxiliary Power";
inline constexpr char kKeyTapeRecorder[] = "Tape Recorder";
inline constexpr char kKeyShortTermLeq[] = "Short Term Leq";
inline constexpr char kKeyShortTermLeqLength[] = "Short Term Leq Length";
inline constexpr char kKeyStartTrigger[] = "Start Trigger";
inline constexpr char kKeyStopTrigger[] = "Stop Trigger";
inline constexpr char kKeyMasterTimer[] = "Master Timer";
inline constexpr char kKeySubTimer[] = "Sub Timer";
inline constexpr char kKeyPreReference[] = "Pre-measurement Reference";
inline constexpr char kKeyPostReference[] = "Post-measurement Reference";
inline constexpr char kKeyEngineeringUnits[] = "Engineering Units";
inline constexpr size_t kHeaderKeyLines = 18;
// Title line, key lines, empty line.
inline constexpr uint32_t kHeaderBlockLines = kHeaderKeyLines + 2;
inline constexpr char kNotApplicable[] = "Not Applicable";
inline constexpr char kEngineeringUnits[] = "dB SPL";

// One key line, "\r\n" included; a quote in the value is doubled, so the quoted field stays whole.
void appendKeyLine(std::string& out, const char* key, const std::string& value);

// Header values with a unit: "15 min" (Statistical Interval), "10 sec" (Short Term Leq Length),
// "125 ms" (Time Averaging of the Leq series).
inline constexpr char kMinutesUnit[] = " min";
inline constexpr char kSecondsUnit[] = " sec";
inline constexpr char kMillisecondsUnit[] = " ms";
std::string formatUnitValue(uint32_t value, const char* unit);
// The whole number before the unit; false when the text is not a number and that unit.
bool parseUnitValue(const std::string& text, const char* unit, unsigned& value);

// The start trigger of the events file: "SPL-A above 70.0 dB for at least 2.0 s", or with a
// threshold relative to the hour's background "SPL-A above L90 + 6.0 dB for at least 2.0 s".
std::string formatStartTrigger(bool relative, double thresholdDb, double minimumSeconds);
// The threshold of such a text; false when it names none.
bool parseStartTrigger(const std::string& text, bool& relative, double& thresholdDb);

// Column names of the statistics, Leq and event files.
inline constexpr char kColumnDate[] = "Date";
inline constexpr char kColumnTime[] = "Time";
inline constexpr char kColumnLeq[] = "Leq";
inline constexpr char kColumnLmax[] = "Lmax";
inline constexpr char kColumnLmin[] = "Lmin";
inline constexpr char kColumnLpeak[] = "Lpeak";
inline constexpr char kColumnTemp[] = "Temp";
inline constexpr char kColumnBattery[] = "Battery";
inline constexpr char kColumnOverload[] = "Overload";
inline constexpr char kColumnApLeq[] = "AP Leq";     // the broadband Leq series' level
// A percentile level's column carries the level cut to a whole number: 2.5 gives "L2".
std::string percentileColumn(float level);

inline constexpr char kColumnEvent[] = "Event";
inline constexpr char kColumnStart[] = "Start";
inline constexpr char kColumnEnd[] = "End";
inline constexpr char kColumnDuration[] = "Duration";
inline constexpr char kColumnLAeq[] = "LAeq";
inline constexpr char kColumnLAE[] = "LAE";
inline constexpr char kColumnLAmax[] = "LAmax";
inline constexpr char kColumnLAmaxTime[] = "LAmax Time";
inline constexpr char kColumnLCmax[] = "LCmax";
inline constexpr char kColumnFlags[] = "Flags";
inline constexpr char kColumnClip[] = "Clip";
inline constexpr size_t kEventColumnCount = 15;
inline constexpr const char* kEventColumns[kEventColumnCount] = {
    kColumnEvent, kColumnDate,       kColumnStart, kColumnEnd, kColumnDuration, kColumnLAeq, kColumnLAE, kColumnLAmax,
    kColumnLAmaxTime, kColumnLCmax, "Duration 10dB", "LAE 10dB", "Threshold", kColumnFlags, kColumnClip};

// Columns of the rating file, one row per statistics interval with audio.
inline constexpr char kColumnTonalBands[] = "Tonal Bands";
inline constexpr char kColumnToneHz[] = "Tone Hz";
inline constexpr char kColumnToneDb[] = "Tone dB";
inline constexpr char kColumnMaskingDb[] = "Masking dB";
inline constexpr char kColumnAudibility[] = "dLta";
inline constexpr char kColumnKt[] = "Kt";
inline constexpr char kColumnImpulseTime[] = "Impulse Time";
inline constexpr char kColumnOnsetRate[] = "Onset Rate";
inline constexpr char kColumnLevelDifference[] = "Level Difference";
inline constexpr char kColumnProminence[] = "P";
inline constexpr char kColumnKI[] = "KI";
inline constexpr char kColumnLAr[] = "LAr";
inline constexpr char kColumnAudioSeconds[] = "Audio s";
inline constexpr size_t kRatingColumnCount = 16;
inline constexpr const char* kRatingColumns[kRatingColumnCount] = {
    kColumnDate,      kColumnTime,        kColumnLAeq,       kColumnTonalBands,      kColumnToneHz,    kColumnToneDb,
    kColumnMaskingDb, kColumnAudibility,  kColumnKt,         kColumnImpulseTime,     kColumnOnsetRate,
    kColumnLevelDifference, kColumnProminence, kColumnKI, kColumnLAr, kColumnAudioSeconds};
// The rating file's addition to kLoggerTitle: " - Rating Results".
inline constexpr char kRatingTitleEnd[] = " - Rating Results";

// The quoted field that ends a row whose interval holds a gap in the logger's clock.
inline constexpr char kErrorMarker[] = "Errors Found in Interval";

// Name of a filter type in the filtered channel's title and file name: "LPF", "HPF", "BPF", "BSF",
// "APF"; "ERR" for none.
const char* filterTypeName(FilterType filterType);

// File name tags: "<name>_LEQ.csv", "<name>_EVENTS.csv" and, in bin mode, "LEQ..." and
// "EVENTS_<settings>.csv"; a continued file inserts "_<n>" before ".csv".
inline constexpr char kLeqTag[] = "LEQ";
inline constexpr char kEventsTag[] = "EVENTS";
// "<name>_RATING.csv"; in bin mode "RATING_<interval>.csv" in the session's folder.
inline constexpr char kRatingTag[] = "RATING";
inline constexpr char kCsvExtension[] = ".csv";

// A whole number of at most nine digits and nothing else (the overload field, a unit's number).
bool parseWholeNumber(const std::string& text, unsigned& value);

// Date and time fields. Rows: "05/03/2026" and "14:05", "14:05:00" or, in the Leq files,
// "'14:05:00.0"; event times "14:05:00.0"; the header's "05/03/2026 - 14:05:00".
void appendRowDate(std::string& out, const structClockTime& t);
void appendRowTime(std::string& out, const structClockTime& t, bool withSeconds);
void appendTenthTime(std::string& out, const structClockTime& t);   // "14:05:00.0"
std::string formatHeaderStamp(const structClockTime& t);
// Each fills its fields of t and checks digits only; isClockTime checks the values. A time may
// lead with the quote of the Leq files and leave out the seconds or the tenth (one digit).
bool parseRowDate(const std::string& text, structClockTime& t);
bool parseRowTime(std::string text, structClockTime& t);
bool parseHeaderStamp(const std::string& text, structClockTime& t);
