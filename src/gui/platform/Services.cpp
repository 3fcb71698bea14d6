/*
 * Catches whatever a command throws and turns it into one error box, so no exception reaches Qt's
 * event loop.
 */
#include "gui/platform/Services.h"

#include "platform/Messages.h"

namespace bitloom {

void RunCommand(ErrorReporter& errors, const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        errors.ShowError(QString::fromStdString(WithFullStop(e.what())));
    } catch (...) {
        // An exception of another type carries no text, so the generic message is shown.
        errors.ShowError(QString::fromStdString(WithFullStop(std::string(msg::UnexpectedError))));
    }
}

} // namespace bitloom
