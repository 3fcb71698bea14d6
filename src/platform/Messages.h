#pragma once

#include <string>
#include <string_view>

// Every text an error can carry, kept together so that wording stays consistent.
namespace bitloom::msg {

inline constexpr std::string_view FileNotFound = "File not found";
inline constexpr std::string_view InvalidFilename = "Invalid filename";
inline constexpr std::string_view TooManyOpenFiles = "Too many open files";
inline constexpr std::string_view FileAccessDenied = "File access denied";
inline constexpr std::string_view ReadBeyondEnd = "Read beyond end of file";
inline constexpr std::string_view DiskFull = "Disk full";
inline constexpr std::string_view FileAlreadyExists = "File already exists";
inline constexpr std::string_view WriteBeyondEnd = "Write beyond end of file";
inline constexpr std::string_view WindowTooLarge = "Picture window too large";
inline constexpr std::string_view UnsupportedClipboardFormat = "Unsupported clipboard format";
inline constexpr std::string_view InvalidPng = "Not a readable PNG file";
inline constexpr std::string_view PngTooLarge = "PNG picture too large";
inline constexpr std::string_view OutputTooLarge = "Output picture too large";
inline constexpr std::string_view EmptyRange = "The range holds no bytes";
inline constexpr std::string_view NotRegularFile = "Not a regular file";
inline constexpr std::string_view InterruptedSaveUndone = "An interrupted save was undone";
inline constexpr std::string_view NoCollation = "No collation available";
inline constexpr std::string_view UnexpectedError = "Unexpected error";
inline constexpr std::string_view OffsetBeyondFile = "The offset lies beyond the end of the file";
inline constexpr std::string_view LinkLoop = "Too many levels of symbolic links";
inline constexpr std::string_view NegativeOffset = "The offset is negative";
inline constexpr std::string_view PlantedLink = "A link in a shared folder that another user owns is not followed";
inline constexpr std::string_view OutputIsInput = "The output would replace an input file";
inline constexpr std::string_view OutputInsideCatalogue = "The output folder lies inside the catalogue";
inline constexpr std::string_view NotAFolder = "A file stands where a folder must be";
inline constexpr std::string_view PngFileTooLarge = "PNG file far larger than its picture";
inline constexpr std::string_view DumpBusy = "Another program is writing into the dump; try again later";
inline constexpr std::string_view InterruptedSaveReadOnly =
    "An interrupted save must be undone first, but the dump is read-only";
inline constexpr std::string_view PasteNeverRead = "The bytes under the pasted picture were never read from this dump";
inline constexpr std::string_view DumpChangedSinceRead =
    "Another program has changed the dump where the picture goes since it was read";

// "I/O error %d"
std::string IoError(int code);
// "'%s' is not a valid integer value"
std::string NotAnInteger(std::string_view text);
// "Unable to write to %s"
std::string UnableToWrite(std::string_view path);
// "Unable to write to %s: %s", the second part saying why
std::string UnableToWriteBecause(std::string_view path, std::string_view reason);
// "Offs %s is not a file offset"
std::string UnreadableOffset(std::string_view text);
// "Offs %s is a negative offset"
std::string NegativeOffsetEntry(std::string_view text);

// The command line's own complaints.
// "Unknown command %s"
std::string UnknownCommand(std::string_view name);
// "Unknown option %s"
std::string UnknownOption(std::string_view name);
// "Option %s needs a value"
std::string MissingValue(std::string_view option);
// "Invalid value '%s' for %s"
std::string InvalidValue(std::string_view value, std::string_view option);
// "%s must lie between %d and %d"
std::string OutOfRange(std::string_view what, long long low, long long high);
// "Missing %s"
std::string Missing(std::string_view what);
// "Unexpected argument %s"
std::string UnexpectedArgument(std::string_view argument);
// "%s is the journal of another file; it was left as it is"
std::string ForeignJournal(std::string_view path);
// "The PNG is %dx%d pixels; this geometry needs %dx%d"
std::string PngSizeMismatch(long long width, long long height, long long wanted, long long wantedHeight);
// "Unknown pixel format %s ('bitloom-cli formats' lists them)"
std::string UnknownPixelFormat(std::string_view name);
// "--mode %d and --format %s are different formats"
std::string FormatsDisagree(long long mode, std::string_view name);
// "The picture is %dx%d pixels; the most is 67108864 (64 Mi)"
std::string PictureTooLarge(long long width, long long height, long long most);
// "The format %s takes no palette"
std::string TakesNoPalette(std::string_view name);
// "%s is not a direct-colour format"
std::string NotDirectColour(std::string_view name);

// The dump explorer's hints, in the window's Russian: why "Открыть в главном
// окне" is disabled for the view on screen.
inline constexpr std::string_view HandOverFormat = "Главное окно показывает только форматы mono, four и grey";
inline constexpr std::string_view HandOverTooWide = "Шире 128 точек: столько главное окно не покажет";
inline constexpr std::string_view HandOverTooTall = "Выше 185 строк: столько главное окно не покажет";
inline constexpr std::string_view HandOverNotByte = "Картинка начинается не с начала байта";
inline constexpr std::string_view HandOverTooFar = "Дальше 2 ГиБ от начала: туда главное окно не достаёт";

} // namespace bitloom::msg

namespace bitloom {

// The error box ends a message with a full stop when its last character sorts
// after "." (a letter or a digit does; ")" or "!" does not).
std::string WithFullStop(std::string message);

} // namespace bitloom
