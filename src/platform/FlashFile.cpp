#include "platform/FlashFile.h"

#include "platform/Error.h"
#include "platform/IoErrors.h"
#include "platform/Messages.h"

namespace bitloom {

void RequireInside(std::int64_t position, std::size_t count, std::int64_t size)
{
    if (position < 0)
        throw Error(msg::IoError(NegativeSeekError));
    if (position + static_cast<std::int64_t>(count) > size)
        throw Error(msg::WriteBeyondEnd);
}

} // namespace bitloom
