#include "platform/Terminal.h"

#include <unistd.h>

namespace bitloom {

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace bitloom
