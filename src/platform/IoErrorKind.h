#pragma once

namespace bitloom {

// What a bare "I/O error n" was about, for a program that words its own
// messages (the windows keep their texts, which follow the error numbers).
enum class IoErrorKind { Other, OffsetBeyondFile, NotRegularFile, LinkLoop, NegativeOffset };

IoErrorKind KindOfIoError(int systemError);

} // namespace bitloom
