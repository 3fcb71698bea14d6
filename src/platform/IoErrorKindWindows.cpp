/*
 * Sorts a Windows error code into the kinds the program words itself; any code not listed here is
 * Other.
 */
#include "platform/IoErrorKind.h"

#include "platform/IoErrors.h"

#include <windows.h>

namespace bitloom {

IoErrorKind KindOfIoError(int systemError)
{
    // The int is cast back to DWORD to compare with the unsigned Windows codes.
    switch (static_cast<DWORD>(systemError)) {
    case ERROR_NEGATIVE_SEEK: return IoErrorKind::NegativeOffset;
    case ERROR_INVALID_PARAMETER: return IoErrorKind::OffsetBeyondFile;
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_FUNCTION: return IoErrorKind::NotRegularFile;
    case ERROR_CANT_RESOLVE_FILENAME: return IoErrorKind::LinkLoop;
    default: return IoErrorKind::Other;
    }
}

} // namespace bitloom
