// The sound level meter: drives the weighting, the filter bank and the per-band statistics.
#include "sonalib/sonameter.h"

#include <algorithm>
#include <cfloat>
#include <deque>
#include <stdexcept>

#include "sonalib/clones.h"
#include "sonalib/dsp.h"
#include "sonalib/stats.h"

namespace Sonalib {

constexpr unsigned kLanes = OctaveFilter::kLanes;

// The bands of one rate (one bank level) side by side; the extra channel shares level 0.
struct Sonameter::structGroup {
    unsigned shift = 0;               // the level's rate is the input rate / 2^shift
    double decay[kLanes] = {};        // time weighting per sample of this rate (0 for N)
    double rise[kLanes] = {};         // 1 − decay
    bool isN[kLanes] = {};
    bool active[kLanes] = {};
    bool used = false;                // some lane is active (octave levels between only decimate)
    bool started = false;             // time weighting running (warmed up or first step seen)
    double tw[kLanes] = {};           // time-weighted mean square
    double twMax[kLanes] = {};
    double twMin[kLanes] = {};
    bool haveTw = false;
    double callEnergy[kLanes] = {};
    double totalEnergy[kLanes] = {};
    double stepEnergy[kLanes] = {};
    double peakSq[kLanes] = {};
    double stepMax[kLanes] = {};
    double stepMin[kLanes] = {};
    double lastStep[kLanes] = {};
    bool haveStep = false;
    uint64_t callCount = 0;
    uint64_t totalCount = 0;
    uint64_t stepCount = 0;
    uint64_t produced = 0;            // samples of this rate since resetAll, warm-up included
    std::deque<uint64_t> stepEnds;    // step ends (input samples) this level has not reached yet
    std::vector<double> pending;      // outputs before the time weighting could start
    std::vector<float> levels[kLanes];
    std::vector<Leq> shortLeq[kLanes];
};

namespace {

void checkCodes(unsigned timeWeighting, unsigned frequencyWeighting, unsigned sampleRate)
{
    if (timeWeighting != TWeight::N && timeWeighting != TWeight::F && timeWeighting != TWeight::S)
        throw std::invalid_argument("unknown time weighting");
    if (frequencyWeighting != FWeight::Z && frequencyWeighting != FWeight::A && frequencyWeighting != FWeight::C)
        throw std::invalid_argument("unknown frequency weighting");
    if (sampleRate < 8000)
        throw std::invalid_argument("sample rate too low");
}

// Time weighting with Lmax/Lmin at every sample, over interleaved lane outputs:
// tw = decay·tw + rise·p, taken two samples per step (tw[i+1] = decay²·tw[i−1] + decay·rise·p[i]
// + rise·p[i+1], tw[i] beside it from the same tw[i−1]), so the recursion costs one multiply-add
// per two samples; both values go into Lmax and Lmin.
template <bool kExtremes>
inline __attribute__((always_inline)) void runTimeWeighting(const double* y, unsigned count,
                                                             const double (&decay)[kLanes],
                                                             const double (&rise)[kLanes], double (&tw)[kLanes],
                                                             double (&mx)[kLanes], double (&mn)[kLanes])
{
    v4d t, hi, lo, d, r;
    loadV4(t, tw);
    loadV4(hi, mx);
    loadV4(lo, mn);
    loadV4(d, decay);
    loadV4(r, rise);
    const v4d d2 = d * d;
    const v4d dr = d * r;
    unsigned i = 0;
    for (; i + 1 < count; i += 2) {
        v4d v0, v1;
        loadV4(v0, y + static_cast<size_t>(i) * kLanes);
        loadV4(v1, y + static_cast<size_t>(i + 1) * kLanes);
        const v4d q0 = v0 * v0;
        const v4d r0 = r * q0;
        const v4d r1 = dr * q0 + r * (v1 * v1);
        const v4d t0 = d * t + r0;
        t = d2 * t + r1;
        if constexpr (kExtremes) {
            const v4d h = t0 > t ? t0 : t;
            const v4d w = t0 < t ? t0 : t;
            hi = hi > h ? hi : h;
            lo = lo < w ? lo : w;
        }
    }
    if (i < count) {
        v4d v;
        loadV4(v, y + static_cast<size_t>(i) * kLanes);
        const v4d rp = r * (v * v);
        t = d * t + rp;
        if constexpr (kExtremes) {
            hi = hi > t ? hi : t;
            lo = lo < t ? lo : t;
        }
    }
    storeV4(tw, t);
    storeV4(mx, hi);
    storeV4(mn, lo);
}

} // namespace

Sonameter::Sonameter(unsigned sampleRate, unsigned /*channels*/, unsigned /*blockSize*/)
    : sampleRate_(sampleRate), bankFw_(sampleRate), auxFw_(sampleRate)
{
}

Sonameter::~Sonameter() = default;

int Sonameter::initFullOct(unsigned timeWeighting, unsigned frequencyWeighting, unsigned sampleRate, unsigned)
{
    checkCodes(timeWeighting, frequencyWeighting, sampleRate);
    sampleRate_ = sampleRate;
    bandsPerOctave_ = 1;
    bankTime_ = timeWeighting;
    bankWeighting_ = frequencyWeighting;
    rebuild();
    return 1;
}

int Sonameter::initThirdOct(unsigned timeWeighting, unsigned frequencyWeighting, unsigned sampleRate, unsigned)
{
    checkCodes(timeWeighting, frequencyWeighting, sampleRate);
    sampleRate_ = sampleRate;
    bandsPerOctave_ = 3;
    bankTime_ = timeWeighting;
    bankWeighting_ = frequencyWeighting;
    rebuild();
    return 1;
}

int Sonameter::initAuxCh(FilterType filterType, const float* edgesHz, unsigned timeWeighting,
                         unsigned frequencyWeighting, unsigned sampleRate)
{
    checkCodes(timeWeighting, frequencyWeighting, sampleRate);
    // Designing here checks type and edges before anything changes.
    SigFilter::design(filterType, edgesHz, sampleRate);
    sampleRate_ = sampleRate;
    auxType_ = filterType;
    if (edgesHz != nullptr && filterType != SigFilter::AllPass) {
        auxEdges_[0] = edgesHz[0];
        auxEdges_[1] = filterType == SigFilter::BandPass || filterType == SigFilter::BandStop ? edgesHz[1] : 0.0F;
    }
    auxTime_ = timeWeighting;
    auxWeighting_ = frequencyWeighting;
    rebuild();
    return 1;
}

void Sonameter::rebuild()
{
    bank_.reset();
    groups_.clear();
    if (bandsPerOctave_ == 0 && auxType_ == FilterType::None)
        return;
    bank_ = std::make_unique<OctaveFilter>(bandsPerOctave_, sampleRate_);
    if (auxType_ != FilterType::None)
        bank_->setExtraLane(SigFilter::design(auxType_, auxEdges_, sampleRate_));
    bankFw_.init(bankWeighting_, static_cast<unsigned>(sampleRate_));
    auxFw_.init(auxWeighting_, static_cast<unsigned>(sampleRate_));
    auxOwnWeighting_ = auxType_ != FilterType::None && (bandsPerOctave_ == 0 || auxWeighting_ != bankWeighting_);
    weighted_.assign(OctaveFilter::kChunk, 0.0);
    auxWeighted_.assign(auxOwnWeighting_ ? OctaveFilter::kChunk : 0, 0.0);

    groups_.resize(bank_->levelCount());
    for (unsigned k = 0; k < groups_.size(); ++k)
        groups_[k].shift = k;
    for (unsigned b = 0; b < bank_->bandCount(); ++b) {
        structGroup& g = groups_[bank_->bandLevel(b)];
        const unsigned lane = bank_->bandLane(b);
        g.active[lane] = true;
        g.used = true;
        g.isN[lane] = bankTime_ == TWeight::N;
        g.decay[lane] = TWeight::decayFactor(bankTime_, bank_->levelRate(bank_->bandLevel(b)));
        g.rise[lane] = 1.0 - g.decay[lane];
    }
    if (auxType_ != FilterType::None) {
        const unsigned lane = static_cast<unsigned>(bank_->extraLane());
        groups_[0].active[lane] = true;
        groups_[0].used = true;
        groups_[0].isN[lane] = auxTime_ == TWeight::N;
        groups_[0].decay[lane] = TWeight::decayFactor(auxTime_, sampleRate_);
        groups_[0].rise[lane] = 1.0 - groups_[0].decay[lane];
    }
    resetAll();
}

void Sonameter::setPercentiles(const std::vector<int32_t>& percents)
{
    percents_.assign(percents.begin(), percents.end());
}

void Sonameter::resetAll()
{
    if (bank_)
        bank_->reset();
    bankFw_.reset();
    auxFw_.reset();
    for (structGroup& g : groups_) {
        structGroup fresh;
        fresh.shift = g.shift;
        std::copy(std::begin(g.decay), std::end(g.decay), fresh.decay);
        std::copy(std::begin(g.rise), std::end(g.rise), fresh.rise);
        std::copy(std::begin(g.isN), std::end(g.isN), fresh.isN);
        std::copy(std::begin(g.active), std::end(g.active), fresh.active);
        fresh.used = g.used;
        g = std::move(fresh);
    }
    inputCount_ = 0;
    continuedStepEnd_ = UINT64_MAX;
    sinceStep_ = 0;
    statStep_ = 0;
    instants_.clear();
}

void Sonameter::preCondition(const int16_t* samples, float* out, const int32_t* /*recordFlags*/, uint64_t count,
                             float rangeMultiplier, float gain) const
{
    // Same order of products as the overload threshold (r × 27600) × g, so a 16-bit magnitude
    // of 27600 lands exactly on it.
    for (uint64_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(samples[i]) * rangeMultiplier * gain;
}

void Sonameter::startGroup(structGroup& g, double meanSquare[4], bool haveMeanSquare)
{
    for (unsigned l = 0; l < kLanes; ++l) {
        g.tw[l] = haveMeanSquare ? meanSquare[l] : 0.0;
        g.twMax[l] = g.tw[l];
        g.twMin[l] = g.tw[l];
    }
    g.haveTw = haveMeanSquare;
    g.started = true;
    const unsigned n = static_cast<unsigned>(g.pending.size() / kLanes);
    if (n > 0) {
        if (!g.haveTw) {
            for (unsigned l = 0; l < kLanes; ++l) {
                g.twMax[l] = -DBL_MAX;
                g.twMin[l] = DBL_MAX;
            }
        }
        runTimeWeighting<true>(g.pending.data(), n, g.decay, g.rise, g.tw, g.twMax, g.twMin);
        g.haveTw = true;
    }
    g.pending.clear();
}

// Like the filter bank, built for any x86-64 and for AVX2 with FMA, chosen at run time.
SONALIB_CLONES
void Sonameter::consume(structGroup& g, const double* y, unsigned from, unsigned to, bool counting)
{
    if (to <= from)
        return;
    const double* p0 = y + static_cast<size_t>(from) * kLanes;
    const unsigned n = to - from;
    if (!counting) {
        if (g.started)
            runTimeWeighting<false>(p0, n, g.decay, g.rise, g.tw, g.twMax, g.twMin);
        return;
    }
    if (!g.started) {
        g.pending.insert(g.pending.end(), p0, p0 + static_cast<size_t>(n) * kLanes);
    } else {
        if (!g.haveTw) {
            for (unsigned l = 0; l < kLanes; ++l) {
                g.twMax[l] = -DBL_MAX;
                g.twMin[l] = DBL_MAX;
            }
            g.haveTw = true;
        }
    }
    // The segment's energy is summed on its own and then added to the call's and the step's.
    // The four lanes are one vector; max and min are written as comparisons so they become
    // single vector instructions.
    v4d en = {0.0, 0.0, 0.0, 0.0}, pk, tw, mx, mn, decay, rise;
    loadV4(pk, g.peakSq);
    loadV4(tw, g.tw);
    loadV4(mx, g.twMax);
    loadV4(mn, g.twMin);
    loadV4(decay, g.decay);
    loadV4(rise, g.rise);
    if (g.started) {
        // Two samples per step, as in runTimeWeighting.
        const v4d decay2 = decay * decay;
        const v4d decayRise = decay * rise;
        unsigned i = 0;
        for (; i + 1 < n; i += 2) {
            v4d v0, v1;
            loadV4(v0, p0 + static_cast<size_t>(i) * kLanes);
            loadV4(v1, p0 + static_cast<size_t>(i + 1) * kLanes);
            const v4d q0 = v0 * v0;
            const v4d q1 = v1 * v1;
            en += q0 + q1;
            const v4d qm = q0 > q1 ? q0 : q1;
            pk = pk > qm ? pk : qm;
            const v4d r0 = rise * q0;
            const v4d r1 = decayRise * q0 + rise * q1;
            const v4d t0 = decay * tw + r0;
            tw = decay2 * tw + r1;
            const v4d hi = t0 > tw ? t0 : tw;
            const v4d lo = t0 < tw ? t0 : tw;
            mx = mx > hi ? mx : hi;
            mn = mn < lo ? mn : lo;
        }
        if (i < n) {
            v4d v;
            loadV4(v, p0 + static_cast<size_t>(i) * kLanes);
            const v4d p = v * v;
            en += p;
            pk = pk > p ? pk : p;
            const v4d rp = rise * p;
            tw = decay * tw + rp;
            mx = mx > tw ? mx : tw;
            mn = mn < tw ? mn : tw;
        }
    } else {
        for (unsigned i = 0; i < n; ++i) {
            v4d v;
            loadV4(v, p0 + static_cast<size_t>(i) * kLanes);
            const v4d p = v * v;
            en += p;
            pk = pk > p ? pk : p;
        }
    }
    for (unsigned l = 0; l < kLanes; ++l) {
        g.callEnergy[l] += en[l];
        g.stepEnergy[l] += en[l];
    }
    storeV4(g.peakSq, pk);
    storeV4(g.tw, tw);
    storeV4(g.twMax, mx);
    storeV4(g.twMin, mn);
    g.callCount += n;
    g.stepCount += n;
}

void Sonameter::closeStep(structGroup& g, bool record)
{
    double mean[kLanes];
    for (unsigned l = 0; l < kLanes; ++l)
        mean[l] = g.stepCount > 0 ? g.stepEnergy[l] / static_cast<double>(g.stepCount) : g.lastStep[l];
    if (!g.started)
        startGroup(g, mean, g.stepCount > 0);
    if (!record) {
        // The end of a step measured before: its level is not this meter's.
        std::fill(std::begin(g.stepEnergy), std::end(g.stepEnergy), 0.0);
        g.stepCount = 0;
        return;
    }
    for (unsigned l = 0; l < kLanes; ++l) {
        if (!g.active[l])
            continue;
        const double level = g.isN[l] ? mean[l] : g.tw[l];
        g.levels[l].push_back(static_cast<float>(level));
        g.stepMax[l] = g.haveStep ? std::max(g.stepMax[l], level) : level;
        g.stepMin[l] = g.haveStep ? std::min(g.stepMin[l], level) : level;
        g.lastStep[l] = mean[l];
        g.stepEnergy[l] = 0.0;
    }
    g.haveStep = true;
    g.stepCount = 0;
}

void Sonameter::runPiece(const float* x, unsigned n, bool counting)
{
    const double* main = weighted_.data();
    const double* extra = nullptr;
    if (bandsPerOctave_ > 0)
        bankFw_.process(x, weighted_.data(), n);
    if (auxOwnWeighting_) {
        auxFw_.process(x, auxWeighted_.data(), n);
        extra = auxWeighted_.data();
        if (bandsPerOctave_ == 0)
            main = extra;
    }
    bank_->process(main, extra, n);
    inputCount_ += n;

    for (unsigned k = 0; k < groups_.size(); ++k) {
        structGroup& g = groups_[k];
        if (!g.used)
            continue;
        const double* y = bank_->output(k);
        const unsigned c = bank_->outputCount(k);
        const uint64_t base = g.produced;
        g.produced += c;
        if (!counting) {
            if (!g.started && c > 0) {
                // Warm-up from silence: start at the mean square of the first outputs.
                double mean[kLanes] = {};
                for (unsigned i = 0; i < c; ++i)
                    for (unsigned l = 0; l < kLanes; ++l)
                        mean[l] += y[i * kLanes + l] * y[i * kLanes + l] / c;
                startGroup(g, mean, true);
                g.haveTw = false;   // warm-up levels are no Lmax/Lmin
            }
            consume(g, y, 0, c, false);
            continue;
        }
        unsigned i = 0;
        while (!g.stepEnds.empty()) {
            // The bank's pipeline delays every level by kStages − 1 of its samples.
            const uint64_t boundary = (g.stepEnds.front() >> g.shift) + (OctaveFilter::kStages - 1);
            if (boundary > base + c)
                break;
            const unsigned upto = std::max(i, boundary > base ? static_cast<unsigned>(boundary - base) : 0U);
            consume(g, y, i, upto, true);
            i = upto;
            closeStep(g, g.stepEnds.front() != continuedStepEnd_);
            g.stepEnds.pop_front();
        }
        consume(g, y, i, c, true);
    }
}

void Sonameter::continueSteps()
{
    if (!bank_)
        return;
    continuedStepEnd_ = inputCount_;
    for (structGroup& g : groups_)
        if (g.used)
            g.stepEnds.push_back(inputCount_);
}

// The bank on the audio after the measured audio: its outputs only run the time weighting and
// the open step up to each pending step end, which then closes.
void Sonameter::runLookahead(const float* x, unsigned n)
{
    const double* main = weighted_.data();
    const double* extra = nullptr;
    if (bandsPerOctave_ > 0)
        bankFw_.process(x, weighted_.data(), n);
    if (auxOwnWeighting_) {
        auxFw_.process(x, auxWeighted_.data(), n);
        extra = auxWeighted_.data();
        if (bandsPerOctave_ == 0)
            main = extra;
    }
    bank_->process(main, extra, n);
    inputCount_ += n;
    for (unsigned k = 0; k < groups_.size(); ++k) {
        structGroup& g = groups_[k];
        if (!g.used)
            continue;
        const double* y = bank_->output(k);
        const unsigned c = bank_->outputCount(k);
        const uint64_t base = g.produced;
        g.produced += c;
        unsigned i = 0;
        while (!g.stepEnds.empty()) {
            const uint64_t boundary = (g.stepEnds.front() >> g.shift) + (OctaveFilter::kStages - 1);
            if (boundary > base + c)
                break;
            const unsigned upto = std::max(i, boundary > base ? static_cast<unsigned>(boundary - base) : 0U);
            for (; i < upto; ++i) {
                for (unsigned l = 0; l < kLanes; ++l) {
                    const double v = y[static_cast<size_t>(i) * kLanes + l];
                    g.stepEnergy[l] += v * v;
                    if (g.started)
                        g.tw[l] = g.decay[l] * g.tw[l] + g.rise[l] * v * v;
                }
                ++g.stepCount;
            }
            closeStep(g, g.stepEnds.front() != continuedStepEnd_);
            g.stepEnds.pop_front();
        }
    }
}

void Sonameter::closeStepsWith(const float* x, unsigned n)
{
    if (!bank_)
        return;
    for (unsigned off = 0; off < n; off += OctaveFilter::kChunk)
        runLookahead(x + off, std::min(OctaveFilter::kChunk, n - off));
}

void Sonameter::warmUp(const float* x, unsigned n)
{
    if (!bank_)
        return;
    for (unsigned off = 0; off < n; off += OctaveFilter::kChunk)
        runPiece(x + off, std::min(OctaveFilter::kChunk, n - off), false);
}

void Sonameter::addSamples(const float* x, unsigned n, unsigned statStep, unsigned shortLeqLength)
{
    if (!bank_)
        return;
    instants_.clear();
    if (statStep > 0) {
        statStep_ = statStep;
        uint64_t last = 0;
        for (uint64_t p = statStep > sinceStep_ ? statStep - sinceStep_ : 1; p <= n; p += statStep) {
            instants_.push_back(inputCount_ + p);
            last = p;
        }
        sinceStep_ = instants_.empty() ? sinceStep_ + n : n - last;
    } else {
        sinceStep_ += n;
    }
    for (structGroup& g : groups_) {
        if (!g.used)
            continue;
        g.stepEnds.insert(g.stepEnds.end(), instants_.begin(), instants_.end());
        g.callCount = 0;
        std::fill(std::begin(g.callEnergy), std::end(g.callEnergy), 0.0);
    }
    for (unsigned off = 0; off < n; off += OctaveFilter::kChunk)
        runPiece(x + off, std::min(OctaveFilter::kChunk, n - off), true);

    for (structGroup& g : groups_) {
        for (unsigned l = 0; l < kLanes; ++l) {
            if (!g.active[l])
                continue;
            g.totalEnergy[l] += g.callEnergy[l];
            if (shortLeqLength != 0)
                g.shortLeq[l].emplace_back(g.callEnergy[l], g.callCount, false);
        }
        g.totalCount += g.callCount;
        if (statStep == 0 && !g.started && g.stepCount > 0) {
            // No statistics steps: start from the mean square of what this call brought.
            double mean[kLanes];
            for (unsigned l = 0; l < kLanes; ++l)
                mean[l] = g.stepEnergy[l] / static_cast<double>(g.stepCount);
            startGroup(g, mean, true);
        }
    }
}

Sonameter::structBandRef Sonameter::locate(unsigned band) const
{
    structBandRef ref;
    if (!bank_)
        return ref;
    if (band == kAuxBand) {
        if (auxType_ != FilterType::None) {
            ref.group = 0;
            ref.lane = static_cast<unsigned>(bank_->extraLane());
        }
    } else if (bandsPerOctave_ == 1 && band >= kFirstOctaveBand && band < kFirstOctaveBand + 12) {
        ref.group = static_cast<int>(bank_->bandLevel(band - kFirstOctaveBand));
        ref.lane = bank_->bandLane(band - kFirstOctaveBand);
    } else if (bandsPerOctave_ == 3 && band >= kFirstThirdOctaveBand && band < kFirstThirdOctaveBand + 36) {
        ref.group = static_cast<int>(bank_->bandLevel(band - kFirstThirdOctaveBand));
        ref.lane = bank_->bandLane(band - kFirstThirdOctaveBand);
    }
    return ref;
}

const std::vector<Leq>& Sonameter::getShortLeq(unsigned band) const
{
    static const std::vector<Leq> kNone;
    const structBandRef ref = locate(band);
    return ref.group < 0 ? kNone : groups_[static_cast<size_t>(ref.group)].shortLeq[ref.lane];
}

// Steps that ended in the input but whose last few samples are still in the bank's pipeline
// close now with what has come out.
void Sonameter::finishSteps(structGroup& g)
{
    for (; !g.stepEnds.empty(); g.stepEnds.pop_front())
        closeStep(g);
    if (!g.started && g.stepCount > 0) {
        // Less audio than one statistics step: start the time weighting from what there is.
        double mean[kLanes];
        for (unsigned i = 0; i < kLanes; ++i)
            mean[i] = g.stepEnergy[i] / static_cast<double>(g.stepCount);
        startGroup(g, mean, true);
    }
}

structBandTotals Sonameter::totalsOf(structGroup& g, unsigned l, bool moveLists)
{
    structBandTotals t;
    t.energy = g.totalEnergy[l];
    t.count = g.totalCount;
    if (g.isN[l] && g.haveStep) {
        t.haveExtremes = true;
        t.maxMeanSquare = g.stepMax[l];
        t.minMeanSquare = g.stepMin[l];
    } else if (!g.isN[l] && g.haveTw) {
        t.haveExtremes = true;
        t.maxMeanSquare = g.twMax[l];
        t.minMeanSquare = g.twMin[l];
    }
    t.peakSquare = g.peakSq[l];
    if (moveLists) {
        t.stepLevels = std::move(g.levels[l]);
        t.shortLeq = std::move(g.shortLeq[l]);
        g.levels[l].clear();
        g.shortLeq[l].clear();
    } else {
        t.stepLevels = g.levels[l];
        t.shortLeq = g.shortLeq[l];
    }
    return t;
}

int Sonameter::getStatistics(unsigned band, float* leqDb, float* lminDb, float* lmaxDb,
                             std::vector<float>* percentilesDb, float* lpeakDb)
{
    const structBandRef ref = locate(band);
    if (ref.group < 0) {
        for (float* out : {leqDb, lminDb, lmaxDb, lpeakDb})
            if (out != nullptr)
                *out = Dsp::kFloorDb;
        if (percentilesDb != nullptr)
            percentilesDb->assign(percents_.size(), Dsp::kFloorDb);
        return 0;
    }
    structGroup& g = groups_[static_cast<size_t>(ref.group)];
    finishSteps(g);
    const structBandTotals totals = totalsOf(g, ref.lane, false);
    bandLevels(totals, percents_, leqDb, lminDb, lmaxDb, percentilesDb, lpeakDb);
    return 1;
}

structBandTotals Sonameter::takeBandTotals(unsigned band)
{
    const structBandRef ref = locate(band);
    if (ref.group < 0)
        return structBandTotals{};
    structGroup& g = groups_[static_cast<size_t>(ref.group)];
    finishSteps(g);
    return totalsOf(g, ref.lane, true);
}

void appendBandTotals(structBandTotals& totals, structBandTotals&& next)
{
    totals.energy += next.energy;
    totals.count += next.count;
    if (next.haveExtremes) {
        totals.maxMeanSquare = totals.haveExtremes ? std::max(totals.maxMeanSquare, next.maxMeanSquare)
                                                   : next.maxMeanSquare;
        totals.minMeanSquare = totals.haveExtremes ? std::min(totals.minMeanSquare, next.minMeanSquare)
                                                   : next.minMeanSquare;
        totals.haveExtremes = true;
    }
    totals.peakSquare = std::max(totals.peakSquare, next.peakSquare);
    if (totals.stepLevels.empty())
        totals.stepLevels = std::move(next.stepLevels);
    else
        totals.stepLevels.insert(totals.stepLevels.end(), next.stepLevels.begin(), next.stepLevels.end());
    if (totals.shortLeq.empty())
        totals.shortLeq = std::move(next.shortLeq);
    else
        totals.shortLeq.insert(totals.shortLeq.end(), next.shortLeq.begin(), next.shortLeq.end());
}

void bandLevels(const structBandTotals& totals, const std::vector<double>& percents, float* leqDb, float* lminDb,
                float* lmaxDb, std::vector<float>* percentilesDb, float* lpeakDb)
{
    const double meanSquare = totals.count > 0 ? totals.energy / static_cast<double>(totals.count) : 0.0;
    const float leq = Dsp::powerToDb(meanSquare);
    const double lmax = totals.haveExtremes ? totals.maxMeanSquare : meanSquare;
    const double lmin = totals.haveExtremes ? totals.minMeanSquare : meanSquare;
    if (leqDb != nullptr)
        *leqDb = leq;
    if (lmaxDb != nullptr)
        *lmaxDb = Dsp::powerToDb(lmax);
    if (lminDb != nullptr)
        *lminDb = Dsp::powerToDb(lmin);
    if (lpeakDb != nullptr)
        *lpeakDb = Dsp::powerToDb(totals.peakSquare);
    if (percentilesDb != nullptr) {
        percentilesDb->assign(percents.size(), leq);
        if (!totals.stepLevels.empty()) {
            // Selection reorders the levels but leaves the set, so one conversion serves all.
            std::vector<float> work(totals.stepLevels.size());
            for (size_t i = 0; i < work.size(); ++i)
                work[i] = Dsp::powerToDb(static_cast<double>(totals.stepLevels[i]));
            for (size_t p = 0; p < percents.size(); ++p)
                (*percentilesDb)[p] = exceedanceLevel(work, percents[p]);
        }
    }
}

} // namespace Sonalib
