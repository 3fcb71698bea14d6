// The close box of every window the program shows with its own event loop, as
// a window manager works it: a WM_DELETE_WINDOW message from another X client,
// sent as soon as the window is mapped or a moment later.

#include "app/Program.h"
#include "gui/catalogue/MenuProbe.h"
#include "gui/catalogue/uChange2.h"
#include "gui/info/uAbout.h"
#include "gui/info/uHelp.h"
#include "gui/info/uHistory.h"
#include "gui/main/MainWindowFixture.h"
#include "gui/main/uAddr.h"
#include "gui/scan/uScan.h"
#include "ui_uAbout.h"
#include "ui_uHelp.h"
#include "ui_uHistory.h"
#include "ui_uMain.h"
#include "x11/Xdotool.h"

#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A second X client that plays the window manager's part: it waits until a
// top-level window that was not viewable when it started becomes viewable,
// waits the pause, and sends that window WM_DELETE_WINDOW exactly once.
class CloseBox final {
public:
    explicit CloseBox(std::chrono::milliseconds pause) : pause_(pause), c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_) != 0)
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        before_ = Viewable();
        thread_ = std::thread([this] { Run(); });
    }
    ~CloseBox()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        xcb_disconnect(c_);
    }
    CloseBox(const CloseBox&) = delete;
    CloseBox& operator=(const CloseBox&) = delete;

    bool Sent() const { return sent_; }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    // The top-level windows that are viewable now.
    std::vector<xcb_window_t> Viewable()
    {
        std::vector<xcb_window_t> viewable;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (tree == nullptr)
            return viewable;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr);
            if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                attributes->override_redirect == 0)
                viewable.push_back(children[i]);
            std::free(attributes);
        }
        std::free(tree);
        return viewable;
    }

    void Run()
    {
        const xcb_atom_t protocols = Atom("WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
        xcb_window_t window = XCB_WINDOW_NONE;
        while (!stop_ && window == XCB_WINDOW_NONE) {
            for (const xcb_window_t w : Viewable())
                if (std::find(before_.begin(), before_.end(), w) == before_.end())
                    window = w;
            if (window == XCB_WINDOW_NONE)
                std::this_thread::sleep_for(1ms);
        }
        if (window == XCB_WINDOW_NONE)
            return;
        std::this_thread::sleep_for(pause_);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
        sent_ = true;
    }

    std::chrono::milliseconds pause_;
    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> before_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> sent_{false};
    std::thread thread_;
};

// Lets the events through while a part of the window is first shown, as any
// work at that moment may, with a close of the window on its way.
class CloseDuringFirstShow final : public QObject {
public:
    CloseDuringFirstShow(QDialog& dialog, QWidget& part) : dialog_(dialog) { part.installEventFilter(this); }

    bool Delivered() const { return delivered_; }
    // The window the system had for the dialog when it was being shown.
    xcb_window_t Shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !sent_) {
            sent_ = true;
            static_cast<QWidget*>(watched)->removeEventFilter(this);
            dialog_.installEventFilter(this);
            shown_ = static_cast<xcb_window_t>(dialog_.winId());
            // What the window system does with a close from the window
            // manager, here without the way through the X server.
            QMetaObject::invokeMethod(
                dialog_.windowHandle(), [window = dialog_.windowHandle()] { window->close(); }, Qt::QueuedConnection);
            const QDeadlineTimer deadline(2000);
            while (!delivered_ && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } else if (event->type() == QEvent::Close && watched == &dialog_) {
            delivered_ = true;
            dialog_.removeEventFilter(this);
        }
        return false;
    }

private:
    QDialog& dialog_;
    bool sent_ = false;
    bool delivered_ = false;
    xcb_window_t shown_ = XCB_WINDOW_NONE;
};

struct Dialog {
    const char* name;
    std::function<QDialog&()> window;
    std::function<QWidget&()> firstShown; // a part whose first show lays the window out
    std::function<void()> open;           // runs the window's own loop to its end
};

class X11CloseBoxTest : public MainWindowTest {
protected:
    // Starts the program afresh, as a user's next start would find it.
    void Restart()
    {
        program.reset();
        program = std::make_unique<Program>(rec.services);
        program->ShowMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    }

