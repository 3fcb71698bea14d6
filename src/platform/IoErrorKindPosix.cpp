#include "platform/IoErrorKind.h"

#include "platform/IoErrors.h"

#include <cerrno>

namespace bitloom {

IoErrorKind KindOfIoError(int systemError)
{
    if (systemError == NegativeSeekError)
        return IoErrorKind::NegativeOffset;
    switch (systemError) {
    // A position so far out that the position plus the count overflows.
    case EINVAL:
    case EOVERFLOW: return IoErrorKind::OffsetBeyondFile;
    case ESPIPE:
    case ENXIO:
    case ENODEV: return IoErrorKind::NotRegularFile;
    case ELOOP: return IoErrorKind::LinkLoop;
    default: return IoErrorKind::Other;
    }
}

} // namespace bitloom
