#include "platform/DumpJournal.h"

namespace bitloom {

Recovery RecoverDump(const std::filesystem::path&)
{
    return Recovery::Nothing;
}

} // namespace bitloom
