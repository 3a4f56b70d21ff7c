// The sound level meter: frequency weighting, octave or third-octave bands and one extra
// filtered channel, time weighting, and per band Leq, Lmin, Lmax, Lpeak, statistical levels
// and one Leq per block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sonalib/fweight.h"
#include "sonalib/leq.h"
#include "sonalib/meter_settings.h"
#include "sonalib/octave_filter.h"
#include "sonalib/sig_filter.h"
#include "sonalib/status.h"
#include "sonalib/tweight.h"

namespace Sonalib {

// What one band gathered, in a form that adds up over consecutive stretches of the stream, each
// measured by a meter of its own: energies and counts add, extremes combine, the statistics
// steps' mean squares and the per-call Leqs follow one another. The levels come from the sum of the
// stretches exactly as from one meter that measured them all (bandLevels).
struct structBandTotals {
    double energy = 0.0;              // sum of the band's squared samples
    uint64_t count = 0;               // the band's samples
    bool haveExtremes = false;        // a time-weighted (F, S) or step (N) mean square was seen
    double maxMeanSquare = 0.0;
    double minMeanSquare = 0.0;
    double peakSquare = 0.0;
    std::vector<float> stepMeanSquares;   // at the end of every statistics step
    std::vector<Leq> shortLeq;        // one per addSamples call with a short Leq
};

// Appends the totals of the stretch that follows.
void appendBandTotals(structBandTotals& totals, structBandTotals&& next);

// The levels in dB of a band's totals, as Sonameter::getStatistics gives them: Leq from energy
// and count; Lmax and Lmin from the extremes (the Leq when there were none); the statistical
// levels as exact order statistics of all steps (the Leq when there was no step); Lpeak. Any
// pointer may be null.
void bandLevels(const structBandTotals& totals, const std::vector<double>& percents, float* leqDb, float* lminDb,
                float* lmaxDb, std::vector<float>* percentilesDb, float* lpeakDb);

// Sees the audio a meter measures or warms up on, a chunk at a time as the meter filters it:
// the conditioned samples x and, when the meter A-weights for its bands or its extra channel, that
// A-weighted signal (otherwise null), so a listener needing the A-weighted signal need not weight
// it again. counted: measured audio (false: warm-up). The audio of closeStepsWith is not shown.
class MeterTap {
public:
    virtual void tap(const float* x, const double* aWeighted, unsigned n, bool counted) = 0;

protected:
    ~MeterTap() = default;
};

// Levels are 10·log10 of mean squares of the conditioned signal (reference 1.0); powers of
// 1e-10 or less read -100 dB. Per band (weighting, then band filter, then time weighting):
// the band signal is squared at its level's rate or, in the low levels, where the square of a
// tone near the top of the band would fold below half that rate, after interpolating it to 2,
// 4 or 8 times that rate (the squaring rate), so a steady tone ripples as on an analog meter.
// - Leq: energy since resetAll (double sum of the squares, 64-bit count of the band's own
//   samples: interpolated squares count as their mean per band sample);
// - Lmax, Lmin: of the time-weighted level at every sample of the squaring rate (F, S), or of
//   the statistics steps' mean squares (N);
// - statistical levels: the time-weighted level (N: the step's mean square) taken at the end of
//   every statistics step, the level exceeded for N % of them (exact order statistic);
// - Lpeak: 20·log10 of the largest magnitude of the weighted and filtered band signal.
// Unless warmUp was fed first, the time weighting starts from the first statistics step's mean
// square instead of from silence. Results do not depend on how the audio is cut into blocks
// (as long as the statistics step stays the same). A Sonameter shares nothing mutable with any
// other: workers run their own in parallel. Each worker thread should call setFlushDenormals.
class Sonameter {
public:
    enum eBand : unsigned { kAuxBand = 1, kFirstOctaveBand = 2, kFirstThirdOctaveBand = 14 };

    explicit Sonameter(unsigned sampleRate = 48000, unsigned channels = 1, unsigned blockSize = 48000);
    ~Sonameter();
    Sonameter(const Sonameter&) = delete;
    Sonameter& operator=(const Sonameter&) = delete;

    // Configures the filter bank and the extra channel (each of them may be none) and the
    // statistical levels, and clears every result. A weighting, filter type, edge or sample rate
    // that cannot be used is refused with what it is, and the meter keeps what it had (a sample
    // rate too low for the bank's top band leaves it with nothing configured).
    Status configure(const structMeterSettings& settings);
    // Clears results, filter states and the time weighting.
    void resetAll();

