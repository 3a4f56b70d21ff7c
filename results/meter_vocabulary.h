// The level meter's settings under the names the program uses: the run options, the work items
// and the result files speak of FrequencyWeighting, BandSet and the rest without the library's
// namespace. Outside sonalib, include this rather than sonalib/meter_settings.h.
#pragma once

#include "sonalib/meter_settings.h"

using Sonalib::BandSet;
using Sonalib::FilterType;
using Sonalib::FrequencyWeighting;
using Sonalib::TimeWeighting;
using Sonalib::structAuxSettings;
using Sonalib::structOctaveSettings;
