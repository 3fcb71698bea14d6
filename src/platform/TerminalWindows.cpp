#include "platform/Terminal.h"

#include <cstdio>
#include <io.h>

namespace bitloom {

bool StandardErrorIsTerminal()
{
    return ::_isatty(::_fileno(stderr)) != 0;
}

} // namespace bitloom
