// The work queue: work items handed from the run thread to worker threads of our own, bounded
// by a limit of items at once and by the process's memory, and their results written to the
// band, filtered channel and band Leq files in queue order, whatever order the workers finish in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "processing/work_item.h"

// Starts a session's work: at most limit items processed at once; no results pending.
void beginSessionWork(unsigned limit);

// The settings that new items copy: set at session start and again whenever the run switches
// band or extra channel work off.
void setWorkItemSettings(const std::vector<float>& percentiles, const structOctaveSettings& octave,
                         const structAuxSettings& aux);
// A fresh item gathering records, with its own copy of the settings.
std::shared_ptr<structThrdParam> newWorkItem();

// The audio stream was broken (a record without audio): the next item does not continue the
// audio of the one before, so it gets no warm-up audio.
void markAudioBreak(const structThrdParam& current);

// Called for each queued item after its audio was read, before it is handed to a worker
// (the hourly summary path); read tells whether the audio read succeeded.
using AudioReadObserver = std::function<void(const structThrdParam& item, bool read)>;
void setAudioReadObserver(AudioReadObserver observer);

// Reads the current item's audio and hands it to a worker; current is then a fresh item.
// An item without records stays current (returns 1). An item whose audio cannot be read is
// dropped (returns 0). An item without band or extra channel work is not handed over.
int queueWorkItem(std::shared_ptr<structThrdParam>& current, float temperature);

// Waits for every item of the session, writes what is left and closes the band, filtered
// channel and band Leq files.
void finishSessionWork();

// Test hooks: the results of every item reach the files in queue order; items handed over.
uint64_t queuedItemCount();
