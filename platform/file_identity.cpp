#include "platform/file_identity.h"

#include <sys/stat.h>

bool fileIdentity(const char* path, structFileIdentity& identity)
{
    struct stat st {};
    if (::stat(path, &st) != 0)
        return false;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.inode = static_cast<uint64_t>(st.st_ino);
    return true;
}
