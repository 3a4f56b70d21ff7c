// Identity of a file or directory on this machine, so that a walk over links can tell
// whether it has seen a directory before.
#pragma once

#include <cstdint>

#include "platform/status.h"

struct structFileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const structFileIdentity&) const = default;
};

// Fills the identity of what path names (links followed).
Status fileIdentity(const char* path, structFileIdentity& identity);
