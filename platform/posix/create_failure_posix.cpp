#include <errno.h>

#include "platform/create_failure.h"

CreateFailure LastCreateFailure(const std::string&, unsigned long* systemError) {
    const int error = errno;
    *systemError = static_cast<unsigned long>(error);
    switch (error) {
    case ENAMETOOLONG: return kCreateNameTooLong;
    case EILSEQ:
    case EINVAL: return kCreateNameInvalid;
    case ENOSPC:
    case EDQUOT: return kCreateDiskFull;
    case EEXIST: return kCreateNameTaken;
    default: return kCreateRefused;
    }
}
