#include "gui/info/InfoWindow.h"

#include "gui/main/PreviewImage.h"
#include "viewer/Palette.h"

#include <QEvent>
#include <QFile>
#include <QTextEdit>

// The texts live in a static library, whose resource data the linker keeps
// only when something names it. Qt's macro must be used outside any namespace.
static void LoadInfoResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(info);
        return true;
    }();
    (void)loaded;
}

namespace {

// Gives a text box its text when the box is first shown. A long text is laid
// out as it is set, and most runs never open the windows that hold one.
class TextAtFirstShow final : public QObject {
public:
    TextAtFirstShow(QTextEdit& box, QString resource) : QObject(&box), resource_(std::move(resource))
    {
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto& box = static_cast<QTextEdit&>(*watched);
            box.removeEventFilter(this);
            LoadInfoResources();
            QFile file(resource_);
            if (file.open(QIODevice::ReadOnly))
                box.setPlainText(QString::fromUtf8(file.readAll()));
            deleteLater();
        }
        return false;
    }

private:
    QString resource_;
};

} // namespace

void ShowInfoText(QTextEdit& box, const QString& resource)
{
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, QColor(bitloom::ToQRgb(bitloom::MarginColour)));
    box.setPalette(palette);
    new TextAtFirstShow(box, resource);
}