    // Every window the program shows with its own loop, opened as the user
    // opens it, on the program started last.
    std::vector<Dialog> Dialogs()
    {
        const std::filesystem::path pictures = dir / "menu" / "pics";
        std::filesystem::create_directories(pictures);
        return {
            {"История изменений", [this]() -> QDialog& { return program->Form3(); },
             [this]() -> QWidget& { return *program->Form3().Form().RichEdit1; },
             [this] { ui().MenuItem245->trigger(); }},
            {"Помощь", [this]() -> QDialog& { return program->FHelp(); },
             [this]() -> QWidget& { return *program->FHelp().Form().RichEdit1; }, [this] { ui().N105->trigger(); }},
            {"About", [this]() -> QDialog& { return program->Form4(); },
             [this]() -> QWidget& { return *program->Form4().Form().RichEdit1; },
             [this] { ui().MenuItem246->trigger(); }},
            {"the address", [this]() -> QDialog& { return program->Form2(); },
             [this]() -> QWidget& { return program->Form2(); }, [this] { ui().MenuItem240->trigger(); }},
            {"the scan settings", [this]() -> QDialog& { return program->Form5(); },
             [this]() -> QWidget& { return program->Form5(); }, [this] { n4().trigger(); }},
            {"the catalogue editor", [this]() -> QDialog& { return program->FChange2(); },
             [this]() -> QWidget& { return program->FChange2(); },
             [this, pictures] {
                 form().SetQuickFolder(pictures);
                 OpenMenu(ui().NLast);
                 QAction* edit = Entry(ui().NLast, QStringLiteral("Изменить"));
                 CloseMenu(ui().NLast);
                 ASSERT_NE(edit, nullptr);
                 edit->trigger();
             }},
        };
    }
};

} // namespace

TEST_F(X11CloseBoxTest, EveryDialogClosesOnTheFirstCloseMessage)
{
    const std::vector<Dialog> dialogs = Dialogs();
    // At once and a moment later: the two moments a user's close can come.
    const std::chrono::milliseconds pauses[] = {0ms, 300ms};
    constexpr int Runs = 4;
    for (const Dialog& d : dialogs) {
        for (const auto pause : pauses) {
            int stayedOpen = 0;
            for (int run = 0; run < Runs; ++run) {
                Restart();
                QDialog& window = d.window();
                CloseBox box(pause);
                // Whatever happens, the window's loop ends: a close that is
                // lost is counted, and the window closed the way a second
                // close would.
                bool lost = false;
                QDeadlineTimer sentAt(QDeadlineTimer::Forever);
                const QDeadlineTimer giveUp(10000);
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, &window, [&] {
                    if (box.Sent() && sentAt.isForever())
                        sentAt.setRemainingTime(1500);
                    if (window.isVisible() && (sentAt.hasExpired() || giveUp.hasExpired())) {
                        lost = true;
                        window.reject();
                    } else if (!window.isVisible() && sentAt.hasExpired()) {
                        // Hidden outside its loop, a dialog ends the loop
                        // only when shown again and closed.
                        lost = true;
                        window.show();
                        window.reject();
                    }
                });
                watch.start(5);
                d.open();
                watch.stop();
                // The other client may still be on its way back from the send.
                if (!Until([&] { return box.Sent(); }, 2000) || lost)
                    ++stayedOpen;
                EXPECT_FALSE(window.isVisible());
            }
            EXPECT_EQ(stayedOpen, 0) << d.name << ", the message " << pause.count()
                                     << " ms after it showed: " << stayedOpen << " of " << Runs
                                     << " windows stayed open";
        }
    }
}

TEST_F(X11CloseBoxTest, ACloseThatArrivesWhileADialogIsBeingShownClosesIt)
{
    const std::vector<Dialog> dialogs = Dialogs();
    for (const Dialog& w : dialogs) {
        SCOPED_TRACE(w.name);
        Restart();
        QDialog& window = w.window();
        CloseDuringFirstShow close(window, w.firstShown());
        bool lost = false;
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, &window, [&] {
            // A dialog hidden outside its loop cannot end it by a reject
            // alone: shown again first, it can.
            lost = true;
            window.show();
            window.reject();
        });
        rescue.start(3000);
        w.open();
        rescue.stop();
        EXPECT_TRUE(close.Delivered());
        EXPECT_FALSE(lost) << "the window's loop went on after the close";
        EXPECT_FALSE(window.isVisible());
        // Nothing of it is left on the screen either.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, close.Shown()), nullptr);
        EXPECT_TRUE(attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE);
        std::free(attributes);
        xcb_disconnect(c);
    }
}
