/*
 * Reads the device and inode of a path through stat, following links. On failure the identity is
 * left unchanged.
 */
#include "platform/file_identity.h"

#include <cerrno>
#include <sys/stat.h>

Status fileIdentity(const char* path, structFileIdentity& identity)
{
    struct stat st {};
    if (::stat(path, &st) != 0)
        return Status::ioError(path, errno);
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.inode = static_cast<uint64_t>(st.st_ino);
    return Status::ok();
}
