#include "platform/StandardStreams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace bitloom {

bool GuardStandardStreams()
{
    struct Stream {
        DWORD which;
        int fd;
        bool input;
    };
    const Stream streams[] = {{STD_INPUT_HANDLE, 0, true}, {STD_OUTPUT_HANDLE, 1, false}, {STD_ERROR_HANDLE, 2, false}};
    for (const Stream& s : streams) {
        const HANDLE handle = GetStdHandle(s.which);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
            const HANDLE null = CreateFileW(L"NUL", s.input ? GENERIC_READ : GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            if (null == INVALID_HANDLE_VALUE || !SetStdHandle(s.which, null))
                return false;
        }
        // The C library keeps numbers of its own for the three; a free one
        // would be handed to the next file it opens.
        if (_get_osfhandle(s.fd) < 0) {
            const int null = _open("NUL", s.input ? _O_RDONLY : _O_WRONLY);
            if (null < 0)
                return false;
            if (null != s.fd) {
                const bool moved = _dup2(null, s.fd) == 0;
                _close(null);
                if (!moved)
                    return false;
            }
        }
    }
    return true;
}

} // namespace bitloom