    // x = sample × rangeMultiplier × gain for each of the count samples, flagged records included
    // (recordFlags, one per 4,800 samples, do not change the conversion).
    void preCondition(const int16_t* samples, float* out, const int32_t* recordFlags, uint64_t count,
                      float rangeMultiplier, float gain) const;

    // Runs the filters and the time weighting over audio that precedes the measured audio,
    // counting nothing.
    void warmUp(const float* x, unsigned n);
    // The audio fed next continues a measured stretch whose last statistics step ended where the
    // warm-up ends: what of that step is still in the bank's pipeline is not counted into the next
    // step. Call after warmUp, before the first addSamples.
    void continueSteps();
    // Closes the statistics steps still in the bank's pipeline with the n samples of audio that
    // follow the measured audio, as a meter fed on would, counting nothing else. The meter takes
    // no more samples afterwards.
    void closeStepsWith(const float* x, unsigned n);
    // Feeds n samples to every band and the extra channel. statStep: samples per statistics
    // step (0: none); shortLeqLength ≠ 0 appends one Leq of these n samples to each band's list.
    void addSamples(const float* x, unsigned n, unsigned statStep, unsigned shortLeqLength);

    // The per-call Leqs of a band (energy and count of the band's samples); empty for a band
    // that is not configured.
    const std::vector<Leq>& getShortLeq(unsigned band) const;
    // Levels in dB of a band; percentilesDb gets one level per percentile. Any pointer may be
    // null. False (outputs at -100 dB) for a band that is not configured.
    bool getStatistics(unsigned band, float* leqDb, float* lminDb, float* lmaxDb, std::vector<float>* percentilesDb,
                      float* lpeakDb);
    // The totals of a band (empty for a band that is not configured), its steps' mean squares and
    // short Leqs moved out: the meter is done with that band afterwards.
    structBandTotals takeBandTotals(unsigned band);

    // The tap sees all audio fed from now on (null: none); it must outlive the feeding.
    void setTap(MeterTap* tap) { tap_ = tap; }

    unsigned bandCount() const { return bandsPerOctave_ * 12; }
    bool auxEnabled() const { return auxType_ != FilterType::None; }

private:
    struct structGroup;
    struct structBandRef {
        int group = -1;
        unsigned lane = 0;
    };

    void rebuild();
    structBandRef locate(unsigned band) const;
    void filterChunk(const float* x, unsigned n, bool lookahead, bool counting);
    static uint64_t stepBoundary(const structGroup& g);
    template <typename Segment>
    unsigned closeStepsIn(structGroup& g, uint64_t base, unsigned c, Segment&& segment);
    void runPiece(const float* x, unsigned n, bool counting);
    void consume(structGroup& g, const float* y, unsigned from, unsigned to, bool counting);
    void closeStep(structGroup& g, bool record = true);
    void runLookahead(const float* x, unsigned n);
    void startGroup(structGroup& g, double meanSquare[4], bool haveMeanSquare);
    void finishSteps(structGroup& g);
    structBandTotals totalsOf(structGroup& g, unsigned lane, bool moveLists);

    double sampleRate_ = 48000.0;
    unsigned bandsPerOctave_ = 0;
    unsigned bankTime_ = TWeight::F;
    unsigned bankWeighting_ = FWeight::A;
    FilterType auxType_ = FilterType::None;
    float auxEdges_[2] = {0.0F, 0.0F};
    unsigned auxTime_ = TWeight::F;
    unsigned auxWeighting_ = FWeight::A;
    std::vector<double> percents_;

    std::unique_ptr<OctaveFilter> bank_;
    FWeight bankFw_;
    FWeight auxFw_;
    bool auxOwnWeighting_ = false;
    std::vector<double> weighted_;
    std::vector<double> auxWeighted_;
    std::vector<structGroup> groups_;
    MeterTap* tap_ = nullptr;

    uint64_t inputCount_ = 0;      // samples fed since resetAll, warm-up included
    uint64_t sinceStep_ = 0;       // counted samples since the last statistics step ended
    unsigned statStep_ = 0;
    std::vector<uint64_t> instants_;   // step ends of the current call, in input samples
    uint64_t continuedStepEnd_ = UINT64_MAX;   // the end of the step a continuing stretch leaves out
};

} // namespace Sonalib
